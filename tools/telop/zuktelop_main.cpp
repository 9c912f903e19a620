// zuktelop: makes a telop strip (".tsf") from a picture, or shows what a
// ".tsf" holds.
//
//   zuktelop build PICTURE OUT.tsf [--horizontal] [--reverse] [--block-lines N]
//   zuktelop info FILE.tsf
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/picture.h"
#include "cli/tool_args.h"
#include "platform/files.h"
#include "telop/telop_picture.h"
#include "telop/telop_writer.h"
#include "text/telop_file.h"

namespace {

constexpr char kUsage[] =
    "usage: zuktelop build PICTURE OUT.tsf [--horizontal] [--reverse] [--block-lines N]\n"
    "       zuktelop info FILE.tsf\n"
    "  PICTURE: a .bmp (with its _m.bmp mask beside it, when there is one) or a .lag;\n"
    "           the mask is the strip's opacity (none: opaque)\n"
    "  --horizontal: the strip runs sideways (blocks of N columns), else up (blocks of N rows)\n"
    "  --reverse: the strip runs the other way (down, or right): its bottom or right edge enters first\n"
    "  --block-lines N: lines in a block, a power of two from 1 to 256 (default 32)\n"
    "  Each block is stored LZSS-packed where that is smaller, else raw.\n";

// Status 2 means a wrong command line; failures to read, convert or write return 1.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// The first two bytes choose the reader, not the file's name: "BM" goes to the bitmap path, and
// all else is tried as a .lag. Each failure is printed here, so the caller has only to return.
std::optional<zuk::telop::TelopStrip> ReadStrip(const std::string& path) {
  const auto bytes = zuk::files::ReadWholeFile(path);
  if (!bytes) {
    std::fprintf(stderr, "zuktelop: cannot read %s\n", path.c_str());
    return std::nullopt;
  }
  std::string error;
  std::optional<zuk::telop::TelopStrip> strip;
  if (bytes->size() >= 2 && (*bytes)[0] == 'B' && (*bytes)[1] == 'M') {
    const std::string maskPath = zuk::MaskFileName(path);
    std::optional<std::vector<uint8_t>> mask;
    if (zuk::files::IsRegularFile(maskPath)) {
      mask = zuk::files::ReadWholeFile(maskPath);
      // A mask that exists but cannot be read ends the build; going on without it would give an
      // opaque strip.
      if (!mask) {
        std::fprintf(stderr, "zuktelop: cannot read %s\n", maskPath.c_str());
        return std::nullopt;
      }
    }
    strip = zuk::telop::StripFromBmp(*bytes, mask, &error);
  } else {
    strip = zuk::telop::StripFromLag(*bytes, &error);
  }
  if (!strip) std::fprintf(stderr, "zuktelop: %s: %s\n", path.c_str(), error.c_str());
  return strip;
}

// The output is written only once the whole file stands in memory. argv[1] holds the command's
// name, so the loop starts at 2; options and paths can be mixed, with the first path the picture
// and the second the output.
int Build(int argc, char** argv) {
  std::vector<std::string> paths;
  bool horizontal = false, reverse = false;
  int log2Lines = 5;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--horizontal") {
      horizontal = true;
    } else if (a == "--reverse") {
      reverse = true;
    } else if (a == "--block-lines" && i + 1 < argc) {
      const char* text = argv[++i];
      const auto n = zuk::tools::ParseWholeNumber(text, 1, zuk::kTelopMaxBlockLength);
      // A power of two has a single bit set, so n & (n - 1) is 0: 32 & 31 gives 0, but 48 & 47
      // gives 32 and is refused.
      if (!n || (*n & (*n - 1)) != 0) {
        std::fprintf(stderr, "zuktelop: --block-lines takes a power of two from 1 to %d, not \"%s\"\n",
                     zuk::kTelopMaxBlockLength, text);
        return 2;
      }
      // Counts up from 0 to the exponent: 1 gives 0, 32 gives 5 and 256 gives 8.
      log2Lines = 0;
      while ((int64_t{1} << log2Lines) < *n) ++log2Lines;
    } else if (!a.empty() && a[0] == '-') {
      // A --block-lines with no value after it lands here too, as its own branch asks for a next
      // argument.
      return Usage();
    } else {
      paths.push_back(a);
    }
  }
  if (paths.size() != 2) return Usage();
  auto strip = ReadStrip(paths[0]);
  if (!strip) return 1;
  // Uses the local flag, because the strip still has its default direction at this point.
  const uint32_t cross = horizontal ? strip->height : strip->width;
  if (cross > zuk::kTelopMaxCrossExtent) {
    std::fprintf(stderr, "zuktelop: %s: %u pixels across the strip, at most %u\n", paths[0].c_str(), cross,
                 zuk::kTelopMaxCrossExtent);
    return 1;
  }
  strip->horizontal = horizontal;
  strip->reverse = reverse;
  strip->log2Lines = log2Lines;
  const std::vector<uint8_t> file = zuk::telop::WriteTelop(*strip);
  // Checked before writing, so an existing output file is not replaced by an empty one.
  if (file.empty()) {
    std::fprintf(stderr, "zuktelop: %s: the picture makes no strip\n", paths[0].c_str());
    return 1;
  }
  if (!zuk::files::AtomicWriteFile(paths[1], file)) {
    std::fprintf(stderr, "zuktelop: cannot write %s\n", paths[1].c_str());
    return 1;
  }
  return 0;
}

