#include <climits>

#include "script_fixture.h"

namespace zuk::testing {
namespace {

using namespace scriptasm;

class LayerHost : public RecordingHost {
 public:
  LayerGeometry OverlayLayer(int layer) override { return {10 * layer, 20, 100, 50}; }
  int32_t ReadHostVariable(uint16_t code) override { return code == 0xC007 ? 640 : code == 0xC008 ? 480 : -1; }
};

class LayerMotionTest : public ::testing::Test {
 protected:
  LayerHost host;
  MemoryScriptData data;
  ZUKScript script{host.hosts(), data};

  void Load(ScriptAssembler& a) {
    data.Put(kKindScript, "Main.bsd", a.Finish());
    ASSERT_TRUE(script.LoadScript(PackFileRef::OfKind(1), "Main", {}, false));
  }
  static void SetUp(ScriptAssembler& a, uint8_t op, uint8_t selector, int16_t dx, int16_t dy, uint16_t time,
                    bool preset = false) {
    a.Begin(69, 16, static_cast<uint8_t>(selector << 4 | op))
        .u8(6, preset ? 0x80 | 4 : 7)
        .be16(8, time)
        .u8(10, 2)
        .be16(12, static_cast<uint16_t>(dx))
        .be16(14, static_cast<uint16_t>(dy));
  }
};

TEST_F(LayerMotionTest, SetUpComputesSpeedAndFactors) {
  ScriptAssembler a;
  SetUp(a, 3, 0, 30, 40, 5);        // prepare layer 0: distance 50
  SetUp(a, 3, 9, 0, 0, 5);          // layers 1 and 2 do not move
  a.Begin(69, 8, 0);                // start and wait
  Load(a);
  script.RunScript();
  const LayerMotionChannel& c = script.layerMotion().channels[0];
  EXPECT_TRUE(c.active);
  EXPECT_EQ(c.distance, 6400);
  EXPECT_EQ(c.speed, 128);  // 6400 / 50
  EXPECT_EQ(c.factorX, 30 * 16384 / 6400);
  EXPECT_EQ(c.startLeft, 0);
  EXPECT_FALSE(script.layerMotion().channels[1].active);
  EXPECT_EQ(script.waitState(), WaitLayerMotion);
  EXPECT_TRUE(script.layerMotion().run);
}

TEST(LayerMotionSetUp, APathBeyond32BitsIsHeldAtTheLargest) {
  // Offsets from variables may be any 32-bit values; the path length in
  // 1/128 pixels then exceeds 32 bits and must not wrap.
  LayerMotionChannel c;
  SetUpLayerChannel(c, LayerGeometry{0, 0, 10, 10}, 5, 0, INT32_MAX, INT32_MAX);
  EXPECT_TRUE(c.active);
  EXPECT_EQ(c.distance, INT32_MAX);
  EXPECT_GT(c.factorX, 0);
}

TEST_F(LayerMotionTest, NothingToMoveGoesOn) {
  ScriptAssembler a;
  SetUp(a, 2, 8, 0, 0, 5);
  a.Set(Global(0), 1);
  a.EndPlay();
  Load(a);
  script.RunScript();
  EXPECT_EQ(script.globals()[0], 1);
}

TEST_F(LayerMotionTest, PresetAndConcurrentRunOn) {
  ScriptAssembler a;
  SetUp(a, 5, 1, 3, 0, 0, true);  // layer 1 to the centre, concurrently
  a.Set(Global(0), 1);
  a.Set(Global(1), 1);
  a.Wait(9);  // clears the run-on flag
  a.Wait(3);
  Load(a);
  script.RunScript();
  const LayerMotionChannel& c = script.layerMotion().channels[1];
  EXPECT_EQ(c.dx, (640 - 100) / 2 - 10);
  EXPECT_EQ(c.dy, 0);
  EXPECT_EQ(c.duration, c.distance / 10);
  EXPECT_TRUE(script.layerMotion().runOn);
  EXPECT_EQ(script.globals()[0], 0);  // one command per pass while the layers run on
  script.RunScript();
  EXPECT_EQ(script.globals()[0], 1);
  EXPECT_EQ(script.globals()[1], 0);
  script.RunScript();
  script.RunScript();  // the wait-9 command: run-on off, the pending state stays
  EXPECT_FALSE(script.layerMotion().runOn);
}

TEST(LayerPresets, Table) {
  const LayerGeometry l{50, 60, 100, 40};
  struct Case {
    int preset;
    int32_t dx, dy;
  } cases[] = {{1, 110 - 50, 0},  {4, 110 - 50, 220 - 60}, {7, -150, 0}, {10, 0, 420}, {18, 490, 380}, {15, -50, -60}};
  for (const auto& c : cases) {
    int32_t dx, dy;
    ASSERT_TRUE(LayerPresetDisplacement(c.preset, l, 640, 480, &dx, &dy));
    EXPECT_EQ(dx, c.dx) << c.preset;
    EXPECT_EQ(dy, c.dy) << c.preset;
  }
  int32_t dx, dy;
  EXPECT_FALSE(LayerPresetDisplacement(19, l, 640, 480, &dx, &dy));
}

}  // namespace
}  // namespace zuk::testing

namespace zuk::testing {
namespace {

class PlacingHost : public LayerHost {
 public:
  std::vector<std::array<int32_t, 3>> moves;
  void MoveOverlayLayer(int layer, int32_t left, int32_t top) override { moves.push_back({layer, left, top}); }
};

TEST(LayerPositions, CentresBottomsAndCornersFromSystemVariables) {
  PlacingHost host;
  MemoryScriptData data;
  ZUKScript script(host.hosts(), data);
  struct Case {
    uint16_t code;
    int32_t value;
    std::array<int32_t, 3> move;  // layer, left, top; layer -1: no move
  } cases[] = {
      {0xE025, 320, {0, 270, 20}},      // centre x 320 of a 100-wide layer
      {0xE026, 30000, {0, 0, 215}},     // outside: centred on the 480-high display
      {0xE02A, 10, {1, 10, 480 - 10 - 50}},  // bottom edge 10 above the display's bottom
      {0xE02A, -20000, {1, 10, 430}},   // outside: bottom edge on the reference height
      {0xE02F, 7, {2, 7, 20}},
      {0xE030, 20000, {-1, 0, 0}},      // outside: ignored
  };
  for (const auto& c : cases) {
    host.moves.clear();
    script.SetScriptVariable(c.code, c.value);
    if (c.move[0] < 0) {
      EXPECT_TRUE(host.moves.empty()) << std::hex << c.code;
    } else {
      ASSERT_EQ(host.moves.size(), 1u) << std::hex << c.code;
      EXPECT_EQ(host.moves[0], c.move) << std::hex << c.code;
    }
  }
  script.SetScriptVariable(0xE023, 400);
  host.moves.clear();
  script.SetScriptVariable(0xE02E, 0);
  EXPECT_EQ(host.moves[0], (std::array<int32_t, 3>{2, 20, 350}));
}

}  // namespace
}  // namespace zuk::testing
