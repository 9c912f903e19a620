/*
 * Paints the backdrop picture and turns polled button states into click counts. A gradient is
 * drawn as 256 one-pixel strips, each coloured by BackdropGradientColour. The click counters live
 * in the form between calls, so a press and its release may arrive in separate calls.
 */
#include "app/menu_forms.h"

namespace zuk {

namespace {
constexpr int kSide = 256;
}

uint32_t BackdropGradientColour(uint32_t a, uint32_t b, int i) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    // Arithmetic shift of a possibly negative difference, kept to 8 bits.
    const int c = (ca + ((cb - ca) * i >> 8)) & 0xFF;
    out |= static_cast<uint32_t>(c) << shift;
  }
  return out;
}

THideBackForm::THideBackForm() : picture_(kSide, kSide, TPixelFormat::pf32bit) {
  picture_.FillRect(picture_.BoundsRect(), RGBColor(0, 0, 0));
}

void THideBackForm::SetBackdropColour(uint32_t colour) {
  picture_.FillRect(picture_.BoundsRect(), static_cast<TColor>(colour & 0xFFFFFF));
}

// Strip 0 lies at colour A's edge; directions 1 and 3 count back from 255 to put that edge right
// or bottom.
void THideBackForm::SetBackdropGradient(int direction, uint32_t colourA, uint32_t colourB) {
  if (direction < 0 || direction > 3) return;
  direction_ = direction;
  colourA_ = colourA;
  colourB_ = colourB;
  for (int i = 0; i < kSide; ++i) {
    const TColor c = static_cast<TColor>(BackdropGradientColour(colourA, colourB, i));
    switch (direction) {
      case 0: picture_.FillRect(Rect(i, 0, i + 1, kSide), c); break;
      case 1: picture_.FillRect(Rect(255 - i, 0, 256 - i, kSide), c); break;
      case 2: picture_.FillRect(Rect(0, i, kSide, i + 1), c); break;
      default: picture_.FillRect(Rect(0, 255 - i, kSide, 256 - i), c); break;
    }
  }
}

int THideBackForm::CountBackdropClicks(bool primaryDown, bool secondaryDown, bool applicationActive,
                                       int32_t& leftClicks, int32_t& rightClicks) {
  if (!visible) return 0;
  auto count = [](bool down, int32_t& counter, int32_t& clicks) {
    if (down) {
      ++counter;
    } else {
      // A click is counted at the release, once, however many calls saw the button down.
      if (counter != 0) ++clicks;
      counter = 0;
    }
  };
  count(primaryDown, primaryCount_, leftClicks);
  count(secondaryDown, secondaryCount_, rightClicks);
  return applicationActive ? 0 : 1;
}

}  // namespace zuk
