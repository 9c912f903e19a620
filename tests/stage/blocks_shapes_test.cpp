// Random blocks, the shape wipe with its regions, the tile scatter, the
// screen shake and the screen flash on small coded pictures.
#include <algorithm>
#include <numeric>
#include <set>

#include "raster/composite.h"
#include "stage/shape_region.h"
#include "stage/transition_fixture.h"

namespace zuk::testing {
namespace {

// --- Random blocks ------------------------------------------------------------------

TEST_F(TransitionTest, RandomBlocksFourAStepUntilWhole) {
  // Blocks of 8 are cut to a quarter of 24: 6 x 4 blocks of 6 (the last
  // column 2 wide), 4 a step: 6 steps, the last one clean, no closing present.
  EXPECT_TRUE(stage->RandomBlockTransition(Call(8, 10)));
  ASSERT_EQ(shots.size(), 6u);
  for (size_t i = 0; i < shots.size(); ++i) {
    const auto map = Map(shots[i]);
    int newBlocks = 0;
    for (int by = 0; by < 4; ++by)
      for (int bx = 0; bx < 6; ++bx) {
        const char first = map[size_t(by * 6)][size_t(bx * 6)];
        for (int y = by * 6; y < by * 6 + 6; ++y)
          for (int x = bx * 6; x < std::min(bx * 6 + 6, kW); ++x) ASSERT_EQ(map[size_t(y)][size_t(x)], first);
        newBlocks += first == 'N';
      }
    EXPECT_EQ(newBlocks, 4 * static_cast<int>(i + 1)) << i;
  }
  EXPECT_EQ(Map(shots.back()), AllNew());
  EXPECT_EQ(services.presents[1].time, 1000u + 20);

  Reset();
  SkipAt(2);
  stage->RandomBlockTransition(Call(8, 10));
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(Map(shots[2]), AllNew());
}

TEST_F(TransitionTest, RandomBlocksRefuseOtherPictures) {
  TBitmap grey(kW, kH, TPixelFormat::pf8bit);
  EXPECT_FALSE(stage->RandomBlockTransition(
      TransitionCall{baseStage, stage->displayRect(), grey, oldPic, TransitionTiming{8, 10}}));
  EXPECT_TRUE(shots.empty());
}

TEST_F(StageFixture, ShuffleIndicesMovesEveryEntry) {
  for (size_t count : {1u, 2u, 8u, 300u}) {
    std::vector<uint32_t> v(count, 77);
    stage->ShuffleIndices(v);
    std::vector<uint32_t> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    std::vector<uint32_t> all(count);
    std::iota(all.begin(), all.end(), 0u);
    EXPECT_EQ(sorted, all) << count;
    for (size_t i = 0; i < count && count > 1; ++i) EXPECT_NE(v[i], i) << count;
  }
}

// --- Shape wipe -----------------------------------------------------------------------

TEST(ShapeRegion, PolygonAndEllipseRows) {
  const RegionPoint square[] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  EXPECT_EQ(PolygonSpans(square, TRect{0, 0, 10, 10}),
            (std::vector<RegionSpan>{{0, 0, 4}, {1, 0, 4}, {2, 0, 4}}));
  EXPECT_EQ(PolygonSpans(square, TRect{2, 1, 10, 2}), (std::vector<RegionSpan>{{1, 2, 4}}));
  // A pentagram filled by the winding rule keeps its centre.
  const RegionPoint star[] = {{50, 0}, {83, 100}, {0, 33}, {100, 33}, {16, 100}};
  bool centre = false;
  for (const RegionSpan& s : PolygonSpans(star, TRect{0, 0, 100, 100}))
    if (s.y == 50 && s.x0 <= 50 && s.x1 > 50) centre = true;
  EXPECT_TRUE(centre);
  const auto e = EllipseSpans(TRect{0, 0, 8, 4}, TRect{0, 0, 100, 100});
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[1], (RegionSpan{1, 0, 8}));
  EXPECT_GT(e[0].x0, 0);
  EXPECT_TRUE(PolygonSpans(std::span<const RegionPoint>(square, 2), TRect{0, 0, 10, 10}).empty());
}

TEST_F(TransitionTest, RectangleWipeGrowsAndShrinks) {
  // 4 steps: dx 8, dy 6; the box starts at (12, 9)-(20, 15) and grows by
  // 4 and 3 on each side.
  EXPECT_TRUE(stage->ShapeWipeTransition(Call(4, 10), 18));
  ASSERT_EQ(shots.size(), 5u);
  EXPECT_EQ(Map(shots[0]), Expect([](int x, int y) { return x >= 12 && x < 20 && y >= 9 && y < 15; }));
  EXPECT_EQ(Map(shots[1]), Expect([](int x, int y) { return x >= 8 && x < 24 && y >= 6 && y < 18; }));
  EXPECT_EQ(Map(shots[4]), AllNew());
  // Odd numbers shrink the old picture over the new one.
  Reset();
  stage->ShapeWipeTransition(Call(1, 10), 19);  // steps 1 act as 2
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(Map(shots[0]), Expect([](int, int) { return false; }));
  EXPECT_EQ(Map(shots[1]), Expect([](int x, int y) { return !(x >= 8 && x < 24 && y >= 6 && y < 18); }));
  EXPECT_EQ(Map(shots[2]), AllNew());
}

TEST_F(TransitionTest, CircleStarAndFigures) {
  // The circle's box is 48 square, 12 a step: 12 wide at first around (16, 12).
  stage->ShapeWipeTransition(Call(4, 10), 20);
  ASSERT_EQ(shots.size(), 5u);
  EXPECT_EQ(Map(shots[0])[12][16], 'N');
  EXPECT_EQ(Map(shots[0])[12][23], 'O');
  EXPECT_EQ(Map(shots[0])[6][10], 'O');  // outside the circle, inside its box
  EXPECT_EQ(Map(shots[3]), AllNew());
  // Turning stars still end on the new picture.
  for (uint32_t e : {24u, 27u, 28u}) {
    Reset();
    stage->ShapeWipeTransition(Call(4, 10), e);
    ASSERT_EQ(shots.size(), 5u) << e;
    EXPECT_EQ(Map(shots.back()), AllNew()) << e;
  }
  // Figure 0 as a full square grows like a box; without points, and for
  // numbers that name no shape, only the closing step shows.
  WipeFigures figures{};
  figures[0].count = 4;
  const uint8_t square[] = {0, 0, 255, 0, 255, 255, 0, 255};
  std::copy(std::begin(square), std::end(square), figures[0].points.begin());
  stage->SetWipeFigures(&figures);
  Reset();
  stage->ShapeWipeTransition(Call(4, 10), 30);
  ASSERT_EQ(shots.size(), 5u);
  EXPECT_EQ(Map(shots[0])[12][16], 'N');
  EXPECT_EQ(Map(shots[0])[0][0], 'O');
  for (uint32_t e : {36u, 17u, 78u}) {
    Reset();
    stage->ShapeWipeTransition(Call(4, 10), e);
    ASSERT_EQ(shots.size(), 1u) << e;
    EXPECT_EQ(Map(shots[0]), AllNew()) << e;
  }
  TBitmap grey(kW, kH, TPixelFormat::pf8bit);
  EXPECT_FALSE(stage->ShapeWipeTransition(
      TransitionCall{baseStage, stage->displayRect(), newPic, grey, TransitionTiming{4, 10}}, 18));
}

// --- Tile scatter ----------------------------------------------------------------------

TEST_F(TransitionTest, TileScatterVariantsEndOnTheNewPicture) {
  for (uint32_t variant = 0; variant <= 8; ++variant) {
    Reset();
    EXPECT_TRUE(stage->TileScatterTransition(Call(1, 10), variant));
    ASSERT_GE(shots.size(), 2u) << variant;
    EXPECT_LT(shots.size(), 4000u) << variant;
    for (const TBitmap& s : shots)
      for (const std::string& row : Map(s)) ASSERT_EQ(row.find('?'), std::string::npos) << variant;
    EXPECT_EQ(Map(shots.back()), AllNew()) << variant;
    EXPECT_EQ(services.presents[1].time - services.presents[0].time, 10u) << variant;
  }
  // Scatter: the first step shows the new picture behind the old tiles,
  // some of which have moved.
  Reset();
  stage->TileScatterTransition(Call(1, 10), 1);
  const auto first = Map(shots[0]);
  int moved = 0, uncovered = 0;
  for (const std::string& row : first) {
    moved += static_cast<int>(std::count(row.begin(), row.end(), 'o'));
    uncovered += static_cast<int>(std::count(row.begin(), row.end(), 'N'));
  }
  EXPECT_GT(moved, 0);
  EXPECT_GT(uncovered, 0);
  // Gather: the new tiles fly in over the old picture (the fastest land
  // at once).
  Reset();
  stage->TileScatterTransition(Call(1, 10), 7);
  int oldLeft = 0, newIn = 0;
  for (const std::string& row : Map(shots[0])) {
    oldLeft += static_cast<int>(std::count(row.begin(), row.end(), 'O'));
    newIn += static_cast<int>(std::count_if(row.begin(), row.end(), [](char ch) { return ch == 'N' || ch == 'n'; }));
  }
  EXPECT_GT(oldLeft, 0);
  EXPECT_GT(newIn, 0);
  // Variants that set up no motion show the new picture at once.
  Reset();
  stage->TileScatterTransition(Call(1, 10), 9);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(Map(shots[0]), AllNew());
}

TEST_F(TransitionTest, TileScatterStepsKeepTheirPixels) {
  // Every step of every variant, as a digest of the stage after each
  // present: the tile drawing may get faster, never different.
  constexpr uint64_t kDigests[9] = {0xdddbf52abec45aa6, 0xb4fd2f26ceb29515, 0x421339c73fdb97e1,
                                    0xdff55b02be631a89, 0xbb62c2e79ccfd4d9, 0xe803a4cf17d2f7ea,
                                    0x8630f39a041a1925, 0xb2d9bc90267c08d5, 0x036707a72013e033};
  for (uint32_t variant = 0; variant <= 8; ++variant) {
    Reset();
    stage->TileScatterTransition(Call(1, 10), variant);
    const uint64_t h = Digest(shots);
    EXPECT_EQ(h, kDigests[variant]) << "variant " << variant << " digest 0x" << std::hex << h;
  }
}

TEST_F(StageFixture, TileScatterLeavesColumnsBeyondTheTiles) {
  // 34 wide: columns 32 and 33 belong to no tile.
  Make(34, 24);
  const TBitmap oldPic = Solid(34, 24, 10, 10, 10), newPic = Solid(34, 24, 200, 200, 200);
  baseStage.CopyRect(TRect{0, 0, 34, 24}, oldPic, TRect{0, 0, 34, 24});
  for (uint32_t variant : {3u, 8u}) {
    services.presents.clear();
    stage->TileScatterTransition(TransitionCall{baseStage, TRect{0, 0, 34, 24}, newPic, oldPic, {1, 5}}, variant);
    ASSERT_GE(services.presents.size(), 2u);
    const uint32_t shown = Rgb(services.presents[0].pixels, 33, 5);
    EXPECT_EQ(shown, variant == 3 ? 0xC8C8C8u : 0x0A0A0Au) << variant;
  }
}

// The tile positions a scatter shows on 64 x 48 (16 x 12 tiles): every tile
// of the moving picture carries its own coordinates, so each presented step
// tells where each visible tile was drawn.
class TileScatterSteps : public StageFixture {
 protected:
  struct Tile {
    int x = kHidden, y = kHidden;
    bool operator==(const Tile&) const = default;
  };
  static constexpr int kHidden = -999;
  static constexpr int kCols = W / 4, kRows = H / 4;
  using Positions = std::vector<Tile>;  // index = row * 16 + col

