/*
 * Turns kana readings into the romaji guide and typed romaji into kana, both from one table built
 * on first use. Rows are addressed by index, and each OKana object keeps a flag per row saying
 * whether that spelling takes part. Kana to romaji takes the longest accepted kana at each
 * position. Romaji to kana gathers letters until a row is complete, using groups of rows that
 * share a first letter. Prefix matching ignores the flags, which count only when a finished
 * syllable is looked up. Spellings are therefore loaded before converting.
 */
#include "app/okana.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace zuk {
namespace {

// Symbol rows: the romaji character and the Shift-JIS code of its kana.
constexpr std::pair<char, uint16_t> kSymbolRows[] = {
    {'-', 0x815B}, {'1', 0x8250}, {'2', 0x8251}, {'3', 0x8252}, {'4', 0x8253}, {'5', 0x8254},
    {'6', 0x8255}, {'7', 0x8256}, {'8', 0x8257}, {'9', 0x8258}, {'0', 0x824F}, {' ', 0x8140},
    {'^', 0x814F}, {'\\', 0x818F}, {'!', 0x8149}, {'"', 0x8168}, {'#', 0x8194}, {'$', 0x8190},
    {'%', 0x8193}, {'&', 0x8195}, {'\'', 0x8166}, {'(', 0x8169}, {')', 0x816A}, {'=', 0x8181},
    {'~', 0x8160}, {'|', 0x8162}, {'@', 0x8197}, {'[', 0x8175}, {';', 0x8147}, {':', 0x8146},
    {']', 0x8176}, {',', 0x8141}, {'.', 0x8142}, {'/', 0x8145}, {'`', 0x8165}, {'{', 0x816F},
    {'+', 0x817B}, {'*', 0x8196}, {'}', 0x8170}, {'<', 0x8183}, {'>', 0x8184}, {'?', 0x8148},
    {'_', 0x8151},
};

// Letter rows, romaji then katakana (written in UTF-8 here, stored in
// Shift-JIS).
constexpr std::pair<const char*, const char*> kLetterRows[] = {
    {"a", "ア"}, {"i", "イ"}, {"u", "ウ"}, {"e", "エ"}, {"o", "オ"},
    {"ka", "カ"}, {"ki", "キ"}, {"ku", "ク"}, {"ke", "ケ"}, {"ko", "コ"}, {"kya", "キャ"}, {"kyu", "キュ"}, {"kyo", "キョ"},
    {"sa", "サ"}, {"si", "シ"}, {"su", "ス"}, {"se", "セ"}, {"so", "ソ"}, {"sya", "シャ"}, {"syu", "シュ"},
    {"sye", "シェ"}, {"syo", "ショ"}, {"sha", "シャ"}, {"shi", "シ"}, {"shu", "シュ"}, {"she", "シェ"}, {"sho", "ショ"},
    {"ta", "タ"}, {"ti", "チ"}, {"tu", "ツ"}, {"te", "テ"}, {"to", "ト"}, {"tsu", "ツ"}, {"tya", "チャ"},
    {"tyu", "チュ"}, {"tye", "チェ"}, {"tyo", "チョ"}, {"twu", "トゥ"}, {"tolu", "トゥ"},
    {"na", "ナ"}, {"ni", "ニ"}, {"nu", "ヌ"}, {"ne", "ネ"}, {"no", "ノ"}, {"nn", "ン"}, {"nya", "ニャ"}, {"nyu", "ニュ"}, {"nyo", "ニョ"},
    {"ha", "ハ"}, {"hi", "ヒ"}, {"hu", "フ"}, {"he", "ヘ"}, {"ho", "ホ"}, {"hya", "ヒャ"}, {"hyu", "ヒュ"}, {"hyo", "ヒョ"},
    {"ma", "マ"}, {"mi", "ミ"}, {"mu", "ム"}, {"me", "メ"}, {"mo", "モ"}, {"mya", "ミャ"}, {"myu", "ミュ"}, {"myo", "ミョ"},
    {"ya", "ヤ"}, {"yu", "ユ"}, {"yo", "ヨ"},
    {"ra", "ラ"}, {"ri", "リ"}, {"ru", "ル"}, {"re", "レ"}, {"ro", "ロ"}, {"rya", "リャ"}, {"ryu", "リュ"}, {"ryo", "リョ"},
    {"wa", "ワ"}, {"wi", "ヰ"}, {"we", "ヱ"}, {"wo", "ヲ"},
    {"ga", "ガ"}, {"gi", "ギ"}, {"gu", "グ"}, {"ge", "ゲ"}, {"go", "ゴ"}, {"gya", "ギャ"}, {"gyu", "ギュ"}, {"gyo", "ギョ"},
    {"za", "ザ"}, {"zi", "ジ"}, {"zu", "ズ"}, {"ze", "ゼ"}, {"zo", "ゾ"}, {"zya", "ジャ"}, {"zyu", "ジュ"}, {"zye", "ジェ"}, {"zyo", "ジョ"},
    {"da", "ダ"}, {"di", "ヂ"}, {"du", "ヅ"}, {"de", "デ"}, {"do", "ド"}, {"dya", "ヂャ"}, {"dyu", "ヂュ"}, {"dye", "ヂェ"}, {"dyo", "ヂョ"},
    {"ba", "バ"}, {"bi", "ビ"}, {"bu", "ブ"}, {"be", "ベ"}, {"bo", "ボ"}, {"bya", "ビャ"}, {"byu", "ビュ"}, {"byo", "ビョ"},
    {"pa", "パ"}, {"pi", "ピ"}, {"pu", "プ"}, {"pe", "ペ"}, {"po", "ポ"}, {"pya", "ピャ"}, {"pyu", "ピュ"}, {"pyo", "ピョ"},
    {"cya", "チャ"}, {"cyu", "チュ"}, {"cye", "チェ"}, {"cyo", "チョ"}, {"cha", "チャ"}, {"chi", "チ"}, {"chu", "チュ"}, {"che", "チェ"}, {"cho", "チョ"},
    {"ja", "ジャ"}, {"ji", "ジ"}, {"ju", "ジュ"}, {"je", "ジェ"}, {"jo", "ジョ"}, {"jya", "ジャ"}, {"jyu", "ジュ"}, {"jye", "ジェ"}, {"jyo", "ジョ"},
    {"fa", "ファ"}, {"fi", "フィ"}, {"fu", "フ"}, {"fe", "フェ"}, {"fo", "フォ"},
    {"la", "ァ"}, {"li", "ィ"}, {"lu", "ゥ"}, {"le", "ェ"}, {"lo", "ォ"}, {"lya", "ャ"}, {"lyu", "ュ"}, {"lyo", "ョ"}, {"ltu", "ッ"}, {"lka", "ヵ"}, {"lke", "ヶ"},
    {"xa", "ァ"}, {"xi", "ィ"}, {"xu", "ゥ"}, {"xe", "ェ"}, {"xo", "ォ"}, {"xya", "ャ"}, {"xyu", "ュ"}, {"xyo", "ョ"}, {"xtu", "ッ"}, {"xtsu", "ッ"}, {"xka", "ヵ"}, {"xke", "ヶ"},
    {"va", "ヴァ"}, {"vi", "ヴィ"}, {"vu", "ヴ"}, {"ve", "ヴェ"}, {"vo", "ヴォ"},
};

static_assert(std::size(kSymbolRows) + std::size(kLetterRows) == kKanaTableRows);

// One kana whose spelling the player can choose. A slot with two choices leaves the third pointer
// null, and SpellingSlotChoices drops it.
struct SlotInfo {
  const char* kana;  // UTF-8
  const char* key;
  // Used when the preference is empty. It has to equal a table romaji of the same kana, lower
  // case, or SetKanaSpelling would switch off all rows of that kana.
  const char* spelling;
  std::array<const char*, 3> choices;  // the typing dialog's items, upper case
};
// The order is shared with RomajiPreferences::spellings, so moving an entry here would attach
// stored spellings to the wrong kana.
constexpr SlotInfo kSlots[kSpellingSlots] = {
    {"シ", "ktbl_si", "si", {"SI", "SHI"}},
    {"チ", "ktbl_ti", "ti", {"TI", "CHI"}},
    {"ツ", "ktbl_tu", "tu", {"TU", "TSU"}},
    {"フ", "ktbl_hu", "hu", {"HU", "FU"}},
    {"ジ", "ktbl_ji", "ji", {"JI", "ZI"}},
    {"シャ", "ktbl_sya", "sya", {"SYA", "SHA"}},
    {"シュ", "ktbl_syu", "syu", {"SYU", "SHU"}},
    {"シェ", "ktbl_sye", "sye", {"SYE", "SHE"}},
    {"ショ", "ktbl_syo", "syo", {"SYO", "SHO"}},
    {"チャ", "ktbl_cha", "cha", {"CHA", "CYA", "TYA"}},
    {"チュ", "ktbl_chu", "chu", {"CHU", "CYU", "TYU"}},
    {"チェ", "ktbl_che", "che", {"CHE", "CYE", "TYE"}},
    {"チョ", "ktbl_cho", "cho", {"CHO", "CYO", "TYO"}},
    {"ジャ", "ktbl_ja", "ja", {"JA", "JYA", "ZYA"}},
    {"ジュ", "ktbl_ju", "ju", {"JU", "JYU", "ZYU"}},
    {"ジェ", "ktbl_je", "je", {"JE", "JYE", "ZYE"}},
    {"ジョ", "ktbl_jo", "jo", {"JO", "JYO", "ZYO"}},
    {"ァ", "ktbl_la", "la", {"XA", "LA"}},
    {"ィ", "ktbl_li", "li", {"XI", "LI"}},
    {"ゥ", "ktbl_lu", "lu", {"XU", "LU"}},
    {"ェ", "ktbl_le", "le", {"XE", "LE"}},
    {"ォ", "ktbl_lo", "lo", {"XO", "LO"}},
    {"ャ", "ktbl_xya", "xya", {"XYA", "LYA"}},
    {"ュ", "ktbl_xyu", "xyu", {"XYU", "LYU"}},
    {"ョ", "ktbl_xyo", "xyo", {"XYO", "LYO"}},
    {"ッ", "ktbl_xtu", "xtu", {"XTU", "XTSU", "LTU"}},
    {"ヵ", "ktbl_xka", "xka", {"XKA", "LKA"}},
    {"ヶ", "ktbl_xke", "xke", {"XKE", "LKE"}},
    {"トゥ", "ktbl_twu", "twu", {"TWU", "TOLU"}},
};

// Full-width katakana U+30A1..U+30F6 in UTF-8 to Shift-JIS 0x8340..0x8396
// (the trail byte 0x7F is skipped by the code page).
std::string KatakanaToSjis(std::string_view utf8) {
  // Takes three UTF-8 bytes per character without checking them, so the input must be full-width
  // katakana only. ア (U+30A2) gives trail 0x40 + 1 = 0x41, so 83 41. ム (U+30E0) gives 0x40 + 0x3F
  // = 0x7F, which is bumped to 0x80, and later characters shift by one as well.
  std::string out;
  for (size_t i = 0; i + 3 <= utf8.size(); i += 3) {
    const auto b0 = static_cast<uint8_t>(utf8[i]), b1 = static_cast<uint8_t>(utf8[i + 1]),
               b2 = static_cast<uint8_t>(utf8[i + 2]);
    const uint32_t cp = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
    uint32_t trail = 0x40 + (cp - 0x30A1);
    if (trail >= 0x7F) ++trail;
    out += static_cast<char>(0x83);
    out += static_cast<char>(trail);
  }
  return out;
}

// Lookup data derived from the two row lists, read-only once constructed. Row indices here are the
// same ones OKana uses for its accepted flags.
struct Tables {
  std::array<KanaTableRow, kKanaTableRows> rows;
  std::array<std::string, kSpellingSlots> slotKana;
  // Groups: first character and first row; groups[kRomajiGroupCount] is the
  // terminator (first row 215).
  std::array<char, kRomajiGroupCount + 1> groupChar{};
  // Group numbers are 1-based but this array is 0-based: group g covers rows groupFirst[g - 1] up
  // to, not including, groupFirst[g]. For 'k', group 49, that is rows 48 to 55.
  std::array<int, kRomajiGroupCount + 1> groupFirst{};
  int groupCount = 0;
  std::array<std::vector<int>, 8> byKanaLength;  // rows by kana length 1..7
  int longestRomaji = 0;
  int longestKana = 0;
  int vowelGroupEnd = 0;  // 1-based number of the last vowel group

