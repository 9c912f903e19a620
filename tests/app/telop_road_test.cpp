// The telop strip of opcode 78 through the main form on the fake clock: the
// scene shows a background, asks whether a strip runs, runs the case's
// commands, asks again, and then polls sub-op 3 once a pass until the strip
// has stopped (finishing it once global 9 is set), and sets a marker. The
// test runs the passes itself, moving the clock between them, and reads the
// window's pixels, the host variables, the overlay mask and the dialogs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "app/engine_main_form.h"
#include "lagtool/bmp_writer.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "scriptasm/script_assembler.h"
#include "text/telop_fixture.h"

namespace zuk {
namespace {

using namespace scriptasm;
using text::testing::LineStrip;
using text::testing::TelopLineColour;

// The window: 200 x 100 at (100, 50) of a 640 x 480 stage.
constexpr int kX = 100, kY = 50, kW = 200, kH = 100;
constexpr uint32_t kBackground = 0x142850;  // red 0x14, green 0x28, blue 0x50

Picture Solid24(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  Picture p;
  p.width = w;
  p.height = h;
  p.bitsPerPixel = 24;
  p.stride = static_cast<size_t>(w) * 3;
  for (int i = 0; i < w * h; ++i) p.pixels.insert(p.pixels.end(), {b, g, r});
  return p;
}

// Opcode 78/0 with the six values immediate unless given as variables.
void StartTelop(ScriptAssembler& a, std::string_view name, Val x, Val y, Val w, Val h, Val extra, Val duration) {
  auto c = a.Begin(78, 24, 0);
  c.value16(6, x, 18, 2).value16(8, y, 18, 3).value16(10, w, 18, 4).value16(12, h, 18, 5);
  c.value16(14, extra, 18, 1).value16(16, duration, 18, 0).be32(20, kKindAlphaLine);
  c.u8(19, static_cast<uint8_t>(a.InlineText(name)));
}
void TelopRunning(ScriptAssembler& a, uint16_t dest) { a.Begin(78, 8, 3).be16(6, dest); }

uint32_t Line(uint32_t n) { return TelopLineColour(n) & 0xFFFFFF; }

// The window's strip over a second, one that is not there, one of no time.
void StartCredits(ScriptAssembler& a) {
  StartTelop(a, "credits", Imm(kX), Imm(kY), Imm(kW), Imm(kH), Imm(0), Imm(10));
}
void StartMissing(ScriptAssembler& a) { StartTelop(a, "none", Imm(kX), Imm(kY), Imm(kW), Imm(kH), Imm(0), Imm(10)); }
void StartNoDuration(ScriptAssembler& a) {
  StartTelop(a, "credits", Imm(kX), Imm(kY), Imm(kW), Imm(kH), Imm(0), Imm(0));
}

class TelopRoad : public ::testing::Test {
 protected:
  files::PrivateTempFolder dir{"zuktelop"};
  platform::FakePlatform fake{{640, 480}};
  EngineProcessState process;
  std::unique_ptr<TEngineMainForm> form;
  uint32_t start = 0;  // the clock at the pass that ran the case's commands
  std::string root;

  // 120 lines of 200 pixels, blocks of 8 lines: T = 120 over a second, D =
  // 0.12 x ms.
  static std::vector<uint8_t> Strip() { return telop::WriteTelop(LineStrip(120, kW, false, false, 3)); }

