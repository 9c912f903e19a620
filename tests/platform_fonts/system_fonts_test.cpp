/*
 * Tests SystemFonts against the fonts installed on the machine, and needs the IPA Gothic faces
 * there. A CP932 name is resolved through an alias, a family name or the fallback, then opened as
 * a font that measures and draws into a MonoCanvas. The drawing tests compare canvases with each
 * other, so they hold whatever the exact glyph shapes are. All tests of the suite share one
 * SystemFonts, and the last one adds and removes a private font through a separate registry that
 * this shared instance has to notice.
 */
#include "platform/fonts/system_fonts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/cp932.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform_fonts/mono_canvas.h"

namespace zuk::platform {
namespace {

// The sources are UTF-8 while the font functions take CP932 bytes.
std::string Sjis(const char* utf8) { return cp932::FromUtf8(utf8).value(); }

// Three bytes: "あ" at offset 0 and "A" at offset 2.
const std::string kAiA = Sjis("あA");

class SystemFontsTest : public ::testing::Test {
 protected:
  // Held by pointer so that it is built when the suite starts and gone when it ends. What it has
  // looked up in one test may still be held in the next.
  static void SetUpTestSuite() { fonts_ = new SystemFonts(); }
  static void TearDownTestSuite() {
    delete fonts_;
    fonts_ = nullptr;
  }
  std::shared_ptr<Font> Open(const char* utf8Name, int px, uint8_t style = 0) {
    return fonts_->Open({Sjis(utf8Name), px, style});
  }
  static SystemFonts* fonts_;
};
SystemFonts* SystemFontsTest::fonts_ = nullptr;

TEST_F(SystemFontsTest, WindowsJapaneseNamesResolveToTheIpaFaces) {
  ASSERT_TRUE(fonts_->ok());
  // Case does not matter in a name, and an unknown or empty name still gets a usable proportional
  // face. Mincho names go to the Gothic faces with the same kind of pitch.
  struct Case {
    const char* name;
    const char* family;
    ResolvedFace::How how;
  } cases[] = {
      {"ＭＳ ゴシック", "IPAGothic", ResolvedFace::How::kAlias},
      {"MS Gothic", "IPAGothic", ResolvedFace::How::kAlias},
      {"ms gothic", "IPAGothic", ResolvedFace::How::kAlias},
      {"ＭＳ 明朝", "IPAGothic", ResolvedFace::How::kAlias},
      {"MS Mincho", "IPAGothic", ResolvedFace::How::kAlias},
      {"ＭＳ Ｐゴシック", "IPAPGothic", ResolvedFace::How::kAlias},
      {"MS PGothic", "IPAPGothic", ResolvedFace::How::kAlias},
      {"ＭＳ Ｐ明朝", "IPAPGothic", ResolvedFace::How::kAlias},
      {"MS UI Gothic", "IPAPGothic", ResolvedFace::How::kAlias},
      {"IPAGothic", "IPAGothic", ResolvedFace::How::kFamily},
      {"IPA Pゴシック", "IPAPGothic", ResolvedFace::How::kFamily},
      {"No Such Face", "IPAPGothic", ResolvedFace::How::kFallback},
      {"", "IPAPGothic", ResolvedFace::How::kFallback},
  };
  for (const auto& c : cases) {
    // Style must not change which family answers or how it was found.
    for (uint8_t style : {uint8_t{0}, uint8_t{kFontBold | kFontItalic}}) {
      auto face = fonts_->Resolve(Sjis(c.name), style);
      ASSERT_TRUE(face) << c.name;
      EXPECT_EQ(face->family, c.family) << c.name;
      EXPECT_EQ(face->how, c.how) << c.name;
    }
    // An alias counts as having the family; only the fallback does not.
    EXPECT_EQ(fonts_->HasFamily(Sjis(c.name)), c.how != ResolvedFace::How::kFallback) << c.name;
  }
  // A NUL-padded field ends at its first NUL.
  auto padded = fonts_->Resolve(std::string(Sjis("ＭＳ Ｐゴシック")) + std::string("\0\0junk", 6), 0);
  ASSERT_TRUE(padded);
  EXPECT_EQ(padded->family, "IPAPGothic");
  EXPECT_EQ(padded->how, ResolvedFace::How::kAlias);
  // Bytes that are not CP932 are an unknown name too.
  auto bad = fonts_->Resolve("\x82", 0);
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->how, ResolvedFace::How::kFallback);
}

TEST_F(SystemFontsTest, FixedAndProportionalFacesKeepTheirWidths) {
  auto fixed = Open("ＭＳ ゴシック", 16);
  auto proportional = Open("ＭＳ Ｐゴシック", 16);
  EXPECT_EQ(fixed->TextWidth("i"), fixed->TextWidth("W"));
  // Layouts for the fixed-pitch face rely on one double-byte character being as wide as two
  // single-byte ones.
  EXPECT_EQ(fixed->TextWidth(Sjis("あ")), 2 * fixed->TextWidth("A"));
  EXPECT_LT(proportional->TextWidth("i"), proportional->TextWidth("W"));
  const TextMetrics& m = fixed->metrics();
  EXPECT_EQ(m.height, m.ascent + m.descent);
  EXPECT_GE(m.height, 16);
  EXPECT_GT(m.ascent, m.descent);
  // The requested 16 pixels are the character height; what the cell has beyond that is the
  // internal leading.
  EXPECT_EQ(m.internalLeading, m.height - 16);
  EXPECT_EQ(fixed->MeasureText(kAiA).height, m.height);
  // 16 for "あ" and 8 for "A".
  EXPECT_EQ(fixed->MeasureText(kAiA).width, 24);
}

// Over the whole code page: a layout made for the fixed-pitch Windows face
// gets one cell for each single-byte character and two for each
// double-byte one.
TEST_F(SystemFontsTest, FixedFaceGivesEveryCharacterItsCells) {
  auto font = Open("ＭＳ ゴシック", 16);
  int doubles = 0;
  // Codes up to 0xFF are single bytes, larger ones a lead byte and a second byte. The loop passes
  // over control characters, lead bytes standing alone and pairs without a valid lead byte.
  for (int code = 0x20; code < 0x10000; ++code) {
    const bool single = code <= 0xFF;
    if (single ? (code == 0x7F || cp932::IsLeadByte(static_cast<uint8_t>(code)))
               : !cp932::IsLeadByte(static_cast<uint8_t>(code >> 8)))
      continue;
    // Codes without a Unicode character have no set width to check.
    if (Cp932CodeToUnicode(static_cast<uint16_t>(code)) < 0) continue;
    std::string text;
    if (!single) text.push_back(static_cast<char>(code >> 8));
    text.push_back(static_cast<char>(code & 0xFF));
    ASSERT_EQ(font->CharAdvance(text, 0), single ? 8 : 16) << std::hex << code;
    doubles += !single;
  }
  // Guards the loop itself: if the conversion failed for nearly every code, the checks above would
  // be skipped and the test would pass on nothing.
  EXPECT_GT(doubles, 7000);
}

TEST_F(SystemFontsTest, InksOnlyInsideTheClip) {
  for (const char* face : {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "No Such Face"}) {
    auto font = Open(face, 24);
    MonoCanvas whole(80, 40);
    font->DrawText(whole.view(), whole.all(), 5, 3, kAiA);
    ASSERT_GT(whole.count(), 20) << face;
    Rect ink = whole.bounds();
    EXPECT_GE(ink.left, 5);
    EXPECT_GE(ink.top, 3);
    EXPECT_LE(ink.bottom, 3 + font->metrics().height);
    // A clip through the middle of both characters keeps exactly the ink inside it.
    const Rect clip{12, 10, 40, 20};
    MonoCanvas clipped(80, 40);
    font->DrawText(clipped.view(), clip, 5, 3, kAiA);
    EXPECT_GT(clipped.count(), 0);
    EXPECT_EQ(clipped.count(), clipped.count(clip.left, clip.top, clip.right, clip.bottom));
    // Compared with the unclipped drawing, so that ink lost inside the clip is found as well as
    // ink outside it.
    EXPECT_EQ(clipped.count(), whole.count(clip.left, clip.top, clip.right, clip.bottom)) << clipped.dump();
    // Wholly outside the clip nothing is drawn.
    MonoCanvas outside(80, 40);
    font->DrawText(outside.view(), {60, 0, 80, 40}, 5, 3, kAiA);
    EXPECT_EQ(outside.count(), 0);
  }
}

TEST_F(SystemFontsTest, AdvancesAreWhatDrawingMoves) {
  for (const char* face : {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "MS UI Gothic"}) {
    for (uint8_t style : {uint8_t{0}, uint8_t{kFontBold}, uint8_t{kFontItalic}}) {
      auto font = Open(face, 22, style);
      const int a = font->CharAdvance(kAiA, 0), b = font->CharAdvance(kAiA, 2);
      EXPECT_GT(a, 0);
      EXPECT_GT(b, 0);
      EXPECT_EQ(font->TextWidth(kAiA), a + b);
      MonoCanvas together(100, 40), apart(100, 40);
      // DrawText returns the pen's new position, which has to agree with the measured advances.
      EXPECT_EQ(font->DrawText(together.view(), together.all(), 4, 2, kAiA), 4 + a + b);
      EXPECT_EQ(font->DrawText(apart.view(), apart.all(), 4, 2, kAiA.substr(0, 2)), 4 + a);
      font->DrawText(apart.view(), apart.all(), 4 + a, 2, "A");
      // Equal bits mean that a character looks the same alone as within a text, so callers may
      // split a text at any character and go on from the returned position.
      EXPECT_EQ(together.bits, apart.bits) << face << " style " << int(style);
    }
  }
}

TEST_F(SystemFontsTest, BytesThatFitNeverSplitACharacter) {
  auto font = Open("ＭＳ Ｐゴシック", 20);
  const std::string text = Sjis("あソA漢");  // "ソ" ends in the byte 0x5C
  // The characters start at bytes 0, 2, 4 and 5, and the text is 7 bytes long. The widths depend
  // on the installed face, so the cases are built from measured advances, each one pixel short of
  // a character and then exactly enough.
  const int a = font->CharAdvance(text, 0), so = font->CharAdvance(text, 2), A = font->CharAdvance(text, 4),
            kan = font->CharAdvance(text, 5);
  struct Case {
    int width;
    size_t bytes;
  } cases[] = {
      {-5, 0},
      {0, 0},
      {a - 1, 0},
      {a, 2},
      {a + so - 1, 2},
      {a + so, 4},
      {a + so + A, 5},
      {a + so + A + kan - 1, 5},
      {a + so + A + kan, 7},
      {10000, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(font->BytesThatFit(text, c.width), c.bytes) << c.width;
  // Whatever the width, the count ends on a character boundary.
  for (int w = 0; w < a + so + A + kan + 2; ++w) {
    size_t n = font->BytesThatFit(text, w);
    EXPECT_TRUE(n == 0 || n == 2 || n == 4 || n == 5 || n == 7) << w;
    // The counted bytes, measured by themselves, must really fit the width.
    EXPECT_LE(font->TextWidth(text.substr(0, n)), w);
  }
}

TEST_F(SystemFontsTest, BoldIsWiderOrInkier) {
  auto regular = Open("ＭＳ ゴシック", 20);
  auto bold = Open("ＭＳ ゴシック", 20, kFontBold);
  MonoCanvas r(100, 40), b(100, 40);
  regular->DrawText(r.view(), r.all(), 0, 0, kAiA);
  bold->DrawText(b.view(), b.all(), 0, 0, kAiA);
  EXPECT_TRUE(bold->TextWidth(kAiA) > regular->TextWidth(kAiA) || b.count() > r.count());
  EXPECT_GT(b.count(), r.count());
}

TEST_F(SystemFontsTest, ItalicSlantsWithoutChangingAdvances) {
  auto upright = Open("ＭＳ ゴシック", 24);
  auto italic = Open("ＭＳ ゴシック", 24, kFontItalic);
  EXPECT_EQ(italic->TextWidth(kAiA), upright->TextWidth(kAiA));
  MonoCanvas u(100, 40), i(100, 40);
  upright->DrawText(u.view(), u.all(), 10, 0, "l");
  italic->DrawText(i.view(), i.all(), 10, 0, "l");
  // The stem leans right: its top moves right of its bottom.
  auto top = [](const MonoCanvas& c) {
    Rect b = c.bounds();
    for (int x = 0; x < c.width; ++x)
      if (c.ink(x, b.top)) return x;
    return -1;
  };
  // Measured from each glyph's own left edge, so a mere shift sideways does not count as a slant.
  EXPECT_GT(top(i) - i.bounds().left, top(u) - u.bounds().left);
}

TEST_F(SystemFontsTest, UnderlineAndStrikeOutLines) {
  auto plain = Open("ＭＳ ゴシック", 20);
  auto underlined = Open("ＭＳ ゴシック", 20, kFontUnderline);
  auto struck = Open("ＭＳ ゴシック", 20, kFontStrikeOut);
  const std::string text = "ab";  // no ink of its own in most rows
  const int width = plain->TextWidth(text);
  const TextMetrics& m = underlined->metrics();
  MonoCanvas p(60, 30), u(60, 30), s(60, 30);
  plain->DrawText(p.view(), p.all(), 3, 2, text);
  underlined->DrawText(u.view(), u.all(), 3, 2, text);
  struck->DrawText(s.view(), s.all(), 3, 2, text);
  int underlineRow = -1, strikeRow = -1;
  for (int y = 0; y < 30; ++y) {
    // A line is the first row inked over the text's whole width that is not so in the plain
    // drawing, so a row of the letters themselves cannot be mistaken for it.
    if (u.row(y) == width && p.row(y) < width && underlineRow < 0) underlineRow = y;
    if (s.row(y) == width && p.row(y) < width && strikeRow < 0) strikeRow = y;
  }
  // The text is drawn at y = 2, and the baseline lies one ascent below that.
  const int baseline = 2 + m.ascent;
  // The underline lies below the baseline inside the cell, the strike-out
  // through the middle of the lower-case letters.
  EXPECT_GE(underlineRow, baseline);
  EXPECT_LT(underlineRow, 2 + m.height);
  EXPECT_LT(strikeRow, baseline);
  // Half the ascent with 2 pixels to spare, so the strike-out may not climb above the lower-case
  // letters.
  EXPECT_GT(strikeRow, baseline - m.ascent / 2 - 2);
  // The lines run from the pen start to its end, no further.
  EXPECT_TRUE(u.ink(3, underlineRow));
  // The pen covers columns 3 to 3 + width - 1; the columns just outside must stay blank.
  EXPECT_TRUE(u.ink(3 + width - 1, underlineRow));
  EXPECT_FALSE(u.ink(2, underlineRow));
  EXPECT_FALSE(u.ink(3 + width, underlineRow));
}

TEST_F(SystemFontsTest, InvalidCharactersStillTakeTheirSpace) {
  auto font = Open("ＭＳ ゴシック", 16);
  // 0x81 0x00 is not a character; a lone lead byte at the end stands alone.
  std::string text("A\x81\x00" "B\x82", 5);
  EXPECT_GT(font->CharAdvance(text, 1), 0);
  EXPECT_GT(font->CharAdvance(text, 4), 0);
  MonoCanvas c(100, 30);
  // Drawing and measuring must step over bad bytes alike, or text after them would not stand where
  // the layout put it.
  EXPECT_EQ(font->DrawText(c.view(), c.all(), 0, 0, text), font->TextWidth(text));
}

// The IPA P Gothic font under another family name, as a game's own font.
std::string WriteRenamedFont(const std::string& folder) {
  std::ifstream in("/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty path tells the caller that the source font could not be read.
  if (bytes.empty()) return "";
  auto replaceAll = [&](const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement is not searched again.
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
      bytes.replace(at, from.size(), to);
  };
  auto utf16be = [](const std::string& ascii) {
    std::string out;
    // The NUL is built with a length, since a literal "\0" would count as an empty string.
    for (char ch : ascii) out += std::string(1, '\0') + ch;
    return out;
  };
  // Both names have ten letters, so nothing in the file moves and the offsets in its tables stay
  // right. Font name tables hold names in single-byte form as well as in UTF-16BE, hence the two
  // passes.
  replaceAll("IPAPGothic", "ZUKPGothic");
  replaceAll(utf16be("IPAPGothic"), utf16be("ZUKPGothic"));
  std::string path = folder + "/gamefont.ttf";
  // The stream closes with this statement, so the file is complete when the path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST_F(SystemFontsTest, PrivateFontsResolveByTheirFamilyName) {
  files::PrivateTempFolder folder("zukfonts");
  ASSERT_TRUE(folder.ok());
  const std::string path = WriteRenamedFont(folder.path());
  ASSERT_FALSE(path.empty());
  // Shows that the name is unknown beforehand, and also makes the shared instance look it up once,
  // so an answer it kept from here would make the checks below fail.
  EXPECT_FALSE(fonts_->HasFamily("ZUKPGothic"));
  FontconfigRegistry registry;
  ASSERT_TRUE(registry.AddFontFile(path));
  auto face = fonts_->Resolve("ZUKPGothic", 0);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->how, ResolvedFace::How::kFamily);
  EXPECT_EQ(face->file, path);
  EXPECT_TRUE(fonts_->HasFamily("zukpgothic"));
  auto font = fonts_->Open({"ZUKPGothic", 20, 0});
  MonoCanvas c(60, 30);
  font->DrawText(c.view(), c.all(), 0, 0, kAiA);
  EXPECT_GT(c.count(), 20);
  // The renamed copy has the glyphs of IPAPGothic, so its widths must be the same.
  EXPECT_EQ(font->TextWidth(kAiA), Open("IPAPGothic", 20)->TextWidth(kAiA));
  // Removing the font is noticed too.
  ASSERT_TRUE(registry.RemoveFontFile(path));
  // The name falls back again, so the earlier answer must not have been kept.
  EXPECT_EQ(fonts_->Resolve("ZUKPGothic", 0)->how, ResolvedFace::How::kFallback);
}

}  // namespace
}  // namespace zuk::platform