  Tables() {
    size_t n = 0;
    for (const auto& [ch, code] : kSymbolRows) {
      rows[n].romaji = std::string(1, ch);
      rows[n].kana = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
      ++n;
    }
    for (const auto& [romaji, kana] : kLetterRows) {
      rows[n].romaji = romaji;
      rows[n].kana = KatakanaToSjis(kana);
      ++n;
    }
    // Same conversion as the rows above, so a slot's kana compares equal to its rows byte for
    // byte.
    for (int i = 0; i < kSpellingSlots; ++i) slotKana[static_cast<size_t>(i)] = KatakanaToSjis(kSlots[i].kana);
    for (int r = 0; r < kKanaTableRows; ++r) {
      const auto& row = rows[static_cast<size_t>(r)];
      longestRomaji = std::max(longestRomaji, static_cast<int>(row.romaji.size()));
      longestKana = std::max(longestKana, static_cast<int>(row.kana.size()));
      if (row.kana.size() <= 7) byKanaLength[row.kana.size()].push_back(r);
      // A new group opens whenever the first letter changes, so rows sharing a first letter must
      // stay adjacent. A split group would hide its second half from FindRomajiGroup and overrun
      // the group arrays.
      if (r == 0 || row.romaji[0] != rows[static_cast<size_t>(r - 1)].romaji[0]) {
        groupChar[static_cast<size_t>(groupCount)] = row.romaji[0];
        groupFirst[static_cast<size_t>(groupCount)] = r;
        ++groupCount;
        // Relies on "o" being the last vowel row and on the consonants following it. With 43
        // symbol groups and five vowels this becomes 48.
        if (row.romaji == "o") vowelGroupEnd = groupCount;
      }
    }
    // Closes the last group, so the loops can read groupFirst[group] without a special case.
    groupFirst[static_cast<size_t>(groupCount)] = kKanaTableRows;
  }
};

// The local static is built on the first call and lives until the program ends, so views and
// references into it stay valid for callers.
const Tables& T() {
  static const Tables tables;
  return tables;
}

}  // namespace

