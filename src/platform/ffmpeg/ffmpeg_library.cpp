/*
 * Opens the FFmpeg libraries at run time and fills a table of function pointers from them.
 * InstalledFfmpeg does this once per process with the built-in file names, while LoadFfmpegApi
 * takes any list of five names and reports the first library or function it cannot get.
 */
#include "platform/ffmpeg/ffmpeg_library.h"

#include <dlfcn.h>

#include <array>
#include <mutex>

namespace zuk::platform {
namespace {

// Two steps are needed: # does not expand its argument, so a single macro would yield the version
// macro's name instead of its number.
#define ZUK_STRINGIFY2(x) #x
#define ZUK_STRINGIFY(x) ZUK_STRINGIFY2(x)

// The position in this list is the library index used by ZUK_FFMPEG_FUNCTIONS, so the two must
// change together.
const std::array<std::string, 5> kInstalled = {
    "libavutil.so." ZUK_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." ZUK_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libswscale.so." ZUK_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." ZUK_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." ZUK_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

}  // namespace

std::span<const std::string> InstalledFfmpegLibraries() { return kInstalled; }

std::unique_ptr<FfmpegApi> LoadFfmpegApi(std::span<const std::string> libraries, std::string* error) {
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return nullptr;
  };
  if (libraries.size() != kInstalled.size()) return fail("FFmpeg: five libraries are needed");
  std::array<void*, 5> handles{};
  for (size_t i = 0; i < handles.size(); ++i) {
    // Never closed: a movie's threads may still be inside a library, and
    // the next movie needs it again.
    handles[i] = dlopen(libraries[i].c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) {
      // Read once and kept, because dlerror clears its message when called.
      const char* why = dlerror();
      return fail("FFmpeg is not installed (" + libraries[i] + (why ? std::string(": ") + why : std::string()) + ")");
    }
  }
  auto api = std::make_unique<FfmpegApi>();
// The pointer type comes from FFmpeg's header through decltype, which does not make the engine
// link against the function.
#define ZUK_FFMPEG_RESOLVE(library, name)                                                   \
  api->name = reinterpret_cast<decltype(&::name)>(dlsym(handles[library], #name));         \
  if (!api->name) return fail("FFmpeg: " + libraries[library] + " has no function " #name);
  ZUK_FFMPEG_FUNCTIONS(ZUK_FFMPEG_RESOLVE)
#undef ZUK_FFMPEG_RESOLVE
  api->av_log_set_level(AV_LOG_QUIET);
  return api;
}

const FfmpegApi* InstalledFfmpeg(std::string* error) {
  static std::once_flag once;
  static std::unique_ptr<FfmpegApi> api;
  static std::string failure;
  // A failure is remembered too: later calls return null with the same text and do not try the
  // libraries again.
  std::call_once(once, [] { api = LoadFfmpegApi(kInstalled, &failure); });
  if (!api && error) *error = failure;
  return api.get();
}

}  // namespace zuk::platform
