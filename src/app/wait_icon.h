// The click-wait icon's animation: its cells come in pairs (the odd cell of
// a pair is the hover look), and each step moves to the next pair, keeping
// the half, after the pair's interval.
#pragma once

#include <cstdint>

#include "raster/image_button.h"

namespace zuk {

// One step at time `now`. The first pair waits `firstInterval` ms, the
// others `laterInterval`. A pass held up for more than 32 intervals takes
// one step and restarts the rhythm from now. Returns the new cell, or -1
// when nothing moved (no picture, not animating, not yet due).
int32_t StepWaitIcon(ImageButton& icon, uint32_t now, uint32_t firstInterval, uint32_t laterInterval);

}  // namespace zuk
