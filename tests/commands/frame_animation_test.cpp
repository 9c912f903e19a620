// The part-animation player on a fake clock: tick counting at 15 per second,
// frame durations, catching up after a stall, the end of the last pass,
// placement and clipping, and the pixels it draws.
#include "commands/frame_animation.h"

#include <gtest/gtest.h>

#include "pantool/pan_writer.h"

namespace zuk {
namespace {

using pantool::PanFrameSpec;
using pantool::PanSpec;
using pantool::SolidImage;

struct Loaded {
  std::vector<uint8_t> bytes;
  PanData data;
};

Loaded Load(const PanSpec& spec) {
  Loaded l{pantool::WritePan(spec), {}};
  EXPECT_TRUE(ParsePanData(l.bytes, l.data));
  return l;
}

// Images 0..n-1 of 2 x 2 pixels, blue = the image's number + 1.
PanSpec Frames(std::vector<PanFrameSpec> frames, uint8_t loops, int images = 4) {
  PanSpec spec;
  spec.width = 2;
  spec.height = 2;
  for (int i = 0; i < images; ++i) spec.images.push_back(SolidImage(2, 2, static_cast<uint8_t>(i + 1), 0, 0, 255));
  spec.parts.push_back({loops, 0, 0, std::move(frames)});
  return spec;
}

class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() {
    player_.end = [this](int slot) { ends_.push_back(slot); };
    player_.changedCallback = [this] { ++presents_; };
  }
  // Starts slot 0 playing at the player's current tick.
  int StartPlaying(const Loaded& l, int x = 0, int y = 0) {
    const int slot = player_.StartAnimeSlot(0, l.data, l.bytes, x, y, false);
    AnimeSlot& s = player_.slots[static_cast<size_t>(slot)];
    s.startTick = player_.tickCount;
    s.playing = 1;
    player_.running = 1;
    return slot;
  }
  void Advance(uint32_t ms) {
    now_ += ms;
    player_.TickFrameAnimation();
  }

