// Starts the engine on the fake platform with arbitrary bytes as the game
// folder's "GVarPatch.trs", through the second start-up stage that reads it;
// the sample game (on a small stage) is written once. The engine makes the
// game folder current; the fuzzer's own folder is made current again after
// each input, as its corpus paths are relative.
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/engine_main_form.h"
#include "fuzz_files.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"

namespace {
const std::string& Game() {
  static zuk::files::PrivateTempFolder dir("zukfuzzpatch");
  static const std::string root = [] {
    // The engine's settings, saves and lock stay in this folder.
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "XDG_RUNTIME_DIR", "XDG_DATA_HOME"})
      setenv(v, dir.path().c_str(), 1);
    std::string error;
    const std::string game = dir.path() + "/game";
    zuk::tools::SampleGameOptions options;
    options.configFields = {{"stage_width", "160"}, {"stage_height", "120"}};
    zuk::tools::WriteSampleGame(game, false, options, &error);
    return game;
  }();
  return root;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = Game();
  char here[PATH_MAX];
  if (!getcwd(here, sizeof here)) return 0;
  if (!zuk::fuzz::WritePlainFile(root + "/GVarPatch.trs", data, size)) return 0;
  zuk::platform::FakePlatform fake({640, 480});
  fake.platform().instanceLockFolder = root;
  zuk::EngineStart start{zuk::ParseCommandLine({"/d", root}), root};
  zuk::EngineProcessState process;
  { zuk::TEngineMainForm form(fake.platform(), process, start); }
  if (chdir(here) != 0) std::abort();
  return 0;
}
