// Windows bitmap files (".bmp") read into the plain picture record, for the
// pictures and "_m.bmp" masks that games ship beside or instead of ".lag".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "archive/picture.h"

namespace zuk {

inline constexpr size_t kBmpFileHeaderSize = 14;
inline constexpr size_t kBmpInfoHeaderSize = 40;

// Reads a whole ".bmp" file: "BM", an information header of 40 bytes (or one
// of the longer versions 52, 56, 108, 124 that later writers use),
// uncompressed (0) or bit-field (3, 16 and 32 bits only) pixels of 1, 4, 8,
// 16, 24 or 32 bits, bottom-up or top-down (negative height).
//
// Indexed pictures get their colour table (2^bits entries; entries the file
// does not give are black). 16-bit pictures come out as 5-5-5 words and
// 32-bit ones as blue, green, red and the fourth byte; bit-field masks other
// than the plain ones are converted. The data offset, the colour table and
// every row are checked against the file: nullopt, with a reason in *error
// when given, for anything malformed or beyond kMaxPicturePixels.
std::optional<Picture> ReadBmpPicture(std::span<const uint8_t> file, std::string* error = nullptr);

}  // namespace zuk
