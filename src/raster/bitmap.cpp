/*
 * Holds a picture as rows of packed pixels and reads, writes, fills, converts and stretches it.
 * Work between formats goes through one common form: Decode turns stored bits into a pixel value,
 * EncodeFor turns that into a palette index or packed word, and Store writes it. The zeroed_ flag
 * says that the pixel bytes are known to be all 0 and lets fills and copies skip work; the
 * writable ScanLine clears it. Stride and default palette follow from the format, so the format is
 * set before both.
 */
#include "raster/bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zuk {
namespace {

constexpr RGBQuad kStandard16[16] = {
    {0, 0, 0, 0},       {0, 0, 128, 0},     {0, 128, 0, 0},     {0, 128, 128, 0},
    {128, 0, 0, 0},     {128, 0, 128, 0},   {128, 128, 0, 0},   {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0},     {0, 255, 0, 0},     {0, 255, 255, 0},
    {255, 0, 0, 0},     {255, 0, 255, 0},   {255, 255, 0, 0},   {255, 255, 255, 0},
};

// A format of 0 bits can have a width and height but has stride 0 and no bytes: ScanLine gives
// null, and fills and copies return early.
bool HasPixels(TPixelFormat f) { return BitsOf(f) != 0; }

// The top bits are repeated in the low ones so that the ends of the range stay exact: 31 gives 248
// | 7 = 255, where a plain shift would stop at 248.
uint32_t Expand5(uint32_t c) { return (c << 3) | (c >> 2); }
uint32_t Expand6(uint32_t c) { return (c << 2) | (c >> 4); }

PixelValue FromQuad(const RGBQuad& q) { return MakePixel(q.rgbBlue, q.rgbGreen, q.rgbRed, 0); }

// Checks neither x nor the row, so callers clip first. The leftmost pixel sits in the highest
// bits: at one bit, x = 10 is byte 1 shifted right by 5.
PixelValue Decode(const uint8_t* row, int x, TPixelFormat f, const std::array<RGBQuad, 256>& pal) {
  switch (f) {
    case TPixelFormat::pf1bit: return FromQuad(pal[(row[x >> 3] >> (7 - (x & 7))) & 1]);
    case TPixelFormat::pf4bit: return FromQuad(pal[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]);
    case TPixelFormat::pf8bit: return FromQuad(pal[row[x]]);
    case TPixelFormat::pf15bit: {
      const uint32_t v = row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
      return static_cast<PixelValue>(Expand5(v & 31) | (Expand5((v >> 5) & 31) << 8) | (Expand5((v >> 10) & 31) << 16));
    }
    case TPixelFormat::pf16bit: {
      const uint32_t v = row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
      return static_cast<PixelValue>(Expand5(v & 31) | (Expand6((v >> 5) & 63) << 8) | (Expand5((v >> 11) & 31) << 16));
    }
    case TPixelFormat::pf24bit: return MakePixel(row[3 * x], row[3 * x + 1], row[3 * x + 2], 0);
    case TPixelFormat::pf32bit: {
      uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      return static_cast<PixelValue>(v);
    }
    default: return PixelValue{};
  }
}

// Writes an already encoded value: a palette index for paletted formats, the
// packed word otherwise.
void Store(uint8_t* row, int x, TPixelFormat f, uint32_t encoded) {
  switch (f) {
    case TPixelFormat::pf1bit: {
      const auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<uint8_t>((encoded & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
      break;
    }
    case TPixelFormat::pf4bit: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (encoded & 0xF))
                  : static_cast<uint8_t>((b & 0x0F) | ((encoded & 0xF) << 4));
      break;
    }
    case TPixelFormat::pf8bit: row[x] = static_cast<uint8_t>(encoded); break;
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit:
      row[2 * x] = static_cast<uint8_t>(encoded);
      row[2 * x + 1] = static_cast<uint8_t>(encoded >> 8);
      break;
    case TPixelFormat::pf24bit:
      row[3 * x] = static_cast<uint8_t>(encoded);
      row[3 * x + 1] = static_cast<uint8_t>(encoded >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(encoded >> 16);
      break;
    case TPixelFormat::pf32bit: std::memcpy(row + 4 * x, &encoded, 4); break;
    default: break;
  }
}

bool IsPaletted(TPixelFormat f) {
  return f == TPixelFormat::pf1bit || f == TPixelFormat::pf4bit || f == TPixelFormat::pf8bit;
}

}  // namespace

// Rows are padded to a multiple of 4 bytes: five 24-bit pixels need 15 bytes and get 16. The
// 64-bit sum keeps a large width from overflowing before the rounding.
int StrideFor(int width, TPixelFormat format) {
  const int64_t w = std::max(width, 0);
  int64_t bytes = 0;
  switch (format) {
    case TPixelFormat::pf1bit: bytes = (w + 7) / 8; break;
    case TPixelFormat::pf4bit: bytes = (w + 1) / 2; break;
    case TPixelFormat::pf8bit: bytes = w; break;
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit: bytes = w * 2; break;
    case TPixelFormat::pf24bit: bytes = w * 3; break;
    case TPixelFormat::pf32bit: bytes = w * 4; break;
    default: return 0;
  }
  return static_cast<int>((bytes + 3) & ~int64_t{3});
}

TBitmap::TBitmap(int width, int height, TPixelFormat format) {
  format_ = format;
  SetDefaultPalette();
  SetSize(width, height);
}

TBitmapHandleType TBitmap::HandleType() const {
  return HasPixels(format_) ? TBitmapHandleType::bmDIB : TBitmapHandleType::bmDDB;
}

// Gives null for a row outside the picture. Even a caller that only reads loses the zeroed_
// shortcut through this overload; the const one keeps it.
uint8_t* TBitmap::ScanLine(int row) {
  if (row < 0 || row >= height_ || stride_ == 0) return nullptr;
  // Whoever holds a writable row may change it.
  zeroed_ = false;
  return pixels_.data() + static_cast<size_t>(row) * static_cast<size_t>(stride_);
}

const uint8_t* TBitmap::ScanLine(int row) const {
  if (row < 0 || row >= height_ || stride_ == 0) return nullptr;
  return pixels_.data() + static_cast<size_t>(row) * static_cast<size_t>(stride_);
}

int TBitmap::PaletteSize() const {
  switch (format_) {
    case TPixelFormat::pf1bit: return 2;
    case TPixelFormat::pf4bit: return 16;
    case TPixelFormat::pf8bit: return 256;
    default: return 0;
  }
}

void TBitmap::SetDefaultPalette() {
  palette_.fill(RGBQuad{});
  switch (format_) {
    case TPixelFormat::pf1bit: palette_[1] = RGBQuad{255, 255, 255, 0}; break;
    case TPixelFormat::pf4bit: std::copy(std::begin(kStandard16), std::end(kStandard16), palette_.begin()); break;
    case TPixelFormat::pf8bit:
      for (int i = 0; i < 256; ++i) {
        const auto g = static_cast<uint8_t>(i);
        palette_[i] = RGBQuad{g, g, g, 0};
      }
      break;
    default: break;
  }
}

// Fills the caller's variables and leaves the members alone, so a failed allocation, seen as a
// buffer of the wrong size, does not cost the old picture. Height must not be negative.
bool TBitmap::Reallocate(int width, int height, TPixelFormat format, ZeroedBuffer& pixels,
                         int& stride) const {
  stride = StrideFor(width, format);
  const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
  pixels = ZeroedBuffer(size);
  return pixels.size() == size;
}

// Keeps the top left part that the old and new sizes share and clears the rest. Negative sides
// count as 0. On false the bitmap is as it was, because the members change only after the
// allocation has succeeded.
bool TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width > kMaxSide || height > kMaxSide) return false;
  if (width == width_ && height == height_) return true;
  ZeroedBuffer pixels;
  int stride = 0;
  if (!Reallocate(width, height, format_, pixels, stride)) return false;
  const int rows = std::min(height, height_);
  const int bytes = std::min(stride, stride_);
  // Content that is all 0 is not copied: the new pixels are 0 already, and
  // their pages stay untouched.
  const bool keep = rows > 0 && bytes > 0 && !zeroed_;
  for (int r = 0; keep && r < rows; ++r) {
    std::memcpy(pixels.data() + static_cast<size_t>(r) * stride, ScanLine(r), static_cast<size_t>(bytes));
  }
  // Bits of a partly kept byte beyond the old width must read as 0.
  if (keep && width > width_ && width_ > 0) {
    // The copy above moves stride bytes, padding included. An 8-bit row 5 wide has a stride of 8,
    // so growing it to 7 would bring padding bytes 5 and 6 into view with whatever they held.
    for (int r = 0; r < rows; ++r) {
      uint8_t* row = pixels.data() + static_cast<size_t>(r) * stride;
      for (int x = width_; x < width; ++x) Store(row, x, format_, 0);
    }
  }
  pixels_ = std::move(pixels);
  zeroed_ = !keep;
  stride_ = stride;
  width_ = width;
  height_ = height;
  return true;
}

