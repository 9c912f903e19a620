/*
 * Converts between the bytes of a save file and its header, slots and summary tables, working only
 * on buffers the caller has loaded. ParseSaveFileHeader and StoreSaveFileHeader share one set of
 * byte offsets, and the reading, classifying and slot-writing functions start from a parsed header
 * and compare it with the current layout before they touch a slot. Reading hands out views into
 * the caller's buffer, while writing changes the buffer in place, so putting the result on disk is
 * left to the caller. The emergency dump has its own format, with a counted prefix followed by
 * appended records.
 */
#include "save/save_file.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"

namespace zuk::save {

namespace {

// Byte positions within the 464-byte header, used for both parsing and storing, so changing one
// changes the format of existing files. The 64 common integers fill bytes 16 to 271 (16 + 64 * 4 =
// 272), which is where the size fields begin.
constexpr size_t kUsedBitsAt = 8;
constexpr size_t kCommonAt = 16;
constexpr size_t kHeaderSizeAt = 272;
constexpr size_t kStateSizeAt = 274;
constexpr size_t kStateStringsAt = 276;
constexpr size_t kNameTableAt = 280;
constexpr size_t kVersionAt = 460;
constexpr size_t kSlotCountAt = 463;
constexpr size_t kDumpNameSize = 16;
constexpr size_t kDumpPrefixSize = kDumpNameSize + 4;

}  // namespace

// Checks only the length; magic, sizes and counts are returned as found, so each caller has to
// judge them before using an offset derived from them.
std::optional<SaveFileHeader> ParseSaveFileHeader(std::span<const uint8_t> bytes) {
  if (bytes.size() < kSaveHeaderSize) return std::nullopt;
  SaveFileHeader h;
  std::memcpy(h.magic.data(), bytes.data(), 4);
  h.gameId = LoadLE32(&bytes[4]);
  h.usedSlotBits = LoadLE32(&bytes[kUsedBitsAt]);
  for (int i = 0; i < kCommonDataCount; ++i)
    h.commonData[static_cast<size_t>(i)] = static_cast<int32_t>(LoadLE32(&bytes[kCommonAt + 4 * static_cast<size_t>(i)]));
  h.headerSize = LoadLE16(&bytes[kHeaderSizeAt]);
  h.stateSize = LoadLE16(&bytes[kStateSizeAt]);
  h.stateAndStringsSize = LoadLE32(&bytes[kStateStringsAt]);
  h.nameTableSize = LoadLE32(&bytes[kNameTableAt]);
  h.version = bytes[kVersionAt];
  h.slotCount = bytes[kSlotCountAt];
  return h;
}

std::array<uint8_t, kSaveHeaderSize> StoreSaveFileHeader(const SaveFileHeader& h) {
  // Starts zeroed because the fields do not cover all 464 bytes; whatever no field covers is
  // stored as zero.
  std::array<uint8_t, kSaveHeaderSize> out{};
  std::memcpy(out.data(), h.magic.data(), 4);
  StoreLE32(&out[4], h.gameId);
  StoreLE32(&out[kUsedBitsAt], h.usedSlotBits);
  for (int i = 0; i < kCommonDataCount; ++i)
    StoreLE32(&out[kCommonAt + 4 * static_cast<size_t>(i)], static_cast<uint32_t>(h.commonData[static_cast<size_t>(i)]));
  StoreLE16(&out[kHeaderSizeAt], h.headerSize);
  StoreLE16(&out[kStateSizeAt], h.stateSize);
  StoreLE32(&out[kStateStringsAt], h.stateAndStringsSize);
  StoreLE32(&out[kNameTableAt], h.nameTableSize);
  out[kVersionAt] = h.version;
  out[kSlotCountAt] = h.slotCount;
  return out;
}

std::vector<uint8_t> BuildNewSaveFile(uint32_t gameId, uint8_t slotCount,
                                      std::span<const uint8_t, kVariableNameTableSize> emptyNames) {
  SaveFileHeader h;
  h.gameId = gameId;
  h.slotCount = slotCount;
  // One slot more than `slotCount`, for the error slot: with 2 slots the file has 464 + 3 * 87644
  // = 263396 bytes.
  std::vector<uint8_t> file(FullSaveFileSize(slotCount), 0);
  const auto header = StoreSaveFileHeader(h);
  std::copy(header.begin(), header.end(), file.begin());
  // `<=` takes in the error slot as well. The counter is wider than `slotCount`, so the loop also
  // ends for a count of 255, which an 8-bit counter could never exceed.
  for (size_t i = 0; i <= slotCount; ++i)
    std::copy(emptyNames.begin(), emptyNames.end(), file.begin() + static_cast<ptrdiff_t>(SlotOffset(i) + kScenarioStateSize));
  return file;
}

SaveFileKind ClassifySaveFile(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return SaveFileKind::Short;
  if (std::memcmp(bytes.data(), kSaveMagic, 4) == 0) {
    const auto h = ParseSaveFileHeader(bytes);
    if (!h) return SaveFileKind::Short;
    // Only the four size fields decide here; the version byte is not looked at.
    return h->HasCurrentSizes() ? SaveFileKind::Current : SaveFileKind::OtherLayout;
  }
  if (std::memcmp(bytes.data(), kOldSaveMagic, 4) == 0) return SaveFileKind::Old;
  return SaveFileKind::Unknown;
}

bool ReadSlotTable(std::span<const uint8_t> file, int slotCount, SlotTables& tables, uint32_t* usedBits) {
  tables.Reset(slotCount);
  const auto h = ParseSaveFileHeader(file);
  if (!h) return false;
  if (usedBits) *usedBits = h->usedSlotBits;
  // The tables were sized for the caller's count, so a file with another count is refused before
  // any slot is stored.
  if (h->slotCount != slotCount) return false;
  for (int i = 0; i < slotCount; ++i) {
    const size_t at = SlotOffset(static_cast<size_t>(i));
    // Only the state part has to be present, as the summary needs neither names nor strings.
    // FindSlot asks for the whole slot, so a slot listed here can still fail to load.
    if (file.size() < at + kScenarioStateSize) return false;
    const uint8_t* state = file.data() + at;
    tables.StoreSlotDate(i, state);
    tables.StoreSlotPlayTime(i, LoadLE32(state + offsetof(ScenarioState, playSeconds)));
    int32_t values[kSlotValueCount];
    for (int v = 0; v < kSlotValueCount; ++v)
      values[v] = static_cast<int32_t>(LoadLE32(state + offsetof(ScenarioState, slotValues) + 4 * static_cast<size_t>(v)));
    tables.StoreSlotValues(i, values);
    tables.StoreSlotText(i, reinterpret_cast<const char*>(state + offsetof(ScenarioState, slotText)), kSlotTextSize);
  }
  return true;
}

// The returned spans point into `file`, so the view is valid only while that buffer lives and is
// not resized.
std::optional<SlotView> FindSlot(std::span<const uint8_t> file, uint32_t gameId, int slot, SlotReadError* error,
                                 bool* headerPassed) {
  auto fail = [&](SlotReadError e) -> std::optional<SlotView> {
    if (error) *error = e;
    return std::nullopt;
  };
  if (headerPassed) *headerPassed = false;
  const auto h = ParseSaveFileHeader(file);
  if (!h || !h->HasCurrentMagic() || h->gameId != gameId) return fail(SlotReadError::BadHeader);
  // Set before the sizes are compared: a file of this game with another layout reports true here
  // and still fails with BadHeader.
  if (headerPassed) *headerPassed = true;
  // The header's own name-table size is how the slot was written; a slot
  // laid out with other sizes must be re-laid before it can be read.
  if (!h->HasCurrentSizes()) return fail(SlotReadError::BadHeader);
  // The range test must come first because SlotBit wraps at 32: slot 32 would otherwise test the
  // bit of slot 0.
  if (!IsPlayerSlot(slot, h->slotCount) || (h->usedSlotBits & SlotBit(slot)) == 0) return fail(SlotReadError::NotUsed);
  const size_t at = SlotOffset(static_cast<size_t>(slot));
  if (file.size() < at + kSlotSize) return fail(SlotReadError::Truncated);
  const uint8_t* p = file.data() + at;
  SlotView v{std::span<const uint8_t, kScenarioStateSize>(p, kScenarioStateSize),
             std::span<const uint8_t>(p + kScenarioStateSize, h->nameTableSize),
             std::span<const uint8_t, kStringBlocksSize>(p + kScenarioStateSize + kVariableNameTableSize,
                                                         kStringBlocksSize),
             static_cast<int32_t>(LoadLE32(p + kSlotKeyOffset))};
  if (error) *error = SlotReadError::None;
  return v;
}

// All checks come before the first change, which is what leaves `file` untouched on false. The
// spans in `data` must not point into `file`, since growing it can move its bytes.
bool WriteSlotInto(std::vector<uint8_t>& file, uint32_t gameId, int slot, bool errorSlot, const SlotWrite& data) {
  auto h = ParseSaveFileHeader(file);
  if (!h || !h->HasCurrentMagic() || h->gameId != gameId || !h->HasCurrentSizes()) return false;
  if (errorSlot ? slot != 0 : !IsPlayerSlot(slot, h->slotCount)) return false;
  // Every player slot must be there: a cut file is never filled up with a
  // guess.
  if (file.size() < SlotOffset(h->slotCount)) return false;
  // The error slot sits right after the last player slot: with 20 slots it has index 20 and starts
  // at 464 + 20 * 87644 = 1753344.
  const size_t target = errorSlot ? h->slotCount : static_cast<size_t>(slot);
  const size_t at = SlotOffset(target);
  // The error slot may be missing (a converted file); it then grows the
  // file by exactly that slot.
  if (file.size() < at + kSlotSize) {
    // Growth is allowed only when the file ends exactly where the error slot starts; a partly
    // present error slot is refused.
    if (!errorSlot || file.size() != at) return false;
    file.resize(at + kSlotSize, 0);
  }
  uint8_t* p = file.data() + at;
  std::copy(data.state.begin(), data.state.end(), p);
  std::copy(data.names.begin(), data.names.end(), p + kScenarioStateSize);
  std::copy(data.strings.begin(), data.strings.end(), p + kScenarioStateSize + kVariableNameTableSize);
  // The bit is added to those already set, so the other slots stay marked as used.
  h->usedSlotBits |= errorSlot ? kErrorSlotBit : SlotBit(slot);
  h->version = kSaveFormatVersion;
  // The reserved bytes of the header are kept as they were.
  const auto header = StoreSaveFileHeader(*h);
  // Copies magic, game id and used bits (bytes 0 to 11), then the size fields (272 to 283).
  // Copying the whole stored header instead would zero the reserved bytes.
  std::copy_n(header.begin(), 4 + 4 + 4, file.begin());
  std::copy(header.begin() + kHeaderSizeAt, header.begin() + kNameTableAt + 4, file.begin() + kHeaderSizeAt);
  file[kVersionAt] = kSaveFormatVersion;
  return true;
}

void AppendEmergencyRecord(std::vector<uint8_t>& dump, std::span<const char, 16> gameName,
                           std::optional<std::span<const uint8_t, kSaveHeaderSize>> header, const SlotWrite& data) {
  // A buffer under 20 bytes cannot hold the name and the count, so it is treated as having no
  // records.
  uint32_t count = dump.size() >= kDumpPrefixSize ? LoadLE32(&dump[kDumpNameSize]) : 0;
  // A dump whose prefix is missing or counts nothing starts again.
  if (count == 0) dump.assign(kDumpPrefixSize, 0);
  std::memcpy(dump.data(), gameName.data(), kDumpNameSize);
  ++count;
  StoreLE32(&dump[kDumpNameSize], count);
  uint8_t length[4];
  // The length is written even without a header: 0 tells a reader that the state follows at once.
  // A record thus takes 4 + 464 + 87644 = 88112 bytes with a header and 87648 without.
  StoreLE32(length, header ? static_cast<uint32_t>(kSaveHeaderSize) : 0u);
  dump.insert(dump.end(), length, length + 4);
  if (header) dump.insert(dump.end(), header->begin(), header->end());
  dump.insert(dump.end(), data.state.begin(), data.state.end());
  dump.insert(dump.end(), data.names.begin(), data.names.end());
  dump.insert(dump.end(), data.strings.begin(), data.strings.end());
}

}  // namespace zuk::save
