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

}  // namespace zuk