  static TBitmap Coded(uint8_t red) {
    TBitmap b(W, H, TPixelFormat::pf32bit);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) b.SetPixel(x, y, MakePixel(static_cast<uint8_t>(x), static_cast<uint8_t>(y), red, 0));
    return b;
  }
  // Runs one variant and returns, for every present, where each tile of the
  // moving picture (old for scatter, new for gather) is seen; tiles drawn
  // over by later tiles keep the place of the pixels still showing.
  std::vector<Positions> Run(uint32_t variant) {
    const TBitmap oldPic = Coded(0), newPic = Coded(255);
    const uint8_t moving = variant >= 7 ? 255 : 0;
    baseStage.CopyRect(stage->displayRect(), oldPic, stage->displayRect());
    std::vector<Positions> steps;
    services.onPresent = [&](size_t) {
      Positions p(kCols * kRows);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const uint32_t v = Rgb(baseStage, x, y);
          if ((v >> 16) != moving) continue;
          const int sx = static_cast<int>(v & 0xFF), sy = static_cast<int>((v >> 8) & 0xFF);
          // The background of a gather is the old picture in place; that of
          // a scatter the new one: those pixels are no tile's.
          Tile& t = p[size_t(sy / 4 * kCols + sx / 4)];
          const Tile at{x - sx % 4, y - sy % 4};
          if (t.x == kHidden) t = at;
          EXPECT_EQ(t, at) << "a tile seen in two places, step " << steps.size();
        }
      steps.push_back(std::move(p));
    };
    stage->TileScatterTransition(TransitionCall{baseStage, stage->displayRect(), newPic, oldPic, {1, 10}}, variant);
    services.onPresent = nullptr;
    return steps;
  }
};

