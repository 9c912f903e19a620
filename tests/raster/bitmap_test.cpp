/*
 * Checks the pixel store by writing through its drawing calls and reading back either whole pixels
 * with GetPixel or raw bytes with ScanLine, so that byte order, bit order and row padding are
 * pinned down as well as colours. The first tests use small pictures with results worked out by
 * hand; others run pictures from generators with constant seeds, so a failing case comes back on
 * the next run. The last two rely on a side effect: taking a writable row makes a picture forget
 * that it is known to be all 0. They apply the same steps to a picture that still knows this and
 * to one that has forgotten it, and compare the bytes.
 */
#include "raster/bitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "raster_test_util.h"

namespace zuk {
namespace {

// CopiesAndFillsStayInsideOverhangingRectangles picks from this table with an index of 0 to 6, so
// that range has to change along with the number of entries. pfDevice is left out because it gives
// no rows to read.
constexpr TPixelFormat kFormats[] = {TPixelFormat::pf1bit,  TPixelFormat::pf4bit,  TPixelFormat::pf8bit,
                                     TPixelFormat::pf15bit, TPixelFormat::pf16bit, TPixelFormat::pf24bit,
                                     TPixelFormat::pf32bit};

TEST(Bitmap, StridesAndScanLines) {
  struct Case {
    TPixelFormat f;
    int width, stride;
  };
  // A row is width times bits, rounded up to a multiple of 4 bytes: 33 pixels of 1 bit need 5
  // bytes and take 8, 5 pixels of 24 bits need 15 and take 16. The 15-bit format takes 2 bytes a
  // pixel, so 3 pixels need 6 and take 8.
  for (const Case& c : {Case{TPixelFormat::pf1bit, 13, 4}, Case{TPixelFormat::pf1bit, 33, 8},
                        Case{TPixelFormat::pf4bit, 9, 8}, Case{TPixelFormat::pf8bit, 5, 8},
                        Case{TPixelFormat::pf15bit, 3, 8}, Case{TPixelFormat::pf16bit, 2, 4},
                        Case{TPixelFormat::pf24bit, 5, 16}, Case{TPixelFormat::pf32bit, 3, 12}}) {
    TBitmap b(c.width, 3, c.f);
    EXPECT_EQ(b.Stride(), c.stride);
    // Rows lie top down in memory: row 1 starts one stride after row 0, not before it.
    EXPECT_EQ(b.ScanLine(1) - b.ScanLine(0), c.stride);
    EXPECT_EQ(b.ScanLine(3), nullptr);
    EXPECT_EQ(b.ScanLine(-1), nullptr);
  }
  // Row 0 is inside this picture, yet it has no address, since a device bitmap does not hand out
  // its pixels.
  TBitmap device(4, 4, TPixelFormat::pfDevice);
  EXPECT_EQ(device.ScanLine(0), nullptr);
  EXPECT_EQ(device.HandleType(), TBitmapHandleType::bmDDB);
  // One side over the limit is enough for a refusal, even where the other side is 1. The refusal
  // comes as a false return value.
  TBitmap huge;
  EXPECT_FALSE(huge.SetSize(TBitmap::kMaxSide + 1, 1));
}

TEST(Bitmap, EveryFormatKeepsItsColoursThroughAConversion) {
  // Colours every format can hold exactly: black, white and the primaries
  // at full strength are in the 16-colour palette, and 1 bit keeps black/white.
  const PixelValue colours[] = {MakePixel(0, 0, 0, 0), MakePixel(255, 255, 255, 0), MakePixel(0, 0, 255, 0),
                                MakePixel(0, 255, 0, 0), MakePixel(255, 0, 0, 0)};
  for (TPixelFormat f : kFormats) {
    TBitmap b(5, 2, TPixelFormat::pf32bit);
    for (int x = 0; x < 5; ++x) b.SetPixel(x, 1, colours[x]);
    ASSERT_TRUE(b.SetPixelFormat(f));
    ASSERT_TRUE(b.SetPixelFormat(TPixelFormat::pf32bit));
    // Black and white stand first in the colours, so stopping at 2 leaves out just the three
    // primaries, which neither 1 bit nor a grey ramp can give back.
    const int exact = f == TPixelFormat::pf1bit ? 2 : f == TPixelFormat::pf8bit ? 2 : 5;  // grey ramp: black, white
    for (int x = 0; x < exact; ++x) {
      // The cast compares all four bytes, so the alpha must come back as 0 too.
      EXPECT_EQ(static_cast<uint32_t>(b.GetPixel(x, 1)), static_cast<uint32_t>(colours[x])) << BitsOf(f) << " " << x;
    }
  }
}

TEST(Bitmap, HighColourFormatsRoundTo5And6Bits) {
  TBitmap b(1, 1, TPixelFormat::pf32bit);
  b.SetPixel(0, 0, MakePixel(0x12, 0x34, 0x56, 0x78));
  // The copy is taken before the first conversion, so the 15-bit one starts from the full 8-bit
  // values and not from those already cut to 16 bits.
  TBitmap c = b;
  ASSERT_TRUE(b.SetPixelFormat(TPixelFormat::pf16bit));
  // The low byte comes first. Low bits are dropped, not rounded: red 0x56 gives 10 (86 / 8 is
  // 10.75), green 0x34 gives 13 and blue 0x12 gives 2, together 0x51A2.
  EXPECT_EQ(b.ScanLine(0)[0] | (b.ScanLine(0)[1] << 8), ((0x56 >> 3) << 11) | ((0x34 >> 2) << 5) | (0x12 >> 3));
  ASSERT_TRUE(c.SetPixelFormat(TPixelFormat::pf15bit));
  EXPECT_EQ(c.ScanLine(0)[0] | (c.ScanLine(0)[1] << 8), ((0x56 >> 3) << 10) | ((0x34 >> 3) << 5) | (0x12 >> 3));
  ASSERT_TRUE(c.SetPixelFormat(TPixelFormat::pf32bit));
  // Red 10 widens to 80 | 2 = 0x52, green 6 to 48 | 1 = 0x31 and blue 2 to 0x10. The alpha of 0x78
  // did not survive the 15-bit format.
  EXPECT_EQ(static_cast<uint32_t>(c.GetPixel(0, 0)), 0x00523110u);  // 5-bit values widened (v << 3 | v >> 2), alpha 0
}

TEST(Bitmap, ResizeKeepsTheContent) {
  for (TPixelFormat f : kFormats) {
    test::Random rng(3);
    TBitmap b = rng.Picture(13, 5, f);
    const TBitmap before = b;
    // Growing and then shrinking changes the stride in most formats, so the rows have to be moved
    // and not just kept in place.
    ASSERT_TRUE(b.SetSize(21, 7));
    ASSERT_TRUE(b.SetSize(9, 4));
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 9; ++x) EXPECT_EQ(b.GetPixel(x, y), before.GetPixel(x, y)) << BitsOf(f);
    }
    ASSERT_TRUE(b.SetSize(12, 4));
    // Column 10 held picture content until the shrink to 9 and must now read as blank, which is
    // what GetPixel gives outside a picture. With 1 bit a pixel, widths 9 and 12 both take 4
    // bytes, so old bits left in the padding would show up here.
    EXPECT_EQ(static_cast<uint32_t>(b.GetPixel(10, 1)), static_cast<uint32_t>(before.GetPixel(-1, -1)));
  }
}

