// The live layers of a presented frame: the part-animation layer is offered
// at each of its three depths around the windows and the object layer, and
// only a presenting wait asks it to tick first (when the script keeps
// animations moving during waits).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/stage_fixture.h"

namespace zuk::testing {
namespace {

class RecordingLayers : public NoStageOverlays {
 public:
  std::vector<std::string> calls;
  void DrawPartAnimes(TBitmap&, const TRect&, int depth, bool tick) override {
    calls.push_back("anim " + std::to_string(depth) + (tick ? " tick" : ""));
  }
  void DrawWindows(TBitmap&, const TRect&, const TRect*) override { calls.push_back("windows"); }
  bool LiveLayersShown() override { return true; }
  bool ObjectLayerVisible() override { return true; }
  void DrawObjectLayer(TBitmap&, const TRect&) override { calls.push_back("objects"); }
};

class LiveLayersTest : public StageFixture {
 protected:
  RecordingLayers layers;
  void SetUp() override {
    StageFixture::SetUp();
    stage->SetOverlays(&layers);
  }
};

TEST_F(LiveLayersTest, DepthsAroundTheWindowsAndTheTickInWaits) {
  const TRect r{0, 0, 8, 8};
  stage->PresentStage(false, r);
  EXPECT_EQ(layers.calls, (std::vector<std::string>{"anim 0", "windows", "anim 4", "objects", "anim 16"}));
  layers.calls.clear();
  stage->PresentStageWait(false, r, 0);
  EXPECT_EQ(layers.calls, (std::vector<std::string>{"anim 0", "windows", "anim 4", "anim 16"}));
  layers.calls.clear();
  switches.animationTicksInWaits = 1;
  stage->PresentStageWait(true, r, 0);
  EXPECT_EQ(layers.calls,
            (std::vector<std::string>{"anim 0 tick", "windows", "anim 4 tick", "anim 16 tick"}));
}

// Windows shown or an animation loaded, or the object layer visible: a
// repaint draws them over the stage; with none of them it shows the stage as
// it is and leaves the work picture alone.
class SwitchedLayers : public NoStageOverlays {
 public:
  bool shown = false, objects = false;
  int draws = 0;
  bool LiveLayersShown() override { return shown; }
  bool ObjectLayerVisible() override { return objects; }
  void DrawWindows(TBitmap& target, const TRect&, const TRect*) override {
    ++draws;
    if (shown) target.FillRect(TRect{2, 2, 6, 6}, RGBColor(0, 0, 255));
  }
  void DrawObjectLayer(TBitmap& target, const TRect&) override { target.FillRect(TRect{8, 2, 12, 6}, RGBColor(0, 255, 0)); }
};

TEST_F(StageFixture, RepaintDrawsTheLiveLayersOnlyWhenTheyAreThere) {
  SwitchedLayers layers;
  stage->SetOverlays(&layers);
  SetBackground(200, 100, 50);
  ASSERT_TRUE(stage->UpdateScreen(2, 0, 0, RGBColor(0, 0, 0), false));  // composed, not shown
  work.FillRect(work.BoundsRect(), RGBColor(9, 9, 9));
  const struct {
    bool shown, objects;
    uint32_t at3, at9;  // the pixels at (3, 3) and (9, 3)
  } cases[] = {
      {false, false, Rgb(Solid(1, 1, 200, 100, 50), 0, 0), Rgb(Solid(1, 1, 200, 100, 50), 0, 0)},
      {true, false, Rgb(Solid(1, 1, 0, 0, 255), 0, 0), Rgb(Solid(1, 1, 200, 100, 50), 0, 0)},
      {false, true, Rgb(Solid(1, 1, 200, 100, 50), 0, 0), Rgb(Solid(1, 1, 0, 255, 0), 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.shown << c.objects);
    layers.shown = c.shown;
    layers.objects = c.objects;
    layers.draws = 0;
    services.presents.clear();
    stage->DispImagePaint();
    ASSERT_EQ(services.presents.size(), 1u);
    const TBitmap& shot = services.presents[0].pixels;
    EXPECT_EQ(Rgb(shot, 3, 3), c.at3);
    EXPECT_EQ(Rgb(shot, 9, 3), c.at9);
    EXPECT_EQ(Rgb(shot, 30, 30), Rgb(Solid(1, 1, 200, 100, 50), 0, 0));
    if (!c.shown && !c.objects) {
      EXPECT_EQ(layers.draws, 0);
      EXPECT_EQ(Rgb(work, 30, 30), Rgb(Solid(1, 1, 9, 9, 9), 0, 0));  // not copied into
    }
  }
}

}  // namespace
}  // namespace zuk::testing
