/*
 * Keeps how often each message of a script was shown, as packed counters in a user-data file.
 * Build reads or makes the file and sets up a table of block offsets, without which the load and
 * counter calls refuse. LoadReadFlags copies one script's block into memory, and the counter calls
 * work on that block alone, marking it dirty when they change it. WriteBack puts a dirty block
 * into a fresh copy of the file, when another script is loaded or FlushReadFlags runs. Usable
 * checks script and message numbers, so ReadCounter and WriteCounter index without checks.
 */
#include "save/read_flags.h"

#include <algorithm>

#include "base/byte_order.h"
#include "platform/files.h"

namespace zuk::save {

namespace {

constexpr size_t kIndexHead = 32;
constexpr size_t kIndexRecord = 40;
constexpr size_t kFileHead = 16;
constexpr size_t kEntrySize = 24;
// A message index that would need a larger file is refused: no game has
// that many messages, and the file is rewritten whole on every flush.
constexpr uint64_t kMaxFileSize = 64u << 20;

uint64_t RoundUp8(uint64_t v) { return (v + 7) & ~uint64_t{7}; }
uint64_t BlockBytes(uint64_t messages, int width) { return (messages * static_cast<uint64_t>(width) + 7) / 8; }

}  // namespace

// The tests run from the narrowest counter to the widest, and the first limit passed, by the
// largest script or by the total, decides. With a largest script of 100 and a total of 70000, only
// the last line's test holds, giving width 4.
int ChooseCounterWidth(uint64_t largest, uint64_t total) {
  if (largest > 8192) return 1;
  if (total > 1048576) return 1;
  if (largest > 2048) return 2;
  if (total > 262144) return 2;
  if (largest > 512) return 4;
  return total > 65536 ? 4 : 8;
}

std::optional<ReadFlagTable> BuildReadFlagTable(std::span<const uint8_t> index) {
  if (index.size() < kIndexHead) return std::nullopt;
  ReadFlagTable t;
  // Read and later stored in the same byte order, so the file begins with the index's own first
  // four bytes, which Build compares.
  t.indexId = LoadLE32(index.data());  // kept as stored
  // Held in 64 bits so that the count times the record size cannot wrap in the length test below;
  // the table is sized only after that test passes.
  const uint64_t n = LoadBE32(&index[4]);
  if (index.size() < kIndexHead + n * kIndexRecord) return std::nullopt;
  t.entries.resize(static_cast<size_t>(n));
  uint64_t largest = 0, total = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* r = &index[kIndexHead + i * kIndexRecord];
    if (LoadBE32(r + 4) != i) return std::nullopt;
    t.entries[i].messageCount = LoadBE32(r);
    largest = std::max<uint64_t>(largest, t.entries[i].messageCount);
    total += t.entries[i].messageCount;
  }
  t.width = static_cast<uint8_t>(ChooseCounterWidth(largest, total));
  // Blocks follow the head and the entry table. With two scripts of 10 and 3 messages at width 8,
  // the first block starts at 16 + 48 = 64 and the second at 64 + 16 = 80, since the 10 bytes are
  // padded to 16.
  uint64_t at = kFileHead + n * kEntrySize;
  for (ReadFlagEntry& e : t.entries) {
    e.blockLength = static_cast<uint32_t>(BlockBytes(e.messageCount, t.width));
    e.offset = at;
    at += RoundUp8(e.blockLength);
    if (at > kMaxFileSize) return std::nullopt;
  }
  t.bufferSize = static_cast<uint32_t>(RoundUp8(BlockBytes(largest, t.width)));
  return t;
}

std::vector<uint8_t> BuildReadFlagFile(const ReadFlagTable& t) {
  uint64_t size = kFileHead + t.entries.size() * kEntrySize;
  for (const ReadFlagEntry& e : t.entries) size += RoundUp8(e.blockLength);
  std::vector<uint8_t> file(static_cast<size_t>(size), 0);
  StoreLE32(&file[0], t.indexId);
  StoreLE32(&file[4], static_cast<uint32_t>(t.entries.size()));
  StoreLE32(&file[8], t.bufferSize);
  file[12] = t.width;
  for (size_t i = 0; i < t.entries.size(); ++i) {
    uint8_t* e = &file[kFileHead + i * kEntrySize];
    StoreLE32(e, t.entries[i].messageCount);
    StoreLE32(e + 4, t.entries[i].blockLength);
    StoreLE32(e + 8, static_cast<uint32_t>(t.entries[i].offset));
    StoreLE32(e + 12, static_cast<uint32_t>(t.entries[i].offset >> 32));
  }
  return file;
}

