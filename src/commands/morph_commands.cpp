/*
 * Handles opcode 65, whose byte 5 selects setting the corners of both sides, clearing the points,
 * adding point pairs or changing the settings. Each sub-command decodes its operands, with flag
 * bits telling how each is read, and passes them to the morph functions that work on the points
 * and settings held by the stage. Side 0 is the source and side 1 the destination.
 */
#include "commands/morph_commands.h"

#include <array>

namespace zuk {
namespace {

// Which rectangle corner (0 TL, 1 TR, 2 BL, 3 BR) becomes morph corner 0, 1,
// 2 and 3, by order number.
constexpr std::array<std::array<uint8_t, 4>, 24> kCornerOrders{{
    {0, 1, 2, 3}, {2, 0, 3, 1}, {3, 2, 1, 0}, {1, 3, 0, 2},  // 0-3
    {1, 0, 3, 2}, {3, 1, 2, 0}, {2, 3, 0, 1}, {0, 2, 1, 3},  // 4-7
    {0, 1, 3, 2}, {2, 0, 1, 3}, {3, 2, 0, 1}, {1, 3, 2, 0},  // 8-11
    {1, 0, 2, 3}, {3, 1, 0, 2}, {2, 3, 1, 0}, {0, 2, 3, 1},  // 12-15
    {0, 3, 1, 2}, {2, 1, 0, 3}, {3, 0, 2, 1}, {1, 2, 3, 0},  // 16-19
    {1, 2, 0, 3}, {3, 0, 1, 2}, {2, 1, 3, 0}, {0, 3, 2, 1},  // 20-23
}};

// Lies outside the table's orders 0 to 23, so it cannot be mistaken for one of them.
constexpr int kExplicitCorners = 100;

}  // namespace

void MorphCommands::Install() {
  script_.SetCommandHandler(65, [](ZUKScript&, const uint8_t* c, void* x) {
    return static_cast<MorphCommands*>(x)->MorphCommand(c);
  }, this);
}

int32_t MorphCommands::MorphCommand(const uint8_t* cmd) {
  switch (cmd[5]) {
    case 0: return SetMorphCornersCommand(cmd);
    case 1:
      ClearMorphPoints(stage_.morphPoints());
      return kScriptGoOn;
    case 2: return AddMorphPointsCommand(cmd);
    case 3: return SetMorphSettingsCommand(cmd);
    default: return kScriptGoOn;
  }
}

void MorphCommands::SetMorphCornersFromRect(int side, int order, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // An unknown order leaves that side's corners untouched.
  if (order < 0 || order >= static_cast<int>(kCornerOrders.size())) return;
  const std::array<MorphPoint, 4> rect{MorphPoint{x1, y1}, MorphPoint{x2, y1}, MorphPoint{x1, y2}, MorphPoint{x2, y2}};
  std::array<MorphPoint, 4> corners;
  // Order 1 on the rectangle 0, 0, 100, 50 gives (0, 50), (0, 0), (100, 50), (100, 0).
  for (size_t k = 0; k < 4; ++k) corners[k] = rect[kCornerOrders[static_cast<size_t>(order)][k]];
  SetMorphCorners(stage_.morphPoints(), side, corners);
}

int32_t MorphCommands::SetMorphCornersCommand(const uint8_t* cmd) {
  const int sourceOrder = cmd[0] > 8 ? cmd[8] : 0;
  const int destOrder = cmd[0] > 9 ? cmd[9] : 0;
  const uint8_t flags10 = cmd[0] > 10 ? cmd[10] : 0;
  const uint8_t flags11 = cmd[0] > 11 ? cmd[11] : 0;
  // Only the source order is tested, and it switches both sides to explicit corners.
  if (sourceOrder == kExplicitCorners) {
    // Four (x, y) corners a side: the source's from byte 12 (flags in byte
    // 10), the destination's from byte 28 (flags in byte 11).
    for (int side = 0; side < 2; ++side) {
      const int base = side == 0 ? 12 : 28;
      const uint8_t flags = side == 0 ? flags10 : flags11;
      std::array<MorphPoint, 4> corners;
      for (int k = 0; k < 4; ++k) {
        // Each corner uses two flag bits, x then y: the destination's corner 3 lies at bytes 40
        // and 42 with bits 6 and 7 of byte 11.
        corners[static_cast<size_t>(k)] =
            MorphPoint{Operand(cmd, base + 4 * k, (flags >> (2 * k)) & 1), Operand(cmd, base + 4 * k + 2, (flags >> (2 * k + 1)) & 1)};
      }
      SetMorphCorners(stage_.morphPoints(), side, corners);
    }
    return kScriptGoOn;
  }
  for (int side = 0; side < 2; ++side) {
    const int base = side == 0 ? 12 : 20;
    const int shift = side == 0 ? 0 : 4;
    // In this form both sides share byte 11, the low four bits for the source and the high four
    // for the destination; the destination's y1 is at byte 22 with bit 5.
    auto v = [&](int k) { return Operand(cmd, base + 2 * k, (flags11 >> (shift + k)) & 1); };
    SetMorphCornersFromRect(side, side == 0 ? sourceOrder : destOrder, v(0), v(1), v(2), v(3));
  }
  return kScriptGoOn;
}

int32_t MorphCommands::AddMorphPointsCommand(const uint8_t* cmd) {
  const int length = cmd[0];
  const int n = length > 7 ? cmd[7] : 0;
  // The pairs are located from the end of the command, 8 bytes each: length 36 with three pairs
  // puts them at 12, 20 and 28.
  const int first = length - 8 * n;
  // The flag nibbles lie between byte 8 and the pairs.
  if (first - 8 < 4) return kScriptError;
  for (int i = 0; i < n; ++i) {
    // One byte serves two pairs, low half first, so pair 2 uses the low half of byte 9.
    const uint8_t nibbles = cmd[8 + i / 2];
    const int f = (i % 2 == 0) ? (nibbles & 0x0F) : (nibbles >> 4);
    const int at = first + 8 * i;
    // A refused pair ends the loop but is no script error, and the pairs added before it are not
    // undone.
    if (!AddMorphPoint(stage_.morphPoints(), stage_.display(), Operand(cmd, at, f & 1), Operand(cmd, at + 2, f & 2),
                       Operand(cmd, at + 4, f & 4), Operand(cmd, at + 6, f & 8))) {
      break;
    }
  }
  return kScriptGoOn;
}

int32_t MorphCommands::SetMorphSettingsCommand(const uint8_t* cmd) {
  const uint8_t flags = cmd[0] > 7 ? cmd[7] : 0;
  // Bit 7 resets the settings, and the operands are then not read.
  if (flags & 0x80) {
    ResetMorphSettings(stage_.morphSettings());
    return kScriptGoOn;
  }
  const int32_t radius = Operand(cmd, 8, flags & 1);
  const int32_t word = Operand(cmd, 10, flags & 2);
  // Three switches are packed in one word: 0x5000 sets the first and third and clears the second.
  SetMorphSettings(stage_.morphSettings(), radius, (word >> 14) & 1, (word >> 13) & 1, (word >> 12) & 1);
  return kScriptGoOn;
}

}  // namespace zuk
