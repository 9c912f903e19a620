// Seeds of the disc target: small images from the project's CD writer (a
// data track with a label and a marker, then short audio tracks), one with
// its last track cut short and one whose table overlaps.
#include "cd_fuzz_input.h"
#include "cdimage/cd_image_writer.h"
#include "seeds.h"

namespace {

const bool kDisc = zuk::fuzz::RegisterSeeds("fuzz_cd_disc", [] {
  using zuk::cdimage::BuildCdImage;
  using zuk::cdimage::TonePcm;
  std::vector<zuk::fuzz::SeedFile> out;
  // Audio of a few sectors keeps the seeds small.
  const double shortTone = 3.0 / 75;
  const zuk::cdimage::CdImage image =
      BuildCdImage("GAME", {{"G_GAME.DAT", {'m'}}, {"OP.AVI", std::vector<uint8_t>(3000, 0x55)}},
                   {TonePcm(440, shortTone), TonePcm(660, shortTone)});
  out.push_back(zuk::fuzz::EncodeCdInput(image.toc, image.bin));
  std::vector<uint8_t> cut = image.bin;
  cut.resize(cut.size() - 2 * zuk::platform::kCdSectorBytes);
  out.push_back(zuk::fuzz::EncodeCdInput(image.toc, cut));
  zuk::platform::RawToc overlapping = image.toc;
  if (overlapping.tracks.size() > 2) overlapping.tracks[2].start = overlapping.tracks[1].start;
  out.push_back(zuk::fuzz::EncodeCdInput(overlapping, image.bin));
  const zuk::cdimage::CdImage audioOnly = BuildCdImage("", {}, {TonePcm(440, shortTone)});
  zuk::platform::RawToc noData = audioOnly.toc;
  noData.tracks.erase(noData.tracks.begin());
  out.push_back(zuk::fuzz::EncodeCdInput(noData, audioOnly.bin));
  return out;
});

}  // namespace
