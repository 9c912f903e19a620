/*
 * Copies a rectangle of 32-bit pixels wherever the matching bit of a 1-bit mask is 0. The clipped
 * run is cut at the mask's byte borders: CopyBits takes the partial bytes at both ends, and a
 * kernel or CopyWholeBytesPlain takes the whole bytes between. The split is the same for each row,
 * so it is worked out once before the loop.
 */
#include "raster/mask_copy.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "raster/clip.h"
#include "raster/cpu.h"
#include "raster/simd.h"

namespace zuk {
namespace {

// Copies those of four pixels whose bits in N (pixel 0 = bit 3) are 0; the
// compiler unrolls each into straight moves.
template <int N>
void CopyNibble(uint8_t* d, const uint8_t* s) {
  if constexpr ((N & 8) == 0) std::memcpy(d, s, 4);
  if constexpr ((N & 4) == 0) std::memcpy(d + 4, s + 4, 4);
  if constexpr ((N & 2) == 0) std::memcpy(d + 8, s + 8, 4);
  if constexpr ((N & 1) == 0) std::memcpy(d + 12, s + 12, 4);
}

using NibbleCopy = void (*)(uint8_t*, const uint8_t*);

template <size_t... I>
constexpr std::array<NibbleCopy, 16> MakeNibbleTable(std::index_sequence<I...>) {
  // Entry N must be CopyNibble<N>, since the nibble itself is the index.
  return {&CopyNibble<static_cast<int>(I)>...};
}
constexpr std::array<NibbleCopy, 16> kNibbleCopy = MakeNibbleTable(std::make_index_sequence<16>{});

void CopyWholeBytesPlain(uint8_t* d, const uint8_t* s, const uint8_t* maskBytes, int bytes) {
  for (int k = 0; k < bytes; ++k, d += 32, s += 32) {
    const uint8_t m = maskBytes[k];
    if (m == 0xFF) continue;
    if (m == 0) {
      std::memcpy(d, s, 32);
      continue;
    }
    // The high nibble covers the left four pixels. For 0xF0 the first call copies nothing and the
    // second copies pixels 4 to 7.
    kNibbleCopy[m >> 4](d, s);
    kNibbleCopy[m & 15](d + 16, s + 16);
  }
}

// Pixels `count` from bit position `first` (0 = most significant) of one mask byte.
void CopyBits(uint8_t* d, const uint8_t* s, uint8_t m, int first, int count) {
  for (int k = 0; k < count; ++k) {
    if (((m >> (7 - first - k)) & 1) == 0) std::memcpy(d + 4 * k, s + 4 * k, 4);
  }
}

}  // namespace

bool CopyThroughMask(TBitmap& dest, int x, int y, const TBitmap& source, const TBitmap* mask,
                     const TRect& sourceRect) {
  // This comes before the format test, so a copy without a mask is not held to the 32-bit rule.
  if (mask == nullptr) {
    dest.CopyRect(detail::MovedTo(x, y, sourceRect), source, sourceRect);
    return true;
  }
  if (dest.PixelFormat() != TPixelFormat::pf32bit || source.PixelFormat() != TPixelFormat::pf32bit ||
      mask->PixelFormat() != TPixelFormat::pf1bit) {
    return false;
  }
  // The mask shares the source's coordinates, so a mask smaller than the source also limits the
  // copy.
  const TRect sourceLimits = detail::ClipTo(source.BoundsRect(), mask->BoundsRect());
  const TRect destRect = detail::MovedTo(x, y, sourceRect);
  const detail::Run r =
      detail::ClipRun({detail::Placed{sourceRect, sourceLimits}, detail::Placed{destRect, dest.BoundsRect()}});
  if (r.empty()) return true;
  const int sx = r.x[0], sy = r.y[0], dx = r.x[1], dy = r.y[1];
  const int w = static_cast<int>(r.w);
  const int phase = sx & 7;
  const int lead = (8 - phase) & 7;
  // Marks a run that starts and ends inside one mask byte, such as sx = 2, w = 3. Its lead would
  // be 6, more than the run holds. Otherwise the parts add up to w: sx = 5, w = 20 gives lead 3,
  // middle 16 and tail 1.
  const bool single = phase > 0 && phase + w < 8;
  const int tail = single ? 0 : (sx + w) & 7;
  const int middle = single ? 0 : w - lead - tail;
  const auto wholeBytes = MmxAvailable() ? Kernels().copyThroughMaskBytes : &CopyWholeBytesPlain;
  for (int j = 0; j < r.h; ++j) {
    const uint8_t* m = mask->ScanLine(sy + j) + (sx >> 3);
    const uint8_t* s = source.ScanLine(sy + j) + sx * 4;
    uint8_t* d = dest.ScanLine(dy + j) + dx * 4;
    if (single) {
      CopyBits(d, s, *m, phase, w);
      continue;
    }
    if (lead > 0) {
      CopyBits(d, s, *m, phase, lead);
      ++m;
      s += 4 * lead;
      d += 4 * lead;
    }
    wholeBytes(d, s, m, middle / 8);
    // When the run ends on a byte border, m[middle / 8] lies past the run's last mask byte, so it
    // is read only for a tail.
    if (tail > 0) CopyBits(d + 4 * middle, s + 4 * middle, m[middle / 8], 0, tail);
  }
  return true;
}

}  // namespace zuk
