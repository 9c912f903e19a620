// The conversions of zukimage: a ".bmp" with its optional "_m.bmp" mask to
// ".lag", and a ".lag" back to ".bmp" (with "_m.bmp" for a mask plane).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/picture.h"
#include "lagtool/lag_writer.h"

namespace zuk::lagtool {

// A picture with a one-bit mask becomes 24 bits with a mask plane
// (transparent 0, opaque 255); without a mask it keeps its depth.
std::optional<std::vector<uint8_t>> BmpToLag(std::span<const uint8_t> bmp, const std::vector<uint8_t>* maskBmp,
                                             const LagWriteOptions& options, std::string* error);

struct BmpPair {
  std::vector<uint8_t> picture;
  std::optional<std::vector<uint8_t>> mask;  // "_m.bmp" when the picture has a mask plane
};

// The first picture of a ".lag" as bitmaps; a mask plane becomes a one-bit
// mask (values below 128 transparent).
std::optional<BmpPair> LagToBmp(std::span<const uint8_t> lag, const std::string& key, std::string* error);

}  // namespace zuk::lagtool
