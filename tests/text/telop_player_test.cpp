// The telop player on the fake clock: the pieces of the window in every
// direction and what they show, the start's parameters and failures, the
// ticks (interval, long pause, past the end), the stops, and the stopped
// frame against the running one.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "raster/composite.h"
#include "text/telop_fixture.h"
#include "text/telop_player.h"

namespace zuk::text::testing {
namespace {

class FakeTelopHost final : public TelopHost {
 public:
  uint32_t now = 5000;
  int32_t interval = 1;  // 10 to 1000 in the engine; the tests pick their own ticks
  Extent paint{40, 30};
  bool materialCheck = false;
  std::map<std::string, std::vector<uint8_t>> files;
  std::vector<std::string> events;
  MemoryTelopStream* stream = nullptr;  // the last one opened
  int32_t waitState = 0;
  TRect layerBDest{}, layerBSource{};

  uint32_t Now() override { return now; }
  int32_t TickInterval() override { return interval; }
  Extent PaintBox() override { return paint; }
  bool TelopFileExists(PackFileRef&, std::string_view name) override { return files.count(std::string(name)) != 0; }
  std::unique_ptr<TelopStream> OpenTelopFile(PackFileRef&, std::string_view name) override {
    auto s = std::make_unique<MemoryTelopStream>(files.at(std::string(name)));
    stream = s.get();
    return s;
  }
  bool ReportMissingFileOrError(std::string_view name, std::string_view text) override {
    events.push_back((materialCheck ? "missing " : "error ") + std::string(name) + " " + std::string(text));
    return materialCheck;
  }
  void ShowScriptError(std::string_view text) override { events.push_back("error " + std::string(text)); }
  void SetWaitState(int32_t s) override { waitState = s; }
  void PlaceLayerB(const TRect& dest, const TRect& source) override {
    layerBDest = dest;
    layerBSource = source;
  }
  void ShowStageNow() override { events.push_back("show"); }
};

class TelopPlayerTest : public ::testing::Test {
 protected:
  FakeTelopHost host;
  TBitmap ring{1, 1, TPixelFormat::pf32bit};
  TBitmap mask{1, 1, TPixelFormat::pf8bit};
  TelopPlayer player{host, ring, mask};

