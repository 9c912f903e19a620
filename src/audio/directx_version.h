// The DirectX version word as its readers use it: the start-up check of a
// game that needs DirectSound 3, and the line the sound settings show.
// The word holds, a nibble each from the top, the tens and the units of the
// major version, the minor version and the letter index (a = 1); 0 means
// none is installed.
#pragma once

#include <cstdint>
#include <string>

namespace zuk {

// False only when the configuration's DirectSound 3 flag (bit 1) is set and
// the word is below 0x300.
bool SoundModelSufficient(uint8_t configFlags, uint32_t versionWord);

// "DirectXバージョン：9.03以上インストール済み" (CP932): major.minor, then
// the letter index as a number unless 0; "DirectX：未インストール" for 0.
std::string DirectXVersionText(uint32_t versionWord);

}  // namespace zuk
