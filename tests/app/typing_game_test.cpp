#include "app/typing_game.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/cp932.h"

namespace zuk {
namespace {

std::string Sjis(const char* utf8) { return cp932::FromUtf8(utf8).value(); }

struct FakeTypingHost : TypingHost {
  void PresentTypingRect(const TRect&) override {}
  TRect TypingLineRect(int) override { return {}; }
  bool kanaComparison = false;
  uint8_t separator = '@';
  int32_t logKind = 0;
  bool muted = false;
  // Buffer numbers in playing order: 0 or 1 for a hit, 2 for a miss, 3 for a key that only leaves
  // letters pending.
  std::vector<int> sounds;
  int presents = 0;
  std::vector<std::string> logged;
  bool KanaComparison() override { return kanaComparison; }
  uint8_t ChunkSeparator() override { return separator; }
  int32_t TypingLogKind() override { return logKind; }
  bool SystemSoundMuted() override { return muted; }
  void PlayTypingSound(int buffer) override { sounds.push_back(buffer); }
  void PresentTypingStage() override { ++presents; }
  void LogTypingAnswer(int32_t, const TypingLine& line) override { logged.push_back(line.display); }
};

struct TypingFixture : ::testing::Test {
  FakeTypingHost host;
  OKana kana;
  RomajiPreferences prefs;
  TypingGame game{host, kana, prefs};

  // With buffer 1 marked as not loaded, hits sound from buffer 0 alone, which keeps the expected
  // lists simple.
  TypingFixture() { game.soundLoaded = {true, false, true, true}; }

