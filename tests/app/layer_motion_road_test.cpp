// The layer motion of opcode 69 through the main form's idle pass on the
// fake clock: the scene loads a background and a 200 x 100 character at
// (100, 300) of character layer A, then runs the case's commands and sets
// a marker. The test runs the passes itself, moving the clock between
// them, and reads the layer's place on the stage, its saved place, the
// script's wait and the window's presents.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "app/engine_main_form.h"
#include "lagtool/bmp_writer.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "scriptasm/script_assembler.h"

namespace zuk {
namespace {

using namespace scriptasm;

constexpr int kBaseX = 100, kBaseY = 300;

Picture Solid24(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  Picture p;
  p.width = w;
  p.height = h;
  p.bitsPerPixel = 24;
  p.stride = static_cast<size_t>(w) * 3;
  for (int i = 0; i < w * h; ++i) p.pixels.insert(p.pixels.end(), {b, g, r});
  return p;
}

// Opcode 69: set-up forms (2 start and wait, 3 prepare, 5 start and run on)
// with immediate operands; the query; the finish or cancel.
void Motion(ScriptAssembler& a, uint8_t op, uint8_t selector, int16_t dx, int16_t dy, uint16_t time, uint8_t type,
            bool preset = false) {
  a.Begin(69, 16, static_cast<uint8_t>(selector << 4 | op))
      .u8(6, preset ? 0x80 | 4 : 7)
      .be16(8, time)
      .u8(10, type)
      .be16(12, static_cast<uint16_t>(dx))
      .be16(14, static_cast<uint16_t>(dy));
}
void MotionQuery(ScriptAssembler& a, uint16_t dest) { a.Begin(69, 8, 6).be16(6, dest); }
void MotionEnd(ScriptAssembler& a, uint16_t operand) { a.Begin(69, 8, 7).be16(6, operand); }

class LayerMotionRoad : public ::testing::Test {
 protected:
  files::PrivateTempFolder dir{"zukmotion"};
  platform::FakePlatform fake{{640, 480}};
  EngineProcessState process;
  std::unique_ptr<TEngineMainForm> form;
  uint32_t start = 0;  // the clock at the pass that ran the motion command