TEST(Bitmap, FillRectClipsAndUsesTColor) {
  TBitmap b(4, 3, TPixelFormat::pf32bit);
  // Right and bottom are exclusive, so this clips to columns 0 and 1 of rows 1 and 2.
  b.FillRect(Rect(-5, 1, 2, 99), RGBColor(10, 20, 30));
  EXPECT_EQ(b.ScanLine(1)[0], 30);  // blue byte first
  EXPECT_EQ(b.ScanLine(1)[2], 10);
  // Byte 7 is the alpha of pixel 1, inside the filled part: a fill with a TColor leaves it 0.
  EXPECT_EQ(b.ScanLine(2)[4 + 3], 0);
  EXPECT_EQ(b.ScanLine(0)[0], 0);
  EXPECT_EQ(b.ScanLine(1)[8], 0);
  TBitmap mono(10, 1, TPixelFormat::pf1bit);
  // The leftmost pixel is the highest bit: pixels 3 to 7 give 0x1F in the first byte, pixels 8 and
  // 9 give 0xC0 in the second, and the padding bits stay 0.
  mono.FillRect(Rect(3, 0, 10, 1), RGBColor(255, 255, 255));
  EXPECT_EQ(mono.ScanLine(0)[0], 0x1F);
  EXPECT_EQ(mono.ScanLine(0)[1], 0xC0);
}

