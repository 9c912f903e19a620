// The CD drives as the engine sees them: the table of optical drives with
// the volume label of the disc in each (made once, at start), and the
// search for the game CD: the player's drive choice, else the drive whose
// label the configuration names, else the first drive whose disc holds the
// game's marker file "G_" + name + ".DAT" in its root.
//
// A drive text is a drive's device node ("/dev/sr0") or the path of a CUE
// sheet (a disc image; a relative one lies in the game folder). The game-CD
// path is a drive text followed by '\', the separator of the engine's paths.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cd_audio.h"

namespace zuk {

struct CdDriveEntry {
  std::string drive;  // the device text
  std::string label;  // the disc's volume label; empty without a disc or label
  bool disc = false;  // a disc was in the drive when the table was made
  friend bool operator==(const CdDriveEntry&, const CdDriveEntry&) = default;
};

class CdDriveTable {
 public:
  // `cd` may be null (no drives); `gameFolder` is where relative CUE paths
  // are read from.
  CdDriveTable(platform::CdAudio* cd, std::string gameFolder) : cd_(cd), gameFolder_(std::move(gameFolder)) {}

  // Lists the drives in the system's order, each with its disc's label.
  void CacheDriveLabels();
  const std::vector<CdDriveEntry>& drives() const { return drives_; }

  // The game CD's root: the alias with its '\' when the player chose a
  // drive (nothing is probed); else, with a configured label, the first
  // drive whose cached label matches it ignoring case; else the first drive
  // with a disc whose root holds "G_" + markerName + ".DAT". Empty when
  // none is found.
  std::string FindGameCdDrive(std::string_view alias, std::string_view configLabel, std::string_view markerName);

  // The disc of a drive text or of a game-CD path (its '\' and anything
  // after it are dropped); null with a reason when none opens.
  std::unique_ptr<platform::CdDisc> OpenDisc(std::string_view driveOrPath, std::string* error = nullptr);
  // What the platform opens for a drive text: a device node or an absolute
  // path as it is, a relative CUE path below the game folder.
  std::string DiscSource(std::string_view drive) const;

  platform::CdAudio* service() const { return cd_; }

 private:
  platform::CdAudio* cd_;
  std::string gameFolder_;
  std::vector<CdDriveEntry> drives_;
};

// The drive text of a game-CD path: up to its first '\'.
std::string_view CdDriveOfPath(std::string_view gameCdPath);

}  // namespace zuk
