// Loads a fuzzed compiled script as every script kind and runs it for a
// bounded number of commands, resuming every wait, so that loaders, the
// declaration scan and the executor all see the bytes. The host does
// nothing except for the picture layers: a small stage on a clock that
// moves only while it waits carries the layer motion (opcode 69, stepped
// after every pass as the idle pass does) and the layers' ripple animation
// (opcode 66). The commands of the features not built yet answer too.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "commands/overlay_layers.h"
#include "commands/unbuilt_commands.h"
#include "scripthost/quiet_script_hosts.h"
#include "script/zuk_script.h"
#include "stage/stage.h"

namespace {

constexpr int kStageW = 24, kStageH = 16;

class QuietServices : public zuk::StageServices {
 public:
  uint32_t now = 1000;
  uint32_t Now() override { return now; }
  void SpinPause() override { ++now; }
  void Sleep(uint32_t ms) override { now += ms; }
  void Pump() override {}
  void ProcessMessages() override {}
  void Present(const zuk::TBitmap&, const zuk::TRect&) override {}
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
  zuk::UnbuiltCommands unbuilt(script);
  unbuilt.Install();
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
