// Seeds of the user-file reader: files written by the user-file commands
// themselves, running the target's script in its writing form.
#include <string>
#include <string_view>
#include <vector>

#include "commands/user_file_commands.h"
#include "commands/user_file_script.h"
#include "platform/files.h"
#include "scripthost/quiet_script_hosts.h"
#include "seeds.h"

namespace {

// A mask's length byte, the mask, then the name.
zuk::fuzz::SeedFile MaskAndName(std::string_view mask, std::string_view name) {
  // One byte holds the length, so a mask may have at most 255 characters. "a*c" with "abxc"
  // becomes 3, then "a*c", then "abxc".
  zuk::fuzz::SeedFile f{static_cast<uint8_t>(mask.size())};
  f.insert(f.end(), mask.begin(), mask.end());
  f.insert(f.end(), name.begin(), name.end());
  return f;
}

// The constant exists for its initialiser, which registers the seeds at program start-up; nothing
// reads it afterwards.
const bool kMatchName = zuk::fuzz::RegisterSeeds("fuzz_match_name", [] {
  return std::vector<zuk::fuzz::SeedFile>{MaskAndName("a*c", "abxc"), MaskAndName("?B*", "ab\x83\x41"),
                                          MaskAndName("\x83\x41*\x83", "\x83\x41z\x83")};
});

class QuietHost : public zuk::scripthost::QuietScriptHosts {
 public:
  std::string GameShortName() override { return "game"; }
};

// Runs the writing form of the script twice with different values and collects the "user.dat" each
// run leaves beside the save path.
const bool kUserFiles = zuk::fuzz::RegisterSeeds("fuzz_user_files", [] {
  std::vector<zuk::fuzz::SeedFile> out;
  zuk::files::PrivateTempFolder dir("zukuserseeds");
  QuietHost host;
  zuk::MemoryScriptData scripts;
  scripts.Put(zuk::kKindScript, "Main.bsd", zuk::fuzz::UserFileScript(false));
  for (int32_t seed : {1, 0x01020304}) {
    zuk::ZUKScript script(host.hosts(), scripts);
    zuk::UserFileCommands userFiles(script);
    userFiles.Install();
    // The unary plus turns each captureless lambda into a plain function pointer, giving both arms
    // of the conditional one common type.
    userFiles.SetSeedSource(seed == 1 ? +[] { return 1u; } : +[] { return 0x01020304u; });
    const std::string save = dir.path() + "/game.dat";
    auto& path = script.params().savePath;
    // Clearing the whole array first leaves a zero byte after the shorter path copied in next.
    path.fill(0);
    std::copy(save.begin(), save.end(), path.begin());
    // Variables 1 and 2 and string 4 match operand numbers in the script's writing commands, so
    // they are set before it runs.
    script.globals()[1] = seed;
    script.globals()[2] = -7;
    script.SetStringVariable(4, "\x83\x51\x81\x5B\x83\x80 save");
    if (!script.LoadScript(zuk::PackFileRef::OfKind(zuk::kKindScript), "Main", {}, false)) continue;
    // Stops at the first non-zero wait state, or after 20 passes if none comes.
    for (int pass = 0; pass < 20 && script.waitState() == 0; ++pass) script.RunScript(1000);
    if (auto bytes = zuk::files::ReadWholeFile(dir.path() + "/user.dat")) out.push_back(*bytes);
  }
  return out;
});

}  // namespace
