// The gradient-band wipes of family 16: the glow band and the wave-light
// band, and the wave-light textures they draw their edge from.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "raster/composite.h"
#include "raster/mask_copy.h"
#include "raster/mosaic.h"
#include "stage/stage.h"

namespace zuk {

const std::array<uint8_t, 64> kGlowBandProfile = {
    0,  0,  0,  1,  1,  0,  2,  2,  1,  2,  2,  2,  2,   2,   2,   3,   4,   5,   5,   6,   8,   7,
    8,  10, 13, 13, 17, 18, 18, 22, 22, 25, 28, 29, 33,  37,  39,  42,  44,  49,  51,  55,  61,  64,
    69, 77, 81, 92, 101, 112, 129, 149, 183, 212, 166, 153, 200, 255, 255, 169, 141, 113, 81, 51};

TBitmap WaveLightTexture(int n) {
  constexpr int kSide = 64;
  constexpr double kPi = 3.14159265358979323846;
  // Row brightness: a smooth rise to the peak between rows 19 and 20, a
  // longer fall to black at row 63.
  auto brightness = [&](int r) {
    if (r < 20) return 4.0 + 183.0 * 0.5 * (1.0 - std::cos(kPi * r / 19.5));
    return 187.0 * 0.5 * (1.0 + std::cos(kPi * (r - 19.5) / 43.5));
  };
  // Streaks along the row: whole waves over the 64 columns, so each row's
  // average stays its brightness; their phase drifts from row to row.
  TBitmap base(kSide, kSide, TPixelFormat::pf8bit);
  for (int r = 0; r < kSide; ++r) {
    uint8_t* row = base.ScanLine(r);
    for (int x = 0; x < kSide; ++x) {
      const double s = 0.6 * std::sin(2 * kPi * (3 * x + 0.7 * r) / kSide) +
                       0.4 * std::sin(2 * kPi * (7 * x - 0.4 * r) / kSide + 1.0);
      row[x] = static_cast<uint8_t>(std::clamp(std::lround(brightness(r) * (1.0 + 0.36 * s)), 0L, 255L));
    }
  }
  TBitmap out(kSide, kSide, TPixelFormat::pf8bit);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      int sx = x, sy = y;
      switch (n & 3) {
        case 1: sy = kSide - 1 - y; break;
        case 2: sx = y; sy = x; break;
        case 3: sx = y; sy = kSide - 1 - x; break;
        default: break;
      }
      out.ScanLine(y)[x] = base.ScanLine(sy)[sx];
    }
  return out;
}

bool Stage::GlowBandWipe(const TransitionCall& c, int direction, bool changedOnly) {
  return BandGlowWipe(c, direction, changedOnly, false);
}

bool Stage::WaveLightBandWipe(const TransitionCall& c, int direction, bool changedOnly) {
  return BandGlowWipe(c, direction, changedOnly, true);
}

bool Stage::BandGlowWipe(const TransitionCall& c, int direction, bool changedOnly, bool waveLight) {
  const int w = c.dest.Width(), h = c.dest.Height();
  if (direction < 0 || direction > 3 || w <= 0 || h <= 0) {
    PresentFinal(c);
    return true;
  }
  const bool rows = direction <= 1;
  const bool fromFar = direction == 0 || direction == 2;  // the new picture enters at the bottom or the right
  const int length = rows ? h : w, across = rows ? w : h;
  const int stepTime = std::max(c.timing.stepTime, 1);
  const int steps = std::clamp(c.timing.stepValue, 4, 32);
  const int advance = 64 / steps;
  constexpr int kBand = 128, kZone = 64;
  // The ramp, one line per band position: grey 0 keeps the old picture,
  // 255 shows the new one.
  TBitmap ramp(rows ? across : kBand, rows ? kBand : across, TPixelFormat::pf8bit);
  for (int k = 0; k < kBand; ++k) {
    int g;
    if (fromFar) g = k < kBand - advance ? k * 256 / (kBand - advance) : 255;
    else g = k < advance ? 255 : 255 - (k - advance) * 256 / (kBand - advance);
    const auto v = static_cast<uint8_t>(std::clamp(g, 0, 255));
    if (rows) std::memset(ramp.ScanLine(k), v, static_cast<size_t>(across));
    else
      for (int y = 0; y < across; ++y) ramp.ScanLine(y)[k] = v;
  }
  // The wave light's texture laid end to end across the stage.
  TBitmap strip;
  if (waveLight) {
    const TBitmap tile = WaveLightTexture(direction);
    strip = TBitmap(rows ? across : kZone, rows ? kZone : across, TPixelFormat::pf8bit);
    for (int y = 0; y < strip.Height(); ++y)
      for (int x = 0; x < strip.Width(); ++x) strip.ScanLine(y)[x] = tile.ScanLine(y % kZone)[x % kZone];
  }
  std::optional<TBitmap> equal;
  if (changedOnly) equal = BuildEqualPixelMask(c.oldPicture, c.dest, c.newPicture, c.dest);
  const TColor edge = static_cast<TColor>(static_cast<uint32_t>(switches_.wipeEdgeColour) & 0xFFFFFF);
  // Lines [a, b) along the motion, across the whole stage (area coordinates).
  auto lines = [&](int a, int b) {
    return rows ? TRect{0, a, across, b} : TRect{a, 0, b, across};
  };
  auto at = [&](const TRect& r) { return TRect{c.dest.Left + r.Left, c.dest.Top + r.Top, c.dest.Left + r.Right,
                                               c.dest.Top + r.Bottom}; };
  for (int p = fromFar ? advance : advance - kBand; fromFar ? p < length - advance + kBand : p < length - advance;
       p += advance) {
    const int m = fromFar ? length - p : p;
    const int b0 = std::max(m, 0), b1 = std::min(m + kBand, length);
    if (b0 >= b1) continue;
    const uint32_t deadline = services_.Now() + static_cast<uint32_t>(stepTime);
    const TRect band = lines(b0, b1);
    bm_.work.CopyRect(band, c.oldPicture, at(band));
    const TRect rampRect = rows ? TRect{0, b0 - m, across, b1 - m} : TRect{b0 - m, 0, b1 - m, across};
    const bool blended = BlendByGreyMask(bm_.work, band, c.newPicture, at(band), ramp, rampRect);
    // The edge trails the band's middle on the new picture's side.
    const int zoneStart = fromFar ? m - advance + kZone : m + advance;
    const int z0 = std::clamp(zoneStart, 0, length), z1 = std::clamp(zoneStart + kZone, 0, length);
    if (waveLight) {
      if (z0 < z1) {
        const TRect zone = lines(z0, z1);
        const TRect texture = rows ? TRect{0, z0 - zoneStart, across, z1 - zoneStart}
                                   : TRect{z0 - zoneStart, 0, z1 - zoneStart, across};
        TintThroughMask(bm_.work, zone, edge, texture, strip);
      }
    } else {
      for (int z = z0; z < z1; ++z) {
        // Index 0 at the zone's new-picture end.
        const int index = fromFar ? zoneStart + kZone - 1 - z : z - zoneStart;
        FillAlpha(bm_.work, lines(z, z + 1), edge, Opacity(kGlowBandProfile[static_cast<size_t>(index)]));
      }
    }
    if (!blended) continue;
    const TRect shown = at(band);
    if (equal) CopyThroughMask(c.stage, shown.Left, shown.Top, bm_.work, &*equal, band);
    else c.stage.CopyRect(shown, bm_.work, band);
    if (PresentStageWait(false, shown, deadline)) break;
  }
  PresentFinal(c);
  return true;
}

}  // namespace zuk
