/*
 * Changes and compares the case of CP932 text, escapes its control bytes, and converts it to and
 * from UTF-8 through iconv. The case functions step with CharLength, so a trail byte is not taken
 * for a letter. The two conversions try IsAscii first and go to Convert only when some byte is
 * 0x80 or more.
 */
#include "base/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <memory>

namespace zuk::cp932 {

namespace {

char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::optional<std::string> Convert(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::unique_ptr<void, int (*)(iconv_t)> guard(cd, iconv_close);
  std::string out(in.size() * 4 + 8, '\0');
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  while (src_left > 0) {
    if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) {
      // Only a full output buffer is worth another round; an invalid or cut-off sequence rejects
      // the whole text.
      if (errno != E2BIG) return std::nullopt;
      size_t used = out.size() - dst_left;
      out.resize(out.size() * 2);
      // The resize may move the storage, so dst is rebuilt from its offset. iconv has already
      // advanced src, and the next round goes on from there.
      dst = out.data() + used;
      dst_left = out.size() - used;
    }
  }
  out.resize(out.size() - dst_left);
  return out;
}

}  // namespace

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size();) {
    size_t n = CharLength(out, i);
    if (n == 1) out[i] = ToUpper(out[i]);
    i += n;
  }
  return out;
}

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    size_t n = CharLength(a, i);
    // Both bytes must match exactly: 0x83 0x61 and 0x83 0x41 are different characters, although
    // their second bytes are 'a' and 'A'.
    if (n == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else if (ToUpper(a[i]) != ToUpper(b[i])) {
      return false;
    }
    i += n;
  }
  return true;
}

namespace {

// ASCII bytes are the same characters in CP932 and UTF-8 (0x5C and 0x7E
// included): such text needs no converter.
bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::optional<std::string> ToUtf8(std::string_view cp932_text) {
  if (IsAscii(cp932_text)) return std::string(cp932_text);
  return Convert("UTF-8", "CP932", cp932_text);
}
std::optional<std::string> FromUtf8(std::string_view utf8_text) {
  if (IsAscii(utf8_text)) return std::string(utf8_text);
  return Convert("CP932", "UTF-8", utf8_text);
}

}  // namespace zuk::cp932
