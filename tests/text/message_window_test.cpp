#include "text/message_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "text_fixture.h"

namespace zuk::text::testing {
namespace {

TEST(Coverage, RowHasInkNeedsAWholeOpaqueByteOrTheUsedBitsOfTheLast) {
  struct Case {
    std::vector<uint8_t> row;
    int width;
    bool ink;
  };
  const Case cases[] = {
      {{0xFF, 0xFF}, 16, false}, {{0x00, 0xFF}, 16, true},  {{0x55, 0xAA}, 16, false},  // scattered pixels
      {{0xFF, 0x0F}, 12, true},  {{0xFF, 0x1F}, 12, false}, {{0xFF, 0x01}, 15, true},
      {{0x7F}, 1, true},         {{0xBF}, 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(RowHasInk(c.row.data(), c.width), c.ink);
}

TEST(Coverage, RectTouchesMaskAndAlpha) {
  TBitmap mask(32, 4, TPixelFormat::pf1bit);
  for (int y = 0; y < 4; ++y) std::memset(mask.ScanLine(y), 0xFF, 4);
  for (int x = 10; x < 20; ++x) mask.SetPixel(x, 2, MakePixel(0, 0, 0, 0));  // ten opaque pixels
  EXPECT_TRUE(RectTouchesMask(mask, Rect(10, 0, 32, 4)));   // from the rectangle's own left edge
  EXPECT_FALSE(RectTouchesMask(mask, Rect(14, 0, 32, 4)));  // six pixels: no whole byte
  EXPECT_TRUE(RectTouchesMask(mask, Rect(14, 2, 20, 3)));   // but they fill a 6-wide rectangle
  EXPECT_FALSE(RectTouchesMask(mask, Rect(0, 0, 10, 4)));

  TBitmap image(8, 8, TPixelFormat::pf32bit);
  image.ScanLine(5)[4 * 6 + 3] = 1;
  EXPECT_TRUE(RectTouchesAlpha(image, Rect(6, 5, 7, 6)));
  EXPECT_FALSE(RectTouchesAlpha(image, Rect(0, 0, 6, 8)));
  TBitmap rgb(8, 8, TPixelFormat::pf24bit);
  rgb.FillRect(rgb.BoundsRect(), RGBColor(255, 255, 255));
  EXPECT_FALSE(RectTouchesAlpha(rgb, rgb.BoundsRect()));
}

class LayoutTest : public WindowTest {};

TEST_F(LayoutTest, OverTextFlagsFollowWhatThePartsCover) {
  // A back part whose mask is transparent over the text, and a front part
  // right of the text's left edge that covers it.
  FramePart& back = window_->backPart;
  back.image = TBitmap(640, 100, TPixelFormat::pf32bit);
  back.mask = TBitmap(640, 100, TPixelFormat::pf1bit);
  for (int y = 0; y < 100; ++y) std::memset(back.mask.ScanLine(y), 0xFF, static_cast<size_t>(back.mask.Stride()));
  back.rel = Rect(0, 0, 640, 100);
  window_->SetupFramePartMask(false);
  FramePart& front = window_->frontPart;
  front.image = TBitmap(64, 20, TPixelFormat::pf32bit);
  front.mask = TBitmap(64, 20, TPixelFormat::pf1bit);  // opaque
  front.rel = Rect(300, 15, 364, 35);
  window_->SetupFramePartMask(true);
  ASSERT_TRUE(back.loaded && front.loaded);
  window_->LayoutMessageWindow();
  EXPECT_FALSE(back.overText);
  EXPECT_TRUE(front.overText);
  EXPECT_EQ(front.dest, Bounds(300, 405, 64, 20));
  // An empty text rectangle leaves the flags as they are.
  window_->textMargins = {0, 0, 640, 0};
  window_->LayoutMessageWindow();
  EXPECT_TRUE(front.overText);
}

TEST_F(LayoutTest, AntiAliasedControlIsTheWidthFactorTimesTwoWide) {
  EXPECT_EQ(window_->plainMemoWidth, 600);
  EXPECT_EQ(window_->antiAliasedMemoWidth, 1215);  // 600 x 2.025
}

class CountingDecorations : public MessageDecorations {
 public:
  int plates = 0, labels = 0;
  std::vector<std::pair<TRect, std::optional<TRect>>> plateClips;
  bool SetNamePlate(std::string_view, bool, std::string*) override { return true; }
  bool NamePlateEnabled() const override { return true; }
  void DrawNamePlate(TBitmap&, const TRect& clip, const TRect* clip2) override {
    ++plates;
    plateClips.emplace_back(clip, clip2 ? std::optional<TRect>(*clip2) : std::nullopt);
  }
  void DrawFrameLabels(TBitmap&, const TRect&, const TRect*) override { ++labels; }
  void RecordFaceplateReservation(int, const PackFileRef&, bool, int, uint32_t, int, int, std::string_view) override {}
};

TEST_F(LayoutTest, DecorationsGetTheSameClipsAsTheWindow) {
  CountingDecorations deco;
  window_->decorations = &deco;
  TBitmap target(640, 480, TPixelFormat::pf32bit);
  // Two overlapping rectangles reach the plate as their bounding box, so
  // its alpha fill is not laid on twice; apart they stay two.
  const TRect a = Rect(0, 380, 100, 420), b = Rect(50, 400, 200, 460), c = Rect(300, 400, 400, 420);
  window_->DrawMessageWindow(target, a, &b, true, true);
  window_->DrawMessageWindow(target, a, &c, true, true);
  ASSERT_EQ(deco.plateClips.size(), 2u);
  EXPECT_EQ(deco.plateClips[0].first, Rect(0, 380, 200, 460));
  EXPECT_FALSE(deco.plateClips[0].second.has_value());
  EXPECT_EQ(deco.plateClips[1].first, a);
  EXPECT_EQ(deco.plateClips[1].second, std::optional<TRect>(c));
}

TEST_F(LayoutTest, DisabledWindowDrawsOnlyTheInfoplate) {
  CountingDecorations deco;
  window_->decorations = &deco;
  window_->windowColour = 0xFF0000FFu;  // solid red
  TBitmap info(10, 10, TPixelFormat::pf32bit);
  ImageButton& plate = window_->part(kInfoplatePart);
  plate.image = &info;
  plate.shown = true;
  window_->currentMemo = {"ABC"};
  TBitmap target(640, 480, TPixelFormat::pf32bit);
  script_.switches().windowEnabled = 0;
  window_->DrawMessageWindow(target, target.BoundsRect(), nullptr, true, true);
  EXPECT_EQ(deco.plates, 0);
  EXPECT_EQ(deco.labels, 1);
  EXPECT_EQ(target.GetPixel(5, 395), PixelValue{});
  script_.switches().windowEnabled = 1;
  window_->DrawMessageWindow(target, target.BoundsRect(), nullptr, true, true);
  EXPECT_EQ(deco.plates, 1);
  EXPECT_EQ(deco.labels, 2);
  EXPECT_EQ(target.GetPixel(5, 395), MakePixel(0, 0, 255, 0));
  // Text ink in the text colour, inside the text rectangle only.
  int ink = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (target.GetPixel(x, y) != MakePixel(0xFF, 0xFF, 0xFF, 0)) continue;
      ++ink;
      EXPECT_TRUE(x >= 20 && x < 20 + 24 && y >= 400 && y < 416) << x << "," << y;
    }
  EXPECT_GT(ink, 20);
}

TEST_F(LayoutTest, BakedWindowCoversTheOpaquePartsAndTheBackgroundAtItsAlpha) {
  TBitmap layer(640, 480, TPixelFormat::pf32bit), alpha(640, 480, TPixelFormat::pf8bit);
  host_.layerA = &layer;
  host_.layerAMask = &alpha;
  // A masked back part: its left half opaque.
  FramePart& back = window_->backPart;
  back.image = TBitmap(64, 8, TPixelFormat::pf32bit);
  back.image.FillRect(back.image.BoundsRect(), RGBColor(0, 255, 0));
  back.mask = TBitmap(64, 8, TPixelFormat::pf1bit);
  for (int y = 0; y < 8; ++y) std::memset(back.mask.ScanLine(y) + 4, 0xFF, 4);
  back.rel = Rect(100, 0, 164, 8);
  window_->SetupFramePartMask(false);
  window_->LayoutMessageWindow();
  window_->windowColour = 0x80000000u;
  EXPECT_EQ(window_->RebuildMessageWindowImage(true), 1);
  EXPECT_EQ(host_.events, (std::vector<std::string>{"merge clear", "update"}));
  EXPECT_EQ(alpha.ScanLine(392)[110], 255);  // opaque part pixel
  // The background fill lies over the back part: half black over green.
  EXPECT_EQ(layer.GetPixel(110, 392), MakePixel(0, 126, 0, 0));
  EXPECT_EQ(alpha.ScanLine(392)[150], 128);  // background: the window's alpha
  EXPECT_EQ(alpha.ScanLine(300)[150], 0);    // outside the window
  host_.hidden = true;
  host_.events.clear();
  EXPECT_EQ(window_->RebuildMessageWindowImage(true), 1);
  EXPECT_TRUE(host_.events.empty());
}

}  // namespace
}  // namespace zuk::text::testing
