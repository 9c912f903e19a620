// OKana: the typing game's romaji/kana converter. A fixed table of 215
// romaji/kana pairs (full-width katakana, Shift-JIS) turns a kana reading into
// the romaji guide the player sees, and the letters the player types into
// kana. Which spellings take part is the player's choice (RomajiPreferences).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/romaji_preferences.h"

namespace zuk {

inline constexpr int kKanaTableRows = 215;
inline constexpr int kRomajiGroupCount = 68;
inline constexpr int kSpellingSlots = 29;

struct KanaTableRow {
  std::string romaji;  // 1 to 4 lower-case ASCII characters
  std::string kana;    // Shift-JIS, one or two characters
};

// The kana of a spelling slot and its settings key ("ktbl_si", ...).
std::string_view SpellingSlotKana(int slot);
std::string_view SpellingSlotKanaUtf8(int slot);
std::string_view SpellingSlotKey(int slot);
std::string_view SpellingSlotDefault(int slot);
// The spellings the typing settings dialog offers for a slot, upper case,
// the built-in one first.
std::vector<std::string_view> SpellingSlotChoices(int slot);

// The table in its fixed order (first matches win).
const std::array<KanaTableRow, kKanaTableRows>& KanaTable();

class OKana {
 public:
  OKana();

  // Rows whose kana equals `kana` take part exactly when their romaji equals
  // `romaji`. Clears the all-accepted flag.
  void SetKanaSpelling(std::string_view romaji, std::string_view kana);
  void AcceptAllSpellings();
  // The player's spellings (an empty slot keeps the slot's default) and the
  // two options.
  void LoadKanaSpellings(const RomajiPreferences& prefs);
  bool allAccepted() const { return allAccepted_; }
  bool accepted(int row) const { return accepted_[static_cast<size_t>(row)]; }

  bool tt = true;  // a doubled consonant letter types ッ
  bool nn = true;  // ン typed or shown as a single "n" where possible

  // 1-based group of the rows beginning with `letter`; 0 when none.
  static int FindRomajiGroup(char letter);
  // 1 exact row, 0 a longer row begins with `text`, -1 none (first row that
  // is at least as long and begins with the text decides).
  static int MatchRomajiPrefix(std::string_view text, int group);
  // The kana of the first accepted row spelt exactly `romaji`, else the romaji.
  std::string RomajiSyllableToKana(std::string_view romaji) const;
  // Longest accepted kana at the start of `text` of at most *length bytes;
  // the row, or -1 with *length = 0.
  int FindLongestKana(std::string_view text, int* length) const;
  bool StartsWithVowelKana(std::string_view text) const;

  // The romaji guide of a kana reading, at most capacity - longest romaji - 1
  // characters.
  std::string KanaToRomaji(std::string_view reading, int capacity = 511) const;
  // Converts the pending letters; `pending` keeps the letters still waiting
  // and the kana produced go to `out`. Returns the pending count.
  int RomajiToKana(std::string& pending, int capacity, std::string& out) const;

 private:
  std::array<bool, kKanaTableRows> accepted_{};
  bool allAccepted_ = true;
};

// A consonant letter: one whose rows come after the vowels.
bool IsConsonantLetter(char c);

}  // namespace zuk
