/*
 * Lists the optical drives with their disc labels, finds the game CD among them and opens discs by
 * drive text. CacheDriveLabels must run before FindGameCdDrive, whose label and marker searches
 * walk only the cached table.
 */
#include "audio/cd_drives.h"

#include "base/cp932.h"

namespace zuk {

std::string_view CdDriveOfPath(std::string_view path) {
  // Walk by characters: a '\' may be the second byte of a double-byte one.
  for (size_t i = 0; i < path.size(); i += cp932::CharLength(path, i))
    if (path[i] == '\\' && cp932::CharLength(path, i) == 1) return path.substr(0, i);
  return path;
}

void CdDriveTable::CacheDriveLabels() {
  drives_.clear();
  if (!cd_) return;
  for (const std::string& d : cd_->ListDrives()) {
    CdDriveEntry e{d, {}, false};
    if (std::unique_ptr<platform::CdDisc> disc = cd_->OpenDisc(d, nullptr)) {
      e.disc = true;
      e.label = disc->VolumeLabel();
    }
    drives_.push_back(std::move(e));
  }
}

std::string CdDriveTable::DiscSource(std::string_view drive) const {
  std::string d(drive);
  if (d.empty() || d[0] == '/') return d;
  // With game folder "/games/a", "cd/disc.cue" becomes "/games/a/cd/disc.cue", while "/dev/sr0" is
  // returned unchanged above.
  return gameFolder_ + "/" + d;
}

std::unique_ptr<platform::CdDisc> CdDriveTable::OpenDisc(std::string_view driveOrPath, std::string* error) {
  // Accepts what FindGameCdDrive returns: "/dev/sr0\" is cut back to "/dev/sr0".
  const std::string_view drive = CdDriveOfPath(driveOrPath);
  if (!cd_ || drive.empty()) {
    if (error) *error = cd_ ? "no drive" : "no CD service";
    return nullptr;
  }
  return cd_->OpenDisc(DiscSource(drive), error);
}

std::string CdDriveTable::FindGameCdDrive(std::string_view alias, std::string_view configLabel,
                                          std::string_view markerName) {
  if (!alias.empty()) {
    std::string root(alias);
    // "/dev/sr0" becomes "/dev/sr0\"; an alias already ending in the separator gets no second one.
    if (root.back() != '\\') root += '\\';
    return root;
  }
  if (!configLabel.empty()) {
    for (const CdDriveEntry& e : drives_)
      if (e.disc && cp932::EqualsIgnoreCase(e.label, configLabel)) return e.drive + "\\";
    // A configured label that matches nothing ends the search; the marker file is not tried as a
    // fallback.
    return {};
  }
  if (!cd_) return {};
  const std::string marker = "G_" + std::string(markerName) + ".DAT";
  for (const CdDriveEntry& e : drives_) {
    // Probed now: the disc may have changed since the table was made.
    std::unique_ptr<platform::CdDisc> disc = cd_->OpenDisc(e.drive, nullptr);
    if (disc && disc->FileExists(marker)) return e.drive + "\\";
  }
  return {};
}

}  // namespace zuk
