// Every routine with a vector form against its plain form, on random
// pictures with odd widths and random rectangles that hang over every edge,
// at every instruction level the processor runs. The plain form is the
// oracle: the colour bytes must match everywhere; the plain form never
// writes a fourth byte; the vector forms that zero it do so exactly on the
// clipped run; nothing outside the run changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "raster/composite.h"
#include "raster/glyph.h"
#include "raster/mask_copy.h"
#include "raster/simd.h"
#include "raster/surface.h"
#include "raster/transition_blends.h"
#include "raster_test_util.h"

namespace zuk {
namespace {

using test::Random;

struct Placement {
  TRect rect;
  int width;
  int height;
};

// Whether destination pixel (x, y) belongs to the run, worked out pixel by
// pixel: its offset into the destination rectangle must be inside every
// rectangle's size, and every picture's matching pixel inside that picture.
bool InRun(const std::vector<Placement>& placed, size_t destIndex, int x, int y) {
  const int64_t i = int64_t{x} - placed[destIndex].rect.Left, j = int64_t{y} - placed[destIndex].rect.Top;
  for (const Placement& p : placed) {
    if (i < 0 || j < 0 || i >= int64_t{p.rect.Right} - p.rect.Left || j >= int64_t{p.rect.Bottom} - p.rect.Top) return false;
    const int64_t px = p.rect.Left + i, py = p.rect.Top + j;
    if (px < 0 || py < 0 || px >= p.width || py >= p.height) return false;
  }
  return true;
}

enum class FourthByte { Kept, ZeroedOnRun, Compared };

// Checks a 32-bit destination after the plain (a) and the vector (b) form.
void ExpectMatch(const TBitmap& original, const TBitmap& a, const TBitmap& b, FourthByte fourth,
                 const std::function<bool(int, int)>& inRun, const std::string& what) {
  int mismatches = 0;
  for (int y = 0; y < original.Height() && mismatches < 5; ++y) {
    for (int x = 0; x < original.Width() && mismatches < 5; ++x) {
      const uint8_t* o = original.ScanLine(y) + 4 * x;
      const uint8_t* pa = a.ScanLine(y) + 4 * x;
      const uint8_t* pb = b.ScanLine(y) + 4 * x;
      bool ok = pa[0] == pb[0] && pa[1] == pb[1] && pa[2] == pb[2];
      const bool run = inRun(x, y);
      if (!run) ok = ok && pa[0] == o[0] && pa[1] == o[1] && pa[2] == o[2];
      switch (fourth) {
        case FourthByte::Kept: ok = ok && pa[3] == o[3] && pb[3] == o[3]; break;
        case FourthByte::ZeroedOnRun: ok = ok && pa[3] == o[3] && pb[3] == (run ? 0 : o[3]); break;
        case FourthByte::Compared: ok = ok && pa[3] == pb[3] && (run || pa[3] == o[3]); break;
      }
      if (!ok) {
        ++mismatches;
        ADD_FAILURE() << what << " differs at (" << x << ", " << y << ")";
      }
    }
  }
}

// Runs `body` for many random cases at every instruction level.
void ForCases(uint32_t seed, int cases, const std::function<void(Random&, const std::string&)>& body) {
  test::VectorSwitchGuard guard;
  for (SimdLevel level : test::Levels()) {
    UseSimdLevel(level);
    Random rng(seed);
    for (int c = 0; c < cases; ++c) {
      body(rng, std::string(test::LevelName(level)) + " case " + std::to_string(c));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

int OddWidth(Random& rng) { return rng.Int(0, 33) * 2 + 1; }
// The size of another picture of the case: often the same, so that long
// runs are common.
int Near(Random& rng, int size) { return rng.Int(0, 1) == 0 ? size : rng.Int(1, 2 * size + 8); }

TEST(VectorForms, BlendByGreyMaskMatchesPlain) {
  ForCases(1, 300, [](Random& rng, const std::string& what) {
    const int w = OddWidth(rng), h = rng.Int(1, 9);
    TBitmap dest(w, h, TPixelFormat::pf32bit), source(Near(rng, w), Near(rng, h), TPixelFormat::pf32bit);
    TBitmap mask(Near(rng, w), Near(rng, h), TPixelFormat::pf8bit);
    rng.FillNonZeroAlpha(dest);
    rng.Fill(source);
    rng.FillMaskLike(mask);
    const TRect dr = rng.Rect(w, h), sr = rng.Rect(source.Width(), source.Height()),
                mr = rng.Rect(mask.Width(), mask.Height());
    TBitmap a = dest, b = dest;
    SetMmxAvailable(false);
    const bool ra = BlendByGreyMask(a, dr, source, sr, mask, mr);
    const bool rb = BlendByGreyMaskMmx(b, dr, source, sr, mask, mr);
    EXPECT_EQ(ra, rb) << what;
    const std::vector<Placement> placed = {{mr, mask.Width(), mask.Height()},
                                           {sr, source.Width(), source.Height()},
                                           {dr, w, h}};
    ExpectMatch(dest, a, b, FourthByte::ZeroedOnRun, [&](int x, int y) { return InRun(placed, 2, x, y); }, what);
  });
}

// Widths for kernels that take several pixels or mask bytes at a time:
// short odd rows, and rows long enough for runs of 8 mask bytes.
int RowWidth(Random& rng) { return rng.Int(0, 1) == 0 ? OddWidth(rng) : rng.Int(64, 300); }

TEST(VectorForms, BlendBySourceAlphaMatchesPlain) {
  ForCases(2, 400, [](Random& rng, const std::string& what) {
    const int w = RowWidth(rng), h = rng.Int(1, 9);
    TBitmap dest(w, h, TPixelFormat::pf32bit), source(Near(rng, w), Near(rng, h), TPixelFormat::pf32bit);
    // A destination whose fourth bytes are already 0 in runs, as on a stage.
    if (rng.Int(0, 1) == 0) rng.FillNonZeroAlpha(dest);
    else rng.FillAlphaRuns(dest);
    if (rng.Int(0, 2) == 0) rng.FillMaskLike(source);
    else rng.FillAlphaRuns(source);
    const TRect dr = rng.Rect(w, h), sr = rng.Rect(source.Width(), source.Height());
    TBitmap a = dest, b = dest;
    SetMmxAvailable(false);
    EXPECT_EQ(BlendBySourceAlpha(a, dr, source, sr), BlendBySourceAlphaMmx(b, dr, source, sr)) << what;
    const std::vector<Placement> placed = {{sr, source.Width(), source.Height()}, {dr, w, h}};
    ExpectMatch(dest, a, b, FourthByte::ZeroedOnRun, [&](int x, int y) { return InRun(placed, 1, x, y); }, what);
  });
}

TEST(VectorForms, FillAlphaMatchesPlain) {
  ForCases(3, 300, [](Random& rng, const std::string& what) {
    const int w = OddWidth(rng), h = rng.Int(1, 9);
    TBitmap dest(w, h, TPixelFormat::pf32bit);
    rng.FillNonZeroAlpha(dest);
    const TRect r = rng.Rect(w, h);
    const TColor colour = RGBColor(rng.Byte(), rng.Byte(), rng.Byte());
    const Opacity opacity(static_cast<uint8_t>(rng.Int(1, 254)));
    TBitmap a = dest, b = dest;
    SetMmxAvailable(false);
    FillAlpha(a, r, colour, opacity);
    FillAlphaMmx(b, r, colour, opacity);
    const std::vector<Placement> placed = {{r, w, h}};
    ExpectMatch(dest, a, b, FourthByte::ZeroedOnRun, [&](int x, int y) { return InRun(placed, 0, x, y); }, what);
  });
}

void BlendImagesCase(Random& rng, const std::string& what, bool rgba) {
  const int w = OddWidth(rng), h = rng.Int(1, 9);
  TBitmap dest(w, h, TPixelFormat::pf32bit);
  TBitmap from = rng.Picture(Near(rng, w), Near(rng, h), TPixelFormat::pf32bit);
  TBitmap to = rng.Picture(Near(rng, w), Near(rng, h), TPixelFormat::pf32bit);
  rng.FillNonZeroAlpha(dest);
  const TRect dr = rng.Rect(w, h), fr = rng.Rect(from.Width(), from.Height()), tr = rng.Rect(to.Width(), to.Height());
  const WeightWord weights = MakeWeightWord(rng.MaskByte(), rng.MaskByte(), rng.MaskByte(), rng.MaskByte());
  TBitmap a = dest, b = dest;
  SetMmxAvailable(false);
  const std::vector<Placement> placed = {{dr, w, h}, {fr, from.Width(), from.Height()}, {tr, to.Width(), to.Height()}};
  auto run = [&](int x, int y) { return InRun(placed, 0, x, y); };
  if (rgba) {
    EXPECT_EQ(BlendImagesRgba(a, dr, from, fr, to, tr, weights), BlendImagesRgbaMmx(b, dr, from, fr, to, tr, weights));
    ExpectMatch(dest, a, b, FourthByte::Compared, run, what);
  } else {
    EXPECT_EQ(BlendImages(a, dr, from, fr, to, tr, weights), BlendImagesMmx(b, dr, from, fr, to, tr, weights));
    ExpectMatch(dest, a, b, FourthByte::ZeroedOnRun, run, what);
  }
}

TEST(VectorForms, BlendImagesMatchesPlain) {
  ForCases(4, 300, [](Random& rng, const std::string& what) { BlendImagesCase(rng, what, false); });
}

TEST(VectorForms, BlendImagesRgbaMatchesPlainInEveryByte) {
  ForCases(5, 300, [](Random& rng, const std::string& what) { BlendImagesCase(rng, what, true); });
}

TEST(VectorForms, BlendByTiledPatternMatchesPlainForAnyTileWidth) {
  ForCases(6, 300, [](Random& rng, const std::string& what) {
    const int w = rng.Int(1, 80), h = rng.Int(1, 9);
    TBitmap dest(w, h, TPixelFormat::pf32bit);
    TBitmap to = rng.Picture(Near(rng, w), Near(rng, h), TPixelFormat::pf32bit);
    TBitmap from = rng.Picture(Near(rng, w), Near(rng, h), TPixelFormat::pf32bit);
    rng.FillNonZeroAlpha(dest);
    const Extent tile{rng.Int(1, 37), rng.Int(1, 5)};
    std::vector<uint8_t> pattern(static_cast<size_t>(tile.Width * tile.Height));
    for (uint8_t& p : pattern) p = rng.MaskByte();
    const TRect dr = rng.Rect(w, h), tr = rng.Rect(to.Width(), to.Height()), fr = rng.Rect(from.Width(), from.Height());
    TBitmap a = dest, b = dest;
    SetMmxAvailable(false);
    EXPECT_EQ(BlendByTiledPattern(a, dr, to, tr, from, fr, pattern, tile),
              BlendByTiledPatternMmx(b, dr, to, tr, from, fr, pattern, tile));
    const std::vector<Placement> placed = {{dr, w, h}, {tr, to.Width(), to.Height()}, {fr, from.Width(), from.Height()}};
    ExpectMatch(dest, a, b, FourthByte::ZeroedOnRun, [&](int x, int y) { return InRun(placed, 0, x, y); }, what);
  });
}

TEST(VectorForms, SelectByTiledPatternMatchesPlainForAnyTileWidth) {
  ForCases(10, 300, [](Random& rng, const std::string& what) {
    const int w = RowWidth(rng), h = rng.Int(1, 9);
    TBitmap dest = rng.Picture(w, h, TPixelFormat::pf32bit);
    TBitmap first = rng.Picture(Near(rng, w), Near(rng, h), TPixelFormat::pf32bit);
    TBitmap second = rng.Picture(Near(rng, w), Near(rng, h), TPixelFormat::pf32bit);
    const Extent tile{rng.Int(1, 40), rng.Int(1, 5)};
    // Selectors of any value: only 0 takes the second picture.
    std::vector<uint8_t> selectors(static_cast<size_t>(tile.Width * tile.Height));
    for (uint8_t& v : selectors) v = rng.Int(0, 1) == 0 ? 0 : rng.Byte();
    const TRect dr = rng.Rect(w, h), fr = rng.Rect(first.Width(), first.Height()),
                sr = rng.Rect(second.Width(), second.Height());
    TBitmap a = dest, b = dest;
    SetMmxAvailable(false);
    EXPECT_EQ(SelectByTiledPattern(a, dr, first, fr, second, sr, selectors, tile),
              SelectByTiledPatternMmx(b, dr, first, fr, second, sr, selectors, tile));
    EXPECT_TRUE(test::SameBytes(a, b)) << what;
  });
}

TEST(VectorForms, BlendAlphaMaskMatchesPlain) {
  ForCases(7, 300, [](Random& rng, const std::string& what) {
    const int w = rng.Int(1, 90), h = rng.Int(1, 9);
    TBitmap dest(w, h, TPixelFormat::pf8bit), source(Near(rng, w), Near(rng, h), TPixelFormat::pf8bit);
    rng.FillMaskLike(dest);
    rng.FillMaskLike(source);
    const TRect dr = rng.Rect(w, h), sr = rng.Rect(source.Width(), source.Height());
    TBitmap a = dest, b = dest;
    SetMmxAvailable(false);
    EXPECT_EQ(BlendAlphaMask(a, dr, source, sr), BlendAlphaMaskMmx(b, dr, source, sr)) << what;
    EXPECT_TRUE(test::SameBytes(a, b)) << what;
  });
}

TEST(VectorForms, CopyThroughMaskMatchesPlain) {
  ForCases(8, 400, [](Random& rng, const std::string& what) {
    const int w = RowWidth(rng), h = rng.Int(1, 9);
    TBitmap dest = rng.Picture(w, h, TPixelFormat::pf32bit);
    TBitmap source = rng.Picture(Near(rng, w), Near(rng, h), TPixelFormat::pf32bit);
    TBitmap mask(Near(rng, source.Width()), Near(rng, source.Height()), TPixelFormat::pf1bit);
    if (rng.Int(0, 1) == 0) rng.FillMaskLike(mask);
    else rng.FillRuns(mask);
    const TRect sr = rng.Rect(source.Width(), source.Height());
    const int x = rng.Int(-w, w), y = rng.Int(-h, h);
    TBitmap a = dest, b = dest;
    SetMmxAvailable(false);
    CopyThroughMask(a, x, y, source, &mask, sr);
    SetMmxAvailable(true);
    CopyThroughMask(b, x, y, source, &mask, sr);
    EXPECT_TRUE(test::SameBytes(a, b)) << what;
  });
}

TEST(VectorForms, AntiAliasedTextMatchesPlain) {
  ForCases(9, 300, [](Random& rng, const std::string& what) {
    const int w = OddWidth(rng), h = rng.Int(1, 9);
    TBitmap destBitmap(w, h, TPixelFormat::pf32bit);
    rng.FillNonZeroAlpha(destBitmap);
    TBitmap maskBitmap(Near(rng, 2 * w), Near(rng, 2 * h), TPixelFormat::pf1bit);
    rng.FillMaskLike(maskBitmap);
    const TRect dr = rng.Rect(w, h), mr = rng.Rect(maskBitmap.Width() / 2, maskBitmap.Height() / 2);
    const TColor colour = RGBColor(rng.Byte(), rng.Byte(), rng.Byte());
    TBitmap a = destBitmap, b = destBitmap;
    DirectBmpControl sa, sb, sm;
    for (DirectBmpControl* s : {&sa, &sb, &sm}) SurfaceInit(*s);
    SurfaceAttachBitmap(sa, a, 0, h - 1);
    SurfaceAttachBitmap(sb, b, 0, h - 1);
    SurfaceAttachBitmap(sm, maskBitmap, 0, maskBitmap.Height() - 1);
    SetMmxAvailable(false);
    EXPECT_EQ(BlendAntiAliasedText(sa, dr, sm, mr, colour, AntiAliasWeightTable),
              BlendAntiAliasedTextMmx(sb, dr, sm, mr, colour, AntiAliasWeightTable));
    const std::vector<Placement> placed = {{mr, maskBitmap.Width() / 2, maskBitmap.Height() / 2}, {dr, w, h}};
    // Which pixels of the run get a zero fourth byte depends on the mask
    // groups; the check keeps to: colours equal, plain keeps the fourth byte,
    // nothing changes off the run.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t* o = destBitmap.ScanLine(y) + 4 * x;
        const uint8_t* pa = a.ScanLine(y) + 4 * x;
        const uint8_t* pb = b.ScanLine(y) + 4 * x;
        const bool run = InRun(placed, 1, x, y);
        ASSERT_TRUE(pa[0] == pb[0] && pa[1] == pb[1] && pa[2] == pb[2] && pa[3] == o[3]) << what << " " << x << "," << y;
        ASSERT_TRUE(pb[3] == o[3] || (run && pb[3] == 0)) << what;
        if (!run) {
          ASSERT_EQ(std::memcmp(o, pb, 4), 0) << what;
        }
      }
    }
    for (DirectBmpControl* s : {&sa, &sb, &sm}) SurfaceRelease(*s);
  });
}

// Steps for the sampling kernels, in places: below, at and above one pixel
// (the single and double load-and-permute roads), too long for them and
// backward (the one-by-one road).
constexpr int64_t kOnePlace = int64_t{1} << kSamplePlaceBits;
constexpr int64_t kSampleSteps[] = {0,
                                    kOnePlace * 37 / 100,
                                    kOnePlace - 1,
                                    kOnePlace,
                                    kOnePlace + 1,
                                    kOnePlace * 115 / 100,
                                    kOnePlace * 5 / 4,
                                    kOnePlace * 16 / 10,
                                    2 * kOnePlace,
                                    kOnePlace * 22 / 10,
                                    kOnePlace * 35 / 10,
                                    -kOnePlace * 13 / 10};

// The first place of a run of `pixels` at `step` whose every place lies in a
// row of `width` pixels, often one that reaches the row's end; -1 when none.
int64_t SampleStart(Random& rng, int width, int64_t step, int pixels) {
  const int64_t reach = step * (pixels - 1);
  const int64_t lo = std::max<int64_t>(0, -reach), hi = int64_t{width} * kOnePlace - 1 - std::max<int64_t>(0, reach);
  if (hi < lo) return -1;
  if (rng.Int(0, 2) == 0) return hi;
  return lo + static_cast<int64_t>(rng.Int(0, 1 << 20)) * (hi - lo) / (1 << 20);
}

// The two-row sampling blend of every level against the pixel-by-pixel
// definition: every step of the table, runs that end at the last pixels of
// a row, every kind of weight; every byte of both outputs, and nothing past
// the run.
TEST(VectorForms, SampleBlendRowsMatchesItsDefinition) {
  const int weights[] = {0, 1, 77, 128, 255, 256};
  ForCases(21, 60, [&](Random& rng, const std::string& what) {
    const int aWidth = rng.Int(1, 200), bWidth = rng.Int(1, 200);
    std::vector<uint8_t> a(4u * aWidth), b(4u * bWidth);
    for (uint8_t& v : a) v = rng.Byte();
    for (uint8_t& v : b) v = rng.Byte();
    for (int64_t da : kSampleSteps)
      for (int w : weights) {
        const int64_t db = kSampleSteps[rng.Int(0, 11)];
        int pixels = rng.Int(1, 40);
        int64_t ua = -1, ub = -1;
        for (; pixels > 0; --pixels) {
          ua = SampleStart(rng, aWidth, da, pixels);
          ub = SampleStart(rng, bWidth, db, pixels);
          if (ua >= 0 && ub >= 0) break;
        }
        if (pixels == 0) continue;
        const size_t bytes = 4u * static_cast<size_t>(pixels + 3);
        std::vector<uint8_t> o(bytes), d(bytes);
        for (uint8_t& v : o) v = rng.Byte();
        for (uint8_t& v : d) v = rng.Byte();
        std::vector<uint8_t> oWant = o, dWant = d;
        for (int i = 0; i < pixels; ++i) {
          uint32_t s, t;
          std::memcpy(&s, a.data() + ((ua + da * i) >> kSamplePlaceBits) * 4, 4);
          std::memcpy(&t, b.data() + ((ub + db * i) >> kSamplePlaceBits) * 4, 4);
          uint32_t v = t;
          if (w != 0) {
            v = 0xFF000000u;
            for (int c = 0; c < 24; c += 8) {
              const uint32_t x = (s >> c) & 255, y = (t >> c) & 255;
              v |= ((x * static_cast<uint32_t>(w) + y * static_cast<uint32_t>(256 - w)) >> 8) << c;
            }
          }
          std::memcpy(oWant.data() + 4 * i, &s, 4);
          std::memcpy(dWant.data() + 4 * i, &v, 4);
        }
        Kernels().sampleBlendRows(o.data(), d.data(), a.data(), aWidth, ua, da, b.data(), bWidth, ub, db, pixels, w);
        EXPECT_EQ(o, oWant) << what << " step " << da << "/" << db << " weight " << w << " pixels " << pixels;
        EXPECT_EQ(d, dWant) << what << " step " << da << "/" << db << " weight " << w << " pixels " << pixels;
        if (::testing::Test::HasFailure()) return;
      }
  });
}

// The sampled lay-over by an alpha row against its definition: every step,
// runs to the end of a row, weights from none to whole, alpha rows with
// runs of clear and solid bytes (whole groups skipped); every byte of the
// target, and nothing past the run.
TEST(VectorForms, SampleOverRowMatchesItsDefinition) {
  const int weights[] = {0, 1, 90, 255, 256};
  ForCases(22, 60, [&](Random& rng, const std::string& what) {
    const int width = rng.Int(1, 200);
    std::vector<uint8_t> a(4u * width), alpha(static_cast<size_t>(width));
    for (uint8_t& v : a) v = rng.Byte();
    for (size_t x = 0; x < alpha.size(); ++x) alpha[x] = (x / 9) % 3 == 0 ? 0 : rng.MaskByte();
    for (int64_t du : kSampleSteps)
      for (int w : weights) {
        int pixels = rng.Int(1, 40);
        int64_t u = -1;
        for (; pixels > 0 && u < 0; pixels -= u < 0 ? 1 : 0) u = SampleStart(rng, width, du, pixels);
        if (pixels == 0) continue;
        std::vector<uint8_t> d(4u * static_cast<size_t>(pixels + 3));
        for (uint8_t& v : d) v = rng.Byte();
        std::vector<uint8_t> want = d;
        for (int i = 0; i < pixels; ++i) {
          const int64_t x = (u + du * i) >> kSamplePlaceBits;
          const uint32_t sa = alpha[static_cast<size_t>(x)];
          const uint32_t t = ((sa + (sa >> 7)) * static_cast<uint32_t>(w)) >> 8;
          if (t == 0) continue;
          uint8_t* px = want.data() + 4 * i;
          for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>((a[4 * x + c] * t + px[c] * (256 - t)) >> 8);
          px[3] = 255;
        }
        Kernels().sampleOverRow(d.data(), a.data(), alpha.data(), width, u, du, pixels, w);
        EXPECT_EQ(d, want) << what << " step " << du << " weight " << w << " pixels " << pixels;
        if (::testing::Test::HasFailure()) return;
      }
  });
}

}  // namespace
}  // namespace zuk
