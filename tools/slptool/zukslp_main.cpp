// zukslp: makes a stream line (".slp") from a bitmap of at most 256
// colours, or shows what an ".slp" holds.
//
//   zukslp create PICTURE.bmp OUT.slp [--direction D] [--step S]
//          [--interval I] [--view W H] [--dest X Y] [--transparent R G B]
//   zukslp info FILE.slp
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/bmp_reader.h"
#include "cli/tool_args.h"
#include "cli/tool_files.h"
#include "commands/stream_line_commands.h"
#include "platform/files.h"
#include "slptool/slp_writer.h"

namespace {

constexpr char kUsage[] =
    "usage: zukslp create PICTURE.bmp OUT.slp [--direction D] [--step S] [--interval I]\n"
    "                     [--view W H] [--dest X Y] [--transparent R G B]\n"
    "       zukslp info FILE.slp\n"
    "  PICTURE.bmp: at most 256 colours; the strip the window scrolls over\n"
    "  --direction: 0 left, 1 right (default), 2 up, 3 down\n"
    "  --step: pixels a step (default 1); --interval: 10 ms units a step (default 1)\n"
    "  --view: the window's size (default the picture's); --dest: its place on the stage\n"
    "  --transparent: the colour left out, showing what lies behind\n";

// Returns the exit status for a wrong command line, so that callers can write `return Usage()`.
// Failures of files and pictures return 1 instead.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// The numbers after switch `name`, each within [lo, hi]; a message when not.
bool Numbers(char** argv, int& i, int argc, const char* name, std::span<int64_t> out, int64_t lo, int64_t hi) {
  // `i` is the caller's loop index. It starts on the switch and is left on the last number taken,
  // so the caller's own ++i lands on the next switch: with --view at 4, its numbers are at 5 and 6
  // and the loop goes on at 7.
  for (int64_t& v : out) {
    if (i + 1 >= argc) {
      std::fprintf(stderr, "zukslp: %s takes %zu number(s)\n", name, out.size());
      return false;
    }
    // The index moves before parsing, so argv[i] in the message below is the word that was
    // refused.
    const auto n = zuk::tools::ParseWholeNumber(argv[++i], lo, hi);
    if (!n) {
      std::fprintf(stderr, "zukslp: %s takes whole numbers from %lld to %lld, not \"%s\"\n", name,
                   static_cast<long long>(lo), static_cast<long long>(hi), argv[i]);
      return false;
    }
    v = *n;
  }
  return true;
}

int Create(int argc, char** argv) {
  // argv[1] is the command word; both file names must be there before they are read below, and
  // switches start at 4.
  if (argc < 4) return Usage();
  const std::string in = argv[2], out = argv[3];
  zuk::slptool::SlpSpec spec;
  // Kept apart from the spec because its default is the picture's size, which is not known until
  // the file has been read.
  std::optional<std::array<int64_t, 2>> view;
  for (int i = 4; i < argc; ++i) {
    const std::string a = argv[i];
    // Room for the longest switch, --transparent. The length of the span passed to Numbers decides
    // how many words a switch takes.
    int64_t v[3] = {};
    if (a == "--direction") {
      if (!Numbers(argv, i, argc, "--direction", std::span(v, 1), 0, 3)) return 2;
      spec.direction = static_cast<uint8_t>(v[0]);
    } else if (a == "--step") {
      if (!Numbers(argv, i, argc, "--step", std::span(v, 1), 1, 65535)) return 2;
      spec.step = static_cast<uint16_t>(v[0]);
    } else if (a == "--interval") {
      if (!Numbers(argv, i, argc, "--interval", std::span(v, 1), 1, 65535)) return 2;
      spec.interval = static_cast<uint16_t>(v[0]);
    } else if (a == "--view") {
      if (!Numbers(argv, i, argc, "--view", std::span(v, 2), 1, 65535)) return 2;
      view = std::array<int64_t, 2>{v[0], v[1]};
    } else if (a == "--dest") {
      // The limits are those of a signed 16-bit number, narrower than the 32-bit fields that hold
      // the place.
      if (!Numbers(argv, i, argc, "--dest", std::span(v, 2), -32768, 32767)) return 2;
      spec.destX = static_cast<int32_t>(v[0]);
      spec.destY = static_cast<int32_t>(v[1]);
    } else if (a == "--transparent") {
      if (!Numbers(argv, i, argc, "--transparent", std::span(v, 3), 0, 255)) return 2;
      spec.transparent = true;
      spec.transparentRed = static_cast<uint8_t>(v[0]);
      spec.transparentGreen = static_cast<uint8_t>(v[1]);
      spec.transparentBlue = static_cast<uint8_t>(v[2]);
    } else {
      return Usage();
    }
  }
  const auto bytes = zuk::files::ReadWholeFile(in);
  if (!bytes) {
    std::fprintf(stderr, "zukslp: cannot read %s\n", in.c_str());
    return 1;
  }
  std::string error;
  const auto picture = zuk::ReadBmpPicture(*bytes, &error);
  if (!picture) {
    std::fprintf(stderr, "zukslp: %s: %s\n", in.c_str(), error.c_str());
    return 1;
  }
  // The header stores width and height in 16 bits. This test must stay ahead of the casts below,
  // which would turn a width of 65536 into 0.
  if (picture->width > 0xFFFF || picture->height > 0xFFFF) {
    std::fprintf(stderr, "zukslp: %s: larger than 65535 x 65535\n", in.c_str());
    return 1;
  }
  // The picture's colours in the order met, row after row.
  std::map<uint32_t, uint8_t> index;
  spec.dataWidth = static_cast<uint16_t>(picture->width);
  spec.dataHeight = static_cast<uint16_t>(picture->height);
  spec.data.reserve(size_t{spec.dataWidth} * spec.dataHeight);
  for (int32_t y = 0; y < picture->height; ++y) {
    for (int32_t x = 0; x < picture->width; ++x) {
      const zuk::PaletteEntry e = picture->colourAt(x, y);
      // The top byte stays 0, so pixels are matched by red, green and blue alone: 255, 128, 0
      // becomes 0x00FF8000.
      const uint32_t rgb = (uint32_t{e.red} << 16) | (uint32_t{e.green} << 8) | e.blue;
      auto it = index.find(rgb);
      if (it == index.end()) {
        // Tested before a colour is added, so the 257th distinct colour ends the run and each
        // index handed out fits in a byte, 0 to 255.
        if (spec.colours.size() == zuk::kSlpColourTableSize) {
          std::fprintf(stderr, "zukslp: %s: more than 256 colours\n", in.c_str());
          return 1;
        }
        // The table's size before the push is the new colour's index, so the map entry must be
        // made first. Pixels A B A C give the indices 0 1 0 2 and a table of A, B, C.
        it = index.emplace(rgb, static_cast<uint8_t>(spec.colours.size())).first;
        spec.colours.push_back(rgb);
      }
      spec.data.push_back(it->second);
    }
  }
  // The view falls back to the whole picture. It is not compared with the picture's size, so a
  // larger window is written as given.
  spec.viewWidth = static_cast<uint16_t>(view ? (*view)[0] : picture->width);
  spec.viewHeight = static_cast<uint16_t>(view ? (*view)[1] : picture->height);
  if (spec.transparent) {
    // Packed in the same way as the map's keys, otherwise the lookup would miss colours that are
    // there. A miss is only a warning and the file is still written.
    const uint32_t rgb = (uint32_t{spec.transparentRed} << 16) | (uint32_t{spec.transparentGreen} << 8) |
                         spec.transparentBlue;
    if (!index.count(rgb))
      std::fprintf(stderr, "zukslp: warning: the picture has no pixel of the transparent colour\n");
  }
  // Output starts only after the whole picture has been converted, so an earlier error leaves the
  // output file untouched.
  return zuk::tools::WriteToolOutput("zukslp", out, zuk::slptool::WriteSlp(spec)) ? 0 : 1;
}

int Info(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string path = argv[2];
  // The span below has a fixed length and needs that many bytes behind data(), which is why the
  // same header size is passed to the reader here.
  const auto bytes = zuk::tools::ReadToolInput("zukslp", path, zuk::kSlpHeaderSize);
  if (!bytes) return 1;
  const zuk::SlpHeader h =
      zuk::ParseSlpHeader(std::span<const uint8_t, zuk::kSlpHeaderSize>(bytes->data(), zuk::kSlpHeaderSize));
  // All fields are printed before the header is checked, so a file the engine refuses can still be
  // inspected.
  std::printf("magic: %s\nversion: %u\ndirection: %u\nbits per pixel: %u\npacked: %u\n",
              h.magicOk() ? "scd" : "(not scd)", h.version, h.direction, h.bitsPerPixel, h.packed);
  std::printf("strip: %u x %u\nview: %u x %u\nstep: %u\ninterval: %u (x 10 ms)\n", h.stripWidth, h.stripHeight,
              h.viewWidth, h.viewHeight, h.step, h.interval);
  std::printf("packed size: %u\ndata size: %u\ndata: %u x %u\n", h.packedSize, h.dataSize, h.dataWidth,
              h.dataHeight);
  if (h.transparentGiven())
    std::printf("transparent: %u %u %u\n", h.transparentRed, h.transparentGreen, h.transparentBlue);
  else
    std::printf("transparent: none\n");
  // The expected size is worked out from the header's own fields; set beside the real size, it
  // shows a file that was cut short or has bytes left over.
  std::printf("dest: %d %d\nminimum size: %u x %u\ncolours: %u\nextra: %u\nfile: %zu bytes (expected %llu)\n",
              h.destX, h.destY, h.minWidth, h.minHeight, h.colourCount, h.extra, bytes->size(),
              static_cast<unsigned long long>(zuk::SlpFileSize(h)));
  // A null result means the header is accepted. The last branch takes every reason other than the
  // magic and the version, so a new kind of refusal would get its wording until it has a branch of
  // its own.
  if (const char* refused = zuk::CheckSlpHeader(h, static_cast<int64_t>(bytes->size()))) {
    const char* why = refused == zuk::kMsgStreamLineBadFile      ? "the magic is not \"scd\""
                      : refused == zuk::kMsgStreamLineBadVersion ? "the version is not 0"
                                                                 : "the sizes, the colour count or the packed flag "
                                                                   "do not match the file";
    std::printf("the engine refuses this file: %s\n", why);
    // A refused file gives status 1 even though its fields were listed, so a calling script can
    // use info as a check.
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Both handlers receive the full argument list and count from argv[2]; a further command needs
  // an entry here and its lines in kUsage.
  return zuk::tools::RunToolCommands(argc, argv, kUsage, {{"create", Create}, {"info", Info}});
}