// The slot accessors do not check their argument; it must be 0 to kSpellingSlots - 1.
std::string_view SpellingSlotKana(int slot) { return T().slotKana[static_cast<size_t>(slot)]; }
std::string_view SpellingSlotKey(int slot) { return kSlots[slot].key; }
std::string_view SpellingSlotDefault(int slot) { return kSlots[slot].spelling; }
std::string_view SpellingSlotKanaUtf8(int slot) { return kSlots[slot].kana; }
std::vector<std::string_view> SpellingSlotChoices(int slot) {
  std::vector<std::string_view> items;
  for (const char* c : kSlots[slot].choices)
    if (c) items.emplace_back(c);
  return items;
}

const std::array<KanaTableRow, kKanaTableRows>& KanaTable() { return T().rows; }

// Symbols have groups too, but they come before the vowels and so fail the first test. 'y' and 'w'
// count as consonants; 'q' and upper-case letters begin no row and do not.
bool IsConsonantLetter(char c) {
  const int g = OKana::FindRomajiGroup(c);
  return g > T().vowelGroupEnd && c >= 'a' && c <= 'z';
}

// The member initializer leaves the flags false, so they are filled here to agree with
// allAccepted_ starting true.
OKana::OKana() { accepted_.fill(true); }

// Rewrites the flag of each row with this kana and leaves other kana alone. For チャ with "cha", the
// rows "tya" and "cya" go off and "cha" goes on. The comparison is case-sensitive, and a spelling
// matching no row leaves the kana with no accepted row.
void OKana::SetKanaSpelling(std::string_view romaji, std::string_view kana) {
  const auto& rows = T().rows;
  for (int r = 0; r < kKanaTableRows; ++r)
    if (rows[static_cast<size_t>(r)].kana == kana) accepted_[static_cast<size_t>(r)] = rows[static_cast<size_t>(r)].romaji == romaji;
  allAccepted_ = false;
}

