// The name-plate and Infoplate-label commands (opcodes 106 and 107) run as
// compiled command bytes through the interpreter, on a name plate over fakes:
// operand decoding, inline texts, readiness, results, label records and the
// auto redraw.
#include "commands/name_plate_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "scriptasm/script_assembler.h"
#include "text/name_plate_fixture.h"
#include "support/run_script.h"

namespace zuk::testing {
namespace {

using scriptasm::Global;
using scriptasm::Imm;
using scriptasm::ScriptAssembler;
using scriptasm::Val;
using scriptasm::Var;

// --- Command builders -----------------------------------------------------------

void PlateRect(ScriptAssembler& a, std::array<Val, 8> v) {
  auto c = a.Begin(106, 24, 4);
  for (int i = 0; i < 8; ++i) c.value16(8 + 2 * static_cast<size_t>(i), v[static_cast<size_t>(i)], 6, i);
}
void PlateFont(ScriptAssembler& a, uint8_t style, uint8_t pixels, std::string_view face, bool nul = true) {
  auto c = a.Begin(106, static_cast<uint8_t>(8 + face.size() + (nul ? 1 : 0)), 5);
  c.u8(6, style).u8(7, pixels);
  for (size_t i = 0; i < face.size(); ++i) c.u8(8 + i, static_cast<uint8_t>(face[i]));
}
void PlateColours(ScriptAssembler& a, uint8_t alpha, std::array<uint8_t, 3> name, std::array<uint8_t, 3> fill) {
  a.Begin(106, 16, 6)
      .u8(8, alpha)
      .u8(9, name[0]).u8(10, name[1]).u8(11, name[2])
      .u8(12, 0x77)  // not read
      .u8(13, fill[0]).u8(14, fill[1]).u8(15, fill[2]);
}
void SetUpPlate(ScriptAssembler& a) {
  PlateRect(a, {Imm(10), Imm(10), Imm(100), Imm(24), Imm(2), Imm(2), Imm(2), Imm(2)});
  PlateFont(a, 0, 16, "Plate");
  PlateColours(a, 255, {255, 0, 0}, {0, 0, 200});
}
void NameInline(ScriptAssembler& a, std::string_view text) {
  auto c = a.Begin(106, 8, 2);
  c.u8(7, static_cast<uint8_t>(a.InlineText(text)));
}
void NameString(ScriptAssembler& a, uint16_t operand, bool direct) {
  a.Begin(106, 10, 3).u8(6, direct ? 1 : 0).be16(8, operand);
}
void LabelInline(ScriptAssembler& a, Val label, std::string_view text) {
  auto c = a.Begin(107, 12, 2);
  c.value16(8, label, 6, 0);
  c.u8(11, static_cast<uint8_t>(a.InlineText(text)));
}
void LabelPlace(ScriptAssembler& a, Val label, int x, int y, int w, int h) {
  a.Begin(107, 18, 11)
      .value16(8, label, 6, 0)
      .value16(10, Imm(x), 6, 1)
      .value16(12, Imm(y), 6, 2)
      .value16(14, Imm(w), 6, 3)
      .value16(16, Imm(h), 6, 4);
}
// byte 7: bit 0 label immediate, bits 1-4 style, bits 5-7 font; byte 10 size, byte 11 alignment.
void LabelFont(ScriptAssembler& a, int label, uint8_t style, uint8_t font, uint8_t size, uint8_t align) {
  a.Begin(107, 12, 13)
      .u8(7, static_cast<uint8_t>(1 | (style << 1) | (font << 5)))
      .be16(8, static_cast<uint16_t>(label))
      .u8(10, size)
      .u8(11, align);
}
void LabelPage(ScriptAssembler& a, int label, uint8_t page) {
  a.Begin(107, 12, 12).value16(8, Imm(label), 6, 0).u8(11, page);
}
void AutoRedraw(ScriptAssembler& a, bool on) { a.Begin(107, 8, 10).u8(7, on ? 1 : 0); }

class NamePlateCommandsTest : public ::testing::Test {
 protected:
  platform::FakeFonts fonts;
  std::unique_ptr<FakePlateHost> host = std::make_unique<FakePlateHost>(fonts);
  std::unique_ptr<text::NamePlate> plate = std::make_unique<text::NamePlate>(*host, fonts);
  std::unique_ptr<NamePlateCommands> commands = std::make_unique<NamePlateCommands>(host->script, *plate);

