/*
 * Converts the saved interpreter records between memory and their file bytes, and fits saved
 * variables to the game's current names. One list of fields and offsets in Codec::Run serves both
 * storing and loading of the scenario state, so the two directions cannot drift apart. Name tables
 * are filled either from a stored table or from name lists, and RemapVariables then compares a
 * saved table with a current one to move the values. String blocks are masked separately, by XOR
 * with a pool derived from a key.
 */
#include "script/scenario_state.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "archive/knuth_random.h"
#include "base/byte_order.h"
#include "base/cp932.h"

namespace zuk {
namespace {

// Field-by-field copying between the record and its file form. Byte arrays go
// through Bytes(); numbers through the little-endian helpers.
template <bool kStore>
struct Codec {
  uint8_t* file;
  // Not const, because the same Run writes to it when loading; StoreScenarioState therefore passes
  // a copy.
  ScenarioState* state;

  template <typename T>
  void Bytes(size_t offset, T& field) {
    static_assert(std::is_trivially_copyable_v<T>);
    // The direction is fixed at compile time, so each instance holds only the store or the load
    // branch.
    if constexpr (kStore)
      std::memcpy(file + offset, &field, sizeof field);
    else
      std::memcpy(&field, file + offset, sizeof field);
  }
  void U16(size_t offset, uint16_t& v) {
    if constexpr (kStore)
      StoreLE16(file + offset, v);
    else
      v = LoadLE16(file + offset);
  }
  void I32(size_t offset, int32_t& v) {
    if constexpr (kStore)
      StoreLE32(file + offset, static_cast<uint32_t>(v));
    else
      v = static_cast<int32_t>(LoadLE32(file + offset));
  }
  void U32(size_t offset, uint32_t& v) {
    if constexpr (kStore)
      StoreLE32(file + offset, v);
    else
      v = LoadLE32(file + offset);
  }
  template <size_t N>
  void I32s(size_t offset, int32_t (&v)[N]) {
    for (size_t i = 0; i < N; ++i) I32(offset + 4 * i, v[i]);
  }