  // Writes the game with `commands` after the first query and starts it;
  // the first passes run up to the second query (a command that stops the
  // script never gets there).
  void Launch(const std::function<void(ScriptAssembler&)>& commands, bool materialCheck,
              std::vector<uint8_t> strip) {
    tools::GameTree tree = tools::SampleGame({.gameInit = false});
    tree.files.push_back({kKindImage, "bg.bmp", lagtool::WriteBmp(Solid24(640, 480, 0x50, 0x28, 0x14))});
    tree.files.push_back({kKindAlphaLine, "credits.tsf", std::move(strip)});
    ScriptAssembler boot;
    boot.CallScript("Scene");
    boot.EndPlay();
    tree.files.push_back({kKindScript, "GameInit.bsd", boot.Finish()});
    ScriptAssembler a;
    auto bg = a.Begin(48, 16);
    bg.u8(6, 1).be32(8, kKindImage);
    bg.u8(7, static_cast<uint8_t>(a.InlineText("bg.bmp")));
    a.Begin(49, 12).u8(6, 0);  // shown at once
    TelopRunning(a, Global(1));
    commands(a);
    TelopRunning(a, Global(2));
    const int poll = a.Here();
    const int noFinish = a.NewLabel();
    a.CompareJump(kOpJumpEq, Var(Global(9)), Imm(0), noFinish);
    a.Begin(78, 8, 2);
    a.Set(Global(9), 0);
    a.Bind(noFinish);
    TelopRunning(a, Global(3));
    a.Wait(5);  // the pass ends
    a.CompareJump(kOpJumpNe, Var(Global(3)), Imm(0), poll);
    a.Set(Global(5), 1);
    const int rest = a.Here();
    a.Wait(5);
    a.Jump(rest);
    tree.files.push_back({kKindScript, "Scene.bsd", a.Finish()});
    root = dir.path() + "/g";
    std::string error;
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    ASSERT_TRUE(tools::WriteLooseTree(tree, root, DefaultFormatKeys(), &error)) << error;
    fake.platform().instanceLockFolder = dir.path();
    std::vector<std::string> args = {"/d", root};
    if (materialCheck) args.push_back("/MF");
    form = std::make_unique<TEngineMainForm>(fake.platform(), process,
                                             EngineStart{ParseCommandLine(args), root, dir.path() + "/Documents"});
    form->FormShow();
    ASSERT_FALSE(form->closed());
    G(1) = G(2) = G(3) = 7;
    for (int i = 0; i < 5 && G(2) == 7; ++i) Pass();
    start = fake.clock.Now();
  }
  void Start(const std::function<void(ScriptAssembler&)>& commands) {
    Launch(commands, false, Strip());
    ASSERT_NE(G(2), 7) << "the scene did not reach the case's commands";
  }
  bool Pass() {
    bool done = true;
    form->EngineIdle(done);
    return done;
  }
  // One pass at `t` ms after the start.
  void PassAt(uint32_t t) {
    fake.clock.Advance(start + t - fake.clock.Now());
    Pass();
  }
  int32_t& G(uint16_t n) { return form->script().globals()[n]; }
  uint32_t Screen(int windowX, int windowY) { return fake.window.PixelAt(kX + windowX, kY + windowY); }
  std::vector<std::string> Dialogs() {
    std::vector<std::string> texts;
    for (const auto& box : fake.dialogs.shown()) texts.push_back(box.text);
    return texts;
  }
};

TEST_F(TelopRoad, TheStripScrollsThroughThePassesAndItsLastWindowStays) {
  Start(StartCredits);
  EXPECT_EQ(G(1), 0);  // before the start
  EXPECT_EQ(G(2), 1);  // running
  EXPECT_EQ(form->stage()->stage().rects().layerBDest, Bounds(kX, kY, kW, kH));
  EXPECT_TRUE(Dialogs().empty());

  PassAt(500);  // D = 60: window rows 40 to 99 show lines 0 to 59
  EXPECT_EQ(form->ReadHostVariable(0xC03E), 60);
  EXPECT_EQ(form->ReadHostVariable(0xC03F), 120);
  EXPECT_EQ(form->ReadHostVariable(0xC040), 500);
  EXPECT_EQ(G(3), 1);
  EXPECT_EQ(Screen(20, 10), kBackground);  // not reached yet: the ring is transparent
  EXPECT_EQ(Screen(20, 40), Line(0));
  EXPECT_EQ(Screen(150, 90), Line(50));
  EXPECT_EQ(fake.window.PixelAt(kX - 1, kY + 90), kBackground);
  // The overlay mask holds the strip's opacity, not layer B's old mask.
  TBitmap mask(640, 480, TPixelFormat::pf8bit);
  form->stage()->stage().BuildOverlayMask(mask);
  EXPECT_EQ(mask.ScanLine(kY + 90)[kX + 20], 255);
  EXPECT_EQ(mask.ScanLine(kY + 10)[kX + 20], 0);
  EXPECT_EQ(mask.ScanLine(kY + 90)[kX - 1], 0);

  PassAt(1000);  // at its end: lines 20 to 119
  EXPECT_EQ(Screen(0, 0), Line(20));
  EXPECT_EQ(Screen(199, 99), Line(119));
  Pass();  // the poll sees it stopped
  EXPECT_EQ(G(3), 0);
  Pass();
  EXPECT_EQ(G(5), 1);
  EXPECT_EQ(form->ReadHostVariable(0xC03E), -1);
  EXPECT_EQ(form->ReadHostVariable(0xC040), -1);
  // Later frames still show the last window, from layer B.
  form->stage()->stage().UpdateScreen(0, 0, 0, TColor{}, false);
  form->stage()->stage().PresentStage(false, form->stage()->stage().displayRect());
  PassAt(3000);
  EXPECT_EQ(Screen(0, 0), Line(20));
  EXPECT_EQ(Screen(100, 50), Line(70));
  EXPECT_EQ(Screen(199, 99), Line(119));
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(TelopRoad, FinishingShowsTheFinalWindowAtOnce) {
  Start(StartCredits);
  PassAt(300);
  EXPECT_EQ(Screen(20, 99), Line(35));  // D = 36
  G(9) = 1;
  PassAt(320);  // 78/2
  EXPECT_EQ(G(3), 0);
  EXPECT_EQ(Screen(0, 0), Line(20));
  EXPECT_EQ(Screen(199, 99), Line(119));
  Pass();
  EXPECT_EQ(G(5), 1);
  PassAt(2000);
  EXPECT_EQ(Screen(0, 0), Line(20));
}

TEST_F(TelopRoad, TheValuesAreUnsigned16Bit) {
  // A width of -1 from a variable is 65535: beyond the paint box, so the
  // window reaches its right edge; a duration of 65546 is 10.
  Start([](ScriptAssembler& a) {
    a.Set(Global(20), -1);
    a.Set(Global(21), 65546);
    StartTelop(a, "credits", Imm(kX), Imm(kY), Var(Global(20)), Imm(kH), Imm(0), Var(Global(21)));
  });
  EXPECT_EQ(G(2), 1);
  EXPECT_EQ(form->stage()->stage().rects().layerBDest, Bounds(kX, kY, 640 - kX, kH));
  PassAt(500);
  EXPECT_EQ(form->ReadHostVariable(0xC03E), 60);
  PassAt(1000);
  Pass();
  Pass();
  EXPECT_EQ(G(5), 1);
}

struct FailureCase {
  const char* what;
  bool materialCheck;
  void (*commands)(ScriptAssembler&);
  void (*damage)(std::vector<uint8_t>&);
  const char* dialog;  // null: none
};


class TelopRoadFailure : public TelopRoad, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TelopRoadFailure, ShowsItsMessageAndStopsTheScriptOrIsListed) {
  const FailureCase& c = GetParam();
  std::vector<uint8_t> strip = Strip();
  if (c.damage) c.damage(strip);
  Launch(c.commands, c.materialCheck, strip);
  EXPECT_FALSE(form->telop()->player().running());
  if (!c.dialog) {
    // Listed, and play goes on with nothing running.
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_EQ(G(2), 0);
    PassAt(100);
    EXPECT_EQ(G(5), 1);
    const auto list = files::ReadWholeFile(root + "/" + kMaterialReportName);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(std::string(list->begin(), list->end()), "TELOP:\tnone.tsf\r\n");
  } else {
    // Result 3: the script stops at the command.
    EXPECT_EQ(Dialogs(), std::vector<std::string>{c.dialog});
    PassAt(100);
    EXPECT_EQ(G(2), 7);
    EXPECT_EQ(G(5), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelopRoadFailure,
    ::testing::Values(FailureCase{"MissingWithMaterialChecking", true, StartMissing, nullptr, nullptr},
                      FailureCase{"MissingWithoutMaterialChecking", false, StartMissing, nullptr, kTelopMsgNotFound},
                      FailureCase{"ZeroDuration", false, StartNoDuration, nullptr, kTelopMsgBadParameters},
                      FailureCase{"BadHeader", false, StartCredits, [](std::vector<uint8_t>& f) { f[5] = 1; },
                                  kTelopMsgError}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace zuk
