// The save file: all saved games of one game in one file named after the
// game with ".dat". A 464-byte header, then slot count + 1 equal slots; the
// last one receives the state of a game that stopped on a script error.
// Numbers are little-endian.
//
// The functions here work on the file's bytes, so they test without a disk;
// the file operations (found, created, written atomically) are in
// save_data.h. Every field is checked before it is trusted: a damaged file
// gives a status, never a guess.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "save/slot_records.h"
#include "script/scenario_state.h"

namespace zuk::save {

inline constexpr size_t kSaveHeaderSize = 464;
inline constexpr uint32_t kStateAndStringsSize = kScenarioStateSize + kStringBlocksSize;  // 69204
inline constexpr size_t kSlotSize = kScenarioStateSize + kVariableNameTableSize + kStringBlocksSize;  // 87644
inline constexpr uint8_t kSaveFormatVersion = 3;
inline constexpr uint32_t kErrorSlotBit = 0x80000000u;
inline constexpr int kCommonDataCount = 64;
inline constexpr char kSaveMagic[4] = {'Z', 'U', 'K', 'e'};
inline constexpr char kOldSaveMagic[4] = {'Z', 'U', 'K', 'd'};
// Where the slot key lies in a stored state.
inline constexpr size_t kSlotKeyOffset = 3664;
static_assert(kStateAndStringsSize == 69204 && kSlotSize == 87644);

struct SaveFileHeader {
  std::array<char, 4> magic{kSaveMagic[0], kSaveMagic[1], kSaveMagic[2], kSaveMagic[3]};
  uint32_t gameId = 0;
  uint32_t usedSlotBits = 0;
  std::array<int32_t, kCommonDataCount> commonData{};
  uint16_t headerSize = kSaveHeaderSize;
  uint16_t stateSize = kScenarioStateSize;
  uint32_t stateAndStringsSize = kStateAndStringsSize;
  uint32_t nameTableSize = kVariableNameTableSize;
  uint8_t version = kSaveFormatVersion;
  uint8_t slotCount = 0;

  bool HasCurrentMagic() const { return magic == std::array<char, 4>{'Z', 'U', 'K', 'e'}; }
  // The four size fields are the current layout's.
  bool HasCurrentSizes() const {
    return headerSize == kSaveHeaderSize && stateSize == kScenarioStateSize &&
           stateAndStringsSize == kStateAndStringsSize && nameTableSize == kVariableNameTableSize;
  }
};

// Parses the first 464 bytes; nullopt when fewer are given. Only the
// documented fields are kept; the reserved bytes are written back as zeros.
std::optional<SaveFileHeader> ParseSaveFileHeader(std::span<const uint8_t> bytes);
std::array<uint8_t, kSaveHeaderSize> StoreSaveFileHeader(const SaveFileHeader& header);

// The used-slot word tells slots 0 to 30 apart; bit 31 is the error slot's.
inline constexpr int kPlayerSlotLimit = 31;
// Slot n is a player slot of a file or game with `slotCount` slots: from 0
// to slotCount - 1 and below 31. Any other number would share another
// slot's bit (or the error slot's), so it is refused before a file is read.
inline constexpr bool IsPlayerSlot(int slot, int slotCount) {
  return slot >= 0 && slot < slotCount && slot < kPlayerSlotLimit;
}
// The used bit of a player slot.
inline constexpr uint32_t SlotBit(int slot) { return 1u << (static_cast<uint32_t>(slot) & 31); }

// Where slot i starts and the size of a complete file.
inline constexpr size_t SlotOffset(size_t slot) { return kSaveHeaderSize + slot * kSlotSize; }
inline constexpr size_t FullSaveFileSize(size_t slotCount) { return SlotOffset(slotCount + 1); }

// A new file: the header (no slot used) and slot count + 1 empty slots, each
// 3668 zero bytes, `emptyNames` and 65536 zero bytes.
std::vector<uint8_t> BuildNewSaveFile(uint32_t gameId, uint8_t slotCount,
                                      std::span<const uint8_t, kVariableNameTableSize> emptyNames);

// What a save file's first bytes say.
enum class SaveFileKind {
  Current,      // "ZUKe" with the current sizes
  OtherLayout,  // "ZUKe" with other block sizes (needs re-laying)
  Old,          // "ZUKd" (needs converting)
  Unknown,      // any other magic
  Short,        // fewer than 4 bytes, or a "ZUKe" header cut short
};
SaveFileKind ClassifySaveFile(std::span<const uint8_t> bytes);

// Fills the summary tables from a current file: they are cleared for
// `slotCount` first; the header's used-slot bits go to `usedBits` whenever a
// header was read. False when the header is short, its slot count is not
// `slotCount` (the tables stay empty) or a player slot's state is cut short
// (the slots before it stay filled).
bool ReadSlotTable(std::span<const uint8_t> file, int slotCount, SlotTables& tables, uint32_t* usedBits);

// The three parts of one stored slot.
struct SlotView {
  std::span<const uint8_t, kScenarioStateSize> state;
  std::span<const uint8_t> names;  // the header's name-table size
  std::span<const uint8_t, kStringBlocksSize> strings;
  int32_t slotKey = 0;
};

enum class SlotReadError { None, BadHeader, NotUsed, Truncated };

// Slot n of a current file whose header carries `gameId`: it must be a
// player slot (0 to the header's slot count - 1) with its used bit set and
// lie wholly inside the file. `headerPassed` tells whether the header was
// accepted (a load then drops the in-memory save whatever follows).
std::optional<SlotView> FindSlot(std::span<const uint8_t> file, uint32_t gameId, int slot, SlotReadError* error,
                                 bool* headerPassed = nullptr);

// Writes one slot into a copy of the file and marks it used: target slot n
// (bit n), or the error slot (index = the header's slot count, bit 31). The
// error slot may extend the file by exactly one slot (a converted file ends
// before it); every player slot must lie inside the file. The header's sizes
// and version are set again. False (file unchanged) when the header is not
// a current one of `gameId` or the slot does not fit.
struct SlotWrite {
  std::span<const uint8_t, kScenarioStateSize> state;
  std::span<const uint8_t, kVariableNameTableSize> names;
  std::span<const uint8_t, kStringBlocksSize> strings;
};
bool WriteSlotInto(std::vector<uint8_t>& file, uint32_t gameId, int slot, bool errorSlot, const SlotWrite& data);

// The emergency dump: a 16-byte game name, a u32 record count, then the
// records (u32 header length 464 or 0, the header copy, state, names,
// strings). Appends one record to `dump` (empty or damaged: a new dump).
void AppendEmergencyRecord(std::vector<uint8_t>& dump, std::span<const char, 16> gameName,
                           std::optional<std::span<const uint8_t, kSaveHeaderSize>> header, const SlotWrite& data);

}  // namespace zuk::save
