// LittleString: the small Shift-JIS text buffer behind every string variable.
// Its capacity is fixed at construction; texts that do not fit are cut (never
// in the middle of nothing: the cut keeps capacity - 1 bytes and a NUL).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zuk {

class LittleString {
 public:
  explicit LittleString(uint32_t capacity);

  uint32_t capacity() const { return capacity_; }
  uint32_t length() const { return length_; }
  std::string_view view() const { return std::string_view(text_.data(), length_); }
  const char* c_str() const { return text_.data(); }

  void Clear();
  // Appends what fits; the text stays NUL-terminated with at most
  // capacity - 1 bytes. Appending the buffer's own text is safe.
  void Append(std::string_view text);
  // Replaces the text (cut like Append); the buffer's own text is safe.
  void Set(std::string_view text);
  // Replaces the content with a raw block (a saved string variable): the
  // length runs to the first NUL, the rest of the buffer is cleared.
  void SetFromBlock(const uint8_t* block, size_t size);
  // Copies the text into `block` (size bytes), NUL-padded.
  void StoreToBlock(uint8_t* block, size_t size) const;

 private:
  uint32_t capacity_;
  uint32_t length_ = 0;
  std::vector<char> text_;
};

// Characters of a Shift-JIS text: a lead byte and its trail byte count once.
// A lead byte right before the end counts as one character.
int32_t CountCharacters(std::string_view text);

// Splits `text` at `separator` into `first` and `second` (the rest up to a
// further separator); double-byte characters are copied whole and never
// taken for a separator. Each part holds at most size - 1 bytes: false when
// that ran out first.
bool SplitAtSeparator(std::string_view text, char separator, size_t size, std::string* first, std::string* second);

// As SplitAtSeparator, stopping at `lineEnd` (or the end of the text); the
// position behind the consumed part (behind the line end), or -1 when the
// size ran out.
int64_t SplitLine(char lineEnd, std::string_view text, char separator, size_t size, std::string* first,
                  std::string* second);

}  // namespace zuk
