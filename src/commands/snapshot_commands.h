// The snapshot commands (opcode 104): thumbnails on (0) and off (1), a
// capture of the stage now (2) or dropped (3), the held capture stored as a
// slot's thumbnail (4), a thumbnail shown on a layout button or part (5),
// and the filter bits a stored thumbnail is greyed or tinted by (6). The
// commands answer the save data's calls for the capture, so a save with the
// snapshot switch on stores one.
//
// The folio (5) draws into cell 0 of a target whose picture holds two
// cells stacked (the snapshot frame): cell 1 is copied over cell 0 first,
// then the thumbnail is placed centred on each axis where the cell is
// larger and cut to the cell around its centre where the cell is smaller.
// The target's slot byte records what cell 0 shows: the slot, 254 for the
// live capture, 255 for none.
#pragma once

#include <cstdint>

#include "commands/layout_tables.h"
#include "save/save_data.h"
#include "save/snapshot_file.h"
#include "script/zuk_script.h"
#include "stage/snapshot.h"
#include "stage/stage.h"

namespace zuk {

// "Snapshot Folioコマンドで未登録のボタン番号が指定されました"
inline constexpr char kMsgFolioNoButton[] = "\x53\x6E\x61\x70\x73\x68\x6F\x74\x20\x46\x6F\x6C\x69\x6F\x83\x52\x83\x7D\x83\x93\x83\x68\x82\xC5\x96\xA2\x93\x6F\x98\x5E\x82\xCC\x83\x7B\x83\x5E\x83\x93\x94\xD4\x8D\x86\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// "Snapshot Folioコマンドで未登録のパーツ番号が指定されました"
inline constexpr char kMsgFolioNoPart[] = "\x53\x6E\x61\x70\x73\x68\x6F\x74\x20\x46\x6F\x6C\x69\x6F\x83\x52\x83\x7D\x83\x93\x83\x68\x82\xC5\x96\xA2\x93\x6F\x98\x5E\x82\xCC\x83\x70\x81\x5B\x83\x63\x94\xD4\x8D\x86\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";

// What a folio's slot byte says besides a slot number.
inline constexpr uint8_t kFolioLiveCapture = 254;  // -2 as a byte
inline constexpr uint8_t kFolioNone = 255;

class SnapshotCommands final : public save::SnapshotSource {
 public:
  // `thumbnail` is the configured size (already cut to the display).
  SnapshotCommands(ZUKScript& script, save::SaveData& saves, Stage& stage, LayoutObjectTables& layout,
                   ScreenSnapshot& snapshot, Extent thumbnail)
      : script_(script), saves_(saves), stage_(stage), layout_(layout), snapshot_(snapshot), thumbnail_(thumbnail) {}
  void Install();

  int32_t SnapshotCommand(const uint8_t* cmd);
  // Slot n's thumbnail (-2: the live capture, -1: none) into cell 0 of a
  // layout button (`onButton`) or part: 0, or 3 after the message for
  // snapshots off, a number out of range or an unknown id.
  int32_t ShowSnapshotFolio(bool onButton, int32_t id, int slot);
  // 0 clears both filter bits, 1 sets the grey bit, 2 the tint bit; other
  // values change nothing.
  void SetSnapshotFlags(int value);

  // --- save::SnapshotSource ---
  bool CaptureHeld() override { return snapshot_.taken; }
  void TakeSnapshot() override { stage_.CaptureSnapshot(snapshot_, true); }
  void ClearSnapshotCapture() override { zuk::ClearSnapshotCapture(snapshot_); }
  const TBitmap* ThumbnailToStore() override;

 private:
  // The live capture filtered once when the filter bits ask.
  void FilterOnce();

  ZUKScript& script_;
  save::SaveData& saves_;
  Stage& stage_;
  LayoutObjectTables& layout_;
  ScreenSnapshot& snapshot_;
  Extent thumbnail_;
};

}  // namespace zuk