  // The displays "d0", "d1" and so on tell which line was answered. Lines from an earlier Start
  // beyond the new count keep their texts; lineCount is what keeps them out of the question, so it
  // has to be set before StartTypingLines.
  void Start(std::initializer_list<const char*> readings, bool kanaComparison) {
    host.kanaComparison = kanaComparison;
    int i = 0;
    for (const char* r : readings) {
      const std::string reading = Sjis(r), display = "d" + std::to_string(i);
      game.SetTypingLine(i++, &reading, &display);
    }
    game.lineCount = i;
    game.StartTypingLines(true);
  }
  void Type(std::string_view keys) {
    for (char c : keys) game.ProcessTypingKey(static_cast<uint8_t>(c));
  }
};

TEST_F(TypingFixture, RomajiComparisonJudgesLineZeroLetterByLetter) {
  Start({"カキ", "クケ"}, false);
  EXPECT_EQ(game.lines[0].romaji, "kaki");
  EXPECT_TRUE(game.active);
  EXPECT_EQ(game.selectedLine, -1);
  EXPECT_EQ(game.ProcessTypingKey('K'), 0);  // upper case counts as the letter
  EXPECT_EQ(game.lastKeyResult, kTypingHit);
  Type("u");  // line 1's letter is a miss: only line 0 is compared
  EXPECT_EQ(game.lastKeyResult, kTypingMiss);
  EXPECT_EQ(game.misses, 1);
  EXPECT_EQ(game.ProcessTypingKey(13), 13);  // passed on, nothing judged
  // K and u were counted; the Enter key was handed back and is not a keystroke.
  EXPECT_EQ(game.keystrokes, 2);
  Type("aki");
  EXPECT_FALSE(game.active);
  EXPECT_TRUE(game.finished);
  EXPECT_EQ(game.typedRomaji, "kaki");
  EXPECT_EQ(game.lastAnswerReading, Sjis("カキ"));
  EXPECT_EQ(game.lastAnswerDisplay, "d0");
  // One hit, one miss and three more hits. The Enter key made no sound.
  EXPECT_EQ(host.sounds, (std::vector<int>{0, 2, 0, 0, 0}));
}

TEST_F(TypingFixture, KanaComparisonAcceptsAnySpelling) {
  Start({"シャッキン"}, true);
  EXPECT_TRUE(kana.allAccepted());
  Type("sy");
  EXPECT_EQ(game.lastKeyResult, kTypingNone);
  // "sy" can still become a kana, so the key is neither hit nor miss and the neutral sound plays.
  EXPECT_EQ(host.sounds.back(), 3);
  Type("a");
  EXPECT_EQ(game.lastKeyResult, kTypingHit);
  // Matched lengths count CP932 bytes: シャ is two characters of two bytes each.
  EXPECT_EQ(game.matchedLength, 4);
  Type("kk");  // the doubled consonant gives ッ, "k" stays pending
  EXPECT_EQ(game.lastKeyResult, kTypingHit);
  EXPECT_EQ(game.pendingRomaji, "k");
  Type("x");  // "kx" gives the letters "k" and a pending "x": a miss
  EXPECT_EQ(game.lastKeyResult, kTypingMiss);
  EXPECT_EQ(game.pendingRomaji, "x");
  Type("\b");  // drops the pending letter, judges nothing
  EXPECT_EQ(game.lastKeyResult, kTypingNone);
  EXPECT_TRUE(game.pendingRomaji.empty());
  // The backspace emptied the pending letters but kept シャッ, so キン is all that remains to be typed.
  Type("kinn");
  EXPECT_TRUE(game.finished);
  EXPECT_FALSE(game.active);
  EXPECT_EQ(game.typedKana, Sjis("シャッキン"));
  EXPECT_EQ(game.misses, 1);
}

TEST_F(TypingFixture, KanaComparisonNarrowsAndBackspaceReopens) {
  Start({"カキ", "カク", "サ"}, true);
  Type("ka");
  EXPECT_FALSE(game.lineDecided);
  // カ fits the first two readings and rules out サ. The fourth place is false because there is no
  // such line.
  EXPECT_EQ(game.candidate, (std::array<bool, 4>{true, true, false, false}));
  Type("ku");
  EXPECT_TRUE(game.finished);
  EXPECT_EQ(game.selectedLine, 1);
  EXPECT_EQ(game.lastAnswerDisplay, "d1");

  Start({"カキ", "カク", "サ"}, true);
  Type("kaki");
  EXPECT_TRUE(game.finished);
  Start({"カキク", "カクケ"}, true);
  Type("kaku");
  // カクケ is the only line left after カク, so it is selected although it is not finished yet.
  EXPECT_EQ(game.selectedLine, 1);
  Type("\b");  // a whole kana goes; every line is a candidate again, then narrowed
  EXPECT_EQ(game.typedKana, Sjis("カ"));
  EXPECT_EQ(game.selectedLine, -1);
  EXPECT_EQ(game.candidate, (std::array<bool, 4>{true, true, false, false}));
  // Removes カ, which leaves nothing typed and both lines open again.
  Type("\b");
  EXPECT_EQ(game.matchedLength, 0);
  Type("sa");  // no line reads サ here: a miss keeps the candidates
  EXPECT_EQ(game.lastKeyResult, kTypingMiss);
  EXPECT_EQ(game.candidate, (std::array<bool, 4>{true, true, false, false}));
}

TEST_F(TypingFixture, IdenticalReadingsFinishTheLowestLine) {
  // Lines that cannot be told apart by more keys end on the lowest of them;
  // a reading that is a prefix of another candidate's never ends the question.
  struct Case {
    std::vector<const char*> readings;
    const char* keys;
    bool finished;
    // -1 as long as the question is open and more than one line still fits.
    int32_t selected;
  } cases[] = {
      {{"カキ", "カキ"}, "kaki", true, 0},
      {{"カキ", "カキ", "カ"}, "kaki", true, 0},
      {{"カク", "カキ", "カキ"}, "kaki", true, 1},
      {{"カキ", "カキ"}, "ka", false, -1},
      {{"カキ", "カキク"}, "kaki", false, -1},
      {{"カキ", "カキク"}, "kakiku", true, 1},
      {{"カキク", "カキ", "カキ"}, "kaki", false, -1},
  };
  for (const auto& c : cases) {
    host.kanaComparison = true;
    // Sets the lines up as Start does, which takes an initializer list and cannot be given the
    // vector.
    for (size_t i = 0; i < c.readings.size(); ++i) {
      const std::string reading = Sjis(c.readings[i]), display = "d" + std::to_string(i);
      game.SetTypingLine(static_cast<int>(i), &reading, &display);
    }
    game.lineCount = static_cast<int32_t>(c.readings.size());
    game.StartTypingLines(true);
    Type(c.keys);
    SCOPED_TRACE(std::string(c.readings[0]) + " / " + c.keys);
    EXPECT_EQ(game.lastKeyResult, kTypingHit);
    EXPECT_EQ(game.finished, c.finished);
    EXPECT_EQ(game.active, !c.finished);
    EXPECT_EQ(game.selectedLine, c.selected);
    // An unfinished question shows no answer, so the start of each case must also clear the answer
    // left by the case before it.
    EXPECT_EQ(game.lastAnswerDisplay, c.finished ? "d" + std::to_string(c.selected) : "");
  }
}

TEST_F(TypingFixture, TextsAreCutAfterTheLastWholeCharacter) {
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += Sjis("カ");
  struct Case {
    std::string text;
    // Texts hold at most 511 bytes. 255 double-byte characters make 510, and the next one would
    // need byte 512; with the single "a" in front the same 255 characters end exactly at 511.
    size_t kept;
  } cases[] = {
      {wide, 510},                       // 600 bytes of double-byte characters
      {"a" + wide, 511},                 // one single byte in front: 255 whole characters fit
      {std::string(600, 'a'), 511},
      {wide.substr(0, 20), 20},
  };
  for (const auto& c : cases) {
    game.SetTypingLine(0, &c.text, &c.text);
    EXPECT_EQ(game.lines[0].reading, c.text.substr(0, c.kept));
    EXPECT_EQ(game.lines[0].display, c.text.substr(0, c.kept));
    game.SetTypingCaptionText(0x05, c.text);  // role 4: the reading
    EXPECT_EQ(game.lines[0].reading.size(), c.kept);
  }
}

TEST_F(TypingFixture, ChunkProgress) {
  host.logKind = 2;
  Start({"ア@イ"}, true);
  EXPECT_EQ(game.lines[0].reading, Sjis("アイ"));
  // The separator is taken out of the reading, and the boundary after ア, at byte 2, is stored plus
  // one. That leaves 0 to mark an unused place in the table, as the romaji case below checks.
  EXPECT_EQ(game.lines[0].chunks[0], 3);
  Type("a");
  int32_t v = 0;
  ASSERT_TRUE(game.ReadVariable(0xC020, &v));
  EXPECT_EQ(v, 1);
  ASSERT_TRUE(game.ReadVariable(0xC02C, &v));
  EXPECT_EQ(v, 1);
  game.ReadVariable(0xC02C, &v);
  EXPECT_EQ(v, 0);  // reading it cleared it
  Type("i");
  EXPECT_TRUE(game.finished);
  EXPECT_EQ(host.logged, std::vector<std::string>{"d0"});

  // Romaji comparison records the boundaries in the guide; runs of separators
  // count once.
  Start({"カ@@キ"}, false);
  EXPECT_EQ(game.lines[0].romaji, "kaki");
  // Here the position counts letters of the guide: "ka" has 2, again stored plus one.
  EXPECT_EQ(game.lines[0].chunks[0], 3);
  EXPECT_EQ(game.lines[0].chunks[1], 0);
  Type("ka");
  game.ReadVariable(0xC024, &v);
  EXPECT_EQ(v, 1);
}

TEST_F(TypingFixture, ChunkTableIsBounded) {
  std::string reading;
  for (int i = 0; i < 150; ++i) reading += Sjis("カ") + "@";
  host.kanaComparison = true;
  // The 150 separators ask for more boundaries than the 128 the table holds. The reading must
  // still lose all of them, leaving 150 * 2 = 300 bytes.
  game.SetTypingLine(0, &reading, nullptr);
  game.lineCount = 1;
  game.StartTypingLines(true);
  // The 128th and last boundary lies after 256 bytes, stored as 257, which would not fit in a
  // single byte.
  EXPECT_EQ(game.lines[0].chunks[127], 2 * 128 + 1);
  EXPECT_EQ(game.lines[0].reading.size(), 300u);
  // Boundaries past byte 255 are still met.
  for (int i = 0; i < 130; ++i) Type("ka");
  // 130 kana go past the last stored boundary, so the counter stops at 128.
  EXPECT_EQ(game.lines[0].chunkCounter, 128);
}

TEST_F(TypingFixture, PendingLettersAreBoundedAndSoundsFollowFlags) {
  Start({"カ"}, true);
  Type("qqqqqqqqqqqqqqqq");  // "q" converts to itself: judged at once
  EXPECT_EQ(game.lastKeyResult, kTypingMiss);
  host.sounds.clear();
  // Both hit buffers are available now, so the choice between them shows, while the neutral buffer
  // 3 is missing.
  game.soundLoaded = {true, true, false, false};
  Type("k");  // neutral sound not loaded: nothing plays
  EXPECT_TRUE(host.sounds.empty());
  Type("a");
  EXPECT_EQ(host.sounds, std::vector<int>{0});  // matched length 2: buffer 0
  host.muted = true;
  Start({"カ"}, false);
  Type("x");
  EXPECT_EQ(host.sounds.size(), 1u);
}

TEST_F(TypingFixture, KanaComparisonPassesOtherKeysOn) {
  Start({"カ"}, true);
  EXPECT_EQ(game.ProcessTypingKey(13), 13);
  EXPECT_EQ(game.lastKeyResult, kTypingNone);
  EXPECT_EQ(game.keystrokes, 0);
}

TEST_F(TypingFixture, BoundCaptionsShowTheTypingTexts) {
  Start({"カキ", "クケ"}, true);
  // Leaves カ matched and "k" pending, and drops クケ from the candidates.
  Type("kak");
  struct Case {
    uint8_t binding;
    std::string text;
  } cases[] = {
      {0x01, "d0"}, {0x12, "kuke"}, {0x03, ""}, {0x04, Sjis("カ") + "k"},
      {0x14, ""},  // line 1 is no candidate any more
      {0x15, Sjis("クケ")}, {0x00, ""}, {0x06, ""}, {0x41, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(game.TypingCaptionText(c.binding), c.text) << int(c.binding);
  game.SetTypingCaptionText(0x11, "new");
  EXPECT_EQ(game.lines[1].display, "new");
  // The typed text cannot be replaced from outside: the given text is dropped and the input so far
  // is cleared.
  game.SetTypingCaptionText(0x04, "ignored");
  EXPECT_TRUE(game.typedKana.empty());
  EXPECT_TRUE(game.pendingRomaji.empty());
}

}  // namespace
}  // namespace zuk
