// The three picture layers as the layer-motion and layer-animation commands
// see them (layer 0 the background, 1 character layer A, 2 character layer
// B): where each lies, the idle pass's motion step that moves them and keeps
// their saved places, and opcode 66, which prepares and runs their ripple
// animation.
#pragma once

#include <cstdint>

#include "commands/picture_commands.h"
#include "script/layer_motion.h"
#include "script/zuk_script.h"
#include "stage/stage.h"

namespace zuk {

class OverlayLayers {
 public:
  // `records` are the scene records whose x and y keep each layer's place
  // for a saved game.
  OverlayLayers(ZUKScript& script, Stage& stage, PictureSceneRecords& records);
  OverlayLayers(const OverlayLayers&) = delete;
  OverlayLayers& operator=(const OverlayLayers&) = delete;

  // Installs the handler of opcode 66.
  void Install();

  // Where layer 0-2 lies: its destination's left and top and its source's
  // size. Another layer number gives an empty geometry.
  LayerGeometry Geometry(int layer) const;
  // Puts layer 0-2 at (left, top) (held to 16 bits, as saved places are),
  // its destination as large as its source, and keeps the place in the
  // layer's scene record.
  void Place(int layer, int32_t left, int32_t top);

  // The idle pass's step of the interpreter's motion channels (see
  // StepLayerMotion): true when every channel has ended.
  bool StepMotion(uint32_t now, bool* changed);
  // Every running channel ends at the next step.
  void FinishMotion(uint32_t now);

  // Opcode 66: byte 5's high nibble 1, low nibble 0 runs the animation,
  // 1 prepares start and end values, 2 only the end values; anything else
  // does nothing. Always 0.
  int32_t LayerAnimationCommand(const uint8_t* cmd);
  // Sub-op 0: animates the selected layers whose start values are
  // prepared, over `duration` (10 ms units); the start flags of the
  // selected layers are cleared afterwards, the end flags stay.
  void RunLayerAnimationCommand(int selector, int32_t duration);
  // Sub-ops 1 and 2: the phase and eight values (clamped to their ranges)
  // into the selected layers' end slots, and with `startToo` into their
  // start slots as well.
  void SetLayerAnimationCommand(bool startToo, int selector, int32_t phase, const std::array<int32_t, 8>& values);

 private:
  int32_t Operand16(const uint8_t* cmd, int offset, bool immediate);

  ZUKScript& script_;
  Stage& stage_;
  PictureSceneRecords& records_;
};

}  // namespace zuk
