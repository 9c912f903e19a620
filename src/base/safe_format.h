// printf-style formatting for texts that come from scripts and saves. Such a
// text is data, never a format string for the C library: only integer
// conversions (d i u x X o c, with flags, width and precision) and "%%" are
// understood, "%s" takes a text argument, everything else is copied as it
// stands. Output is bounded and a missing integer argument counts as 0 ("%s"
// without a text argument prints as it stands).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zuk {

// One argument: an integer, or a text (only "%s" consumes a text).
struct FormatArg {
  bool isText = false;
  int32_t value = 0;
  std::string_view text;

  static FormatArg Int(int32_t v) { return FormatArg{false, v, {}}; }
  static FormatArg Text(std::string_view t) { return FormatArg{true, 0, t}; }
};

// Widths and precisions above this are not conversions and print literally.
inline constexpr int kSafeFormatMaxWidth = 512;

// Formats `format` with `args` in order. The result never exceeds `maxBytes`
// bytes (it is cut there). A conversion whose argument has the wrong kind
// (an integer for "%s", a text for "%d") prints literally and consumes it.
std::string SafeFormat(std::string_view format, std::span<const FormatArg> args, size_t maxBytes);

// Convenience form for integer-only arguments.
std::string SafeFormatInts(std::string_view format, std::span<const int32_t> args, size_t maxBytes);

}  // namespace zuk