// Takes the entry with the smallest squared distance over blue, green and red; on a tie the lowest
// index wins. The largest distance, 3 * 255 * 255 = 195075, is below the starting value. Without a
// palette the result is 0.
uint8_t TBitmap::NearestIndex(PixelValue value) const {
  const auto v = static_cast<uint32_t>(value);
  const int b = v & 0xFF, g = (v >> 8) & 0xFF, r = (v >> 16) & 0xFF;
  int best = 0;
  int bestDistance = 1 << 30;
  const int n = PaletteSize();
  for (int i = 0; i < n; ++i) {
    const int db = palette_[i].rgbBlue - b, dg = palette_[i].rgbGreen - g, dr = palette_[i].rgbRed - r;
    const int d = db * db + dg * dg + dr * dr;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return static_cast<uint8_t>(best);
}

namespace {

// Low bits are dropped, not rounded: a red of 200 becomes 25 in five bits and reads back as 206.
// paletteIndex counts only for paletted formats, so callers pass 0 for the rest and save the
// search.
uint32_t EncodeFor(TPixelFormat f, PixelValue value, uint8_t paletteIndex) {
  const auto v = static_cast<uint32_t>(value);
  const uint32_t b = v & 0xFF, g = (v >> 8) & 0xFF, r = (v >> 16) & 0xFF;
  switch (f) {
    case TPixelFormat::pf1bit:
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf8bit: return paletteIndex;
    case TPixelFormat::pf15bit: return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case TPixelFormat::pf16bit: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    default: return v;
  }
}

}  // namespace

// A point outside gives the zero pixel, which cannot be told from a stored black one.
PixelValue TBitmap::GetPixel(int x, int y) const {
  const uint8_t* row = ScanLine(y);
  if (row == nullptr || x < 0 || x >= width_) return PixelValue{};
  return Decode(row, x, format_, palette_);
}

void TBitmap::SetPixel(int x, int y, PixelValue value) {
  uint8_t* row = ScanLine(y);
  if (row == nullptr || x < 0 || x >= width_) return;
  Store(row, x, format_, EncodeFor(format_, value, IsPaletted(format_) ? NearestIndex(value) : 0));
}

// Builds the converted picture beside the old one and moves it in at the end, so false leaves this
// bitmap unchanged. The result has the new format's default palette: pure red turned into 8 bits
// lands on index 85, the nearest grey. Asking for the present format keeps a custom palette.
bool TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return true;
  TBitmap converted;
  converted.format_ = format;
  converted.SetDefaultPalette();
  if (!converted.SetSize(width_, height_)) return false;
  if (HasPixels(format) && HasPixels(format_)) {
    const bool paletted = IsPaletted(format);
    for (int y = 0; y < height_; ++y) {
      const uint8_t* src = ScanLine(y);
      uint8_t* dst = converted.ScanLine(y);
      PixelValue last{};
      // Encoded up front so that a row beginning with this value finds a valid code. A run of one
      // colour then costs a single palette search instead of one for each pixel.
      uint32_t lastEncoded = EncodeFor(format, last, paletted ? converted.NearestIndex(last) : 0);
      for (int x = 0; x < width_; ++x) {
        const PixelValue p = Decode(src, x, format_, palette_);
        if (p != last) {
          last = p;
          lastEncoded = EncodeFor(format, p, paletted ? converted.NearestIndex(p) : 0);
        }
        Store(dst, x, format, lastEncoded);
      }
    }
  }
  *this = std::move(converted);
  return true;
}