  uint32_t now_ = 1000;
  int randomValue_ = 0;
  oFrameAnimation player_{[this] { return now_; }, Extent{8, 6}, [this] { return randomValue_; }};
  std::vector<int> ends_;
  int presents_ = 0;
};

TEST_F(PlayerTest, CountsTicksAtFifteenPerSecond) {
  const uint32_t start = player_.lastTickTime;
  Advance(66);
  EXPECT_EQ(player_.tickCount, 0u);
  EXPECT_EQ(player_.lastTickTime, start);
  Advance(1);  // 67 ms since the last tick
  EXPECT_EQ(player_.tickCount, 1u);
  EXPECT_EQ(player_.lastTickTime, start + 66);
  // The uncounted remainder carries over: one second gives 15 ticks.
  Advance(1000 - 67);
  EXPECT_EQ(player_.tickCount, 15u);
  EXPECT_EQ(player_.lastTickTime, start + 999);
  Advance(65);  // 66 ms after the last tick time
  EXPECT_EQ(player_.tickCount, 15u);
  Advance(1);
  EXPECT_EQ(player_.tickCount, 16u);
}

TEST_F(PlayerTest, FrameDurationsAndZeroTickFrames) {
  // Frame 1 lasts 0 ticks and is passed in the same tick; frame 3 too, but
  // its no-skip flag holds it.
  const Loaded l = Load(Frames({{0, 2, 2}, {1, 0, 0}, {2, 3, 3}, {3, 0, 0, true}}, 0));
  const int slot = StartPlaying(l);
  const AnimeSlot& s = player_.slots[static_cast<size_t>(slot)];
  Advance(67);
  EXPECT_EQ(s.frame, 0);
  Advance(67);  // tick 2: frame 0 is over, frame 1 is passed at once
  EXPECT_EQ(s.frame, 2);
  EXPECT_EQ(s.imageIndex, 2u);
  EXPECT_EQ(presents_, 1);
  for (int i = 0; i < 3; ++i) Advance(67);  // tick 5: frame 3 is held
  EXPECT_EQ(s.frame, 3);
  Advance(67);
  EXPECT_EQ(s.frame, 0);
}

TEST_F(PlayerTest, RandomDurationsStayInTheirRange) {
  const Loaded l = Load(Frames({{0, 5, 2}, {1, 5, 2}}, 0));
  for (int r : {0, 1, 3, 4, 7}) {
    randomValue_ = r;
    EXPECT_EQ(player_.RandomFrameDuration(2, 5), 2u + static_cast<uint32_t>(r) % 4);
  }
  EXPECT_EQ(player_.RandomFrameDuration(4, 4), 4u);
  randomValue_ = 1;
  EXPECT_EQ(player_.RandomFrameDuration(5, 2), 3u);  // the range taken either way round
}

TEST_F(PlayerTest, CatchingUpUsesPassesAndEndsTheLastOne) {
  struct Case {
    uint8_t loops;
    bool oneImage;  // every frame shows image 0
    bool playing;
    int frame;
    int16_t loopsLeft;
    bool endAtOnce, endNotice;
  };
  // Three frames of 1 tick and a stall of 10 ticks.
  const Case cases[] = {
      {0, false, true, 1, 0, false, false},  // endless: 10 frames on
      {5, false, true, 1, 2, false, false},  // three passes used up
      {3, false, false, 2, 1, false, true},  // the last pass ends on a new image
      {1, false, false, 2, 1, false, true},
      {1, true, false, 2, 1, true, false},   // on the image shown: the end at once
  };
  for (const Case& c : cases) {
    oFrameAnimation player([this] { return now_; }, Extent{8, 6}, [] { return 0; });
    std::vector<int> ends;
    player.end = [&](int slot) { ends.push_back(slot); };
    const uint16_t i1 = c.oneImage ? 0 : 1, i2 = c.oneImage ? 0 : 2;
    const Loaded l = Load(Frames({{0, 1, 1}, {i1, 1, 1}, {i2, 1, 1}}, c.loops));
    const int slot = player.StartAnimeSlot(0, l.data, l.bytes, 0, 0, false);
    AnimeSlot& s = player.slots[static_cast<size_t>(slot)];
    s.playing = 1;
    player.running = 1;
    now_ += 667;
    player.TickFrameAnimation();
    EXPECT_EQ(player.tickCount, 10u);
    EXPECT_EQ(s.playing != 0, c.playing) << int(c.loops);
    EXPECT_EQ(s.frame, c.frame) << int(c.loops);
    EXPECT_EQ(s.loopCount, c.loopsLeft) << int(c.loops);
    EXPECT_EQ(ends.size(), c.endAtOnce ? 1u : 0u) << int(c.loops);
    EXPECT_EQ(s.endNotice != 0, c.endNotice) << int(c.loops);
  }
}

TEST_F(PlayerTest, EndOnANewImageWaitsForTheDrawingAndAHiddenSlot) {
  // Frames of 3 ticks: a stall of 9 ticks passes them all, so the last
  // frame's image is new and the end is raised by the next drawing.
  const Loaded l = Load(Frames({{0, 3, 3}, {1, 3, 3}, {2, 3, 3}}, 1));
  const int slot = StartPlaying(l);
  AnimeSlot& s = player_.slots[static_cast<size_t>(slot)];
  Advance(9 * 67);
  EXPECT_FALSE(s.playing);
  EXPECT_EQ(s.imageIndex, 2u);
  EXPECT_TRUE(s.endNotice);
  EXPECT_TRUE(ends_.empty());
  TBitmap target(8, 6, TPixelFormat::pf32bit);
  player_.target = &target;
  s.hidden = 1;
  player_.DrawPartAnimes(target.BoundsRect());
  EXPECT_TRUE(ends_.empty());
  EXPECT_EQ(target.GetPixel(0, 0), MakePixel(0, 0, 0, 0));
  s.hidden = 0;
  player_.DrawPartAnimes(target.BoundsRect());
  EXPECT_EQ(ends_, std::vector<int>{slot});
  EXPECT_EQ(target.GetPixel(0, 0), MakePixel(3, 0, 0, 0));  // the last image
}

TEST_F(PlayerTest, PartsOfZeroTickFramesDoNotHang) {
  const Loaded l = Load(Frames({{0, 0, 0}, {1, 0, 0}}, 0));
  const int slot = StartPlaying(l);
  Advance(67);
  EXPECT_TRUE(player_.slots[static_cast<size_t>(slot)].playing);
}

TEST_F(PlayerTest, AlphaDecidesWhatIsDrawn) {
  PanSpec spec;
  spec.width = 4;
  spec.height = 1;
  spec.images.push_back({{10, 11, 12, 0, 20, 21, 22, 1, 30, 31, 32, 255, 40, 41, 42, 0}});
  spec.images.push_back(spec.images[0]);
  spec.images[1].opaque = true;
  spec.images[1].packed = true;
  spec.parts.push_back({0, 0, 0, {{0, 1, 1}}});
  spec.parts.push_back({0, 0, 0, {{1, 1, 1}}});
  const Loaded l = Load(spec);
  TBitmap target(8, 6, TPixelFormat::pf32bit);
  target.FillRect(target.BoundsRect(), RGBColor(9, 9, 9));
  player_.target = &target;
  const int slot = player_.StartAnimeSlot(0, l.data, l.bytes, 1, 0, false);
  player_.DrawPartAnimes(target.BoundsRect());
  EXPECT_EQ(target.GetPixel(1, 0), MakePixel(9, 9, 9, 0));  // alpha 0: the target stays
  EXPECT_EQ(target.GetPixel(2, 0), MakePixel(20, 21, 22, 0));
  EXPECT_EQ(target.GetPixel(3, 0), MakePixel(30, 31, 32, 0));
  EXPECT_EQ(target.GetPixel(4, 0), MakePixel(9, 9, 9, 0));
  // The opaque, packed image draws every pixel, its alpha cleared.
  ASSERT_TRUE(player_.SelectAnimePart(slot, 1, kAnimeFirstFrame, false));
  player_.DrawPartAnimes(target.BoundsRect());
  EXPECT_EQ(target.GetPixel(1, 0), MakePixel(10, 11, 12, 0));
  EXPECT_EQ(target.GetPixel(4, 0), MakePixel(40, 41, 42, 0));
}

TEST_F(PlayerTest, PositionCodesAndClipping) {
  PanSpec spec = Frames({{0, 1, 1}}, 0, 1);
  spec.baseX = 3;
  spec.baseY = 1;
  spec.parts[0].xOffset = 2;
  spec.parts[0].yOffset = 2;
  const Loaded l = Load(spec);
  struct Case {
    int32_t x, y;
    TRect rect;
    int sourceX, sourceY;
  };
  const Case cases[] = {
      {kAnimePosBaseAndPart, kAnimePosBaseAndPart, {5, 3, 7, 5}, 0, 0},
      {kAnimePosBase, kAnimePosPart, {3, 2, 5, 4}, 0, 0},
      {-1, -1, {0, 0, 1, 1}, 1, 1},  // clipped at the left and top
      {7, 5, {7, 5, 8, 6}, 0, 0},    // at the right and bottom
      {-20000, 0, {0, 0, -19998, 2}, 20000, 0},  // other codes are positions
  };
  for (const Case& c : cases) {
    oFrameAnimation player([this] { return now_; }, Extent{8, 6});
    const int slot = player.StartAnimeSlot(0, l.data, l.bytes, c.x, c.y, false);
    const AnimeSlot& s = player.slots[static_cast<size_t>(slot)];
    EXPECT_EQ(s.rect, c.rect) << c.x;
    EXPECT_EQ(s.sourceX, c.sourceX) << c.x;
    EXPECT_EQ(s.sourceY, c.sourceY) << c.x;
  }
  // Drawn clipped: an x of -1 draws the image's second column at column 0.
  PanSpec two;
  two.width = 2;
  two.height = 1;
  two.images.push_back({{1, 0, 0, 255, 2, 0, 0, 255}});
  two.parts.push_back({0, 0, 0, {{0, 1, 1}}});
  const Loaded l2 = Load(two);
  TBitmap target(8, 6, TPixelFormat::pf32bit);
  player_.target = &target;
  player_.StartAnimeSlot(0, l2.data, l2.bytes, -1, 0, false);
  player_.DrawPartAnimes(TRect{});
  EXPECT_EQ(target.GetPixel(0, 0), MakePixel(2, 0, 0, 0));
  EXPECT_EQ(target.GetPixel(1, 0), MakePixel(0, 0, 0, 0));
}

TEST_F(PlayerTest, UnchangedSlotsDrawOnlyWhereTheyMeetTheClip) {
  const Loaded l = Load(Frames({{0, 1, 1}}, 0, 1));
  TBitmap target(8, 6, TPixelFormat::pf32bit);
  player_.target = &target;
  player_.StartAnimeSlot(0, l.data, l.bytes, 4, 2, false);
  player_.DrawPartAnimes(TRect{});  // changed: drawn whatever the clip
  EXPECT_EQ(target.GetPixel(4, 2), MakePixel(1, 0, 0, 0));
  target.FillRect(target.BoundsRect(), RGBColor(0, 0, 0));
  player_.DrawPartAnimes(TRect{0, 0, 4, 6});
  EXPECT_EQ(target.GetPixel(4, 2), MakePixel(0, 0, 0, 0));
  player_.DrawPartAnimes(TRect{5, 3, 6, 4});
  EXPECT_EQ(target.GetPixel(4, 2), MakePixel(1, 0, 0, 0));
}

TEST_F(PlayerTest, SlotsFillUpAndPartsSelectFrames) {
  const Loaded l = Load(Frames({{0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}}, 0));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(player_.StartAnimeSlot(0, l.data, l.bytes, 0, 0, false), i);
  EXPECT_EQ(player_.StartAnimeSlot(0, l.data, l.bytes, 0, 0, false), -1);
  EXPECT_EQ(player_.loadedMask, 0x0F);
  AnimeSlot& s = player_.slots[2];
  s.frame = 3;
  EXPECT_TRUE(player_.SelectAnimePart(2, 0, 2, false));
  EXPECT_EQ(s.frame, 1);  // (2 + 3) modulo 4
  EXPECT_TRUE(player_.SelectAnimePart(2, 0, -3, false));
  EXPECT_EQ(s.frame, 2);  // (-3 + 1) counts back from the end
  EXPECT_EQ(s.imageIndex, 2u);
  EXPECT_FALSE(player_.SelectAnimePart(2, 1, 0, false));
  player_.UnloadSlot(2);
  EXPECT_EQ(player_.loadedMask, 0x0B);
  EXPECT_FALSE(player_.SelectAnimePart(2, 0, 0, false));
  EXPECT_EQ(player_.slots[2].frameBuffer.size(), kAnimeFrameBufferSize);
  EXPECT_EQ(player_.StartAnimeSlot(0, l.data, l.bytes, 0, 0, false), 2);
}

}  // namespace
}  // namespace zuk
