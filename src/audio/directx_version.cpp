/*
 * Unpacks the low 16 bits of a version word, once to compare it with a minimum and once to build a
 * line of text; both ignore the upper half.
 */
#include "audio/directx_version.h"

#include <cstdio>

namespace zuk {
namespace {
// "DirectXバージョン：%d.%d%s以上インストール済み"
constexpr char kVersionFormat[] =
    "DirectX\x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93\x81\x46%d.%d%s\x88\xc8\x8f\xe3\x83\x43\x83\x93\x83\x58\x83\x67"
    "\x81\x5b\x83\x8b\x8d\xcf\x82\xdd";
// "DirectX：未インストール"
constexpr char kNotInstalled[] = "DirectX\x81\x46\x96\xa2\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5b\x83\x8b";
}  // namespace

bool SoundModelSufficient(uint8_t configFlags, uint32_t versionWord) {
  return !(configFlags & 2) || (versionWord & 0xFFFF) >= 0x300;
}

std::string DirectXVersionText(uint32_t versionWord) {
  const uint32_t w = versionWord & 0xFFFF;
  if (w == 0) return kNotInstalled;
  // 0x0903 gives major 0 * 10 + 9, minor 0 and letter 3, so "9.03"; 0x1020 gives major 10, minor 2
  // and no letter, so "10.2".
  const int major = static_cast<int>((w >> 12) * 10 + ((w >> 8) & 15));
  const int minor = static_cast<int>((w >> 4) & 15);
  const int letter = static_cast<int>(w & 15);
  char letterText[8] = "";
  if (letter != 0) std::snprintf(letterText, sizeof letterText, "%d", letter);
  char out[128];
  std::snprintf(out, sizeof out, kVersionFormat, major, minor, letterText);
  return out;
}

}  // namespace zuk
