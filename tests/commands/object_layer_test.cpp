// Drawing the object layer into a frame picture without a window: each
// kind of object against the clip, the drawing order with and without a
// layer mark, and the captions' background, own text lines, alignment and
// bound typing texts (through the fake fonts, which draw box outlines).
#include "commands/object_layer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/fake_font.h"

namespace zuk::testing {
namespace {

constexpr TColor kBlack = RGBColor(0, 0, 0);
constexpr TColor kRed = RGBColor(200, 0, 0);
constexpr TColor kGreen = RGBColor(0, 200, 0);
constexpr TColor kBlue = RGBColor(0, 0, 200);

TColor PixelAt(const TBitmap& b, int x, int y) {
  const uint8_t* p = b.ScanLine(y) + 4 * x;
  return RGBColor(p[2], p[1], p[0]);
}

std::unique_ptr<TBitmap> Solid(int w, int h, TColor c) {
  auto b = std::make_unique<TBitmap>(w, h, TPixelFormat::pf32bit);
  b->FillRect(b->BoundsRect(), c);
  return b;
}

// A 1-bit mask: the left half opaque (black), the right half clear.
std::unique_ptr<TBitmap> LeftHalfMask(int w, int h) {
  auto m = std::make_unique<TBitmap>(w, h, TPixelFormat::pf1bit);
  m->FillRect(m->BoundsRect(), RGBColor(255, 255, 255));
  m->FillRect(Rect(0, 0, w / 2, h), kBlack);
  return m;
}

void AddPart(LayoutObjectTables& t, int id, TRect dest, TColor c, bool masked = false) {
  LayoutPart* p = t.CreatePart(id);
  p->destRect = dest;
  p->srcRect = Bounds(0, 0, dest.Width(), dest.Height());
  p->image = Solid(dest.Width(), dest.Height(), c);
  if (masked) p->mask = LeftHalfMask(dest.Width(), dest.Height());
}

// A button of two stacked cells: cell 0 red, cell 1 green.
LayoutButton& AddButton(LayoutObjectTables& t, int id, TRect dest) {
  LayoutButton* b = t.CreateButton(id);
  b->shown = 1;
  b->enabled = 1;
  b->cellCount = 2;
  b->cellWidth = static_cast<int16_t>(dest.Width());
  b->cellHeight = static_cast<int16_t>(dest.Height());
  b->destRect = dest;
  b->srcRect = Bounds(0, 0, dest.Width(), dest.Height());
  b->image = Solid(dest.Width(), 2 * dest.Height(), kRed);
  b->image->FillRect(Bounds(0, dest.Height(), dest.Width(), dest.Height()), kGreen);
  return *b;
}

class ObjectLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 4; ++i) drawing.fonts[static_cast<size_t>(i)].name = "Caption" + std::to_string(i);
    drawing.scratch = &scratch;
  }
  bool Draw(const TRect& clip) { return DrawObjectLayer(frame, clip, tables, drawing); }
  LayoutCaption& AddCaption(int id, TRect box, TColor text, TColor back, std::string words, int align = 0) {
    LayoutCaption* c = tables.CreateCaption(id);
    c->destRect = box;
    c->srcRect = Bounds(0, 0, box.Width(), box.Height());
    c->width = static_cast<int16_t>(box.Width());
    c->height = static_cast<int16_t>(box.Height());
    c->sizePx = 16;
    c->linePitch = 20;
    c->textColour = text;
    c->backColour = back;
    c->align = static_cast<uint8_t>(align);
    c->hasText = !words.empty();
    c->text = std::move(words);
    return *c;
  }
  // Pixels of colour c in the rectangle.
  int Count(const TRect& r, TColor c) const {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += PixelAt(frame, x, y) == c;
    return n;
  }

  platform::FakeFonts fonts{0};
  text::GlyphScratch scratch{fonts, 640, 480};
  CaptionDrawing drawing;
  LayoutObjectTables tables;
  TBitmap frame{160, 120, TPixelFormat::pf32bit};
};

