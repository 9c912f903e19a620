// Reads arbitrary scenario-state bytes as the picture scene of a saved game
// (`LoadPictureScene`: the layer records, cell strips and region mosaics)
// and replays its mosaics on a small stage of odd sizes, as a load does:
// each layer placed where its record says, a compose picture while the
// record names one, the merge of kind 12 first. The records read must also
// survive being stored and read again unchanged.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/form_save_load.h"
#include "script/scenario_state.h"
#include "stage/stage.h"

namespace {

constexpr int kStageW = 37, kStageH = 23;

class QuietServices : public zuk::StageServices {
 public:
  uint32_t Now() override { return now += 7; }
  void SpinPause() override {}
  void Sleep(uint32_t) override {}
  void Pump() override {}
  void ProcessMessages() override {}
  void Present(const zuk::TBitmap&, const zuk::TRect&) override {}
  bool IsKeyDown(uint16_t) override { return false; }
  void ServiceSoundFades() override {}
  uint32_t now = 0;
};

// Nothing live over the layers but the compose picture while one is named.
class ComposeOnly : public zuk::StageOverlays {
 public:
  zuk::TBitmap compose{13, 7, zuk::TPixelFormat::pf32bit};
  bool loaded = false;
  void DrawPartAnimes(zuk::TBitmap&, const zuk::TRect&, int, bool) override {}
  void DrawWindows(zuk::TBitmap&, const zuk::TRect&, const zuk::TRect*) override {}
  bool LiveLayersShown() override { return false; }
  bool ObjectLayerVisible() override { return false; }
  void DrawObjectLayer(zuk::TBitmap&, const zuk::TRect&) override {}
  void DrawStreamLine(zuk::TBitmap&) override {}
  bool DrawLayerB(zuk::TBitmap*, const zuk::TRect&, zuk::TBitmap*) override { return false; }
  bool AlphaFadePatternLoaded() override { return false; }
  const zuk::TBitmap* ComposePicture() override { return loaded ? &compose : nullptr; }
  void HoldPartAnimes(bool) override {}
};

void Fill(zuk::TBitmap& b, uint8_t seed) {
  for (int y = 0; y < b.Height(); ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < b.Stride(); ++x) row[x] = static_cast<uint8_t>(seed + x * 7 + y * 13);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::array<uint8_t, zuk::kScenarioStateSize> bytes{};
  std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
  const zuk::ScenarioState state = zuk::LoadScenarioState(bytes);
  std::vector<std::string> lost;
  const zuk::PictureSceneRecords records = zuk::LoadPictureScene(state, &lost);

  // Stored and read again, the records are the same.
  zuk::ScenarioState again{};
  zuk::StorePictureScene(records, again);
  if (!(zuk::LoadPictureScene(again) == records)) std::abort();

  // The layers: odd sizes, placed by their records' positions.
  zuk::TBitmap background(kStageW + 4, kStageH - 2, zuk::TPixelFormat::pf32bit);
  zuk::TBitmap layerA(19, 29, zuk::TPixelFormat::pf32bit), layerAMask(19, 29, zuk::TPixelFormat::pf8bit);
  zuk::TBitmap layerB(11, 5, zuk::TPixelFormat::pf32bit), layerBMask(11, 5, zuk::TPixelFormat::pf8bit);
  zuk::TBitmap baseStage, stageBitmap, oldScreen, work, frameMask(kStageW, kStageH, zuk::TPixelFormat::pf8bit);
  for (zuk::TBitmap* b : {&background, &layerA, &layerAMask, &layerB, &layerBMask})
    Fill(*b, static_cast<uint8_t>(size));
  QuietServices services;
  zuk::ScriptSwitches switches;
  zuk::OParams params;
  params.layerBFirst = size & 1;
  zuk::Stage stage(zuk::StageBitmaps{background, layerA, layerAMask, layerB, layerBMask, baseStage, stageBitmap,
                                     oldScreen, work},
                   zuk::Extent{kStageW, kStageH}, services, switches, params);
  ComposeOnly overlays;
  Fill(overlays.compose, 3);
  stage.SetOverlays(&overlays);
  stage.SetFrameWorkMask(&frameMask);
  zuk::StageRects& r = stage.rects();
  // Positions are kept near the stage: a merge grows the background to
  // hold wherever it lies, and that size is not what this target reads.
  auto place = [](const zuk::PictureLayerRecord& l, const zuk::TBitmap& b, zuk::TRect& dest, zuk::TRect& source) {
    source = zuk::TRect{0, 0, b.Width(), b.Height()};
    dest = zuk::Bounds(l.x % 64, l.y % 64, b.Width(), b.Height());
  };
  place(records.background, background, r.backgroundDest, r.backgroundSource);
  place(records.layerA, layerA, r.layerADest, r.layerASource);
  place(records.layerB, layerB, r.layerBDest, r.layerBSource);
  const std::pair<int, const zuk::PictureLayerRecord*> layers[] = {
      {1, &records.background}, {5, &records.layerA}, {6, &records.layerB}};
  for (const auto& [mode, l] : layers) {
    if (!l->mosaicOn) continue;
    overlays.loaded = !l->mosaic.name.empty();
    if (mode == 1 && (l->mosaic.flags & zuk::kMosaicMergedFlag)) stage.MergeLayersIntoBase();
    if (l->mosaic.blockSize != 0) stage.ApplyMosaicRegion(l->mosaic, mode);
  }
  // The mosaic transition and a band wipe over what came of it.
  overlays.loaded = size & 2;
  stage.UpdateScreen(8, 5 + static_cast<uint32_t>(size % 6), 0, zuk::TColor{}, false);
  stage.UpdateScreen(16 + static_cast<int32_t>(size % 4), 5 + static_cast<uint32_t>(size & 1), 0, zuk::TColor{},
                     (size & 4) != 0);
  return 0;
}
