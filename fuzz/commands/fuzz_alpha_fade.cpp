// Loads a fuzzed ".afb" through the pattern command on a 16 x 12 stage
// (frames of 8 x 6), into a buffer as large as the input, then runs a hard
// and a soft pattern dissolve over it: whatever the loader accepts must play
// inside the buffer and the pictures.
#include <cstdint>
#include <span>

#include "commands/alpha_fade_commands.h"
#include "commands/memory_alpha_fade_files.h"
#include "raster/effects.h"
#include "scripthost/quiet_script_hosts.h"
#include "script/script_data.h"
#include "stage/stage.h"

namespace {

// The loaded pattern is accepted or refused for this stage size, and the pictures drawn on later
// get the same size, so both uses must share these constants.
constexpr int kStageW = 16, kStageH = 12;

// Simulated clock for the dissolves: Now() doesn't advance by itself, and only SpinPause (64 ms a
// call) and Sleep (its argument) move it on. A timed loop therefore finishes without real waiting,
// but it must call one of the two to see time pass.
class QuietServices : public zuk::StageServices {
 public:
  uint32_t now = 1000;
  uint32_t Now() override { return now; }
  void SpinPause() override { now += 64; }
  void Sleep(uint32_t ms) override { now += ms; }
  void Pump() override {}
  void ProcessMessages() override {}
  void Present(const zuk::TBitmap&, const zuk::TRect&) override {}
  bool IsKeyDown(uint16_t) override { return false; }
  void ServiceSoundFades() override {}
};

// Stage overlays that draw nothing and report no layers. Only the pattern question gets a real
// answer, passed on from the commands object, so the stage sees whether the fuzzed file was
// accepted.
class PatternOverlays final : public zuk::StageOverlays {
 public:
  explicit PatternOverlays(zuk::AlphaFadeCommands& commands) : commands_(commands) {}
  void DrawPartAnimes(zuk::TBitmap&, const zuk::TRect&, int, bool) override {}
  void DrawWindows(zuk::TBitmap&, const zuk::TRect&, const zuk::TRect*) override {}
  bool LiveLayersShown() override { return false; }
  bool ObjectLayerVisible() override { return false; }
  void DrawObjectLayer(zuk::TBitmap&, const zuk::TRect&) override {}
  void DrawStreamLine(zuk::TBitmap&) override {}
  bool DrawLayerB(zuk::TBitmap*, const zuk::TRect&, zuk::TBitmap*) override { return false; }
  bool AlphaFadePatternLoaded() override { return commands_.PatternLoaded(); }
  const zuk::TBitmap* ComposePicture() override { return nullptr; }
  void HoldPartAnimes(bool) override {}

 private:
  // Not owned: the commands object must outlive this one, which the order of the locals in the
  // target ensures.
  zuk::AlphaFadeCommands& commands_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuk::BuildEffectTables();
  zuk::scripthost::QuietScriptHosts host;
  zuk::MemoryScriptData scripts;
  zuk::ZUKScript script(host.hosts(), scripts);
  zuk::fuzz::MemoryAlphaFadeFiles files(std::span<const uint8_t>(data, size), static_cast<uint32_t>(size));
  zuk::AlphaFadeCommands commands(script, files, zuk::Extent{kStageW, kStageH});
  // Comes before the load so that the pattern has a buffer to go into; the fake file source gives
  // the input's size as the largest pattern.
  commands.AllocAlphaFadeBuffer();
  // The result is ignored on purpose of coverage: the dissolves below run whether or not a pattern
  // was loaded. The name is arbitrary, since the fake opens the same bytes for every name.
  commands.LoadAlphaFadeCommand(zuk::PackFileRef::OfKind(zuk::kKindAlphaLine), "fuzz");

  zuk::TBitmap background, layerA, layerAMask{0, 0, zuk::TPixelFormat::pf8bit}, layerB,
      layerBMask{0, 0, zuk::TPixelFormat::pf8bit}, baseStage, stageBitmap, oldScreen, work;
  QuietServices services;
  zuk::ScriptSwitches switches;
  zuk::OParams params;
  zuk::Stage stage(zuk::StageBitmaps{background, layerA, layerAMask, layerB, layerBMask, baseStage, stageBitmap,
                                     oldScreen, work},
                   zuk::Extent{kStageW, kStageH}, services, switches, params);
  PatternOverlays overlays(commands);
  stage.SetOverlays(&overlays);
  stage.SetAlphaFadePattern(&commands.pattern());
  // stageBitmap is declared without a size, so it is filled only after the Stage has been built
  // around it.
  stageBitmap.FillRect(stageBitmap.BoundsRect(), zuk::RGBColor(200, 100, 50));
  const zuk::TransitionCall call{baseStage, stage.displayRect(), stageBitmap, oldScreen, zuk::TransitionTiming{8, 1}};
  stage.PatternDissolveHard(call);
  // The low bit of the last byte sets the flag and that of the first byte the sign: odd gives -1,
  // even gives 1. Both bytes stay part of the file, and a one-byte input of 0x03 gives true and
  // -1. The size checks keep an empty input from being read.
  stage.PatternDissolveSoft(call, size > 0 && (data[size - 1] & 1), size > 0 && (data[0] & 1) ? -1 : 1);
  return 0;
}
