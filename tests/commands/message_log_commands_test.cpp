// The message-log commands (opcode 75) run as compiled command bytes
// through the interpreter, whose messages feed a real log store: starting,
// stopping, pausing, resuming and skipping the recording; added texts,
// picked choices and typing strings; the queries; the backlog's opening;
// and the look of the view (areas, base image, parts, font, colours).
#include "scripthost/quiet_script_hosts.h"
#include "commands/message_log_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fake_font.h"
#include "script/script_data.h"
#include "scriptasm/script_assembler.h"

namespace zuk::testing {
namespace {

using scriptasm::Global;
using scriptasm::Imm;
using scriptasm::ScriptAssembler;
using scriptasm::Val;

// Commands are laid out as length in byte 0, opcode in byte 1 and subcommand in byte 5, with
// arguments from byte 6 on; the raw arrays in the save and load test show the same layout.
constexpr uint8_t kOp = 75;

// Stands in for the interpreter's side: messages the script shows go into a real log, and error
// boxes are collected so that tests can count them.
class LogScriptHost : public scripthost::QuietScriptHosts {
 public:
  save::MessageLog log;
  std::vector<std::string> boxes;
  bool ended = false;
  void ShowMessageBox(int, std::string_view text) override { boxes.emplace_back(text); }
  void EndPlay() override { ended = true; }
  void AddLogEntry(std::string_view text) override { log.AddLogEntry(text); }
  void AppendLogText(std::string_view text) override { log.AppendLogText(text); }
};

// Stands in for the commands' side. It hands out the same log that the script host fills, so that
// commands and shown messages act on one store, and it notes calls in order.
class FakeLogHost : public MessageLogCommandHost {
 public:
  // Keeps only a reference, so the log must outlive this object; the fixture declares scriptHost
  // before host for that reason.
  explicit FakeLogHost(save::MessageLog& log) : log_(log) {}
  std::vector<std::string> calls;
  int picWidth = 90, picHeight = 60;
  bool picture = true;
  std::optional<std::string> typing[2];
  save::MessageLog* LogStore() override { return &log_; }
  bool SaveLog(int n) override {
    calls.push_back("save " + std::to_string(n));
    return true;
  }
  bool LoadLog(int n) override {
    calls.push_back("load " + std::to_string(n));
    return true;
  }
  // Opening returns a wait state and closing returns 0; LogCommand is expected to pass either on
  // as its own result.
  int32_t ShowBacklog(bool open) override {
    calls.push_back(open ? "open" : "close");
    return open ? WaitBacklog : 0;
  }
  // With picture set to false this plays a failed load and leaves both outputs untouched. The call
  // is noted first, so a failed attempt still shows up in calls.
  bool LoadLogBaseImage(PackFileRef&, std::string_view name, std::optional<TColor> key,
                        std::unique_ptr<TBitmap>& image, std::unique_ptr<TBitmap>& mask) override {
    calls.push_back("base " + std::string(name) + (key ? " key" : ""));
    if (!picture) return false;
    image = std::make_unique<TBitmap>(picWidth, picHeight, TPixelFormat::pf32bit);
    mask = std::make_unique<TBitmap>(picWidth, picHeight, TPixelFormat::pf1bit);
    return true;
  }
  std::string LastChoiceText() override { return "picked"; }
  std::optional<std::string> TypingString(int which) override { return typing[which & 1]; }

