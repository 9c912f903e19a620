// Plays arbitrary bytes as a telop strip (".tsf") on a clock the target
// moves: started in a window of each shape the player clamps to, ticked to
// its end with a long pause in between (the jump through the index), each
// frame drawn with its mask, then halted or finished part-way, so every
// block the header and the index name is read, unpacked and copied into
// the ring.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "telop/memory_telop_host.h"
#include "text/telop_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuk::fuzz::MemoryTelopHost host(std::span<const uint8_t>(data, size));
  zuk::TBitmap ring(1, 1, zuk::TPixelFormat::pf32bit), mask(1, 1, zuk::TPixelFormat::pf8bit);
  zuk::TBitmap target(48, 32, zuk::TPixelFormat::pf32bit), targetMask(48, 32, zuk::TPixelFormat::pf8bit);
  zuk::TelopPlayer player(host, ring, mask);
  struct Start {
    zuk::TelopStartValues values;
    int stop;  // 0 play to the end, 1 halt, 2 finish
  };
  const Start starts[] = {
      {{2, 0, 3, 4, 20, 12}, 0},
      {{1, 30001, 50, 40, 65535, 65535}, 1},
      {{3, 7, 40, 2, 30, 30}, 2},
  };
  for (const Start& s : starts) {
    if (!player.StartTelop({}, "strip", s.values)) continue;
    for (int tick = 0; tick < 400 && player.running(); ++tick) {
      host.now += tick == 3 ? 150 : 11;
      player.TelopTick(nullptr);
      player.DrawTelop(&target, host.layerBDest, &targetMask);
      if (tick == 5 && s.stop == 1) player.HaltTelop();
      if (tick == 5 && s.stop == 2) player.FinishTelop();
    }
    if (player.running()) std::abort();  // 300 ms at most: every strip has ended
  }
  return 0;
}
