// The screen update's choice of routine, arguments and timing for every
// family, and the transition timing table.
#include <string>

#include "stage/stage_fixture.h"

namespace zuk::testing {
namespace {

// Checks the timing table and then what UpdateScreen does with a kind, effect and level: which
// routine it calls, with which arguments and step timing, and how often it paints directly. The
// fixture hooks in a recorder that draws nothing and returns a settable result, so a test compares
// strings of calls, the count of presents and the picture left in baseStage. Two tests let the
// stage's real routines run instead, one by taking the recorder away and one by making a fresh
// stage. Recorded calls and presents pile up across updates, so tests that run several updates
// clear them in between.
struct TimingCase {
  int32_t family;
  uint32_t effect;
  uint32_t level;
  TransitionTiming expected;
};

// Levels and families without a row of their own give 32/80: family 8, effect 0 has 16/80 at level
// 0, but level 7 falls back to 32/80, and so does the family 40.
TEST(TransitionTiming, TableRows) {
  const TimingCase cases[] = {
      {8, 0, 0, {16, 80}},      {8, 0, 1, {32, 100}},    {8, 0, 4, {8, 50}},      {8, 2, 1, {24, 80}},
      {8, 4, 2, {16, 32}},      {8, 6, 3, {8, 40}},      {8, 10, 1, {12, 120}},   {8, 14, 4, {1, 40}},
      {8, 16, 2, {12, 60}},     {8, 0x1005, 1, {32, 120}}, {8, 0x8011, 1, {64, 80}}, {8, 17, 2, {100, 100}},
      {16, 0, 4, {8, 5}},       {16, 3, 4, {12, 12}},    {16, 6, 1, {16, 40}},    {16, 0x1007, 2, {32, 100}},
      {24, 5, 3, {40, 60}},     {24, 8, 4, {24, 30}},    {24, 12, 0, {8, 20}},    {24, 15, 0, {32, 80}},
      {24, 15, 4, {32, 80}},    {32, 9, 2, {32, 160}},   {64, 0, 1, {1, 100}},    {64, 3, 5, {32, 80}},
      {8, 0, 7, {32, 80}},      {40, 0, 0, {32, 80}},
  };
  for (const TimingCase& c : cases)
    EXPECT_EQ(GetTransitionTiming(c.family, c.effect, c.level), c.expected)
        << c.family << " " << c.effect << " " << c.level;
}

// Records each routine call as "name args stepValue/stepTime".
class RecordingRoutines : public TransitionRoutines {
 public:
  std::vector<std::string> calls;
  bool result = true;
  // Joining routine, arguments and timing in one string lets a single comparison check all three.
  // The return value stands in for the routine's success, so a test can make every routine fail
  // through the result field.
  bool Rec(const TransitionCall& c, const std::string& s) {
    calls.push_back(s + " " + std::to_string(c.timing.stepValue) + "/" + std::to_string(c.timing.stepTime));
    return result;
  }
  static std::string B(bool b) { return b ? "1" : "0"; }
  bool Crossfade(const TransitionCall& c) override { return Rec(c, "Crossfade"); }
  bool AlphaFade(const TransitionCall& c) override { return Rec(c, "AlphaFade"); }
  bool AlphaFadeSoft(const TransitionCall& c, int d, bool f) override {
    return Rec(c, "AlphaFadeSoft " + std::to_string(d) + " " + B(f));
  }
  bool RandomBlock(const TransitionCall& c) override { return Rec(c, "RandomBlock"); }
  bool Mosaic(const TransitionCall& c, bool l, int d) override {
    return Rec(c, "Mosaic " + B(l) + " " + std::to_string(d));
  }
  bool RippleWave(const TransitionCall& c, bool l) override { return Rec(c, "RippleWave " + B(l)); }
  bool RippleDissolve(const TransitionCall& c, bool l) override { return Rec(c, "RippleDissolve " + B(l)); }
  bool Morph(const TransitionCall& c, bool l) override { return Rec(c, "Morph " + B(l)); }
  bool TiledPattern(const TransitionCall& c, uint32_t p) override { return Rec(c, "Tiled " + std::to_string(p)); }
  bool ShapeWipe(const TransitionCall& c, uint32_t s, int d) override {
    return Rec(c, "Shape " + std::to_string(s) + " " + std::to_string(d));
  }
  bool Wipe(const TransitionCall& c, uint32_t e, int k, bool f) override {
    return Rec(c, "Wipe " + std::to_string(e) + " " + std::to_string(k) + " " + B(f));
  }
  bool PatternDissolve(const TransitionCall& c, int k, uint32_t p) override {
    return Rec(c, "Dissolve " + std::to_string(k) + " " + std::to_string(p));
  }
  bool Slide(const TransitionCall& c, uint32_t e, int k, bool f, bool pair) override {
    return Rec(c, "Slide " + std::to_string(e) + " " + std::to_string(k) + " " + B(f) + " " + B(pair));
  }
  bool LayerSlide(const TransitionCall& c, int layer, int k) override {
    return Rec(c, "LayerSlide " + std::to_string(layer) + " " + std::to_string(k));
  }
  bool Tint(const TransitionCall& c, int k, uint32_t e) override {
    return Rec(c, "Tint " + std::to_string(k) + " " + std::to_string(e));
  }
  bool TileScatter(const TransitionCall& c, uint32_t e, bool f) override {
    return Rec(c, "Scatter " + std::to_string(e) + " " + B(f));
  }
};

// The blue square covers the corner pixel (1, 1), so reading that pixel from a picture tells
// whether the object layer was drawn into it, while objectDraws counts the draws themselves.
class FakeOverlays : public NoStageOverlays {
 public:
  bool objectVisible = false;
  bool alphaLoaded = false;
  int objectDraws = 0;
  bool ObjectLayerVisible() override { return objectVisible; }
  void DrawObjectLayer(TBitmap& target, const TRect&) override {
    ++objectDraws;
    target.FillRect(TRect{0, 0, 4, 4}, RGBColor(0, 0, 255));  // a blue object at the corner
  }
  bool AlphaFadePatternLoaded() override { return alphaLoaded; }
};

class DispatchTest : public StageFixture {
 protected:
  RecordingRoutines routines;
  FakeOverlays overlays;
  // The base SetUp has to run first, as the lines after it already use the stage. The background
  // colour set here is what later checks expect to find in baseStage.
  void SetUp() override {
    StageFixture::SetUp();
    stage->SetRoutines(&routines);
    stage->SetOverlays(&overlays);
    SetBackground(200, 100, 50);
  }
};

struct DispatchCase {
  int32_t kind;
  uint32_t effect;
  uint32_t level;
  bool changed;
  std::vector<std::string> calls;
  // The recorder presents nothing, so whatever is counted here was painted by the update itself.
  size_t presents;  // plain paints
};

// The kind splits into a family and a remainder: 27 is family 24 with 3 left, which arrives as the
// second number of "Slide 1 3". High effect bits are dropped for tiles (0x1005 gives 5), while a
// shape takes the effect halved and its lowest bit: 35 gives 17 and 1, 0x8011 gives 16392 and 1.
// Kinds 12 and 20 run their routine twice, once for the colour and once for the stage.
TEST_F(DispatchTest, FamilyTables) {
  const DispatchCase cases[] = {
      {0, 0, 0, false, {}, 1},
      {9, 5, 0, false, {}, 1},
      {1, 0, 0, false, {}, 1},
      {2, 0, 0, false, {}, 0},
      {8, 0, 1, false, {"Crossfade 32/100"}, 0},
      {8, 1, 0, false, {"Crossfade 16/80"}, 0},   // no alpha-fade pattern loaded
      {8, 3, 0, true, {"Crossfade 16/80"}, 0},
      {8, 4, 0, false, {"RandomBlock 32/10"}, 0},
      {8, 6, 0, false, {"Mosaic 1 0 12/40"}, 0},
      {8, 7, 0, false, {"Mosaic 0 -1 12/80"}, 0},
      {8, 10, 0, false, {"Mosaic 1 1 12/80"}, 0},
      {8, 11, 0, false, {"RippleWave 0 3/40"}, 0},
      {8, 14, 0, false, {"RippleDissolve 1 3/40"}, 0},
      {8, 15, 0, false, {"Morph 0 6/40"}, 0},
      {8, 16, 0, false, {"Morph 1 6/40"}, 0},
      {8, 0x1005, 1, false, {"Tiled 5 32/120"}, 0},
      {8, 0x8011, 1, false, {"Shape 16392 1 64/80"}, 0},
      {8, 35, 0, false, {"Shape 17 1 32/60"}, 0},
      {17, 2, 0, true, {"Wipe 2 1 1 32/20"}, 0},
      {16, 0x2009, 0, false, {"Dissolve 0 9 32/60"}, 0},
      {27, 1, 0, true, {"Slide 1 3 1 0 32/80"}, 0},
      {24, 12, 1, false, {"Slide 12 0 0 1 4/40"}, 0},
      {24, 11, 1, false, {"Slide 11 0 0 0 4/40"}, 0},
      {24, 3, 0, false, {"LayerSlide 0 0 32/80"}, 1},
      {24, 15, 0, false, {"LayerSlide 1 0 32/80"}, 1},
      {33, 4, 2, false, {"Tint 1 4 32/160"}, 0},
      {64, 2, 0, true, {"Scatter 2 1 1/40"}, 0},
      {12, 0, 0, false, {"Crossfade 16/80", "Crossfade 16/80"}, 0},
      {20, 0, 0, false, {"Wipe 0 4 0 8/30", "Wipe 0 4 0 8/30"}, 0},
      {4, 0, 0, false, {}, 2},
      {48, 0, 0, false, {}, 1},
      {8, 0, 7, false, {"Crossfade 32/80"}, 0},
  };
  for (const DispatchCase& c : cases) {
    // One stage serves all the rows, so the calls and presents of the row before must go first.
    routines.calls.clear();
    services.presents.clear();
    EXPECT_TRUE(stage->UpdateScreen(c.kind, c.effect, c.level, RGBColor(0, 0, 0), c.changed)) << c.kind;
    EXPECT_EQ(routines.calls, c.calls) << "kind " << c.kind << " effect " << c.effect;
    EXPECT_EQ(services.presents.size(), c.presents) << "kind " << c.kind << " effect " << c.effect;
    // The recorder draws nothing, so the stage picture gets here through the update itself. The
    // black passed as the phase colour must not be left behind by the two-phase kinds.
    EXPECT_EQ(Rgb(baseStage, 10, 10), Rgb(Solid(1, 1, 200, 100, 50), 0, 0)) << c.kind;
  }
}

// With the pattern loaded, effects 1 to 3 leave the crossfade that FamilyTables sees for 1 and 3.
// Effects 2 and 3 share one routine and differ in the sign of its first argument; the last
// argument follows the changed flag.
TEST_F(DispatchTest, AlphaFadePatternSelectsItsRoutines) {
  overlays.alphaLoaded = true;
  stage->UpdateScreen(8, 1, 0, RGBColor(0, 0, 0), false);
  stage->UpdateScreen(8, 2, 0, RGBColor(0, 0, 0), true);
  stage->UpdateScreen(8, 3, 0, RGBColor(0, 0, 0), false);
  EXPECT_EQ(routines.calls,
            (std::vector<std::string>{"AlphaFade 16/80", "AlphaFadeSoft 1 1 16/80", "AlphaFadeSoft -1 0 16/80"}));
}

// Kind 12 would run two phases; with effects off it makes one present and calls no routine. Kind 2
// still presents nothing, so switching effects off must not turn it into a paint.
TEST_F(DispatchTest, EffectsOffShowsAtOnceButKindTwoOnlyComposes) {
  switches.effectsOff = 1;
  EXPECT_TRUE(stage->UpdateScreen(12, 0, 0, RGBColor(255, 255, 255), false));
  EXPECT_TRUE(routines.calls.empty());
  ASSERT_EQ(services.presents.size(), 1u);
  // No colour phase: the stage itself is shown.
  EXPECT_EQ(Rgb(services.presents[0].pixels, 5, 5), Rgb(Solid(1, 1, 200, 100, 50), 0, 0));
  services.presents.clear();
  EXPECT_TRUE(stage->UpdateScreen(2, 0, 0, RGBColor(0, 0, 0), false));
  EXPECT_TRUE(services.presents.empty());
}

// Level 4 of the crossfade has 8 steps, so presents 0 to 7 belong to the colour phase and 8 to 15
// to the stage phase.
TEST_F(DispatchTest, SolidColourPhaseRunsFromOldToColourThenToStage) {
  baseStage = Solid(W, H, 0, 255, 0);  // green on screen
  stage->SetRoutines(nullptr);          // the real crossfade
  std::vector<uint32_t> oldSeen;
  // The hook reads oldScreen during the update, at each present, since the picture a phase starts
  // from changes between the two phases and could not be told apart afterwards.
  services.onPresent = [&](size_t) { oldSeen.push_back(Rgb(oldScreen, 1, 1)); };
  EXPECT_TRUE(stage->UpdateScreen(12, 0, 4, RGBColor(255, 255, 255), false));  // 8 steps each
  ASSERT_EQ(services.presents.size(), 16u);
  EXPECT_EQ(Rgb(services.presents[7].pixels, 1, 1), 0xFFFFFFu);  // the colour phase ends on white
  EXPECT_EQ(oldSeen.front(), 0x00FF00u);
  EXPECT_EQ(oldSeen.back(), 0xFFFFFFu);  // the second phase starts from white
  EXPECT_EQ(Rgb(services.presents.back().pixels, 1, 1), Rgb(Solid(1, 1, 200, 100, 50), 0, 0));
}

// Two ways to fail: effect 16 of family 24 reaches no routine at all, and a routine that is
// reached returns false. Both make the update return false, yet baseStage must hold the new stage
// so that the next transition starts from it.
TEST_F(DispatchTest, FailedRoutineStillStoresTheStage) {
  EXPECT_FALSE(stage->UpdateScreen(24, 16, 0, RGBColor(0, 0, 0), false));
  EXPECT_TRUE(routines.calls.empty());
  routines.result = false;
  EXPECT_FALSE(stage->UpdateScreen(8, 4, 0, RGBColor(0, 0, 0), false));
  EXPECT_EQ(Rgb(baseStage, 3, 3), Rgb(Solid(1, 1, 200, 100, 50), 0, 0));
}

// Mode 0 leaves the object out, mode 1 draws it and keeps it in baseStage, and mode 2 draws it
// once but stores the stage without it.
TEST_F(DispatchTest, ObjectLayerStageModes) {
  overlays.objectVisible = true;
  struct Mode {
    int32_t mode;
    int draws;          // into the stage (the update paints none live: kind 2)
    uint32_t corner;    // BaseStage's corner afterwards
  };
  const uint32_t blue = 0x0000FFu, bg = Rgb(Solid(1, 1, 200, 100, 50), 0, 0);
  for (const Mode m : {Mode{0, 0, bg}, Mode{1, 1, blue}, Mode{2, 1, bg}}) {
    switches.objectLayerStageMode = m.mode;
    overlays.objectDraws = 0;
    routines.calls.clear();
    stage->UpdateScreen(8, 0, 0, RGBColor(0, 0, 0), false);
    EXPECT_EQ(overlays.objectDraws, m.draws) << m.mode;
    EXPECT_EQ(Rgb(baseStage, 1, 1), m.corner) << m.mode;
  }
}

TEST_F(DispatchTest, TileScatterIgnoresTheChangedPixelsFlag) {
  // The stage's own tile scatter: its steps read no equal-pixel mask, so
  // the flag changes nothing that is shown. A fresh stage for each run, so
  // both draw the same random tiles.
  std::vector<std::vector<uint32_t>> runs;
  for (const bool changed : {false, true}) {
    // The new stage has neither the recorder nor the overlays of SetUp, so the overlays are set
    // again and the real routine runs.
    Make(W, H);
    stage->SetOverlays(&overlays);
    SetBackground(200, 100, 50);
    // Kind 0 puts the first background on screen as the old picture. The second one differs from
    // it in red.
    stage->UpdateScreen(0, 0, 0, RGBColor(0, 0, 0), false);
    SetBackground(10, 100, 50);
    // Drops the paint of the first background, which is not part of the scatter.
    services.presents.clear();
    ASSERT_TRUE(stage->UpdateScreen(64, 2, 0, RGBColor(0, 0, 0), changed));
    std::vector<uint32_t> pixels;
    for (const Presented& p : services.presents)
      for (int y = 0; y < p.pixels.Height(); ++y)
        for (int x = 0; x < p.pixels.Width(); ++x) pixels.push_back(Rgb(p.pixels, x, y));
    runs.push_back(std::move(pixels));
  }
  // Without this, two runs that presented nothing would compare equal and pass.
  EXPECT_GT(runs[0].size(), 0u);
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
}  // namespace zuk::testing
