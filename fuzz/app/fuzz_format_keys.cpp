// Reads arbitrary bytes as a "format_keys.txt" file of fixed format values.
#include <cstdint>
#include <string>

#include "archive/format_keys.h"
#include "fuzz_files.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zuk::files::PrivateTempFolder dir("zukfuzzkeys");
  const std::string path = dir.path() + "/format_keys.txt";
  if (!zuk::fuzz::WritePlainFile(path, data, size)) return 0;
  std::string error;
  zuk::LoadFormatKeys(path, &error);
  return 0;
}