TEST_F(TileScatterSteps, EachVariantMovesItsTilesAsPinned) {
  // Where five chosen tiles are seen at chosen steps of a fresh stage (the
  // random table read from its start), with the number of tiles still seen
  // and the number of presents including the closing one. kGone: the tile
  // has left the picture or is wholly drawn over. The figures were checked
  // against a separate model of the motion rules.
  constexpr Tile kGone{};
  struct Case {
    uint32_t variant;
    size_t step;
    int visible;
    std::array<Tile, 5> tiles;  // tiles (0,0), (3,2), (8,6), (12,9), (5,10)
  } cases[] = {
      {0, 0, 183, {{{0, 0}, {12, 8}, {32, 24}, {48, 36}, {20, 40}}}},
      {0, 4, 89, {{{3, 6}, {12, 8}, {32, 24}, kGone, {20, 40}}}},
      {0, 9, 29, {{{13, 26}, kGone, kGone, kGone, kGone}}},
      {1, 0, 175, {{{0, 3}, {13, 9}, {32, 25}, {48, 39}, {20, 43}}}},
      {1, 2, 117, {{{0, 15}, {16, 19}, {32, 35}, kGone, kGone}}},
      {1, 5, 55, {{{2, 33}, {16, 37}, kGone, kGone, kGone}}},
      {2, 0, 175, {{kGone, {13, 7}, {32, 23}, {48, 33}, {20, 37}}}},
      {2, 2, 118, {{kGone, kGone, {32, 13}, {48, 21}, {20, 25}}}},
      {2, 5, 48, {{kGone, kGone, kGone, {49, 3}, {18, 7}}}},
      {3, 0, 176, {{{3, 0}, {15, 9}, {33, 24}, {51, 36}, {23, 40}}}},
      {3, 2, 129, {{kGone, kGone, {37, 24}, kGone, {35, 40}}}},
      {3, 5, 58, {{{43, 2}, {55, 12}, {53, 25}, kGone, kGone}}},
      {4, 0, 177, {{kGone, {9, 9}, {31, 24}, {45, 36}, {17, 40}}}},
      {4, 2, 128, {{kGone, kGone, kGone, {31, 36}, {5, 40}}}},
      {4, 5, 55, {{kGone, kGone, {11, 25}, kGone, kGone}}},
      {5, 3, 183, {{{0, 1}, {12, 8}, {32, 24}, {48, 36}, {20, 40}}}},
      {5, 30, 133, {{kGone, {22, 10}, {45, 28}, {50, 36}, {16, 40}}}},
      {5, 60, 82, {{kGone, {26, 10}, {33, 28}, kGone, kGone}}},
      {5, 110, 13, {{kGone, {23, 8}, kGone, kGone, kGone}}},
      {6, 0, 140, {{kGone, {11, 7}, {34, 26}, {50, 38}, {18, 42}}}},
      {6, 3, 63, {{kGone, {5, 1}, {46, 38}, kGone, kGone}}},
      {6, 7, 15, {{kGone, kGone, kGone, kGone, kGone}}},
      {7, 0, 72, {{{52, 0}, {51, 6}, kGone, kGone, kGone}}},
      {7, 3, 141, {{{16, 0}, kGone, kGone, {12, 36}, {20, 40}}}},
      {7, 8, 187, {{{0, 0}, {12, 8}, {32, 24}, {48, 36}, {20, 40}}}},
      {8, 0, 82, {{kGone, kGone, kGone, {9, 36}, kGone}}},
      {8, 4, 155, {{kGone, kGone, {24, 24}, {15, 36}, {51, 40}}}},
      {8, 10, 188, {{kGone, {12, 8}, {32, 24}, {48, 36}, {20, 40}}}},
  };
  const size_t presents[9] = {29, 13, 14, 13, 13, 135, 13, 14, 17};
  const int chosen[5] = {0, 3 + 2 * kCols, 8 + 6 * kCols, 12 + 9 * kCols, 5 + 10 * kCols};
  for (uint32_t variant = 0; variant <= 8; ++variant) {
    Make(W, H);
    const std::vector<Positions> steps = Run(variant);
    EXPECT_EQ(steps.size(), presents[variant]) << "variant " << variant;
    for (const Case& c : cases) {
      if (c.variant != variant) continue;
      ASSERT_LT(c.step, steps.size());
      const Positions& seen = steps[c.step];
      SCOPED_TRACE("variant " + std::to_string(variant) + " step " + std::to_string(c.step));
      EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const Tile& t) { return t.x != kHidden; }), c.visible);
      for (size_t i = 0; i < 5; ++i) {
        const Tile& t = seen[size_t(chosen[i])];
        EXPECT_EQ(t, c.tiles[i]) << "tile " << i << " seen at (" << t.x << ", " << t.y << ")";
      }
    }
  }
}

