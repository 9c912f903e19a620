// Reads arbitrary bytes as the variable names of a game: the text of
// "valuetable.vtb", a script's local-name block and a slot's stored name
// table, then moves a slot's values through the names as a load does.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "script/scenario_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  zuk::VariableNameTable current, saved;
  zuk::ClearVariableNameTable(current);
  zuk::ParseGlobalNames(bytes, current);
  zuk::ParseLocalNames(bytes, size ? data[0] : 0, current);
  if (!zuk::ParseVariableNameTable(bytes.first(std::min(size, zuk::kVariableNameTableSize)), saved))
    zuk::ParseGlobalNames(bytes.subspan(size / 2), saved);
  std::array<int32_t, zuk::kGlobalCount> globals{};
  std::array<int32_t, zuk::kLocalCount> locals{};
  for (size_t i = 0; i < globals.size(); ++i) globals[i] = static_cast<int32_t>(i);
  zuk::RemapVariables(saved, current, globals, locals);
  return 0;
}