void OKana::AcceptAllSpellings() {
  accepted_.fill(true);
  allAccepted_ = true;
}

// Can be called again at any time: each slot's rows are set afresh, so nothing of an earlier
// choice for that slot remains.
void OKana::LoadKanaSpellings(const RomajiPreferences& prefs) {
  static_assert(std::tuple_size_v<decltype(prefs.spellings)> == kSpellingSlots);
  for (int i = 0; i < kSpellingSlots; ++i) {
    const std::string_view spelling = prefs.spelling(static_cast<size_t>(i));
    SetKanaSpelling(spelling.empty() ? std::string_view(kSlots[i].spelling) : spelling, T().slotKana[static_cast<size_t>(i)]);
  }
  tt = prefs.doubledConsonant != 0;
  nn = prefs.singleN != 0;
}

// Since 0 means no group, callers subtract one before indexing the group arrays.
int OKana::FindRomajiGroup(char letter) {
  const Tables& t = T();
  for (int g = 0; g < t.groupCount; ++g)
    if (t.groupChar[static_cast<size_t>(g)] == letter) return g + 1;
  return 0;
}

int OKana::MatchRomajiPrefix(std::string_view text, int group) {
  const Tables& t = T();
  if (group < 1 || group > t.groupCount) return -1;
  // An exact row must stand before longer rows that begin with it. "to" precedes "tolu", so "to"
  // returns 1 and is converted at once; in the other order it would return 0 and keep waiting.
  for (int r = t.groupFirst[static_cast<size_t>(group - 1)]; r < t.groupFirst[static_cast<size_t>(group)]; ++r) {
    const std::string& romaji = t.rows[static_cast<size_t>(r)].romaji;
    if (romaji.size() >= text.size() && romaji.compare(0, text.size(), text) == 0) return romaji.size() == text.size() ? 1 : 0;
  }
  return -1;
}