// --- Shake and flash -------------------------------------------------------------------

TEST_F(TransitionTest, ShakeJumpsToThreeDifferentOffsets) {
  const TRect d = stage->displayRect();
  EXPECT_TRUE(stage->ShakeScreen(d, 10, 4, d, newPic));  // amplitude 4, one sub-step
  ASSERT_EQ(shots.size(), 4u);
  std::set<std::pair<int, int>> offsets;
  for (size_t i = 0; i < 3; ++i) {
    // The picture moved by (dx, dy), each -4, 0 or 4, never (0, 0).
    const uint32_t v = Rgb(shots[i], 10, 10);
    ASSERT_EQ(v >> 16, 0xFFu) << i;
    const int dx = 10 - static_cast<int>(v & 255), dy = 10 - static_cast<int>(v >> 8 & 255);
    EXPECT_TRUE(std::abs(dx) == 4 || dx == 0) << dx;
    EXPECT_TRUE(std::abs(dy) == 4 || dy == 0) << dy;
    EXPECT_FALSE(dx == 0 && dy == 0);
    offsets.insert({dx, dy});
    // Black where the picture moved away.
    const int bx = dx > 0 ? 0 : dx < 0 ? kW - 1 : -1;
    if (bx >= 0) {
      EXPECT_EQ(Rgb(shots[i], bx, 10), 0u);
    }
    EXPECT_EQ(services.presents[i].time, 1000u + 10 * (i + 1));
  }
  EXPECT_EQ(offsets.size(), 3u);
  EXPECT_EQ(Map(shots[3]), AllNew());  // at rest

  // Two sub-steps: the half-way offset first.
  Reset();
  stage->ShakeScreen(d, 10, 4 | 2u << 16, d, newPic);
  ASSERT_EQ(shots.size(), 7u);
  const uint32_t half = Rgb(shots[0], 10, 10), whole = Rgb(shots[1], 10, 10);
  const int hx = 10 - static_cast<int>(half & 255), wx = 10 - static_cast<int>(whole & 255);
  // View position x is 2 X then 4 X: the picture moves by 4 - 2 X, then 4 - 4 X.
  EXPECT_EQ(hx * 2, wx + 4);
}

