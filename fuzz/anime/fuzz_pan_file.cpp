// Parses arbitrary bytes as a part animation; what the reader accepts is
// then played through every part and drawn, clipped at both edges, so any
// offset it trusted wrongly reads outside the input.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "commands/frame_animation.h"
#include "commands/pan_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  zuk::PanData pan;
  if (!zuk::ParsePanData(bytes, pan)) return 0;
  if (pan.parts.empty()) std::abort();
  uint32_t now = 0;
  zuk::oFrameAnimation player([&now] { return now; }, zuk::Extent{64, 48}, [] { return 7; });
  zuk::TBitmap target(64, 48, zuk::TPixelFormat::pf32bit);
  player.target = &target;
  const int32_t places[][2] = {{-3, -2}, {zuk::kAnimePosBaseAndPart, zuk::kAnimePosBase}, {60, 45}};
  for (const auto& place : places) {
    const int slot = player.StartAnimeSlot(0, pan, bytes, place[0], place[1], true);
    if (slot < 0) std::abort();
    player.slots[static_cast<size_t>(slot)].playing = 1;
  }
  player.running = 1;
  for (size_t part = 0; part < pan.parts.size() && part < 8; ++part) {
    for (int slot = 0; slot < 3; ++slot) player.SelectAnimePart(slot, static_cast<int>(part), 5, false);
    for (int step = 0; step < 4; ++step) {
      now += 70 + step * 300;
      player.TickFrameAnimation();
      player.DrawPartAnimes(target.BoundsRect());
    }
  }
  return 0;
}
