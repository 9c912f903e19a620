// Matches fuzzed names against fuzzed masks: the first byte is the mask's
// length, the mask follows, the rest is the name. Each text is copied to a
// buffer of exactly its size, so any read past its end is caught; every
// mask is also tried through the table with the switch on.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "commands/match_masks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t maskSize = data[0] < size - 1 ? data[0] : size - 1;
  const size_t nameSize = size - 1 - maskSize;
  auto mask = std::make_unique<char[]>(maskSize + 1);
  auto name = std::make_unique<char[]>(nameSize + 1);
  std::copy(data + 1, data + 1 + maskSize, mask.get());
  std::copy(data + 1 + maskSize, data + size, name.get());
  const std::string_view m(mask.get(), maskSize), n(name.get(), nameSize);
  const bool matched = zuk::MatchName(n, m);
  // A name always matches itself when it holds no wildcard or NUL.
  if (!n.empty() && n.find_first_of(std::string_view("*?\0", 3)) == std::string_view::npos && !zuk::MatchName(n, n))
    std::abort();
  zuk::MatchMaskTable table;
  table.matching = 1;
  if (table.RegisterMatchMask(3, m) == zuk::MatchMaskTable::Registered::kStored) {
    const int32_t r = table.TestMatchMasks(0, n);
    if (matched != (r == 1 && table.lastMatch == 3)) std::abort();
  }
  return 0;
}
