// Loads a fuzzed compiled script as every script kind and runs it for a
// bounded number of commands, resuming every wait, so that loaders, the
// declaration scan and the executor all see the bytes. The host does
// nothing except for the picture layers: a small stage on a clock that
// moves only while it waits carries the layer motion (opcode 69, stepped
// after every pass as the idle pass does), the layers' ripple animation
// (opcode 66) and the morph's points and settings (opcode 65). The keys,
// cursor travel and byte packing (opcodes 135, 77, 140) run on a host that
// answers from the bytes. Opcode 71 loads a writer-made alpha-fade pattern
// of the stage's half size under any name. Opcode 78 plays a writer-made
// telop strip under any name over the small layer B, ticked after every
// pass. The picture commands (opcodes 45, 48 to 50, 63, 129) work on the
// stage's layers: a name whose length is a multiple of 5 is missing (as in
// a material check the command goes on), any other loads a small picture
// of a size its length gives, into the layer, strip or compose picture of
// its target; so the tints, blurs, fills and region mosaics (form 6, on
// real layers and compose pictures) of opcode 50 and the screen updates run
// on whatever the layers hold. The snapshot commands (opcode 104) take, filter,
// store and show 6 x 4 thumbnails of the stage: the thumbnail file lies in a
// private folder beside a save path, and a layout button and a part of
// snapshot frames (one cell larger than the thumbnail, one smaller) have ids
// 1 and 2.
// Opcode 70 loads a writer-made stream line under any name, stepped after
// every pass and drawn into a picture of the stage's size.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <cstdint>
#include <span>
#include <vector>

#include "afbtool/afb_writer.h"
#include "slptool/slp_writer.h"
#include "commands/alpha_fade_commands.h"
#include "commands/memory_alpha_fade_files.h"
#include "commands/morph_commands.h"
#include "commands/key_cursor_commands.h"
#include "commands/overlay_layers.h"
#include "commands/memory_stream_line_files.h"
#include "commands/stream_line_commands.h"
#include "commands/picture_commands.h"
#include "commands/snapshot_commands.h"
#include "platform/files.h"
#include "save/save_data.h"
#include "scripthost/quiet_script_hosts.h"
#include "script/zuk_script.h"
#include "stage/stage.h"
#include "telop/memory_telop_host.h"
#include "telop/telop_writer.h"
#include "text/telop_commands.h"

