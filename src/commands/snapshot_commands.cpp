/*
 * Runs the sub-operations of one script opcode, picked by command byte 5, on a capture held
 * outside the class. Showing a thumbnail checks the slot and the target id, restores the target's
 * bare picture, then draws the held capture or a stored one and records the choice in the target's
 * slot byte. Filtering is put off until the capture is stored or shown, and a flag on the capture
 * keeps it from being filtered again.
 */
#include "commands/snapshot_commands.h"

#include "save/save_messages.h"

namespace zuk {

namespace {

constexpr int32_t kError = 3;

int32_t Handler(ZUKScript&, const uint8_t* cmd, void* self) {
  return static_cast<SnapshotCommands*>(self)->SnapshotCommand(cmd);
}

// Where a thumbnail side of `thumb` goes in a cell side of `cell`: the part
// of the thumbnail taken (from `from`, `size` long) and where it lands.
struct Span {
  int from = 0, size = 0, at = 0;
};
// A thumb side of 100 in a cell of 60 gives from 20, size 60, at 0; 60 in 100 gives from 0, size
// 60, at 20. An odd difference rounds down, so the spare pixel falls on the far side.
Span Place(int thumb, int cell) {
  if (cell < thumb) return Span{(thumb - cell) / 2, cell, 0};
  return Span{0, thumb, (cell - thumb) / 2};
}

}  // namespace

void SnapshotCommands::Install() { script_.SetCommandHandler(104, &Handler, this); }

int32_t SnapshotCommands::SnapshotCommand(const uint8_t* cmd) {
  switch (cmd[5]) {
    case 0: SetSnapshotBuffer(snapshot_, true, thumbnail_, stage_.display()); return 0;
    case 1: SetSnapshotBuffer(snapshot_, false, thumbnail_, stage_.display()); return 0;
    case 2: stage_.CaptureSnapshot(snapshot_, true); return 0;
    case 3: ClearSnapshotCapture(); return 0;
    case 4: return saves_.SaveSnapshot(script_.Value16(cmd + 10, cmd[6] & 1), false);
    case 5: {
      const int32_t id = script_.Value16(cmd + 8, cmd[7] & 1);
      // The cast gives the slot its sign: the word 0xFFFE becomes -2, the live capture, where
      // 65534 would fail the range check.
      const int slot = static_cast<int16_t>(script_.Value16(cmd + 10, (cmd[7] & 2) != 0));
      return ShowSnapshotFolio((cmd[7] & 0x80) == 0, id, slot);
    }
    case 6: SetSnapshotFlags(cmd[7]); return 0;
    default: return 0;
  }
}

// The bits add up: 1 and then 2 leaves both set, and only 0 takes them away.
void SnapshotCommands::SetSnapshotFlags(int value) {
  switch (value) {
    case 0: snapshot_.filterFlags = 0; break;
    case 1: snapshot_.filterFlags |= kSnapshotGrey; break;
    case 2: snapshot_.filterFlags |= kSnapshotTint; break;
    default: break;
  }
}

void SnapshotCommands::FilterOnce() {
  if (snapshot_.filterFlags != 0 && !snapshot_.filtered) FilterSnapshot(snapshot_);
}

// The pointer is borrowed from the held capture, so it lasts only as long as that bitmap does.
const TBitmap* SnapshotCommands::ThumbnailToStore() {
  if (!snapshot_.taken || !snapshot_.bitmap) return nullptr;
  FilterOnce();
  return snapshot_.bitmap.get();
}

int32_t SnapshotCommands::ShowSnapshotFolio(bool onButton, int32_t id, int slot) {
  const save::SnapshotLayout layout = saves_.snapshotLayout();
  if (!layout.enabled()) {
    script_.ShowScriptError(save::kMsgSnapshotOff);
    return kError;
  }
  if (slot < -2 || slot >= layout.slotCount) {
    script_.ShowScriptError(save::kMsgNoSuchSlot);
    return kError;
  }
  TBitmap* image = nullptr;
  uint8_t* slotByte = nullptr;
  int cellWidth = 0, cellHeight = 0;
  if (onButton) {
    const int i = layout_.FindButton(id);
    if (i < 0) {
      script_.ShowScriptError(kMsgFolioNoButton);
      return kError;
    }
    LayoutButton& b = layout_.buttons()[static_cast<size_t>(i)];
    image = b.image.get();
    slotByte = &b.snapshotSlot;
    cellWidth = b.cellWidth;
    cellHeight = b.cellHeight;
  } else {
    const int i = layout_.FindPart(id);
    if (i < 0) {
      script_.ShowScriptError(kMsgFolioNoPart);
      return kError;
    }
    LayoutPart& p = layout_.parts()[static_cast<size_t>(i)];
    image = p.image.get();
    slotByte = &p.snapshotSlot;
    cellWidth = p.width;
    cellHeight = p.height;
  }
  // A target without a picture, or with an empty cell, counts as success and keeps its old slot
  // byte.
  if (!image || cellWidth <= 0 || cellHeight <= 0) return 0;

  // Cell 1 (the picture without a thumbnail) over cell 0 first.
  const TRect cell0{0, 0, cellWidth, cellHeight};
  // With a cell height of 40, rows 40 to 79 go over rows 0 to 39, which wipes the thumbnail drawn
  // before.
  image->CopyRect(cell0, *image, TRect{0, cellHeight, cellWidth, 2 * cellHeight});
  const bool live = slot == -2 && snapshot_.taken && snapshot_.bitmap;
  if (slot == -1 || (slot == -2 && !live)) {
    *slotByte = kFolioNone;
    return 0;
  }
  // Declared outside the branch because `source` points into it until the copy below.
  std::optional<TBitmap> stored;
  const TBitmap* source = nullptr;
  if (live) {
    FilterOnce();
    source = snapshot_.bitmap.get();
  } else {
    stored = saves_.ReadSnapshot(slot);
    source = stored ? &*stored : nullptr;
  }
  if (!source) {
    *slotByte = kFolioNone;
    return 0;
  }
  const Span x = Place(source->Width(), cellWidth), y = Place(source->Height(), cellHeight);
  // The axes are placed separately, so one thumbnail can be cut across and centred down.
  image->CopyRect(Bounds(x.at, y.at, x.size, y.size), *source, Bounds(x.from, y.from, x.size, y.size));
  *slotByte = live ? kFolioLiveCapture : static_cast<uint8_t>(slot);
  return 0;
}

}  // namespace zuk