// Why the engine refuses a header, in words.
const char* Refusal(int32_t code) {
  switch (code) {
    case zuk::kTelopBadMagic: return "the magic is not \"ERTf\"";
    case zuk::kTelopBadByte4: return "byte 4 is not 0";
    case zuk::kTelopBadByte5: return "byte 5 is not 0";
    default:
      return "the block length, the size across the strip, the block size, the block count or the largest packed "
             "size does not fit the file";
  }
}

// Prints what DescribeTelop found before asking CheckTelopHeader, so a file that the engine
// refuses is still listed in full, and the refusal shows in the exit status.
int Info(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string path = argv[2];
  const auto bytes = zuk::files::ReadWholeFile(path);
  if (!bytes) {
    std::fprintf(stderr, "zuktelop: cannot read %s\n", path.c_str());
    return 1;
  }
  std::string error;
  const auto info = zuk::telop::DescribeTelop(*bytes, &error);
  if (!info) {
    std::fprintf(stderr, "zuktelop: %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  const bool horizontal = zuk::TelopHorizontal(info->flags), reverse = zuk::TelopReverse(info->flags);
  // WriteTelop puts horizontal in bit 0 and reverse in bit 1, so direction 3 is a horizontal strip
  // in reverse.
  std::printf("strip: %u x %u\ndirection: %d (%s, %s)\nblock length: %d lines\npixel format: %u\n", info->width,
              info->height, info->flags & 3, horizontal ? "horizontal" : "vertical", reverse ? "reverse" : "forward",
              info->blockLength, info->pixelFormat);
  std::printf("blocks: %u\nunpacked block size: %u\nlargest packed size: %u\n", info->blockCount, info->unpackedSize,
              info->largestPacked);
  for (size_t k = 0; k < info->blocks.size(); ++k) {
    const zuk::telop::TelopBlockInfo& b = info->blocks[k];
    std::printf("block %zu: offset %u, %d lines, %u bytes, %s", k, b.offset, b.lines, b.storedSize,
                b.packed ? "packed" : "raw");
    if (b.flags) std::printf(", flags %u", b.flags);
    std::printf("\n");
  }
  // The span has a fixed length, so the file must hold at least a whole header; DescribeTelop has
  // turned away files under 64 bytes by now. It does not look at bytes 4 and 5, which this check
  // can refuse.
  const int32_t code = zuk::CheckTelopHeader(
      std::span<const uint8_t, zuk::kTelopHeaderSize>(bytes->data(), zuk::kTelopHeaderSize),
      static_cast<int64_t>(bytes->size()));
  if (code != 0) {
    std::printf("the engine refuses this file: %s\n", Refusal(code));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zuk::tools::RunToolCommands(argc, argv, kUsage, {{"build", Build}, {"info", Info}});
}
