// Opcode 66 through the interpreter on a stage of fakes: the records it
// prepares, the layers a run animates, and the layers' places that the
// motion commands read and set.
#include <gtest/gtest.h>

#include "commands/overlay_layers.h"
#include "scriptasm/script_assembler.h"
#include "scripthost/quiet_script_hosts.h"
#include "stage/stage_fixture.h"
#include "support/run_script.h"

namespace zuk::testing {
namespace {

using scriptasm::Global;
using scriptasm::ScriptAssembler;

// Sub-op 1 (start and end) or 2 (end only): the long form with eight
// values, the short one with four; every operand immediate.
void SetAnimation(ScriptAssembler& a, uint8_t byte5, uint8_t selector, int16_t phase, std::vector<int16_t> values) {
  // The number of values picks the form. Any count other than eight takes the short layout, so
  // callers pass exactly four or eight.
  const bool longForm = values.size() == 8;
  // Twelve leading bytes plus two per value: 12 + 16 = 28 for eight values, 12 + 8 = 20 for four.
  auto c = a.Begin(66, longForm ? 28 : 20, byte5);
  // Byte 6 has one immediate bit per value, from bit 0 for the value at 12 (0xFF for eight, 0x0F
  // for four). Byte 7 bit 0 does the same for the phase at 10. A clear bit makes the operand a
  // variable number, as OperandsFromVariables uses it.
  c.u8(6, longForm ? 0xFF : 0x0F).u8(7, 1).u8(9, selector).be16(10, static_cast<uint16_t>(phase));
  for (size_t i = 0; i < values.size(); ++i) c.be16(12 + 2 * i, static_cast<uint16_t>(values[i]));
}
void RunAnimation(ScriptAssembler& a, uint8_t selector, int16_t duration) {
  a.Begin(66, 12, 0x10).u8(6, 1).u8(7, selector).be16(10, static_cast<uint16_t>(duration));
}

// The expected content of a slot that a command has filled. An untouched slot is a default
// LayerMotion, whose prepared flag is clear.
LayerMotion Record(uint16_t phase, std::array<int16_t, 8> values) {
  LayerMotion m;
  m.prepared = true;
  m.phase = phase;
  m.values = values;
  return m;
}

// The members are built in declaration order, so host and data must stay ahead of the script that
// takes them.
class LayerAnimationCommands : public StageFixture {
 protected:
  scripthost::QuietScriptHosts host;
  MemoryScriptData data;
  ZUKScript script{host.hosts(), data};
  PictureSceneRecords records;
  std::unique_ptr<OverlayLayers> layers;

