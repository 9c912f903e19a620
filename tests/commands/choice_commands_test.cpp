// The choice menu commands (opcodes 38 to 42) run as compiled command bytes
// through the interpreter, on a choice window over fake fonts: entries from
// inline texts and string variables, the eight-entry limit, showing (the
// wait, the result variable, the hidden window), the colours, the font's
// item pitch, the area and insets, and the chip picture.
#include "commands/choice_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/fake_font.h"
#include "scriptasm/script_assembler.h"
#include "text/name_plate_fixture.h"

namespace zuk::testing {
namespace {

using scriptasm::Global;
using scriptasm::Imm;
using scriptasm::ScriptAssembler;
using scriptasm::Val;
using scriptasm::Var;

// Rectangles are compared as "left,top,right,bottom" text, so a failed check prints all four edges
// at once.
std::string RectText(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

// --- Command builders -----------------------------------------------------------

void ClearChoices(ScriptAssembler& a) { a.Begin(38, 8); }
// The id goes in byte 6 and has to stay below 0x80, because the top bit of that byte marks an
// entry whose text comes from a string variable. The text itself follows the command.
void AddInline(ScriptAssembler& a, uint8_t id, std::string_view text) {
  auto c = a.Begin(39, 8);
  c.u8(6, id);
  c.u8(7, static_cast<uint8_t>(a.InlineText(text)));
}
// Text from string variable `operand` (the number itself, or the value of
// the variable it names).
void AddFromString(ScriptAssembler& a, uint8_t id, uint16_t operand, bool number) {
  // With 0x80 in byte 10 the operand is the string variable's number itself. With 0 it names a
  // variable that holds the number, so Global(10) holding 7 leads to string 7.
  a.Begin(39, 12).u8(6, static_cast<uint8_t>(0x80 | id)).be16(8, operand).u8(10, number ? 0x80 : 0);
}
void ShowChoices(ScriptAssembler& a, uint16_t dest) { a.Begin(40, 8).be16(6, dest); }
void Colour(ScriptAssembler& a, uint8_t which, std::array<uint8_t, 4> bytes) {
  a.Begin(41, 12, 0).u8(7, which).u8(8, bytes[0]).u8(9, bytes[1]).u8(10, bytes[2]).u8(11, bytes[3]);
}
void Font(ScriptAssembler& a, uint8_t pitch, uint8_t style, uint8_t pixels, std::string_view face) {
  // Unlike the inline texts, the face name is part of the command and counts in its length:
  // "Choice Face" has 11 characters, which gives 12 + 11 + 1 = 24 bytes. The length must fit in
  // one byte.
  auto c = a.Begin(41, static_cast<uint8_t>(12 + face.size() + 1), 1);
  c.u8(6, pitch).u8(10, style).u8(11, pixels);
  for (size_t i = 0; i < face.size(); ++i) c.u8(12 + i, static_cast<uint8_t>(face[i]));
}
void Area(ScriptAssembler& a, std::array<Val, 4> v) {
  auto c = a.Begin(42, 16, 0);
  for (int i = 0; i < 4; ++i) c.value16(8 + 2 * static_cast<size_t>(i), v[static_cast<size_t>(i)], 6, i);
}
void Insets(ScriptAssembler& a, std::array<Val, 4> v) {
  auto c = a.Begin(42, 16, 1);
  for (int i = 0; i < 4; ++i) c.value16(8 + 2 * static_cast<size_t>(i), v[static_cast<size_t>(i)], 6, i);
}
void TwoInsets(ScriptAssembler& a, std::array<Val, 8> v) {
  // Shares its opcode and sub-op with Insets but carries eight operands, 8 + 8 * 2 = 24 bytes. The
  // first four are the text inset and the last four the fill inset, whereas the short form gives
  // both the same values.
  auto c = a.Begin(42, 24, 1);
  for (int i = 0; i < 8; ++i) c.value16(8 + 2 * static_cast<size_t>(i), v[static_cast<size_t>(i)], 7, i);
}
void Chip(ScriptAssembler& a, std::string_view name, bool across, uint8_t sound = 0, uint8_t glyphs = 0) {
  auto c = a.Begin(42, 20, 2);
  // A glyph count of 0 leaves the choice to the command, which then uses 2.
  c.u8(6, across ? 0x80 : 0).u8(7, sound).u8(8, glyphs).be32(12, 0xFFFFFFFFu).be32(16, kKindImage);
  c.u8(9, static_cast<uint8_t>(a.InlineText(name)));
}

class FakeChoiceHost : public ChoiceCommandHost {
 public:
  // Borrowed from the fixture, which sets it in SetUp before a command can run. LoadChipPicture
  // writes through it.
  text::ChoiceWindow* window = nullptr;
  std::map<std::string, std::pair<int, int>, std::less<>> pictures;  // name -> width, height
  std::vector<std::string> calls;
  bool hidden = false;
  bool LoadChipPicture(PackFileRef&, std::string_view name, std::optional<TColor>) override {
    calls.push_back("load " + std::string(name));
    const auto it = pictures.find(name);
    if (it == pictures.end()) return false;
    // On success the picture must already be in the window's chip state, as the return value
    // carries only yes or no. The commands work out the cells from this bitmap's size.
    window->chip.image = std::make_unique<TBitmap>(it->second.first, it->second.second, TPixelFormat::pf32bit);
    return true;
  }
  TRect MessageWindowRect() override { return TRect{20, 400, 620, 470}; }
  int MessageFontPoints() override { return 12; }
  void ClearLastChoiceText() override { calls.push_back("clear last"); }
  bool WindowHiddenByPlayer() override { return hidden; }
  void ShowHiddenWindow() override {
    calls.push_back("show window");
    hidden = false;
  }
  void SetSystemButtonsEnabled(bool on) override { calls.push_back(on ? "buttons on" : "buttons off"); }
  void ChoiceWindowOpened(const TRect& frame) override { calls.push_back("opened " + RectText(frame)); }
};

class ChoiceCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These distances feed the layout numbers expected below: the popup's frame starts 48 to the
    // right of the message window's left edge and ends 8 above its top.
    ScriptSwitches& sw = script().switches();
    sw.choiceSideMargin = 48;
    sw.choiceGap = 8;
    sw.choiceLeftAligned = 1;
    sw.chipMaxGap = 32;
    host.window = &window;
    commands.Install();
  }
  ZUKScript& script() { return plateHost.script; }
  int32_t& global(int n) { return script().globals()[n]; }
  const std::vector<ChoiceEntry>& entries() { return state.entries; }

