/*
 * Connects the stage and its drawing commands to the window, the clock and the game's data files.
 * The FormStage constructor builds the stage first, then the image loader and picture source on
 * top of it, and then installs each command group into the interpreter. The object layer is where
 * the parts meet: the stage calls it while drawing, and it forwards to callbacks that are filled
 * in as their owners come into being. The remaining classes are thin adapters that turn requests
 * for pictures and pattern files into loader or data-file calls.
 */
#include "app/stage_host.h"

#include <algorithm>
#include <climits>

#include "base/byte_order.h"
#include "script/journal.h"

namespace zuk {
namespace {

constexpr char kCategoryGraph[] = "GRAPH";

}  // namespace

void FormStageServices::Present(const TBitmap& picture, const TRect& rect) {
  // With no window, an empty picture or one that is not 32-bit, the call quietly does nothing, so
  // callers need not check first.
  if (!p_.window || picture.Empty() || picture.PixelFormat() != TPixelFormat::pf32bit) return;
  platform::PixelView view{picture.ScanLine(0), picture.Width(), picture.Height(), picture.Stride()};
  view.zero = picture.KnownZero();
  p_.window->Present(view, platform::Rect{rect.Left, rect.Top, rect.Right, rect.Bottom});
}

PictureSource::Loaded FormPictureSource::LoadPicture(PackFileRef& ref, std::string_view name, int32_t target) {
  uint8_t maskFlag = 0;
  int32_t height = 0, width = 0;
  Loaded out;
  out.ok = loader_.LoadImageToBuffer(ref, name, nullptr, RGBColor(0, 0, 0), maskFlag, height, width, 0, 0, target);
  out.width = width;
  out.height = height;
  // An engine picture may carry its own cell strip: "v", "i", the count,
  // a spare byte, then where the strip lies on the picture.
  const auto& record = loader_.cellRecord();
  // Only the first letter is tested, and only for targets 2 to 6. The record belongs to the
  // loader, not to this call's result, so it is read straight after the load and only if that
  // succeeded.
  if (out.ok && record[0] == 'v' && target >= 2 && target <= 6) {
    out.ownStrip = true;
    // A stored count of 0 means one cell.
    out.ownStripCount = record[2] == 0 ? 1 : record[2];
    // Each position is a four-byte big-endian number of which the low 16 bits count: bytes 00 01
    // 00 40 give 64.
    out.ownStripX = static_cast<int>(LoadBE32(record.data() + 4) & 0xFFFF);
    out.ownStripY = static_cast<int>(LoadBE32(record.data() + 8) & 0xFFFF);
  }
  return out;
}

bool FormPictureSource::LoadStrip(PackFileRef& ref, std::string_view name, int strip, std::optional<int> cells,
                                  int& count, int& cellHeight) {
  uint8_t maskFlag = 0;
  int32_t height = 0, width = 0;
  const int32_t target = strip == 0 ? kTargetStripA : kTargetStripB;
  // On failure the function returns before `count` and `cellHeight` are written, so the caller's
  // values stay as they were.
  if (!loader_.LoadCellStripImage(ref, name, nullptr, RGBColor(0, 0, 0), maskFlag, height, width, 0, cells, target))
    return false;
  const auto& record = loader_.cellRecord();
  // A cell count from the caller wins over the one in the picture's record.
  count = cells ? *cells : (record[2] == 0 ? 1 : record[2]);
  cellHeight = loader_.cellHeight(strip);
  return true;
}

bool FormPictureSource::PictureExists(PackFileRef& ref, std::string_view name) {
  return files_.DataFileExists(ref.kind(), &ref, nullptr, nullptr, name);
}

bool FormPictureSource::ReportMissing(std::string_view name) {
  // False tells the caller that nothing was listed because material checking is off.
  if (!report_.materialCheck()) return false;
  report_.ReportMissingMaterial(name, kCategoryGraph);
  return true;
}

// The order of construction matters: most objects here take a reference to one made earlier.
// Several callbacks capture `this`, so a FormStage has to stay at the same address for as long as
// they can be called.
FormStage::FormStage(platform::Platform& platform, WorkSurfaces& s, Extent display, ZUKScript& script,
                     ZUKFile& files, MaterialReport& report, const SystemConfig& config)
    : services_(platform) {
  // Until this is set, ServiceSoundFades does nothing, so waits in the stage would not step the
  // sound fades.
  services_.script = &script;
  stage_ = std::make_unique<Stage>(StageBitmaps{s.layer0, s.layer1, s.layer1Alpha, s.layer2, s.layer2Alpha,
                                                s.baseStage, s.newStage, s.oldScreen, s.stageWork},
                                   display, services_, script.switches(), script.params());
  if (s.dissolvePatterns) stage_->SetDissolvePatterns(&*s.dissolvePatterns);
  stage_->ResetWorkBuffers(2, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  // Handed over while its callbacks are still empty. That works because FormObjectLayer tests each
  // callback before calling it.
  stage_->SetOverlays(&objectLayer_);
  stage_->SetFrameWorkMask(&s.overlayMask);
  stage_->SetRippleBlendPicture(&s.rippleBlendPicture);
  stage_->SetWipeFigures(&script.wipeFigures());
  stage_->AllocEffectCells(display.Width, display.Height);
  // From here each step needs the one before: the targets use the stage, the loader fills the
  // targets, the source calls the loader, and the picture commands draw through the source.
  targets_ = std::make_unique<FormImageTargets>(s, *stage_, opeGraph_, layout_);
  loader_ = std::make_unique<ImageLoader>(files, *targets_);
  loader_->SetKeyText(ConfigKeyText(config));
  source_ = std::make_unique<FormPictureSource>(*loader_, files, report, script);
  commands_ = std::make_unique<PictureCommands>(script, *stage_, *source_, s.stripA, s.stripAMask, s.stripB,
                                                s.stripBMask);
  // The link runs both ways: the commands reach the object layer as their effects, and the object
  // layer passes region mosaics back through `pictures`.
  commands_->SetEffects(&objectLayer_);
  objectLayer_.pictures = commands_.get();
  commands_->Install();
  // The flag is read on every call, so opeGraph_ is offered only while a compose picture is
  // loaded.
  objectLayer_.composePicture = [this]() -> const TBitmap* {
    return commands_->composePictureLoaded ? &opeGraph_ : nullptr;
  };
  // Works on the picture commands' own records, so commands_ has to exist by now.
  overlayLayers_ = std::make_unique<OverlayLayers>(script, *stage_, commands_->records());
  overlayLayers_->Install();
  morph_ = std::make_unique<MorphCommands>(script, *stage_);
  morph_->Install();
  alphaFiles_ = std::make_unique<FormAlphaFadeFiles>(files, report);
  alphaFade_ = std::make_unique<AlphaFadeCommands>(script, *alphaFiles_,
                                                   Extent{config.stageWidth, config.stageHeight});
  alphaFade_->Install();
  // The stage is given the address of the command object's pattern, which is why this waits until
  // alphaFade_ has been made.
  stage_->SetAlphaFadePattern(&alphaFade_->pattern());
  objectLayer_.alphaFadeLoaded = [this] { return alphaFade_->PatternLoaded(); };
  streamLineFiles_ = std::make_unique<FormStreamLineFiles>(files, report);
  // The stream line takes its time from the same clock as the stage; without a clock, Now()
  // returns 0.
  streamLine_ = std::make_unique<StreamLineCommands>(script, *streamLineFiles_, [this] { return services_.Now(); });
  streamLine_->Install();
  objectLayer_.drawStreamLine = [this](TBitmap& target) { streamLine_->Draw(target); };
  // Steps are timed by the engine, not by the display's refresh.
  if (platform.window) platform.window->SetVsync(false);
}

void FormStage::PresentStage(const TRect& rect) { stage_->PresentStage(false, rect); }

LayerGeometry FormStage::OverlayLayer(int layer) { return overlayLayers_->Geometry(layer); }

// Passes the current time from the stage's own clock, so motion is finished on the same time base
// the stage runs on.
void FormStage::FinishLayerMotion() { overlayLayers_->FinishMotion(services_.Now()); }

void FormStage::MoveOverlayLayer(int layer, int32_t left, int32_t top) { overlayLayers_->Place(layer, left, top); }

namespace {

// A pattern or stream-line file read through the data-file API (archive
// entries unpacked).
class StreamReader final : public DataFileReader {
 public:
  // Opening happens in this initializer, and a failure leaves as an exception that OpenDataFile
  // handles.
  StreamReader(ZUKFile& files, std::string_view name, PackFileRef ref) : stream_(files, name, ref) {}
  int64_t Size() override { return stream_.Size(); }
  // The stream takes 32-bit counts, so a large request is split: 3000000000 bytes become
  // 2147483647 and then 852516353. Short reads are continued until a read returns 0 or less, and
  // the result is the number of bytes actually delivered.
  int64_t Read(uint8_t* out, int64_t count) override {
    int64_t total = 0;
    while (total < count) {
      const auto chunk = static_cast<int32_t>(std::min<int64_t>(count - total, INT32_MAX));
      const int32_t got = stream_.Read(out + total, chunk);
      if (got <= 0) break;
      total += got;
    }
    return total;
  }

 private:
  ZUKFileStream stream_;
};

// The data file `fileName` of `ref`'s kind, or null when it is not there or
// cannot be opened. A found directory index is cached into `ref`.
std::unique_ptr<DataFileReader> OpenDataFile(ZUKFile& files, PackFileRef& ref, std::string_view fileName) {
  // The search writes into a copy, so a file that is not found leaves the caller's `ref`
  // unchanged.
  PackFileRef found = ref;
  if (!files.DataFileExists(ref.kind(), &ref, nullptr, &found, fileName)) return nullptr;
  ref = found;
  try {
    return std::make_unique<StreamReader>(files, fileName, ref);
  } catch (const EFOpenError&) {
    return nullptr;
  }
}

}  // namespace

std::unique_ptr<DataFileReader> FormAlphaFadeFiles::Open(PackFileRef& ref, std::string_view fileName) {
  return OpenDataFile(files_, ref, fileName);
}

std::unique_ptr<DataFileReader> FormStreamLineFiles::Open(PackFileRef& ref, std::string_view fileName) {
  return OpenDataFile(files_, ref, fileName);
}

// Follows the same rule as FormPictureSource::ReportMissing, but lists the file under the alpha
// category.
bool FormAlphaFadeFiles::ReportMissing(std::string_view fileName) {
  if (!report_.materialCheck()) return false;
  report_.ReportMissingMaterial(fileName, kCategoryAlpha);
  return true;
}

}  // namespace zuk
