/*
 * Turns script opcode 54 into calls on the CD device and keeps the scenario's track record beside
 * it. Playing, stopping and unmuting go through PlayCdAudioTrack, which opens the device on first
 * need. The idle pass clears the record when a track ends by itself.
 */
#include "audio/cd_commands.h"

#include "base/byte_order.h"

namespace zuk {
namespace {
int32_t Handler(ZUKScript&, const uint8_t* cmd, void* context) {
  return static_cast<CdAudioCommands*>(context)->CdAudioCommand(cmd);
}
}  // namespace

void CdAudioCommands::Install() {
  script_.SetCommandHandler(54, &Handler, this);
  sound_.SetCdStateQuery([this] { return GetCdAudioState(); });
}

int32_t CdAudioCommands::CdAudioCommand(const uint8_t* cmd) {
  // The track operand fills bytes 10 and 11, so a shorter command is skipped.
  if (cmd[0] < 12) return kScriptGoOn;
  const int32_t track = script_.Value16(cmd + 10, (cmd[8] & 1) != 0);
  return PlayCdAudioTrack(track & 0xFFFF, cmd[9]);
}

int32_t CdAudioCommands::PlayCdAudioTrack(int track, int mode) {
  if (!Muted() && !cd_.isOpen() && track != 0) cd_.OpenCdAudio(sound_.device(), driveText_());
  ScenarioState& live = script_.params().live;
  if (track == 0) {
    cd_.StopCdAudio();
    if (AtDepth0()) {
      live.cdTrack = 0;
      live.cdLoopMode = 0;
    }
    return kScriptGoOn;
  }
  // The resolved choice is recorded as 1 or 2, not 0, so a replay keeps its looping even if the
  // default switch changes later.
  const bool loop = mode == 0 ? script_.switches().cdLoopDefault != 0 : mode != 1;
  if (!Muted()) cd_.PlayCdTrack(track, loop, false);
  if (AtDepth0()) {
    live.cdTrack = static_cast<uint16_t>(track);
    live.cdLoopMode = loop ? 2 : 1;
  }
  return kScriptGoOn;
}

int8_t CdAudioCommands::GetCdAudioState() {
  if (cd_.currentTrack() != 0) return 1;
  return cd_.IsCdMediaMissing() != 0 ? -1 : 0;
}

void CdAudioCommands::ServiceCdAudio() {
  if (!cd_.TakeEndOfTrack()) return;
  if (cd_.HandleCdNotify() == 2 && AtDepth0()) {
    ScenarioState& live = script_.params().live;
    live.cdTrack = 0;
    live.cdLoopMode = 0;
  }
}

void CdAudioCommands::CdMuteChanged(bool on) {
  if (on) {
    cd_.StopCdAudio();
    return;
  }
  const ScenarioState& live = script_.params().live;
  // PlayCdAudioTrack tests Muted() itself, so the setting must already be off here.
  if (live.cdTrack != 0) PlayCdAudioTrack(live.cdTrack, live.cdLoopMode);
}

void CdAudioCommands::ReopenCdAudio() {
  if (!cd_.isOpen()) return;
  // The record stays, but the track is not restarted on the new drive.
  cd_.CloseCdAudio();
  cd_.OpenCdAudio(sound_.device(), driveText_());
}

}  // namespace zuk