 private:
  save::MessageLog& log_;
};

void Sub(ScriptAssembler& a, uint8_t sub) { a.Begin(kOp, 8, sub); }
// The text itself is placed by InlineText, and the command only carries the value it returns, in
// byte 9.
void AddText(ScriptAssembler& a, std::string_view text) {
  auto c = a.Begin(kOp, 12, 6);
  c.u8(6, 0x81);
  c.u8(9, static_cast<uint8_t>(a.InlineText(text)));
}
void GetText(ScriptAssembler& a, uint16_t stringNumber, Val index) {
  a.Begin(kOp, 16, 7).u8(6, 0x80).be16(10, stringNumber).value32(12, index, 6, 0);
}
void Query(ScriptAssembler& a, uint8_t sub, uint16_t dest) { a.Begin(kOp, 8, sub).be16(6, dest); }
// Shares subcommand 12 with DropSize below: 0x80 in byte 7 and a variable number at 10 make it a
// query, while a value at 8 sets the size.
void BufferSize(ScriptAssembler& a, uint16_t dest) { a.Begin(kOp, 12, 12).u8(7, 0x80).be16(10, dest); }
void DropSize(ScriptAssembler& a, Val v) { a.Begin(kOp, 12, 12).value32(8, v, 7, 0); }
void DropLast(ScriptAssembler& a, Val v) { a.Begin(kOp, 12, 15).value32(8, v, 6, 0); }
void ShowBacklog(ScriptAssembler& a, bool open) { a.Begin(kOp, 8, 10).u8(7, open ? 1 : 0); }
void Selection(ScriptAssembler& a, uint8_t kind) { a.Begin(kOp, 8, 14).u8(7, kind); }
// Writes four 16-bit values at 8, 10, 12 and 14. Byte 6 is also passed to value16, so the absolute
// form has to set it after the loop; its one caller passes constants only.
void Area(ScriptAssembler& a, uint8_t sub, std::array<Val, 4> v, bool absolute = false) {
  auto c = a.Begin(kOp, 16, sub);
  for (int i = 0; i < 4; ++i) c.value16(8 + 2 * static_cast<size_t>(i), v[static_cast<size_t>(i)], 6, i);
  if (absolute) c.u8(6, static_cast<uint8_t>(0x8F));
}
void Base(ScriptAssembler& a, std::string_view name, uint32_t key) {
  auto c = a.Begin(kOp, 16, 18);
  c.be32(8, key).be32(12, kKindImage);
  c.u8(7, static_cast<uint8_t>(a.InlineText(name)));
}
// Values are destination x and y, source x and y, width and height. Parts below 8 are buttons and
// have no source x: that word's low byte, 13, holds the click sound instead, so v[2] is ignored
// for them.
void Part(ScriptAssembler& a, uint8_t part, std::array<int16_t, 6> v, uint8_t sound = 0) {
  auto c = a.Begin(kOp, 20, 19);
  c.u8(6, 0x3F).u8(7, part);
  const size_t at[] = {8, 10, 12, 14, 16, 18};
  for (int i = 0; i < 6; ++i)
    if (!(part < 8 && i == 2)) c.be16(at[i], static_cast<uint16_t>(v[static_cast<size_t>(i)]));
  if (part < 8) c.u8(13, sound);
}
// The length counts one byte beyond the face name, which is not written here: "Face" gives 12 + 4
// + 1 = 17. The length must fit one byte, so a face can have at most 242 characters.
void Font(ScriptAssembler& a, std::array<uint8_t, 5> b, std::string_view face) {
  auto c = a.Begin(kOp, static_cast<uint8_t>(12 + face.size() + 1), 20);
  for (int i = 0; i < 5; ++i) c.u8(7 + static_cast<size_t>(i), b[static_cast<size_t>(i)]);
  for (size_t i = 0; i < face.size(); ++i) c.u8(12 + i, static_cast<uint8_t>(face[i]));
}
// Alpha is byte 8, the text colour 9 to 11 and the panel colour 13 to 15; byte 12 is left as Begin
// made it.
void Colours(ScriptAssembler& a, uint8_t alpha, std::array<uint8_t, 3> text, std::array<uint8_t, 3> panel) {
  auto c = a.Begin(kOp, 16, 21);
  c.u8(8, alpha);
  for (int i = 0; i < 3; ++i) c.u8(9 + static_cast<size_t>(i), text[static_cast<size_t>(i)]);
  for (int i = 0; i < 3; ++i) c.u8(13 + static_cast<size_t>(i), panel[static_cast<size_t>(i)]);
}

// Members are declared in dependency order, because script, scratch, view, host and commands are
// each built on earlier ones; commands comes last and so is destroyed first.
class MessageLogCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(4096); }
  // Can be called again within a test to change the log size. The assignment destroys the previous
  // commands object, so Install has to follow to connect the new one to the script.
  void Make(uint32_t logSize) {
    commands = std::make_unique<MessageLogCommands>(script, view, host, logSize);
    commands->Install();
  }
  // Runs to the end: message waits are taken as read at once. The last
  // wait state other than a message's (0 when the script ended).
  int32_t Run(ScriptAssembler& a) {
    // Appends the ending command itself, so callers must not. A test may call Run several times:
    // the wait state and the ended flag are reset, while the log and the view state carry over.
    a.EndPlay();
    data.Put(kKindScript, "Main.bsd", a.Finish());
    EXPECT_TRUE(a.ok());
    script.setWaitState(0);
    scriptHost.ended = false;
    EXPECT_TRUE(script.LoadScript(PackFileRef::OfKind(kKindScript), "Main", {}, false));
    int32_t last = 0;
    // The pass limit keeps a script that never ends from hanging the test.
    for (int passes = 0; passes < 100 && !scriptHost.ended; ++passes) {
      script.RunScript(10000);
      const int32_t w = script.waitState();
      if (w == kScriptError) return w;
      if (w >= WaitMouseButton && w != WaitTyping) last = w;
      // Clearing the wait lets the next pass go on with the following command, as if the wait had
      // been satisfied.
      script.setWaitState(0);
    }
    return last;
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> out;
    // An entry that can't be read shows up as "?", so it fails the comparison instead of vanishing
    // from the list.
    for (uint32_t i = 0; i < log().count(); ++i) out.push_back(log().GetLogEntryText(i).value_or("?"));
    return out;
  }
  save::MessageLog& log() { return scriptHost.log; }
  int32_t& global(int n) { return script.globals()[n]; }
  text::LogViewState& st() { return view.state(); }