TEST(Bitmap, CopyRectClipsConvertsAndStretches) {
  TBitmap src(4, 2, TPixelFormat::pf24bit);
  for (int x = 0; x < 4; ++x) src.SetPixel(x, 0, MakePixel(static_cast<uint8_t>(x * 10), 0, 0, 0));
  TBitmap dst(4, 2, TPixelFormat::pf32bit);
  // Source column 0 falls on destination column -1 and is cut off, so column 0 takes the 10 and
  // column 2 the 30. Clipping must shift the source along with the destination. Column 3 lies past
  // the right edge and stays 0.
  dst.CopyRect(Rect(-1, 0, 3, 1), src, Rect(0, 0, 4, 1));
  EXPECT_EQ(dst.ScanLine(0)[0], 10);
  EXPECT_EQ(dst.ScanLine(0)[4 * 2], 30);
  EXPECT_EQ(dst.ScanLine(0)[4 * 3], 0);
  // Twice as wide: every source pixel fills two.
  TBitmap wide(8, 1, TPixelFormat::pf32bit);
  wide.CopyRect(Rect(0, 0, 8, 1), src, Rect(0, 0, 4, 1));
  // Destination pixel 5 takes source pixel 5 * 4 / 8 = 2, whose blue is 20.
  EXPECT_EQ(wide.ScanLine(0)[4 * 5], 20);
  // Source pixels beyond the source leave the destination alone.
  TBitmap keep(4, 1, TPixelFormat::pf32bit);
  keep.FillRect(keep.BoundsRect(), RGBColor(0, 0, 99));
  // Destination columns 0 and 1 take source columns 2 and 3; columns 2 and 3 would need source
  // columns 4 and 5, which do not exist, and keep their 99.
  keep.CopyRect(Rect(0, 0, 4, 1), src, Rect(2, 0, 6, 1));
  EXPECT_EQ(keep.ScanLine(0)[0], 20);
  EXPECT_EQ(keep.ScanLine(0)[4 * 2], 99);
  // A copy within one bitmap reads the rows as they were.
  TBitmap self(3, 1, TPixelFormat::pf8bit);
  self.ScanLine(0)[0] = 1;
  self.ScanLine(0)[1] = 2;
  // The row 1, 2, 0 must become 1, 1, 2. Copying pixel by pixel from the left would overwrite the
  // 2 before it was read and give 1, 1, 1.
  self.CopyRect(Rect(1, 0, 3, 1), self, Rect(0, 0, 2, 1));
  EXPECT_EQ(self.ScanLine(0)[2], 2);
  EXPECT_EQ(self.ScanLine(0)[1], 1);
}

TEST(Bitmap, StretchedCopiesOf32BitPicturesTakeTheNearestPixelWhole) {
  // The nearest-pixel rule worked out pixel by pixel: destination (x, y)
  // takes source (sl + (x - dl) * sw / dw, st + (y - dt) * sh / dh), all four
  // bytes, where both lie inside their pictures.
  test::Random rng(17);
  for (int c = 0; c < 400; ++c) {
    const TBitmap src = rng.Picture(rng.Int(1, 23), rng.Int(1, 9), TPixelFormat::pf32bit);
    TBitmap dst = rng.Picture(rng.Int(1, 23), rng.Int(1, 9), TPixelFormat::pf32bit);
    const TBitmap before = dst;
    const TRect d = rng.Rect(dst.Width(), dst.Height());
    TRect s = rng.Rect(src.Width(), src.Height());
    // Taking the destination's width can push the source rectangle past the picture's right edge;
    // the check on sx below covers that.
    if (c % 3 == 0) s = TRect{s.Left, s.Top, s.Left + d.Width(), s.Bottom};  // stretched only vertically
    dst.CopyRect(d, src, s);
    const int64_t dw = d.Width(), dh = d.Height(), sw = s.Width(), sh = s.Height();
    for (int y = 0; y < dst.Height(); ++y)
      for (int x = 0; x < dst.Width(); ++x) {
        uint32_t want = static_cast<uint32_t>(before.GetPixel(x, y));
        if (dw > 0 && dh > 0 && sw > 0 && sh > 0 && x >= d.Left && x < d.Right && y >= d.Top && y < d.Bottom) {
          // The division rounds down: with 3 source pixels over 5 destination pixels, offsets 0 to
          // 4 take 0, 0, 1, 1, 2.
          const int64_t sx = s.Left + (x - d.Left) * sw / dw, sy = s.Top + (y - d.Top) * sh / dh;
          // A point outside the source leaves want at the pixel the destination had before the
          // copy.
          if (sx >= 0 && sx < src.Width() && sy >= 0 && sy < src.Height())
            want = static_cast<uint32_t>(src.GetPixel(static_cast<int>(sx), static_cast<int>(sy)));
        }
        ASSERT_EQ(static_cast<uint32_t>(dst.GetPixel(x, y)), want) << "case " << c << " at " << x << "," << y;
      }
  }
}