  // The offsets are file positions and must agree with the offsets asserted for ScenarioState. A
  // field left out here would be stored as zeros and come back as zeros, since both callers start
  // from a cleared target.
  void Run() {
    ScenarioState& s = *state;
    U16(0, s.saveYear);
    Bytes(2, s.saveMonth);
    Bytes(3, s.saveDay);
    Bytes(4, s.saveHour);
    Bytes(5, s.saveMinute);
    Bytes(6, s.saveSecond);
    Bytes(7, s.unused7);
    Bytes(8, s.slotText);
    I32s(40, s.slotValues);
    Bytes(72, s.scene72);
    U32(100, s.playSeconds);
    Bytes(104, s.faceplates01);
    Bytes(194, s.scene194);
    Bytes(200, s.channelAttenuation);
    Bytes(208, s.scene208);
    Bytes(232, s.channel1);
    Bytes(268, s.channel3);
    Bytes(304, s.channel4);
    Bytes(340, s.alphaFade);
    Bytes(376, s.channel1Loop);
    Bytes(377, s.channel3Loop);
    Bytes(378, s.channel4Loop);
    Bytes(379, s.unused379);
    Bytes(380, s.scriptRef);
    Bytes(384, s.scriptName);
    Bytes(596, s.channel2);
    // The stream line is copied member by member, not as one block, because its 16-bit numbers
    // need the little-endian helpers.
    U16(632, s.cdTrack);
    Bytes(634, s.cdLoopMode);
    Bytes(635, s.channel2Loop);
    Bytes(636, s.scene636);
    I32(640, s.resumeOffset);
    Bytes(644, s.streamLine.running);
    Bytes(645, s.streamLine.direction);
    U16(646, s.streamLine.step);
    U16(648, s.streamLine.x);
    U16(650, s.streamLine.y);
    U16(652, s.streamLine.width);
    U16(654, s.streamLine.height);
    U16(656, s.streamLine.interval);
    U16(658, s.streamLine.extra);
    U16(660, s.streamLine.spare);
    Bytes(662, s.streamLine.ref);
    Bytes(666, s.scene666);
    I32(672, s.layoutValue);
    Bytes(676, s.textSwitches);
    I32(680, s.clearedBySave);
    I32(684, s.argumentCount);
    I32s(688, s.returnStack);
    I32(940, s.returnDepth);
    I32s(944, s.arguments);
    Bytes(964, s.scene964);
    I32s(1108, s.globals);
    Bytes(3156, s.scene3156);
    I32s(3284, s.locals);
    Bytes(3540, s.faceplates23);
    Bytes(3630, s.streamLineName);
    Bytes(3662, s.scene3662);
    I32(3664, s.slotKey);
  }
};

void CopyName(char (&dst)[kVariableNameLength], std::string_view name) {
  // Clearing the whole field first supplies the NUL and leaves no old bytes behind a shorter name;
  // a 40-byte name keeps its first 31 bytes.
  std::memset(dst, 0, sizeof dst);
  std::memcpy(dst, name.data(), std::min(name.size(), kVariableNameLength - 1));
}

std::string_view NameView(const char (&field)[kVariableNameLength]) {
  // The search for the NUL ends at the field's 32 bytes, so a full field without one is still read
  // within bounds.
  return std::string_view(field, strnlen(field, kVariableNameLength));
}

}  // namespace

std::array<uint8_t, kScenarioStateSize> StoreScenarioState(const ScenarioState& state) {
  std::array<uint8_t, kScenarioStateSize> out{};
  ScenarioState copy = state;
  Codec<true>{out.data(), &copy}.Run();
  return out;
}

ScenarioState LoadScenarioState(std::span<const uint8_t, kScenarioStateSize> bytes) {
  ScenarioState state{};
  // Codec takes a writable pointer, so the read-only input is copied.
  std::array<uint8_t, kScenarioStateSize> copy;
  std::copy(bytes.begin(), bytes.end(), copy.begin());
  Codec<false>{copy.data(), &state}.Run();
  return state;
}

std::array<uint8_t, kVariableNameTableSize> StoreVariableNameTable(const VariableNameTable& table) {
  std::array<uint8_t, kVariableNameTableSize> out{};
  StoreLE16(&out[0], table.globalSlots);
  StoreLE16(&out[2], table.localSlots);
  StoreLE16(&out[4], table.globalNames);
  StoreLE16(&out[6], table.localNames);
  std::memcpy(&out[8], table.global, sizeof table.global);
  // 16392 is the 8-byte head plus 512 names of 32 bytes.
  std::memcpy(&out[16392], table.local, sizeof table.local);
  return out;
}

void ClearVariableNameTable(VariableNameTable& table) {
  std::memset(&table, 0, sizeof table);
  table.globalSlots = kGlobalCount;
  table.localSlots = kLocalCount;
}

bool ParseVariableNameTable(std::span<const uint8_t> bytes, VariableNameTable& table) {
  if (bytes.size() > kVariableNameTableSize) return false;
  // A table shorter than the full size is padded with zeros, so the reads below stay in bounds and
  // missing names come out empty.
  std::array<uint8_t, kVariableNameTableSize> raw{};
  std::copy(bytes.begin(), bytes.end(), raw.begin());
  const uint16_t storedGlobals = LoadLE16(&raw[0]);
  const uint16_t storedLocals = LoadLE16(&raw[2]);
  // Parsed into a local table, so `table` is left untouched when the result is false.
  VariableNameTable t;
  std::memset(&t, 0, sizeof t);
  t.globalNames = LoadLE16(&raw[4]);
  t.localNames = LoadLE16(&raw[6]);
  if (storedGlobals < kGlobalCount) {
    if (storedLocals > kLocalCount) return false;
    // In the narrower layout the local names follow directly behind the stored globals: with 100
    // global slots they start at 8 + 3200 = 3208. With at most 511 globals and 64 locals the
    // copies end at 18408, inside `raw`.
    const size_t globalBytes = size_t{storedGlobals} * kVariableNameLength;
    std::memcpy(t.global, &raw[8], globalBytes);
    std::memcpy(t.local, &raw[8 + globalBytes], size_t{storedLocals} * kVariableNameLength);
  } else {
    std::memcpy(t.global, &raw[8], sizeof t.global);
    std::memcpy(t.local, &raw[16392], sizeof t.local);
  }
  t.globalSlots = kGlobalCount;
  t.localSlots = kLocalCount;
  // The counts are clamped because they come from the file and later bound loops over the names.
  t.globalNames = std::min<uint16_t>(t.globalNames, kGlobalCount);
  t.localNames = std::min<uint16_t>(t.localNames, kLocalCount);
  // Every name stays NUL-terminated inside its field, whatever the file held.
  for (auto& n : t.global) n[kVariableNameLength - 1] = '\0';
  for (auto& n : t.local) n[kVariableNameLength - 1] = '\0';
  table = t;
  return true;
}

void ParseGlobalNames(std::span<const uint8_t> text, VariableNameTable& table) {
  std::memset(table.global, 0, sizeof table.global);
  table.globalNames = 0;
  size_t i = 0;
  while (i < text.size() && table.globalNames < kGlobalCount) {
    size_t end = i;
    while (end < text.size() && text[end] >= 32) ++end;
    // A carriage return and line feed pair leaves an empty stretch between its two bytes; it is
    // skipped here and takes up no slot.
    if (end > i) {
      CopyName(table.global[table.globalNames],
               std::string_view(reinterpret_cast<const char*>(text.data()) + i, end - i));
      ++table.globalNames;
    }
    i = end + 1;
  }
}

void ParseLocalNames(std::span<const uint8_t> block, uint32_t count, VariableNameTable& table) {
  std::memset(table.local, 0, sizeof table.local);
  table.localNames = 0;
  table.localSlots = kLocalCount;
  size_t i = 0;
  while (table.localNames < std::min<uint32_t>(count, kLocalCount) && i < block.size()) {
    size_t end = i;
    while (end < block.size() && block[end] != 0) ++end;
    // An empty name is stored and counted too, unlike in ParseGlobalNames: the position in the
    // block says which local the name belongs to, so skipping one would shift all that follow.
    CopyName(table.local[table.localNames], std::string_view(reinterpret_cast<const char*>(block.data()) + i, end - i));
    ++table.localNames;
    i = end + 1;
  }
}

void RemapVariables(const VariableNameTable& saved, const VariableNameTable& current,
                    std::span<int32_t, kGlobalCount> globals, std::span<int32_t, kLocalCount> locals) {
  auto remap = [](auto savedNames, auto currentNames, int savedCount, int currentCount, int slots,
                  std::span<int32_t> values) {
    // Without names on one side there is nothing to match: the values stay
    // where they were (a save of a game without a name table, or one that
    // kept no names).
    if (savedCount == 0 || currentCount == 0) return;
    // Values are read from this copy, because a target slot may be written before its own old
    // value has been moved. If "a","b" becomes "b","a", the values 1, 2 become 2, 1.
    std::vector<int32_t> old(values.begin(), values.end());
    std::fill(values.begin(), values.end(), 0);
    std::vector<std::string> names;
    for (int j = 0; j < slots; ++j) names.emplace_back(NameView(currentNames[j]));
    // A current slot accepts one value only. When a name occurs twice in both tables, the second
    // saved value goes to the second slot of that name instead of overwriting the first.
    std::vector<bool> taken(slots, false);
    for (int i = 0; i < std::min(savedCount, slots); ++i) {
      const std::string_view name = NameView(savedNames[i]);
      if (name.empty()) continue;
      for (int j = 0; j < slots; ++j) {
        if (!taken[j] && !names[j].empty() && cp932::EqualsIgnoreCase(name, names[j])) {
          values[j] = old[i];
          taken[j] = true;
          break;
        }
      }
    }
    // A variable without a name on either side stays where it was, so a game
    // without a name table keeps its values across a load.
    for (int i = 0; i < slots; ++i) {
      // Slots at or past the saved count are treated as unnamed, whatever their fields hold.
      const bool savedNamed = i < savedCount && !NameView(savedNames[i]).empty();
      if (!savedNamed && !taken[i] && names[i].empty()) values[i] = old[i];
    }
  };
  remap(saved.global, current.global, saved.globalNames, current.globalNames, kGlobalCount, globals);
  remap(saved.local, current.local, saved.localNames, current.localNames, kLocalCount, locals);
}

void MaskStringBlock(uint8_t* block, size_t length, int32_t key, uint32_t addend) {
  if (key == 0) return;
  // The generator is made anew in each call, so the pool depends on the key alone and a second
  // call with the same key and addend undoes the first.
  KnuthRandom generator;
  SeedSubtractiveRandom(generator, key);
  std::array<uint32_t, 64> pool;
  for (uint32_t& w : pool) w = static_cast<uint32_t>(NextKnuthRandom(generator));
  size_t index = 0;
  // Only whole words are masked: of 10 bytes the first 8 change and bytes 8 and 9 stay.
  for (size_t i = 0; i + 4 <= length; i += 4) {
    StoreLE32(block + i, LoadLE32(block + i) ^ pool[index]);
    // The pool advances without regard to the data, which keeps masking and unmasking in step.
    // Word 64 of a block uses the first pool word again, now larger by `addend`, wrapping at 32
    // bits.
    pool[index] += addend;
    // The mask works as a remainder only because the pool size, 64, is a power of two.
    index = (index + 1) & 63;
  }
}

}  // namespace zuk
