// The player's romaji spellings for the typing game: one text per spelling
// slot (at most 7 bytes and a NUL; empty keeps the built-in spelling) and the
// two options for the doubled consonant and the single n.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zuk {

struct RomajiPreferences {
  std::array<std::array<char, 8>, 29> spellings{};
  uint8_t doubledConsonant = 1;  // "tt" for a small tsu where it fits
  uint8_t singleN = 1;           // a single "n" where it cannot be misread

  std::string_view spelling(size_t slot) const {
    const auto& s = spellings[slot];
    size_t n = 0;
    while (n < s.size() && s[n] != 0) ++n;
    return std::string_view(s.data(), n);
  }
};

}  // namespace zuk
