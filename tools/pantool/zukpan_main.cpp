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
#include "cli/tool_args.h"
#include "pantool/pan_writer.h"
#include "platform/files.h"

namespace {

constexpr char kUsage[] =
    "usage: zukpan OUT.PAN TICKS FRAME.bmp... [--loops N] [--pack] [--base X Y]\n"
    "  TICKS: each frame's time in 1/15 s (0 to 65535); --loops 0 plays endlessly (the default)\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// A number argument, or a message naming it.
std::optional<int64_t> Number(const char* what, const char* text, int64_t lo, int64_t hi) {
  // Both limits are allowed values. The message is printed here, so callers need only test the
  // result and return 2.
  auto n = zuk::tools::ParseWholeNumber(text, lo, hi);
  if (!n)
    std::fprintf(stderr, "zukpan: %s takes a whole number from %lld to %lld, not \"%s\"\n", what,
                 static_cast<long long>(lo), static_cast<long long>(hi), text);
  return n;
}

// Both ways to fail print their own message, so a caller just stops when it gets nullopt.
std::optional<zuk::Picture> ReadPicture(const std::string& path) {
  const auto bytes = zuk::files::ReadWholeFile(path);
  if (!bytes) {
    std::fprintf(stderr, "zukpan: cannot read %s\n", path.c_str());
    return std::nullopt;
  }
  std::string error;
  auto picture = zuk::ReadBmpPicture(*bytes, &error);
  if (!picture) std::fprintf(stderr, "zukpan: %s: %s\n", path.c_str(), error.c_str());
  return picture;
}

}  // namespace

// All arguments are checked before the first bitmap is opened, and the output is written after the
// last one, so an error on the way leaves OUT.PAN untouched. Bad arguments return 2, trouble with
// files mostly 1.
int main(int argc, char** argv) {
  if (zuk::tools::WantsHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Four covers the program name, OUT, TICKS and one more argument. That last one may be an
  // option, as in "zukpan a.pan 3 --pack", so the frame list is tested again after parsing.
  if (argc < 4) return Usage();
  const std::string out = argv[1];
  const auto ticksGiven = Number("TICKS", argv[2], 0, 65535);
  if (!ticksGiven) return 2;
  const int64_t ticks = *ticksGiven;
  zuk::pantool::PanSpec spec;
  zuk::pantool::PanPartSpec part;
  bool pack = false;
  std::vector<std::string> frames;
  // Options and frames may be mixed; frames play in the order given. An option that lacks its
  // values fails its own test and ends in the '-' case, which shows the usage.
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--pack") pack = true;
    else if (a == "--loops" && i + 1 < argc) {
      const auto loops = Number("--loops", argv[++i], 0, 255);
      if (!loops) return 2;
      part.loopCount = static_cast<uint8_t>(*loops);
    } else if (a == "--base" && i + 2 < argc) {
      // The values are taken here by advancing i, so the -10 in "--base -10 5" is not mistaken for
      // an option.
      const auto x = Number("--base X", argv[++i], -32768, 32767);
      if (!x) return 2;
      const auto y = Number("--base Y", argv[++i], -32768, 32767);
      if (!y) return 2;
      spec.baseX = static_cast<int16_t>(*x);
      spec.baseY = static_cast<int16_t>(*y);
    } else if (!a.empty() && a[0] == '-') return Usage();
    else frames.push_back(a);
  }
  if (frames.empty()) return Usage();
  for (const std::string& path : frames) {
    auto picture = ReadPicture(path);
    if (!picture) return 1;
    // The first frame sets the size for the whole animation. The format holds width and height in
    // 16 bits, hence the limit; later frames must match exactly, since WritePan cuts every image
    // into rows of this one width.
    if (spec.images.empty()) {
      if (picture->width > 0xFFFF || picture->height > 0xFFFF) return Usage();
      spec.width = static_cast<uint16_t>(picture->width);
      spec.height = static_cast<uint16_t>(picture->height);
    } else if (picture->width != spec.width || picture->height != spec.height) {
      std::fprintf(stderr, "zukpan: %s: not %ux%u like the first frame\n", path.c_str(), spec.width, spec.height);
      return 1;
    }
    // The last four characters are dropped whatever they are: "walk1.bmp" gives "walk1" and the
    // mask "walk1_m.bmp".
    const std::string base = path.size() > 4 ? path.substr(0, path.size() - 4) : path;
    std::optional<zuk::Picture> mask;
    if (zuk::files::IsRegularFile(base + "_m.bmp")) {
      mask = ReadPicture(base + "_m.bmp");
      if (!mask || mask->width != picture->width || mask->height != picture->height) return 1;
    }
    zuk::pantool::PanImageSpec image;
    image.packed = pack;
    // With a mask the alpha written below has to count, so the image must not be marked opaque.
    image.opaque = !mask;
    for (int32_t y = 0; y < picture->height; ++y)
      for (int32_t x = 0; x < picture->width; ++x) {
        const zuk::PaletteEntry c = picture->colourAt(x, y);
        const zuk::PaletteEntry m = mask ? mask->colourAt(x, y) : zuk::PaletteEntry{};
        // Only pure white masks a pixel out; 254, 255, 255 is still drawn. Without a mask this is
        // false and the default entry in `m` plays no part.
        const bool transparent = mask && m.red == 255 && m.green == 255 && m.blue == 255;
        image.pixels.insert(image.pixels.end(), {c.blue, c.green, c.red, static_cast<uint8_t>(transparent ? 0 : 255)});
      }
    // Must come before the image is added: images.size() is then the index the image is about to
    // get, so the first frame refers to image 0. Equal longest and shortest times give the frame a
    // fixed duration.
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
