// The engine's command line: "/d FOLDER" names the game's data folder, and
// the switches "/G" (archive or "Top" only), "/J" (debug journal), "/MF"
// (material-check mode) and "/M" (material-check mode for loose files),
// each written with a slash, in any case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zuk {

struct CommandLine {
  std::string dataFolder;  // after "/d"; empty when none
  bool archiveSwitch = false;   // "G"
  bool journalSwitch = false;   // "J"
  bool materialCheck = false;   // "MF" or "M" given
  bool materialForced = false;  // "MF": material checking even with the archive
};

// True when a parameter is exactly "/" + `name`, letters compared without
// regard to case ("-J" and "/Jx" are not the switch "J").
bool FindCmdLineSwitch(const std::vector<std::string>& params, std::string_view name);

// `params` are the parameters after the program name. The data folder: with
// more than one parameter and a "/d" among them, the parameter after each
// "/d" (but the last parameter) — a later "/d" overrides an earlier one.
// The switches are looked up only when parameters remain besides "/d" and
// its folder; "M" only when "MF" is absent.
CommandLine ParseCommandLine(const std::vector<std::string>& params);

// What the program does with its parameters before it starts a game.
struct CommandLineCheck {
  bool help = false;   // "--help" or "-h": print kCommandLineUsage, exit 0
  std::string error;   // a parameter the engine does not know (UTF-8 text
                       // naming it); empty when the line is good
};
// Looks at every parameter: the switches above, "/d" with its folder, and
// the help switches. Anything else (a switch the engine does not have, such
// as "-J" or "/X", a folder without "/d", "/d" without a folder) is named.
CommandLineCheck CheckCommandLine(const std::vector<std::string>& params);

// The usage text that "--help" prints.
extern const char kCommandLineUsage[];

// `folder` made absolute against `currentFolder` (the folder the program was
// started in); an absolute or empty folder stays as it is. The engine makes
// the data folder its current folder, so a relative folder must be resolved
// once, before that.
std::string ResolveFolder(const std::string& folder, const std::string& currentFolder);

// Why `folder` holds no game the engine could start: it does not exist, is
// not a folder, or has neither the archive "ZUKDatas.pck" nor a "Top"
// folder with "Config.bin". Empty when it looks like a game folder. The text
// is UTF-8 for stderr and names the folder and what was looked for.
std::string GameFolderProblem(const std::string& folder);

}  // namespace zuk
