// The name plate: splitting name lines, the "@" Faceplate form, rendering
// and drawing the name (plain and anti-aliased, the three alignments, two
// clip rectangles), the Infoplate with its labels, and the Faceplate
// reservation store.
#include "text/name_plate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include "text/name_plate_fixture.h"

namespace zuk::testing {
namespace {

using text::FaceplateForm;
using text::NameLineParts;
using text::NamePlate;

constexpr char kPo[] = "\x83\x7C";           // a double-byte character ending in "|"
constexpr char kWideSpace[] = "\x81\x40";    // the full-width space, ending in "@"

TEST(NameLineSplit, Cases) {
  struct Case {
    std::string line;
    char separator;
    NameLineParts parts;
  };
  const Case cases[] = {
      {"", '|', {"", ""}},
      {"Name", '|', {"Name", ""}},
      {"Name|@2 5", '|', {"Name", "@2 5"}},
      {"A|B|C", '|', {"A|B", "C"}},                         // the last separator splits
      {std::string(kPo) + "x", '|', {std::string(kPo) + "x", ""}},  // a trail byte never splits
      {std::string(kPo) + "|r", '|', {kPo, "r"}},
      {"Na\nme|x", '|', {"Na", ""}},                        // the line ends at its LF
      {"N|" + std::string(70, 'a'), '|', {"N", std::string(63, 'a')}},
      {"N\x83", '|', {"N\x83", ""}},                       // a lead byte at the end stands alone
      {"Ann#x|y", '#', {"Ann", "x|y"}},
      {std::string("Na\0|x", 5), '|', {"Na", ""}},          // the line ends at a NUL
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(text::SplitNameLine(c.line, c.separator), c.parts);
  }
}

TEST(FaceplateFormParse, Cases) {
  struct Case {
    std::string rest;
    std::optional<FaceplateForm> form;
  };
  const Case cases[] = {
      {"@2 5", FaceplateForm{2, 5}},
      {"@25", std::nullopt},  // one number only: no change
      {"@2", std::nullopt},
      {"@2 ", std::nullopt},
      {"", std::nullopt},
      {"2 5", std::nullopt},  // no "@"
      {"x@ab2--5z9", FaceplateForm{2, 5}},
      {"@1 2 3", FaceplateForm{1, 2}},
      {"@99999999999999999999 1", FaceplateForm{INT32_MAX, 1}},  // saturates
      {"@1 99999999999999999999", FaceplateForm{1, INT32_MAX}},
      {std::string(kWideSpace) + "2 5", std::nullopt},  // its second byte is not an "@"
      {std::string(kWideSpace) + "@3 4", FaceplateForm{3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    EXPECT_EQ(text::ParseFaceplateForm(c.rest), c.form);
  }
}

class NamePlateTest : public ::testing::Test {
 protected:
  platform::FakeFonts fonts;
  FakePlateHost host{fonts};
  NamePlate plate{host, fonts};
  static constexpr PixelValue kBack = MakePixel(1, 2, 3, 200);  // blue, green, red, alpha

  void SetUp() override {
    // Plate (10, 10)-(110, 34); the name's area (12, 12)-(108, 32).
    plate.SetPlateRect(10, 10, 100, 24, 2, 2, 2, 2);
    plate.SetPlateFont("Plate", 16, 0);
    plate.SetPlateColours(0, 255, 0, 0, 0, 0, 200);
  }
  static TBitmap Canvas() {
    TBitmap b(200, 100, TPixelFormat::pf32bit);
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, kBack);
    return b;
  }
  static uint32_t Rgb(const TBitmap& b, int x, int y) { return static_cast<uint32_t>(b.GetPixel(x, y)) & 0xFFFFFF; }
  // The columns holding pixels of `rgb` (pixel order: blue lowest) in the rows [top, bottom).
  static std::pair<int, int> InkColumns(const TBitmap& b, uint32_t rgb, int top = 0, int bottom = 100) {
    int first = INT_MAX, last = INT_MIN;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (Rgb(b, x, y) == rgb) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    return {first, last};
  }
  TBitmap Drawn() {
    TBitmap b = Canvas();
    plate.DrawNamePlate(b, b.BoundsRect(), nullptr);
    return b;
  }
};

constexpr uint32_t kRed = 0xFF0000;  // the name colour as a pixel's colour bytes

TEST_F(NamePlateTest, ReadyAfterAllThreeSetUps) {
  EXPECT_TRUE(plate.NamePlateEnabled());
  EXPECT_EQ(plate.fields().namePlateRect, Rect(10, 10, 110, 34));
  EXPECT_EQ(plate.fields().namePlateTextRect, Rect(12, 12, 108, 32));
  ASSERT_NE(plate.namePlateBitmap(), nullptr);  // the empty name was rendered
  EXPECT_EQ(plate.namePlateBitmap()->Width(), 192);
  EXPECT_EQ(plate.namePlateBitmap()->Height(), 40);
  EXPECT_EQ(plate.namePlateBitmap()->PixelFormat(), TPixelFormat::pf1bit);
}

TEST_F(NamePlateTest, AlignmentPlacesTheName) {
  // "AB" is 16 pixels wide in a 96-pixel area starting at x = 12.
  const std::pair<int32_t, int> cases[] = {{1, 12}, {-1, 12 + 80}, {0, 12 + 40}, {5, 12 + 40}};
  for (auto [align, left] : cases) {
    host.script.switches().namePlateAlign = align;
    std::string name;
    ASSERT_TRUE(plate.SetNamePlate("AB|rest", false, &name));
    EXPECT_EQ(name, "AB");
    const TBitmap b = Drawn();
    EXPECT_EQ(InkColumns(b, kRed), std::pair(left, left + 14)) << align;
    EXPECT_EQ(Rgb(b, left, 12), kRed);  // the cell's top row is the area's top
    EXPECT_EQ(b.GetPixel(left, 12), MakePixel(0, 0, 255, 0));  // painted whole, alpha 0
  }
}

TEST_F(NamePlateTest, FillAtItsAlphaAroundTheName) {
  plate.SetPlateColours(128, 255, 0, 0, 0, 0, 200);  // plate blue 200 at alpha 128
  ASSERT_TRUE(plate.SetNamePlate("A", false, nullptr));
  const TBitmap b = Drawn();
  const int w = 129;  // weight of alpha 128
  const uint32_t blended = (((200 * w + 1 * (256 - w)) >> 8)) | (((2 * (256 - w)) >> 8) << 8) |
                           (((3 * (256 - w)) >> 8) << 16);
  EXPECT_EQ(Rgb(b, 10, 10), blended);   // plate corner, outside the name's area
  EXPECT_EQ(Rgb(b, 109, 33), blended);
  EXPECT_EQ(Rgb(b, 9, 10), 0x030201u);  // outside the plate
  EXPECT_EQ(Rgb(b, 110, 33), 0x030201u);
}

TEST_F(NamePlateTest, DoubleSizeNameIsAntiAliased) {
  plate.SetPlateFont("Plate", 16, platform::kFontBold);  // bold boxes are solid
  ASSERT_TRUE(plate.SetNamePlate("AB", false, nullptr));
  TBitmap plain = Drawn();
  // Plain: "A" solid in columns 52-58, column 59 the gap before "B".
  EXPECT_EQ(Rgb(plain, 52, 12), kRed);
  EXPECT_EQ(Rgb(plain, 58, 26), kRed);
  EXPECT_EQ(Rgb(plain, 59, 12), 0x030201u);

  host.script.switches().namePlateDoubleSize = 1;
  ASSERT_TRUE(plate.SetNamePlate("AB", false, nullptr));
  EXPECT_TRUE(plate.fields().drawDoubleSize);
  TBitmap smooth = Drawn();
  // Double size: 32-pixel boxes, centred on 192 pixels, halved: "A" covers
  // columns 52-58 whole and half of column 59 and of row 27.
  EXPECT_EQ(Rgb(smooth, 52, 12), kRed);
  EXPECT_EQ(Rgb(smooth, 58, 26), kRed);
  const int w = 128;
  const uint32_t half = (((0 * w + 1 * (256 - w)) >> 8)) | (((2 * (256 - w)) >> 8) << 8) |
                        (((255 * w + 3 * (256 - w)) >> 8) << 16);
  EXPECT_EQ(Rgb(smooth, 59, 12), half);
  EXPECT_EQ(Rgb(smooth, 52, 27), half);
  EXPECT_EQ(Rgb(smooth, 52, 28), 0x030201u);
  // Cut by two clip rectangles inside the name, each part keeps its place.
  TBitmap split = Canvas();
  const TRect left = Rect(0, 0, 55, 20), right = Rect(55, 20, 200, 100);
  plate.DrawNamePlate(split, left, &right);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool inside = (x < 55 && y < 20) || (x >= 55 && y >= 20);
      ASSERT_EQ(Rgb(split, x, y), inside ? Rgb(smooth, x, y) : 0x030201u) << x << "," << y;
    }
  // The switch counts as of the rendering: turning it off alone changes nothing drawn.
  host.script.switches().namePlateDoubleSize = 0;
  TBitmap again = Drawn();
  EXPECT_EQ(Rgb(again, 59, 12), half);
}

TEST_F(NamePlateTest, DrawsInBothClipRectangles) {
  plate.SetPlateColours(100, 255, 0, 0, 0, 90, 0);
  ASSERT_TRUE(plate.SetNamePlate("ABCDEFGH", false, nullptr));  // 64 pixels: columns 28-91
  const TBitmap whole = Drawn();
  TBitmap split = Canvas();
  const TRect left = Rect(0, 0, 60, 100), right = Rect(60, 0, 200, 100);
  plate.DrawNamePlate(split, left, &right);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(split.GetPixel(x, y), whole.GetPixel(x, y)) << x << "," << y;
  TBitmap one = Canvas();
  plate.DrawNamePlate(one, left, nullptr);
  EXPECT_EQ(InkColumns(one, kRed).second, 58);  // "D" ends at 58; 59 is its gap
  EXPECT_EQ(one.GetPixel(70, 20), kBack);
}

TEST_F(NamePlateTest, FaceplateFormAppliesTheReservation) {
  struct Case {
    std::string line;
    bool follows;
    std::vector<std::pair<int32_t, int32_t>> applied;
    std::vector<std::pair<bool, bool>> shown;
  };
  const Case cases[] = {
      {"Name|@2 5", false, {{2, 5}}, {}},
      {"Name|@2 5", true, {{2, 5}}, {{true, true}}},
      {"Name|@25", true, {}, {}},
      {"Name@2 5", true, {}, {}},  // no separator: all of it is the name
      {"Name|", true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    host.applied.clear();
    host.faceplateCalls.clear();
    host.script.switches().faceplateFollowsName = c.follows;
    host.script.switches().faceplateFollowRedraw = 1;
    ASSERT_TRUE(plate.SetNamePlate(c.line, false, nullptr));
    EXPECT_EQ(host.applied, c.applied);
    EXPECT_EQ(host.faceplateCalls, c.shown);
  }
}

TEST_F(NamePlateTest, RedrawPresentsThePlate) {
  host.presents.clear();
  ASSERT_TRUE(plate.SetNamePlate("A", true, nullptr));
  EXPECT_EQ(host.presents, std::vector<TRect>{Rect(10, 10, 110, 34)});
  ASSERT_TRUE(plate.SetNamePlate("A", false, nullptr));
  EXPECT_EQ(host.presents.size(), 1u);
}

TEST_F(NamePlateTest, SeparatorFollowsTheSystemVariable) {
  host.script.SetSystemVariable(0xE049, '#' | 0x80);  // seven bits kept
  std::string name;
  ASSERT_TRUE(plate.SetNamePlate("Ann|x#y", false, &name));
  EXPECT_EQ(name, "Ann|x");
  EXPECT_EQ(plate.fields().nameLineRest, "y");
}

TEST(NamePlateBitmap, TooLargeAFieldIsAnError) {
  platform::FakeFonts fonts;
  FakePlateHost host{fonts};
  NamePlate plate{host, fonts};
  plate.SetPlateRect(0, 0, 20000, 10, 0, 0, 0, 0);
  std::string name;
  EXPECT_FALSE(plate.SetNamePlate("A|b", false, &name));
  EXPECT_EQ(name, "A");
  EXPECT_EQ(host.scriptHost.boxes, std::vector<std::string>{text::kMsgWorkAreaFailed});
  EXPECT_EQ(plate.namePlateBitmap(), nullptr);
  // A sound rectangle later makes it.
  plate.SetPlateRect(0, 0, 200, 10, 0, 0, 0, 0);
  EXPECT_TRUE(plate.SetNamePlate("A", false, nullptr));
  ASSERT_NE(plate.namePlateBitmap(), nullptr);
  EXPECT_EQ(plate.namePlateBitmap()->Width(), 400);
  // An existing bitmap follows the rectangle.
  plate.SetPlateRect(0, 0, 50, 30, 5, 5, 5, 5);
  EXPECT_EQ(plate.namePlateBitmap()->Width(), 80);
  EXPECT_EQ(plate.namePlateBitmap()->Height(), 40);
}

// --- Infoplate -----------------------------------------------------------------

class InfoPlateTest : public NamePlateTest {
 protected:
  void SetUp() override {
    NamePlateTest::SetUp();
    host.LoadInfoPlate(2, 50, 50, 40, 20, 1);  // at (50, 50), showing cell 1
  }
  text::InfoPlateLabel& Label(int n, std::string textValue, uint8_t page, int x, int y, uint32_t colour) {
    text::InfoPlateLabel& l = plate.labels()[static_cast<size_t>(n)];
    l.text = std::move(textValue);
    l.page = page;
    l.shown = 1;
    l.sizePx = 16;
    l.width = 30;
    l.height = 16;
    l.placement = Bounds(x, y, 30, 16);
    l.colour = 0xFF000000u | colour;
    return l;
  }
  TBitmap Labels(const TRect* clip2 = nullptr, TRect clip = Rect(0, 0, 200, 100)) {
    TBitmap b = Canvas();
    plate.DrawFrameLabels(b, clip, clip2);
    return b;
  }
};

TEST_F(InfoPlateTest, PlateCellIsCopiedThroughItsMask) {
  const TBitmap b = Labels();
  EXPECT_EQ(b.GetPixel(50, 50), MakePixel(0, 0, 20, 0));  // cell 1's colour, whole pixel
  EXPECT_EQ(b.GetPixel(69, 69), MakePixel(0, 0, 20, 0));
  EXPECT_EQ(b.GetPixel(70, 50), kBack);                   // the mask's transparent half
  EXPECT_EQ(b.GetPixel(49, 50), kBack);
  EXPECT_EQ(b.GetPixel(50, 70), kBack);
  // Only the part inside the clip rectangle.
  const TBitmap part = Labels(nullptr, Rect(0, 0, 55, 100));
  EXPECT_EQ(part.GetPixel(54, 60), MakePixel(0, 0, 20, 0));
  EXPECT_EQ(part.GetPixel(55, 60), kBack);
}

TEST_F(InfoPlateTest, OnlyShownLabelsWithTextOnTheCurrentPageAreDrawn) {
  Label(0, "A", 1, 100, 10, 0x00FF00);           // drawn
  Label(1, "B", 255, 100, 30, 0x0000FF);         // page 255: never
  Label(2, "", 1, 100, 50, 0xFFFF00);            // empty
  Label(3, "D", 0, 100, 70, 0x00FFFF);           // another page
  Label(4, "E", 1, 140, 10, 0xFF00FF).shown = 0;  // not shown
  const TBitmap b = Labels();
  // Colours as pixel colour bytes (red highest).
  EXPECT_EQ(InkColumns(b, 0x00FF00), std::pair(100, 106));
  EXPECT_EQ(InkColumns(b, 0xFF0000).first, INT_MAX);
  EXPECT_EQ(InkColumns(b, 0x00FFFF).first, INT_MAX);
  EXPECT_EQ(InkColumns(b, 0xFFFF00).first, INT_MAX);
  EXPECT_EQ(InkColumns(b, 0xFF00FF).first, INT_MAX);
  EXPECT_EQ(host.scratch.canvasFont().name, "Caption0");
}

TEST_F(InfoPlateTest, PageNoneIsNeverDrawnEvenOnCell255) {
  host.LoadInfoPlate(256, 50, 50, 8, 1, 255);
  ASSERT_EQ(host.infoPlate.cell, 255);
  Label(0, "A", 255, 100, 10, 0x00FF00);
  EXPECT_EQ(InkColumns(Labels(), 0x00FF00).first, INT_MAX);
}

TEST_F(InfoPlateTest, LabelAlignmentAndFont) {
  // "A" is 8 pixels wide in a 30-pixel label at x = 100.
  const std::pair<uint8_t, int> cases[] = {{0, 100}, {1, 122}, {2, 111}, {9, 111}};
  for (auto [align, left] : cases) {
    text::InfoPlateLabel& l = Label(0, "A", 1, 100, 10, 0x00FF00);
    l.align = align;
    l.fontIndex = 6;  // above 3: its low two bits
    EXPECT_EQ(InkColumns(Labels(), 0x00FF00).first, left) << int(align);
    EXPECT_EQ(host.scratch.canvasFont().name, "Caption2");
  }
}

TEST_F(InfoPlateTest, LabelsAreDrawnInBothClipRectangles) {
  Label(0, "ABCDEFGH", 1, 100, 10, 0x00FF00);  // columns 100-163
  const TBitmap whole = Labels();
  const TRect right = Rect(130, 0, 200, 100);
  const TBitmap split = Labels(&right, Rect(0, 0, 130, 100));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(split.GetPixel(x, y), whole.GetPixel(x, y)) << x << "," << y;
  EXPECT_EQ(InkColumns(split, 0x00FF00), std::pair(100, 162));
}

TEST_F(InfoPlateTest, AntiAliasedLabelsBlend) {
  Label(0, "A", 1, 100, 10, 0x00FF00);
  host.script.switches().infoLabelsAntiAliased = 1;
  const TBitmap b = Labels();
  // The 1-pixel outline at double size covers half of each edge pixel.
  const int w = 128;
  const uint32_t half = ((1 * (256 - w)) >> 8) | (((255 * w + 2 * (256 - w)) >> 8) << 8) | (((3 * (256 - w)) >> 8) << 16);
  EXPECT_EQ(Rgb(b, 100, 15), half);
  EXPECT_EQ(InkColumns(b, 0x00FF00).first, INT_MAX);  // no pixel fully inked
  EXPECT_EQ(host.scratch.canvasFont().size, 24);       // 16 px is 12 pt, doubled
}

TEST_F(InfoPlateTest, PageAndClear) {
  host.script.presentation().infoPlateAutoRedraw = 1;
  host.infoPlate.shown = false;
  EXPECT_EQ(plate.SetInfoPlatePage(2), 0);  // past the last cell: refused
  EXPECT_EQ(host.infoPlate.cell, 1);
  EXPECT_EQ(plate.SetInfoPlatePage(-1), 0);
  EXPECT_EQ(plate.SetInfoPlatePage(0), 1);
  EXPECT_EQ(host.infoPlate.cell, 0);
  EXPECT_EQ(host.infoPlate.source, Rect(0, 0, 40, 20));
  EXPECT_FALSE(host.infoPlate.shown);  // the shown flag stays
  EXPECT_TRUE(host.presents.empty());  // hidden: nothing to present

  Label(3, "A", 0, 0, 0, 0);
  EXPECT_TRUE(plate.ClearInfoPlate());
  EXPECT_EQ(host.frees, 1);
  for (const text::InfoPlateLabel& l : plate.labels()) EXPECT_EQ(l, text::InfoPlateLabel{});
  EXPECT_EQ(plate.labels()[3].page, 255);
  EXPECT_FALSE(plate.ClearInfoPlate());
}

TEST_F(InfoPlateTest, LabelsArePlacedFromThePlate) {
  text::InfoPlateLabel& a = plate.labels()[0];
  a.x = 5;
  a.y = -3;
  a.width = 20;
  a.height = 10;
  text::InfoPlateLabel& b = plate.labels()[1];
  b.x = 5;
  b.width = 20;  // no height: not placed
  plate.PlaceInfoPlateLabels();
  EXPECT_EQ(a.placement, Rect(55, 47, 75, 57));
  EXPECT_EQ(b.placement, TRect{});
}

// --- Reservations --------------------------------------------------------------

TEST(FaceplateReservations, Store) {
  platform::FakeFonts fonts;
  FakePlateHost host{fonts};
  NamePlate plate{host, fonts};
  FaceplateReservations& table = host.script.params().faceplateReservations;
  const PackFileRef ref{{1, 2, 3, 4}};
  const std::string longName(40, 'f');

  struct Case {
    int number;
    uint8_t nesting;
    int count;
    bool sideBySide;
    bool stored;
    uint8_t patternByte;
  };
  const Case cases[] = {
      {0, 0, 5, false, true, 4},     {1, 0, 5, true, true, 0x84},   {2, 0, 0, false, true, 0},  // 0 acts as 1
      {3, 0, 128, true, true, 0x80}, {2, 0, 130, false, true, 1},   {4, 0, 5, false, false, 0},
      {-1, 0, 5, false, false, 0},   {1, 1, 5, false, false, 0},  // inside a handler
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    table = {};
    host.script.params().handlerNesting = c.nesting;
    plate.RecordFaceplateReservation(c.number, ref, c.sideBySide, c.count, 0x00112233, -7, 300, longName);
    for (int n = 0; n < 4; ++n) {
      const FaceplateReservation& r = table[static_cast<size_t>(n)];
      if (!c.stored || n != c.number) {
        EXPECT_EQ(r, FaceplateReservation{}) << n;
        continue;
      }
      EXPECT_EQ(r.name(), std::string(31, 'f'));
      EXPECT_EQ(r.fileName[31], '\0');
      EXPECT_EQ(r.pattern, c.patternByte);
      EXPECT_EQ(r.file.bytes, ref.bytes);
      EXPECT_EQ(r.colourKey, 0x00112233u);
      EXPECT_EQ(r.x, -7);
      EXPECT_EQ(r.y, 300);
    }
  }
}

TEST(FaceplateReservations, ApplySideChecks) {
  FaceplateReservations table{};
  table[1].fileName[0] = 'f';
  table[1].pattern = FaceplatePatternByte(3, false);
  table[2].pattern = FaceplatePatternByte(3, false);  // no name: empty
  struct Case {
    int slot, pattern;
    bool found;
  };
  const Case cases[] = {{1, 0, true}, {1, 2, true},   {1, 3, false}, {1, -1, false},
                        {2, 0, false}, {4, 0, false}, {-1, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(FindFaceplateReservation(table, c.slot, c.pattern) != nullptr, c.found) << c.slot << " " << c.pattern;
  table[0].fileName[0] = 'g';
  table[0].pattern = FaceplatePatternByte(0, true);
  EXPECT_EQ(table[0].patternCount(), 1);
  EXPECT_TRUE(table[0].sideBySide());
  EXPECT_EQ(FindFaceplateReservation(table, 0, 0), &table[0]);
  EXPECT_EQ(FindFaceplateReservation(table, 0, 1), nullptr);
}

}  // namespace
}  // namespace zuk::testing

namespace zuk::testing {
namespace {

TEST(FaceplateReservations, LoadCommandForTheApplySide) {
  FaceplateReservation r;
  r.file = PackFileRef{{0, 0, 7, 2}};
  std::memcpy(r.fileName.data(), "Face01", 6);
  r.pattern = FaceplatePatternByte(4, true);
  r.colourKey = 0x80000000u;  // no colour key
  r.x = -2;
  r.y = 300;
  const auto c = FaceplateLoadCommand(r, 2);
  EXPECT_EQ(c[0], c.size());
  EXPECT_EQ(c[1], 127);
  EXPECT_EQ(c[5], 5);
  EXPECT_EQ(c[7], 3);      // pattern + 1
  EXPECT_EQ(c[8], 0x83);   // side by side, x and y immediate
  EXPECT_EQ(c[9], 4);      // the cell count
  EXPECT_EQ(c[12], 0x80);  // colour key, big-endian
  EXPECT_EQ(c[16], 0xFF);
  EXPECT_EQ(c[17], 0xFE);  // x = -2
  EXPECT_EQ(c[18], 0x01);
  EXPECT_EQ(c[19], 0x2C);  // y = 300
  EXPECT_EQ(c[22], 0xFF);  // part -1
  EXPECT_EQ(c[23], 6);
  EXPECT_EQ(c[26], 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.data() + 28), 7), std::string("Face01\0", 7));

  EXPECT_TRUE(IsReservedFaceplateFile(r, PackFileRef{{0, 0, 7, 2}}, "FACE01"));
  EXPECT_FALSE(IsReservedFaceplateFile(r, PackFileRef{{0, 0, 8, 2}}, "Face01"));
  EXPECT_FALSE(IsReservedFaceplateFile(r, PackFileRef{{0, 0, 7, 2}}, "Face02"));
}

}  // namespace
}  // namespace zuk::testing