  // Runs the script to its end or its first wait: the wait state then
  // (0 when it ended, 3 after an error).
  int32_t Run(ScriptAssembler& a) {
    // Run closes the script with EndPlay and finishes the assembler, so a test builds a new
    // ScriptAssembler for each run. Entries, colours and chip state belong to the fixture and
    // carry over from one run to the next.
    a.EndPlay();
    plateHost.data.Put(kKindScript, "Main.bsd", a.Finish());
    EXPECT_TRUE(a.ok());
    // A run before this one may have ended in a wait or an error. Left in place, that state would
    // keep the loop below from running the new script at all.
    script().setWaitState(0);
    plateHost.scriptHost.ended = false;
    EXPECT_TRUE(script().LoadScript(PackFileRef::OfKind(kKindScript), "Main", {}, false));
    for (int passes = 0; passes < 50 && !plateHost.scriptHost.ended && script().waitState() == 0; ++passes)
      script().RunScript(10000);
    if (script().waitState() == kScriptError) return kScriptError;
    return plateHost.scriptHost.ended ? 0 : script().waitState();
  }

  platform::FakeFonts fonts{0};
  FakePlateHost plateHost{fonts};
  TBitmap textBitmap{1280, 960, TPixelFormat::pf1bit};
  // The window is built on this state and the commands on the window, so the declaration order
  // matters: state, window, host, commands.
  ChoiceState state;
  text::ChoiceWindow window{script(), fonts, textBitmap, state};
  FakeChoiceHost host;
  ChoiceCommands commands{script(), window, host};
};

TEST_F(ChoiceCommandsTest, EntriesComeFromInlineTextsAndStringVariables) {
  ScriptAssembler a;
  a.StrSetText(5, "from five");
  a.StrSetText(7, "from seven");
  a.Set(Global(10), 7);
  ClearChoices(a);
  AddInline(a, 1, "first");
  AddInline(a, 2, "-");
  AddFromString(a, 3, 5, true);
  // 127 is the largest id that fits beside the 0x80 flag in the same byte.
  AddFromString(a, 127, Global(10), false);
  // Texts are held to 63 bytes. This one has 62 + 2 = 64, and cutting at 63 would leave a lone
  // lead byte, so the whole character goes and 62 remain. The 70 single-byte characters of the
  // next entry are cut to exactly 63.
  AddInline(a, 0, std::string(62, 'x') + "\x82\xA0");  // a double-byte character across byte 63
  AddInline(a, 9, std::string(70, 'y'));
  EXPECT_EQ(Run(a), 0);
  ASSERT_EQ(entries().size(), 6u);
  const struct {
    std::string text;
    int32_t id;
    bool selectable;
  } want[] = {{"first", 1, true},  {"-", 2, false}, {"from five", 3, true}, {"from seven", 127, true},
              {std::string(62, 'x'), 0, true}, {std::string(63, 'y'), 9, true}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(entries()[i].text, want[i].text) << i;
    EXPECT_EQ(entries()[i].id, want[i].id) << i;
    EXPECT_EQ(entries()[i].selectable, want[i].selectable) << i;
    EXPECT_EQ(entries()[i].colour, 0xFFFFFFu);
  }
  // Only clearing the list reaches the host; adding entries does not.
  EXPECT_EQ(host.calls, std::vector<std::string>{"clear last"});
}

TEST_F(ChoiceCommandsTest, ANinthEntryIsDroppedAndItsTextSteppedOver) {
  ScriptAssembler a;
  for (int i = 0; i < 9; ++i) AddInline(a, static_cast<uint8_t>(i), "entry" + std::to_string(i));
  a.Set(Global(1), 77);  // runs after the ninth entry's inline text
  EXPECT_EQ(Run(a), 0);
  ASSERT_EQ(entries().size(), 8u);
  EXPECT_EQ(entries()[7].text, "entry7");
  EXPECT_EQ(global(1), 77);
  // The list is still full from the first script, so this entry fits only because the clear
  // command empties it.
  ScriptAssembler b;
  ClearChoices(b);
  AddInline(b, 4, "again");
  EXPECT_EQ(Run(b), 0);
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].id, 4);
}