std::optional<ReadFlagTable> ParseReadFlagFile(std::span<const uint8_t> file) {
  if (file.size() < kFileHead) return std::nullopt;
  ReadFlagTable t;
  t.indexId = LoadLE32(&file[0]);
  const uint64_t n = LoadLE32(&file[4]);
  t.bufferSize = LoadLE32(&file[8]);
  t.width = file[12];
  if (t.width != 1 && t.width != 2 && t.width != 4 && t.width != 8) return std::nullopt;
  if (file.size() < kFileHead + n * kEntrySize || t.bufferSize > file.size()) return std::nullopt;
  t.entries.resize(static_cast<size_t>(n));
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* e = &file[kFileHead + i * kEntrySize];
    ReadFlagEntry& r = t.entries[i];
    r.messageCount = LoadLE32(e);
    r.blockLength = LoadLE32(e + 4);
    r.offset = LoadLE32(e + 8) | (uint64_t{LoadLE32(e + 12)} << 32);
    // Every counter of the script must lie in its block, and the block in
    // the buffer and in the file.
    if (r.blockLength < BlockBytes(r.messageCount, t.width) || r.blockLength > t.bufferSize ||
        r.offset > file.size() || file.size() - r.offset < r.blockLength)
      return std::nullopt;
  }
  return t;
}

// Counters are packed from the low bits up. At width 2, counter 6 is in byte 6 / 4 = 1, shifted by
// (6 & 3) * 2 = 4, so it fills bits 4 and 5.
uint32_t ReadCounter(const uint8_t* block, int width, uint32_t k) {
  switch (width) {
    case 8: return block[k];
    case 4: return (block[k / 2] >> ((k & 1) * 4)) & 15;
    case 2: return (block[k / 4] >> ((k & 3) * 2)) & 3;
    default: return (block[k / 8] >> (k & 7)) & 1;
  }
}

// Narrow counters share a byte, so the old field is cleared and the value masked to the width; a
// larger value would otherwise spill into the neighbouring counter.
void WriteCounter(uint8_t* block, int width, uint32_t k, uint32_t value) {
  switch (width) {
    case 8: block[k] = static_cast<uint8_t>(value); return;
    case 4: {
      const int shift = static_cast<int>(k & 1) * 4;
      block[k / 2] = static_cast<uint8_t>((block[k / 2] & ~(15 << shift)) | ((value & 15) << shift));
      return;
    }
    case 2: {
      const int shift = static_cast<int>(k & 3) * 2;
      block[k / 4] = static_cast<uint8_t>((block[k / 4] & ~(3 << shift)) | ((value & 3) << shift));
      return;
    }
    default: {
      const int shift = static_cast<int>(k & 7);
      block[k / 8] = static_cast<uint8_t>((block[k / 8] & ~(1 << shift)) | ((value & 1) << shift));
      return;
    }
  }
}

// A block still held is dropped without being written back, so flush before building again.
void ReadFlagStore::Build(const std::optional<std::vector<uint8_t>>& index, const std::string& path) {
  table_.reset();
  block_.clear();
  held_ = -1;
  dirty_ = false;
  path_ = path;
  if (!index || path.empty() || index->size() < kIndexHead) return;
  const uint32_t indexId = LoadLE32(index->data());
  if (files::IsRegularFile(path)) {
    const auto bytes = files::ReadWholeFile(path);
    if (!bytes) return;
    if (bytes->size() >= 4 && LoadLE32(bytes->data()) == indexId) {
      // The counters of this index: kept, or left alone when damaged.
      table_ = ParseReadFlagFile(*bytes);
      if (table_) block_.assign(table_->bufferSize, 0);
      return;
    }
    // Another index (the game changed): its counters mean nothing now.
  }
  auto table = BuildReadFlagTable(*index);
  if (!table) return;
  // The table is taken only once the file has been written, because loading and writing back both
  // read that file again.
  if (!files::AtomicWriteFile(path, BuildReadFlagFile(*table))) return;
  table_ = std::move(table);
  block_.assign(table_->bufferSize, 0);
}

