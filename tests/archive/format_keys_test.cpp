/*
 * Checks how the check word is packed with a given byte order and constant, and how a text file of
 * keys replaces default values or is refused with the offending line named.
 */
#include "archive/format_keys.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/files.h"

namespace zuk {
namespace {

TEST(FormatKeys, CheckWordRearrangesBytesThenXors) {
  FormatKeys k = DefaultFormatKeys();
  // A zero constant leaves the byte order alone to be tested; the identity order further down does
  // the same for the XOR.
  k.checkOrder = {3, 2, 1, 0};
  k.checkConstant = 0;
  EXPECT_EQ(PackCheckWord(k, 0x11223344u), 0x44332211u);
  k.checkOrder = {0, 1, 2, 3};
  k.checkConstant = 0xFFFF0000u;
  EXPECT_EQ(PackCheckWord(k, 0x11223344u), 0xEEDD3344u);
}

TEST(FormatKeys, FileOverridesNamedValuesAndRejectsBadLines) {
  files::PrivateTempFolder dir("zukkeys");
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.path() + "/keys.txt";
  std::ofstream(path) << "# game keys\ncheck_order = 1 0 3 2\ncheck_constant = 0x12345678\n"
                         "entry_key = 0A0B0C0D\nconfig_key_text = Hello\n";
  std::string error;
  auto keys = LoadFormatKeys(path, &error);
  ASSERT_TRUE(keys) << error;
  EXPECT_EQ(keys->checkOrder, (std::array<uint8_t, 4>{1, 0, 3, 2}));
  EXPECT_EQ(keys->checkConstant, 0x12345678u);
  EXPECT_EQ(keys->entryKey, (std::array<uint8_t, 4>{0x0A, 0x0B, 0x0C, 0x0D}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(keys->configKeyText.data())), "Hello");

  // These cover a repeated index, too few values, a number over 32 bits, a short key, a text that
  // is too long, an unknown name and a line without an equals sign.
  const char* bad[] = {"check_order = 0 0 1 2\n", "check_order = 0 1 2\n", "check_constant = 0x100000000\n",
                       "entry_key = 0A0B0C\n",   "config_key_text = 0123456789abcdef\n", "colour = red\n",
                       "no equals sign\n"};
  for (const char* text : bad) {
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // loaded.
    std::ofstream(path) << text;
    EXPECT_FALSE(LoadFormatKeys(path, &error)) << text;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  }
  EXPECT_FALSE(LoadFormatKeys(dir.path() + "/missing", &error));
}

}  // namespace
}  // namespace zuk