  LogScriptHost scriptHost;
  MemoryScriptData data;
  ZUKScript script{scriptHost.hosts(), data};
  platform::FakeFonts fonts{8};
  text::GlyphScratch scratch{fonts, 256, 64};
  text::BacklogView view{scratch};
  FakeLogHost host{scriptHost.log};
  std::unique_ptr<MessageLogCommands> commands;
};

TEST_F(MessageLogCommandsTest, RecordingFollowsStartPauseSkipResumeAndStop) {
  ScriptAssembler a;
  Sub(a, 0);  // start
  a.Message(false, "one");
  Sub(a, 3);  // pause
  a.Message(false, "paused");
  Sub(a, 4);  // resume
  a.Message(false, "two");
  // Skipping covers exactly one message: "skipped" is dropped and "three" is recorded without a
  // resume.
  Sub(a, 2);  // skip the next one
  a.Message(false, "skipped");
  a.Message(false, "three");
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_TRUE(commands->logEnabled());

  ScriptAssembler b;
  Sub(b, 1);  // stop: the buffer goes
  b.Message(false, "after stop");
  Sub(b, 2);  // skipping while stopped leaves recording off
  b.Message(false, "a");
  b.Message(false, "b");
  Sub(b, 4);  // resuming a stopped log records nothing
  b.Message(false, "c");
  EXPECT_EQ(Run(b), 0);
  EXPECT_FALSE(log().hasBuffer());
  EXPECT_FALSE(script.logEnabled());
  EXPECT_FALSE(commands->logEnabled());
}

TEST_F(MessageLogCommandsTest, ResetEmptiesTheLogAndKeepsItsState) {
  ScriptAssembler a;
  Sub(a, 0);
  a.Message(false, "one");
  // The pause matters: only because recording is off here does the entry "two" show that the reset
  // turned it on again.
  Sub(a, 3);
  Sub(a, 5);  // reset: empty, and recording again since the log is enabled
  a.Message(false, "two");
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"two"}));
}