TEST_F(ChoiceCommandsTest, ShowingAnEmptyListStoresMinusOneAndGoesOn) {
  ScriptAssembler a;
  // Starting from 5 proves that the -1 is written by the show command and was not there before.
  a.Set(Global(20), 5);
  ClearChoices(a);
  ShowChoices(a, Global(20));
  a.Set(Global(21), 1);
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(global(20), -1);
  EXPECT_EQ(global(21), 1);
  EXPECT_FALSE(window.choiceWindowOpen);
}

TEST_F(ChoiceCommandsTest, ShowingLaysThePopupOutAndWaits) {
  ScriptAssembler a;
  AddInline(a, 5, "yes");
  AddInline(a, 6, "no");
  ShowChoices(a, Global(20));
  a.Set(Global(21), 1);
  // A highlight left from an earlier menu must not show in the new one, so showing sets it back to
  // -1.
  state.highlighted = 1;
  EXPECT_EQ(Run(a), WaitChoice);
  EXPECT_EQ(global(21), 0);  // the script waits
  // What is kept during the wait is the number of the destination variable, not its value.
  EXPECT_EQ(script().waitVariables().choice, Global(20));
  EXPECT_EQ(state.highlighted, -1);
  EXPECT_TRUE(window.choiceWindowOpen);
  EXPECT_FALSE(window.choiceDoubleSize);
  // The frame starts at 20 + 48 = 68 and ends at 400 - 8 = 392. The text lies 16 inside it at the
  // sides and 8 at top and bottom, which gives 84 to 148 and 344 to 384: two items of 20 rows
  // each.
  EXPECT_EQ(RectText(window.choicePopupRect), "84,344,148,384");
  EXPECT_EQ(RectText(state.text), "84,344,148,384");
  EXPECT_EQ(window.font.size, 12);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"buttons off", "buttons on", "opened 68,336,164,392"}));
}

