// The save thumbnail: made at the configured size cut to the display,
// captured from a fresh composition of the stage (area average or stretch
// copy, the object layer with it when it belongs to the stage), and greyed
// or tinted by the filter bits.
#include <gtest/gtest.h>

#include <algorithm>

#include "stage/snapshot.h"
#include "stage_fixture.h"

namespace zuk::testing {
namespace {

// Overlays whose object layer is a white square at (0, 0), 8 x 8.
class ObjectSquare : public ComposeOverlays {
 public:
  bool visible = true;
  bool ObjectLayerVisible() override { return visible; }
  void DrawObjectLayer(TBitmap& target, const TRect& rect) override {
    target.FillRect(TRect{0, 0, std::min(8, rect.Right), std::min(8, rect.Bottom)}, RGBColor(255, 255, 255));
  }
};

class SnapshotTest : public StageFixture {
 protected:
  ScreenSnapshot snap;
  void SetUp() override { Make(640, 480); }
};

TEST_F(SnapshotTest, AreaAverageOrStretchCopyDownToTheThumbnail) {
  // A checker of single pixels, 0 and 200.
  background = Solid(640, 480, 0, 0, 0);
  for (int y = 0; y < 480; ++y)
    for (int x = (y & 1); x < 640; x += 2) background.SetPixel(x, y, PixelValue{0x00C8C8C8});
  stage->rects().backgroundDest = stage->rects().backgroundSource = stage->displayRect();
  ASSERT_TRUE(SetSnapshotBuffer(snap, true, Extent{160, 120}, Extent{640, 480}));
  ASSERT_EQ(snap.bitmap->Width(), 160);
  EXPECT_TRUE(snap.scaled);

  switches.snapshotScaleMode = 1;
  ASSERT_TRUE(stage->CaptureSnapshot(snap, true));
  EXPECT_TRUE(snap.taken);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      const int red = static_cast<int>(Rgb(*snap.bitmap, x, y) >> 16);
      ASSERT_NEAR(red, 100, 1) << x << "," << y;
    }
  switches.snapshotScaleMode = 0;
  ASSERT_TRUE(stage->CaptureSnapshot(snap, true));
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      const uint32_t c = Rgb(*snap.bitmap, x, y);
      ASSERT_TRUE(c == 0 || c == 0xC8C8C8) << x << "," << y;
    }
  // A capture with take off only drops the one held.
  ASSERT_TRUE(stage->CaptureSnapshot(snap, false));
  EXPECT_FALSE(snap.taken);
}

TEST_F(SnapshotTest, AThumbnailLargerThanTheDisplayIsCutAndEqualsTheStage) {
  EXPECT_EQ(CutThumbnailSize(Extent{800, 600}, Extent{640, 480}), (Extent{640, 480}));
  EXPECT_EQ(CutThumbnailSize(Extent{800, 100}, Extent{640, 480}), (Extent{640, 100}));
  EXPECT_EQ(CutThumbnailSize(Extent{0, 600}, Extent{640, 480}), (Extent{0, 600})) << "off stays off";
  background = Solid(640, 480, 0, 0, 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) background.SetPixel(x, y, static_cast<PixelValue>(static_cast<uint32_t>(x * 7 + y * 1301)));
  stage->rects().backgroundDest = stage->rects().backgroundSource = stage->displayRect();
  ASSERT_TRUE(SetSnapshotBuffer(snap, true, Extent{800, 600}, Extent{640, 480}));
  EXPECT_FALSE(snap.scaled);
  EXPECT_EQ(snap.rect, (TRect{0, 0, 640, 480}));
  switches.snapshotScaleMode = 1;  // not scaled: a copy whatever the mode
  ASSERT_TRUE(stage->CaptureSnapshot(snap, true));
  TBitmap composed(640, 480, TPixelFormat::pf32bit);
  stage->ComposeStage(composed);
  EXPECT_TRUE(SameColours(*snap.bitmap, composed));
}

