/*
 * Decodes an uncompressed BMP held in memory into a Picture with its rows from the top down. The
 * headers, masks, colour table and pixel area are each checked against the file size before they
 * are read, and the first failed check ends the read with a reason. Rows already in the record's
 * layout are copied whole; other bit-field layouts are converted pixel by pixel through Channel,
 * to 5-5-5 for 16 bits and to blue, green, red, alpha for 32.
 */
#include "archive/bmp_reader.h"

#include <bit>
#include <cstring>

#include "base/byte_order.h"

namespace zuk {
namespace {

// Lets each check leave in a single return; a caller that wants no reason passes null.
std::optional<Picture> Fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return std::nullopt;
}

// One colour channel of a bit-field pixel, widened or narrowed to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  explicit Channel(uint32_t m) : mask(m) {
    // An absent channel keeps max 0 and reads as 0; going on would shift by 32, which is
    // undefined.
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  uint8_t get(uint32_t pixel) const {
    if (max == 0) return 0;
    uint64_t v = (pixel & mask) >> shift;
    if (v > max) v = max;  // a mask with holes
    // Adding half of max rounds to nearest: with mask 0x07E0 max is 63, and 32 becomes (8160 + 31)
    // / 63 = 130, not 129. The product is 64-bit because a wide mask would overflow 32.
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
  }
};

}  // namespace

std::optional<Picture> ReadBmpPicture(std::span<const uint8_t> file, std::string* error) {
  if (file.size() < kBmpFileHeaderSize + kBmpInfoHeaderSize) return Fail(error, "file shorter than the BMP headers");
  const uint8_t* p = file.data();
  if (p[0] != 'B' || p[1] != 'M') return Fail(error, "no \"BM\" signature");
  uint32_t dataOffset = LoadLE32(p + 10);
  uint32_t infoSize = LoadLE32(p + 14);
  if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
    return Fail(error, "unsupported information header");
  if (kBmpFileHeaderSize + uint64_t{infoSize} > file.size()) return Fail(error, "information header past the end");
  int32_t width = static_cast<int32_t>(LoadLE32(p + 18));
  int32_t rawHeight = static_cast<int32_t>(LoadLE32(p + 22));
  int bits = LoadLE16(p + 28);
  uint32_t compression = LoadLE32(p + 30);
  uint32_t colourCount = LoadLE32(p + 46);

  // INT32_MIN is refused because its negation below would overflow.
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return Fail(error, "bad picture size");
  bool topDown = rawHeight < 0;
  int32_t height = topDown ? -rawHeight : rawHeight;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Fail(error, "unsupported bits per pixel");
  if (compression != 0 && compression != 3) return Fail(error, "compressed BMP");
  if (compression == 3 && bits != 16 && bits != 32) return Fail(error, "bit fields need 16 or 32 bits");

  // Bit-field masks follow a 40-byte header and lie inside the longer ones.
  uint64_t tableStart = kBmpFileHeaderSize + uint64_t{infoSize};
  uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
  if (compression == 3) {
    // The masks start at byte 54 in either case. Only after a 40-byte header do they push the
    // colour table back, to 66; the longer headers already count them in their size.
    uint64_t masksAt = kBmpFileHeaderSize + 40;
    if (infoSize == 40) tableStart += 12;
    if (tableStart > file.size() || masksAt + 12 > file.size()) return Fail(error, "bit-field masks past the end");
    redMask = LoadLE32(p + masksAt);
    greenMask = LoadLE32(p + masksAt + 4);
    blueMask = LoadLE32(p + masksAt + 8);
    if (infoSize >= 56) alphaMask = LoadLE32(p + masksAt + 12);
  }

  std::optional<Picture> made = MakePicture(width, height, bits == 24 ? 24 : bits);
  if (!made) return Fail(error, "picture too large");
  Picture pic = std::move(*made);

  if (bits <= 8) {
    uint32_t entries = uint32_t{1} << bits;
    // A count of 0 means a full table, and a larger one is cut to what the depth can index, 16 for
    // 4 bits.
    uint32_t given = colourCount == 0 ? entries : (colourCount < entries ? colourCount : entries);
    if (tableStart + uint64_t{given} * 4 > file.size()) return Fail(error, "colour table past the end");
    for (uint32_t i = 0; i < given; ++i) {
      const uint8_t* e = p + tableStart + 4 * i;
      // The file stores blue, green, red and a fourth byte that is ignored.
      pic.palette[i] = PaletteEntry{e[2], e[1], e[0]};
    }
  }

  // The rows must start after the headers and each lie wholly in the file.
  uint64_t fileStride = ((uint64_t{static_cast<uint32_t>(width)} * bits + 31) / 32) * 4;
  if (dataOffset < kBmpFileHeaderSize + infoSize) return Fail(error, "pixel data overlaps the headers");
  // File rows are padded to 4 bytes: 3 pixels of 24 bits take 9 bytes but a stride of 12. The
  // offset is tested first so that the subtraction cannot wrap.
  if (dataOffset > file.size() || fileStride * static_cast<uint64_t>(height) > file.size() - dataOffset)
    return Fail(error, "pixel rows past the end");

  // These two mark files whose pixels already have the record's layout. For 32 bits the fourth
  // byte is then copied as it stands.
  bool plain16 = compression == 0 || (redMask == 0x7C00 && greenMask == 0x03E0 && blueMask == 0x001F);
  bool plain32 = compression == 0 || (redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF && alphaMask == 0);
  Channel red(redMask), green(greenMask), blue(blueMask), alpha(alphaMask);

  for (int32_t y = 0; y < height; ++y) {
    // Rows are stored bottom-up unless the height was negative: with 3 rows, picture row 0 comes
    // from file row 2.
    int32_t fileRow = topDown ? y : height - 1 - y;
    const uint8_t* src = p + dataOffset + static_cast<uint64_t>(fileRow) * fileStride;
    uint8_t* dst = pic.row(y);
    if (bits <= 8 || bits == 24 || (bits == 16 && plain16) || (bits == 32 && plain32)) {
      std::memcpy(dst, src, pic.stride);
      if (bits < 8 && (static_cast<size_t>(width) * bits) % 8 != 0) {
        // Bits past the width are padding; keep them out of the record.
        unsigned used = static_cast<unsigned>((static_cast<size_t>(width) * bits) % 8);
        // For 10 pixels of 1 bit, 2 bits of the last byte are used; 0xFF00 >> 2 ends in 0xC0,
        // which keeps just those two.
        dst[pic.stride - 1] &= static_cast<uint8_t>(0xFF00 >> used);
      }
      continue;
    }
    for (int32_t x = 0; x < width; ++x) {
      uint32_t px = bits == 16 ? LoadLE16(src + 2 * x) : LoadLE32(src + 4 * x);
      uint8_t r = red.get(px), g = green.get(px), b = blue.get(px);
      if (bits == 16) {
        // Narrows each channel to 5 bits, so full green in a 5-6-5 file, 0x07E0, is stored as
        // 0x03E0.
        StoreLE16(dst + 2 * x, static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)));
      } else {
        dst[4 * x] = b;
        dst[4 * x + 1] = g;
        dst[4 * x + 2] = r;
        dst[4 * x + 3] = alpha.get(px);
      }
    }
  }
  return pic;
}

}  // namespace zuk
