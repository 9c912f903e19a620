// zukimage: converts pictures between ".bmp" (with an optional "_m.bmp"
// mask beside it) and the engine's ".lag".
//
//   zukimage tolag IN.bmp OUT.lag [--zlib] [--filter BITS] [--key TEXT] [--no-mask]
//   zukimage tobmp IN.lag OUT.bmp [--key TEXT] [--one-bit-mask]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/tool_args.h"
#include "lagtool/image_convert.h"
#include "platform/files.h"

namespace {

// Printed to stdout when help is asked for and to stderr on wrong usage.
constexpr char kUsage[] =
    "usage: zukimage tolag IN.bmp OUT.lag [--zlib] [--filter BITS] [--key TEXT] [--no-mask]\n"
    "       zukimage tobmp IN.lag OUT.bmp [--key TEXT] [--one-bit-mask]\n"
    "  BITS: 1 running sum, 2 packed deltas, 4 LZSS, or their sum (default 1 with --zlib)\n"
    "tolag takes IN_m.bmp beside IN.bmp as the mask (unless --no-mask): a 1-bit mask keeps\n"
    "  transparent (white) and opaque (black); an 8-bit grey mask keeps every level (dark is opaque).\n"
    "  A 16-bit picture (5-5-5 or 5-6-5) keeps its colours as the engine shows them (5 bits a channel).\n"
    "tobmp writes the picture at its depth and a mask plane as OUT_m.bmp: 1-bit when the plane is\n"
    "  only transparent and opaque, else 8-bit grey with every level; --one-bit-mask always writes\n"
    "  1 bit (levels below 128 transparent).\n";

// Returns exit code 2, for a wrong command line; failed reads, conversions and writes give 1.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (zuk::files::AtomicWriteFile(path, bytes)) return true;
  std::fprintf(stderr, "zukimage: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Tested before the argument count, so that a request for help works without file names.
  if (zuk::tools::WantsHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 4) return Usage();
  std::string mode = argv[1], in = argv[2], out = argv[3];
  zuk::lagtool::LagWriteOptions options;
  bool useMask = true;
  bool filterGiven = false;
  zuk::lagtool::MaskBmpForm maskForm = zuk::lagtool::MaskBmpForm::kKeepPlane;
  // Options are accepted in either mode, and those the mode has no use for have no effect, such as
  // --one-bit-mask with tolag.
  for (int i = 4; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--zlib") {
      options.blocks = zuk::lagtool::LagBlockForm::kZlib;
    } else if (a == "--no-mask") {
      useMask = false;
    } else if (a == "--one-bit-mask") {
      maskForm = zuk::lagtool::MaskBmpForm::kOneBit;
    } else if (a == "--filter" && i + 1 < argc) {
      // An option that is last on the line, without its value, does not match this branch and ends
      // in Usage(). The ++i steps over the value, so argv[i] in the message below is the rejected
      // text.
      const auto bits = zuk::tools::ParseWholeNumber(argv[++i], 0, 7);
      if (!bits) {
        std::fprintf(stderr, "zukimage: --filter takes 0 to 7, not \"%s\"\n", argv[i]);
        return 2;
      }
      // A list of one entry applies the same filter to every row, since WriteLag repeats the list.
      options.rowFilters = {static_cast<uint8_t>(*bits)};
      filterGiven = true;
    } else if (a == "--key" && i + 1 < argc) {
      options.key = argv[++i];
    } else {
      return Usage();
    }
  }
  // Decided after the loop so that the order of the options does not matter: --filter 0 keeps 0
  // whether it stands before or after --zlib.
  if (!filterGiven && options.blocks == zuk::lagtool::LagBlockForm::kZlib)
    options.rowFilters = {zuk::kLagFilterRunningSum};

  std::optional<std::vector<uint8_t>> input = zuk::files::ReadWholeFile(in);
  if (!input) {
    std::fprintf(stderr, "zukimage: cannot read %s\n", in.c_str());
    return 1;
  }
  std::string error;
  if (mode == "tolag") {
    std::optional<std::vector<uint8_t>> mask;
    // A mask file that cannot be read counts as no mask: the optional stays empty, BmpToLag gets a
    // null pointer and the picture keeps its own depth.
    if (useMask) mask = zuk::files::ReadWholeFile(zuk::MaskFileName(in));
    std::optional<std::vector<uint8_t>> lag = zuk::lagtool::BmpToLag(*input, mask ? &*mask : nullptr, options, &error);
    if (!lag) {
      std::fprintf(stderr, "zukimage: %s: %s\n", in.c_str(), error.c_str());
      return 1;
    }
    return Write(out, *lag) ? 0 : 1;
  }
  if (mode == "tobmp") {
    std::optional<zuk::lagtool::BmpPair> bmp = zuk::lagtool::LagToBmp(*input, options.key, &error, maskForm);
    if (!bmp) {
      std::fprintf(stderr, "zukimage: %s: %s\n", in.c_str(), error.c_str());
      return 1;
    }
    // The picture is written first, so if the mask then fails, the exit code is 1 with the picture
    // already written.
    if (!Write(out, bmp->picture)) return 1;
    if (bmp->mask && !Write(zuk::MaskFileName(out), *bmp->mask)) return 1;
    return 0;
  }
  return Usage();
}