void TBitmap::FillRect(const TRect& rect, TColor colour) {
  const int left = std::max(rect.Left, 0), top = std::max(rect.Top, 0);
  const int right = std::min(rect.Right, width_), bottom = std::min(rect.Bottom, height_);
  if (left >= right || top >= bottom || !HasPixels(format_)) return;
  const PixelValue p = ColorToPixel(colour);
  const uint32_t encoded = EncodeFor(format_, p, IsPaletted(format_) ? NearestIndex(p) : 0);
  // Filling 0 bytes into a picture that is all 0 changes nothing.
  if (encoded == 0 && zeroed_) return;
  if (format_ == TPixelFormat::pf32bit || format_ == TPixelFormat::pf8bit) {
    // Whole rows of whole pixels: one fill each.
    for (int y = top; y < bottom; ++y) {
      uint8_t* row = ScanLine(y);
      if (format_ == TPixelFormat::pf8bit) {
        std::memset(row + left, static_cast<int>(encoded & 0xFF), static_cast<size_t>(right - left));
      } else {
        uint8_t* p = row + size_t(left) * 4;
        for (int x = left; x < right; ++x, p += 4) std::memcpy(p, &encoded, 4);
      }
    }
    return;
  }
  // At 1 and 4 bits neighbours share a byte, so pixels at the edges of the rectangle need Store's
  // masking.
  for (int y = top; y < bottom; ++y) {
    uint8_t* row = ScanLine(y);
    for (int x = left; x < right; ++x) Store(row, x, format_, encoded);
  }
}

