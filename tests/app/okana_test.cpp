/*
 * Checks the converter between typed romaji and kana in code page 932 bytes, in both directions,
 * against the table they share. The first tests pin the table's shape and run every row through
 * each direction; the later ones cover doubled consonants, a single n, output limits and the
 * user's choice of spellings. A bare OKana accepts every spelling, while one that has loaded
 * preferences accepts the slot spellings they hold, so the same kana can give different romaji in
 * different tests.
 */
#include "app/okana.h"

#include <gtest/gtest.h>

#include <set>

#include "base/cp932.h"

namespace zuk {
namespace {

// Expected kana are written in UTF-8 and compared as code page bytes. ASCII passes through
// unchanged, so one literal can mix kana and letters; value() needs text the code page can hold.
std::string Sjis(const char* utf8) { return cp932::FromUtf8(utf8).value(); }

void SetSpelling(RomajiPreferences& prefs, int slot, std::string_view romaji) {
  auto& field = prefs.spellings[static_cast<size_t>(slot)];
  // Clearing first keeps the tail of a longer old spelling from surviving behind a shorter new
  // one. The copy checks no length, so romaji must fit the field.
  field.fill(0);
  std::copy(romaji.begin(), romaji.end(), field.begin());
}

OKana DefaultSpellings(bool tt = true, bool nn = true) {
  OKana kana;
  RomajiPreferences prefs;
  prefs.doubledConsonant = tt;
  prefs.singleN = nn;
  kana.LoadKanaSpellings(prefs);
  return kana;
}

TEST(OKana, TableHasItsRowsAndGroups) {
  const auto& rows = KanaTable();
  std::set<char> firsts;
  for (const auto& row : rows) {
    ASSERT_GE(row.romaji.size(), 1u);
    ASSERT_LE(row.romaji.size(), 4u);
    ASSERT_TRUE(row.kana.size() == 2 || row.kana.size() == 4) << row.romaji;
    firsts.insert(row.romaji[0]);
    // Every kana is a full-width character of the code page.
    EXPECT_TRUE(cp932::ToUtf8(row.kana).has_value()) << row.romaji;
  }
  // There is one group for each distinct first character. Group numbers count from 1, and 0
  // answers for a character that opens no row, such as 'q' or the capital 'A'.
  EXPECT_EQ(firsts.size(), static_cast<size_t>(kRomajiGroupCount));
  EXPECT_EQ(OKana::FindRomajiGroup('-'), 1);
  EXPECT_EQ(OKana::FindRomajiGroup('a'), 44);
  EXPECT_EQ(OKana::FindRomajiGroup('v'), 68);
  EXPECT_EQ(OKana::FindRomajiGroup('q'), 0);
  EXPECT_EQ(OKana::FindRomajiGroup('A'), 0);
  EXPECT_EQ(rows[0].kana, "\x81\x5B");
  EXPECT_EQ(rows[11].kana, "\x81\x40");  // space
  EXPECT_EQ(rows[42].romaji, "_");
  for (char c : std::string("bcdfghjklmnprstvwxyz")) EXPECT_TRUE(IsConsonantLetter(c)) << c;
  for (char c : std::string("aiueoq-1 ")) EXPECT_FALSE(IsConsonantLetter(c)) << c;
}

TEST(OKana, EveryRowTypesToItsKana) {
  // With every spelling accepted, typing a row's romaji in one go gives the
  // row's kana bytes (tolu comes out as ト then ゥ: the same bytes).
  OKana kana;
  for (const auto& row : KanaTable()) {
    std::string pending = row.romaji, out;
    EXPECT_EQ(kana.RomajiToKana(pending, 63, out), 0) << row.romaji;
    EXPECT_EQ(out, row.kana) << row.romaji;
    EXPECT_TRUE(pending.empty());
  }
}

TEST(OKana, EveryKanaGivesItsFirstRowsRomaji) {
  OKana kana;
  // With these rules on, a lone ッ would come out as a placeholder letter (アッ gives "at") instead
  // of its row's own romaji.
  kana.tt = false;
  kana.nn = false;
  const auto& rows = KanaTable();
  for (size_t r = 0; r < rows.size(); ++r) {
    // Several rows can share one kana. The scan needs no bounds check, because row r matches
    // itself at the latest.
    size_t first = 0;
    while (rows[first].kana != rows[r].kana) ++first;
    EXPECT_EQ(kana.KanaToRomaji(rows[r].kana), rows[first].romaji) << rows[r].romaji;
  }
}

TEST(OKana, GuideFromReading) {
  struct Case {
    const char* reading;
    const char* romaji;
    // With defaults set, the slot spellings choose the row, so チャ gives "cha"; without it the
    // first row wins and gives "tya".
    bool defaults, tt, nn;
  } cases[] = {
      {"ガッコウ", "gakkou", true, true, true},
      {"ホンヤ", "honya", true, true, true},
      {"ホンア", "honna", true, true, true},
      {"アッ", "at", true, true, true},  // a final ッ keeps its placeholder
      {"ンバ", "nba", true, true, true},
      {"ッッカ", "kkka", true, true, true},
      {"ッカ", "xtuka", true, false, true},
      {"シャシュ", "syasyu", true, true, true},
      {"チャ", "cha", true, true, true},
      {"トゥ", "twu", true, true, true},
      {"ー１Ａ", "-1\x82\x60", true, true, true},  // Ａ is no table kana: copied through
      {"シ", "si", false, true, true},
      {"ジ", "zi", false, true, true},
      {"チャ", "tya", false, true, true},
      {"ッア", "ltua", false, true, true},
      {"ァ", "la", false, true, true},
      {"ン", "nn", true, true, false},
  };
  for (const auto& c : cases) {
    OKana kana;
    if (c.defaults) {
      kana = DefaultSpellings(c.tt, c.nn);
    } else {
      kana.tt = c.tt;
      kana.nn = c.nn;
    }
    EXPECT_EQ(kana.KanaToRomaji(Sjis(c.reading)), c.romaji) << c.reading;
  }
  // Bytes that are no kana resolve pending placeholders to themselves.
  OKana kana;
  EXPECT_EQ(kana.KanaToRomaji(Sjis("ッ") + "x"), "xx");
  EXPECT_EQ(kana.KanaToRomaji(""), "");
}

TEST(OKana, GuideStopsAtItsLimit) {
  OKana kana;
  std::string reading;
  for (int i = 0; i < 300; ++i) reading += Sjis("カ");
  const std::string guide = kana.KanaToRomaji(reading, 511);
  // Unlimited, 300 kana would give 600 letters. The guide stops at 253 whole "ka", a little under
  // the limit of 511, and never splits a syllable.
  EXPECT_EQ(guide.size(), 506u);
  EXPECT_EQ(guide.substr(0, 4), "kaka");
}

TEST(OKana, TypedLettersToKana) {
  struct Case {
    const char* typed;
    const char* kana;  // UTF-8, letters stay ASCII
    // Letters that may still grow into a kana stay pending: "ny" waits for a vowel, while the
    // first k of "kk" is settled as ッ and only the second waits.
    const char* left;
    bool tt, nn;
  } cases[] = {
      {"ka", "カ", "", true, true},
      {"k", "", "k", true, true},
      {"kk", "ッ", "k", true, true},
      {"kk", "k", "k", false, true},
      {"nk", "ン", "k", true, true},
      {"nk", "n", "k", true, false},
      {"nn", "ン", "", true, false},
      {"nb", "ン", "b", true, true},
      {"ny", "", "ny", true, true},
      {"nya", "ニャ", "", true, true},
      {"na", "ナ", "", true, true},
      {"tolu", "トゥ", "", true, true},
      {"q", "q", "", true, true},
      {"kq", "kq", "", true, true},
      {"nka", "ンカ", "", true, true},
      {"xtu", "ッ", "", true, true},
      {"xtsu", "xtsu", "", true, true},  // slot 25 is "xtu"
      {"ttu", "ッツ", "", true, true},
      {"gakkou", "ガッコウ", "", true, true},
      {"shi", "shi", "", true, true},  // not accepted with the default slot "si"
      {"si", "シ", "", true, true},
      {"-", "ー", "", true, true},
  };
  for (const auto& c : cases) {
    OKana kana = DefaultSpellings(c.tt, c.nn);
    std::string pending = c.typed, out;
    const int left = kana.RomajiToKana(pending, 63, out);
    EXPECT_EQ(out, Sjis(c.kana)) << c.typed;
    EXPECT_EQ(pending, c.left) << c.typed;
    EXPECT_EQ(left, static_cast<int>(pending.size()));
  }
}

TEST(OKana, SpellingSlots) {
  RomajiPreferences prefs;
  EXPECT_EQ(SpellingSlotKey(0), "ktbl_si");
  EXPECT_EQ(SpellingSlotKey(28), "ktbl_twu");
  EXPECT_EQ(SpellingSlotKana(28), Sjis("トゥ"));
  EXPECT_EQ(SpellingSlotDefault(25), "xtu");

  OKana kana;
  SetSpelling(prefs, 0, "shi");
  kana.LoadKanaSpellings(prefs);
  // Loading a slot spelling works both ways: シ is now shown as "shi", and typing "si" falls
  // through as plain letters.
  EXPECT_FALSE(kana.allAccepted());
  EXPECT_EQ(kana.KanaToRomaji(Sjis("シ")), "shi");
  std::string pending = "si", out;
  kana.RomajiToKana(pending, 63, out);
  EXPECT_EQ(out, "si");

  // A slot spelling that no row of its kana has leaves the kana unreachable.
  SetSpelling(prefs, 0, "sho");
  kana.LoadKanaSpellings(prefs);
  EXPECT_EQ(kana.KanaToRomaji(Sjis("シ")), Sjis("シ"));
  pending = "shi";
  kana.RomajiToKana(pending, 63, out);
  // The string still held "si" from the call before, so this also shows that the output is
  // replaced, not appended to.
  EXPECT_EQ(out, "shi");

  // This overrides the loaded slots, so シ is reachable again through its first row although prefs
  // still holds "sho".
  kana.AcceptAllSpellings();
  EXPECT_TRUE(kana.allAccepted());
  EXPECT_EQ(kana.KanaToRomaji(Sjis("シ")), "si");
}

TEST(OKana, PrefixMatchingTakesTheFirstRow) {
  const int t = OKana::FindRomajiGroup('t');
  EXPECT_EQ(OKana::MatchRomajiPrefix("t", t), 0);
  // 1 means a complete row, 0 a beginning that needs more letters, and -1 no row at all. "to" also
  // begins "tolu", yet the complete row wins, which is why typing "tolu" gives ト before ゥ.
  EXPECT_EQ(OKana::MatchRomajiPrefix("to", t), 1);
  EXPECT_EQ(OKana::MatchRomajiPrefix("tol", t), 0);
  EXPECT_EQ(OKana::MatchRomajiPrefix("tx", t), -1);
  EXPECT_EQ(OKana::MatchRomajiPrefix("t", 0), -1);
  OKana kana;
  int len = 4;
  EXPECT_EQ(kana.FindLongestKana("xy", &len), -1);
  EXPECT_EQ(len, 0);
  // The length goes in as the most bytes to try and comes back as the bytes matched. The failed
  // search left 0 there, so it must be set again; キャ then matches as one 4-byte entry, not as キ
  // alone.
  len = 4;
  EXPECT_GE(kana.FindLongestKana(Sjis("キャ"), &len), 0);
  EXPECT_EQ(len, 4);
  EXPECT_TRUE(kana.StartsWithVowelKana(Sjis("エキ")));
  EXPECT_FALSE(kana.StartsWithVowelKana(Sjis("キエ")));
}

}  // namespace
}  // namespace zuk
