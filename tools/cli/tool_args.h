// What every command-line tool of the project does with its arguments
// before its own work: the help switches, and numbers that must be whole
// numbers in a range.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace zuk::tools {

// True when one of the arguments is "--help" or "-h": the tool prints its
// usage to stdout and ends with status 0, writing nothing.
bool WantsHelp(int argc, char** argv);

// A whole decimal number (an optional '-', then digits only) within
// [lo, hi]; nullopt for anything else ("abc", "12x", "", "0x10", out of
// range).
std::optional<int64_t> ParseWholeNumber(std::string_view text, int64_t lo, int64_t hi);

// One subcommand of a tool ("TOOL info FILE"): it gets all the arguments.
struct ToolCommand {
  std::string_view name;
  int (*run)(int argc, char** argv);
};

// The main of a tool of subcommands: --help/-h prints `usage` to stdout and
// gives 0; the command named by the first argument runs; none or an
// unknown one prints `usage` to stderr and gives 2.
int RunToolCommands(int argc, char** argv, const char* usage, std::initializer_list<ToolCommand> commands);

}  // namespace zuk::tools
