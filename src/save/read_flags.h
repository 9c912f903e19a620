// Read-message flags: for every message of every scenario script, how often
// it was shown, in the user-data file "_trf.aks". The scripts and their
// message counts come from the game's message index "__ZUKTRFReg__.top"
// (big-endian: a 32-byte head with the index id and the script count, then
// 40-byte records with the message count and the record's own index). One
// counter is 8, 4, 2 or 1 bits wide, chosen so that the file stays small.
//
// The file (little-endian): a 16-byte head (index id, script count, block
// buffer size, counter width), 24 bytes per script (message count, block
// length, u64 block offset), then the blocks, each starting at a multiple
// of 8. The block of the running script is held in memory; it is written
// back, atomically with the rest of the file, when another block is needed
// or at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zuk::save {

inline constexpr char kMessageIndexName[] = "__ZUKTRFReg__.top";
inline constexpr int32_t kNoReadCount = 256;

// The counter width for the largest message count M and the total T.
int ChooseCounterWidth(uint64_t largest, uint64_t total);

// One script's entry in the file.
struct ReadFlagEntry {
  uint32_t messageCount = 0;
  uint32_t blockLength = 0;
  uint64_t offset = 0;
};

// The head and entry table of a read-flag file.
struct ReadFlagTable {
  uint32_t indexId = 0;
  uint32_t bufferSize = 0;
  uint8_t width = 0;
  std::vector<ReadFlagEntry> entries;
};

// Builds the table for a message index (its bytes); nullopt when the index
// is short or a record's own index differs from its place.
std::optional<ReadFlagTable> BuildReadFlagTable(std::span<const uint8_t> index);
// A new file for the table: head, entries and zero blocks.
std::vector<uint8_t> BuildReadFlagFile(const ReadFlagTable& table);
// The table of a file's bytes; nullopt when the head, an entry or a block
// lies outside the file, the width is not 1, 2, 4 or 8, or a block is
// longer than the buffer size or than its messages need.
std::optional<ReadFlagTable> ParseReadFlagFile(std::span<const uint8_t> file);

// Counter k of a block of the given width (no bounds check: callers check k
// against the script's message count).
uint32_t ReadCounter(const uint8_t* block, int width, uint32_t k);
void WriteCounter(uint8_t* block, int width, uint32_t k, uint32_t value);

class ReadFlagStore {
 public:
  // Checks or builds the file at `path` for the message index (nullopt: the
  // game has none). A file of another index id, or one that is damaged, is
  // replaced by a new one with zero counters. Without an index, or when the
  // file cannot be written, the store has no table.
  void Build(const std::optional<std::vector<uint8_t>>& index, const std::string& path);
  bool hasTable() const { return table_.has_value(); }
  int width() const { return table_ ? table_->width : 0; }
  uint32_t bufferSize() const { return table_ ? table_->bufferSize : 0; }
  int32_t heldScript() const { return held_; }

  // Makes script i's block current (writing back the one held first).
  // With i already held: true at once.
  bool LoadReadFlags(int32_t script);
  // Writes back the held block and holds none.
  void FlushReadFlags();
  // The counter before this reading, which it increments (saturating); 256
  // when script i is not held or k is not one of its messages.
  int32_t TestAndCountRead(int32_t script, int32_t k);
  int32_t GetReadCount(int32_t script, int32_t k) const;
  // Value cut to the counter's width (width 1: any non-zero sets it).
  bool SetReadCount(int32_t script, int32_t value, int32_t k);

 private:
  bool Usable(int32_t script, int32_t k) const;
  bool WriteBack();
  std::optional<ReadFlagTable> table_;
  std::string path_;
  std::vector<uint8_t> block_;
  int32_t held_ = -1;
  bool dirty_ = false;
};

}  // namespace zuk::save
