/*
 * Fills and reads the save menu's summary tables, which run in parallel and share the slot number
 * as index. InRange measures the date table alone, so Reset must size all four together before a
 * slot is stored. After another Reset, what was stored earlier is gone.
 */
#include "save/slot_records.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"

namespace zuk::save {

void SlotTables::Reset(int slotCount) {
  // A negative count becomes 0; cast straight to size_t it would ask for an enormous table.
  const size_t n = static_cast<size_t>(std::max(slotCount, 0));
  values_.assign(n, {});
  dates_.assign(n, {});
  texts_.assign(n, {});
  playTimes_.assign(n, 0);
}

void SlotTables::StoreSlotPlayTime(int slot, uint32_t seconds) {
  if (InRange(slot)) playTimes_[Index(slot)] = seconds;
}

void SlotTables::StoreSlotDateFromTime(int slot, const LocalDateTime& t) {
  if (!InRange(slot)) return;
  SlotDate& d = dates_[Index(slot)];
  d.year = static_cast<uint16_t>(t.year);
  d.month = static_cast<uint8_t>(t.month);
  d.day = static_cast<uint8_t>(t.day);
  d.hour = static_cast<uint8_t>(t.hour);
  d.minute = static_cast<uint8_t>(t.minute);
  d.second = static_cast<uint8_t>(t.second);
  d.valid = 1;
}

// Reads seven bytes from stateDate without a length check, so the caller must supply that many.
void SlotTables::StoreSlotDate(int slot, const uint8_t* stateDate) {
  if (!InRange(slot)) return;
  SlotDate& d = dates_[Index(slot)];
  d.year = LoadLE16(stateDate);
  d.month = stateDate[2];
  d.day = stateDate[3];
  d.hour = stateDate[4];
  d.minute = stateDate[5];
  d.second = stateDate[6];
  d.valid = 1;
}

void SlotTables::StoreSlotValues(int slot, const int32_t* values) {
  if (InRange(slot)) std::copy_n(values, kSlotValueCount, values_[Index(slot)].begin());
}

void SlotTables::StoreSlotText(int slot, const char* text, size_t size) {
  if (!InRange(slot)) return;
  auto& t = texts_[Index(slot)];
  t.fill(0);
  // Stops at 31 bytes so the last zero from fill stays as terminator: a 40-byte text keeps its
  // first 31.
  const size_t n = std::min(strnlen(text, size), kSlotTextSize - 1);
  std::memcpy(t.data(), text, n);
}

std::string SlotTables::text(int slot) const {
  if (!InRange(slot)) return {};
  const auto& t = texts_[Index(slot)];
  return std::string(t.data(), strnlen(t.data(), t.size()));
}

}  // namespace zuk::save