bool ReadFlagStore::Usable(int32_t script, int32_t k) const {
  return table_ && script >= 0 && script == held_ && static_cast<size_t>(script) < table_->entries.size() && k >= 0 &&
         static_cast<uint32_t>(k) < table_->entries[static_cast<size_t>(script)].messageCount;
}

bool ReadFlagStore::WriteBack() {
  if (!table_ || held_ < 0) return false;
  if (!dirty_) return true;
  auto file = files::ReadWholeFile(path_);
  const ReadFlagEntry& e = table_->entries[static_cast<size_t>(held_)];
  // The file is read afresh and may have changed since Build, so its id and the block's range are
  // tested again before the copy.
  if (!file || file->size() < kFileHead || LoadLE32(file->data()) != table_->indexId || e.offset > file->size() ||
      file->size() - e.offset < e.blockLength)
    return false;
  std::copy_n(block_.begin(), e.blockLength, file->begin() + static_cast<ptrdiff_t>(e.offset));
  if (!files::AtomicWriteFile(path_, *file)) return false;
  dirty_ = false;
  return true;
}

bool ReadFlagStore::LoadReadFlags(int32_t script) {
  if (!table_ || script < 0 || static_cast<size_t>(script) >= table_->entries.size()) return false;
  // Reading the block again here would lose counts not yet written back.
  if (script == held_) return true;
  if (held_ >= 0) FlushReadFlags();
  const auto file = files::ReadWholeFile(path_);
  const ReadFlagEntry& e = table_->entries[static_cast<size_t>(script)];
  std::fill(block_.begin(), block_.end(), 0);
  if (!file || file->size() < kFileHead || LoadLE32(file->data()) != table_->indexId || e.offset > file->size() ||
      file->size() - e.offset < e.blockLength) {
    held_ = -1;
    return false;
  }
  std::copy_n(file->begin() + static_cast<ptrdiff_t>(e.offset), e.blockLength, block_.begin());
  held_ = script;
  dirty_ = false;
  return true;
}

void ReadFlagStore::FlushReadFlags() {
  if (held_ >= 0) WriteBack();
  std::fill(block_.begin(), block_.end(), 0);
  held_ = -1;
  dirty_ = false;
}

int32_t ReadFlagStore::TestAndCountRead(int32_t script, int32_t k) {
  if (!Usable(script, k)) return kNoReadCount;
  // The highest value of the width, where counting stops: at width 2, repeated calls return 0, 1,
  // 2, 3, 3. No counter reaches 256, so kNoReadCount cannot be mistaken for a count.
  const uint32_t limit = (1u << table_->width) - 1;
  const uint32_t c = ReadCounter(block_.data(), table_->width, static_cast<uint32_t>(k));
  if (c < limit) {
    WriteCounter(block_.data(), table_->width, static_cast<uint32_t>(k), c + 1);
    dirty_ = true;
  }
  return static_cast<int32_t>(c);
}

int32_t ReadFlagStore::GetReadCount(int32_t script, int32_t k) const {
  if (!Usable(script, k)) return kNoReadCount;
  return static_cast<int32_t>(ReadCounter(block_.data(), table_->width, static_cast<uint32_t>(k)));
}

bool ReadFlagStore::SetReadCount(int32_t script, int32_t value, int32_t k) {
  if (!Usable(script, k)) return false;
  const uint32_t limit = (1u << table_->width) - 1;
  uint32_t v = 0;
  // Width 8 keeps the low byte, so 300 is stored as 44; widths 2 and 4 clamp, so 20 becomes 3 or
  // 15. A negative value turns into a large unsigned one, so -1 gives the width's highest value.
  if (table_->width == 1) v = value != 0 ? 1 : 0;
  else if (table_->width == 8) v = static_cast<uint32_t>(value) & 0xFF;
  else v = std::min(static_cast<uint32_t>(value), limit);
  WriteCounter(block_.data(), table_->width, static_cast<uint32_t>(k), v);
  dirty_ = true;
  return true;
}

}  // namespace zuk::save
