#include "base/cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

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

// Every ASCII byte (NUL too) converts as the converter itself converts it,
// both ways; one byte above ASCII and the text goes through the converter.
TEST(Cp932, AsciiTextConvertsAsTheConverterDoes) {
  auto iconvOf = [](const char* to, const char* from, std::string in) {
    iconv_t cd = iconv_open(to, from);
    std::string out(in.size() * 4 + 8, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t left = in.size(), room = out.size();
    const bool ok = cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1);
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    out.resize(out.size() - room);
    return ok ? std::optional<std::string>(out) : std::nullopt;
  };
  std::string every;
  for (int b = 0; b < 0x80; ++b) every.push_back(static_cast<char>(b));
  for (const std::string& text : {every, std::string(), std::string("Top\\Config.bin~")}) {
    EXPECT_EQ(ToUtf8(text), iconvOf("UTF-8", "CP932", text));
    EXPECT_EQ(FromUtf8(text), iconvOf("CP932", "UTF-8", text));
  }
  EXPECT_EQ(ToUtf8("a\x82\xA0"), std::optional<std::string>("a\xE3\x81\x82"));
  EXPECT_FALSE(ToUtf8("abc\x82").has_value());
  EXPECT_FALSE(FromUtf8("abc\xE3").has_value());
}

TEST(Cp932, CharLengthStopsAtTheEnd) {
  EXPECT_EQ(CharLength("\x82\xA0", 0), 2u);
  EXPECT_EQ(CharLength("a\x82", 1), 1u);
  EXPECT_EQ(CharLength("ab", 0), 1u);
}

}  // namespace zuk::cp932
