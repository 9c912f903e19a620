/*
 * Registers seed writers for three fuzz targets covering save files, user data and snapshot files.
 * Each registration runs as a static initialiser but only stores its lambda; the files are built
 * later, when the seed generator calls it. The save and snapshot writers pair well-formed files
 * with truncated ones, so a fuzzer starts on both the normal path and the short-input path.
 */
#include <array>
#include <cstring>
#include <string>

#include "save/message_log.h"
#include "save/read_flags.h"
#include "save/save_file.h"
#include "save/snapshot_file.h"
#include "save/user_data.h"
#include "seeds.h"

namespace {

const bool saveFile = zuk::fuzz::RegisterSeeds("fuzz_save_file", [] {
  std::vector<zuk::fuzz::SeedFile> seeds;
  const std::array<uint8_t, zuk::kVariableNameTableSize> names{};
  seeds.push_back(zuk::save::BuildNewSaveFile(7, 1, names));
  std::vector<uint8_t> cut = zuk::save::BuildNewSaveFile(7, 2, names);
  // Ends the file ten bytes past the start of slot 1, so slot 0 is whole and slot 1 is partial.
  cut.resize(zuk::save::SlotOffset(1) + 10);
  seeds.push_back(cut);
  const auto header = zuk::save::StoreSaveFileHeader({});
  seeds.push_back(std::vector<uint8_t>(header.begin(), header.end()));
  // A used slot whose names and values the remap moves.
  zuk::VariableNameTable table;
  zuk::ClearVariableNameTable(table);
  const std::string text = "score\nflag\nbonus\n";
  zuk::ParseGlobalNames(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), table);
  std::strcpy(table.local[0], "count");
  // The local name is copied straight into the table, bypassing the parser, so its count has to be
  // set by hand.
  table.localNames = 1;
  const auto named = zuk::StoreVariableNameTable(table);
  std::vector<uint8_t> used = zuk::save::BuildNewSaveFile(7, 2, named);
  zuk::ScenarioState state{};
  // Gives globals 0 to 3 the values 100 to 103; the text names three, so the fourth has a value
  // but no name.
  for (int i = 0; i < 4; ++i) state.globals[i] = 100 + i;
  state.locals[0] = 9;
  const auto stateBytes = zuk::StoreScenarioState(state);
  // Must be exactly kStringBlocksSize long, because the fixed-extent span built from it below
  // requires that length.
  const std::vector<uint8_t> strings(zuk::kStringBlocksSize, 0);
  zuk::save::WriteSlotInto(used, 7, 0, false,
                           {stateBytes, named, std::span<const uint8_t, zuk::kStringBlocksSize>(strings.data(), strings.size())});
  seeds.push_back(used);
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

const bool snapshotFile = zuk::fuzz::RegisterSeeds("fuzz_snapshot_file", [] {
  using zuk::save::SnapshotLayout;
  std::vector<zuk::fuzz::SeedFile> seeds;
  // The on-disk game's layout, empty and with a stored thumbnail; an odd
  // width; a file cut inside its last record.
  const SnapshotLayout game{6, 4, 3};
  seeds.push_back(zuk::save::BuildNewSnapshotFile(game));
  std::vector<uint8_t> stored = zuk::save::BuildNewSnapshotFile(game);
  zuk::TBitmap thumb(6, 4, zuk::TPixelFormat::pf32bit);
  // Each pixel is a multiple of 0x10203: x=5, y=3 gives 17 and so 0x112233, with no carry between
  // bytes.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) thumb.SetPixel(x, y, static_cast<zuk::PixelValue>(0x10203 * (x + 4 * y)));
  zuk::save::WriteSnapshotRecord(stored, game, 1, thumb);
  seeds.push_back(stored);
  seeds.push_back(zuk::save::BuildNewSnapshotFile(SnapshotLayout{161, 3, 2}));
  // Cuts a copy, so the whole file stays available as its own seed.
  std::vector<uint8_t> cut = stored;
  cut.resize(cut.size() - 5);
  seeds.push_back(cut);
  return seeds;
});

}  // namespace
