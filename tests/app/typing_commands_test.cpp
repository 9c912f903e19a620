// The typing commands run as compiled command bytes through the interpreter:
// questions inline and from string buffers, several lines, caption bindings,
// the typing sounds, question files (with the cache) and the result.
#include "app/typing_commands.h"

#include <gtest/gtest.h>

#include "base/cp932.h"
#include "script/command_layout.h"
#include "commands/layout_tables.h"
#include "script/script_fixture.h"

namespace zuk::testing {
namespace {

using scriptasm::Global;
using scriptasm::ScriptAssembler;

std::string Sjis(const char* utf8) { return cp932::FromUtf8(utf8).value(); }

// A question file: header, table at 20 (48 for version 2), entries, texts.
struct Question {
  std::string reading, display;  // display empty: none of its own
  // A broken entry gets 0 as its length byte while its text is still stored, so the count and the
  // offsets of the other entries stay right and only reading this one entry fails.
  bool broken = false;
};
// Numbers are big-endian. The count sits at table offset 6 and the 4-byte entries begin at table
// offset 12: a 16-bit text offset, the reading's length with its NUL, and a flag for a display
// text. Offsets count from the start of the texts, which follow the last entry. With {カ, "Ka"} and
// {キ, ""} the texts take 3 + 3 + 3 bytes, so the entries hold offset 0, length 3, flag 1 and
// offset 6, length 3, flag 0.
std::vector<uint8_t> QuestionFile(const std::vector<Question>& qs, uint8_t version = 1) {
  std::vector<uint8_t> f(version == 2 ? 48 : 20, 0);
  std::memcpy(f.data(), "--SCR--", 7);
  f[7] = version;
  const size_t t = f.size();
  f.resize(t + 12 + 4 * qs.size(), 0);
  f[t + 6] = static_cast<uint8_t>(qs.size() >> 8);
  f[t + 7] = static_cast<uint8_t>(qs.size());
  std::string texts;
  for (size_t i = 0; i < qs.size(); ++i) {
    const size_t e = t + 12 + 4 * i;
    f[e] = static_cast<uint8_t>(texts.size() >> 8);
    f[e + 1] = static_cast<uint8_t>(texts.size());
    f[e + 2] = qs[i].broken ? 0 : static_cast<uint8_t>(qs[i].reading.size() + 1);
    f[e + 3] = qs[i].display.empty() ? 0 : 1;
    // The NUL is appended as a real byte, so texts.size() counts it and serves directly as the
    // offset of the next entry.
    texts += qs[i].reading + '\0';
    if (!qs[i].display.empty()) texts += qs[i].display + '\0';
  }
  f.insert(f.end(), texts.begin(), texts.end());
  return f;
}

// One object plays both hosts, because the fixture hands the same instance to the game and to the
// commands. Sound and button calls are written down as text, so a test can compare their order and
// arguments in one step.
struct FakeTypingCommandHost : TypingCommandHost, TypingHost {
  int32_t TypingLogKind() override { return 0; }
  bool SystemSoundMuted() override { return false; }
  void PlayTypingSound(int) override {}
  void PresentTypingRect(const TRect&) override {}
  TRect TypingLineRect(int) override { return {}; }
  void LogTypingAnswer(int32_t, const TypingLine&) override {}
  LayoutObjectTables layout;
  std::vector<std::string> calls;
  bool kanaComparison() const { return false; }
  // Has to be set before anything asks KanaComparison(), which dereferences it; SetUp does this
  // before it installs the commands.
  ZUKScript* script = nullptr;
  LayoutObjectTables* TypingLayout() override { return &layout; }
  // The name picks the outcome: "missing" fails the command and leaves *loaded untouched, "bad"
  // lets the command go on with nothing loaded, and other names load. The call is recorded first,
  // so failed loads show up in the list too.
  int32_t LoadTypingSoundBuffer(int buffer, PackFileRef, std::string_view name, bool* loaded) override {
    calls.push_back("load " + std::to_string(buffer) + " " + std::string(name));
    if (name == "missing") return kScriptError;
    *loaded = name != "bad";
    return kScriptGoOn;
  }
  void ReleaseTypingSoundBuffer(int buffer) override { calls.push_back("release " + std::to_string(buffer)); }
  void SetRightClickButton(int32_t id) override { calls.push_back("right " + std::to_string(id)); }
  void PresentTypingStage() override {}
  // Looks at the script's switch on each call, so a command that changes typingSwitch takes effect
  // here without further wiring.
  bool KanaComparison() override { return script->switches().typingSwitch != 0; }
  uint8_t ChunkSeparator() override { return '@'; }
};

class TypingCommandsTest : public ScriptTest {
 protected:
  void SetUp() override {
    fake.script = script.get();
    commands.Install();
  }
  // Ends the script, loads it as the main script and runs it in rounds until EndPlay is seen, at
  // most 50 of them. The return value is kScriptError as soon as a round leaves that wait state,
  // else 0. Game, commands, string buffers and globals belong to the fixture, so a second Run in
  // the same test builds on what the first one left.
  int32_t Run(ScriptAssembler& a) {
    a.EndPlay();
    // An EndPlay event left from an earlier Run would stop the loop below before its first round.
    host.events.clear();
    LoadMain(a);
    // Tests go on after a failing script, so the error state of the previous Run is taken back
    // before the new one starts.
    script->setWaitState(0);
    for (int i = 0; i < 50 && !host.HasEvent("EndPlay"); ++i) {
      script->RunScript(100000);
      if (script->waitState() == kScriptError) return kScriptError;
    }
    return 0;
  }
  void AddCaption(int16_t id) {
    LayoutCaption c;
    c.id = id;
    fake.layout.captions().push_back(c);
  }

