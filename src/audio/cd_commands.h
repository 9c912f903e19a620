// The script's side of CD audio: opcode 54 plays or stops a track, the CD
// state answers opcode 57, and the track the scenario plays is kept in the
// scenario state (track and loop mode 1 once, 2 looping) so that a saved
// game plays it again; records are written at handler nesting depth 0
// only. A muted CD still records the track, so unmuting starts it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "audio/cd_audio.h"
#include "audio/sound_channels.h"
#include "script/zuk_script.h"

namespace zuk {

class CdAudioCommands {
 public:
  // `driveText` gives the drive the device opens on: the player's choice,
  // else the game CD found.
  CdAudioCommands(ZUKScript& script, CDAudio& cd, SoundChannels& sound, std::function<std::string()> driveText)
      : script_(script), cd_(cd), sound_(sound), driveText_(std::move(driveText)) {}

  // Installs opcode 54 and answers the channels' CD state query.
  void Install();
  int32_t CdAudioCommand(const uint8_t* cmd);  // 54

  // Track 0 stops (and clears the record); mode 0 takes the loop default,
  // 1 plays once, anything else loops. Result 0.
  int32_t PlayCdAudioTrack(int track, int mode);
  // 1 while a track is current; else -1 when no disc is there or the device
  // is not open; else 0.
  int8_t GetCdAudioState();
  // The idle pass: the end of a track played once stops it and, at depth
  // 0, clears the record.
  void ServiceCdAudio();
  // The CD music mute switched: on stops the track (the record stays), off
  // plays the recorded track again.
  void CdMuteChanged(bool on);
  // The player chose another drive: an open device stops its track and
  // opens again on the drive `driveText` now gives.
  void ReopenCdAudio();

 private:
  bool AtDepth0() const { return script_.params().handlerNesting == 0; }
  bool Muted() const { return sound_.settings().musicMute != 0; }

  ZUKScript& script_;
  CDAudio& cd_;
  SoundChannels& sound_;
  std::function<std::string()> driveText_;
};

}  // namespace zuk
