/*
 * Names the user-data files, masks their bytes and keeps the use counters in one byte vector laid
 * out as the file is. Capacity and count live in the head of that vector, so the constructor calls
 * Init before anything can read them. Lookups and updates share FindRow, and UpdateAccessCount is
 * where counters change and rows are added. FileBytes packs and masks a copy, so the held table
 * stays usable.
 */
#include "save/user_data.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "platform/files.h"
#include "script/scenario_state.h"

namespace zuk::save {

namespace {

// Each pool word of the scrambler advances by this after use. Shared with
// the saved string blocks; it never changes, or stored files become
// unreadable.
constexpr uint32_t kScrambleAddend = kStringMaskAddend;
constexpr size_t kNameField = 32;

// Folds A to Z only; other bytes, such as those of multibyte characters, must match exactly.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string BuildUserDataPath(std::string_view savePath, std::string_view gameName, std::string_view suffix) {
  if (savePath.empty()) return {};
  const std::string name = std::string(gameName) + std::string(suffix);
  if (!files::IsSafeComponent(name)) return {};
  const size_t slash = savePath.find_last_of('/');
  // A path without a slash means the current folder, and "/x.sav" leaves an empty folder that the
  // next line turns into "/".
  const std::string folder = slash == std::string_view::npos ? std::string(".") : std::string(savePath.substr(0, slash));
  return (folder.empty() ? std::string("/") : folder + "/") + name;
}

void ScrambleUserData(uint8_t* bytes, size_t byteCount, uint32_t seed) {
  MaskStringBlock(bytes, byteCount, static_cast<int32_t>(seed), kScrambleAddend);
}

std::string AccessRowName(std::string_view name) {
  const size_t dot = name.find_last_of('.');
  // Cuts at the last dot: "bg.01.png" gives "bg.01", and ".cfg" gives an empty name.
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name.substr(0, kNameField - 1));
}

void AccessTable::Init() {
  bytes_.assign(kHeadSize + kGrowRows * RowSize(archiveMode_), 0);
  StoreLE32(&bytes_[24], kGrowRows);
  StoreLE32(&bytes_[28], 0);
}

uint32_t AccessTable::capacity() const { return LoadLE32(&bytes_[24]); }
uint32_t AccessTable::count() const { return LoadLE32(&bytes_[28]); }

bool AccessTable::ValidateAccessTable(std::span<const uint8_t> bytes, bool archiveMode) {
  if (bytes.size() < kHeadSize) return false;
  const uint64_t capacity = LoadLE32(&bytes[24]);
  const uint64_t count = LoadLE32(&bytes[28]);
  // Computed in 64 bits so a huge capacity from a damaged file cannot wrap round to a matching
  // size. Three loose-file rows need 32 + 3 x 44 = 164 bytes.
  return capacity >= count && bytes.size() == kHeadSize + capacity * RowSize(archiveMode);
}

bool AccessTable::LoadFileBytes(std::vector<uint8_t> bytes, uint32_t seed) {
  ScrambleUserData(bytes.data(), bytes.size(), seed);
  if (!ValidateAccessTable(bytes, archiveMode_)) {
    Init();
    return false;
  }
  bytes_ = std::move(bytes);
  return true;
}

std::vector<uint8_t> AccessTable::FileBytes(uint32_t seed) const {
  std::vector<uint8_t> out(bytes_.begin(), bytes_.begin() + static_cast<ptrdiff_t>(kHeadSize + count() * RowSize(archiveMode_)));
  // Spare rows are not written, so capacity must drop to the count or the file would fail
  // validation when loaded again.
  StoreLE32(&out[24], count());
  ScrambleUserData(out.data(), out.size(), seed);
  return out;
}

// Gives a byte offset into the table, not a row number. Archive rows match on the four reference
// bytes and ignore the name; loose-file rows match on the kind byte and the name.
std::optional<size_t> AccessTable::FindRow(const PackFileRef& ref, std::string_view stem) const {
  const size_t rowSize = RowSize(archiveMode_);
  for (uint32_t i = 0; i < count(); ++i) {
    const uint8_t* row = &bytes_[kHeadSize + i * rowSize];
    if (archiveMode_) {
      if (std::memcmp(row, ref.bytes.data(), 4) == 0) return kHeadSize + i * rowSize;
    } else if (row[3] == ref.kind()) {
      const char* stored = reinterpret_cast<const char*>(row + 4);
      if (SameNameIgnoringCase(std::string_view(stored, strnlen(stored, kNameField)), stem))
        return kHeadSize + i * rowSize;
    }
  }
  return std::nullopt;
}

uint32_t AccessTable::GetAccessCount(const PackFileRef& ref, std::string_view name) const {
  const auto at = FindRow(ref, AccessRowName(name));
  if (!at) return 0;
  return LoadLE32(&bytes_[*at + RowSize(archiveMode_) - 4]);
}

void AccessTable::UpdateAccessCount(const PackFileRef& ref, std::string_view name, uint32_t a, uint32_t b,
                                    bool noInsert) {
  const std::string stem = AccessRowName(name);
  if (!archiveMode_ && stem.empty()) return;
  const size_t rowSize = RowSize(archiveMode_);
  if (const auto at = FindRow(ref, stem)) {
    uint8_t* counter = &bytes_[*at + rowSize - 4];
    const uint32_t c = LoadLE32(counter);
    // A full counter stays put, as adding 1 would wrap it to 0.
    if (a == 1 && c == UINT32_MAX) return;
    StoreLE32(counter, b + a * c);
    return;
  }
  if (noInsert) return;
  uint32_t cap = capacity();
  const uint32_t n = count();
  // A table loaded from FileBytes output has no spare rows, so its first new entry grows it: 5
  // rows become room for 21.
  if (n >= cap) {
    cap += kGrowRows;
    bytes_.resize(kHeadSize + size_t{cap} * rowSize, 0);
    StoreLE32(&bytes_[24], cap);
  }
  // Taken after the resize, which may move the bytes.
  uint8_t* row = &bytes_[kHeadSize + size_t{n} * rowSize];
  std::memset(row, 0, rowSize);
  std::memcpy(row, ref.bytes.data(), 4);
  if (!archiveMode_) std::memcpy(row + 4, stem.data(), stem.size());
  StoreLE32(row + rowSize - 4, b);
  StoreLE32(&bytes_[28], n + 1);
}

}  // namespace zuk::save