// Stretches sourceRect onto destRect by picking single source pixels, without blending. Only the
// destination is clipped up front; clipping the source rectangle as well would change the scale,
// so source positions are tested after the mapping, and those outside leave the destination as it
// was. Empty or reversed rectangles do nothing.
void TBitmap::CopyRect(const TRect& destRect, const TBitmap& source, const TRect& sourceRect) {
  if (&source == this) {
    // Reading from a copy keeps overlapping rectangles from picking up pixels already written.
    const TBitmap copy = source;
    CopyRect(destRect, copy, sourceRect);
    return;
  }
  if (!HasPixels(format_) || !HasPixels(source.format_)) return;
  const int64_t dw = int64_t{destRect.Right} - destRect.Left, dh = int64_t{destRect.Bottom} - destRect.Top;
  const int64_t sw = int64_t{sourceRect.Right} - sourceRect.Left, sh = int64_t{sourceRect.Bottom} - sourceRect.Top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  const int64_t x0 = std::max<int64_t>(destRect.Left, 0), x1 = std::min<int64_t>(destRect.Right, width_);
  const int64_t y0 = std::max<int64_t>(destRect.Top, 0), y1 = std::min<int64_t>(destRect.Bottom, height_);
  if (x0 >= x1 || y0 >= y1) return;
  // 0 bytes moved over 0 bytes: nothing changes (a byte copy, no palette)...
  if (zeroed_ && source.zeroed_ && format_ == source.format_ &&
      (format_ == TPixelFormat::pf32bit || (dw == sw && dh == sh && BitsOf(format_) >= 8)))
    return;
  // ...nor when the colour of a 0 source pixel is stored as 0 here (a mask
  // copied into a fresh mask of the same palette).
  if (zeroed_ && source.zeroed_) {
    // One pixel of 0 bits stands for the whole source; 8 bytes are enough for the widest format.
    static constexpr uint8_t kZeroPixel[8] = {};
    const PixelValue p = Decode(kZeroPixel, 0, source.format_, source.palette_);
    if (EncodeFor(format_, p, IsPaletted(format_) ? NearestIndex(p) : 0) == 0) return;
  }
  // Rectangles from scripts may span the whole int range: 128-bit products.
  auto sourceColumn = [&](int64_t x) {
    // From 2 columns to 4, destination columns 0 to 3 take source columns 0, 0, 1, 1. x is never
    // left of destRect.Left here, so the division rounds down.
    return sourceRect.Left + static_cast<int64_t>(static_cast<__int128>(x - destRect.Left) * sw / dw);
  };
  auto sourceRow = [&](int64_t y) {
    return sourceRect.Top + static_cast<int64_t>(static_cast<__int128>(y - destRect.Top) * sh / dh);
  };

  // 8-bit indexes are moved as they stand, while the general path below matches colours between
  // the two palettes.
  if (dw == sw && dh == sh && format_ == source.format_ && BitsOf(format_) >= 8) {
    // Same size and format: whole rows of the overlap in one move each.
    const int64_t cx0 = std::max(x0, destRect.Left - int64_t{sourceRect.Left});
    const int64_t cx1 = std::min(x1, destRect.Left + (int64_t{source.width_} - sourceRect.Left));
    if (cx0 >= cx1) return;
    // 15 / 8 would give 1, but such a pixel fills two bytes.
    const int bpp = BitsOf(format_) == 15 ? 2 : BitsOf(format_) / 8;
    for (int64_t y = y0; y < y1; ++y) {
      const int64_t sy = sourceRow(y);
      if (sy < 0 || sy >= source.height_) continue;
      uint8_t* to = ScanLine(static_cast<int>(y)) + cx0 * bpp;
      const size_t n = static_cast<size_t>((cx1 - cx0) * bpp);
      // A source known to be 0 is not read: its pages may never have been
      // touched (a stage picture nobody has drawn on yet).
      if (source.zeroed_) std::memset(to, 0, n);
      else std::memmove(to, source.ScanLine(static_cast<int>(sy)) + sourceColumn(cx0) * bpp, n);
    }
    return;
  }
  if (format_ == TPixelFormat::pf32bit && source.format_ == TPixelFormat::pf32bit) {
    // Stretched 32-bit copy: the source column of every destination column
    // worked out once (-1 where it falls outside the source); rows of the
    // same width move whole.
    const bool sameWidth = dw == sw;
    std::vector<int32_t> columns;
    int64_t cx0 = x0, cx1 = x1;
    if (sameWidth) {
      cx0 = std::max(x0, destRect.Left - int64_t{sourceRect.Left});
      cx1 = std::min(x1, destRect.Left + (int64_t{source.width_} - sourceRect.Left));
      if (cx0 >= cx1) return;
    } else {
      // Saves a 128-bit division for each pixel of each row. The table starts at x0, so dst has to
      // start there too.
      columns.resize(static_cast<size_t>(x1 - x0));
      for (int64_t x = x0; x < x1; ++x) {
        const int64_t sx = sourceColumn(x);
        columns[static_cast<size_t>(x - x0)] = sx < 0 || sx >= source.width_ ? -1 : static_cast<int32_t>(sx);
      }
    }
    for (int64_t y = y0; y < y1; ++y) {
      const int64_t sy = sourceRow(y);
      if (sy < 0 || sy >= source.height_) continue;
      const uint8_t* src = source.ScanLine(static_cast<int>(sy));
      uint8_t* dst = ScanLine(static_cast<int>(y));
      if (sameWidth) {
        if (source.zeroed_) std::memset(dst + cx0 * 4, 0, static_cast<size_t>((cx1 - cx0) * 4));
        else std::memcpy(dst + cx0 * 4, src + sourceColumn(cx0) * 4, static_cast<size_t>((cx1 - cx0) * 4));
        continue;
      }
      dst += x0 * 4;
      for (const int32_t sx : columns) {
        if (sx >= 0) std::memcpy(dst, src + size_t(sx) * 4, 4);
        dst += 4;
      }
    }
    return;
  }
  // Left over are mixed formats, 1-bit and 4-bit pictures and stretched copies below 32 bits; each
  // pixel is decoded and encoded again.
  const bool paletted = IsPaletted(format_);
  for (int64_t y = y0; y < y1; ++y) {
    const int64_t sy = sourceRow(y);
    if (sy < 0 || sy >= source.height_) continue;
    const uint8_t* src = source.ScanLine(static_cast<int>(sy));
    uint8_t* dst = ScanLine(static_cast<int>(y));
    for (int64_t x = x0; x < x1; ++x) {
      const int64_t sx = sourceColumn(x);
      if (sx < 0 || sx >= source.width_) continue;
      const PixelValue p = Decode(src, static_cast<int>(sx), source.format_, source.palette_);
      Store(dst, static_cast<int>(x), format_, EncodeFor(format_, p, paletted ? NearestIndex(p) : 0));
    }
  }
}

void TBitmap::Draw(int x, int y, const TBitmap& source) {
  CopyRect(Bounds(x, y, source.width_, source.height_), source, source.BoundsRect());
}

// Gives a 1-bit picture with 1 where the colour matches. The decoded colour is compared, so the
// key must be one the format can hold: in 15 bits a blue of 128 never matches, as the values
// around it read back as 123 and 132.
TBitmap TBitmap::MaskFromColor(TColor transparent) const {
  TBitmap mask(width_, height_, TPixelFormat::pf1bit);
  if (!HasPixels(format_) || mask.Empty()) return mask;
  const auto key = static_cast<uint32_t>(ColorToPixel(transparent));
  for (int y = 0; y < height_; ++y) {
    const uint8_t* src = ScanLine(y);
    uint8_t* dst = mask.ScanLine(y);
    for (int x = 0; x < width_; ++x) {
      // The fourth byte of a 32-bit pixel is dropped so that it cannot hide a match.
      const uint32_t c = static_cast<uint32_t>(Decode(src, x, format_, palette_)) & 0xFFFFFF;
      if (c == key) dst[x >> 3] = static_cast<uint8_t>(dst[x >> 3] | (0x80 >> (x & 7)));
    }
  }
  return mask;
}

}  // namespace zuk