TEST_F(MessageLogCommandsTest, WithoutAConfiguredSizeTheLogStaysOff) {
  // Replaces the commands that SetUp built with 4096 bytes; with size 0, neither start nor reset
  // creates a buffer.
  Make(0);
  ScriptAssembler a;
  Sub(a, 0);
  Sub(a, 5);
  AddText(a, "never");
  ShowBacklog(a, true);
  a.Set(Global(1), 1);  // the script went on
  EXPECT_EQ(Run(a), 0);
  EXPECT_FALSE(log().hasBuffer());
  EXPECT_EQ(global(1), 1);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(MessageLogCommandsTest, TextsChoicesAndTypingStringsAreAdded) {
  host.typing[0] = "kana";
  ScriptAssembler a;
  AddText(a, "before start");  // not kept, but its text is stepped over
  // Reaching this command shows that the interpreter stepped over the inline text even though
  // nothing was logged.
  a.Set(Global(1), 7);
  Sub(a, 0);
  AddText(a, "added");
  Selection(a, 0);
  Selection(a, 1);
  Selection(a, 2);
  Selection(a, 3);
  Selection(a, 4);
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(global(1), 7);
  // Five selections give four entries. Kind 1 joins both typing strings with a space, and as
  // string 1 is unset the result is "kana " with a trailing space; kind 3 logs the unset string as
  // an empty entry, and kind 4 adds nothing.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"added", "picked", "kana ", "kana", ""}));
  commands->LogSelection(0, "clicked");
  commands->LogSelection(1, "yomi kaki");
  // An unknown kind adds nothing, so "yomi kaki" is still the last entry and "clicked" the one
  // before it.
  commands->LogSelection(7, "never");
  EXPECT_EQ(Entries().back(), "yomi kaki");
  EXPECT_EQ(Entries()[Entries().size() - 2], "clicked");
}

TEST_F(MessageLogCommandsTest, QueriesReadEntriesAndSizes) {
  ScriptAssembler a;
  Sub(a, 0);
  AddText(a, "first");
  AddText(a, "second");
  // Index 0 is the oldest entry, so index 1 reads "second".
  GetText(a, 3, Imm(1));
  a.Set(Global(5), 0);
  GetText(a, 4, scriptasm::Var(5));  // the index from a variable
  GetText(a, 6, Imm(9));         // none: empty
  Query(a, 11, Global(10));
  Query(a, 13, Global(11));
  BufferSize(a, Global(12));
  DropLast(a, Imm(5));  // only -1 acts
  Query(a, 13, Global(13));
  DropLast(a, Imm(-1));
  Query(a, 13, Global(14));
  DropLast(a, Imm(-1));  // a single entry stays
  Query(a, 13, Global(15));
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(script.stringVariable(3).view(), "second");
  EXPECT_EQ(script.stringVariable(4).view(), "first");
  EXPECT_EQ(script.stringVariable(6).view(), "");
  // The size is read before anything is dropped: 16 bytes of heads plus 8 for each text, 32 in
  // all. The five and six letters are both rounded up to 8.
  EXPECT_EQ(global(10), 2 * 8 + 8 + 8);  // two heads, "first" in 8, "second" in 8
  EXPECT_EQ(global(11), 2);
  EXPECT_EQ(global(12), 4096);
  EXPECT_EQ(global(13), 2);
  EXPECT_EQ(global(14), 1);
  EXPECT_EQ(global(15), 1);
}

TEST_F(MessageLogCommandsTest, AStringBufferOf64OrMoreIsAnError) {
  ScriptAssembler a;
  // 64 is the first number refused. The error stops the script, so exactly one box appears.
  GetText(a, 64, Imm(0));
  EXPECT_EQ(Run(a), kScriptError);
  EXPECT_EQ(scriptHost.boxes.size(), 1u);
}

TEST_F(MessageLogCommandsTest, TheDropSizeIsAtMostHalfTheLog) {
  ScriptAssembler a;
  Sub(a, 0);
  // With a log of 4096 bytes, -1 ends up as the upper limit of 2048, while the 100 set below is
  // kept as given. The size reaches the log store as well as the commands.
  DropSize(a, Imm(-1));
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(commands->logDropSize(), 2048u);
  EXPECT_EQ(log().dropSize(), 2048u);
  ScriptAssembler b;
  DropSize(b, Imm(100));
  EXPECT_EQ(Run(b), 0);
  EXPECT_EQ(log().dropSize(), 100u);
}

TEST_F(MessageLogCommandsTest, SaveLoadAndTheBacklogNeedAnEnabledLog) {
  ScriptAssembler a;
  // These three come before the start and never reach the host, which is why six commands leave
  // only three calls.
  Sub(a, 8);
  Sub(a, 9);
  ShowBacklog(a, true);
  Sub(a, 0);
  Sub(a, 8);
  Sub(a, 9);
  ShowBacklog(a, true);
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"save 0", "load 0", "open"}));
  // Opening waits; closing goes on.
  const uint8_t open[8] = {8, kOp, 0, 0, 0, 10, 0, 1}, close[8] = {8, kOp, 0, 0, 0, 10, 0, 0};
  // Called directly because Run clears waits as it goes and has just reported 0 for a script that
  // opened the backlog.
  EXPECT_EQ(commands->LogCommand(open), static_cast<int32_t>(WaitBacklog));
  EXPECT_EQ(commands->LogCommand(close), 0);
}

