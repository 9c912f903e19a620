/*
 * Follows the splash picture from a game's files to the pixels shown. A small game is written both
 * as loose files and as an archive, and the content loaded from each folder must compose to the
 * same logo. An empty folder goes through the window path instead, where a recording window keeps
 * the presents and updates for checking. The remaining tests compare composed text with the font's
 * own ink and check the row it starts on.
 */
#include "app/splash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archive/picture.h"
#include "lagtool/bmp_writer.h"
#include "packtool/config_writer.h"
#include "packtool/game_tree.h"
#include "platform/fake_font.h"
#include "platform/fake_window.h"
#include "platform/files.h"

namespace zuk {
namespace {

Picture Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  Picture p = *MakePicture(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Rows hold blue, green, red, so Solid(20, 10, 0, 0, 255) stores 255, 0, 0 per pixel and
      // comes out blue.
      uint8_t* px = p.row(y) + 3 * x;
      px[0] = b, px[1] = g, px[2] = r;
    }
  return p;
}

class Splash : public ::testing::Test {
 protected:
  tools::GameTree Game(bool withMask) {
    tools::GameTree tree;
    tree.config = tools::NewSystemConfig();
    tree.startupText = "Starting";
    tree.files.push_back({0, "ZUKLogo.bmp", lagtool::WriteBmp(Solid(20, 10, 0, 0, 255))});
    if (withMask) {
      Picture mask = Solid(20, 10, 255, 255, 255);
      // Zeroing three bytes for each of the 20 pixels hides the logo's top row; the rows left at
      // 255 show it.
      for (int x = 0; x < 20; ++x) std::fill(mask.row(0) + 3 * x, mask.row(0) + 3 * x + 3, 0);  // top row clear
      tree.files.push_back({0, "ZUKLogo_m.bmp", lagtool::WriteBmp(mask)});
    }
    return tree;
  }
  // GoogleTest builds a new fixture for each test, so a test that writes no game finds this folder
  // empty.
  files::PrivateTempFolder dir_{"zuksplash"};
};

// The logo sits centred; the mask's clear row shows the background.
void ExpectLogo(const TBitmap& composed, bool clearTopRow) {
  // In a picture 314 pixels high the 10-pixel logo starts at row (314 - 10) >> 1 = 152.
  const int left = (kSplashWidth - 20) >> 1, top = (kSplashHeight - 10) >> 1;
  EXPECT_EQ(composed.GetPixel(left + 3, top + 5), MakePixel(255, 0, 0, 0));
  EXPECT_EQ(composed.GetPixel(left + 3, top), clearTopRow ? MakePixel(0, 0, 128, 0) : MakePixel(255, 0, 0, 0));
  EXPECT_EQ(composed.GetPixel(left - 1, top + 5), MakePixel(0, 0, 128, 0));
}

TEST_F(Splash, LooseAndPackedGamesShowTheSameLogoAndText) {
  for (bool withMask : {false, true}) {
    const std::string loose = dir_.path() + "/loose" + std::to_string(withMask);
    const std::string packed = dir_.path() + "/packed" + std::to_string(withMask);
    std::string error;
    ASSERT_TRUE(tools::WriteLooseTree(Game(withMask), loose, DefaultFormatKeys(), &error)) << error;
    // The archive is built from the loose files read back, so both folders come from one set of
    // entries.
    auto tree = tools::ReadLooseTree(loose + "/Top", DefaultFormatKeys(), &error);
    ASSERT_TRUE(tree) << error;
    auto archive = tools::BuildArchive(*tree, DefaultFormatKeys(), &error);
    ASSERT_TRUE(archive) << error;
    mkdir(packed.c_str(), 0755);
    ASSERT_TRUE(files::AtomicWriteFile(packed + "/ZUKDatas.pck", *archive));
    for (const std::string& folder : {loose, packed}) {
      SCOPED_TRACE(folder);
      const SplashContent content = LoadSplashContent(folder);
      EXPECT_EQ(content.text, "Starting");
      ASSERT_EQ(content.logo.Width(), 20);
      // The null font keeps text out of the picture, leaving the logo and background to compare.
      ExpectLogo(ComposeSplash(content, nullptr), withMask);
    }
  }
}

TEST_F(Splash, NothingToShowKeepsTheDefaults) {
  const SplashContent content = LoadSplashContent(dir_.path());
  EXPECT_TRUE(content.logo.Empty());
  EXPECT_EQ(content.text, kSplashDefaultText);
  platform::RecordingWindow window;
  platform::FakeFonts fonts(6);
  TSplash splash(window, &fonts);
  splash.Show(dir_.path());
  EXPECT_EQ(window.ClientSize(), (platform::Size{kSplashWidth, kSplashHeight}));
  EXPECT_FALSE(window.IsBordered());
  ASSERT_EQ(window.presents().size(), 1u);
  // Drawn at once, after its present: it stays up while the game loads.
  EXPECT_EQ(window.updates(), 1);
  // One present had already been recorded when the update came, which proves the order of the two.
  EXPECT_EQ(window.presentsAtUpdate(), 1u);
  EXPECT_EQ(window.PixelAt(0, 0), 0x800000u);  // maroon as B | G << 8 | R << 16
  // The text is inked on the bottom line of a 240-pixel logo.
  const int top = SplashTextTop(0, 0, 12);
  bool ink = false;
  // The text top is 257 here, so rows 255 to 272 are searched; the background is maroon, so a
  // black pixel means text.
  for (int y = top - 2; y < top + 16; ++y)
    for (int x = 0; x < kSplashWidth; ++x) ink |= window.PixelAt(x, y) == 0;
  EXPECT_TRUE(ink);
}

// Every pixel of the text is black; every other pixel next to it (one up,
// down, left or right) is silver; the rest is the background. Checked pixel
// by pixel against the font's own ink, over the whole picture.
TEST_F(Splash, TextIsBlackWithASilverOutlineAndNothingElseChanges) {
  platform::FakeFonts fonts(6);
  const auto font = fonts.Open(platform::FontRequest{"x", 12, 0});
  ASSERT_TRUE(font);
  SplashContent content;
  content.text = "Sample text, and more";
  const TBitmap composed = ComposeSplash(content, font.get());
  const int stride = (kSplashWidth + 7) / 8;
  // One bit per pixel, and a set bit means no ink, so the bitmap starts all ones and drawing
  // clears bits.
  std::vector<uint8_t> bits(size_t(stride) * kSplashHeight, 0xFF);
  const int top = SplashTextTop(0, (kSplashHeight >> 1), font->metrics().height);
  const int left = (kSplashWidth - font->TextWidth(content.text)) / 2;
  font->DrawText(platform::MonoBitmapView{bits.data(), stride, kSplashWidth, kSplashHeight},
                 platform::Rect{0, 0, kSplashWidth, kSplashHeight}, left, top, content.text);
  // The bounds test comes first, so neighbours beyond an edge count as blank instead of reading
  // outside the buffer. The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
  auto ink = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kSplashWidth && y < kSplashHeight &&
           !((bits[size_t(y) * stride + (x >> 3)] >> (7 - (x & 7))) & 1);
  };
  int inked = 0, outlined = 0;
  for (int y = 0; y < kSplashHeight; ++y)
    for (int x = 0; x < kSplashWidth; ++x) {
      PixelValue want = ColorToPixel(kSplashBackground);
      // Ink is tested before its neighbours, since most inked pixels also touch ink and must stay
      // black.
      if (ink(x, y)) {
        want = MakePixel(0, 0, 0, 0);
        ++inked;
      } else if (ink(x, y - 1) || ink(x, y + 1) || ink(x - 1, y) || ink(x + 1, y)) {
        want = MakePixel(192, 192, 192, 0);
        ++outlined;
      }
      ASSERT_EQ(composed.GetPixel(x, y), want) << x << ", " << y;
    }
  // Without ink, a plain background would match everywhere, so these counts keep the comparison
  // from passing on nothing.
  EXPECT_GT(inked, 50);
  EXPECT_GT(outlined, inked / 2);
}

TEST_F(Splash, TextSitsUnderTheLogo) {
  // Height, bottom edge, text height, expected top. A logo of 300 ends at ((314 - 300) >> 1) + 300
  // = 307, giving 307 - 12 - 8 = 287.
  const std::tuple<int, int, int, int> cases[] = {
      {0, 0, 12, 257},       // ((314 - 240) >> 1) + 240 - 12 - 8
      {240, 277, 12, 257},
      {300, 307, 12, 287},   // a logo taller than 240: 8 pixels above its bottom
  };
  for (auto [h, bottom, text, want] : cases) EXPECT_EQ(SplashTextTop(h, bottom, text), want) << h;
}

}  // namespace
}  // namespace zuk