  void SetUp() override { commands->Install(); }
  void Fresh() {
    commands.reset();
    plate.reset();
    host = std::make_unique<FakePlateHost>(fonts);
    plate = std::make_unique<text::NamePlate>(*host, fonts);
    commands = std::make_unique<NamePlateCommands>(host->script, *plate);
    commands->Install();
  }
  ZUKScript& script() { return host->script; }

  // Runs the commands; the result of a script whose last command is the one
  // under test: 1 when it ended the run pass, 3 after an error, else 0.
  int32_t Run(ScriptAssembler& a) {
    const int passes = testing_support::RunScriptToEnd(script(), host->data, host->scriptHost.ended, a);
    if (passes < 0) return kScriptError;
    return passes - 1;
  }

  // Sets the plate up in a script of its own, so that later scripts test
  // one command each.
  void ReadyPlate() {
    ScriptAssembler a;
    SetUpPlate(a);
    Run(a);
    ASSERT_TRUE(plate->NamePlateEnabled());
    host->presents.clear();
  }
};

TEST_F(NamePlateCommandsTest, PlateIsReadyAfterTheThirdSetUpInAnyOrder) {
  const std::array<int, 3> orders[] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& order : orders) {
    Fresh();
    for (size_t step = 0; step < 3; ++step) {
      ScriptAssembler a;
      switch (order[step]) {
        case 0: PlateRect(a, {Imm(10), Imm(10), Imm(100), Imm(24), Imm(2), Imm(2), Imm(2), Imm(2)}); break;
        case 1: PlateFont(a, 0, 16, "Plate"); break;
        default: PlateColours(a, 255, {255, 0, 0}, {0, 0, 200}); break;
      }
      EXPECT_EQ(Run(a), 0);
      EXPECT_EQ(plate->NamePlateEnabled(), step == 2) << order[0] << order[1] << order[2] << " step " << step;
    }
    // The empty name was rendered, without presenting.
    EXPECT_NE(plate->namePlateBitmap(), nullptr);
    EXPECT_TRUE(host->presents.empty());
  }
  // The message font counts as the font set-up.
  Fresh();
  ScriptAssembler a;
  PlateRect(a, {Imm(0), Imm(0), Imm(50), Imm(20), Imm(0), Imm(0), Imm(0), Imm(0)});
  PlateColours(a, 255, {0, 0, 0}, {0, 0, 0});
  Run(a);
  EXPECT_FALSE(plate->NamePlateEnabled());
  plate->MessageFontSet(text::CanvasFont{"Message", 3, 12, {}}, 3);
  EXPECT_TRUE(plate->NamePlateEnabled());
  EXPECT_EQ(plate->fields().namePlateFont.name, "Message");
}

TEST_F(NamePlateCommandsTest, RectangleOperandsAndMargins) {
  struct Case {
    std::array<Val, 8> v;
    TRect plateRect, textRect;
  };
  script().globals()[5] = -20;
  const Case cases[] = {
      {{Imm(10), Imm(10), Imm(100), Imm(24), Imm(2), Imm(3), Imm(4), Imm(5)}, Rect(10, 10, 110, 34),
       Rect(12, 13, 106, 29)},
      {{Imm(10), Imm(10), Imm(100), Imm(24), Imm(60), Imm(0), Imm(60), Imm(0)}, Rect(10, 10, 110, 34),
       Rect(10, 10, 110, 34)},  // margins leave no width: the whole plate
      {{Imm(10), Imm(10), Imm(100), Imm(24), Imm(0), Imm(24), Imm(0), Imm(0)}, Rect(10, 10, 110, 34),
       Rect(10, 10, 110, 34)},  // nor height
      {{Var(Global(5)), Imm(0xFFF0), Imm(100), Imm(24), Imm(0), Imm(0), Imm(0), Imm(0)}, Rect(-20, -16, 80, 8),
       Rect(-20, -16, 80, 8)},  // a variable's value; immediates are signed
  };
  for (const Case& c : cases) {
    ScriptAssembler a;
    PlateRect(a, c.v);
    EXPECT_EQ(Run(a), 0);
    EXPECT_EQ(plate->fields().namePlateRect, c.plateRect);
    EXPECT_EQ(plate->fields().namePlateTextRect, c.textRect);
  }
}

TEST_F(NamePlateCommandsTest, FontAndColourOperands) {
  ScriptAssembler a;
  PlateFont(a, 0x13, 20, "Mincho");
  PlateColours(a, 0x80, {1, 2, 3}, {4, 5, 6});
  EXPECT_EQ(Run(a), 0);
  const text::NamePlateFields& f = plate->fields();
  EXPECT_EQ(f.namePlateFont.name, "Mincho");
  EXPECT_EQ(f.namePlateFontHeight, 20 * 72);
  EXPECT_EQ(f.namePlateFont.size, 15);  // 20 px is 15 pt
  EXPECT_EQ(f.namePlateStyle, 0x03);
  EXPECT_EQ(f.namePlateTextColour, 0xFF030201u);
  EXPECT_EQ(f.namePlateColour, 0x80060504u);
}

TEST_F(NamePlateCommandsTest, FaceNameEndsWithTheCommand) {
  // No NUL inside the command: the name stops at its last byte and the next
  // command (a value set) is not read as part of it.
  ScriptAssembler a;
  PlateFont(a, 0, 16, "ABCD", false);
  a.Set(Global(7), 0x41414141);
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(plate->fields().namePlateFont.name, "ABCD");
  EXPECT_EQ(script().globals()[7], 0x41414141);
}

TEST_F(NamePlateCommandsTest, NameFromInlineText) {
  // Before the plate is ready the name is rendered and the result is 0.
  ScriptAssembler before;
  NameInline(before, "Early");
  EXPECT_EQ(Run(before), 0);
  EXPECT_EQ(plate->fields().speakerName, "Early");

  ReadyPlate();
  ScriptAssembler a;
  NameInline(a, "Ann|@1 2");
  a.Set(Global(3), 9);  // runs after the inline text
  EXPECT_EQ(Run(a), 1);
  EXPECT_EQ(plate->fields().speakerName, "Ann");
  EXPECT_EQ(script().globals()[3], 9);
  EXPECT_EQ(host->presents, std::vector<TRect>{Rect(10, 10, 110, 34)});
  EXPECT_EQ(host->applied, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
}

TEST_F(NamePlateCommandsTest, EmptyNameHidesAFollowingFaceplate) {
  ReadyPlate();
  script().switches().faceplateFollowsName = 1;
  script().switches().faceplateFollowRedraw = 1;
  ScriptAssembler a;
  NameInline(a, "");
  EXPECT_EQ(Run(a), 1);
  EXPECT_EQ(host->faceplateCalls, (std::vector<std::pair<bool, bool>>{{false, true}}));
  host->faceplateCalls.clear();
  ScriptAssembler b;
  NameInline(b, "Bob");
  Run(b);
  EXPECT_TRUE(host->faceplateCalls.empty());
}

TEST_F(NamePlateCommandsTest, NameFromStringVariable) {
  ReadyPlate();
  ScriptAssembler a;
  a.StrSetText(3, "Cid|x");
  NameString(a, 3, true);
  EXPECT_EQ(Run(a), 1);
  EXPECT_EQ(plate->fields().speakerName, "Cid");
  EXPECT_EQ(plate->fields().nameLineRest, "x");

  script().globals()[4] = 64 + 3;  // a variable's value: its low six bits
  script().stringVariable(3).Set("Dee");
  ScriptAssembler b;
  NameString(b, Global(4), false);
  EXPECT_EQ(Run(b), 1);
  EXPECT_EQ(plate->fields().speakerName, "Dee");

  ScriptAssembler c;
  NameString(c, 64, true);  // a direct number past the last string variable
  EXPECT_EQ(Run(c), kScriptError);
  EXPECT_EQ(host->scriptHost.boxes.size(), 1u);
}

TEST_F(NamePlateCommandsTest, ClearAndTurnOff) {
  // Turning off a plate that is not on: result 0, still off.
  ScriptAssembler off;
  off.Begin(106, 8, 1);
  EXPECT_EQ(Run(off), 0);
  EXPECT_FALSE(plate->NamePlateEnabled());

  ReadyPlate();
  script().switches().faceplateFollowsName = 1;
  ScriptAssembler named;
  NameInline(named, "Ann");
  Run(named);
  ScriptAssembler a;
  a.Begin(106, 8, 0);
  EXPECT_EQ(Run(a), 1);
  EXPECT_EQ(plate->fields().speakerName, "");
  EXPECT_EQ(host->faceplateCalls, (std::vector<std::pair<bool, bool>>{{false, false}}));

  ScriptAssembler b;
  b.Begin(106, 8, 1);
  host->presents.clear();
  EXPECT_EQ(Run(b), 1);
  EXPECT_FALSE(plate->NamePlateEnabled());
  // The emptied plate, then the rectangle once more without it: the plate
  // leaves the screen at once.
  EXPECT_EQ(host->presents, (std::vector<TRect>{plate->fields().namePlateRect, plate->fields().namePlateRect}));
  ScriptAssembler c;
  c.Begin(106, 8, 1);
  EXPECT_EQ(Run(c), 0);
  ScriptAssembler d;
  d.Begin(106, 8, 7);  // no such sub-op
  EXPECT_EQ(Run(d), 0);
  // A later set-up command turns the plate on again.
  ScriptAssembler e;
  PlateColours(e, 255, {0, 0, 0}, {0, 0, 0});
  Run(e);
  EXPECT_TRUE(plate->NamePlateEnabled());
}

// --- Infoplate ------------------------------------------------------------------

class InfoPlateCommandsTest : public NamePlateCommandsTest {
 protected:
  void SetUp() override {
    NamePlateCommandsTest::SetUp();
    host->LoadInfoPlate(3, 50, 60, 40, 20, 0);  // 3 pages at (50, 60), page 0 shown
  }
  text::InfoPlateLabel& label(int n) { return plate->labels()[static_cast<size_t>(n)]; }
};

TEST_F(InfoPlateCommandsTest, LabelNumbersAndTexts) {
  ScriptAssembler a;
  LabelInline(a, Imm(17), std::string(60, 't'));  // label 1, 47 bytes kept
  a.Set(Global(1), 5);
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(label(1).text, std::string(47, 't'));
  EXPECT_EQ(script().globals()[1], 5);

  ScriptAssembler b;
  b.Begin(107, 14, 4).value16(8, Imm(2), 6, 0).value16(12, Imm(0xFFFB), 6, 1);  // -5
  script().globals()[9] = 123456;
  b.Begin(107, 14, 4).value16(8, Var(Global(9)), 6, 0).value16(12, Var(Global(9)), 6, 1);  // label 123456 & 15 = 0
  EXPECT_EQ(Run(b), 0);
  EXPECT_EQ(label(2).text, "-5");
  EXPECT_EQ(label(0).text, "123456");

  ScriptAssembler c;
  c.StrSetText(5, "from a string");
  c.Begin(107, 12, 3).value16(8, Imm(3), 6, 0).u8(6, 1 | 2).be16(10, 5);
  c.Begin(107, 10, 5).value16(8, Imm(18), 6, 0);  // clears label 2
  EXPECT_EQ(Run(c), 0);
  EXPECT_EQ(label(3).text, "from a string");
  EXPECT_EQ(label(2).text, "");
}

TEST_F(InfoPlateCommandsTest, PlaceFontPageAndColour) {
  ScriptAssembler a;
  LabelPlace(a, Imm(4), 5, -3, 30, 16);
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(label(4).placement, Rect(55, 57, 85, 73));
  EXPECT_EQ(label(4).shown, 0);  // no font size yet

  ScriptAssembler b;
  LabelFont(b, 4, 0x5, 6, 18, 1);
  EXPECT_EQ(Run(b), 0);
  EXPECT_EQ(label(4).style, 0x5);
  EXPECT_EQ(label(4).fontIndex, 6);
  EXPECT_EQ(label(4).sizePx, 18);
  EXPECT_EQ(label(4).align, 1);
  EXPECT_EQ(label(4).shown, 1);  // width and height were set

  // Placing again keeps it shown (its size is set); a font for a label
  // without a place does not show it.
  ScriptAssembler c;
  LabelPlace(c, Imm(4), 0, 0, 10, 10);
  LabelFont(c, 5, 0, 0, 16, 0);
  Run(c);
  EXPECT_EQ(label(4).shown, 1);
  EXPECT_EQ(label(5).shown, 0);

  ScriptAssembler d;
  LabelPage(d, 4, 2);
  LabelPage(d, 5, 3);  // page 3 of 3: refused
  d.Begin(107, 16, 14).value16(8, Imm(4), 6, 0).value16(10, Imm(0x1FF), 6, 1).value16(12, Imm(0x10), 6, 2)
      .value16(14, Imm(0x20), 6, 3);
  Run(d);
  EXPECT_EQ(label(4).page, 2);
  EXPECT_EQ(label(5).page, 255);
  EXPECT_EQ(label(4).colour, 0xFF2010FFu);
}

TEST_F(InfoPlateCommandsTest, AutoRedrawShowsLabelChangesOnTheCurrentPage) {
  ScriptAssembler setup;
  LabelPage(setup, 0, 0);
  LabelPage(setup, 1, 1);
  Run(setup);
  // Auto redraw off: changes are not presented.
  ScriptAssembler off;
  LabelInline(off, Imm(0), "x");
  EXPECT_EQ(Run(off), 0);
  EXPECT_TRUE(host->presents.empty());
  // On: a label on the current page presents the plate; another does not.
  ScriptAssembler on;
  AutoRedraw(on, true);
  EXPECT_EQ(Run(on), 0);
  EXPECT_EQ(script().GetSystemVariable(0xC035), 1);
  ScriptAssembler current;
  LabelInline(current, Imm(0), "y");
  EXPECT_EQ(Run(current), 1);
  EXPECT_EQ(host->presents, std::vector<TRect>{Rect(50, 60, 90, 80)});
  ScriptAssembler other;
  LabelInline(other, Imm(1), "z");
  EXPECT_EQ(Run(other), 0);
  EXPECT_EQ(host->presents.size(), 1u);
  // A hidden window presents nothing but the change still ends the pass.
  host->windowVisible = false;
  ScriptAssembler hidden;
  LabelPlace(hidden, Imm(0), 1, 1, 8, 8);
  EXPECT_EQ(Run(hidden), 1);
  EXPECT_EQ(host->presents.size(), 1u);
  // Sub-op 1 presents on demand.
  host->windowVisible = true;
  ScriptAssembler redraw;
  redraw.Begin(107, 8, 1);
  EXPECT_EQ(Run(redraw), 1);
  EXPECT_EQ(host->presents.size(), 2u);
}

TEST_F(InfoPlateCommandsTest, PlatePageShowAndClear) {
  ScriptAssembler refused;
  refused.Begin(107, 12, 6).u8(7, 1).be16(10, 3);  // page 3 of 3
  EXPECT_EQ(Run(refused), 0);
  EXPECT_EQ(host->infoPlate.cell, 0);

  ScriptAssembler page;
  page.Begin(107, 12, 6).u8(7, 1).be16(10, 2);
  EXPECT_EQ(Run(page), 0);  // no auto redraw
  EXPECT_EQ(host->infoPlate.cell, 2);
  EXPECT_EQ(host->infoPlate.source, Rect(0, 40, 40, 60));
  EXPECT_TRUE(host->presents.empty());
  script().globals()[2] = 1;
  ScriptAssembler pageVar;
  AutoRedraw(pageVar, true);
  pageVar.Begin(107, 12, 6).be16(10, Global(2));  // from a variable
  EXPECT_EQ(Run(pageVar), 1);
  EXPECT_EQ(host->infoPlate.cell, 1);
  EXPECT_EQ(host->presents.size(), 1u);

  ScriptAssembler hide;
  hide.Begin(107, 8, 7).u8(7, 1);
  EXPECT_EQ(Run(hide), 0);  // hiding does not redraw
  EXPECT_FALSE(host->infoPlate.shown);
  ScriptAssembler show;
  show.Begin(107, 8, 7).u8(7, 0);
  EXPECT_EQ(Run(show), 1);
  EXPECT_TRUE(host->infoPlate.shown);

  label(7).text = "q";
  label(7).page = 1;
  ScriptAssembler clear;
  clear.Begin(107, 8, 9);
  EXPECT_EQ(Run(clear), 1);
  EXPECT_EQ(host->frees, 1);
  EXPECT_EQ(label(7), text::InfoPlateLabel{});
  ScriptAssembler again;
  again.Begin(107, 8, 9);
  EXPECT_EQ(Run(again), 0);  // no picture any more

  for (uint8_t sub : {0, 8, 15, 200}) {
    ScriptAssembler nothing;
    nothing.Begin(107, 8, sub);
    EXPECT_EQ(Run(nothing), 0) << int(sub);
  }
}

}  // namespace
}  // namespace zuk::testing
