// Opcode 146: the script's name masks (register, delete, switch matching
// on and off, results, the default, a mask's text, a test, enabling). Byte 6
// holds the mask kind in bits 4-7 (only kind 0 exists) and the immediate
// flags in bits 0-3.
#pragma once

#include <cstdint>

#include "commands/match_masks.h"
#include "script/zuk_script.h"

namespace zuk {

// "Matchコマンドにおけるマスク種別範囲指定エラー"
inline constexpr char kMsgMatchBadKind[] =
    "Match\x83\x52\x83\x7d\x83\x93\x83\x68\x82\xc9\x82\xa8\x82\xaf\x82\xe9\x83\x7d\x83\x58\x83\x4e\x8e\xed\x95\xca"
    "\x94\xcd\x88\xcd\x8e\x77\x92\xe8\x83\x47\x83\x89\x81\x5b";
// "Match Registration登録制限オーバー"
inline constexpr char kMsgMatchTableFull[] =
    "Match Registration\x93\x6f\x98\x5e\x90\xa7\x8c\xc0\x83\x49\x81\x5b\x83\x6f\x81\x5b";

class MatchMaskCommands {
 public:
  explicit MatchMaskCommands(ZUKScript& script) : script_(script) {}
  MatchMaskCommands(const MatchMaskCommands&) = delete;
  MatchMaskCommands& operator=(const MatchMaskCommands&) = delete;

  // Installs the handler of opcode 146.
  void Install();
  // The handler (the whole command): 0, or 3 after an error box.
  int32_t MatchMaskCommand(const uint8_t* cmd);

  // The table, reset at construction; the voice channel tests it too.
  MatchMaskTable& table() { return table_; }

 private:
  ZUKScript& script_;
  MatchMaskTable table_;
};

}  // namespace zuk