class FlashOverlays : public NoStageOverlays {
 public:
  std::vector<bool> holds;
  void HoldPartAnimes(bool hold) override { holds.push_back(hold); }
};

TEST_F(TransitionTest, FlashRampsHoldsAndReturns) {
  FlashOverlays overlays;
  stage->SetOverlays(&overlays);
  const TRect d = stage->displayRect();
  const uint32_t white = 0xFF000000u | 0xFFFFFF;
  EXPECT_TRUE(stage->FlashScreen(d, white, 50, 4, d, newPic));
  // Ramp opacities 63, 127, 191 for 10 ms each, the solid colour, the hold.
  ASSERT_EQ(shots.size(), 5u);
  const int opacities[] = {63, 127, 191};
  for (int i = 0; i < 3; ++i) {
    TBitmap expected = newPic;
    FillAlpha(expected, d, static_cast<TColor>(0xFFFFFF), Opacity(static_cast<uint8_t>(opacities[i])));
    EXPECT_EQ(Rgb(shots[size_t(i)], 7, 7), Rgb(expected, 7, 7)) << i;
    EXPECT_EQ(services.presents[size_t(i)].time, 1000u + 10 * (i + 1));
  }
  EXPECT_EQ(Rgb(shots[3], 7, 7), 0xFFFFFFu);
  EXPECT_EQ(Map(shots[4]), AllNew());
  EXPECT_EQ(services.presents[4].time, services.presents[3].time + 50);
  EXPECT_EQ(overlays.holds, (std::vector<bool>{true, false}));

  // Opacity 200 is drawn by the alpha fill; no steps means no ramp.
  Reset();
  stage->FlashScreen(d, 200u << 24 | 0xFFFFFF, 0, 0, d, newPic);
  ASSERT_EQ(shots.size(), 2u);
  TBitmap expected = newPic;
  FillAlpha(expected, d, static_cast<TColor>(0xFFFFFF), Opacity(200));
  EXPECT_EQ(Rgb(shots[0], 7, 7), Rgb(expected, 7, 7));
  stage->SetOverlays(nullptr);
}

}  // namespace
}  // namespace zuk::testing

