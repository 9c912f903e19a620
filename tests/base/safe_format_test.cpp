/*
 * Runs the formatter over tables of format strings and arguments and compares the exact text that
 * comes out. One table holds conversions that must match printf, the other sequences that must
 * come out as written. The last test mixes texts with integers and sets a low output limit to see
 * where the result is cut.
 */
#include "base/safe_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace zuk {

TEST(SafeFormat, IntegerConversionsFollowPrintf) {
  struct Case {
    const char* format;
    std::vector<int32_t> args;
    const char* expected;
  } cases[] = {
      {"score %d", {42}, "score 42"},
      {"%5d|%-5d|%05d", {7, 7, 7}, "    7|7    |00007"},
      {"%+d % d", {3, 3}, "+3  3"},
      {"%x %X %#x %o", {255, 255, 255, 8}, "ff FF 0xff 10"},
      {"%u", {-1}, "4294967295"},
      {"%.3d", {5}, "005"},
      {"%c%c", {'O', 'K'}, "OK"},
      {"%ld %hd", {1, 2}, "1 2"},
      {"100%%", {}, "100%"},
      {"%d", {INT_MIN}, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFormatInts(c.format, c.args, 1024), c.expected) << c.format;
}

TEST(SafeFormat, EverythingElseIsLiteralAndNothingIsReadFromMemory) {
  struct Case {
    const char* format;
    std::vector<int32_t> args;
    const char* expected;
  } cases[] = {
      {"%n%p%f%e", {1, 2}, "%n%p%f%e"},
      {"%s", {5}, "%s"},            // an integer never becomes a pointer
      {"%*d", {5, 6}, "%*d"},       // star width is not understood
      {"%99999d", {1}, "%99999d"},  // absurd widths are not conversions
      {"tail %", {}, "tail %"},
      {"%d and %d", {1}, "1 and 0"},  // missing arguments are 0
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFormatInts(c.format, c.args, 1024), c.expected) << c.format;
}

TEST(SafeFormat, TextArgumentsAndBoundedOutput) {
  const FormatArg args[] = {FormatArg::Text("Rin"), FormatArg::Int(3), FormatArg::Text("abcdef")};
  // The three arguments are used up when %5s is reached, and it stays literal there, whereas a
  // missing integer prints as 0.
  EXPECT_EQ(SafeFormat("%s has %d [%.3s] [%5s]", args, 1024), "Rin has 3 [abc] [%5s]");
  EXPECT_EQ(SafeFormat("%d", args, 1024), "%d");  // a text for an integer conversion
  // A refused conversion would leave the five characters of the format, so a size of 10 shows that
  // width 512 is accepted and its padding cut at the limit.
  EXPECT_EQ(SafeFormatInts("%512d", std::vector<int32_t>{1}, 10).size(), 10u);
  EXPECT_EQ(SafeFormatInts("abcdef", {}, 3), "abc");
  EXPECT_EQ(SafeFormatInts("%c", std::vector<int32_t>{0}, 10), "");  // a NUL character prints nothing
}

}  // namespace zuk