TEST_F(MessageLogCommandsTest, AreasAreAbsoluteOrInsetsOfThePanel) {
  ScriptAssembler a;
  Area(a, 16, {Imm(10), Imm(20), Imm(300), scriptasm::Var(7)});
  a.Set(Global(7), 400);
  Area(a, 16, {Imm(10), Imm(20), Imm(300), scriptasm::Var(7)});
  // The insets are taken from the panel as it stands, so the panel has to be set first: left 10 +
  // 5 = 15, top 20 + 6 = 26, right 300 - 7 = 293, bottom 400 - 8 = 392.
  Area(a, 17, {Imm(5), Imm(6), Imm(7), Imm(8)});
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(st().logPanelRect, Rect(10, 20, 300, 400));
  EXPECT_EQ(st().logTextRect, Rect(15, 26, 293, 392));
  ScriptAssembler b;
  Area(b, 17, {Imm(1), Imm(2), Imm(3), Imm(4)}, true);
  EXPECT_EQ(Run(b), 0);
  EXPECT_EQ(st().logTextRect, Rect(1, 2, 3, 4));
}

// Zero bytes ask for defaults, and the expected ones follow the point size: 21 pixels give 21 * 72
// / 96 = 15 points after truncation, hence a pitch of 30 and a gap of 45, the same as for 20
// pixels. The step defaults to the pitch. Note that the bytes hold gap before step, while the
// expected fields have step before gap.
TEST_F(MessageLogCommandsTest, FontDefaultsComeFromThePixelSize) {
  const struct {
    std::array<uint8_t, 5> bytes;  // pitch, style, pixels, gap, step
    int32_t pitch, step, gap;
  } cases[] = {{{0, 0, 20, 0, 0}, 30, 30, 45}, {{0, 0, 21, 0, 0}, 30, 30, 45}, {{18, 1, 16, 4, 9}, 18, 9, 4},
               {{0, 0, 16, 0, 0}, 24, 24, 36}};
  for (const auto& c : cases) {
    ScriptAssembler a;
    Font(a, c.bytes, "Face");
    EXPECT_EQ(Run(a), 0);
    EXPECT_EQ(st().logLinePitch, c.pitch);
    EXPECT_EQ(st().logScrollStep, c.step);
    EXPECT_EQ(st().logEntryGap, c.gap);
    EXPECT_EQ(st().logFont.name, "Face");
    EXPECT_EQ(st().logFont.style, c.bytes[1]);
    EXPECT_EQ(st().logFont.size, c.bytes[2] * 72 / 96);
  }
}

// The expected bar alphas fit 224 minus the panel alpha, held between 0 and 128: 96 gives 128, 100
// gives 124, and 255 would go below zero and gives 0.
TEST_F(MessageLogCommandsTest, ColoursAndTheBarsAlpha) {
  const struct {
    uint8_t alpha;
    uint32_t bar;
  } cases[] = {{0, 128}, {96, 128}, {100, 124}, {255, 0}};
  for (const auto& c : cases) {
    ScriptAssembler a;
    Colours(a, c.alpha, {0x11, 0x22, 0x33}, {0x44, 0x55, 0x66});
    EXPECT_EQ(Run(a), 0);
    // The first colour byte lands in the lowest bits, so 0x44, 0x55, 0x66 becomes 0x665544. The
    // text colour has no alpha of its own and is expected to be fully opaque.
    EXPECT_EQ(st().logPanelColour, (uint32_t{c.alpha} << 24) | 0x665544u);
    EXPECT_EQ(st().logTextColour, 0xFF332211u);
    EXPECT_EQ(st().logBarColour, (c.bar << 24) | 0x665544u);
  }
}