TEST_F(ObjectLayerTest, EachKindPaintsOnlyInsideTheClip) {
  auto bg = Solid(160, 120, kBlue);
  tables.SetBackground(std::move(bg));
  AddPart(tables, 1, Bounds(10, 10, 20, 20), kRed, true);  // left half opaque
  LayoutButton& b = AddButton(tables, 2, Bounds(50, 10, 20, 20));
  b.srcRect = Bounds(0, 20, 20, 20);  // the green cell
  FillArea* f = tables.CreateFillArea(3);
  f->rect = Bounds(90, 10, 20, 20);
  f->colour = RGBColor(255, 255, 255);
  f->alpha = 255;

  const struct {
    const char* what;
    TRect clip;
    struct {
      int x, y;
    } probe;
    TColor want;
  } cases[] = {
      {"background inside", Bounds(0, 0, 160, 120), {5, 5}, kBlue},
      {"part through its mask", Bounds(0, 0, 160, 120), {12, 12}, kRed},
      {"part's clear half", Bounds(0, 0, 160, 120), {25, 12}, kBlue},
      {"button's cell", Bounds(0, 0, 160, 120), {55, 15}, kGreen},
      {"fill area", Bounds(0, 0, 160, 120), {95, 15}, RGBColor(255, 255, 255)},
      {"part outside the clip", Bounds(0, 0, 15, 120), {16, 12}, kBlack},
      {"part inside a partial clip", Bounds(0, 0, 15, 120), {14, 12}, kRed},
      {"fill outside the clip", Bounds(0, 0, 95, 120), {96, 15}, kBlack},
  };
  for (const auto& c : cases) {
    frame.FillRect(frame.BoundsRect(), kBlack);
    EXPECT_TRUE(Draw(c.clip));
    EXPECT_EQ(PixelAt(frame, c.probe.x, c.probe.y), c.want) << c.what;
  }
}

TEST_F(ObjectLayerTest, HiddenObjectsAndTransparentFillsPaintNothing) {
  AddPart(tables, 1, Bounds(10, 10, 20, 20), kRed);
  tables.parts()[0].visible = 0;
  AddButton(tables, 2, Bounds(50, 10, 20, 20)).shown = 0;
  FillArea* f = tables.CreateFillArea(3);
  f->rect = Bounds(90, 10, 20, 20);
  f->colour = kGreen;
  f->alpha = 0;
  frame.FillRect(frame.BoundsRect(), kBlack);
  Draw(frame.BoundsRect());
  EXPECT_EQ(Count(frame.BoundsRect(), kBlack), 160 * 120);
}

TEST_F(ObjectLayerTest, ALayerMarkPutsLaterObjectsOverEarlierOnesOfAnyKind) {
  const TRect spot = Bounds(20, 20, 20, 20);
  AddButton(tables, 1, spot);  // red cell, before the mark
  tables.Mark();
  AddPart(tables, 2, spot, kBlue);  // after the mark
  frame.FillRect(frame.BoundsRect(), kBlack);
  Draw(frame.BoundsRect());
  EXPECT_EQ(PixelAt(frame, 25, 25), kBlue);

  // Without a mark parts are drawn below buttons.
  tables.RollBack();
  AddPart(tables, 2, spot, kBlue);
  frame.FillRect(frame.BoundsRect(), kBlack);
  Draw(frame.BoundsRect());
  EXPECT_EQ(PixelAt(frame, 25, 25), kRed);
}

TEST_F(ObjectLayerTest, CaptionBackgroundOnlyWhenTheColoursDiffer) {
  AddCaption(1, Bounds(10, 10, 40, 20), kRed, kGreen, "");
  AddCaption(2, Bounds(60, 10, 40, 20), kRed, kRed, "");
  frame.FillRect(frame.BoundsRect(), kBlack);
  Draw(Bounds(0, 0, 30, 120));
  EXPECT_EQ(Count(Bounds(10, 10, 20, 20), kGreen), 400);  // only the clipped part
  EXPECT_EQ(Count(Bounds(30, 10, 20, 20), kGreen), 0);
  Draw(frame.BoundsRect());
  EXPECT_EQ(Count(Bounds(60, 10, 40, 20), kRed), 0);
}

