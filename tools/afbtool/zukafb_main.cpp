// zukafb: makes an alpha-fade pattern (".afb") from grey bitmap frames of
// one size (half the stage of the game that plays it), or shows what an
// ".afb" holds.
//
//   zukafb create OUT.afb FRAME.bmp... [--steps 0,0,1,...]
//   zukafb info FILE.afb
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "afbtool/afb_writer.h"
#include "archive/bmp_reader.h"
#include "cli/tool_args.h"
#include "cli/tool_files.h"
#include "commands/alpha_fade_commands.h"
#include "platform/files.h"

namespace {

constexpr char kUsage[] =
    "usage: zukafb create OUT.afb FRAME.bmp... [--steps 0,0,1,...]\n"
    "       zukafb info FILE.afb\n"
    "  FRAME.bmp: 8-bit grey bitmaps of one size, half the stage; white shows the new picture\n"
    "  --steps: the frame of each step (at most 240, each below the frame count);\n"
    "           default one step per frame in order\n";

// Status 2 stands for a wrong command line; a file that fails to read, match or write gives 1.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// The grey values of an 8-bit grey bitmap, or a message.
std::optional<zuk::Picture> ReadFrame(const std::string& path) {
  const auto bytes = zuk::files::ReadWholeFile(path);
  if (!bytes) {
    std::fprintf(stderr, "zukafb: cannot read %s\n", path.c_str());
    return std::nullopt;
  }
  std::string error;
  auto picture = zuk::ReadBmpPicture(*bytes, &error);
  if (!picture) {
    std::fprintf(stderr, "zukafb: %s: %s\n", path.c_str(), error.c_str());
    return std::nullopt;
  }
  bool grey = picture->bitsPerPixel == 8;
  // Every palette entry must be grey, even one that no pixel uses. Create relies on this when it
  // takes a single channel.
  for (const zuk::PaletteEntry& e : picture->palette) grey = grey && e.red == e.green && e.green == e.blue;
  if (!grey) {
    std::fprintf(stderr, "zukafb: %s: not an 8-bit grey bitmap\n", path.c_str());
    return std::nullopt;
  }
  return picture;
}

// "0,0,1,..." into frame numbers below `frames`, or a message.
std::optional<std::vector<uint8_t>> ParseSteps(const std::string& text, size_t frames) {
  std::vector<uint8_t> steps;
  size_t at = 0;
  // The test is <= so that an empty text or a trailing comma still yields an empty item, which
  // ParseWholeNumber refuses. For "0,1" the items start at 0 and 2, then at becomes 4 and the loop
  // ends.
  while (at <= text.size()) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, comma - at);
    const auto n = zuk::tools::ParseWholeNumber(item, 0, static_cast<int64_t>(frames) - 1);
    if (!n) {
      std::fprintf(stderr, "zukafb: --steps takes frame numbers from 0 to %zu, not \"%s\"\n", frames - 1,
                   item.c_str());
      return std::nullopt;
    }
    // The cast loses nothing, since Create admits at most 256 frames and the largest number is
    // then 255.
    steps.push_back(static_cast<uint8_t>(*n));
    at = comma + 1;
  }
  if (steps.size() > static_cast<size_t>(zuk::afbtool::kMaxSteps)) {
    std::fprintf(stderr, "zukafb: --steps gives %zu steps, at most %d\n", steps.size(), zuk::afbtool::kMaxSteps);
    return std::nullopt;
  }
  return steps;
}

// Why the engine refuses a header, in words.
const char* Refusal(const char* message) {
  if (message == zuk::kMsgAlphaFadeBadFile) return "the magic is not \"af\"";
  if (message == zuk::kMsgAlphaFadeBadVersion) return "the version is not 0";
  return "the size field, the step count or a step's frame does not match the file";
}

