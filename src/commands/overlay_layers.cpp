/*
 * Moves the three picture layers and prepares and runs their animation. Place is the common end of
 * every motion step and writes the stage rectangle and the scene record together, so the two
 * agree. Opcode 66 works on six slots held by the script, start values in 0 to 2 and end values in
 * 3 to 5. A set command has to fill the start slot before a run command can animate that layer.
 */
#include "commands/overlay_layers.h"

#include <algorithm>

namespace zuk {
namespace {

// Selector 0-2 one layer, 8 all three, 9 layers 1 and 2; others none.
bool Selected(int selector, int layer) {
  return selector == layer || selector == 8 || (selector == 9 && layer >= 1);
}

}  // namespace

OverlayLayers::OverlayLayers(ZUKScript& script, Stage& stage, PictureSceneRecords& records)
    : script_(script), stage_(stage), records_(records) {}

void OverlayLayers::Install() {
  script_.SetCommandHandler(66, [](ZUKScript&, const uint8_t* c, void* x) {
    return static_cast<OverlayLayers*>(x)->LayerAnimationCommand(c);
  }, this);
}

LayerGeometry OverlayLayers::Geometry(int layer) const {
  const StageRects& r = stage_.rects();
  const TRect* dest = nullptr;
  const TRect* source = nullptr;
  switch (layer) {
    case 0: dest = &r.backgroundDest, source = &r.backgroundSource; break;
    case 1: dest = &r.layerADest, source = &r.layerASource; break;
    case 2: dest = &r.layerBDest, source = &r.layerBSource; break;
    default: return {};
  }
  return LayerGeometry{dest->Left, dest->Top, source->Width(), source->Height()};
}

void OverlayLayers::Place(int layer, int32_t left, int32_t top) {
  StageRects& r = stage_.rects();
  TRect* dest = nullptr;
  const TRect* source = nullptr;
  PictureLayerRecord* record = nullptr;
  switch (layer) {
    case 0: dest = &r.backgroundDest, source = &r.backgroundSource, record = &records_.background; break;
    case 1: dest = &r.layerADest, source = &r.layerASource, record = &records_.layerA; break;
    case 2: dest = &r.layerBDest, source = &r.layerBSource, record = &records_.layerB; break;
    default: return;
  }
  // Places are 16-bit where a game keeps them; a farther one from a
  // variable stops at their edge, so no rectangle can overflow.
  const int x = std::clamp(left, -32768, 32767), y = std::clamp(top, -32768, 32767);
  *dest = TRect{x, y, x + source->Right, y + source->Bottom};
  // Stored from the clamped values, so the narrowing loses nothing: a left of 40000 becomes 32767
  // in both the rectangle and the record.
  record->x = static_cast<int16_t>(x);
  record->y = static_cast<int16_t>(y);
}

bool OverlayLayers::StepMotion(uint32_t now, bool* changed) {
  // The script's channels hold the motion state; the callback is how a step reaches the stage.
  return StepLayerMotion(script_.layerMotion(), now, [this](int layer, int32_t l, int32_t t) { Place(layer, l, t); },
                         changed);
}

void OverlayLayers::FinishMotion(uint32_t now) { FinishLayerMotion(script_.layerMotion(), now); }

int32_t OverlayLayers::Operand16(const uint8_t* cmd, int offset, bool immediate) {
  // An operand beyond a short command reads 0 rather than the next command.
  if (offset + 2 > cmd[0]) return 0;
  // Only an immediate is sign-extended; a variable keeps its full value and is clamped later where
  // that matters.
  const int32_t v = script_.Value16(cmd + offset, immediate);
  return immediate ? static_cast<int16_t>(v) : v;
}

int32_t OverlayLayers::LayerAnimationCommand(const uint8_t* cmd) {
  if ((cmd[5] >> 4) != 1) return 0;
  switch (cmd[5] & 0x0F) {
    case 0:
      // Here the selector is byte 7 and byte 6 flags the duration. The set commands below take the
      // selector from byte 9 and use byte 7 to flag the phase.
      RunLayerAnimationCommand(cmd[7], Operand16(cmd, 10, cmd[6] & 1));
      return 0;
    case 1:
    case 2: {
      // The long form gives both halves of the values; the short one gives
      // four, which fill both halves.
      std::array<int32_t, 8> v{};
      // 28 bytes are the 12 before the values plus eight values of two bytes.
      const bool longForm = cmd[0] == 28;
      for (int i = 0; i < (longForm ? 8 : 4); ++i)
        v[static_cast<size_t>(i)] = Operand16(cmd, 12 + 2 * i, (cmd[6] >> i) & 1);
      // Values 10, 20, 3, 4 become 10, 20, 3, 4, 10, 20, 3, 4.
      if (!longForm) std::copy_n(v.begin(), 4, v.begin() + 4);
      SetLayerAnimationCommand((cmd[5] & 0x0F) == 1, cmd[9], Operand16(cmd, 10, cmd[7] & 1), v);
      return 0;
    }
    default: return 0;
  }
}

void OverlayLayers::SetLayerAnimationCommand(bool startToo, int selector, int32_t phase,
                                             const std::array<int32_t, 8>& values) {
  LayerMotion m;
  m.prepared = true;
  // A negative phase is a large unsigned one: it stops at 1000 too.
  m.phase = static_cast<uint16_t>(std::min<uint32_t>(static_cast<uint32_t>(phase), 1000));
  for (size_t i = 0; i < 8; ++i) {
    // Indexes 0, 1, 4 and 5 are held to ±400, and 2, 3, 6 and 7 to ±200.
    const int32_t limit = (i % 4) < 2 ? 400 : 200;  // amplitudes, then frequencies
    m.values[i] = static_cast<int16_t>(std::clamp(values[i], -limit, limit));
  }
  LayerAnimationSlots& slots = script_.layerAnimation();
  for (int layer = 0; layer < 3; ++layer) {
    if (!Selected(selector, layer)) continue;
    // The end slot is filled for both sub-ops; sub-op 2 leaves the start slot, and so its prepared
    // flag, as it was.
    slots[static_cast<size_t>(layer) + 3] = m;
    if (startToo) slots[static_cast<size_t>(layer)] = m;
  }
}

// Selected layers without prepared start values are left out, and if none remains the stage isn't
// called at all.
void OverlayLayers::RunLayerAnimationCommand(int selector, int32_t duration) {
  LayerAnimationSlots& slots = script_.layerAnimation();
  std::array<bool, 3> flags{};
  for (int layer = 0; layer < 3; ++layer)
    flags[static_cast<size_t>(layer)] = Selected(selector, layer) && slots[static_cast<size_t>(layer)].prepared;
  // Called while the prepared flags are still set in the slots. Once they are cleared below, a
  // second run does nothing until start values are set again.
  if (flags[0] || flags[1] || flags[2]) stage_.AnimateLayers(slots, flags, duration);
  for (int layer = 0; layer < 3; ++layer)
    if (Selected(selector, layer)) slots[static_cast<size_t>(layer)].prepared = false;
}

}  // namespace zuk
