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

inline constexpr char kErrBadCommand[] = "\x82\xA0\x82\xE8\x82\xA6\x82\xC8\x82\xA2\x83\x52\x83\x7D\x83\x93\x83\x68\x8F\xEE\x95\xF1\x82\xF0\x94\xAD\x8C\xA9\x82\xB5\x82\xDC\x82\xB5\x82\xBD";  // ありえないコマンド情報を発見しました
inline constexpr char kErrVariable[] = "\x91\xB6\x8D\xDD\x82\xB5\x82\xC8\x82\xA2\x95\xCF\x90\x94\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";  // 存在しない変数が指定されました
inline constexpr char kErrOutsideCode[] = "\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x82\xCC\x94\xCD\x88\xCD\x8A\x4F\x82\xD6\x8E\xC0\x8D\x73\x82\xAA\x88\xDA\x82\xEB\x82\xA4\x82\xC6\x82\xB5\x82\xDC\x82\xB5\x82\xBD";  // スクリプトの範囲外へ実行が移ろうとしました
inline constexpr char kErrStackBroken[] = "\x83\x54\x83\x75\x83\x8B\x81\x5B\x83\x60\x83\x93\x83\x58\x83\x5E\x83\x62\x83\x4E\x82\xCC\x90\x5B\x82\xB3\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7";  // サブルーチンスタックの深さが不正です
inline constexpr char kErrStringBuffer[] = "\x96\xB3\x8C\xF8\x82\xC8\x95\xB6\x8E\x9A\x97\xF1\x83\x6F\x83\x62\x83\x74\x83\x40\x81\x5B\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";  // 無効な文字列バッファーが指定されました
inline constexpr char kErrOption[] = "\x96\xB3\x8C\xF8\x82\xC8\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";  // 無効なオプションが指定されました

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
