/*
 * Checks the letterbox arithmetic in both directions and the recording window that stands in for a
 * real one. The table and the round trip tie LetterboxViewport, OutputToStage and StageToOutput
 * together, since both mappings work from the viewport computed first. The recording tests present
 * parts of a generated image and compare the stored rectangles and pixels, then try a refused
 * switch to full screen.
 */
#include "platform/window.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/fake_window.h"

namespace zuk::platform {
namespace {

// A 640x480 stage on 1920x1080 scales by 2.25 to 1440x1080, leaving bars of (1920 - 1440) / 2 =
// 240. Points on the bars map outside the stage and round down: x 239 gives -1 / 2.25 = -0.44, so
// -1. Cutting towards zero would give 0 and put the bar's last column on the stage.
TEST(Letterbox, ViewportAndMouseMappingTable) {
  struct Case {
    Size stage, output;
    Rect viewport;
    Point out, stagePoint;
  } cases[] = {
      // Same aspect, doubled.
      {{640, 480}, {1280, 960}, {0, 0, 1280, 960}, {1279, 959}, {639, 479}},
      // Wide desktop: bars at the sides.
      {{640, 480}, {1920, 1080}, {240, 0, 1680, 1080}, {240, 0}, {0, 0}},
      {{640, 480}, {1920, 1080}, {240, 0, 1680, 1080}, {1679, 1079}, {639, 479}},
      {{640, 480}, {1920, 1080}, {240, 0, 1680, 1080}, {960, 540}, {320, 240}},
      {{640, 480}, {1920, 1080}, {240, 0, 1680, 1080}, {239, 10}, {-1, 4}},    // on the left bar
      {{640, 480}, {1920, 1080}, {240, 0, 1680, 1080}, {1680, 10}, {640, 4}},  // on the right bar
      // Tall output: bars at top and bottom.
      {{800, 600}, {1024, 1280}, {0, 256, 1024, 1024}, {0, 256}, {0, 0}},
      {{800, 600}, {1024, 1280}, {0, 256, 1024, 1024}, {1023, 1023}, {799, 599}},
      {{800, 600}, {1024, 1280}, {0, 256, 1024, 1024}, {512, 100}, {400, -122}},
      // Smaller output than the stage.
      {{640, 480}, {320, 240}, {0, 0, 320, 240}, {319, 239}, {638, 478}},
      // Odd sizes: the bar split rounds down on the left.
      {{640, 480}, {1001, 600}, {100, 0, 900, 600}, {100, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    const Rect vp = LetterboxViewport(c.stage, c.output);
    EXPECT_EQ(vp, c.viewport) << c.output.width << "x" << c.output.height;
    EXPECT_EQ(OutputToStage(c.out, c.stage, vp), c.stagePoint) << c.out.x << "," << c.out.y;
  }
}

// At 1366x768 the scale is 1.6 and stage x 123 begins 196.8 pixels into the viewport. Pixel 196
// would map back to 122, so StageToOutput has to round up to 197. The outputs are no smaller than
// the stage, because in a shrunken one several stage points share a pixel.
TEST(Letterbox, StagePointsRoundTripThroughTheOutput) {
  const Size stage{640, 480};
  for (const Size out : {Size{1920, 1080}, Size{1366, 768}, Size{640, 480}, Size{2560, 1600}}) {
    const Rect vp = LetterboxViewport(stage, out);
    for (const Point p : {Point{0, 0}, Point{639, 479}, Point{123, 456}, Point{320, 1}}) {
      const Point o = StageToOutput(p, stage, vp);
      EXPECT_TRUE(vp.contains(o));
      EXPECT_EQ(OutputToStage(o, stage, vp), p) << out.width << " " << p.x << "," << p.y;
    }
  }
}

std::vector<uint8_t> Stage(int w, int h, uint8_t seed) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  // The step of 7 gives the 192 bytes of an 8x6 image 192 different values, so a pixel read from a
  // wrong offset shows up.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7 + seed);
  return px;
}

TEST(RecordingWindow, KeepsEveryPresentedRectangleAndTheScreen) {
  RecordingWindow window({8, 6});
  auto a = Stage(8, 6, 1);
  const PixelView va{a.data(), 8, 6, 32};
  window.Present(va, {2, 1, 4, 3});
  window.Present(va, {6, 4, 20, 20});    // clipped to the client area
  window.Present(va, {-5, -5, -1, -1});  // nothing left
  ASSERT_EQ(window.presents().size(), 3u);
  EXPECT_EQ(window.presents()[0].rect, (Rect{2, 1, 4, 3}));
  EXPECT_EQ(window.presents()[0].pixels.size(), 4u);
  const uint8_t* p = &a[(1 * 8 + 2) * 4];
  // Byte 0 goes into the lowest bits and the fourth byte of the pixel is left out.
  EXPECT_EQ(window.presents()[0].pixels[0], p[0] | (p[1] << 8) | (p[2] << 16));
  EXPECT_EQ(window.presents()[1].rect, (Rect{6, 4, 8, 6}));
  EXPECT_TRUE(window.presents()[2].rect.empty());
  EXPECT_EQ(window.PixelAt(2, 1), window.presents()[0].pixels[0]);
  EXPECT_EQ(window.PixelAt(0, 0), 0u);  // never presented: black
}

TEST(RecordingWindow, RefusedFullScreenLeavesTheWindowAsItWas) {
  RecordingWindow window;
  window.RefuseFullScreen(true);
  EXPECT_FALSE(window.SetFullScreen(true));
  EXPECT_FALSE(window.IsFullScreen());
  window.RefuseFullScreen(false);
  EXPECT_TRUE(window.SetFullScreen(true));
  EXPECT_TRUE(window.IsFullScreen());
  EXPECT_TRUE(window.SetFullScreen(false));
  EXPECT_FALSE(window.IsFullScreen());
}

}  // namespace
}  // namespace zuk::platform
