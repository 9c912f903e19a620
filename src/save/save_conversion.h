// Save files of earlier engine versions brought to the current layout: the
// older "ZUKd" file (smaller header and slots, no variable names or string
// variables) and a "ZUKe" file whose header gives other block sizes. Both
// work on the file's bytes and give the new file, which the caller writes
// in place of the old one; nullopt when the old file is damaged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "save/save_file.h"

namespace zuk::save {

inline constexpr size_t kOldHeaderSize = 276;
inline constexpr size_t kOldSlotSize = 2976;

// `slotCount` and `gameId` are the configuration's; `names` is the game's
// current name table, given to every converted slot. The extra error slot
// is not written: the file grows when an error save first needs it.
std::optional<std::vector<uint8_t>> ConvertOldSaveFile(std::span<const uint8_t> old, uint32_t gameId,
                                                       uint8_t slotCount,
                                                       std::span<const uint8_t, kVariableNameTableSize> names);

// Re-lays a "ZUKe" file into the current block sizes; each slot's stored
// name table is widened to the current form.
std::optional<std::vector<uint8_t>> RelayoutSaveFile(std::span<const uint8_t> file, uint8_t slotCount);

}  // namespace zuk::save