  void SetUp() override {
    StageFixture::SetUp();
    layers = std::make_unique<OverlayLayers>(script, *stage, records);
    layers->Install();
    // Three different pictures, each over the whole display.
    SetBackground(200, 0, 0);
    // One-pixel vertical stripes: even columns blue, odd columns red. A sideways shift by an odd
    // count swaps the colours, which one pixel is enough to show; an even shift would look like no
    // change.
    for (int x = 0; x < W; x += 2) background.FillRect(TRect{x, 0, x + 1, H}, RGBColor(0, 0, 200));
    layerA = background;
    layerB = background;
    layerAMask = TBitmap(W, H, TPixelFormat::pf8bit);
    layerBMask = TBitmap(W, H, TPixelFormat::pf8bit);
    layerAMask.FillRect(layerAMask.BoundsRect(), RGBColor(255, 255, 255));
    layerBMask.FillRect(layerBMask.BoundsRect(), RGBColor(255, 255, 255));
    StageRects& r = stage->rects();
    r.layerADest = r.layerASource = r.layerBDest = r.layerBSource = stage->displayRect();
  }
  // The ASSERT in here ends only this helper, not the calling test, so the checks after a failed
  // run still execute.
  void Run(ScriptAssembler& a) {
    bool ended = false;
    ASSERT_GE(testing_support::RunScriptToEnd(script, data, ended, a), 0);
  }
};

TEST_F(LayerAnimationCommands, PreparedRecords) {
  struct Case {
    const char* what;
    uint8_t byte5, selector;
    int16_t phase;
    std::vector<int16_t> values;
    // Slots 0 to 2 are the start records of the background, layer 1 and layer 2; slots 3 to 5 are
    // their end records in the same order.
    std::array<LayerMotion, 6> want;
  };
  const LayerMotion none{};
  // The limits are 400 for the first two values of each group of four and 200 for the last two,
  // with either sign. The phase operand -1 is stored as 0xFFFF and comes out as the upper limit
  // 1000, not as 0.
  const LayerMotion clamped = Record(1000, {400, -400, 200, -200, 400, -400, 200, -200});
  // The short form's four values fill both halves of the record.
  const LayerMotion shortForm = Record(500, {1, 2, 3, 4, 1, 2, 3, 4});
  const Case cases[] = {
      {"high nibble 0", 0x05, 0, 10, {1, 2, 3, 4}, {none, none, none, none, none, none}},
      {"clamped, start and end", 0x11, 0, -1, {900, -900, 300, -300, 900, -900, 300, -300},
       {clamped, none, none, clamped, none, none}},
      {"short form, end only", 0x12, 9, 500, {1, 2, 3, 4}, {none, none, none, none, shortForm, shortForm}},
      {"all three", 0x11, 8, 500, {1, 2, 3, 4}, {shortForm, shortForm, shortForm, shortForm, shortForm, shortForm}},
      {"no such selector", 0x11, 3, 500, {1, 2, 3, 4}, {none, none, none, none, none, none}},
      {"no such sub-op", 0x13, 8, 500, {1, 2, 3, 4}, {none, none, none, none, none, none}},
  };
  for (const Case& c : cases) {
    // The records outlive a script run, so without this reset a slot filled by one case would show
    // up in the next.
    script.layerAnimation() = {};
    ScriptAssembler a;
    SetAnimation(a, c.byte5, c.selector, c.phase, c.values);
    Run(a);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(script.layerAnimation()[i], c.want[i]) << c.what << " slot " << i;
  }
}

TEST_F(LayerAnimationCommands, OperandsFromVariables) {
  ScriptAssembler a;
  a.Set(Global(3), 700);
  a.Set(Global(4), -250);
  auto c = a.Begin(66, 20, 0x11);
  // Bits 1 to 3 of byte 6 mark 5, 6 and 7 as immediate. Bit 0 and byte 7 are clear, so the value
  // at 12 and the phase at 10 are read from globals 4 and 3.
  c.u8(6, 0x0E).u8(7, 0).u8(9, 2).be16(10, Global(3)).be16(12, Global(4)).be16(14, 5).be16(16, 6).be16(18, 7);
  Run(a);
  EXPECT_EQ(script.layerAnimation()[2], Record(700, {-250, 5, 6, 7, -250, 5, 6, 7}));
}

TEST_F(LayerAnimationCommands, ARunAnimatesThePreparedLayersAndClearsTheStartFlags) {
  // All three pictures start out equal, so this one copy is the reference for the background and
  // for both layers.
  const TBitmap before = background;
  ScriptAssembler a;
  // Selector 9 takes layers 1 and 2 together. This fills their start and end records with zeros,
  // and the next command overwrites the end records alone.
  SetAnimation(a, 0x11, 9, 0, {0, 0, 0, 0});
  SetAnimation(a, 0x12, 9, 0, {30, 0, 0, 0});  // end: every row 3 pixels along
  RunAnimation(a, 8, 0);
  Run(a);
  // Layers 1 and 2 rippled (their stripes moved by an odd count), the
  // background not.
  EXPECT_TRUE(SameColours(background, before));
  // Column 0 now has the colour that column 1 had, as a shift by 3 swaps the stripes.
  EXPECT_EQ(Rgb(layerA, 0, 0), Rgb(before, 1, 0));
  EXPECT_EQ(Rgb(layerB, 0, 0), Rgb(before, 1, 0));
  // Only the start flags are used up by a run. The end records of layers 1 and 2 stay prepared,
  // while slot 3 was never filled.
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(script.layerAnimation()[i].prepared) << i;
  EXPECT_FALSE(script.layerAnimation()[3].prepared);
  EXPECT_TRUE(script.layerAnimation()[4].prepared);
  EXPECT_TRUE(script.layerAnimation()[5].prepared);
}

TEST_F(LayerAnimationCommands, ARunWithNothingPreparedAnimatesNothingAndStillClearsTheFlags) {
  const TBitmap before = layerA;
  ScriptAssembler a;
  SetAnimation(a, 0x11, 0, 0, {30, 0, 0, 0});  // only the background
  // The run selects layers 1 and 2, but only the background has a start record, so nothing is
  // presented and the background's flag is left alone.
  RunAnimation(a, 9, 0);
  Run(a);
  EXPECT_TRUE(services.presents.empty());
  EXPECT_TRUE(SameColours(layerA, before));
  EXPECT_TRUE(script.layerAnimation()[0].prepared);  // not selected
  ScriptAssembler b;
  SetAnimation(b, 0x12, 1, 0, {30, 0, 0, 0});  // an end only is not enough
  RunAnimation(b, 1, 0);
  Run(b);
  EXPECT_TRUE(services.presents.empty());
  EXPECT_FALSE(script.layerAnimation()[1].prepared);
}

TEST_F(LayerAnimationCommands, LayerPlacesAreTheStagesAndTheirSavedPlaces) {
  stage->rects().layerBDest = Bounds(5, 6, 20, 10);
  stage->rects().layerBSource = TRect{0, 0, 20, 10};
  // Number 2 is layerB: its position and size come from the destination rectangle.
  const LayerGeometry g = layers->Geometry(2);
  EXPECT_EQ(g.left, 5);
  EXPECT_EQ(g.top, 6);
  EXPECT_EQ(g.width, 20);
  EXPECT_EQ(g.height, 10);
  layers->Place(2, -7, 40000);  // beyond a saved place's 16 bits
  // The stage rectangle gets the same limited value as the saved place, so the two can't drift
  // apart; the size is unchanged.
  EXPECT_EQ(stage->rects().layerBDest, Bounds(-7, 32767, 20, 10));
  EXPECT_EQ(records.layerB.x, -7);
  EXPECT_EQ(records.layerB.y, 32767);
  // An unknown number must leave the stage alone, and its geometry reads as empty.
  layers->Place(3, 1, 1);  // no such layer
  EXPECT_EQ(layers->Geometry(3).width, 0);
}

}  // namespace
}  // namespace zuk::testing