TEST(Bitmap, MaskFromColorMarksTheKeyWhite) {
  TBitmap b(10, 2, TPixelFormat::pf24bit);
  b.FillRect(b.BoundsRect(), RGBColor(0, 255, 0));
  b.FillRect(Rect(1, 1, 3, 2), RGBColor(1, 2, 3));
  const TBitmap mask = b.MaskFromColor(RGBColor(0, 255, 0));
  ASSERT_EQ(mask.PixelFormat(), TPixelFormat::pf1bit);
  EXPECT_EQ(mask.ScanLine(0)[0], 0xFF);
  // Only the two top bits belong to pixels 8 and 9; the other six are padding and are not checked.
  EXPECT_EQ(mask.ScanLine(0)[1] & 0xC0, 0xC0);
  // Pixels 1 and 2 of this row are not the key colour, so their bits are clear: 10011111.
  EXPECT_EQ(mask.ScanLine(1)[0], 0x9F);
}

TEST(Bitmap, CopiesAndFillsStayInsideOverhangingRectangles) {
  test::Random rng(81);
  // There is nothing to compare here: the loop passes when no call reads or writes outside its
  // pictures, which would show as a crash or under a memory checker.
  for (int c = 0; c < 300; ++c) {
    TBitmap a = rng.Picture(rng.Int(1, 20), rng.Int(1, 6), kFormats[rng.Int(0, 6)]);
    TBitmap b = rng.Picture(rng.Int(1, 20), rng.Int(1, 6), kFormats[rng.Int(0, 6)]);
    a.CopyRect(rng.Rect(a.Width(), a.Height()), b, rng.Rect(b.Width(), b.Height()));
    // Source and destination are the same picture, so the two rectangles can overlap in any
    // direction, in every format of the table.
    a.CopyRect(rng.Rect(a.Width(), a.Height()), a, rng.Rect(a.Width(), a.Height()));
    a.Draw(rng.Int(-25, 25), rng.Int(-8, 8), b);
    a.FillRect(rng.Rect(a.Width(), a.Height()), RGBColor(rng.Byte(), rng.Byte(), rng.Byte()));
    a.SetPixel(rng.Int(-3, 25), rng.Int(-3, 8), PixelValue{1});
  }
  TBitmap a(3, 3, TPixelFormat::pf32bit);
  // The rectangle is 2^32 - 1 wide, more than a 32-bit int holds, so clipping and scaling cannot
  // rest on 32-bit differences.
  a.CopyRect(Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), a, Rect(INT32_MIN, 0, INT32_MAX, 3));
}

