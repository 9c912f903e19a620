// Pieces shared by the units of the interpreter: the script file header,
// name helpers and the texts of the faults the interpreter reports itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/byte_order.h"

namespace zuk::script_detail {

// Zero bytes behind every code buffer: a command's operands are read at
// fixed offsets below 256, so a short command at the end of the code never
// reads outside the buffer.
inline constexpr size_t kCodePadding = 256;
inline constexpr char kMagic[] = "--SCR--";

inline constexpr char kErrBadCommand[] = "ありえないコマンド情報を発見しました";
inline constexpr char kErrVariable[] = "存在しない変数が指定されました";
inline constexpr char kErrOutsideCode[] = "スクリプトの範囲外へ実行が移ろうとしました";
inline constexpr char kErrStackBroken[] = "サブルーチンスタックの深さが不正です";
inline constexpr char kErrStringBuffer[] = "無効な文字列バッファーが指定されました";
inline constexpr char kErrOption[] = "無効なオプションが指定されました";

struct ScriptHeader {
  bool magicOk = false;
  bool headerOk = false;
  bool version2 = false;
  uint32_t codeOffset = 20;
  uint32_t codeSize = 0;
  uint32_t nameCount = 0;
  uint8_t flags = 0;
  int32_t firstMessage = -1;
  int32_t readFlagIndex = -1;
};

inline ScriptHeader ParseHeader(const uint8_t* p, uint32_t size) {
  ScriptHeader h;
  if (size < 20 || std::memcmp(p, kMagic, 7) != 0) return h;
  h.magicOk = true;
  h.version2 = p[7] == 2;
  h.codeOffset = h.version2 ? 48 : 20;
  if (size < h.codeOffset) return h;
  h.codeSize = LoadBE32(p + 8);
  h.nameCount = LoadBE32(p + 12);
  h.flags = p[16];
  if (h.version2) {
    h.firstMessage = static_cast<int32_t>(LoadBE32(p + 24));
    h.readFlagIndex = static_cast<int32_t>(LoadBE32(p + 28));
  }
  h.headerOk = h.codeSize <= size - h.codeOffset;
  return h;
}

inline std::string WithBsd(std::string_view name) {
  std::string n(name);
  const size_t dot = n.rfind('.');
  if (dot != std::string::npos) n.resize(dot);
  return n + ".bsd";
}

inline std::string BaseName(std::string_view name) {
  std::string n(name);
  const size_t dot = n.rfind('.');
  if (dot != std::string::npos) n.resize(dot);
  return n;
}

inline int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace zuk::script_detail
