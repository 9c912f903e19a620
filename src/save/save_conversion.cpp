/*
 * Builds a complete save file in memory from the bytes of an older one, either through a fixed
 * table of moves or by the block sizes the old header gives. Both ways write a current header and
 * then, for each configured slot, the state, the name table and the string blocks through
 * AppendSlot. Slots the old file lacks are filled in blank.
 */
#include "save/save_conversion.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/byte_order.h"

namespace zuk::save {

namespace {

constexpr size_t kOldUsedBitsAt = 8;
constexpr size_t kOldCommonAt = 16;
constexpr size_t kOldSlotCountAt = 272;

// Where the parts of an old slot go in the new state, in this order (the
// second and third ranges overlap in the old slot, as the old layout has it).
struct Move {
  size_t from, size, to;
};
// The last range ends at 2720 + 256 = 2976, the old slot size. Old bytes 672 to 767 are copied
// twice, to 980 and to 1108. The targets do not overlap, so the order does not change the result,
// and state bytes outside them stay zero.
constexpr Move kOldSlotMoves[] = {
    {0, 8, 0}, {8, 32, 40}, {72, 696, 380}, {672, 2048, 1108}, {2720, 256, 3284},
};

void AppendSlot(std::vector<uint8_t>& out, std::span<const uint8_t> state, std::span<const uint8_t> names,
                std::span<const uint8_t> strings) {
  out.insert(out.end(), state.begin(), state.end());
  out.insert(out.end(), names.begin(), names.end());
  out.insert(out.end(), strings.begin(), strings.end());
}

}  // namespace

std::optional<std::vector<uint8_t>> ConvertOldSaveFile(std::span<const uint8_t> old, uint32_t gameId,
                                                       uint8_t slotCount,
                                                       std::span<const uint8_t, kVariableNameTableSize> names) {
  if (old.size() < kOldHeaderSize || std::memcmp(old.data(), kOldSaveMagic, 4) != 0) return std::nullopt;
  SaveFileHeader h;
  h.gameId = gameId;
  h.usedSlotBits = LoadLE32(&old[kOldUsedBitsAt]);
  for (int i = 0; i < kCommonDataCount; ++i)
    h.commonData[static_cast<size_t>(i)] =
        static_cast<int32_t>(LoadLE32(&old[kOldCommonAt + 4 * static_cast<size_t>(i)]));
  h.slotCount = slotCount;
  const size_t oldSlots = old[kOldSlotCountAt];

  std::vector<uint8_t> out;
  out.reserve(SlotOffset(slotCount));
  const auto header = StoreSaveFileHeader(h);
  out.insert(out.end(), header.begin(), header.end());
  const std::vector<uint8_t> noStrings(kStringBlocksSize, 0);
  // With 10 configured slots and 8 old ones, the last two get an empty state but still the names;
  // with 12 old ones, the last two are left out.
  for (size_t i = 0; i < slotCount; ++i) {
    std::array<uint8_t, kScenarioStateSize> state{};
    if (i < oldSlots) {
      const size_t at = kOldHeaderSize + i * kOldSlotSize;
      if (old.size() < at + kOldSlotSize) return std::nullopt;
      for (const Move& m : kOldSlotMoves) std::memcpy(state.data() + m.to, old.data() + at + m.from, m.size);
    }
    AppendSlot(out, state, names, noStrings);
  }
  return out;
}

std::optional<std::vector<uint8_t>> RelayoutSaveFile(std::span<const uint8_t> file, uint8_t slotCount) {
  auto parsed = ParseSaveFileHeader(file);
  if (!parsed || !parsed->HasCurrentMagic()) return std::nullopt;
  SaveFileHeader h = *parsed;
  if (h.headerSize == 0 || h.stateSize == 0 || h.stateAndStringsSize == 0) {
    h.headerSize = kSaveHeaderSize;
    h.stateSize = kScenarioStateSize;
    h.stateAndStringsSize = kStateAndStringsSize;
    if (h.version != 1) {
      // Only the sizes were missing: the slots are used as they are.
      std::vector<uint8_t> out(file.begin(), file.end());
      const auto header = StoreSaveFileHeader(h);
      std::copy(header.begin(), header.end(), out.begin());
      return out;
    }
    h.version = kSaveFormatVersion;
  }
  // Blocks are copied into buffers of the current sizes, so larger ones are refused. The combined
  // size must cover the state, or the subtraction below would wrap.
  if (h.headerSize > kSaveHeaderSize || h.stateSize > kScenarioStateSize ||
      h.stateAndStringsSize > kStateAndStringsSize || h.stateAndStringsSize < h.stateSize ||
      h.nameTableSize > kVariableNameTableSize)
    return std::nullopt;
  const size_t stringSize = h.stateAndStringsSize - h.stateSize;
  if (stringSize > kStringBlocksSize) return std::nullopt;

  // The old header's own bytes, zero-filled behind, with the current sizes
  // and the configuration's slot count (a short header had none).
  std::array<uint8_t, kSaveHeaderSize> header{};
  std::copy_n(file.begin(), h.headerSize, header.begin());
  // Parsing the padded copy makes fields that a short header lacked read as zero instead of as
  // slot bytes. From here h describes the old layout and fresh the new one.
  SaveFileHeader fresh = *ParseSaveFileHeader(header);
  fresh.headerSize = kSaveHeaderSize;
  fresh.stateSize = kScenarioStateSize;
  fresh.stateAndStringsSize = kStateAndStringsSize;
  fresh.nameTableSize = kVariableNameTableSize;
  fresh.version = h.version;
  fresh.slotCount = slotCount;
  const auto newHeader = StoreSaveFileHeader(fresh);

  std::vector<uint8_t> out(newHeader.begin(), newHeader.end());
  out.reserve(SlotOffset(slotCount));
  // The names lie between state and strings, though the header gives those two as one sum. With a
  // state of 3000, a sum of 5000 and names of 1000, the strings take 2000, the stride is 6000 and
  // a slot's strings start 4000 in.
  const size_t stride = h.stateSize + h.nameTableSize + stringSize;
  const auto table = std::make_unique<VariableNameTable>();
  for (size_t i = 0; i < slotCount; ++i) {
    std::array<uint8_t, kScenarioStateSize> state{};
    std::vector<uint8_t> strings(kStringBlocksSize, 0);
    // One table serves all slots, so without this a slot beyond the old count would get the
    // previous slot's names.
    ClearVariableNameTable(*table);
    if (i < h.slotCount) {
      const size_t at = h.headerSize + i * stride;
      if (file.size() < at + stride) return std::nullopt;
      std::copy_n(file.begin() + static_cast<ptrdiff_t>(at), h.stateSize, state.begin());
      if (!ParseVariableNameTable(file.subspan(at + h.stateSize, h.nameTableSize), *table)) return std::nullopt;
      std::copy_n(file.begin() + static_cast<ptrdiff_t>(at + h.stateSize + h.nameTableSize), stringSize,
                  strings.begin());
    }
    AppendSlot(out, state, StoreVariableNameTable(*table), strings);
  }
  return out;
}

}  // namespace zuk::save
