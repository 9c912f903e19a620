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

}  // namespace
}  // namespace zuk::testing