TEST_F(ChoiceCommandsTest, ShowingBringsAHiddenWindowBackUnlessForbidden) {
  struct Case {
    int flags;
    bool hidden;
    bool shown;
    int flagsAfter;
  };
  // Bit 0 asks for a hidden window to be brought back and bit 1 forbids it. When the window is
  // brought back, 0x80 is added to the flags, so 1 becomes 0x81; in the other two cases the flags
  // stay as they were.
  for (const Case& c : {Case{1, true, true, 0x81}, Case{3, true, false, 3}, Case{1, false, false, 1}}) {
    SCOPED_TRACE(c.flags);
    host.calls.clear();
    host.hidden = c.hidden;
    script().switches().choiceWindowFlags = c.flags;
    ScriptAssembler a;
    ClearChoices(a);
    AddInline(a, 0, "only");
    a.Set(0xE008, 1);  // double-size choice texts
    ShowChoices(a, Global(20));
    EXPECT_EQ(Run(a), WaitChoice);
    // Call 0 is the "clear last" of ClearChoices, so index 1 is the first thing the show command
    // asks of the host. The window has to come back before the buttons are touched.
    EXPECT_EQ(host.calls[1] == "show window", c.shown);
    EXPECT_EQ(script().switches().choiceWindowFlags, c.flagsAfter);
    EXPECT_TRUE(window.choiceDoubleSize);
    EXPECT_EQ(window.font.size, 24);
    EXPECT_EQ(RectText(window.choiceTextRect), "0,0,128,40");
  }
}

TEST_F(ChoiceCommandsTest, ColoursBySelector) {
  ScriptAssembler a;
  Colour(a, 0, {1, 2, 3, 4});
  Colour(a, 1, {5, 6, 7, 8});
  Colour(a, 2, {9, 10, 11, 12});
  Colour(a, 3, {13, 14, 15, 16});
  Colour(a, 4, {99, 99, 99, 99});  // changes nothing
  EXPECT_EQ(Run(a), 0);
  // The first byte is the lowest of the stored value, so {5, 6, 7, 8} becomes 0x08070605.
  // Selectors 0 and 2 drop their fourth byte: {1, 2, 3, 4} becomes 0x030201.
  const std::array<uint32_t, 4> want{0x030201, 0x08070605, 0x0B0A09, 0x100F0E0D};
  EXPECT_EQ(script().presentation().choiceColours, want);
}

