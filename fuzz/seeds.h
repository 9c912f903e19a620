// Seed corpora of the fuzz targets. Each target registers a writer that fills
// its folder with a few small, valid inputs made by the project's own tools.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zuk::fuzz {

using SeedFile = std::vector<uint8_t>;
using SeedWriter = std::function<std::vector<SeedFile>()>;

// Registers the seeds of one fuzz target (called from static initialisers).
bool RegisterSeeds(const std::string& target, SeedWriter writer);

// Every registered target with its writer.
const std::vector<std::pair<std::string, SeedWriter>>& AllSeeds();

}  // namespace zuk::fuzz