TEST_F(SnapshotTest, NoThumbnailWithASideOfZero) {
  for (Extent size : {Extent{0, 120}, Extent{160, 0}}) {
    ScreenSnapshot s;
    EXPECT_FALSE(SetSnapshotBuffer(s, true, size, Extent{640, 480}));
    EXPECT_EQ(s.bitmap, nullptr);
    EXPECT_FALSE(stage->CaptureSnapshot(s, true));
    EXPECT_FALSE(s.taken);
  }
  // Switching off frees it and always succeeds; switching on again keeps
  // the bitmap but drops the capture.
  ASSERT_TRUE(SetSnapshotBuffer(snap, true, Extent{16, 12}, Extent{640, 480}));
  ASSERT_TRUE(stage->CaptureSnapshot(snap, true));
  const TBitmap* made = snap.bitmap.get();
  EXPECT_TRUE(SetSnapshotBuffer(snap, true, Extent{16, 12}, Extent{640, 480}));
  EXPECT_EQ(snap.bitmap.get(), made);
  EXPECT_FALSE(snap.taken);
  EXPECT_TRUE(SetSnapshotBuffer(snap, false, Extent{16, 12}, Extent{640, 480}));
  EXPECT_EQ(snap.bitmap, nullptr);
}

TEST_F(SnapshotTest, TheObjectLayerIsCapturedWhenItBelongsToTheStage) {
  ObjectSquare objects;
  stage->SetOverlays(&objects);
  SetBackground(200, 40, 10);
  ASSERT_TRUE(SetSnapshotBuffer(snap, true, Extent{640, 480}, Extent{640, 480}));
  struct Case {
    bool visible;
    int stageMode;
    uint32_t corner;
  };
  const Case cases[] = {{true, 1, 0xFFFFFF}, {true, 0, 0xC8280A}, {false, 1, 0xC8280A}};
  for (const Case& c : cases) {
    objects.visible = c.visible;
    switches.objectLayerStageMode = c.stageMode;
    ASSERT_TRUE(stage->CaptureSnapshot(snap, true));
    EXPECT_EQ(Rgb(*snap.bitmap, 0, 0), c.corner) << c.visible << " " << c.stageMode;
    EXPECT_EQ(Rgb(*snap.bitmap, 20, 20), 0xC8280Au);
  }
}

TEST_F(SnapshotTest, TheFilterBitsGreyOrTintTheCaptureOnce) {
  SetBackground(200, 40, 10);
  struct Case {
    uint8_t flags;
    uint32_t want;  // red in the high byte
  };
  const Case cases[] = {
      {0, 0xC8280A},
      {kSnapshotGrey, 0x535353},                  // (83, 83, 83)
      {kSnapshotTint, 0x4F4C44},                  // (79, 76, 68)
      {kSnapshotGrey | kSnapshotTint, 0x524D45},  // (82, 77, 69)
  };
  ASSERT_TRUE(SetSnapshotBuffer(snap, true, Extent{16, 12}, Extent{640, 480}));
  for (const Case& c : cases) {
    snap.filterFlags = c.flags;
    ASSERT_TRUE(stage->CaptureSnapshot(snap, true));
    EXPECT_FALSE(snap.filtered);
    FilterSnapshot(snap);
    EXPECT_TRUE(snap.filtered);
    EXPECT_EQ(Rgb(*snap.bitmap, 5, 5), c.want) << int(c.flags);
  }
  // Without a capture nothing is filtered; dropping it drops the mark.
  ClearSnapshotCapture(snap);
  EXPECT_FALSE(snap.filtered);
  const uint32_t before = Rgb(*snap.bitmap, 5, 5);
  FilterSnapshot(snap);
  EXPECT_EQ(Rgb(*snap.bitmap, 5, 5), before);
  EXPECT_FALSE(snap.filtered);
}

}  // namespace
}  // namespace zuk::testing
