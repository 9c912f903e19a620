/*
 * Expands printf-style text in one pass: plain characters and "%%" go straight to a BoundedOut,
 * while a conversion is parsed, matched with the next argument and rebuilt from its parsed parts.
 * snprintf is given only that rebuilt form or a fixed format. A refused sequence is copied from
 * its '%' on. Where it is refused decides about the argument: a bad width or an unknown letter
 * leaves it for the next conversion, the wrong kind uses it up.
 */
#include "base/safe_format.h"

#include <cstdio>
#include <vector>

namespace zuk {
namespace {

// Text past the limit is dropped silently while the caller goes on parsing. out_ never grows
// beyond limit_, so the subtraction in Add cannot wrap.
class BoundedOut {
 public:
  explicit BoundedOut(size_t limit) : limit_(limit) {}
  void Add(std::string_view s) {
    if (out_.size() >= limit_) return;
    out_.append(s.substr(0, limit_ - out_.size()));
  }
  void Add(char c) {
    if (out_.size() < limit_) out_.push_back(c);
  }
  std::string Take() { return std::move(out_); }

 private:
  size_t limit_;
  std::string out_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string SafeFormat(std::string_view format, std::span<const FormatArg> args, size_t maxBytes) {
  BoundedOut out(maxBytes);
  size_t nextArg = 0;
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '%') {
      out.Add(c);
      ++i;
      continue;
    }
    const size_t start = i;
    ++i;
    if (i < format.size() && format[i] == '%') {
      out.Add('%');
      ++i;
      continue;
    }
    // Flags, width, precision and ignored length modifiers, then the
    // conversion; any deviation prints the whole sequence literally.
    std::string conversion = "%";
    while (i < format.size() && (format[i] == '-' || format[i] == '+' || format[i] == ' ' || format[i] == '#' ||
                                 format[i] == '0')) {
      // The '%' takes the first place, so at most seven flags are kept; further ones are skipped,
      // which bounds the string however often a text repeats them.
      if (conversion.size() < 8) conversion.push_back(format[i]);
      ++i;
    }
    int width = 0;
    bool bad = false;
    while (i < format.size() && IsDigit(format[i])) {
      width = width * 10 + (format[i] - '0');
      // Clamping at each digit keeps a long run from overflowing the int: from 513 the next value
      // is at most 5139, and it is clamped again.
      if (width > kSafeFormatMaxWidth) bad = true, width = kSafeFormatMaxWidth + 1;
      ++i;
    }
    int precision = -1;
    if (i < format.size() && format[i] == '.') {
      ++i;
      precision = 0;
      while (i < format.size() && IsDigit(format[i])) {
        precision = precision * 10 + (format[i] - '0');
        if (precision > kSafeFormatMaxWidth) bad = true, precision = kSafeFormatMaxWidth + 1;
        ++i;
      }
    }
    while (i < format.size() && (format[i] == 'h' || format[i] == 'l')) ++i;
    if (i >= format.size()) {
      out.Add(format.substr(start));
      break;
    }
    const char conv = format[i];
    ++i;
    const bool isInt = conv == 'd' || conv == 'i' || conv == 'u' || conv == 'x' || conv == 'X' || conv == 'o' ||
                       conv == 'c';
    if (bad || (!isInt && conv != 's')) {
      out.Add(format.substr(start, i - start));
      continue;
    }
    if (conv == 's' && nextArg >= args.size()) {
      out.Add(format.substr(start, i - start));  // no text to print
      continue;
    }
    const FormatArg arg = nextArg < args.size() ? args[nextArg] : FormatArg::Int(0);
    ++nextArg;
    if (arg.isText != (conv == 's')) {
      out.Add(format.substr(start, i - start));
      continue;
    }
    char digits[24];
    // The length modifiers were not kept, so "%ld" is rebuilt as "%d" and fits the int passed
    // below.
    if (width > 0) {
      std::snprintf(digits, sizeof digits, "%d", width);
      conversion.append(digits);
    }
    if (precision >= 0) {
      std::snprintf(digits, sizeof digits, ".%d", precision);
      conversion.append(digits);
    }
    if (conv == 's') {
      // Padding and precision by hand: the text is not NUL-terminated.
      std::string_view text = arg.text;
      // Precision cuts first, then the width pads what is left: "%6.3s" with "abcdef" gives three
      // spaces and "abc".
      if (precision >= 0 && text.size() > static_cast<size_t>(precision)) text = text.substr(0, precision);
      const bool left = conversion.find('-') != std::string::npos;
      const size_t pad = text.size() < static_cast<size_t>(width) ? width - text.size() : 0;
      if (!left) out.Add(std::string(pad, ' '));
      out.Add(text);
      if (left) out.Add(std::string(pad, ' '));
      continue;
    }
    // Width and precision are at most 512 here, so the longest number, with its sign or prefix,
    // fits.
    char buffer[2 * kSafeFormatMaxWidth + 64];
    int n;
    if (conv == 'c') {
      conversion.push_back('c');
      n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), static_cast<int>(static_cast<unsigned char>(arg.value)));
      // A NUL character would end the text early; it prints as nothing.
      std::string piece;
      // Goes by the count n and not by the terminator: "%3c" with 0 yields two spaces and a NUL,
      // and the spaces stay.
      for (int k = 0; k < n && k < static_cast<int>(sizeof buffer); ++k)
        if (buffer[k] != '\0') piece.push_back(buffer[k]);
      out.Add(piece);
      continue;
    }
    conversion.push_back(conv);
    if (conv == 'd' || conv == 'i')
      n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), static_cast<int>(arg.value));
    else
      n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), static_cast<unsigned>(arg.value));
    if (n > 0) out.Add(std::string_view(buffer, std::min<size_t>(n, sizeof buffer - 1)));
  }
  return out.Take();
}

// With integers only, "%s" prints literally here, and still uses up an argument if one is left.
std::string SafeFormatInts(std::string_view format, std::span<const int32_t> args, size_t maxBytes) {
  std::vector<FormatArg> wrapped;
  wrapped.reserve(args.size());
  for (int32_t v : args) wrapped.push_back(FormatArg::Int(v));
  return SafeFormat(format, wrapped, maxBytes);
}

}  // namespace zuk
