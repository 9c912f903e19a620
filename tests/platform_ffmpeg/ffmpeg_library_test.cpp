/*
 * Checks how the program binds to FFmpeg at run time. The installed libraries must fill a table of
 * functions, a load that fails must return null with a message naming the library or function at
 * fault, and a player whose loader returns null must refuse every movie with that loader's own
 * reason.
 */
#include "platform/ffmpeg/ffmpeg_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ffmpeg/ffmpeg_movie_player.h"

namespace zuk::platform {
namespace {

TEST(FfmpegLibrary, TheInstalledLibrariesGiveEveryFunction) {
  std::string error;
  const FfmpegApi* api = InstalledFfmpeg(&error);
  ASSERT_NE(api, nullptr) << error;
  EXPECT_EQ(InstalledFfmpeg(nullptr), api);  // loaded once
// The function list expands this check once per entry, and #name puts the entry's name in the
// failure message.
#define ZUK_FFMPEG_CHECK(library, name) EXPECT_NE(api->name, nullptr) << #name;
  ZUK_FFMPEG_FUNCTIONS(ZUK_FFMPEG_CHECK)
#undef ZUK_FFMPEG_CHECK
}

TEST(FfmpegLibrary, AMissingLibraryOrFunctionIsNamed) {
  struct Case {
    size_t replaced;
    std::string name, expected;
  };
  // A library that is not there; a library that is there but is not the
  // one that defines the table's functions.
  for (const Case& c : {Case{4, "libzuk-no-such-ffmpeg.so.1", "libzuk-no-such-ffmpeg.so.1"},
                        Case{0, "libc.so.6", "no function av_"}}) {
    // A copy of the real list, so that just one entry is wrong and the error can only come from
    // it.
    std::vector<std::string> names(InstalledFfmpegLibraries().begin(), InstalledFfmpegLibraries().end());
    names[c.replaced] = c.name;
    std::string error;
    EXPECT_EQ(LoadFfmpegApi(names, &error), nullptr) << c.name;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

const FfmpegApi* NoFfmpeg(std::string* error) {
  if (error) *error = "FFmpeg is not installed (test)";
  return nullptr;
}

TEST(FfmpegLibrary, WithoutFfmpegEveryMovieFailsWithTheReason) {
  // The loader is passed in, so this case runs the same on a machine that has FFmpeg.
  FfmpegMoviePlayer player(nullptr, &NoFfmpeg);
  std::string error;
  EXPECT_FALSE(player.OpenBytes(std::vector<uint8_t>(64, 0), &error));
  EXPECT_EQ(error, "FFmpeg is not installed (test)");
  EXPECT_FALSE(player.IsOpen());
  error.clear();
  EXPECT_FALSE(player.Open("/proc/self/exe", 0, 0, &error));
  EXPECT_EQ(error, "FFmpeg is not installed (test)");
  EXPECT_FALSE(player.IsOpen());
  MovieFrame frame;
  EXPECT_FALSE(player.TakeFrame(frame));
}

}  // namespace
}  // namespace zuk::platform
