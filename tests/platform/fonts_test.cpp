/*
 * Checks how application fonts come and go, on the real fontconfig registry and on the fake one.
 * The fontconfig test copies an installed DejaVu font into a temporary folder and follows its
 * family through adds, refused adds and removals. The fake test needs no font files: it scripts
 * one failing path and then compares the log of calls.
 */
#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/files.h"

namespace zuk::platform {
namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool HasFamily(const FontconfigRegistry& r, const std::string& family) {
  const auto f = r.ApplicationFamilies();
  return std::find(f.begin(), f.end(), family) != f.end();
}

TEST(Fonts, FontconfigRegistersAndRemovesGameFonts) {
  if (!files::IsRegularFile(kFont)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  files::PrivateTempFolder dir("zukfonts");
  ASSERT_TRUE(dir.ok());
  const auto bytes = files::ReadWholeFile(kFont);
  ASSERT_TRUE(bytes);
  const std::string game = dir.path() + "/gamefont.ttf";
  ASSERT_TRUE(files::AtomicWriteFile(game, *bytes));
  const std::string junk = dir.path() + "/junk.ttf";
  // The unnamed stream closes at the end of this statement, so the bytes are on disk before
  // AddFontFile opens the file.
  std::ofstream(junk) << "not a font";

  FontconfigRegistry registry;
  EXPECT_TRUE(registry.ApplicationFamilies().empty());
  EXPECT_TRUE(registry.AddFontFile(game));
  EXPECT_TRUE(HasFamily(registry, "DejaVu Sans"));
  EXPECT_FALSE(registry.AddFontFile(junk));
  EXPECT_FALSE(registry.AddFontFile(dir.path() + "/missing.ttf"));
  EXPECT_TRUE(HasFamily(registry, "DejaVu Sans"));  // a failure keeps the others

  EXPECT_TRUE(registry.AddFontFile(game));  // twice: stays until removed twice
  EXPECT_TRUE(registry.RemoveFontFile(game));
  EXPECT_TRUE(HasFamily(registry, "DejaVu Sans"));
  EXPECT_TRUE(registry.RemoveFontFile(game));
  EXPECT_TRUE(registry.ApplicationFamilies().empty());
  // Two adds were matched by two removals, so a third has nothing left to undo.
  EXPECT_FALSE(registry.RemoveFontFile(game));
}

TEST(Fonts, FakeRegistryFailsWhereTold) {
  FakeFontRegistry fonts;
  fonts.FailOn("/x/c.ttf");
  EXPECT_TRUE(fonts.AddFontFile("/x/a.ttf"));
  EXPECT_FALSE(fonts.AddFontFile("/x/c.ttf"));
  EXPECT_TRUE(fonts.RemoveFontFile("/x/a.ttf"));
  EXPECT_FALSE(fonts.RemoveFontFile("/x/a.ttf"));
  EXPECT_TRUE(fonts.registered().empty());
  // Refused calls are logged as well, so the log shows attempts while registered() shows the
  // outcome.
  EXPECT_EQ(fonts.log(), (std::vector<std::string>{"add /x/a.ttf", "add /x/c.ttf", "remove /x/a.ttf",
                                                   "remove /x/a.ttf"}));
}

}  // namespace
}  // namespace zuk::platform
