#include "base/cp932.h"

#include <gtest/gtest.h>

namespace zuk::cp932 {

TEST(Cp932, CaseFoldingNeverTouchesTrailBytes) {
  // 0x83 0x61 is a double-byte character whose trail byte is ASCII 'a'.
  const std::string kana = "\x83\x61";
  struct Case {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"Config.bin", "CONFIG.BIN", true},
      {"abc", "abd", false},
      {kana + "x", kana + "X", true},
      {kana, "\x83\x41", false},  // 'a' vs 'A' in the trail byte: different characters
      {"ab", "abc", false},
  };
  for (const auto& c : cases) EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
  EXPECT_EQ(UpperAscii(kana + "b"), kana + "B");
}

TEST(Cp932, ConvertsWithBackslashKept) {
  // 0x5C stays a backslash in CP932 (it is the yen sign in plain Shift_JIS).
  EXPECT_EQ(ToUtf8("a\\b"), std::optional<std::string>("a\\b"));
  // "あ" is 0x82 0xA0 in CP932.
  EXPECT_EQ(ToUtf8("\x82\xA0"), std::optional<std::string>("\xE3\x81\x82"));
  EXPECT_EQ(FromUtf8("\xE3\x81\x82"), std::optional<std::string>("\x82\xA0"));
  EXPECT_FALSE(ToUtf8("\x82").has_value());  // a lone lead byte is not text
}

TEST(Cp932, CharLengthStopsAtTheEnd) {
  EXPECT_EQ(CharLength("\x82\xA0", 0), 2u);
  EXPECT_EQ(CharLength("a\x82", 1), 1u);
  EXPECT_EQ(CharLength("ab", 0), 1u);
}

}  // namespace zuk::cp932
