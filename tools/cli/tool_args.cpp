/*
 * Scans arguments for help switches, checks numbers and hands control to the subcommand named
 * first. Help is looked for before dispatch, so it wins even behind a subcommand.
 */
#include "cli/tool_args.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace zuk::tools {

bool WantsHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

std::optional<int64_t> ParseWholeNumber(std::string_view text, int64_t lo, int64_t hi) {
  if (text.empty()) return std::nullopt;
  int64_t v = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(first, last, v, 10);
  // from_chars stops at the first non-digit, so end must reach last; a number too large for 64
  // bits sets ec.
  if (ec != std::errc() || end != last || v < lo || v > hi) return std::nullopt;
  return v;
}

int RunToolCommands(int argc, char** argv, const char* usage, std::initializer_list<ToolCommand> commands) {
  if (WantsHelp(argc, argv)) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (argc >= 2)
    for (const ToolCommand& c : commands)
      if (c.name == argv[1]) return c.run(argc, argv);
  std::fputs(usage, stderr);
  return 2;
}

}  // namespace zuk::tools
