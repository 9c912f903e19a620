// Name masks: up to 32 Shift-JIS wildcard patterns ("*" one or more
// characters, "?" exactly one), each with a result byte. A test walks the
// enabled masks in ascending id order and gives the result of the first
// that matches the name, else the default result. Scripts test names with
// them, and the voice channel asks them whether a voice may play.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zuk {

inline constexpr int kMatchMaskCount = 32;
inline constexpr size_t kMatchMaskTextSize = 32;  // 31 bytes and a NUL
// What a test gives for a kind other than 0, and while matching is off or no
// mask is registered (then also the last match).
inline constexpr int32_t kMatchBadKind = -10000;
inline constexpr int32_t kMatchingOff = -1000;
// The enabled query's answer for an id that is not registered.
inline constexpr int32_t kMatchMaskUnknown = 255;

// One character of a text for the matching: a double-byte character as
// lead * 256 + trail, any other byte lower-cased (A-Z as a-z); the end of
// the text is the character 0 of length 1. A lead byte that ends the text is
// one byte on its own, so the scan never passes the end.
struct SjisChar {
  uint32_t code = 0;
  size_t length = 0;
};
SjisChar GetSjisCharNoCase(std::string_view text, size_t at);

// Whether `name` matches `mask`. An empty name matches nothing; an empty
// mask and "*" match every other name. No backtracking: a "*" takes at least
// one character (unless the name has ended) and its skip stops at the first
// name character equal to the mask character after the wildcards. Both texts
// end at their first NUL byte, if any.
bool MatchName(std::string_view name, std::string_view mask);

struct MatchMask {
  int16_t id = 0;
  uint8_t state = 0;  // bit 0 in use, bit 1 enabled
  uint8_t result = 0;
  std::array<char, kMatchMaskTextSize> text{};
  bool inUse() const { return (state & 1) != 0; }
  bool enabled() const { return (state & 2) != 0; }
  std::string_view view() const;
};

struct MatchOrderEntry {
  int16_t id = 0;
  int16_t record = 0;
};

// The interpreter's mask table (kind 0).
struct MatchMaskTable {
  int32_t defaultResult = 1;
  int32_t lastMatch = -1;
  int32_t count = 0;
  uint8_t matching = 0;
  std::array<MatchOrderEntry, kMatchMaskCount> order{};
  std::array<MatchMask, kMatchMaskCount> masks{};

  // Default result 1, last match -1, no masks, matching off.
  void ResetMatchMasks();
  // The result for `name` (see above); sets the last match.
  int32_t TestMatchMasks(int kind, std::string_view name);

  enum class Registered { kIgnored, kStored, kFull };
  // A text that is empty or of 32 bytes or more is ignored; an id in use is
  // replaced; a new id needs a free record (kFull when all 32 are taken).
  // The mask is in use and enabled with result 1.
  Registered RegisterMatchMask(int16_t id, std::string_view text);
  void DeleteAllMatchMasks();
  void DeleteMatchMask(int16_t id);
  // The record of a registered id, or null.
  MatchMask* Find(int16_t id);
  // The order list from the records in use, sorted by id.
  void RebuildOrder();
};

}  // namespace zuk
