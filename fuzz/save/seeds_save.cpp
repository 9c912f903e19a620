#include <array>

#include "save/message_log.h"
#include "save/read_flags.h"
#include "save/save_file.h"
#include "save/user_data.h"
#include "seeds.h"

namespace {

const bool saveFile = zuk::fuzz::RegisterSeeds("fuzz_save_file", [] {
  std::vector<zuk::fuzz::SeedFile> seeds;
  const std::array<uint8_t, zuk::kVariableNameTableSize> names{};
  seeds.push_back(zuk::save::BuildNewSaveFile(7, 1, names));
  std::vector<uint8_t> cut = zuk::save::BuildNewSaveFile(7, 2, names);
  cut.resize(zuk::save::SlotOffset(1) + 10);
  seeds.push_back(cut);
  const auto header = zuk::save::StoreSaveFileHeader({});
  seeds.push_back(std::vector<uint8_t>(header.begin(), header.end()));
  return seeds;
});

const bool userData = zuk::fuzz::RegisterSeeds("fuzz_user_data", [] {
  std::vector<zuk::fuzz::SeedFile> seeds;
  zuk::save::AccessTable table(false);
  table.IncrementAccessCount(zuk::PackFileRef::OfKind(2), "picture.lag", false);
  seeds.push_back(table.FileBytes(0));
  zuk::save::ReadFlagTable flags;
  flags.width = 4;
  flags.bufferSize = 8;
  flags.entries = {{10, 5, 40}};
  seeds.push_back(zuk::save::BuildReadFlagFile(flags));
  zuk::save::MessageLog log;
  log.InitMessageLog(256, 32);
  log.AddLogEntry("first");
  log.AddLogEntry("second");
  seeds.push_back(log.FileBytes(7));
  return seeds;
});

}  // namespace
