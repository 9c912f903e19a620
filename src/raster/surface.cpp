/*
 * Keeps the surface record consistent while its row table and pixel buffer are replaced. A surface
 * is filled either with memory of its own or with pointers into a bitmap's scan lines. Both paths
 * first give up what the record held, then store the format, then derive palette and stride, and
 * open the range firstRow..lastRow at the end. Until then the range is empty and SurfaceUsable
 * refuses the surface, so a half-built one is not drawn on.
 */
#include "raster/surface.h"

#include <algorithm>
#include <new>

#include "raster/bitmap.h"

namespace zuk {
namespace {

// The kind must match how the block was made: the table is an array of pointers, the buffer an
// array of bytes, and delete[] needs the same type as new[]. The callback is used only when the
// flag and the pointer are both set.
void FreeBlock(DirectBmpControl& s, void* block, int kind) {
  if (block == nullptr) return;
  if (s.customRelease && s.releaseCallback != nullptr) {
    s.releaseCallback(block, kind, s.userWord);
  } else if (kind == 0) {
    delete[] static_cast<uint8_t**>(block);
  } else {
    delete[] static_cast<uint8_t*>(block);
  }
}

void FreeRowTable(DirectBmpControl& s) {
  FreeBlock(s, s.rows, 0);
  s.rows = nullptr;
  s.rowTableCapacity = 0;
}

// Rounds partial bytes up, so 9 one-bit pixels take (9 + 7) / 8 = 2 bytes. 15 bits shares the
// 16-bit case because width * 15 / 8 would come out too short.
int RowBytes(const DirectBmpControl& s) {
  const int64_t w = s.width;
  switch (s.bitsPerPixel) {
    case 1: return static_cast<int>((w + 7) / 8);
    case 4: return static_cast<int>((w + 1) / 2);
    case 15:
    case 16: return static_cast<int>(w * 2);
    default: return static_cast<int>(w * s.bitsPerPixel / 8);
  }
}

}  // namespace

void DefaultSurfaceFree(void* block, int kind, int32_t) {
  if (block == nullptr) return;
  if (kind == 0) {
    delete[] static_cast<uint8_t**>(block);
  } else {
    delete[] static_cast<uint8_t*>(block);
  }
}

// Overwrites the pointers without freeing them, so a surface that holds memory must go through
// SurfaceRelease first.
void SurfaceInit(DirectBmpControl& s) {
  s.rows = nullptr;
  s.pixelBuffer = nullptr;
  s.attachedBitmap = nullptr;
  s.paletteEntries = 0;
  s.rowTableCapacity = 0;
  s.ownsRowTable = true;
  s.customRelease = false;
  s.releaseCallback = DefaultSurfaceReleaser;
  s.userWord = 0;
  s.palette.fill(RGBQuad{});
  s.alignMask = 3;
  s.firstRow = 0;
  s.lastRow = 0;
}

void SurfaceRelease(DirectBmpControl& s) {
  // A borrowed table is only forgotten below; its owner frees it. Nulling both pointers is what
  // makes a second call do nothing.
  if (s.ownsRowTable) FreeRowTable(s);
  FreeBlock(s, s.pixelBuffer, 1);
  s.pixelBuffer = nullptr;
  s.rows = nullptr;
  s.firstRow = s.lastRow = 0;
}

void SurfaceDeleteHandle(DirectBmpControl& s) { s.gdiHandle = nullptr; }

bool SurfaceSetFormat(DirectBmpControl& s, int width, int height, TPixelFormat format, int capacity,
                      uint8_t** rowTable) {
  // The old table is replaced, not freed, and it is stored even when the format is then refused.
  // Callers therefore release the old one before and deal with the new one after a false return.
  s.rows = rowTable;
  s.rowTableCapacity = capacity;
  s.width = width;
  s.height = height;
  s.bounds = TRect{0, 0, width, height};
  s.paletteEntries = 0;
  struct Shape {
    uint8_t bits, shift;
    uint32_t mask;
  };
  Shape shape{0, 0, 0};
  switch (format) {
    case TPixelFormat::pf1bit: shape = {1, 3, 0x1}; break;
    case TPixelFormat::pf4bit: shape = {4, 1, 0xF}; break;
    case TPixelFormat::pf8bit: shape = {8, 0, 0xFF}; break;
    case TPixelFormat::pf15bit: shape = {15, 2, 0x7FFF}; break;
    case TPixelFormat::pf16bit: shape = {16, 2, 0xFFFF}; break;
    case TPixelFormat::pf24bit: shape = {24, 3, 0xFFFFFF}; break;
    case TPixelFormat::pf32bit: shape = {32, 4, 0xFFFFFFFF}; break;
    default: break;
  }
  s.bitsPerPixel = shape.bits;
  s.pixelShift = shape.shift;
  s.pixelMask = shape.mask;
  if (shape.bits == 0) {
    s.bytesPerPixel = 0;
    s.pixelsPerByte = 0;
    return false;
  }
  s.pixelsPerByte = static_cast<uint8_t>(shape.bits < 8 ? 8 / shape.bits : 1);
  // 15 bits needs its own case, as 15 / 8 would give 1 byte instead of 2.
  s.bytesPerPixel = static_cast<uint8_t>(shape.bits < 8 ? 1 : shape.bits == 15 ? 2 : shape.bits / 8);
  return true;
}

void SurfaceSetDefaultPalette(DirectBmpControl& s) {
  if (s.bitsPerPixel > 0 && s.bitsPerPixel <= 8) {
    s.paletteEntries = 1 << s.bitsPerPixel;
    for (int i = 0; i < s.paletteEntries; ++i) {
      uint8_t g = 0;
      if (s.bitsPerPixel == 1) g = i ? 255 : 0;
      else if (s.bitsPerPixel == 4) g = static_cast<uint8_t>(i == 15 ? 255 : i * 16);
      else g = static_cast<uint8_t>(i);
      s.palette[i].rgbBlue = s.palette[i].rgbGreen = s.palette[i].rgbRed = g;
    }
  }
  // Needed at every depth, not only for palettes. Rounding works because alignMask is a power of
  // two less one: 5 pixels of 24 bits are 15 bytes, and (15 + 3) & ~3 = 16.
  s.stride = (RowBytes(s) + s.alignMask) & ~s.alignMask;
}

void SurfaceSetBuffer(DirectBmpControl& s, uint8_t* buffer) {
  // The old buffer goes first, so passing the current buffer again would leave the surface
  // pointing at freed memory.
  FreeBlock(s, s.pixelBuffer, 1);
  s.pixelBuffer = buffer;
}

bool SurfaceAllocate(DirectBmpControl& s, int width, int height, TPixelFormat format) {
  SurfaceSetBuffer(s, nullptr);
  s.attachedBitmap = nullptr;
  if (s.ownsRowTable) FreeRowTable(s);
  s.rows = nullptr;
  s.ownsRowTable = true;
  s.firstRow = s.lastRow = 0;
  if (width < 0 || height < 0 || width > TBitmap::kMaxSide || height > TBitmap::kMaxSide) {
    s.bitsPerPixel = 0;
    return false;
  }
  uint8_t** table = new (std::nothrow) uint8_t*[static_cast<size_t>(std::max(height, 1))]();
  if (table == nullptr) return false;
  // Reset only after the old blocks are gone, since those may have needed the custom releaser; the
  // new ones come from new[] and must be freed as arrays.
  s.customRelease = false;
  s.releaseCallback = DefaultSurfaceReleaser;
  if (!SurfaceSetFormat(s, width, height, format, height, table)) {
    // SurfaceSetFormat has already put the table in the record, so the pointer must be cleared too
    // or SurfaceRelease would free it again.
    delete[] table;
    s.rows = nullptr;
    s.rowTableCapacity = 0;
    return false;
  }
  SurfaceSetDefaultPalette(s);
  const size_t bytes = static_cast<size_t>(height) * static_cast<size_t>(s.stride);
  uint8_t* buffer = new (std::nothrow) uint8_t[std::max<size_t>(bytes, 1)];
  if (buffer == nullptr) {
    delete[] table;
    s.rows = nullptr;
    s.rowTableCapacity = 0;
    return false;
  }
  s.pixelBuffer = buffer;
  s.userWord = 0;
  for (int r = 0; r < height; ++r) table[r] = buffer + static_cast<size_t>(r) * s.stride;
  s.firstRow = 0;
  s.lastRow = height;
  return true;
}

bool SurfaceAttachBitmap(DirectBmpControl& s, TBitmap& bitmap, int firstRow, int lastRow) {
  SurfaceSetBuffer(s, nullptr);
  s.attachedBitmap = &bitmap;
  s.firstRow = s.lastRow = 0;
  const int height = bitmap.Height();
  if (s.ownsRowTable) {
    FreeRowTable(s);
    s.rows = new (std::nothrow) uint8_t*[static_cast<size_t>(std::max(height, 1))]();
    if (s.rows == nullptr) return false;
    s.customRelease = false;
    s.releaseCallback = DefaultSurfaceReleaser;
    s.userWord = 0;
  } else if (s.rows == nullptr || height > s.rowTableCapacity) {
    return false;
  }
  uint8_t** table = s.rows;
  if (!SurfaceSetFormat(s, bitmap.Width(), height, bitmap.PixelFormat(), s.ownsRowTable ? height : s.rowTableCapacity,
                        table)) {
    // An owned table stays in the record here, and SurfaceRelease or the next fill frees it.
    return false;
  }
  SurfaceSetDefaultPalette(s);
  // Turns the inclusive request into a half-open range: for a bitmap of 10 rows, -3..20 is cut to
  // 0..9 and stored as 0 and 10. An empty request keeps the 0, 0 set above.
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, height - 1);
  for (int r = firstRow; r <= lastRow; ++r) table[r] = bitmap.ScanLine(r);
  if (firstRow <= lastRow) {
    s.firstRow = firstRow;
    s.lastRow = lastRow + 1;
  }
  return true;
}

TPixelFormat BitsToPixelFormat(int bits) {
  switch (bits) {
    case 1: return TPixelFormat::pf1bit;
    case 4: return TPixelFormat::pf4bit;
    case 8: return TPixelFormat::pf8bit;
    case 16: return TPixelFormat::pf16bit;
    case 32: return TPixelFormat::pf32bit;
    default: return TPixelFormat::pf24bit;
  }
}

bool SurfaceUsable(const DirectBmpControl& s) {
  return s.bitsPerPixel != 0 && s.rows != nullptr && s.firstRow < s.lastRow && s.width > 0;
}

}  // namespace zuk
