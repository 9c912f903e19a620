/*
 * Holds the process-wide list of targets and their seed writers, in registration order.
 */
#include "seeds.h"

namespace zuk::fuzz {

// Built on first use, so static initialisers in any file can register safely.
static std::vector<std::pair<std::string, SeedWriter>>& Registry() {
  static std::vector<std::pair<std::string, SeedWriter>> registry;
  return registry;
}

bool RegisterSeeds(const std::string& target, SeedWriter writer) {
  Registry().emplace_back(target, std::move(writer));
  return true;
}

const std::vector<std::pair<std::string, SeedWriter>>& AllSeeds() { return Registry(); }

}  // namespace zuk::fuzz
