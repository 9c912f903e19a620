// Opcode 65: the morph transition's corner quadrilaterals, further control
// points and settings, kept beside the stage for the next morph.
#pragma once

#include <cstdint>

#include "script/zuk_script.h"
#include "stage/stage.h"

namespace zuk {

class MorphCommands {
 public:
  MorphCommands(ZUKScript& script, Stage& stage) : script_(script), stage_(stage) {}
  MorphCommands(const MorphCommands&) = delete;
  MorphCommands& operator=(const MorphCommands&) = delete;

  // Installs the handler of opcode 65.
  void Install();

  // Sub-op in byte 5: 0 corners, 1 clear the points, 2 add points, 3
  // settings; others do nothing. 0, or 3 when an add-points command leaves
  // less than 4 bytes between its flag nibbles and its pairs.
  int32_t MorphCommand(const uint8_t* cmd);

  int32_t SetMorphCornersCommand(const uint8_t* cmd);
  int32_t AddMorphPointsCommand(const uint8_t* cmd);
  int32_t SetMorphSettingsCommand(const uint8_t* cmd);
  // One side's corners from the rectangle (x1, y1, x2, y2) in corner order
  // `order` (0..23); a larger order leaves the side as it was.
  void SetMorphCornersFromRect(int side, int order, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

 private:
  int32_t Operand(const uint8_t* cmd, int offset, bool immediate) {
    return script_.CommandOperand16(cmd, offset, immediate);
  }

  ZUKScript& script_;
  Stage& stage_;
};

}  // namespace zuk