TEST_F(ChoiceCommandsTest, FontSetsTheItemPitchAndTextOffset) {
  struct Case {
    uint8_t pixels, pitchByte;
    int pitch, offset;
  };
  // A pitch byte of 0 derives the pitch from the height plus half of it; otherwise the byte is
  // taken. Either way the pitch is never below the height. The offset is half of what is left
  // over, at least 1: (30 - 20) / 2 = 5, while 48 - 48 = 0 still gives 1.
  const Case cases[] = {
      {20, 0, 30, 5},   // (20 + 10) AND 0x3E
      {48, 0, 48, 1},   // 72 AND 0x3E is 8, raised to the height
      {20, 24, 24, 2},  // the command's own pitch
      {20, 21, 21, 1},  // less than 2 to spare
      {20, 10, 20, 1},  // below the height
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixels * 100 + c.pitchByte);
    ScriptAssembler a;
    Font(a, c.pitchByte, 0x13, c.pixels, "Choice Face");
    EXPECT_EQ(Run(a), 0);
    EXPECT_EQ(script().presentation().choicePitch, c.pitch);
    EXPECT_EQ(script().presentation().choiceTextOffset, c.offset);
    EXPECT_EQ(window.font.name, "Choice Face");
    // The command carries 0x13, but only its low bits reach the font's style.
    EXPECT_EQ(window.font.style, 3);
    // The command gives pixels and the font takes points at 96 dots per inch: 20 pixels are 15
    // points and 48 are 36.
    EXPECT_EQ(window.font.size, c.pixels * 72 / 96);
  }
}

TEST_F(ChoiceCommandsTest, AreaAndInsetsOperands) {
  global(3) = 250;
  ScriptAssembler a;
  Area(a, {Imm(100), Var(Global(3)), Imm(300), Imm(400)});
  // 0xFFFC is read as a signed 16-bit number, -4.
  Insets(a, {Imm(1), Imm(2), Imm(3), Imm(0xFFFC)});
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(RectText(window.choiceAreaRect), "100,250,300,400");
  EXPECT_EQ(window.textInset.bottom, -4);  // immediates are signed
  EXPECT_EQ(window.fillInset.left, 1);
  EXPECT_EQ(window.fillInset.bottom, -4);
  // Far-off values from variables are held where sums cannot overflow.
  global(4) = INT32_MIN;
  global(5) = INT32_MAX;
  ScriptAssembler far;
  Area(far, {Var(Global(4)), Imm(0), Var(Global(5)), Imm(10)});
  EXPECT_EQ(Run(far), 0);
  // Both ends are held to 2 to the power of 20 either way, so widths and sums of such edges still
  // fit in 32 bits.
  EXPECT_EQ(RectText(window.choiceAreaRect), "-1048576,0,1048576,10");
  ScriptAssembler b;
  TwoInsets(b, {Imm(1), Imm(2), Imm(3), Imm(4), Imm(5), Imm(6), Imm(7), Var(Global(3))});
  EXPECT_EQ(Run(b), 0);
  EXPECT_EQ(window.textInset.right, 3);
  EXPECT_EQ(window.textInset.bottom, 4);
  EXPECT_EQ(window.fillInset.left, 5);
  EXPECT_EQ(window.fillInset.bottom, 250);
}

TEST_F(ChoiceCommandsTest, ChipPictureCellsAndValidity) {
  host.pictures = {{"stacked", {100, 60}}, {"across", {201, 40}}, {"flat", {100, 1}}};
  struct Case {
    std::string name;
    bool across;
    int chipWidth, chipHeight;
    TRect cell1;
    bool secondCell;
  };
  // The picture is halved along one axis with the remainder dropped: 60 rows give two cells of 30,
  // and 201 columns give two of 100 with one column unused. A single row halves to 0, which leaves
  // no cell to show.
  const Case cases[] = {
      {"stacked", false, 100, 30, Rect(0, 30, 100, 60), true},
      {"across", true, 100, 40, Rect(100, 0, 200, 40), true},
      {"flat", false, 100, 0, Rect(0, 0, 100, 0), false},  // too low for a second cell: cell 0 again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptAssembler a;
    // The area comes before the chip command because the validity checked at the end needs both a
    // place and a usable cell.
    Area(a, {Imm(100), Imm(100), Imm(300), Imm(400)});
    Chip(a, c.name, c.across, 5);
    EXPECT_EQ(Run(a), 0);
    const text::MenuPictChipState& chip = window.chip;
    EXPECT_EQ(chip.chipWidth, c.chipWidth);
    EXPECT_EQ(chip.chipHeight, c.chipHeight);
    EXPECT_EQ(RectText(chip.cells[0]), RectText(Rect(0, 0, c.chipWidth, c.chipHeight)));
    EXPECT_EQ(RectText(chip.cells[1]), RectText(c.cell1));
    EXPECT_EQ(chip.secondCell, c.secondCell);
    EXPECT_EQ(chip.clickSound, 5);
    EXPECT_EQ(chip.glyphCount, 2);
    // Placed in the area: valid with a picture that has a cell.
    EXPECT_EQ(chip.valid, c.chipHeight > 0);
  }
}