TEST_F(ObjectLayerTest, OwnTextLinesAreCutByLineBreaksAlignedAndKeptInTheBox) {
  // The fake font's characters are 8 x 16 boxes: "AB" is 16 pixels wide.
  LayoutCaption& c = AddCaption(1, Bounds(10, 10, 100, 30), kRed, kRed, "AB\r\nCD\nEF", 1);
  frame.FillRect(frame.BoundsRect(), kBlack);
  Draw(frame.BoundsRect());
  EXPECT_GT(Count(Bounds(94, 10, 16, 16), kRed), 0);     // first line at the right edge
  EXPECT_GT(Count(Bounds(94, 30, 16, 10), kRed), 0);     // second line, cut by the box
  EXPECT_EQ(Count(Bounds(10, 10, 84, 30), kRed), 0);     // nothing left of the lines
  EXPECT_EQ(Count(Bounds(10, 40, 100, 80), kRed), 0);    // the third line is below the box

  c.align = 0;
  frame.FillRect(frame.BoundsRect(), kBlack);
  Draw(frame.BoundsRect());
  EXPECT_GT(Count(Bounds(10, 10, 16, 16), kRed), 0);
  EXPECT_EQ(Count(Bounds(30, 10, 80, 30), kRed), 0);

  c.align = 2;  // centred: (100 - 16) / 2 = 42
  frame.FillRect(frame.BoundsRect(), kBlack);
  Draw(frame.BoundsRect());
  EXPECT_GT(Count(Bounds(52, 10, 16, 16), kRed), 0);
  EXPECT_EQ(Count(Bounds(10, 10, 40, 30), kRed), 0);

  // At double size the reduced text lands in the same place.
  drawing.captionDoubleSize = true;
  frame.FillRect(frame.BoundsRect(), kBlack);
  Draw(frame.BoundsRect());
  EXPECT_EQ(Count(Bounds(10, 10, 40, 30), kRed), 0);
  int inked = 0;
  for (int y = 10; y < 26; ++y)
    for (int x = 52; x < 68; ++x) inked += PixelAt(frame, x, y) != kBlack;
  EXPECT_GT(inked, 0);
}

TEST_F(ObjectLayerTest, BoundCaptionsShowTheirTypingTextOrNothing) {
  LayoutCaption& c = AddCaption(1, Bounds(10, 10, 100, 20), kRed, kRed, "own text");
  c.binding = 0x14;  // kind 4, line 1
  std::string kana;  // the kana-entry flag of line 1 is clear: empty
  drawing.typingText = [&](int kind, int line) { return kind == 4 && line == 1 ? kana : std::string("x"); };
  frame.FillRect(frame.BoundsRect(), kBlack);
  Draw(frame.BoundsRect());
  EXPECT_EQ(Count(frame.BoundsRect(), kRed), 0);

  kana = "AB";
  c.leftOffset = 30;
  Draw(frame.BoundsRect());
  EXPECT_GT(Count(Bounds(40, 10, 16, 16), kRed), 0);
  EXPECT_EQ(Count(Bounds(10, 10, 30, 20), kRed), 0);
}

TEST_F(ObjectLayerTest, CaptionsLargerThanTheScratchOrOffTheFrameStayInBounds) {
  text::GlyphScratch small{fonts, 24, 12};
  drawing.scratch = &small;
  AddCaption(1, Bounds(-30, -20, 300, 200), kRed, kGreen, "ABCDEFGHIJ\nKL\nMN\nOP");
  AddCaption(2, Bounds(150, 110, 100, 100), kRed, kRed, "QR");
  for (bool twice : {false, true}) {
    drawing.captionDoubleSize = twice;
    frame.FillRect(frame.BoundsRect(), kBlack);
    EXPECT_TRUE(Draw(frame.BoundsRect()));
    EXPECT_EQ(PixelAt(frame, 100, 100), kGreen) << twice;  // the back fill still covers the box
  }
}

}  // namespace
}  // namespace zuk::testing
