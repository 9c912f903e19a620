// Loads a save slot made of arbitrary bytes into a running game on the fake
// platform with a small stage: the slot's scenario state, variable names and
// string variables come from the input (cut or padded to their sizes), are
// written into the save file as a slot, and the load reads them back and
// replays the scene (`ReadSlotData`, `LoadScenarioState`, `RestoreScene`).
// The game runs on from input to input and is started again when a load
// ends it. The engine makes the game folder current; the fuzzer's own
// folder is made current again after each input (its paths are relative).
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/engine_main_form.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "save/save_data.h"
#include "save/save_file.h"

namespace {

struct Game {
  zuk::files::PrivateTempFolder dir{"zukfuzzslot"};
  std::string root = dir.path() + "/game";
  std::unique_ptr<zuk::platform::FakePlatform> fake;
  std::unique_ptr<zuk::EngineProcessState> process;
  std::unique_ptr<zuk::TEngineMainForm> form;

  Game() {
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME"})
      setenv(v, dir.path().c_str(), 1);
    zuk::tools::SampleGameOptions options;
    options.pictureScene = true;
    options.configFields = {{"stage_width", "160"}, {"stage_height", "120"}};
    std::string error;
    zuk::tools::WriteSampleGame(root, false, options, &error);
  }
  zuk::TEngineMainForm& Running() {
    if (!form || form->closed()) {
      form.reset();
      fake = std::make_unique<zuk::platform::FakePlatform>(zuk::platform::Size{160, 120});
      fake->platform().instanceLockFolder = dir.path();
      process = std::make_unique<zuk::EngineProcessState>();
      form = std::make_unique<zuk::TEngineMainForm>(
          fake->platform(), *process, zuk::EngineStart{zuk::ParseCommandLine({"/d", root}), root, dir.path() + "/Documents"});
      form->FormShow();
      fake->loop.RunUntil(fake->clock.Now() + 1000);
    }
    return *form;
  }
};

std::vector<uint8_t> Part(const uint8_t*& data, size_t& size, size_t n) {
  std::vector<uint8_t> out(n, 0);
  const size_t take = std::min(n, size);
  std::copy(data, data + take, out.begin());
  data += take;
  size -= take;
  return out;
}

}  // namespace

namespace {
struct BackHome {
  char here[PATH_MAX] = "";
  BackHome() {
    if (!getcwd(here, sizeof here)) std::abort();
  }
  ~BackHome() {
    if (chdir(here) != 0) std::abort();
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const BackHome back;
  static Game game;
  zuk::TEngineMainForm& form = game.Running();
  zuk::save::SaveData* save = form.saveData();
  if (form.closed() || !save || save->savePath().empty()) return 0;
  const std::vector<uint8_t> state = Part(data, size, zuk::kScenarioStateSize);
  const std::vector<uint8_t> names = Part(data, size, zuk::kVariableNameTableSize);
  const std::vector<uint8_t> strings = Part(data, size, zuk::kStringBlocksSize);
  zuk::LoadScenarioState(std::span<const uint8_t, zuk::kScenarioStateSize>(state.data(), state.size()));
  auto file = zuk::files::ReadWholeFile(save->savePath());
  if (!file) return 0;
  const zuk::save::SlotWrite slot{std::span<const uint8_t, zuk::kScenarioStateSize>(state.data(), state.size()),
                                  std::span<const uint8_t, zuk::kVariableNameTableSize>(names.data(), names.size()),
                                  std::span<const uint8_t, zuk::kStringBlocksSize>(strings.data(), strings.size())};
  if (!zuk::save::WriteSlotInto(*file, form.config().gameId, 1, false, slot)) return 0;
  if (!zuk::files::AtomicWriteFile(save->savePath(), *file)) return 0;
  save->LoadSlot(1, zuk::PackFileRef::OfKind(zuk::kKindScript), std::nullopt);
  game.fake->loop.RunUntil(game.fake->clock.Now() + 100);
  // The fake window records every present; one game runs through millions
  // of inputs, so the record is dropped after each.
  if (game.fake) game.fake->window.ClearPresents();
  return 0;
}
