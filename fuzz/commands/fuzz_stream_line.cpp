// Loads a fuzzed ".slp" through the stream-line commands into a buffer as
// large as the input, then sets it up in each direction at a few places
// (inside, half off and far off a 16 x 12 target), steps it over more than
// a pass and draws each step: whatever the loader accepts must be drawn
// within the buffer and the target.
#include <algorithm>
#include <cstdint>
#include <span>

#include "base/byte_order.h"
#include "commands/memory_stream_line_files.h"
#include "commands/stream_line_commands.h"
#include "script/script_data.h"
#include "scripthost/quiet_script_hosts.h"

namespace {

// Opcode 70 with immediate operands at 8, 10, ...
int32_t Command(zuk::StreamLineCommands& c, uint8_t sub, std::initializer_list<int16_t> values) {
  uint8_t cmd[24] = {24, 70, 0, 0, 0, sub, 0x7F, 0};
  int at = sub == 8 ? 8 : 10;
  for (const int16_t v : values) {
    zuk::StoreBE16(cmd + at, static_cast<uint16_t>(v));
    at += 2;
  }
  return c.StreamLineCommand(cmd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuk::scripthost::QuietScriptHosts host;
  zuk::MemoryScriptData scripts;
  zuk::ZUKScript script(host.hosts(), scripts);
  zuk::fuzz::MemoryStreamLineFiles files(std::span<const uint8_t>(data, size));
  uint32_t now = 1000;
  zuk::StreamLineCommands commands(script, files, [&now] { return now; });
  commands.AllocStreamLineBuffer(static_cast<int32_t>(std::min<size_t>(size, 1 << 20)));
  if (commands.LoadStreamLineCommand(zuk::PackFileRef::OfKind(zuk::kKindAlphaLine), "fuzz") != 0) return 0;
  zuk::TBitmap target(16, 12, zuk::TPixelFormat::pf32bit);
  Command(commands, 0, {});
  const auto run = [&] {
    for (int i = 0; i < 24; ++i) {
      now += 7 + 13 * static_cast<uint32_t>(i);
      commands.StepRunning(now);
      commands.Draw(target);
    }
  };
  run();
  static constexpr int16_t kPlaces[][2] = {{0, 0}, {-5, -3}, {12, 9}, {-32768, 32767}, {32767, -32768}};
  for (int16_t direction = 0; direction < 4; ++direction) {
    Command(commands, 6, {direction});
    for (const auto& place : kPlaces) {
      Command(commands, 8, {place[0], place[1], 20, 20});
      run();
    }
  }
  Command(commands, 7, {3});
  Command(commands, 9, {0});
  run();
  return 0;
}
