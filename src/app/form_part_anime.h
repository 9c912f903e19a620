// The main form's side of the part animations: the player (a member of the
// form for the whole run), its ".PAN" files from the game data, the script
// commands, the drawing at the layer's depth in every frame the stage
// presents, and the presenting of what a tick changed.
#pragma once

#include <array>

#include "archive/material_report.h"
#include "archive/zuk_file.h"
#include "commands/frame_animation.h"
#include "commands/part_anime_commands.h"
#include "platform/platform.h"
#include "stage/stage.h"

namespace zuk {

// ".PAN" files through the game's file API; compressed archive entries are
// sized and read unpacked.
class FormPanFiles final : public PanFileSource {
 public:
  FormPanFiles(ZUKFile& files, MaterialReport& report) : files_(files), report_(report) {}
  int64_t PanFileSize(PackFileRef& ref, std::string_view fileName) override;
  int ReadPanFile(PackFileRef& ref, std::string_view fileName, std::vector<uint8_t>& out) override;
  bool ReportMissing(std::string_view fileName) override;

 private:
  ZUKFile& files_;
  MaterialReport& report_;
};

class FormPartAnime {
 public:
  FormPartAnime(platform::Platform& platform, Stage& stage, ZUKScript& script, ZUKFile& files,
                MaterialReport& report, Extent display);
  FormPartAnime(const FormPartAnime&) = delete;
  FormPartAnime& operator=(const FormPartAnime&) = delete;

  oFrameAnimation& player() { return player_; }
  PartAnimeCommands& commands() { return commands_; }

  // The stage's live layer of `depth` (0, 4 or 16): drawn when it is the
  // layer's depth (system variable 0xE010) and something is loaded; with
  // `tick` the player is ticked first (the tick-in-waits switch).
  void DrawLayer(TBitmap& target, const TRect& rect, int depth, bool tick);
  // The changed callback: presents the player's dirty rectangle.
  void PresentAnimationChange();
  // While held (the screen flash) every loaded slot is hidden and the
  // player does not advance; the release gives back the slots' hidden
  // flags and the running flag as they were.
  void HoldPartAnimes(bool hold);

 private:
  Stage& stage_;
  ZUKScript& script_;
  FormPanFiles files_;
  oFrameAnimation player_;
  PartAnimeCommands commands_;
  // Set while a frame is being drawn: a tick inside it presents nothing of
  // its own, the drawing that follows shows the change.
  bool drawing_ = false;
  bool held_ = false;
  std::array<uint8_t, kAnimeSlotCount> heldHidden_{};
  uint8_t heldRunning_ = 0;
};

}  // namespace zuk
