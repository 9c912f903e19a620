// A picture as a telop strip, for zuktelop and the demo: the colour of each
// pixel from the picture, its opacity from the picture's mask. A ".lag"
// mask plane is the opacity itself; an "_m.bmp" beside a ".bmp" is dark
// where the strip shows (a one-bit mask black opaque and white clear, a
// grey one 255 - brightness); without a mask the strip is opaque.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "archive/picture.h"
#include "telop/telop_writer.h"

namespace zuk::telop {

// The strip of `picture`, its opacity from the picture's mask plane (255
// where there is none). The direction and block length stay at the
// strip's defaults.
TelopStrip StripFromPicture(const Picture& picture);

// A ".bmp" file and its "_m.bmp" (or none). nullopt with *error set when
// either cannot be read or the sizes differ.
std::optional<TelopStrip> StripFromBmp(std::span<const uint8_t> bmp, const std::optional<std::vector<uint8_t>>& mask,
                                       std::string* error);

// The first picture of a ".lag" file (a keyed picture needs its key).
std::optional<TelopStrip> StripFromLag(std::span<const uint8_t> lag, std::string* error);

}  // namespace zuk::telop
