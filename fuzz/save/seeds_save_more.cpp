// Seeds of the save conversions, the variable names and the slot load: an
// old "ZUKd" file laid out as the conversion tests make it, a current file
// from the save writer, a "valuetable.vtb" text, a stored name table, and a
// slot made of a stored scenario state, names and string variables.
#include <cstring>
#include <string>

#include "base/byte_order.h"
#include "save/save_conversion.h"
#include "save/save_file.h"
#include "script/scenario_state.h"
#include "seeds.h"

namespace {

zuk::fuzz::SeedFile OldFile(uint8_t slots, uint32_t usedBits) {
  using namespace zuk::save;
  std::vector<uint8_t> f(kOldHeaderSize + slots * kOldSlotSize, 0);
  std::memcpy(f.data(), "ZUKd", 4);
  zuk::StoreLE32(&f[8], usedBits);
  f[272] = slots;
  for (size_t i = 0; i < slots; ++i)
    for (size_t b = 0; b < kOldSlotSize; ++b) f[kOldHeaderSize + i * kOldSlotSize + b] = static_cast<uint8_t>(b + i);
  return f;
}

zuk::VariableNameTable Names() {
  zuk::VariableNameTable t;
  zuk::ClearVariableNameTable(t);
  const std::string text = "score\r\nflag\r\n\x83\x51\x81\x5B\x83\x80\r\n";
  zuk::ParseGlobalNames(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), t);
  return t;
}

const bool kConversion = zuk::fuzz::RegisterSeeds("fuzz_save_conversion", [] {
  const auto names = zuk::StoreVariableNameTable(Names());
  return std::vector<zuk::fuzz::SeedFile>{OldFile(2, 0b01), OldFile(1, 0),
                                          zuk::save::BuildNewSaveFile(7, 2, names)};
});

const bool kNames = zuk::fuzz::RegisterSeeds("fuzz_value_names", [] {
  const std::string text = "score\r\nflag\r\n\r\n\x83\x51\x81\x5B\x83\x80\r\n";
  const auto table = zuk::StoreVariableNameTable(Names());
  return std::vector<zuk::fuzz::SeedFile>{zuk::fuzz::SeedFile(text.begin(), text.end()),
                                          zuk::fuzz::SeedFile(table.begin(), table.end())};
});

const bool kSlot = zuk::fuzz::RegisterSeeds("fuzz_slot_load", [] {
  zuk::ScenarioState state{};
  state.globals[0] = 1;
  std::memcpy(state.scriptName, "GameInit", 8);
  const auto stored = zuk::StoreScenarioState(state);
  const auto names = zuk::StoreVariableNameTable(Names());
  zuk::fuzz::SeedFile slot(stored.begin(), stored.end());
  slot.insert(slot.end(), names.begin(), names.end());
  slot.resize(slot.size() + zuk::kStringBlocksSize, 0);
  return std::vector<zuk::fuzz::SeedFile>{slot, zuk::fuzz::SeedFile(stored.begin(), stored.end())};
});

}  // namespace
