// The stream-line player on its own: where the window is at each moment of
// a pass in the four directions, and how the strip is drawn through its
// colour table (transparency, clipping to the target, the strip and the
// data). Strips are made by the ".slp" writer and read back by the header
// parser.
#include "stage/stream_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "slptool/slp_writer.h"

namespace zuk {
namespace {

// A player over the bytes of a writer-made file, as the loader fills it.
struct LoadedStrip {
  std::vector<uint8_t> file;
  StreamLinePlayer player;
  explicit LoadedStrip(const slptool::SlpSpec& spec) : file(slptool::WriteSlp(spec)) {
    player.headerPresent = true;
    player.header = ParseSlpHeader(std::span<const uint8_t, kSlpHeaderSize>(file.data(), kSlpHeaderSize));
    for (size_t i = 0; i < player.header.colourCount; ++i)
      player.colours[i] = SlpColour(file.data() + kSlpHeaderSize + 4 * i);
    player.data = file.data() + kSlpHeaderSize + 4 * player.header.colourCount;
  }
};

slptool::SlpSpec Strip(uint16_t width, uint16_t height, uint8_t direction, uint16_t step, uint16_t interval) {
  slptool::SlpSpec s = slptool::StripedSpec(width, height, 4, step);
  s.direction = direction;
  s.interval = interval;
  return s;
}

TEST(StreamLineSteps, TheWindowWalksThePassAndStartsAgain) {
  constexpr uint32_t t0 = 5000;
  struct Case {
    const char* what;
    uint16_t width, height;
    uint8_t direction;
    uint16_t step, interval;
    uint32_t stepCount;
    // (ms after set-up, window x, window y)
    std::vector<std::tuple<uint32_t, int32_t, int32_t>> at;
  };
  const Case cases[] = {
      {"right", 640, 8, 1, 4, 1, 160, {{0, 0, 0}, {10, 4, 0}, {19, 4, 0}, {1590, 636, 0}}},
      {"left", 640, 8, 0, 4, 1, 160, {{0, 636, 0}, {10, 632, 0}, {1590, 0, 0}}},
      {"up", 8, 480, 2, 4, 1, 120, {{0, 0, 476}, {10, 0, 472}, {1190, 0, 0}}},
      {"down", 8, 480, 3, 4, 1, 120, {{0, 0, 0}, {10, 0, 4}, {1190, 0, 476}}},
      {"interval 0 is 10 ms", 640, 8, 1, 4, 0, 160, {{9, 0, 0}, {10, 4, 0}}},
      {"interval 3 is 30 ms", 640, 8, 1, 4, 3, 160, {{29, 0, 0}, {30, 4, 0}, {60, 8, 0}}},
      {"a late pass jumps to the step due", 640, 8, 1, 4, 1, 160, {{375, 148, 0}}},
      {"only the low two bits of the direction", 640, 8, 5, 4, 1, 160, {{0, 0, 0}, {10, 4, 0}}},
      {"a step that does not divide the strip", 10, 8, 0, 3, 1, 3, {{0, 6, 0}, {20, 0, 0}}},
  };
  for (const Case& c : cases) {
    LoadedStrip strip(Strip(c.width, c.height, c.direction, c.step, c.interval));
    StreamLinePlayer& p = strip.player;
    ASSERT_TRUE(SetUpStreamLine(p, t0)) << c.what;
    EXPECT_EQ(p.state.stepCount, c.stepCount) << c.what;
    for (const auto& [after, x, y] : c.at) {
      bool changed = false;
      ASSERT_TRUE(StepStreamLine(&changed, p, false, t0 + after)) << c.what << " at " << after;
      EXPECT_EQ(std::make_pair(p.state.x, p.state.y), std::make_pair(x, y)) << c.what << " at " << after;
    }
  }
}

TEST(StreamLineSteps, AnEndedPassRestartsAtTheStartWhenItsLastStepWasDue) {
  LoadedStrip strip(Strip(640, 8, 1, 4, 1));
  StreamLinePlayer& p = strip.player;
  ASSERT_TRUE(SetUpStreamLine(p, 0));
  bool changed = true;
  ASSERT_TRUE(StepStreamLine(&changed, p, false, 1599));
  EXPECT_EQ(p.state.x, 636);
  // Step 160 is past the pass: no step, nothing to draw.
  EXPECT_FALSE(StepStreamLine(&changed, p, false, 1600));
  EXPECT_FALSE(changed);
  EXPECT_TRUE(p.state.passEnded);
  RestartStreamLine(p);
  EXPECT_EQ(p.state.passStart, 1600u);
  ASSERT_TRUE(StepStreamLine(&changed, p, false, 1605));
  EXPECT_TRUE(changed) << "a restart is always drawn";
  EXPECT_EQ(p.state.x, 0);
  ASSERT_TRUE(StepStreamLine(&changed, p, false, 1615));
  EXPECT_EQ(p.state.x, 4);
  // The same step again moves nothing.
  ASSERT_TRUE(StepStreamLine(&changed, p, false, 1619));
  EXPECT_FALSE(changed);
  // Forced, an ended pass still answers with a change.
  EXPECT_TRUE(StepStreamLine(&changed, p, true, 1600 + 1600));
  EXPECT_TRUE(changed);
}

TEST(StreamLineSteps, AStepOf0OrNoHeaderIsNotSetUp) {
  LoadedStrip strip(Strip(640, 8, 1, 4, 1));
  StreamLinePlayer& p = strip.player;
  ASSERT_TRUE(SetUpStreamLine(p, 100));
  StepStreamLine(nullptr, p, false, 150);
  const StreamLineState before = p.state;
  p.header.step = 0;
  EXPECT_FALSE(SetUpStreamLine(p, 900));
  EXPECT_EQ(p.state.x, before.x);
  EXPECT_EQ(p.state.passStart, before.passStart);
  p.header.step = 4;
  p.headerPresent = false;
  EXPECT_FALSE(SetUpStreamLine(p, 900));
  // A player never set up does not step (no interval to divide by).
  StreamLinePlayer empty;
  bool changed = true;
  EXPECT_FALSE(StepStreamLine(&changed, empty, false, 1000));
  EXPECT_FALSE(changed);
}

// --- Drawing -------------------------------------------------------------------

constexpr uint32_t kBack = 0xFF010203;

TBitmap Target(int w, int h) {
  TBitmap b(w, h, TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) reinterpret_cast<uint32_t*>(b.ScanLine(y))[x] = kBack;
  return b;
}
uint32_t At(const TBitmap& b, int x, int y) { return reinterpret_cast<const uint32_t*>(b.ScanLine(y))[x]; }

// One row of the target as "colour index, or ." for the background, for a
// strip whose colour i is 0xAA0000ii.
std::string Row(const TBitmap& b, int y) {
  std::string s;
  for (int x = 0; x < b.Width(); ++x) {
    const uint32_t v = At(b, x, y);
    s += v == kBack ? '.' : static_cast<char>('0' + (v & 0xFF));
  }
  return s;
}

slptool::SlpSpec Indexed(uint16_t width, uint16_t height, std::vector<uint8_t> data, int colours = 10) {
  slptool::SlpSpec s;
  s.dataWidth = s.viewWidth = width;
  s.dataHeight = s.viewHeight = height;
  s.step = 1;
  for (int i = 0; i < colours; ++i) s.colours.push_back(0xAA000000u | static_cast<uint32_t>(i));
  s.data = std::move(data);
  return s;
}

TEST(StreamLineDrawing, TheColourEntryIsThePixelWordAsTheFileGivesIt) {
  slptool::SlpSpec spec = Indexed(1, 1, {0}, 0);
  spec.colours = {0x11223344};
  LoadedStrip strip(spec);
  ASSERT_TRUE(SetUpStreamLine(strip.player, 0));
  TBitmap target = Target(2, 1);
  DrawStreamLineStrip(target, strip.player, StreamLineWindow(strip.player));
  const uint8_t* px = target.ScanLine(0);
  EXPECT_EQ((std::vector<uint8_t>{px[0], px[1], px[2], px[3]}), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ(At(target, 1, 0), kBack);
}

TEST(StreamLineDrawing, TransparencyClippingAndWindows) {
  struct Case {
    const char* what;
    std::function<void(slptool::SlpSpec&)> spec;
    std::function<void(StreamLinePlayer&)> after;  // after set-up
    std::string row;                                // target row 0, 8 pixels
  };
  // Strip row 0: indices 0 1 2 3 4 5 (row 1 the same plus one).
  const Case cases[] = {
      {"the whole strip at the destination", [](slptool::SlpSpec&) {}, nullptr, "012345.."},
      {"destination x 2", [](slptool::SlpSpec& s) { s.destX = 2; }, nullptr, "..012345"},
      {"a negative destination x starts the window later",
       [](slptool::SlpSpec& s) { s.destX = -2; }, nullptr, "2345...."},
      {"cut at the target's right edge", [](slptool::SlpSpec& s) { s.destX = 5; }, nullptr, ".....012"},
      {"a window past the strip draws narrower, never wrapped", nullptr,
       [](StreamLinePlayer& p) { p.state.x = 4; }, "45......"},
      {"a window before the strip moves the destination", nullptr,
       [](StreamLinePlayer& p) { p.state.x = -2; }, "..0123.."},
      {"a view narrower than the strip", [](slptool::SlpSpec& s) { s.viewWidth = 3; }, nullptr, "012....."},
      {"a minimum width does not widen the window", [](slptool::SlpSpec& s) { s.minWidth = 8; }, nullptr,
       "012345.."},
      {"a strip wider than its data stays within the data", [](slptool::SlpSpec& s) { s.stripWidth = 9; },
       [](StreamLinePlayer& p) { p.state.x = 3; }, "345....."},
      {"the transparent colour is left out",
       [](slptool::SlpSpec& s) {
         s.transparent = true;
         s.transparentBlue = 3;
       },
       nullptr, "012.45.."},
      {"a transparent colour found twice: the higher index",
       [](slptool::SlpSpec& s) {
         s.transparent = true;
         s.transparentBlue = 3;
         s.colours[1] = 0xAA000003u;  // index 1 draws as colour 3
       },
       nullptr, "032.45.."},
      {"a transparent colour not found: transparency off",
       [](slptool::SlpSpec& s) {
         s.transparent = true;
         s.transparentRed = 9;
       },
       nullptr, "012345.."},
      {"past the colour count is not a colour of the strip",
       [](slptool::SlpSpec& s) {
         s.transparent = true;        // black, as the unused entries are
         s.colours[0] = 0xAA010000u;  // and no colour of the strip
       },
       nullptr, "012345.."},
  };
  for (const Case& c : cases) {
    slptool::SlpSpec spec = Indexed(6, 2, {0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 6});
    if (c.spec) c.spec(spec);
    LoadedStrip strip(spec);
    ASSERT_TRUE(SetUpStreamLine(strip.player, 0)) << c.what;
    if (c.after) c.after(strip.player);
    TBitmap target = Target(8, 3);
    DrawStreamLineStrip(target, strip.player, StreamLineWindow(strip.player));
    EXPECT_EQ(Row(target, 0), c.row) << c.what;
    EXPECT_EQ(Row(target, 2), "........") << c.what << ": below the strip";
  }
}

TEST(StreamLineDrawing, RowsFollowTheWindowAndStopAtTheTargetAndData) {
  slptool::SlpSpec spec = Indexed(2, 3, {1, 2, 3, 4, 5, 6});
  spec.stripHeight = 5;  // taller than the data
  spec.destY = -1;
  LoadedStrip strip(spec);
  ASSERT_TRUE(SetUpStreamLine(strip.player, 0));
  TBitmap target = Target(2, 4);
  DrawStreamLineStrip(target, strip.player, StreamLineWindow(strip.player));
  // Row 0 of the data is above the target: rows 1 and 2 land on 0 and 1.
  EXPECT_EQ(Row(target, 0), "34");
  EXPECT_EQ(Row(target, 1), "56");
  EXPECT_EQ(Row(target, 2), "..");
  // A window one row further down finds only the last data row.
  strip.player.state.y = 1;
  strip.player.state.destY = 0;
  TBitmap second = Target(2, 4);
  DrawStreamLineStrip(second, strip.player, TRect{0, 2, 2, 5});
  EXPECT_EQ(Row(second, 0), "56");
  EXPECT_EQ(Row(second, 1), "..");
}

}  // namespace
}  // namespace zuk