// A spelling that exists but is not accepted comes back as plain letters: with "shi" chosen for シ,
// "si" returns "si".
std::string OKana::RomajiSyllableToKana(std::string_view romaji) const {
  const Tables& t = T();
  const int group = romaji.empty() ? 0 : FindRomajiGroup(romaji[0]);
  if (group > 0) {
    for (int r = t.groupFirst[static_cast<size_t>(group - 1)]; r < t.groupFirst[static_cast<size_t>(group)]; ++r)
      if (accepted_[static_cast<size_t>(r)] && t.rows[static_cast<size_t>(r)].romaji == romaji) return t.rows[static_cast<size_t>(r)].kana;
  }
  return std::string(romaji);
}

int OKana::FindLongestKana(std::string_view text, int* length) const {
  const Tables& t = T();
  // Longer lengths go first so that キャ (4 bytes) is found before キ (2 bytes). The cap of 7 keeps
  // len inside byKanaLength.
  for (int len = std::min(*length, 7); len >= 1; --len) {
    if (static_cast<size_t>(len) > text.size()) continue;
    for (int r : t.byKanaLength[static_cast<size_t>(len)])
      if (accepted_[static_cast<size_t>(r)] && text.compare(0, static_cast<size_t>(len), t.rows[static_cast<size_t>(r)].kana) == 0) {
        *length = len;
        return r;
      }
  }
  *length = 0;
  return -1;
}

// Tells KanaToRomaji when a shortened ン or ッ would run into a vowel. Small vowels such as ァ do not
// count, as their romaji has two letters. Empty text gives false.
bool OKana::StartsWithVowelKana(std::string_view text) const {
  const Tables& t = T();
  for (int r = 0; r < kKanaTableRows; ++r) {
    const auto& row = t.rows[static_cast<size_t>(r)];
    const bool vowel = row.romaji.size() == 1 && (row.romaji == "a" || row.romaji == "i" || row.romaji == "u" ||
                                                  row.romaji == "e" || row.romaji == "o");
    if (vowel && accepted_[static_cast<size_t>(r)] && text.substr(0, row.kana.size()) == row.kana) return true;
  }
  return false;
}

std::string OKana::KanaToRomaji(std::string_view reading, int capacity) const {
  const Tables& t = T();
  std::string out;
  if (reading.empty()) return out;
  // Tested before each append, so the last syllable may pass it. With capacity 511 the limit is
  // 511 - 4 - 1 = 506, and a guide of 505 characters can still grow by 4 to 509.
  const size_t limit = static_cast<size_t>(std::max(0, capacity - t.longestRomaji - 1));
  const std::string n = KatakanaToSjis("ン"), small_tsu = KatakanaToSjis("ッ");
  size_t p = 0;
  // Number of 't' characters written for ッ that still wait for the first letter of the next
  // syllable.
  size_t placeholders = 0;
  auto resolve = [&](char with) {
    for (size_t i = out.size() - placeholders; i < out.size(); ++i) out[i] = with;
    placeholders = 0;
  };
  while (p < reading.size() && out.size() < limit) {
    // In and out: the most bytes to try going in, the matched length coming out.
    int w = static_cast<int>(std::min<size_t>(reading.size() - p, static_cast<size_t>(t.longestKana)));
    const int row = FindLongestKana(reading.substr(p), &w);
    // A byte that starts no accepted kana is copied as it is, and waiting placeholders take its
    // value.
    if (row < 0) {
      if (placeholders) resolve(reading[p]);
      out += reading[p];
      ++p;
      continue;
    }
    const std::string_view rest = reading.substr(p + static_cast<size_t>(w));
    const std::string& kana = t.rows[static_cast<size_t>(row)].kana;
    // Before a vowel the full "nn" is kept, because ンア written as "na" would read as ナ; it becomes
    // "nna".
    if (w == 2 && kana == n && nn && !StartsWithVowelKana(rest)) {
      out += 'n';
      p += 2;
      continue;
    }
    // The doubled letter is not known until the next kana is read, so a 't' holds its place. ッカ
    // gives "t", then "tka", then "kka".
    if (w == 2 && kana == small_tsu && tt && !StartsWithVowelKana(rest)) {
      out += 't';
      ++placeholders;
      p += 2;
      continue;
    }
    const std::string& romaji = t.rows[static_cast<size_t>(row)].romaji;
    out += romaji;
    if (placeholders) {
      // The placeholders stand just before the romaji appended now.
      const size_t start = out.size() - romaji.size() - placeholders;
      for (size_t i = start; i < start + placeholders; ++i) out[i] = romaji[0];
      placeholders = 0;
    }
    p += static_cast<size_t>(w);
  }
  return out;
}

