// The overlay layers 0-2 the interpreter moves, answered by the stage.
#pragma once

#include <cstdint>

#include "script/layer_motion.h"

namespace zuk {

class ScriptLayerHost {
 public:
  virtual ~ScriptLayerHost() = default;
  // Where overlay layer 0-2 is.
  virtual LayerGeometry OverlayLayer(int layer) = 0;
  // Brings every layer motion to its end at once.
  virtual void FinishLayerMotion() = 0;
  // Places overlay layer 0-2 (its destination's left and top) and sets its
  // rectangles again.
  virtual void MoveOverlayLayer(int layer, int32_t left, int32_t top) = 0;
};

}  // namespace zuk