// A fresh picture is known to be all 0, and fills of 0 and copies of 0 onto
// it are skipped. Every sequence of writes must still give the bytes of the
// same sequence on a picture that knows nothing (a writable row taken first).
TEST(Bitmap, SkippedZeroWorkGivesTheSameBytesAsThePlainWork) {
  using Step = std::function<void(TBitmap&)>;
  // Without the drawing the result is a fresh picture that still counts as all 0. With it, a
  // border one pixel wide stays 0 around the colour.
  auto sourceOf = [](TPixelFormat f, bool drawn) {
    TBitmap s(9, 7, f);
    if (drawn) s.FillRect(TRect{1, 1, 8, 6}, RGBColor(200, 100, 50));
    return s;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const TColor black = RGBColor(0, 0, 0);
  // The steps outlive this call, so they copy f, a parameter that is gone once the list is
  // returned. They hold black and sourceOf by reference, which works because both live until the
  // test ends.
  auto cases = [&](TPixelFormat f) {
    return std::vector<Case>{
        {"row written, filled black",
         {[](TBitmap& b) { b.ScanLine(2)[0] = 0x5A; }, [&](TBitmap& b) { b.FillRect(b.BoundsRect(), black); }}},
        {"pixel set, grown",
         {[](TBitmap& b) { b.SetPixel(3, 4, MakePixel(255, 255, 255, 0)); }, [](TBitmap& b) { b.SetSize(21, 13); }}},
        {"row written, grown and shrunk",
         {[](TBitmap& b) { b.ScanLine(5)[1] = 0xC3; }, [](TBitmap& b) { b.SetSize(40, 9); },
          [](TBitmap& b) { b.SetSize(3, 6); }}},
        {"filled, filled black",
         {[](TBitmap& b) {
            b.FillRect(TRect{2, 2, 9, 9}, RGBColor(9, 200, 9));
          },
          [&](TBitmap& b) {
            // This overlaps the drawing only in columns and rows 2 to 4. There the fill has to
            // write, although it would be needless work on a fresh picture.
            b.FillRect(TRect{0, 0, 5, 5}, black);
          }}},
        {"drawn, blank copied over",
         {[&, f](TBitmap& b) { b.Draw(1, 1, sourceOf(f, true)); },
          [&, f](TBitmap& b) {
            // Source and fill value are both 0, but the destination is drawn on: skipping the copy
            // would leave the drawing visible.
            b.CopyRect(TRect{0, 0, 12, 10}, sourceOf(f, false), TRect{0, 0, 9, 7});
          }}},
        {"blank copied, stretched blank",
         {[&, f](TBitmap& b) { b.Draw(0, 0, sourceOf(f, false)); },
          [&, f](TBitmap& b) {
            b.CopyRect(TRect{0, 0, 16, 16}, sourceOf(f, false), TRect{0, 0, 4, 4});
          }}},
        {"drawn copy, filled black",
         {[&, f](TBitmap& b) {
            TBitmap c = sourceOf(f, true);
            c.SetSize(b.Width(), b.Height());
            // The assignment must also carry over that c is no longer all 0, or the black fill in
            // the next step would be skipped by mistake.
            b = c;
          },
          [&](TBitmap& b) {
            b.FillRect(TRect{0, 0, 4, 4}, black);
          }}},
        {"converted away and back",
         {[](TBitmap& b) { b.SetPixel(1, 1, MakePixel(10, 20, 30, 0)); },
          [](TBitmap& b) { b.SetPixelFormat(TPixelFormat::pf24bit); },
          [&, f](TBitmap& b) {
            b.SetPixelFormat(f);
            b.FillRect(TRect{0, 0, 2, 1}, black);
          }}},
        {"fresh, filled black, grown",
         {[&](TBitmap& b) { b.FillRect(b.BoundsRect(), black); }, [](TBitmap& b) { b.SetSize(30, 30); }}},
        // Black is not entry 0 here: the fill must write.
        {"white entry 0, filled black",
         {[](TBitmap& b) {
            // Formats without a palette do nothing here, so for them the case is a black fill of a
            // fresh picture.
            if (b.PaletteSize()) {
              b.Palette()[0] = RGBQuad{255, 255, 255, 0};
              b.Palette()[1] = RGBQuad{0, 0, 0, 0};
            }
          },
          [&](TBitmap& b) { b.FillRect(b.BoundsRect(), black); }}},
        // A blank picture's black is stored as entry 1 here: the copy must write.
        {"white entry 0, blank copied in",
         {[](TBitmap& b) {
            if (b.PaletteSize()) {
              b.Palette()[0] = RGBQuad{255, 255, 255, 0};
              b.Palette()[1] = RGBQuad{0, 0, 0, 0};
            }
          },
          [&, f](TBitmap& b) { b.CopyRect(TRect{1, 1, 10, 8}, sourceOf(f, false), TRect{0, 0, 9, 7}); }}},
        {"blank of other formats copied in",
         {[](TBitmap& b) {
            for (const TPixelFormat from : {TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit})
              b.CopyRect(TRect{0, 0, 12, 10}, TBitmap(5, 3, from), TRect{0, 0, 5, 3});
          }}},
    };
  };
  // The const reference picks the read-only ScanLine. A writable row would make the fast picture
  // forget its zeros too, and later steps would compare two plain runs. Whole strides are taken,
  // so padding must match as well.
  auto bytes = [](const TBitmap& b) {
    std::vector<uint8_t> out;
    for (int y = 0; y < b.Height(); ++y) out.insert(out.end(), b.ScanLine(y), b.ScanLine(y) + b.Stride());
    return out;
  };
  for (const TPixelFormat f :
       {TPixelFormat::pf32bit, TPixelFormat::pf24bit, TPixelFormat::pf8bit, TPixelFormat::pf1bit}) {
    for (const Case& c : cases(f)) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(static_cast<int>(f)));
      TBitmap fast(12, 10, f), plain(12, 10, f);
      // The pointer is not used; the call is made for its effect of ending the all-0 knowledge.
      plain.ScanLine(0);
      for (const Step& step : c.steps) {
        step(fast);
        step(plain);
        // A step can replace the picture, as an assignment does, and bring that knowledge back, so
        // it is ended again after each one.
        plain.ScanLine(0);
        ASSERT_EQ(fast.Width(), plain.Width());
        ASSERT_EQ(fast.Height(), plain.Height());
        EXPECT_EQ(bytes(fast), bytes(plain));
      }
    }
  }
}

