// Reads the loose splash files of a game from arbitrary bytes: the first byte
// chooses the file ("Splash.msg", the logo "ZUKLogo.bmp" or its mask
// "ZUKLogo_m.bmp"), the rest is its content; the splash picture is then
// composed without a font.
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "app/splash.h"
#include "fuzz_files.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zuk::files::PrivateTempFolder dir("zukfuzzsplash");
  static const bool made = mkdir((dir.path() + "/top").c_str(), 0700) == 0;
  if (!made || size == 0) return 0;
  static const char* const kNames[] = {"Splash.msg", "ZUKLogo.bmp", "ZUKLogo_m.bmp"};
  for (const char* name : kNames) unlink((dir.path() + "/top/" + name).c_str());
  if (!zuk::fuzz::WritePlainFile(dir.path() + "/top/" + kNames[data[0] % 3], data + 1, size - 1)) return 0;
  const zuk::SplashContent content = zuk::LoadSplashContent(dir.path());
  zuk::ComposeSplash(content, nullptr);
  return 0;
}
