// Faceplate reservations: four numbered pictures that a script announces
// ahead (picture file, colour key, position, patterns) so that a speaker's
// name line can later put one of them into the message window with "@n m".
// They are part of the scene state: a saved game restores them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "archive/zuk_file.h"
#include "base/byte_order.h"
#include "base/cp932.h"
#include "script/scenario_state.h"

namespace zuk {

inline constexpr int kFaceplateReservationCount = 4;
inline constexpr size_t kFaceplateNameField = 32;  // 31 bytes and a NUL

struct FaceplateReservation {
  uint32_t colourKey = 0;
  PackFileRef file{};
  std::array<char, kFaceplateNameField> fileName{};  // NUL-terminated; empty = no reservation
  uint8_t pattern = 0;  // pattern count - 1 in bits 0-6; bit 7: cells side by side
  int16_t x = 0;
  int16_t y = 0;

  std::string_view name() const {
    size_t n = 0;
    while (n < fileName.size() && fileName[n] != '\0') ++n;
    return std::string_view(fileName.data(), n);
  }
  bool empty() const { return fileName[0] == '\0'; }
  bool sideBySide() const { return (pattern & 0x80) != 0; }
  // The number of patterns the picture holds, 1 to 128.
  int patternCount() const { return (pattern & 0x7F) + 1; }
  friend bool operator==(const FaceplateReservation& a, const FaceplateReservation& b) {
    return a.colourKey == b.colourKey && a.file.bytes == b.file.bytes && a.fileName == b.fileName &&
           a.pattern == b.pattern && a.x == b.x && a.y == b.y;
  }
};

using FaceplateReservations = std::array<FaceplateReservation, kFaceplateReservationCount>;

// The pattern byte of a reservation: the count (its low seven bits; 0 is
// taken as 1, as the message-part loader takes a cell count of 0) less one,
// with bit 7 for cells side by side.
constexpr uint8_t FaceplatePatternByte(int patternCount, bool sideBySide) {
  int count = patternCount & 0x7F;
  if (count == 0) count = 1;
  return static_cast<uint8_t>((count - 1) | (sideBySide ? 0x80 : 0));
}

// The reservation that slot `slot` offers for pattern `pattern`, or null:
// for a slot outside 0-3, an empty slot, or a pattern that is not one of the
// picture's patterns (0 to count - 1).
inline const FaceplateReservation* FindFaceplateReservation(const FaceplateReservations& table, int slot,
                                                            int pattern) {
  if (slot < 0 || slot >= kFaceplateReservationCount) return nullptr;
  const FaceplateReservation& r = table[static_cast<size_t>(slot)];
  if (r.empty() || pattern < 0 || pattern >= r.patternCount()) return nullptr;
  return &r;
}

// Whether the Faceplate now showing (its file reference and name) is the
// reservation's picture, so that only the pattern needs to change: the same
// reference and the same name with ASCII case ignored.
inline bool IsReservedFaceplateFile(const FaceplateReservation& r, const PackFileRef& file, std::string_view name) {
  return r.file.bytes == file.bytes && cp932::EqualsIgnoreCase(r.name(), name);
}

// The message-part load command (opcode 127, sub-op 5) that puts the
// reservation's picture into the Faceplate showing `pattern`: the cell count
// and the side-by-side bit from the reservation, x and y immediate, the
// initial cell + 1, the colour key, part -1, the file reference, and the
// name inside the command from byte 28 (its length in byte 23).
inline constexpr size_t kFaceplateLoadCommandSize = 28 + kFaceplateNameField;
inline std::array<uint8_t, kFaceplateLoadCommandSize> FaceplateLoadCommand(const FaceplateReservation& r,
                                                                           int pattern) {
  std::array<uint8_t, kFaceplateLoadCommandSize> c{};
  const std::string_view name = r.name();
  c[0] = static_cast<uint8_t>(kFaceplateLoadCommandSize);
  c[1] = 127;
  c[5] = 5;
  c[7] = static_cast<uint8_t>(pattern + 1);
  c[8] = static_cast<uint8_t>((r.pattern & 0x80) | 3);
  c[9] = static_cast<uint8_t>(r.patternCount());
  for (int i = 0; i < 4; ++i) c[12 + static_cast<size_t>(i)] = static_cast<uint8_t>(r.colourKey >> (24 - 8 * i));
  c[16] = static_cast<uint8_t>(static_cast<uint16_t>(r.x) >> 8);
  c[17] = static_cast<uint8_t>(r.x);
  c[18] = static_cast<uint8_t>(static_cast<uint16_t>(r.y) >> 8);
  c[19] = static_cast<uint8_t>(r.y);
  c[22] = 0xFF;  // part -1: the Faceplate
  c[23] = static_cast<uint8_t>(name.size());
  for (int i = 0; i < 4; ++i) c[24 + static_cast<size_t>(i)] = r.file.bytes[static_cast<size_t>(i)];
  for (size_t i = 0; i < name.size(); ++i) c[28 + i] = static_cast<uint8_t>(name[i]);
  return c;
}

// The reservations in the saved scene state: two records of 45 bytes each
// in `faceplates01` and in `faceplates23`: the name (32 bytes, NUL-padded),
// the file reference (4), the colour key (u32), the pattern byte, x and y
// (signed 16-bit); numbers little-endian.
inline constexpr size_t kFaceplateRecordSize = 45;
static_assert(2 * kFaceplateRecordSize <= sizeof(ScenarioState::faceplates01) &&
              2 * kFaceplateRecordSize <= sizeof(ScenarioState::faceplates23));

inline uint8_t* FaceplateRecord(ScenarioState& state, size_t n) {
  return (n < 2 ? state.faceplates01 : state.faceplates23) + (n % 2) * kFaceplateRecordSize;
}
inline const uint8_t* FaceplateRecord(const ScenarioState& state, size_t n) {
  return (n < 2 ? state.faceplates01 : state.faceplates23) + (n % 2) * kFaceplateRecordSize;
}

inline void StoreFaceplateReservations(const FaceplateReservations& table, ScenarioState& state) {
  for (size_t n = 0; n < table.size(); ++n) {
    const FaceplateReservation& r = table[n];
    uint8_t* p = FaceplateRecord(state, n);
    std::fill_n(p, kFaceplateRecordSize, uint8_t{0});
    if (r.empty()) continue;
    std::copy_n(r.fileName.begin(), kFaceplateNameField - 1, p);
    std::copy_n(r.file.bytes.begin(), 4, p + 32);
    StoreLE32(p + 36, r.colourKey);
    p[40] = r.pattern;
    StoreLE16(p + 41, static_cast<uint16_t>(r.x));
    StoreLE16(p + 43, static_cast<uint16_t>(r.y));
  }
}

// The reverse; a record without a name is an empty reservation.
inline FaceplateReservations LoadFaceplateReservations(const ScenarioState& state) {
  FaceplateReservations table{};
  for (size_t n = 0; n < table.size(); ++n) {
    const uint8_t* p = FaceplateRecord(state, n);
    if (p[0] == 0) continue;
    FaceplateReservation& r = table[n];
    std::copy_n(p, kFaceplateNameField - 1, r.fileName.begin());
    std::copy_n(p + 32, 4, r.file.bytes.begin());
    r.colourKey = LoadLE32(p + 36);
    r.pattern = p[40];
    r.x = static_cast<int16_t>(LoadLE16(p + 41));
    r.y = static_cast<int16_t>(LoadLE16(p + 43));
  }
  return table;
}

}  // namespace zuk
