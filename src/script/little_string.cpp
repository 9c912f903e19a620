/*
 * Keeps a length-counted, NUL-terminated text in a buffer that is never resized, and cuts
 * Shift-JIS text into parts for the callers. Set goes through Clear and Append, so the cut to the
 * capacity is made in Append; SetFromBlock and StoreToBlock move the text to and from fixed-size
 * blocks. The two split functions share CopyPart, which advances one position through the text, so
 * each part starts where the last one stopped.
 */
#include "script/little_string.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/cp932.h"

namespace zuk {

// The size is rounded up to a multiple of 4 plus 4 spare bytes: capacity 5 gives 12. Even capacity
// 0 gets 4 bytes, so writing text_[0] is valid.
LittleString::LittleString(uint32_t capacity) : capacity_(capacity), text_(((capacity + 3) & ~3u) + 4, '\0') {}

void LittleString::Clear() {
  length_ = 0;
  text_[0] = '\0';
}

void LittleString::Append(std::string_view text) {
  // With capacity 0 the subtraction for `room` below would wrap to a huge value.
  if (capacity_ == 0) return;
  // The text may be (part of) our own buffer: copy it out first.
  if (text.data() >= text_.data() && text.data() < text_.data() + text_.size()) {
    const std::string copy(text);
    Append(std::string_view(copy));
    return;
  }
  // length_ stays at most capacity_ - 1, so this cannot go below zero and the NUL after the copy
  // has its place.
  const size_t room = capacity_ - 1 - length_;
  const size_t n = std::min(room, text.size());
  std::memcpy(text_.data() + length_, text.data(), n);
  length_ += static_cast<uint32_t>(n);
  text_[length_] = '\0';
}

void LittleString::Set(std::string_view text) {
  // Clear overwrites the first byte, so a view of our own buffer has to be copied before it.
  const std::string copy(text);
  Clear();
  Append(copy);
}

void LittleString::SetFromBlock(const uint8_t* block, size_t size) {
  std::fill(text_.begin(), text_.end(), '\0');
  const size_t n = std::min<size_t>(size, capacity_ ? capacity_ - 1 : 0);
  size_t len = 0;
  while (len < n && block[len] != 0) ++len;
  std::memcpy(text_.data(), block, len);
  length_ = static_cast<uint32_t>(len);
}

void LittleString::StoreToBlock(uint8_t* block, size_t size) const {
  std::memset(block, 0, size);
  std::memcpy(block, text_.data(), std::min<size_t>(length_, size ? size - 1 : 0));
}

int32_t CountCharacters(std::string_view text) {
  int32_t count = 0;
  for (size_t i = 0; i < text.size() && text[i] != '\0'; i += cp932::CharLength(text, i)) ++count;
  return count;
}

namespace {

// Copies text[i..] into `part` up to the separator (consumed) or a stop
// character (not consumed). False when more than `room` bytes would be needed.
bool CopyPart(std::string_view text, size_t& i, char separator, int stop, size_t room, std::string* part) {
  part->clear();
  while (i < text.size()) {
    const char c = text[i];
    const size_t n = cp932::CharLength(text, i);
    // Only one-byte characters are compared, since a Shift-JIS trail byte can have the value of an
    // ASCII character such as the backslash.
    if (n == 1 && stop >= 0 && c == static_cast<char>(stop)) return true;
    if (n == 1 && c == separator) {
      ++i;
      return true;
    }
    if (part->size() + n > room) return false;
    part->append(text.substr(i, n));
    i += n;
  }
  return true;
}

}  // namespace

bool SplitAtSeparator(std::string_view text, char separator, size_t size, std::string* first, std::string* second) {
  const size_t room = size ? size - 1 : 0;
  size_t i = 0;
  first->clear();
  second->clear();
  // The second part is read only if the first fitted; otherwise it stays empty.
  return CopyPart(text, i, separator, -1, room, first) && CopyPart(text, i, separator, -1, room, second);
}

int64_t SplitLine(char lineEnd, std::string_view text, char separator, size_t size, std::string* first,
                  std::string* second) {
  const size_t room = size ? size - 1 : 0;
  size_t i = 0;
  first->clear();
  second->clear();
  // For "a,b,c\nd" split at the comma, the parts are "a" and "b", "c" is skipped and the result is
  // 6, the position of "d". If the line ends within the first part, the second finds the line end
  // at once and stays empty.
  if (!CopyPart(text, i, separator, static_cast<unsigned char>(lineEnd), room, first)) return -1;
  if (!CopyPart(text, i, separator, static_cast<unsigned char>(lineEnd), room, second)) return -1;
  // Skip what is left of the line and the line end itself.
  while (i < text.size() && text[i] != lineEnd) i += cp932::CharLength(text, i);
  if (i < text.size()) ++i;
  return static_cast<int64_t>(i);
}

}  // namespace zuk
