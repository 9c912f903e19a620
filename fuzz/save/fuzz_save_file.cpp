// Reads arbitrary bytes as a save file: classified, read into the summary
// tables, every slot looked up, its name table read and its values moved
// by name to the names of a game (taken from the input's first bytes as
// "valuetable.vtb" text), and one slot written. A remap only moves saved
// values or clears them; a write that is accepted must leave a file whose
// slot reads back.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "save/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zuk::save;
  const std::span<const uint8_t> bytes(data, size);
  ClassifySaveFile(bytes);
  const auto header = ParseSaveFileHeader(bytes);
  const int slots = header ? header->slotCount : 3;
  const uint32_t gameId = header ? header->gameId : 0;
  SlotTables tables;
  uint32_t used = 0;
  ReadSlotTable(bytes, slots, tables, &used);
  zuk::VariableNameTable current;
  zuk::ClearVariableNameTable(current);
  zuk::ParseGlobalNames(bytes.first(std::min<size_t>(size, 4096)), current);
  zuk::ParseLocalNames(bytes.subspan(std::min<size_t>(size, 4096)).first(std::min<size_t>(size > 4096 ? size - 4096 : 0, 2048)),
                       64, current);
  for (int s = -1; s <= slots; ++s) {
    const auto view = FindSlot(bytes, gameId, s, nullptr);
    if (!view) continue;
    zuk::VariableNameTable stored;
    if (!zuk::ParseVariableNameTable(view->names, stored)) continue;
    const zuk::ScenarioState state = zuk::LoadScenarioState(view->state);
    int32_t globals[zuk::kGlobalCount], locals[zuk::kLocalCount];
    std::copy_n(state.globals, zuk::kGlobalCount, globals);
    std::copy_n(state.locals, zuk::kLocalCount, locals);
    zuk::RemapVariables(stored, current, globals, locals);
    for (const int32_t v : globals)
      if (v != 0 && std::find(state.globals, state.globals + zuk::kGlobalCount, v) == state.globals + zuk::kGlobalCount)
        std::abort();
    for (const int32_t v : locals)
      if (v != 0 && std::find(state.locals, state.locals + zuk::kLocalCount, v) == state.locals + zuk::kLocalCount)
        std::abort();
  }

  static const std::vector<uint8_t> state(zuk::kScenarioStateSize, 0x11), names(zuk::kVariableNameTableSize, 0x22),
      strings(zuk::kStringBlocksSize, 0x33);
  const SlotWrite write{std::span<const uint8_t, zuk::kScenarioStateSize>(state.data(), state.size()),
                        std::span<const uint8_t, zuk::kVariableNameTableSize>(names.data(), names.size()),
                        std::span<const uint8_t, zuk::kStringBlocksSize>(strings.data(), strings.size())};
  std::vector<uint8_t> file(data, data + size);
  const int target = size ? data[size - 1] % 4 : 0;
  if (WriteSlotInto(file, gameId, target, false, write)) {
    const auto view = FindSlot(file, gameId, target, nullptr);
    if (!view || view->state[0] != 0x11 || view->strings[0] != 0x33) std::abort();
  }
  std::vector<uint8_t> dump(data, data + std::min<size_t>(size, 64));
  const char name[16] = "Game";
  AppendEmergencyRecord(dump, std::span<const char, 16>(name, 16), std::nullopt, write);
  return 0;
}
