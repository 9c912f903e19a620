// Feeds arbitrary bytes to the variable-list window's readers: the first
// byte picks "valuetable.vtb" or a compiled script's header and name block.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/variable_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<uint8_t> file(data + 1, data + size);
  zuk::VariableListModel model;
  if (data[0] & 1) {
    model.ListGlobalVariables(file);
    if (model.globals().names.size() > zuk::kVarListGlobalRows) __builtin_trap();
  } else {
    model.ListLocals("fuzz", file);
    if (model.locals().names.size() > zuk::kVarListLocalRows) __builtin_trap();
  }
  return 0;
}