TEST_F(ChoiceCommandsTest, ChipFailuresShowTheirMessageAndClearTheState) {
  host.pictures = {{"chip", {100, 60}}};
  {
    // A good picture is loaded first, so the first failing case has a state to clear.
    ScriptAssembler a;
    Chip(a, "chip", false);
    EXPECT_EQ(Run(a), 0);
    ASSERT_TRUE(window.chip.image);
  }
  struct Case {
    const char* what;
    std::string name;
    uint8_t glyphs;
    const char* message;
  };
  const Case cases[] = {
      {"three glyphs", "chip", 3, kMsgBadChipGlyphCount},
      {"missing picture", "nothing", 2, kMsgChipLoadFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plateHost.scriptHost.boxes.clear();
    // Switched on before each case, so that the 0 expected afterwards can only come from the
    // failed command.
    script().switches().chipChoiceMode = 1;
    ScriptAssembler a;
    Chip(a, c.name, false, 0, c.glyphs);
    EXPECT_EQ(Run(a), kScriptError);
    ASSERT_EQ(plateHost.scriptHost.boxes.size(), 1u);
    // The box may hold more than the bare message, so it is searched for and not compared whole.
    EXPECT_NE(plateHost.scriptHost.boxes[0].find(c.message), std::string::npos);
    EXPECT_FALSE(window.chip.image);
    EXPECT_FALSE(window.chip.valid);
    EXPECT_EQ(window.chip.chipWidth, -1);
    EXPECT_EQ(script().switches().chipChoiceMode, 0);  // no chips left to show
  }
}

TEST_F(ChoiceCommandsTest, ChipChoicesShowInTheirArea) {
  host.pictures = {{"chip", {100, 60}}};
  ScriptAssembler setUp;
  Area(setUp, {Imm(100), Imm(100), Imm(300), Imm(400)});
  Chip(setUp, "chip", false);
  EXPECT_EQ(Run(setUp), 0);
  ASSERT_TRUE(window.chip.valid);
  script().switches().chipChoiceMode = 1;  // what 0xE042 allows now
  ScriptAssembler a;
  a.Set(0xE045, 2);
  AddInline(a, 0, "one");
  AddInline(a, 1, "-");
  AddInline(a, 2, "three");
  ShowChoices(a, Global(20));
  EXPECT_EQ(Run(a), WaitChoice);
  EXPECT_EQ(script().switches().chipChoiceMode, 1);
  // Three chips of 30 in 300 rows: gaps packed to 32 at the top.
  EXPECT_EQ(RectText(state.window), "100,100,300,254");
  EXPECT_EQ(state.itemPitch, 62);
  // The third item starts at 100 + 2 * 62 = 224. Across, the 100-wide chip is centred in the 200
  // columns of the area, from 150 to 250.
  EXPECT_EQ(RectText(state.entries[2].item), "150,224,250,254");
  // The "-" entry draws no chip but keeps its place, which is why the third item lies two pitches
  // down.
  EXPECT_FALSE(window.chip.drawn[1]);
}

}  // namespace
}  // namespace zuk::testing