  void AddStrip(const telop::TelopStrip& strip, const std::string& name = "credits.tsf") {
    host.files[name] = telop::WriteTelop(strip);
  }
  bool Start(TelopStartValues v, const std::string& name = "credits") { return player.StartTelop({}, name, v); }
  // Ticks every `step` ms until `ms` after the start.
  void PlayTo(uint32_t ms, uint32_t step = 11) {
    const uint32_t end = host.now + ms;
    while (host.now + step < end) {
      host.now += step;
      player.TelopTick(nullptr);
    }
    host.now = end;
    player.TelopTick(nullptr);
  }
  // The stage as the running strip or, stopped, layer B shows it.
  TBitmap Frame() {
    TBitmap stage(host.paint.Width, host.paint.Height, TPixelFormat::pf32bit);
    stage.FillRect(stage.BoundsRect(), RGBColor(0, 0, 0));
    if (!player.DrawTelop(&stage, host.layerBDest, nullptr))
      BlendByGreyMask(stage, host.layerBDest, ring, host.layerBSource, mask, host.layerBSource);
    return stage;
  }
  static uint32_t Colour(const TBitmap& b, int x, int y) { return LoadLE32(b.ScanLine(y) + x * 4) & 0xFFFFFF; }
};

TEST_F(TelopPlayerTest, ThePiecesShowTheLinesDueInTheWindowInEveryDirection) {
  // L = 4 and a 10-line window: the ring holds R = 16 lines. T = 40 lines
  // over 100 ms: D = 0.4 x ms.
  struct Case {
    int direction;
    uint32_t ms;
    int64_t d;
    int pieces;
    int dest0, dest1, source0;  // the first piece along the running axis
  };
  const Case cases[] = {
      {0, 15, 6, 1, 4, 10, 0},  {0, 33, 13, 1, 0, 10, 3},  {0, 50, 20, 2, 0, 6, 10},
      {1, 15, 6, 1, 4, 10, 0},  {1, 33, 13, 1, 0, 10, 3},  {1, 50, 20, 2, 0, 6, 10},
      {2, 15, 6, 1, 0, 6, 10},  {2, 33, 13, 1, 0, 10, 3},  {2, 50, 20, 2, 0, 4, 12},
      {3, 15, 6, 1, 0, 6, 10},  {3, 33, 13, 1, 0, 10, 3},  {3, 50, 20, 2, 0, 4, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("direction " + std::to_string(c.direction) + " D " + std::to_string(c.d));
    const bool horizontal = c.direction & 1, reverse = c.direction & 2;
    AddStrip(LineStrip(40, 10, horizontal, reverse, 2));
    ASSERT_TRUE(Start({1, 0, 5, 3, 10, 10}));
    PlayTo(c.ms);
    ASSERT_EQ(player.position(), c.d);
    EXPECT_EQ(player.ringSize(), 16);
    ASSERT_EQ(player.pieceCount(), c.pieces);
    const TRect& dest = player.piece(0).dest;
    const TRect& source = player.piece(0).source;
    EXPECT_EQ(horizontal ? dest.Left : dest.Top, c.dest0);
    EXPECT_EQ(horizontal ? dest.Right : dest.Bottom, c.dest1);
    EXPECT_EQ(horizontal ? source.Left : source.Top, c.source0);
    const TBitmap frame = Frame();
    for (int i = 0; i < 10; ++i) {
      // Window line i (row, or column) shows strip line n, or nothing yet.
      const int64_t n = reverse ? c.d - 1 - i : c.d - 10 + i;
      const int x = 5 + (horizontal ? i : 7), y = 3 + (horizontal ? 6 : i);
      const uint32_t want = n >= 0 ? TelopLineColour(static_cast<uint32_t>(n)) & 0xFFFFFF : 0;
      EXPECT_EQ(Colour(frame, x, y), want) << "window line " << i;
    }
    // Nothing outside the window.
    EXPECT_EQ(Colour(frame, 4, 3), 0u);
    EXPECT_EQ(Colour(frame, 15, 12), 0u);
    player.ResetTelop(false);
  }
}

TEST_F(TelopPlayerTest, TheStartsParametersAreClampedAsTheCommandGivesThem) {
  AddStrip(LineStrip(40, 10, false, false, 2));
  // Duration 40000 tenths plays for 3600 s: half-way after 1800 s.
  ASSERT_TRUE(Start({40000, 0, 0, 0, 10, 10}));
  host.now += 1800 * 1000;
  player.TelopTick(nullptr);
  EXPECT_EQ(player.position(), 20);
  // Extra above 30000: the strip scrolls until its end has left the window.
  ASSERT_TRUE(Start({10, 30001, 0, 0, 10, 12}));
  EXPECT_EQ(player.totalLength(), 40 + 12);
  EXPECT_EQ(player.ReadVariable(0xC03F), 52);
  struct Case {
    const char* what;
    TelopStartValues v;
    TRect window;
  };
  const Case cases[] = {
      {"x beyond the paint box", {10, 0, 41, 2, 10, 10}, Bounds(0, 2, 10, 10)},
      {"y beyond the paint box", {10, 0, 3, 31, 10, 10}, Bounds(3, 0, 10, 10)},
      {"width beyond the paint box", {10, 0, 6, 2, 41, 10}, Bounds(6, 2, 34, 10)},
      {"height beyond the paint box", {10, 0, 6, 2, 10, 65535}, Bounds(6, 2, 10, 28)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Start(c.v)) << c.what;
    EXPECT_EQ(host.layerBDest, c.window) << c.what;
    EXPECT_EQ(host.layerBSource, TRect(0, 0, c.window.Width(), c.window.Height())) << c.what;
  }
  EXPECT_TRUE(host.events.empty());
}

TEST_F(TelopPlayerTest, TicksCloserThanTheIntervalChangeNothing) {
  AddStrip(LineStrip(40, 10, false, false, 2));
  host.interval = 32;
  ASSERT_TRUE(Start({1, 0, 0, 0, 10, 10}));
  bool changed = true;
  host.now += 31;
  EXPECT_FALSE(player.TelopTick(&changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(player.position(), 0);
  host.now += 1;
  EXPECT_FALSE(player.TelopTick(&changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(player.position(), 12);
  EXPECT_EQ(player.ReadVariable(0xC03E), 12);
  EXPECT_EQ(player.ReadVariable(0xC040), 32);
}

TEST_F(TelopPlayerTest, ALongPauseReadsOneBlockThroughTheIndexAndPastTheEndTheRingTurnsWhite) {
  // 200 lines of L = 4 over 10 s, with 10 lines more than the strip.
  AddStrip(LineStrip(200, 10, false, false, 2));
  ASSERT_TRUE(Start({100, 10, 0, 0, 10, 10}));
  PlayTo(500, 20);  // D = 10
  const int seeks = host.stream->seeks;
  const int64_t readBefore = host.stream->bytesRead;
  host.now += 8000;  // D = 178: blocks 40 to 44 are due, 3 to 39 are passed over
  player.TelopTick(nullptr);
  EXPECT_EQ(player.position(), 178);
  EXPECT_EQ(host.stream->seeks - seeks, 1);
  // One block through the index, the ring's other blocks after it: far
  // less than the 40 blocks passed over.
  EXPECT_LE(host.stream->bytesRead - readBefore, 6 * (16 + 4 * 10 * 4));
  TBitmap frame = Frame();
  for (int row = 0; row < 10; ++row) EXPECT_EQ(Colour(frame, 3, row), TelopLineColour(168 + row) & 0xFFFFFF);
  // D = 205: the strip's last 5 lines, then 5 white ones.
  host.now += 1500 - 200;
  player.TelopTick(nullptr);
  ASSERT_EQ(player.position(), 205);
  frame = Frame();
  for (int row = 0; row < 10; ++row)
    EXPECT_EQ(Colour(frame, 3, row), row < 5 ? TelopLineColour(195 + row) & 0xFFFFFF : 0xFFFFFFu) << row;
}

TEST_F(TelopPlayerTest, AStripOfNoLengthEndsAtItsFirstTick) {
  // A horizontal strip whose header gives it no columns: T = 0 without extra.
  std::vector<uint8_t> f = telop::WriteTelop(LineStrip(8, 10, true, false, 2));
  StoreLE32(f.data() + 16, 0);
  host.files["credits.tsf"] = f;
  ASSERT_TRUE(Start({1, 0, 0, 0, 10, 10}));
  EXPECT_EQ(player.totalLength(), 0);
  host.now += 5;
  EXPECT_TRUE(player.TelopTick(nullptr));
  EXPECT_FALSE(player.running());
}

TEST_F(TelopPlayerTest, AShortLastBlockShowsWhiteInTheLinesItDoesNotFill) {
  for (const bool reverse : {false, true}) {
    // 22 lines of L = 8: the last block holds 6; the strip runs on 6 more.
    AddStrip(LineStrip(22, 10, false, reverse, 3));
    ASSERT_TRUE(Start({1, 6, 0, 0, 10, 10}));  // T = 28 over 100 ms
    host.now += 100;
    ASSERT_TRUE(player.TelopTick(nullptr));  // at its end: stopped, the last window kept
    const TBitmap frame = Frame();
    for (int i = 0; i < 10; ++i) {
      const int n = reverse ? 27 - i : 18 + i;  // the strip line at window line i
      const int row = i;
      EXPECT_EQ(Colour(frame, 2, row), n < 22 ? TelopLineColour(static_cast<uint32_t>(n)) & 0xFFFFFF : 0xFFFFFFu)
          << (reverse ? "reverse " : "") << "line " << n;
    }
  }
}

TEST_F(TelopPlayerTest, StopsKeepTheFrameAndTheQueriesAnswerOnlyWhileRunning) {
  AddStrip(LineStrip(40, 10, false, false, 2));
  EXPECT_EQ(player.ReadVariable(0xC03E), -1);
  ASSERT_TRUE(Start({1, 0, 5, 3, 10, 10}));
  PlayTo(50);  // two pieces
  ASSERT_EQ(player.pieceCount(), 2);
  const TBitmap running = Frame();
  // Halted where it is: the stage is shown at once and layer B keeps the
  // last window, pixel for pixel.
  EXPECT_TRUE(player.HaltTelop());
  EXPECT_FALSE(player.running());
  EXPECT_EQ(host.events, std::vector<std::string>{"show"});
  const TBitmap stopped = Frame();
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(LoadLE32(running.ScanLine(y) + 4 * x), LoadLE32(stopped.ScanLine(y) + 4 * x)) << x << "," << y;
  EXPECT_EQ(player.ReadVariable(0xC03E), -1);
  host.now += 100;
  EXPECT_TRUE(player.TelopTick(nullptr));  // nothing runs
  EXPECT_TRUE(player.HaltTelop());
  EXPECT_EQ(host.events.size(), 1u);

  // Finished: the final window at once, then kept.
  for (const int direction : {0, 1, 2, 3}) {
    AddStrip(LineStrip(40, 10, direction & 1, direction & 2, 2));
    ASSERT_TRUE(Start({100, 0, 5, 3, 10, 10}));
    PlayTo(200);
    EXPECT_TRUE(player.FinishTelop());
    EXPECT_FALSE(player.running());
    const TBitmap final = Frame();
    for (int i = 0; i < 10; ++i) {
      const int n = direction & 2 ? 39 - i : 30 + i;
      const int x = 5 + (direction & 1 ? i : 4), y = 3 + (direction & 1 ? 4 : i);
      EXPECT_EQ(Colour(final, x, y), TelopLineColour(static_cast<uint32_t>(n)) & 0xFFFFFF) << direction << " " << i;
    }
  }
}

TEST_F(TelopPlayerTest, FailuresAreReportedAndLeaveNothingRunning) {
  using Damage = void (*)(std::vector<uint8_t>&);
  struct Case {
    const char* what;
    TelopStartValues v;
    Damage damage;
    bool materialCheck;
    bool result;
    std::string event;
  };
  const std::string missing = std::string(kTelopMsgNotFound);
  const Case cases[] = {
      {"missing file, material checking on", {1, 0, 0, 0, 10, 10}, nullptr, true, true,
       "missing other.tsf " + missing},
      {"missing file, material checking off", {1, 0, 0, 0, 10, 10}, nullptr, false, false,
       "error other.tsf " + missing},
      {"zero duration", {0, 0, 0, 0, 10, 10}, [](std::vector<uint8_t>&) {}, false, false,
       "error " + std::string(kTelopMsgBadParameters)},
      {"zero width", {1, 0, 0, 0, 0, 10}, [](std::vector<uint8_t>&) {}, false, false,
       "error " + std::string(kTelopMsgBadParameters)},
      {"width zero after the clamp", {1, 0, 40, 0, 50, 10}, [](std::vector<uint8_t>&) {}, false, false,
       "error " + std::string(kTelopMsgBadParameters)},
      {"zero height", {1, 0, 0, 0, 10, 0}, [](std::vector<uint8_t>&) {}, false, false,
       "error " + std::string(kTelopMsgBadParameters)},
      {"bad header", {1, 0, 0, 0, 10, 10}, [](std::vector<uint8_t>& f) { f[4] = 1; }, false, false,
       "error " + std::string(kTelopMsgError)},
      {"failed first block", {1, 0, 0, 0, 10, 10},
       [](std::vector<uint8_t>& f) { f[telop::TelopBlockOffset(f, 0)] = 'X'; }, false, false,
       "error " + std::string(kTelopMsgError)},
      {"a file shorter than its header", {1, 0, 0, 0, 10, 10}, [](std::vector<uint8_t>& f) { f.resize(40); },
       false, false, "error " + std::string(kTelopMsgError)},
  };
  for (const Case& c : cases) {
    host.events.clear();
    host.files.clear();
    host.materialCheck = c.materialCheck;
    std::string name = "other";
    if (c.damage) {
      std::vector<uint8_t> f = telop::WriteTelop(LineStrip(40, 10, false, false, 2));
      c.damage(f);
      host.files["credits.tsf"] = f;
      name = "credits";
    }
    EXPECT_EQ(Start(c.v, name), c.result) << c.what;
    EXPECT_FALSE(player.running()) << c.what;
    EXPECT_EQ(host.events, std::vector<std::string>{c.event}) << c.what;
  }
}

TEST_F(TelopPlayerTest, AReadErrorWhilePlayingStopsTheScriptAndKeepsTheLastFrame) {
  for (const bool halt : {false, true}) {
    host.events.clear();
    host.waitState = 0;
    AddStrip(LineStrip(80, 10, false, false, 2));
    ASSERT_TRUE(Start({2, 0, 5, 3, 10, 10}));  // 0.4 lines a ms
    PlayTo(50);
    const TBitmap before = Frame();
    host.stream->failReads = true;
    host.now += 30;
    bool finished = false;
    if (halt) {
      EXPECT_FALSE(player.HaltTelop());
    } else {
      finished = player.TelopTick(nullptr);
      EXPECT_TRUE(finished);
    }
    EXPECT_FALSE(player.running());
    EXPECT_EQ(host.waitState, 3);
    EXPECT_EQ(host.events.front(), "error " + std::string(kTelopMsgError));
    const TBitmap after = Frame();
    for (int y = 0; y < 30; ++y) ASSERT_EQ(std::memcmp(before.ScanLine(y), after.ScanLine(y), 40 * 4), 0) << y;
  }
}

}  // namespace
}  // namespace zuk::text::testing
