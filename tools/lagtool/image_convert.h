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

// A picture with a mask becomes 24 bits with a mask plane: a one-bit mask
// gives 0 (transparent, white in the mask) and 255 (opaque, black); a grey
// mask of 4 or more bits gives each pixel's 255 - brightness, so that the
// grey masks LagToBmp writes come back exactly. Without a mask the picture
// keeps its depth (16-bit pictures their 5-5-5 colours, as the engine reads
// and shows them).
std::optional<std::vector<uint8_t>> BmpToLag(std::span<const uint8_t> bmp, const std::vector<uint8_t>* maskBmp,
                                             const LagWriteOptions& options, std::string* error);

struct BmpPair {
  std::vector<uint8_t> picture;
  std::optional<std::vector<uint8_t>> mask;  // "_m.bmp" when the picture has a mask plane
};

// How LagToBmp writes a mask plane.
enum class MaskBmpForm : uint8_t {
  // A one-bit mask when the plane holds only 0 and 255, else an 8-bit grey
  // mask (grey = 255 - plane) that keeps every value.
  kKeepPlane,
  // Always one bit: values below 128 transparent.
  kOneBit,
};

// The first picture of a ".lag" as bitmaps, with its mask plane as "_m.bmp".
std::optional<BmpPair> LagToBmp(std::span<const uint8_t> lag, const std::string& key, std::string* error,
                                MaskBmpForm maskForm = MaskBmpForm::kKeepPlane);

}  // namespace zuk::lagtool
