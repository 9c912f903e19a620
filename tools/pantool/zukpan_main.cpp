// zukpan: makes a part animation (".PAN") of one endless part from bitmap
// frames of one size. A "NAME_m.bmp" beside a frame is its mask (white is
// transparent); without one every pixel is drawn.
//
//   zukpan OUT.PAN TICKS FRAME.bmp... [--loops N] [--pack] [--base X Y]
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "archive/bmp_reader.h"
#include "pantool/pan_writer.h"
#include "platform/files.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: zukpan OUT.PAN TICKS FRAME.bmp... [--loops N] [--pack] [--base X Y]\n"
               "  TICKS: each frame's time in 1/15 s; --loops 0 plays endlessly (the default)\n");
  return 2;
}

std::optional<zuk::Picture> ReadPicture(const std::string& path) {
  const auto bytes = zuk::files::ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  std::string error;
  auto picture = zuk::ReadBmpPicture(*bytes, &error);
  if (!picture) std::fprintf(stderr, "zukpan: %s: %s\n", path.c_str(), error.c_str());
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string out = argv[1];
  const long ticks = std::strtol(argv[2], nullptr, 10);
  if (ticks < 0 || ticks > 65535) return Usage();
  zuk::pantool::PanSpec spec;
  zuk::pantool::PanPartSpec part;
  bool pack = false;
  std::vector<std::string> frames;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--pack") pack = true;
    else if (a == "--loops" && i + 1 < argc) part.loopCount = static_cast<uint8_t>(std::atoi(argv[++i]));
    else if (a == "--base" && i + 2 < argc) {
      spec.baseX = static_cast<int16_t>(std::atoi(argv[++i]));
      spec.baseY = static_cast<int16_t>(std::atoi(argv[++i]));
    } else if (!a.empty() && a[0] == '-') return Usage();
    else frames.push_back(a);
  }
  if (frames.empty()) return Usage();
  for (const std::string& path : frames) {
    auto picture = ReadPicture(path);
    if (!picture) return 1;
    if (spec.images.empty()) {
      if (picture->width > 0xFFFF || picture->height > 0xFFFF) return Usage();
      spec.width = static_cast<uint16_t>(picture->width);
      spec.height = static_cast<uint16_t>(picture->height);
    } else if (picture->width != spec.width || picture->height != spec.height) {
      std::fprintf(stderr, "zukpan: %s: not %ux%u like the first frame\n", path.c_str(), spec.width, spec.height);
      return 1;
    }
    const std::string base = path.size() > 4 ? path.substr(0, path.size() - 4) : path;
    std::optional<zuk::Picture> mask;
    if (zuk::files::IsRegularFile(base + "_m.bmp")) {
      mask = ReadPicture(base + "_m.bmp");
      if (!mask || mask->width != picture->width || mask->height != picture->height) return 1;
    }
    zuk::pantool::PanImageSpec image;
    image.packed = pack;
    image.opaque = !mask;
    for (int32_t y = 0; y < picture->height; ++y)
      for (int32_t x = 0; x < picture->width; ++x) {
        const zuk::PaletteEntry c = picture->colourAt(x, y);
        const zuk::PaletteEntry m = mask ? mask->colourAt(x, y) : zuk::PaletteEntry{};
        const bool transparent = mask && m.red == 255 && m.green == 255 && m.blue == 255;
        image.pixels.insert(image.pixels.end(), {c.blue, c.green, c.red, static_cast<uint8_t>(transparent ? 0 : 255)});
      }
    part.frames.push_back({static_cast<uint16_t>(spec.images.size()), static_cast<uint16_t>(ticks),
                           static_cast<uint16_t>(ticks), false});
    spec.images.push_back(std::move(image));
  }
  spec.parts.push_back(std::move(part));
  if (!zuk::files::AtomicWriteFile(out, zuk::pantool::WritePan(spec))) {
    std::fprintf(stderr, "zukpan: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
