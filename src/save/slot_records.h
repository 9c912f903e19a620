// What save menus show without reading the save file: per slot the date of
// the save, the play time, a short text and eight values the game chose; and
// the play-time clock that every save stores into its slot.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "script/script_host.h"

namespace zuk::save {

struct SlotDate {
  uint16_t year = 0;
  uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  uint8_t valid = 0;  // 1 once filled from a stored or a new save
  friend bool operator==(const SlotDate&, const SlotDate&) = default;
};

inline constexpr size_t kSlotTextSize = 32;
inline constexpr int kSlotValueCount = 8;

// The four summary tables, one entry per player slot (the error slot has
// none). Entries are cleared by Reset and filled by reading the save file or
// by a save.
class SlotTables {
 public:
  void Reset(int slotCount);
  int slotCount() const { return static_cast<int>(dates_.size()); }
  bool InRange(int slot) const { return slot >= 0 && slot < slotCount(); }

  // Out-of-range slots are ignored (writes) or read as empty (reads).
  void StoreSlotPlayTime(int slot, uint32_t seconds);
  void StoreSlotDateFromTime(int slot, const LocalDateTime& t);
  // The date of a save as the slot's state holds it (u16 year, then month,
  // day, hour, minute, second bytes); marked valid.
  void StoreSlotDate(int slot, const uint8_t* stateDate);
  void StoreSlotValues(int slot, const int32_t* values);
  // Up to 31 bytes, NUL-terminated in the table.
  void StoreSlotText(int slot, const char* text, size_t size);

  SlotDate date(int slot) const { return InRange(slot) ? dates_[Index(slot)] : SlotDate{}; }
  uint32_t playTime(int slot) const { return InRange(slot) ? playTimes_[Index(slot)] : 0; }
  int32_t value(int slot, int i) const {
    return InRange(slot) && i >= 0 && i < kSlotValueCount ? values_[Index(slot)][static_cast<size_t>(i)] : 0;
  }
  std::string text(int slot) const;

 private:
  static size_t Index(int slot) { return static_cast<size_t>(slot); }
  std::vector<std::array<int32_t, kSlotValueCount>> values_;
  std::vector<SlotDate> dates_;
  std::vector<std::array<char, kSlotTextSize>> texts_;
  std::vector<uint32_t> playTimes_;
};

// Seconds played, counted on the 1 ms clock. The part of a second not yet
// counted stays in `base`, so folding often loses nothing. Clock ticks are
// unsigned and wrap; differences are taken modulo 2^32.
struct PlayTimeClock {
  uint32_t seconds = 0;
  uint32_t base = 0;
  uint32_t rememberedSeconds = 0;
  uint32_t rememberedBase = 0;

  // Operation 0 of the clock command.
  void Reset(uint32_t now) {
    seconds = 0;
    base = now;
  }
  // Operation 1: the clock as it is now comes back with Restore, so the
  // time between counts as not played.
  void Remember() {
    rememberedSeconds = seconds;
    rememberedBase = base;
  }
  void Restore() {
    seconds = rememberedSeconds;
    base = rememberedBase;
  }
  // Adds the whole seconds elapsed since `base` and keeps the remainder.
  void Fold(uint32_t now) {
    const uint32_t elapsed = now - base;
    seconds += elapsed / 1000;
    base = now - elapsed % 1000;
  }
  // A loaded game goes on from its stored play time.
  void StartFrom(uint32_t storedSeconds, uint32_t now) {
    seconds = storedSeconds;
    base = now;
  }
};

}  // namespace zuk::save