namespace zuk::testing {
namespace {

// Areas too small for a step and step values of 0 or far too large: every
// routine still ends, on the new picture.
TEST_F(TransitionTest, TinyAreasAndOddStepValuesEnd) {
  const DissolvePatternTable table = [] {
    std::vector<uint8_t> p(kDissolveHeaderSize, 0);
    p[0] = kDissolveFormat;
    p[76] = 2;
    p[77] = 1;
    p[78] = 3;
    p.insert(p.end(), 6, 0x55);
    DissolvePatternTable t;
    EXPECT_TRUE(t.Append(p));
    return t;
  }();
  stage->SetDissolvePatterns(&table);
  for (const TRect area : {TRect{0, 0, 0, 0}, TRect{0, 0, 1, 1}, TRect{0, 0, 3, 2}, TRect{5, 4, 7, 24}}) {
    for (int n : {0, 1, 300}) {
      for (int dir = 0; dir < 4; ++dir) {
        const TransitionCall c{baseStage, area, newPic, oldPic, TransitionTiming{n, 0}};
        std::vector<bool> results = {
            stage->BandWipeTransition(c, dir),      stage->CheckerWipeTransition(c, dir),
            stage->CombWipeTransition(c, dir),      stage->InterleaveWipeTransition(c, dir),
            stage->GradientWipeTransition(c, dir),  stage->PatternDissolveTransition(c, dir, 0),
            stage->LayerSlideInTransition(c, 0, dir), stage->RandomBlockTransition(c),
            stage->ShapeWipeTransition(c, 20 + static_cast<uint32_t>(dir)), stage->TileScatterTransition(c, 6 + dir),
        };
        for (uint32_t e : {0u, 2u, 4u, 7u, 8u, 9u, 12u, 13u})
          results.push_back(stage->SlideTransition(c, e, dir, true, false));
        for (bool r : results) EXPECT_TRUE(r);
        if (!area.IsEmpty()) {
          stage->SlideTransition(c, 0, dir, false, false);
          EXPECT_EQ(Rgb(baseStage, area.Left, area.Top), New(area.Left, area.Top));
        }
      }
    }
  }
  EXPECT_TRUE(stage->ShakeScreen(TRect{0, 0, 1, 1}, 0, 0, TRect{0, 0, 1, 1}, newPic));
  EXPECT_TRUE(stage->FlashScreen(TRect{0, 0, 0, 0}, 0xFF000000u, 0, -3, TRect{0, 0, 0, 0}, newPic));
}

}  // namespace
}  // namespace zuk::testing