namespace {

constexpr int kStageW = 24, kStageH = 16;

// A clock that moves only while waited on; once an input has waited
// through many frames it runs fast, so that a layer animation of the
// longest duration a variable can give ends in a bounded number of frames.
class QuietServices : public zuk::StageServices {
 public:
  uint32_t now = 1000;
  uint32_t presents = 0;
  uint32_t Now() override { return now; }
  void SpinPause() override { now += presents > 200 ? 1u << 24 : 1u; }
  void Sleep(uint32_t ms) override { now += ms; }
  void Pump() override {}
  void ProcessMessages() override {}
  void Present(const zuk::TBitmap&, const zuk::TRect&) override { ++presents; }
  bool IsKeyDown(uint16_t) override { return false; }
  void ServiceSoundFades() override {}
};

// The stage's pictures: layers with masks, the stage and its scratch.
struct SmallStage {
  zuk::TBitmap background{kStageW, kStageH, zuk::TPixelFormat::pf32bit};
  zuk::TBitmap layerA{kStageW, kStageH, zuk::TPixelFormat::pf32bit};
  zuk::TBitmap layerAMask{kStageW, kStageH, zuk::TPixelFormat::pf8bit};
  zuk::TBitmap layerB{kStageW / 2, kStageH / 2, zuk::TPixelFormat::pf32bit};
  zuk::TBitmap layerBMask{kStageW / 2, kStageH / 2, zuk::TPixelFormat::pf8bit};
  zuk::TBitmap baseStage, stageBitmap, oldScreen, work;
  QuietServices services;
};

class LayerHost : public zuk::scripthost::QuietScriptHosts {
 public:
  zuk::OverlayLayers* layers = nullptr;
  QuietServices* services = nullptr;
  uint32_t NowMs() override { return services->now; }
  zuk::LayerGeometry OverlayLayer(int layer) override { return layers->Geometry(layer); }
  void MoveOverlayLayer(int layer, int32_t left, int32_t top) override { layers->Place(layer, left, top); }
  void FinishLayerMotion() override { layers->FinishMotion(services->now); }
  int32_t ReadHostVariable(uint16_t code) override {
    return code == 0xC007 ? kStageW : code == 0xC008 ? kStageH : -1;
  }
};

// The pointer walks through the input's bytes; page waits end as the form
// ends them.
class QuietKeyCursor : public zuk::KeyCursorHost {
 public:
  QuietKeyCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  void PressKey(uint8_t) override {}
  zuk::CursorSample CursorPosition() override {
    if (size_ == 0) return {};
    const int32_t x = static_cast<int8_t>(data_[at_++ % size_]) * 1000;
    const int32_t y = static_cast<int8_t>(data_[at_++ % size_]) * 100000;
    return {x, y};
  }
  int32_t EndPageWait(int32_t state) override {
    if (state == zuk::WaitPageEnd) return zuk::WaitTyping;
    return state == zuk::WaitAutoPage ? 0 : state;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Names whose length is a multiple of 5 are missing (the command goes on,
// as in a material check); any other loads a picture of a size its length
// gives, into the layer, strip or compose picture of its target.
class SomePictures final : public zuk::PictureSource {
 public:
  SomePictures(zuk::Stage& stage, zuk::TBitmap& compose, zuk::TBitmap* strips[4])
      : stage_(stage), compose_(compose), strips_{strips[0], strips[1], strips[2], strips[3]} {}
  Loaded LoadPicture(zuk::PackFileRef&, std::string_view name, int32_t target) override {
    if (name.size() % 5 == 0) return {};
    const int w = 1 + static_cast<int>(name.size() % 29), h = 1 + static_cast<int>(name.size() % 17);
    zuk::StageBitmaps& b = stage_.bitmaps();
    const zuk::TColor colour = zuk::RGBColor(static_cast<uint8_t>(name.size() * 37), 90, 200);
    if (target <= 1) {
      b.background.SetSize(w, h);
      b.background.FillRect(b.background.BoundsRect(), colour);
    } else if (target <= 6) {
      const bool a = target != 4 && target != 6;
      if (a) stage_.ResetWorkBuffers(target, w, h, std::nullopt, std::nullopt);
      else stage_.ResetWorkBuffers(target, std::nullopt, std::nullopt, w, h);
      (a ? b.layerA : b.layerB).FillRect(zuk::TRect{0, 0, w, h}, colour);
      (a ? b.layerAMask : b.layerBMask).FillRect(zuk::TRect{0, 0, w / 2 + 1, h}, zuk::RGBColor(255, 255, 255));
    } else if (target == 10 || target == 11) {
      compose_.SetSize(w, h);
      compose_.FillRect(zuk::TRect{0, 0, w, h}, colour);
    } else {
      return {};
    }
    return Loaded{true, w, h};
  }
  bool LoadStrip(zuk::PackFileRef&, std::string_view name, int strip, std::optional<int> cells, int& count,
                 int& cellHeight) override {
    if (name.size() % 5 == 0) return false;
    count = std::clamp(cells.value_or(2), 1, 8);
    cellHeight = 1 + static_cast<int>(name.size() % 5);
    const int w = 1 + static_cast<int>(name.size() % 7);
    strips_[2 * (strip & 1)]->SetSize(w, cellHeight * (count + 1));
    strips_[2 * (strip & 1) + 1]->SetSize(w, cellHeight * (count + 1));
    return true;
  }
  bool PictureExists(zuk::PackFileRef&, std::string_view name) override { return name.size() % 3 == 0; }
  bool ReportMissing(std::string_view) override { return true; }
  void CountUse(zuk::PackFileRef&, std::string_view) override {}

 private:
  zuk::Stage& stage_;
  zuk::TBitmap& compose_;
  zuk::TBitmap* strips_[4];
};

// The compose picture while the commands hold one; nothing else is live.
class ComposeOnly final : public zuk::StageOverlays {
 public:
  zuk::TBitmap compose{1, 1, zuk::TPixelFormat::pf32bit};
  const zuk::PictureCommands* commands = nullptr;
  void DrawPartAnimes(zuk::TBitmap&, const zuk::TRect&, int, bool) override {}
  void DrawWindows(zuk::TBitmap&, const zuk::TRect&, const zuk::TRect*) override {}
  bool LiveLayersShown() override { return false; }
  bool ObjectLayerVisible() override { return false; }
  void DrawObjectLayer(zuk::TBitmap&, const zuk::TRect&) override {}
  void DrawStreamLine(zuk::TBitmap&) override {}
  bool DrawLayerB(zuk::TBitmap*, const zuk::TRect&, zuk::TBitmap*) override { return false; }
  bool AlphaFadePatternLoaded() override { return false; }
  const zuk::TBitmap* ComposePicture() override {
    return commands && commands->composePictureLoaded ? &compose : nullptr;
  }
  void HoldPartAnimes(bool) override {}
};

// The region mosaic hook as the main form wires it.
class MosaicHook final : public zuk::PictureEffects {
 public:
  zuk::PictureCommands* commands = nullptr;
  void MosaicPictureLayers(const zuk::MosaicRegion& record, int kind) override {
    commands->ApplyMosaicPictureLayers(record, kind);
  }
  void ApplyObjectLayerAutoShow() override {}
};

// A snapshot frame: two cells of w x h stacked, cell 1 grey.
std::unique_ptr<zuk::TBitmap> FramePicture(int w, int h) {
  auto image = std::make_unique<zuk::TBitmap>(w, 2 * h, zuk::TPixelFormat::pf32bit);
  image->FillRect(zuk::Bounds(0, h, w, h), zuk::RGBColor(90, 90, 90));
  return image;
}

// Whole-file writes without the flush to disk (many per second here): a
// temporary renamed over the file, as the save data's own writer does.
bool QuickWrite(const std::string& path, std::span<const uint8_t> bytes) {
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) return false;
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

struct SaveFolder {
  zuk::files::PrivateTempFolder dir{"zukfuzzscript"};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SmallStage s;
  LayerHost host;
  host.services = &s.services;
  zuk::MemoryScriptData files;
  const std::vector<uint8_t> bytes(data, data + size);
  for (const char* name : {"Main.bsd", "GameMenu.bsd", "GameBodyScript.bsd", "RoutineHandle.bsd", "Sub.bsd"})
    files.Put(zuk::kKindScript, name, bytes);
  zuk::ZUKScript script(host.hosts(), files);
  QuietKeyCursor keyCursor(data, size);
  zuk::KeyCursorCommands keyCommands(script, keyCursor);
  keyCommands.Install();
  zuk::Stage stage(zuk::StageBitmaps{s.background, s.layerA, s.layerAMask, s.layerB, s.layerBMask, s.baseStage,
                                     s.stageBitmap, s.oldScreen, s.work},
                   zuk::Extent{kStageW, kStageH}, s.services, script.switches(), script.params());
  stage.rects().layerADest = stage.rects().layerASource = zuk::TRect{0, 0, kStageW, kStageH};
  stage.rects().layerBDest = zuk::Bounds(4, 4, kStageW / 2, kStageH / 2);
  stage.rects().layerBSource = zuk::TRect{0, 0, kStageW / 2, kStageH / 2};
  zuk::PictureSceneRecords records;
  zuk::OverlayLayers layers(script, stage, records);
  layers.Install();
  host.layers = &layers;
  zuk::MorphCommands morph(script, stage);
  morph.Install();
  zuk::afbtool::AfbSpec pattern;
  pattern.width = kStageW / 2;
  pattern.height = kStageH / 2;
  pattern.frames = zuk::afbtool::SweepFrames(kStageW / 2, kStageH / 2, 3);
  const std::vector<uint8_t> patternFile = zuk::afbtool::WriteAfb(pattern);
  zuk::fuzz::MemoryAlphaFadeFiles patternFiles(patternFile, static_cast<uint32_t>(patternFile.size()));
  zuk::AlphaFadeCommands alphaFade(script, patternFiles, zuk::Extent{kStageW, kStageH});
  alphaFade.Install();
  alphaFade.AllocAlphaFadeBuffer();
  zuk::TBitmap frameMask(kStageW, kStageH, zuk::TPixelFormat::pf8bit);
  stage.SetFrameWorkMask(&frameMask);
  ComposeOnly overlays;
  stage.SetOverlays(&overlays);
  zuk::TBitmap stripA(kStageW, kStageH, zuk::TPixelFormat::pf32bit), stripAMask(kStageW, kStageH, zuk::TPixelFormat::pf8bit);
  zuk::TBitmap stripB(kStageW, kStageH, zuk::TPixelFormat::pf32bit), stripBMask(kStageW, kStageH, zuk::TPixelFormat::pf8bit);
  zuk::TBitmap* strips[4] = {&stripA, &stripAMask, &stripB, &stripBMask};
  SomePictures pictures(stage, overlays.compose, strips);
  zuk::PictureCommands pictureCommands(script, stage, pictures, stripA, stripAMask, stripB, stripBMask);
  pictureCommands.Install();
  overlays.commands = &pictureCommands;
  MosaicHook mosaic;
  mosaic.commands = &pictureCommands;
  pictureCommands.SetEffects(&mosaic);
  static SaveFolder folder;
  zuk::SystemConfig config{};
  std::strcpy(config.shortName, "Fuzz");
  config.saveSlotCount = 3;
  config.thumbWidth = 6;
  config.thumbHeight = 4;
  zuk::save::SaveData saves(script, config);
  saves.SetFileWriter(&QuickWrite);
  if (folder.dir.ok()) {
    saves.SetSavePath(folder.dir.path() + "/Fuzz.dat");
    saves.CreateSnapshotFile(folder.dir.path());
    saves.ValidateSnapshotFile(true);  // a file an earlier input damaged is made anew
  }
  zuk::LayoutObjectTables layout;
  zuk::LayoutButton* button = layout.CreateButton(1);
  button->cellWidth = 9;
  button->cellHeight = 3;
  button->image = FramePicture(9, 3);
  zuk::LayoutPart* part = layout.CreatePart(2);
  part->width = 4;
  part->height = 5;
  part->image = FramePicture(4, 5);
  zuk::ScreenSnapshot snapshot;
  zuk::SnapshotCommands snapshots(script, saves, stage, layout, snapshot, zuk::Extent{6, 4});
  snapshots.Install();
  saves.SetSnapshotSource(&snapshots);
  zuk::telop::TelopStrip strip;
  strip.width = kStageW / 2;
  strip.height = 40;
  strip.log2Lines = 3;
  strip.pixels.assign(size_t{strip.width} * strip.height * 4, 0x80);
  const std::vector<uint8_t> stripFile = zuk::telop::WriteTelop(strip);
  zuk::fuzz::MemoryTelopHost telopHost(stripFile, zuk::Extent{kStageW, kStageH});
  telopHost.now = s.services.now;
  zuk::TelopPlayer telop(telopHost, s.layerB, s.layerBMask);
  zuk::TelopCommands telopCommands(script, telop);
  telopCommands.Install();
  zuk::slptool::SlpSpec line = zuk::slptool::StripedSpec(kStageW * 2, kStageH / 2, 6, 3);
  line.viewWidth = kStageW;
  line.transparent = true;
  const std::vector<uint8_t> lineFile = zuk::slptool::WriteSlp(line);
  zuk::fuzz::MemoryStreamLineFiles lineFiles(lineFile);
  zuk::StreamLineCommands streamLine(script, lineFiles, [&s] { return s.services.now; });
  streamLine.Install();
  streamLine.AllocStreamLineBuffer(0);
  zuk::TBitmap lineTarget(kStageW, kStageH, zuk::TPixelFormat::pf32bit);
  script.random().Seed(1);
  script.LoadMenuScript(0);
  script.LoadBodyScript();
  script.LoadRoutineHandlers();
  if (!script.LoadScript(zuk::PackFileRef::OfKind(zuk::kKindScript), "Main", {}, false)) return 0;
  uint64_t budget = 20000;
  for (int pass = 0; pass < 200 && budget > 0; ++pass) {
    if (pass == 3) script.StartRoutineHandler(size ? data[0] % 24 : 0);
    if (pass == 5) script.StartMenuItem(0, 1);
    if (pass == 7) script.StartMessageBody(0, false);
    script.RunScript(500);
    budget -= budget < 500 ? budget : 500;
    s.services.now += 70;
    if (script.layerMotion().run) layers.StepMotion(s.services.now, nullptr);
    telopHost.now = s.services.now;
    if (telop.running()) telop.TelopTick(nullptr);
    if (streamLine.StepRunning(s.services.now)) streamLine.Draw(lineTarget);
    const int32_t state = script.waitState();
    if (state == zuk::kScriptError || state == zuk::kScriptEndPlay) break;
    script.setWaitState(0);
  }
  // The same bytes as a slot's name table and string blocks.
  zuk::VariableNameTable saved;
  if (zuk::ParseVariableNameTable(std::span<const uint8_t>(data, std::min(size, zuk::kVariableNameTableSize)), saved)) {
    script.nameTable() = saved;
    script.RemapSavedVariables(false);
  }
  if (size >= zuk::kStringBlocksSize) script.ReadStringVariables(std::span<const uint8_t>(data, zuk::kStringBlocksSize), 7);
  return 0;
}