TEST_F(MessageLogCommandsTest, TheBaseImageAndItsParts) {
  ScriptAssembler a;
  Base(a, "logparts", 0x40000000u);  // cells side by side, colour key black
  Part(a, 4, {600, -5, 0, 0, 90, 20}, 3);  // line up: strip at row 0
  Part(a, 9, {10, 20, 0, 20, 40, 30});     // picture 1
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"base logparts key"}));
  ASSERT_TRUE(st().logBaseLoaded);
  // Button parts count from 1, so part 4 is slot 3; picture parts count from 8, so part 9 is
  // picture 1.
  const ImageButton& b = st().logButtons[3];
  EXPECT_EQ(b.id, 4);
  EXPECT_TRUE(b.shown && b.enabled && b.cellsSideBySide);
  // The 90 pixel strip holds three cells of 30, so cell 2 starts at x = 60, and the button on
  // screen is one cell wide, not the whole strip.
  EXPECT_EQ(b.cellWidth, 30);
  EXPECT_EQ(b.cell, 2);
  EXPECT_EQ(b.source, Bounds(60, 0, 30, 20));  // the disabled cell until the view sets them
  EXPECT_EQ(b.dest, Bounds(600, -5, 30, 20));
  EXPECT_EQ(b.clickSound, 3);
  // The button only points at the bitmap that logBaseImage owns, so replacing the base image would
  // leave the pointer stale unless the buttons are updated too.
  EXPECT_EQ(b.image, st().logBaseImage.get());
  // Right is 600 + 30 and bottom is -5 + 20. The left edge stays at 0 instead of 600, and the
  // picture, which reaches down to 50, does not widen the bounds.
  EXPECT_EQ(st().logPartsBounds, Rect(0, -5, 630, 15));
  const text::LogPicture& p = st().logPictures[1];
  EXPECT_TRUE(p.shown);
  EXPECT_EQ(p.source, Bounds(0, 20, 40, 30));
  EXPECT_EQ(p.dest, Bounds(10, 20, 40, 30));
  EXPECT_FALSE(st().logButtons[0].shown);
  // Slots that received no part still carry their id, one more than their index.
  EXPECT_EQ(st().logButtons[7].id, 8);
}

// The picture is 90 by 60 and the size cases go just past it or well beyond: a strip at row 41
// with height 20 ends at 61, and a picture at x = 80 with width 20 ends at 100. Valid part numbers
// lie between the refused 0 and 16.
TEST_F(MessageLogCommandsTest, BadPartsAndAMissingBaseAreErrors) {
  const struct {
    const char* what;
    bool loadBase;
    bool picture;
    uint8_t part;
    std::array<int16_t, 6> values;
  } cases[] = {
      {"part 0", true, true, 0, {0, 0, 0, 0, 90, 20}},
      {"part 16", true, true, 16, {0, 0, 0, 0, 90, 20}},
      {"strip too tall", true, true, 1, {0, 0, 0, 0, 90, 61}},
      {"strip too wide", true, true, 1, {0, 0, 0, 0, 91, 20}},
      {"strip below the picture", true, true, 1, {0, 0, 0, 41, 90, 20}},
      {"picture outside", true, true, 8, {0, 0, 80, 0, 20, 10}},
      {"no base", false, true, 1, {0, 0, 0, 0, 90, 20}},
      {"base not loaded", true, false, 1, {0, 0, 0, 0, 90, 20}},
  };
  for (const auto& c : cases) {
    // Without this reset, a base loaded by an earlier case would still be there, and the "no base"
    // case would not fail.
    st() = text::LogViewState{};
    host.picture = c.picture;
    scriptHost.boxes.clear();
    ScriptAssembler a;
    if (c.loadBase) Base(a, "logparts", 0xC0000000u);
    Part(a, c.part, c.values);
    EXPECT_EQ(Run(a), kScriptError) << c.what;
    EXPECT_EQ(scriptHost.boxes.size(), 1u) << c.what;
    // A refused part must leave no button shown, not even one that was partly set up.
    for (const ImageButton& b : st().logButtons) EXPECT_FALSE(b.shown) << c.what;
  }
}

}  // namespace
}  // namespace zuk::testing
