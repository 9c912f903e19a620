// Feeds arbitrary bytes as "ZUKDatas.pck" to the archive readers and the file
// API, and reads every entry that the directory lists.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/pack_archive.h"
#include "archive/zuk_file.h"
#include "fuzz_files.h"
#include "platform/files.h"

namespace {
// The folder is static, so one serves the whole process and each input overwrites the previous
// archive in it.
const std::string& Root() {
  static zuk::files::PrivateTempFolder dir("zukfuzzpack");
  return dir.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Root() + "/ZUKDatas.pck";
  if (!zuk::fuzz::WritePlainFile(path, data, size)) return 0;
  // Both block readers take the path themselves and run before the directory is opened, so they
  // also see archives that OpenDataFileSystem refuses.
  zuk::ReadSplashBlock(path);
  zuk::ReadDissolveBlock(path);
  zuk::ZUKFile fs;
  fs.CreateDataFileSystem(Root() + "/Top/");
  zuk::SystemConfig config;
  if (!fs.OpenDataFileSystem(Root(), config, 0, false)) return 0;
  for (uint8_t kind = 0; kind < zuk::kPackKinds; ++kind) {
    for (const auto& entry : fs.directory().tables[kind].entries) {
      fs.ReadWholeDataFile(kind, nullptr, entry.name);
      // The handle goes on unchecked, so a failed open also takes its result through seek, read
      // and close. Reads are limited to the 64-byte buffer.
      const int32_t h = fs.OpenDataFile(kind, nullptr, zuk::kOpenRead, entry.name);
      uint8_t buffer[64];
      fs.SeekDataFile(h, 3, 2);
      fs.ReadDataFile(h, buffer, sizeof buffer);
      fs.CloseDataFile(h);
    }
  }
  return 0;
}
