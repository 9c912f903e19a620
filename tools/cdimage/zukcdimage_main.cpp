// zukcdimage: writes a CD image (a BIN and its CUE sheet) with a data track
// and one audio track per WAV file.
//
//   zukcdimage OUT.cue [--label TEXT] [--data DIR] TRACK.wav...
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cdimage/cd_image_writer.h"
#include "cli/tool_args.h"
#include "platform/files.h"

namespace {

constexpr char kUsage[] =
    "usage: zukcdimage OUT.cue [--label TEXT] [--data DIR] TRACK.wav...\n"
    "  Writes OUT.bin beside OUT.cue: track 1 a MODE1/2352 data track holding the top-level\n"
    "  files of DIR (ISO 9660, volume label TEXT, at most 32 characters), then one audio\n"
    "  track per WAV (44.1 kHz 16-bit stereo), padded with silence to whole sectors.\n";

int Fail(const std::string& what) {
  std::fprintf(stderr, "zukcdimage: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (zuk::tools::WantsHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string cue = argv[1];
  // At least 5 characters means that a name is left before ".cue"; it also keeps the subtraction
  // from wrapping.
  if (cue.size() < 5 || cue.substr(cue.size() - 4) != ".cue") return Fail("the output must end in .cue");
  std::string label, data;
  std::vector<std::string> wavs;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // A switch without its value falls through to the '-' branch and prints the usage.
    if (a == "--label" && i + 1 < argc) {
      label = argv[++i];
    } else if (a == "--data" && i + 1 < argc) {
      data = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      std::fputs(kUsage, stderr);
      return 2;
    } else {
      wavs.push_back(a);
    }
  }
  if (label.size() > 32) return Fail("the label is longer than 32 characters");
  std::vector<zuk::cdimage::DiscFile> files;
  if (!data.empty()) {
    DIR* d = opendir(data.c_str());
    if (!d) return Fail("cannot read the folder " + data);
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      const std::string path = data + "/" + name;
      // Subfolders are passed over, not searched, as the image has a root directory only.
      if (name == "." || name == ".." || !zuk::files::IsRegularFile(path)) continue;
      auto bytes = zuk::files::ReadWholeFile(path);
      if (!bytes) {
        // The folder is closed on this early return too; the other closedir serves the normal end
        // of the loop.
        closedir(d);
        return Fail("cannot read " + path);
      }
      files.push_back({name, std::move(*bytes)});
    }
    closedir(d);
    // readdir promises no order, so sorting makes the same folder give the same image.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  }
  std::vector<std::vector<uint8_t>> tracks;
  for (const std::string& w : wavs) {
    auto bytes = zuk::files::ReadWholeFile(w);
    if (!bytes) return Fail("cannot read " + w);
    std::string error;
    auto pcm = zuk::cdimage::ReadCdWav(*bytes, &error);
    if (!pcm) return Fail(w + ": " + error);
    // The order on the command line is the order on the disc: the first WAV becomes track 2.
    tracks.push_back(std::move(*pcm));
  }
  const zuk::cdimage::CdImage image = zuk::cdimage::BuildCdImage(label, files, tracks);
  const std::string bin = cue.substr(0, cue.size() - 4) + ".bin";
  // The sheet names the BIN without its folder, as both lie side by side: "out/a.cue" gives
  // "a.bin". Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the
  // whole name.
  const std::string binName = bin.substr(bin.find_last_of('/') + 1);
  const std::string sheet = image.Cue(binName);
  // The BIN goes first, so a failure here does not leave a new CUE without its data.
  if (!zuk::files::AtomicWriteFile(bin, image.bin)) return Fail("cannot write " + bin);
  if (!zuk::files::AtomicWriteFile(cue, std::vector<uint8_t>(sheet.begin(), sheet.end())))
    return Fail("cannot write " + cue);
  return 0;
}