  // The declaration order matters: game refers to fake, kana and prefs, and commands refers to
  // game and fake, so each member is built after those it uses and destroyed before them.
  FakeTypingCommandHost fake;
  OKana kana;
  RomajiPreferences prefs;
  TypingGame game{fake, kana, prefs};
  TypingCommands commands{*script, data, game, fake};
};

// Bytes 6 and 7 hold the lengths of the inline reading and display text. The reading has to be
// appended first, since the two texts follow the command in that order. An empty text appends
// nothing and leaves its length at 0.
void QuestionInline(ScriptAssembler& a, std::string_view reading, std::string_view display) {
  auto c = a.Begin(80, 12);
  c.u8(6, static_cast<uint8_t>(reading.empty() ? 0 : a.InlineText(reading)));
  c.u8(7, static_cast<uint8_t>(display.empty() ? 0 : a.InlineText(display)));
}
// Byte 8 selects the buffer form and bytes 10 and 11 hold the buffer number; the length bytes 6
// and 7 stay 0, so no inline data follows.
void QuestionFromString(ScriptAssembler& a, uint16_t n) { a.Begin(80, 12).u8(8, 1).be16(10, n); }

TEST_F(TypingCommandsTest, QuestionsInlineAndFromStringBuffers) {
  ScriptAssembler a;
  QuestionInline(a, Sjis("カキ"), "Kaki");
  EXPECT_EQ(Run(a), 0);
  EXPECT_TRUE(game.active);
  EXPECT_EQ(game.lines[0].romaji, "kaki");
  EXPECT_EQ(game.lines[0].display, "Kaki");

  // An empty inline display text keeps the previous one; only a display
  // text keeps the reading and makes no romaji.
  ScriptAssembler b;
  QuestionInline(b, Sjis("ク"), "");
  EXPECT_EQ(Run(b), 0);
  EXPECT_EQ(game.lines[0].display, "Kaki");
  // A marker that no conversion of ク would give: if the command with only a display text rebuilt
  // the romaji, the marker would be gone.
  game.lines[0].romaji = "old";
  ScriptAssembler c;
  QuestionInline(c, "", "Shown");
  EXPECT_EQ(Run(c), 0);
  EXPECT_EQ(game.lines[0].reading, Sjis("ク"));
  EXPECT_EQ(game.lines[0].romaji, "old");

  // A buffer without a display field shows the reading.
  ScriptAssembler d;
  d.StrSetText(3, Sjis("サ"));
  QuestionFromString(d, 3);
  // Tabs divide the buffer into fields: the first is the reading, the second the display text, and
  // what follows a further tab is dropped.
  d.StrSetText(4, Sjis("シ") + "\tShi\tignored");
  QuestionFromString(d, 4);
  EXPECT_EQ(Run(d), 0);
  EXPECT_EQ(game.lines[0].display, "Shi");
  EXPECT_EQ(game.lines[0].reading, Sjis("シ"));

  ScriptAssembler e;
  // The text is put into the buffer directly instead of by a command, and it stays there for the
  // Run below. A question text of 256 bytes is refused with a message box.
  script->stringVariable(3).Set(std::string(256, 'x'));
  QuestionFromString(e, 3);
  EXPECT_EQ(Run(e), kScriptError);
  EXPECT_EQ(host.boxes.back(), kMsgBadQuestionBuffer);
}

TEST(TypingCommandLayout, InlineQuestionTextsAreSteppedOver) {
  // Whoever walks the code without running the command must skip the same
  // inline bytes that the command reads.
  const uint8_t inlineForm[12] = {12, 80, 0, 0, 0, 0, 5, 3, 0, 0, 0, 0};
  // The 3 in the last byte is a buffer number and not a length, so it must not add to the skipped
  // bytes. The inline form above skips 5 + 3 = 8.
  const uint8_t bufferForm[12] = {12, 80, 0, 0, 0, 0, 0, 0, 1, 0, 0, 3};
  EXPECT_EQ(InlineDataLength(inlineForm), 8);
  EXPECT_EQ(InlineDataLength(bufferForm), 0);
}

TEST_F(TypingCommandsTest, MultiLineQuestions) {
  ScriptAssembler a;
  a.StrSetText(5, Sjis("キ") + "\tKi");
  auto c = a.Begin(79, 16);
  c.u8(6, 2).u8(7, 0x20).u8(9, 0).u8(13, 5);  // line 0 inline, line 1 from buffer 5
  c.u8(8, static_cast<uint8_t>(a.InlineText(Sjis("カ"))));
  c.u8(12, static_cast<uint8_t>(a.InlineText("Ka")));
  c.u8(7, 0x22);
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(game.lineCount, 2);
  EXPECT_EQ(game.lines[1].display, "Ki");
  EXPECT_EQ(game.selectedLine, -1);

  // The text form: one line per LF, empty readings skipped, five too many.
  ScriptAssembler b;
  b.StrSetText(6, Sjis("ア") + "\tA\n\n" + Sjis("イ") + "\n");
  b.Begin(79, 16).u8(6, 0x80).u8(7, 1).u8(8, 0).u8(12, 6);
  EXPECT_EQ(Run(b), 0);
  EXPECT_EQ(game.lineCount, 2);
  EXPECT_EQ(game.lines[1].reading, Sjis("イ"));
  EXPECT_EQ(game.lines[1].display, Sjis("イ"));

  ScriptAssembler d;
  d.StrSetText(6, "a\nb\nc\nd\ne");
  d.Begin(79, 16).u8(6, 0x80).u8(7, 1).u8(12, 6);
  EXPECT_EQ(Run(d), kScriptError);
  EXPECT_EQ(host.boxes.back(), kMsgTooManyPhrases);
  ScriptAssembler e;
  // The limit of four lines holds for the plain line count in byte 6 as well.
  e.Begin(79, 16).u8(6, 5);
  EXPECT_EQ(Run(e), kScriptError);
}

TEST_F(TypingCommandsTest, CaptionBindingsSwitchKanaComparison) {
  AddCaption(7);
  AddCaption(8);
  ScriptAssembler a;
  // The high half of byte 6 is the line and the low half the role. The caption stores this value
  // plus one, 0x13 becoming 0x14, so that 0 can stand for a caption without a binding. Role 3 also
  // turns kana comparison on, and role 2 further down turns it off.
  a.Begin(82, 8).u8(6, 0x13).u8(7, 7);  // role 3 of line 1
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(script->switches().typingSwitch, 1);
  EXPECT_EQ(fake.layout.captions()[0].binding, 0x14);
  ScriptAssembler b;
  b.Begin(82, 8).u8(6, 0x02).u8(7, 8);
  EXPECT_EQ(Run(b), 0);
  EXPECT_EQ(script->switches().typingSwitch, 0);  // the role-3 binding stays
  EXPECT_EQ(fake.layout.captions()[0].binding, 0x14);
  // BoundCaption takes the stored role, counted from 1, and the line, and returns the caption's
  // index in the list: caption 8 is at index 1.
  EXPECT_EQ(fake.layout.BoundCaption(3, 0), 1);
  ScriptAssembler c;
  c.Begin(82, 8).u8(6, 0x50).u8(7, 8);  // line 5: nothing bound
  EXPECT_EQ(Run(c), 0);
  EXPECT_EQ(fake.layout.captions()[1].binding, 0x03);
  ScriptAssembler d;
  d.Begin(82, 8).u8(6, 0).u8(7, 99);
  EXPECT_EQ(Run(d), kScriptError);
  EXPECT_EQ(host.boxes.back(), kMsgTypingCaptionMissing);
}

TEST_F(TypingCommandsTest, TypingSoundsAndEndOfTypingMode) {
  auto sound = [](ScriptAssembler& a, uint8_t kind, std::string_view name) {
    // Byte 6 is the kind of typing sound, byte 7 the length of the inline name and bytes 8 to 11
    // the folder kind.
    auto c = a.Begin(81, 12);
    c.u8(6, kind).be32(8, kKindFolder3);
    c.u8(7, static_cast<uint8_t>(a.InlineText(name)));
  };
  ScriptAssembler a;
  sound(a, 0, "h1");
  sound(a, 0, "h2");
  sound(a, 0, "h3");
  sound(a, 1, "miss");
  sound(a, 2, "bad");
  sound(a, 3, "none");
  EXPECT_EQ(Run(a), 0);
  // Kind 0 takes turns between buffers 0 and 1, so the third hit sound replaces the first in
  // buffer 0. Kinds 1 and 2 go to buffers 2 and 3, and kind 3 loads nothing.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"load 0 h1", "load 1 h2", "load 0 h3", "load 2 miss", "load 3 bad"}));
  EXPECT_EQ(game.soundLoaded, (std::array<bool, 4>{true, true, true, false}));
  EXPECT_EQ(commands.hitSoundCount(), 3);
  fake.calls.clear();
  ScriptAssembler b;
  b.Begin(86, 8);
  EXPECT_EQ(Run(b), 0);
  // Buffer 3 is not released, because "bad" never marked it as loaded.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"release 0", "release 1", "release 2"}));
  EXPECT_EQ(commands.hitSoundCount(), 0);
  ScriptAssembler c;
  sound(c, 1, "missing");
  EXPECT_EQ(Run(c), kScriptError);
}

// Entry numbers count from 0. The name "0" or an empty name means the cached questions instead of
// a file.
void LoadQuestion(ScriptAssembler& a, std::string_view file, uint32_t n) {
  auto c = a.Begin(83, 16);
  c.u8(6, 1).be32(8, kKindScript).be32(12, n);
  c.u8(7, static_cast<uint8_t>(a.InlineText(file)));
}
// Both forms write the number of entries to dest; 0x20 also keeps the file as the cache, 0x40
// leaves the cache alone.
void CountQuestions(ScriptAssembler& a, std::string_view file, bool cache, uint16_t dest) {
  auto c = a.Begin(83, 16);
  c.u8(6, cache ? 0x20 : 0x40).be32(8, kKindScript).be16(14, dest);
  c.u8(7, static_cast<uint8_t>(a.InlineText(file)));
}

TEST_F(TypingCommandsTest, QuestionFilesAndTheCache) {
  data.Put(kKindScript, "Q.bsd", QuestionFile({{Sjis("カ"), "Ka"}, {Sjis("キ"), ""}, {"x", "", true}}));
  data.Put(kKindScript, "Q2.bsd", QuestionFile({{Sjis("ア"), ""}}, 2));
  ScriptAssembler a;
  CountQuestions(a, "Q", false, Global(1));
  CountQuestions(a, "Q2.bsd", true, Global(2));
  LoadQuestion(a, "0", 0);
  EXPECT_EQ(Run(a), 0);
  // The count comes from the table, so the broken third entry is included.
  EXPECT_EQ(G(1), 3);
  EXPECT_EQ(G(2), 1);
  EXPECT_TRUE(commands.questionsCached());
  EXPECT_EQ(game.lines[0].reading, Sjis("ア"));
  EXPECT_EQ(game.lines[0].romaji, "a");
  EXPECT_FALSE(game.active);  // loading does not start typing

  const int readsBefore = data.reads();
  ScriptAssembler b;
  // The name differs from the cached "Q2.bsd" in case and has no extension, and still has to find
  // the cache.
  LoadQuestion(b, "q2", 0);
  b.Begin(83, 8).u8(6, 0x80);  // start
  EXPECT_EQ(Run(b), 0);
  EXPECT_EQ(data.reads(), readsBefore + 1);  // the script only: questions from the cache
  EXPECT_TRUE(game.active);

  ScriptAssembler c;
  // Another file is read directly while Q2 remains cached.
  LoadQuestion(c, "Q", 1);
  EXPECT_EQ(Run(c), 0);
  EXPECT_EQ(game.lines[0].display, Sjis("キ"));
  EXPECT_TRUE(commands.questionsCached());

  struct Case {
    const char* file;
    uint32_t n;
    const char* message;
  } errors[] = {
      {"Q", 3, kMsgQuestionNotFound},
      {"Q", 2, kMsgQuestionBrokenEntry},
      {"Nothing", 0, kMsgQuestionOpenFailed},
      {"Bad", 0, kMsgQuestionBadContent},
      {"Short", 0, kMsgQuestionBadContent},
  };
  data.Put(kKindScript, "Bad.bsd", {'-', '-', 'S', 'C', 'R', '-', 'x', 1});
  auto shortFile = QuestionFile({{"a", ""}, {"b", ""}});
  // The count still says 2, but the 36 bytes hold just one entry. The whole file is refused, even
  // though entry 0 is asked for.
  shortFile.resize(20 + 12 + 4);  // the second entry is cut off
  data.Put(kKindScript, "Short.bsd", shortFile);
  for (const auto& e : errors) {
    ScriptAssembler d;
    LoadQuestion(d, e.file, e.n);
    EXPECT_EQ(Run(d), kScriptError) << e.file;
    EXPECT_EQ(host.boxes.back(), e.message) << e.file;
  }
  ScriptAssembler f;
  // This form of command 86 drops the cached questions, so the empty name that follows has nothing
  // to refer to.
  f.Begin(86, 8).u8(6, 1);
  LoadQuestion(f, "", 0);
  EXPECT_EQ(Run(f), kScriptError);
  EXPECT_EQ(host.boxes.back(), kMsgUncachedQuestions);
}

TEST_F(TypingCommandsTest, QuestionEntriesPointingOutsideTheFileAreRefused) {
  auto file = QuestionFile({{"ab", ""}});
  file.back() = 'c';  // the last text loses its NUL
  QuestionTable table;
  // The table itself is intact; the missing NUL is noticed only when the entry's text is read.
  ASSERT_EQ(ReadQuestionTable(file, &table), QuestionFileStatus::kOk);
  std::string r, d;
  EXPECT_EQ(ReadQuestion(file, table, 0, &r, &d), QuestionFileStatus::kBrokenEntry);
  file = QuestionFile({{"ab", "cd"}});
  // The high byte of the offset makes it 0x7F00 = 32512. The table read from the first file still
  // fits, as both files have one entry in the same place.
  file[20 + 12] = 0x7F;  // offset far past the texts
  EXPECT_EQ(ReadQuestion(file, table, 0, &r, &d), QuestionFileStatus::kBrokenEntry);
  EXPECT_TRUE(r.empty());
  // Every cut of a good file is either refused or still reads what it holds.
  const auto good = QuestionFile({{Sjis("カ"), "Ka"}, {Sjis("キ"), ""}}, 2);
  // The table ends at 48 + 12 + 2 * 4 = 68 and 9 bytes of text follow, so the cuts run from 0 to
  // 76 bytes and pass through header, table and texts.
  for (size_t n = 0; n < good.size(); ++n) {
    const std::span<const uint8_t> cut(good.data(), n);
    QuestionTable t;
    if (ReadQuestionTable(cut, &t) != QuestionFileStatus::kOk) continue;
    for (int i = 0; i < t.count; ++i) {
      const QuestionFileStatus st = ReadQuestion(cut, t, i, &r, &d);
      EXPECT_TRUE(st == QuestionFileStatus::kOk || st == QuestionFileStatus::kBrokenEntry) << n;
      if (st == QuestionFileStatus::kOk) {
        EXPECT_FALSE(r.empty());
      }
    }
  }
}

TEST_F(TypingCommandsTest, ResultAndRightClickButton) {
  ScriptAssembler a;
  QuestionInline(a, Sjis("カ"), "");
  EXPECT_EQ(Run(a), 0);
  // The keys go straight to the game between two scripts. The switch is still 0, so letters are
  // compared one by one: x is a miss, then k and a finish the line.
  game.ProcessTypingKey('x');
  game.ProcessTypingKey('k');
  game.ProcessTypingKey('a');
  ScriptAssembler b;
  b.Begin(85, 12).be16(6, Global(3)).u8(9, 1).be16(10, Global(4));
  // 0xFFFE is read as a signed 16-bit number, -2. The next command differs in Begin's third
  // argument, and its button 5 never reaches the host.
  b.Begin(94, 10, 0).u8(7, 1).be16(8, 0xFFFE);
  b.Begin(94, 10, 1).u8(7, 1).be16(8, 5);
  EXPECT_EQ(Run(b), 0);
  EXPECT_EQ(G(3), 1);
  EXPECT_EQ(G(4), 1);
  EXPECT_EQ(fake.calls, std::vector<std::string>{"right -2"});
}

}  // namespace
}  // namespace zuk::testing