int Create(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string out = argv[2];
  std::vector<std::string> paths;
  std::optional<std::string> stepsText;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    // "--steps" as the last argument has no value, so it falls to the next branch and prints the
    // usage. When it is given twice, the later list wins.
    if (a == "--steps" && i + 1 < argc) stepsText = argv[++i];
    else if (!a.empty() && a[0] == '-') return Usage();
    else paths.push_back(a);
  }
  if (paths.empty()) return Usage();
  // A step names its frame in one byte, so frames past number 255 could not be reached.
  if (paths.size() > 256) {
    std::fprintf(stderr, "zukafb: %zu frames, at most 256\n", paths.size());
    return 1;
  }
  zuk::afbtool::AfbSpec spec;
  for (const std::string& path : paths) {
    const auto picture = ReadFrame(path);
    if (!picture) return 1;
    if (spec.frames.empty()) {
      // Checked before the casts to 16 bits, which would otherwise cut the size. Later frames need
      // no such check because they must equal the first.
      if (picture->width > 0xFFFF || picture->height > 0xFFFF) {
        std::fprintf(stderr, "zukafb: %s: larger than 65535 x 65535\n", path.c_str());
        return 1;
      }
      spec.width = static_cast<uint16_t>(picture->width);
      spec.height = static_cast<uint16_t>(picture->height);
    } else if (picture->width != spec.width || picture->height != spec.height) {
      std::fprintf(stderr, "zukafb: %s: not %ux%u like the first frame\n", path.c_str(), spec.width, spec.height);
      return 1;
    }
    std::vector<uint8_t> frame;
    frame.reserve(size_t{spec.width} * spec.height);
    // ReadFrame let through only grey palettes, so green stands for all three channels. The
    // weights go in row by row from y 0, the order in which WriteAfb copies them.
    for (int32_t y = 0; y < picture->height; ++y)
      for (int32_t x = 0; x < picture->width; ++x) frame.push_back(picture->colourAt(x, y).green);
    spec.frames.push_back(std::move(frame));
  }
  // The file's size is stored in 32 bits. One frame of 65535 x 65535 is 4294836225 bytes and still
  // fits with its header; two do not. The product is taken in 64 bits so that it cannot wrap
  // before the comparison.
  if (uint64_t{spec.width} * spec.height * spec.frames.size() + zuk::kAfbHeaderSize > 0xFFFFFFFFull) {
    std::fprintf(stderr, "zukafb: the frames do not fit one pattern file\n");
    return 1;
  }
  // With 241 to 256 frames the default of one step per frame would be cut by WriteAfb and lose the
  // last frames, so a list is demanded instead.
  if (stepsText) {
    auto steps = ParseSteps(*stepsText, spec.frames.size());
    if (!steps) return 2;
    spec.steps = std::move(*steps);
  } else if (spec.frames.size() > static_cast<size_t>(zuk::afbtool::kMaxSteps)) {
    std::fprintf(stderr, "zukafb: %zu frames make more than %d steps: give --steps\n", spec.frames.size(),
                 zuk::afbtool::kMaxSteps);
    return 2;
  }
  // Output comes last, after all frames and steps have passed, so a refused input leaves no new
  // file behind.
  return zuk::tools::WriteToolOutput("zukafb", out, zuk::afbtool::WriteAfb(spec)) ? 0 : 1;
}

int Info(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string path = argv[2];
  const auto bytes = zuk::tools::ReadToolInput("zukafb", path, zuk::kAfbHeaderSize);
  if (!bytes) return 1;
  const zuk::AfbHeader h =
      zuk::ParseAfbHeader(std::span<const uint8_t, zuk::kAfbHeaderSize>(bytes->data(), zuk::kAfbHeaderSize));
  const uint64_t frameSize = uint64_t{h.width} * h.height;
  // A header with a zero width or height would divide by zero, so it counts as no frames. A
  // partial frame at the end is dropped by the division: data for two and a half frames shows 2.
  const uint64_t frames = frameSize == 0 ? 0 : (bytes->size() - zuk::kAfbHeaderSize) / frameSize;
  std::printf("magic: %s\nversion: %u\nframe: %u x %u\nsize field: %u (file %zu bytes)\nframes: %llu\nsteps: %u\n",
              h.magicOk ? "af" : "(not af)", h.version, h.width, h.height, h.totalSize, bytes->size(),
              static_cast<unsigned long long>(frames), h.stepCount);
  std::printf("step table:");
  // stepCount comes from the file, so the table's own length bounds the loop as well.
  for (size_t i = 0; i < h.stepCount && i < h.steps.size(); ++i) std::printf("%s%u", i ? "," : " ", h.steps[i]);
  std::printf("\n");
  // The checks that do not depend on the stage: the engine refuses such a
  // file whatever the game.
  const zuk::Extent stage{h.width * 2, h.height * 2};
  // The stage is made from the file's own frame size, doubled. The fields are printed before this
  // check, so a refused file can still be examined, and the status 1 tells a script about it.
  if (const char* refused = zuk::CheckAfbHeader(h, stage, static_cast<int64_t>(bytes->size()))) {
    std::printf("the engine refuses this file: %s\n", Refusal(refused));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zuk::tools::RunToolCommands(argc, argv, kUsage, {{"create", Create}, {"info", Info}});
}
