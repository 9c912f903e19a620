// Seeds of the movie reader: the tiny clips the movie tests make with the
// ffmpeg program (an AVI and an MPEG), each in both ways of opening.
#include <string>

#include "platform/files.h"
#include "platform_ffmpeg/movie_clips.h"
#include "seeds.h"

namespace {

const bool kMovies = zuk::fuzz::RegisterSeeds("fuzz_movie_open", [] {
  std::vector<zuk::fuzz::SeedFile> out;
  zuk::files::PrivateTempFolder dir("zukmovieseeds");
  for (auto kind : {zuk::testing::ClipKind::Avi, zuk::testing::ClipKind::Mpeg}) {
    const std::string clip = dir.path() + "/clip";
    if (!zuk::testing::MakeClip(clip, kind)) continue;
    auto bytes = zuk::files::ReadWholeFile(clip);
    if (!bytes) continue;
    for (uint8_t how : {0, 1}) {
      zuk::fuzz::SeedFile seed = {how};
      seed.insert(seed.end(), bytes->begin(), bytes->end());
      out.push_back(seed);
    }
  }
  return out;
});

}  // namespace