int OKana::RomajiToKana(std::string& pending, int capacity, std::string& out) const {
  const Tables& t = T();
  out.clear();
  if (pending.empty()) return 0;
  const size_t cap = static_cast<size_t>(std::max(0, capacity));
  // Holds back room for the longest kana and one byte more, so a round does not start close to the
  // end of the buffer.
  const size_t limit = static_cast<size_t>(std::max(0, capacity - t.longestKana - 1));
  static const std::string n_kana = KatakanaToSjis("ン"), tsu_kana = KatakanaToSjis("ッ");
  // Letters of the syllable still being typed. What is left here at the end goes back to the
  // caller.
  std::string b;
  int g_b = 0;  // group of b's first letter
  bool stop = false;
  // Appends b unchanged; false when it does not fit or the capacity is full.
  auto flush = [&]() {
    // On refusal b is left untouched, so its letters return to the caller as pending instead of
    // being lost.
    if (out.size() + b.size() > cap) return false;
    out += b;
    b.clear();
    return out.size() != cap;
  };
  for (size_t i = 0; i < pending.size() && out.size() < limit && !stop; ++i) {
    const char c = pending[i];
    const int g = FindRomajiGroup(c);
    if (b.size() == 1) {
      const char first = b[0];
      // "nn" gives ン whatever the option says; with nn on, so does "n" before another consonant.
      // Vowels and 'y' are left out because "na" or "nya" may be under way. This test must precede
      // the doubled-consonant one, or "nn" would type ッ.
      if (first == 'n' && (nn || c == 'n') && ((IsConsonantLetter(c) && c != 'y') || g == 0)) {
        out += n_kana;
        if (c == 'n') {
          b.clear();
        } else {
          // The letter after the ン starts a syllable of its own.
          b.assign(1, c);
          // Set by hand, because b is not empty on the next round and the usual assignment below
          // would be skipped.
          g_b = g;
        }
        continue;
      }
      // Only the ッ is written; b keeps its one letter to start the syllable. "kka" gives ッ at the
      // second 'k', then カ at the 'a'.
      if (c == first && IsConsonantLetter(c) && tt) {
        out += tsu_kana;
        continue;
      }
    }
    // No row begins with this character, so it cannot continue a syllable: it goes out unchanged
    // together with the letters before it.
    if (g == 0) {
      b += c;
      if (!flush()) stop = true;
      continue;
    }
    if (b.empty()) g_b = g;
    b += c;
    int r = MatchRomajiPrefix(b, g_b);
    // Letters that can no longer become a syllable leave from the front until the rest fits a row.
    // "kyt" sends out 'k', then 'y', and keeps "t".
    while (r == -1) {
      out += b[0];
      b.erase(0, 1);
      if (b.empty()) break;
      g_b = FindRomajiGroup(b[0]);
      if (g_b == 0) break;
      r = MatchRomajiPrefix(b, g_b);
    }
    if (b.empty()) continue;
    if (g_b == 0) {
      if (!flush()) stop = true;
      continue;
    }
    // A result of 0 means a longer row is still possible, so b simply waits for the next letter.
    if (r == 1) {
      out += RomajiSyllableToKana(b);
      b.clear();
    }
  }
  // The caller can append the next keystroke to this. "k" returns 1 with no output; "ka" on the
  // next call returns 0 with カ. A final single "n" also waits, since the next letter decides its
  // meaning.
  pending = b;
  return static_cast<int>(b.size());
}

}  // namespace zuk
