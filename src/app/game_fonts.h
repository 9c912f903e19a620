// The game's own font files: installed for this process at start-up, from
// the "Ex_data" folder or first extracted from the game data into the
// private temporary folder, and removed again at exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/system_config.h"
#include "archive/zuk_file.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

namespace zuk {

class GameFonts {
 public:
  GameFonts(ZUKFile& files, platform::FontRegistry& registry, platform::Dialogs& dialogs)
      : files_(files), registry_(registry), dialogs_(dialogs) {}

  // Installs the record's fonts (its count, capped to the names the record
  // holds). Fonts whose extraction bit is set are copied into the temporary
  // folder first. True when every font is installed; on a failure the fonts
  // added so far are removed again. A missing temporary folder or a failed
  // extraction shows its message; a font that cannot be added shows none
  // (start-up decides). A name that would leave its folder fails the font.
  bool InstallGameFonts(const SystemConfig& config);

  // Removes the installed fonts and empties and removes the temporary folder.
  void RemoveGameFonts();

  // Empties and removes the temporary folder; true when it is gone.
  bool ClearTempFolder();
  // At start-up: the temporary folder, and those that earlier runs of this
  // game by this user left behind, are removed.
  void ClearLeftoverTempFolders();

  // The paths of the installed fonts, in record order.
  const std::vector<std::string>& installed() const { return installed_; }

 private:
  ZUKFile& files_;
  platform::FontRegistry& registry_;
  platform::Dialogs& dialogs_;
  std::vector<std::string> installed_;
};

}  // namespace zuk