// A blank source (known to be 0, so not read) copied onto a drawn picture
// gives the same bytes as the same blank after its rows were handed out.
TEST(Bitmap, BlankSourceCopiedOverADrawingWritesWhatTheSourceHolds) {
  const struct {
    const char* name;
    TRect dest, source;
  } cases[] = {
      {"same size", {2, 1, 9, 6}, {0, 0, 7, 5}},
      {"clipped on every side", {-3, -2, 20, 20}, {0, 0, 23, 22}},
      {"source partly outside", {0, 0, 12, 10}, {4, 3, 16, 13}},
      {"same width, stretched rows", {1, 1, 8, 9}, {0, 0, 7, 3}},
  };
  for (const TPixelFormat f : {TPixelFormat::pf32bit, TPixelFormat::pf24bit, TPixelFormat::pf8bit}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(static_cast<int>(f)));
      TBitmap fast(12, 10, f), plain(12, 10, f);
      // Both start out drawn on, so copying zeros must change bytes and cannot be skipped.
      for (TBitmap* b : {&fast, &plain}) b->FillRect(TRect{0, 0, 12, 10}, RGBColor(200, 100, 50));
      const TBitmap blank(9, 7, f);
      TBitmap touched(9, 7, f);
      // The bytes are still the same zeros as in blank, but this picture no longer counts as known
      // to be 0, so the copy has to read them.
      touched.ScanLine(0);
      fast.CopyRect(c.dest, blank, c.source);
      plain.CopyRect(c.dest, touched, c.source);
      for (int y = 0; y < 10; ++y)
        EXPECT_EQ(std::vector<uint8_t>(fast.ScanLine(y), fast.ScanLine(y) + fast.Stride()),
                  std::vector<uint8_t>(plain.ScanLine(y), plain.ScanLine(y) + plain.Stride()))
            << "row " << y;
      // The copy wrote: black where the source lay, the drawing elsewhere.
      EXPECT_EQ(static_cast<uint32_t>(fast.GetPixel(2, 1)) & 0xFFFFFFu, 0u);
      // Pixel (2, 1) is covered in all four cases and (11, 0) in none: the case clipped on every
      // side, for one, reaches only column 5, since destination x reads source x + 3 and the
      // source is 9 wide. The alpha byte is masked out.
      EXPECT_NE(static_cast<uint32_t>(fast.GetPixel(11, 0)) & 0xFFFFFFu, 0u);
    }
  }
}

}  // namespace
}  // namespace zuk
