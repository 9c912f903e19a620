// The script of the user-file fuzz target and its seeds: opcode 168 opening
// or creating "user.dat" in the save folder, then values and a string read
// from it (or written into it), as a game's scripts do.
#pragma once

#include <string_view>

#include "scriptasm/script_assembler.h"

namespace zuk::fuzz {

inline std::vector<uint8_t> UserFileScript(bool read) {
  scriptasm::ScriptAssembler a;
  constexpr std::string_view kName = "user.dat";
  auto open = a.Begin(168, static_cast<uint8_t>(10 + kName.size() + 1), read ? 1 : 0);
  open.be16(8, 100);
  for (size_t i = 0; i < kName.size(); ++i) open.u8(10 + i, static_cast<uint8_t>(kName[i]));
  for (int round = 0; round < 3; ++round) {
    auto values = a.Begin(168, 14, read ? 3 : 2);
    values.u8(6, 3).be16(8, 1).be16(10, 2).be16(12, 3);
    a.Begin(168, 12, read ? 5 : 4).u8(6, 1).be16(10, 4);
  }
  a.EndPlay();
  return a.Finish();
}

}  // namespace zuk::fuzz
