// The file API over a loose game tree ("Top" with its kind folders, written
// once by the sample game's writer), with names from arbitrary bytes: the
// input's first line becomes the picture folder's name in "Config.bin", each
// further line a name looked up, sized, opened, read and sought in every
// kind's folder; the largest-file scans run over the folders too.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "archive/zuk_file.h"
#include "fuzz_files.h"
#include "packtool/config_writer.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"

namespace {
struct Tree {
  zuk::files::PrivateTempFolder dir{"zukfuzzloose"};
  std::string root = dir.path() + "/game";
  zuk::SystemConfig config{};
  Tree() {
    zuk::tools::SampleGameOptions options;
    options.pictureScene = true;
    std::string error;
    zuk::tools::WriteSampleGame(root, false, options, &error);
    config = zuk::tools::SampleGame(options).config;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Tree tree;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t eol = std::min(input.find('\n'), input.size());
  zuk::SystemConfig config = tree.config;
  std::memset(config.folderKind2, 0, sizeof config.folderKind2);
  std::memcpy(config.folderKind2, input.data(), std::min(eol, sizeof config.folderKind2 - 1));
  const auto record = zuk::StoreConfigRecord(config, zuk::DefaultFormatKeys());
  if (!zuk::fuzz::WritePlainFile(tree.root + "/Top/Config.bin", record.data(), record.size())) return 0;
  zuk::ZUKFile fs;
  fs.CreateDataFileSystem(tree.root + "/Top/");
  zuk::SystemConfig loaded;
  if (!fs.OpenDataFileSystem(tree.root, loaded, 0, true, zuk::DefaultFormatKeys())) return 0;
  uint32_t sizes[4] = {};
  fs.GetAnimationBufferSizes(4, sizes);
  fs.GetStreamLineBufferSizes(4, sizes);
  size_t at = eol + 1;
  uint8_t kind = 0;
  while (at < input.size()) {
    const size_t end = std::min(input.find('\n', at), input.size());
    const std::string_view name = input.substr(at, end - at);
    at = end + 1;
    for (int k = 0; k < 3; ++k, kind = static_cast<uint8_t>((kind + 1) % 12)) {
      fs.DataFileExists(kind, nullptr, nullptr, nullptr, name);
      fs.GetDataFileSize(kind, nullptr, name);
      fs.ReadWholeDataFile(kind, nullptr, name);
      const int32_t h = fs.OpenDataFile(kind, nullptr, zuk::kOpenRead, name);
      uint8_t buffer[64];
      fs.SeekDataFile(h, 5, 2);
      fs.ReadDataFile(h, buffer, sizeof buffer);
      fs.CloseDataFile(h);
    }
  }
  return 0;
}
