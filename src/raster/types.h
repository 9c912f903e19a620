// Small value types shared by every drawing path: rectangles, colours, pixel
// formats and the strong argument types of the pixel routines. The argument
// types exist so that a call that swaps two arguments of the same kind (an
// opacity and a threshold, a width and a height) does not compile.
#pragma once

#include <cstdint>

namespace zuk {

// A rectangle in pixels; Right and Bottom are exclusive. Nothing keeps it
// normalised: an inverted rectangle is simply empty.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// (left, top, right, bottom).
constexpr TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }
// (left, top, width, height).
constexpr TRect Bounds(int left, int top, int width, int height) {
  return TRect{left, top, left + width, top + height};
}

// A width and a height, in that order, where a routine takes both.
struct Extent {
  int Width = 0;
  int Height = 0;
  friend constexpr bool operator==(const Extent&, const Extent&) = default;
};

// A Windows colour value: red in bits 0-7, green 8-15, blue 16-23; bits 24-31
// carry an alpha where an operation says so.
enum class TColor : uint32_t {};

constexpr TColor RGBColor(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<TColor>(uint32_t{red} | (uint32_t{green} << 8) | (uint32_t{blue} << 16));
}
constexpr uint8_t RedOf(TColor c) { return static_cast<uint8_t>(static_cast<uint32_t>(c)); }
constexpr uint8_t GreenOf(TColor c) { return static_cast<uint8_t>(static_cast<uint32_t>(c) >> 8); }
constexpr uint8_t BlueOf(TColor c) { return static_cast<uint8_t>(static_cast<uint32_t>(c) >> 16); }

// A 32-bit pixel as it lies in memory read as a little-endian word: blue in
// bits 0-7, green 8-15, red 16-23, alpha 24-31.
enum class PixelValue : uint32_t {};

constexpr PixelValue MakePixel(uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha) {
  return static_cast<PixelValue>(uint32_t{blue} | (uint32_t{green} << 8) | (uint32_t{red} << 16) |
                                 (uint32_t{alpha} << 24));
}
// The colour as a pixel: red and blue exchanged, alpha 0.
constexpr PixelValue ColorToPixel(TColor c) { return MakePixel(BlueOf(c), GreenOf(c), RedOf(c), 0); }

// Pixel formats by their codes. pfDevice and pfCustom name bitmaps whose
// pixels cannot be reached; the pixel routines refuse them.
enum class TPixelFormat : uint8_t {
  pfDevice = 0,
  pf1bit = 1,
  pf4bit = 2,
  pf8bit = 3,
  pf15bit = 4,
  pf16bit = 5,
  pf24bit = 6,
  pf32bit = 7,
  pfCustom = 8,
};

// Bits per pixel of a format; 0 for pfDevice and pfCustom.
constexpr int BitsOf(TPixelFormat f) {
  switch (f) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    case TPixelFormat::pf15bit: return 15;
    case TPixelFormat::pf16bit: return 16;
    case TPixelFormat::pf24bit: return 24;
    case TPixelFormat::pf32bit: return 32;
    default: return 0;
  }
}

// One palette entry, in memory order.
struct RGBQuad {
  uint8_t rgbBlue = 0;
  uint8_t rgbGreen = 0;
  uint8_t rgbRed = 0;
  uint8_t rgbReserved = 0;
  friend constexpr bool operator==(const RGBQuad&, const RGBQuad&) = default;
};
static_assert(sizeof(RGBQuad) == 4);

// The opacity of a blend or a fill: 0 leaves the target, 255 replaces it.
struct Opacity {
  uint8_t Value = 0;
  constexpr explicit Opacity(uint8_t v) : Value(v) {}
};

// The least value a threshold test accepts.
struct Threshold {
  uint8_t Value = 0;
  constexpr explicit Threshold(uint8_t v) : Value(v) {}
};

// Multipliers of the colour filters, 256 leaving a channel unchanged.
struct FilterFactors {
  int Red = 256;
  int Green = 256;
  int Blue = 256;
};

// Whether a colour filter mixes the plain channel average into its grey.
enum class FilterMix : uint8_t { Plain, Mixed };

// Which weight table a source-alpha blend uses: the weights themselves, or
// their complements (the source's alpha read as transparency).
enum class AlphaWeights : uint8_t { Normal, Inverted };

// Whether a mask or grey bitmap is widened to whole mask bytes.
enum class MaskPad : uint8_t { None, ToByte };

}  // namespace zuk
