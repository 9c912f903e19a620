// Shift-JIS (code page 932) text. Engine texts stay CP932 bytes everywhere;
// they are converted only at the edges (glyphs, dialogs, file names on disk).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zuk::cp932 {

// True for the first byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
inline constexpr bool IsLeadByte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// True for a byte that may follow a lead byte (0x40-0x7E, 0x80-0xFC).
inline constexpr bool IsTrailByte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Length in bytes (1 or 2) of the character starting at text[i]; a lead byte
// at the very end counts as one byte so that stepping never leaves the text.
inline size_t CharLength(std::string_view text, size_t i) {
  return (i + 1 < text.size() && IsLeadByte(static_cast<uint8_t>(text[i]))) ? 2 : 1;
}

// The longest start of `text` of at most `maxBytes` bytes that does not end
// inside a double-byte character.
inline std::string_view WholePrefix(std::string_view text, size_t maxBytes) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + CharLength(text, end);
    if (next > maxBytes) break;
    end = next;
  }
  return text.substr(0, end);
}

// The text with its control characters (0x00-0x1F, 0x7F) written as escapes:
// "\n" for a line feed, "\xHH" for the others, so that a text from a script
// or a game file always stays on one line of a log. Neither byte range can be
// the second byte of a double-byte character, so characters stay whole.
std::string EscapeControls(std::string_view text);

// ASCII upper-casing that never touches the second byte of a double-byte
// character (which may fall into the ASCII letter range).
std::string UpperAscii(std::string_view text);

// Compares two CP932 texts, ASCII letters without regard to case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Conversion with glibc iconv ("CP932", which keeps 0x5C a backslash and
// accepts the NEC and IBM extensions). nullopt when the input is not valid.
std::optional<std::string> ToUtf8(std::string_view cp932_text);
std::optional<std::string> FromUtf8(std::string_view utf8_text);

}  // namespace zuk::cp932