  // Writes the game with `commands` after the scene's set-up and starts it;
  // the first passes run up to the first motion command.
  void Start(const std::function<void(ScriptAssembler&)>& commands) {
    tools::GameTree tree = tools::SampleGame({.gameInit = false});
    tree.files.push_back({kKindImage, "bg.bmp", lagtool::WriteBmp(Solid24(640, 480, 80, 40, 20))});
    tree.files.push_back({kKindImage, "chara.bmp", lagtool::WriteBmp(Solid24(200, 100, 0, 255, 255))});
    OneBitMask opaque;  // all black: every pixel of the character shows
    opaque.width = 200;
    opaque.height = 100;
    opaque.stride = 25;
    opaque.bits.assign(25 * 100, 0);
    tree.files.push_back({kKindImage, "chara_m.bmp", lagtool::WriteMaskBmp(opaque)});
    ScriptAssembler boot;
    boot.CallScript("Scene");
    boot.EndPlay();
    tree.files.push_back({kKindScript, "GameInit.bsd", boot.Finish()});
    ScriptAssembler a;
    for (auto [kind, name] : {std::pair{1, "bg.bmp"}, std::pair{5, "chara.bmp"}}) {
      auto c = a.Begin(48, 16);
      c.u8(6, static_cast<uint8_t>(kind)).be32(8, kKindImage);
      c.u8(7, static_cast<uint8_t>(a.InlineText(name)));
    }
    a.Set(0xE02B, kBaseX);  // layer A's left and top
    a.Set(0xE02C, kBaseY);
    a.Begin(49, 12).u8(6, 0);  // shown at once
    commands(a);
    a.Set(Global(5), 1);
    const int loop = a.Here();
    a.WaitTimed(Global(1), Imm(1));
    a.Jump(loop);
    tree.files.push_back({kKindScript, "Scene.bsd", a.Finish()});
    const std::string root = dir.path() + "/g";
    std::string error;
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    ASSERT_TRUE(tools::WriteLooseTree(tree, root, DefaultFormatKeys(), &error)) << error;
    fake.platform().instanceLockFolder = dir.path();
    form = std::make_unique<TEngineMainForm>(fake.platform(), process,
                                             EngineStart{ParseCommandLine({"/d", root}), root, dir.path() + "/Documents"});
    form->FormShow();
    ASSERT_FALSE(form->closed());
    // The scene runs to its first motion command.
    for (int i = 0; i < 5 && !form->script().layerMotion().run; ++i) Pass();
    ASSERT_TRUE(form->script().layerMotion().run);
    start = fake.clock.Now();
    for (const auto& box : fake.dialogs.shown()) ADD_FAILURE() << box.text;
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
  TRect LayerA() { return form->stage()->stage().rects().layerADest; }
  const PictureLayerRecord& SavedA() { return form->stage()->commands().records().layerA; }
  int32_t G(uint16_t n) { return form->script().globals()[n]; }
};

TEST_F(LayerMotionRoad, AHoldKeepsTheLayerStillWithoutPresentsThenJumpsToItsEnd) {
  Start([](ScriptAssembler& a) { Motion(a, 2, 1, 50, 20, 3, 1); });
  ASSERT_EQ(form->script().waitState(), WaitLayerMotion);
  fake.window.ClearPresents();
  for (uint32_t t = 60; t <= 300; t += 60) {
    PassAt(t);
    EXPECT_EQ(LayerA().Left, kBaseX) << t;
    EXPECT_EQ(form->script().waitState(), WaitLayerMotion) << t;
  }
  EXPECT_TRUE(fake.window.presents().empty());
  EXPECT_EQ(G(5), 0);
  PassAt(360);
  EXPECT_EQ(LayerA(), Bounds(kBaseX + 50, kBaseY + 20, 200, 100));
  EXPECT_FALSE(fake.window.presents().empty());
  EXPECT_EQ(fake.window.PixelAt(kBaseX + 50 + 199, kBaseY + 20), 0xFFFF00u);  // the character at its new place
  EXPECT_EQ(form->script().waitState(), 0);
  Pass();
  EXPECT_EQ(G(5), 1);
}

TEST_F(LayerMotionRoad, AStraightMoveOverASecondAndItsSavedPlace) {
  Start([](ScriptAssembler& a) { Motion(a, 2, 1, 100, 0, 10, 2); });
  EXPECT_EQ(form->script().layerMotion().channels[1].speed, 128);
  for (uint32_t t = 100; t < 1000; t += 100) {
    PassAt(t);
    // About a pixel every 10 ms; the saved place follows every step.
    EXPECT_NEAR(LayerA().Left, kBaseX + static_cast<int>(t) / 10, 1) << t;
    EXPECT_EQ(SavedA().x, LayerA().Left) << t;
    EXPECT_EQ(SavedA().y, kBaseY) << t;
    EXPECT_EQ(form->script().waitState(), WaitLayerMotion) << t;
  }
  PassAt(1000);
  EXPECT_EQ(LayerA().Left, kBaseX + 100);
  EXPECT_EQ(LayerA().Width(), 200);
  EXPECT_EQ(SavedA().x, kBaseX + 100);
  EXPECT_EQ(form->script().waitState(), 0);  // ended in the pass that ended the motion
  EXPECT_FALSE(form->script().layerMotion().run);
}

TEST_F(LayerMotionRoad, PassesCloserThan60MsApartDoNotStep) {
  Start([](ScriptAssembler& a) { Motion(a, 2, 1, 100, 0, 10, 2); });
  PassAt(100);
  const TRect first = LayerA();
  fake.window.ClearPresents();
  PassAt(159);
  EXPECT_EQ(LayerA(), first);
  EXPECT_TRUE(fake.window.presents().empty());
  PassAt(160);
  EXPECT_EQ(LayerA().Left, kBaseX + 16);
}

TEST_F(LayerMotionRoad, FinishingPutsEveryLayerAtItsEndAndEndsTheWait) {
  Start([](ScriptAssembler& a) {
    Motion(a, 5, 8, 300, -40, 30, 2);  // all three layers, run on
    MotionEnd(a, 0);
  });
  const TRect background = form->stage()->stage().rects().backgroundDest;
  PassAt(100);  // runs the finish; its step ends every channel
  EXPECT_EQ(LayerA().Left, kBaseX + 300);
  EXPECT_EQ(LayerA().Top, kBaseY - 40);
  EXPECT_EQ(form->stage()->stage().rects().backgroundDest.Left, background.Left + 300);
  EXPECT_EQ(form->script().waitState(), 0);
  Pass();
  EXPECT_EQ(G(5), 1);
}

TEST_F(LayerMotionRoad, CancellingLeavesTheLayersWhereTheyAre) {
  Start([](ScriptAssembler& a) {
    Motion(a, 5, 1, 300, 0, 30, 2);
    a.Nop();
    a.Nop();
    MotionEnd(a, 1);
    MotionQuery(a, Global(6));
  });
  form->script().globals()[6] = 7;
  PassAt(100);
  PassAt(200);
  const TRect there = LayerA();
  EXPECT_GT(there.Left, kBaseX);
  PassAt(300);  // the cancel
  PassAt(400);
  PassAt(500);
  EXPECT_EQ(LayerA(), there);
  EXPECT_EQ(G(6), 0);
  EXPECT_EQ(G(5), 1);
}

TEST_F(LayerMotionRoad, RunOnRunsOneCommandAPassUntilTheEnd) {
  Start([](ScriptAssembler& a) {
    Motion(a, 5, 1, 50, 0, 5, 2);
    for (int i = 0; i < 10; ++i) a.ArithInPlace(Global(7), 0, Imm(1));
    MotionQuery(a, Global(8));
  });
  form->script().globals()[8] = 7;
  for (uint32_t t = 100; t < 500; t += 100) {
    PassAt(t);
    EXPECT_EQ(G(7), static_cast<int32_t>(t / 100)) << t;
  }
  PassAt(500);  // the fifth command, then the step that ends the motion
  EXPECT_EQ(G(7), 5);
  EXPECT_FALSE(form->script().layerMotion().runOn);
  Pass();
  EXPECT_EQ(G(7), 10);
  EXPECT_EQ(G(8), 0);
  EXPECT_EQ(G(5), 1);
}

TEST_F(LayerMotionRoad, APresetMovesByTheLayersRealPlaceAndSize) {
  Start([](ScriptAssembler& a) { Motion(a, 2, 1, 8, 0, 5, 2, true); });  // preset 8: off the right edge
  EXPECT_EQ(form->script().layerMotion().channels[1].dx, 640 - kBaseX);
  for (uint32_t t = 100; t <= 600; t += 100) PassAt(t);
  EXPECT_EQ(LayerA().Left, 640);
  EXPECT_EQ(form->script().waitState(), 0);
}

TEST_F(LayerMotionRoad, AGameSavedMidMotionLoadsWithTheLayerAtTheSavedPlace) {
  Start([](ScriptAssembler& a) { Motion(a, 2, 1, 100, 0, 10, 2); });
  PassAt(300);
  const int x = LayerA().Left;
  ASSERT_GT(x, kBaseX);
  ASSERT_NE(form->saveData(), nullptr);
  ASSERT_TRUE(form->saveData()->SaveSlot(1, false));
  PassAt(1000);
  ASSERT_EQ(LayerA().Left, kBaseX + 100);
  form->saveData()->LoadSlot(1, PackFileRef::OfKind(kKindScript), std::nullopt);
  EXPECT_EQ(LayerA().Left, x);
  EXPECT_EQ(LayerA().Top, kBaseY);
}

}  // namespace
}  // namespace zuk
