// The message log behind the backlog: one buffer of fixed capacity holding
// variable-length entries one after another, each an 8-byte head (text area
// size, the previous entry's text area size, line count, first line index;
// little-endian u16) and its NUL-terminated Shift-JIS text padded with zeros
// to a multiple of 8. When the buffer is full the oldest entries go in a
// batch of at least the drop size, so adding a text stays cheap. Every byte
// past the used ones is zero.
//
// The per-slot log file "_%d.lgb": a 32-byte head (used, capacity, count,
// drop size, offset of the newest entry) and the whole buffer, its used
// bytes scrambled with the user-data scrambler.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zuk::save {

inline constexpr size_t kLogEntryHead = 8;
inline constexpr size_t kLogFileHead = 32;

class MessageLog {
 public:
  // Sets the store up: a buffer of `capacity` bytes (rounded down to a
  // multiple of 8; below 16 bytes no log is held and the result is false),
  // cleared, no entries. A drop size of 0 or above half the
  // capacity is taken as half the capacity, so one drop always frees room.
  bool InitMessageLog(uint32_t capacity, uint32_t dropSize);
  void FreeMessageLog();
  bool hasBuffer() const { return !buffer_.empty(); }

  // A new entry with `text`. A text that would not fit after one drop (as
  // long as the drop size or longer) is cut to fit, at a character boundary.
  bool AddLogEntry(std::string_view text);
  // Adds `text` to the newest entry; false when the log has no entry.
  bool AppendLogText(std::string_view text);
  // Removes the newest entry when there are at least two.
  void DropLastLogEntry();
  // Frees at least the drop size from the front.
  void DropOldestLogEntries();

  // The text of entry i counted from the oldest; nullopt past the last.
  std::optional<std::string> GetLogEntryText(uint32_t i) const;
  // The byte offset of entry i (nullopt past the last).
  std::optional<uint32_t> GetLogEntryOffset(uint32_t i) const;
  // The offsets of the first min(n, count) entries.
  std::vector<uint32_t> GetLogEntryOffsets(uint32_t n) const;

  uint32_t used() const { return used_; }
  uint32_t capacity() const { return static_cast<uint32_t>(buffer_.size()); }
  uint32_t count() const { return count_; }
  uint32_t dropSize() const { return dropSize_; }
  void SetLogDropSize(uint32_t dropSize);
  uint32_t newestOffset() const { return newest_; }
  std::span<const uint8_t> buffer() const { return buffer_; }

  // The log file's bytes (used bytes scrambled with `seed`).
  std::vector<uint8_t> FileBytes(uint32_t seed) const;
  // Takes a log file's bytes. A file of another length, with a capacity
  // above the current one, or whose fields do not describe a chain of
  // entries inside the buffer, empties the log and gives false.
  bool LoadFileBytes(std::span<const uint8_t> file, uint32_t seed);

 private:
  uint16_t AreaAt(uint32_t offset) const;
  bool ChainValid(uint32_t used, uint32_t count, uint32_t newest) const;
  std::vector<uint8_t> buffer_;
  uint32_t used_ = 0;
  uint32_t count_ = 0;
  uint32_t dropSize_ = 0;
  uint32_t newest_ = 0;
};

// The drop size for a configured log size (the log commands' rule).
uint32_t ComputeLogDropSize(uint32_t size);

}  // namespace zuk::save
