// A disc whose drive reports any table of contents and any sectors: the
// checked track table, the volume label, files looked up on the data track
// and audio reads. The sector reader aborts when the disc asks it for a
// sector outside the checked table (audio) or outside the data track (data).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "cd_fuzz_input.h"
#include "platform/cd_audio.h"

namespace {

using zuk::platform::CdTrack;

class CheckedSectors final : public zuk::platform::CdSectorReader {
 public:
  CheckedSectors(std::vector<CdTrack> table, std::shared_ptr<const std::vector<uint8_t>> bytes)
      : table_(std::move(table)), memory_(std::move(bytes)) {}
  bool ReadAudio(int32_t lsn, uint32_t count, uint8_t* out) override {
    // Inside the disc: from the first track's start to the last one's end.
    if (table_.empty() || count == 0 || lsn < table_.front().start ||
        int64_t{lsn} + count > int64_t{table_.back().start} + table_.back().sectors)
      std::abort();
    return memory_.ReadAudio(lsn, count, out);
  }
  bool ReadData(int32_t lsn, uint8_t* out) override {
    bool inside = false;
    for (const CdTrack& t : table_)
      if (!t.audio && lsn >= t.start && lsn < t.start + t.sectors) inside = true;
    if (!inside) std::abort();
    return memory_.ReadData(lsn, out);
  }

 private:
  std::vector<CdTrack> table_;
  zuk::platform::MemoryCdSectors memory_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto input = zuk::fuzz::DecodeCdInput(data, size);
  if (!input) return 0;
  const std::vector<CdTrack> table = zuk::platform::BuildTrackTable(input->first);
  auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(input->second));
  zuk::platform::CdDisc disc(input->first, std::make_unique<CheckedSectors>(table, bytes));
  if (disc.tracks() != table) std::abort();
  // The table never claims more than the largest disc, nor overlapping
  // tracks.
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].sectors <= 0 || table[i].start < 0) std::abort();
    if (i > 0 && table[i].start < table[i - 1].start + table[i - 1].sectors) std::abort();
    if (int64_t{table[i].start} + table[i].sectors > zuk::platform::kCdMaxSectors) std::abort();
  }
  (void)disc.VolumeLabel();
  (void)disc.FileExists("G_GAME.DAT");
  (void)disc.ReadFile("OP.AVI", 1u << 20);
  (void)disc.ReadFile("MOVIE\\OP.AVI", 1u << 20);
  std::vector<uint8_t> out(4 * zuk::platform::kCdSectorBytes);
  for (const CdTrack& t : disc.tracks()) {
    // The first sectors, the last, and runs across either end.
    for (const int32_t from : {t.start, t.start + t.sectors - 1, t.start - 1, t.start + t.sectors - 2})
      for (const uint32_t count : {1u, 2u, 4u}) (void)disc.ReadAudio(t, from, count, out.data());
  }
  // A track that is not the disc's: its reads stay within the disc as well.
  const CdTrack stranger{1, true, 0, zuk::platform::kCdMaxSectors};
  for (const int32_t from : {0, disc.endSector() - 1, disc.endSector()})
    if (!disc.tracks().empty()) (void)disc.ReadAudio(stranger, from, 1, out.data());
  return 0;
}
