// Reads arbitrary bytes as a script's user file ("user.dat" beside the save
// file): a script opens it and reads values and strings from it in turn, as
// opcode 168 does for a game.
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "commands/user_file_commands.h"
#include "commands/user_file_script.h"
#include "fuzz_files.h"
#include "platform/files.h"
#include "scripthost/quiet_script_hosts.h"

namespace {
class QuietHost : public zuk::scripthost::QuietScriptHosts {
 public:
  std::string GameShortName() override { return "game"; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zuk::files::PrivateTempFolder dir("zukfuzzuserfile");
  static QuietHost host;
  static zuk::MemoryScriptData scripts;
  static const bool ready = [] {
    scripts.Put(zuk::kKindScript, "Main.bsd", zuk::fuzz::UserFileScript(true));
    return true;
  }();
  if (!ready || !zuk::fuzz::WritePlainFile(dir.path() + "/user.dat", data, size)) return 0;
  zuk::ZUKScript script(host.hosts(), scripts);
  zuk::UserFileCommands userFiles(script);
  userFiles.Install();
  const std::string save = dir.path() + "/game.dat";
  auto& path = script.params().savePath;
  path.fill(0);
  std::copy(save.begin(), save.end(), path.begin());
  if (!script.LoadScript(zuk::PackFileRef::OfKind(zuk::kKindScript), "Main", {}, false)) return 0;
  for (int pass = 0; pass < 20 && script.waitState() == 0; ++pass) script.RunScript(1000);
  return 0;
}
