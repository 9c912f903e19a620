// The script commands of the sound channels: 51 (channel volume, its
// query, fade-out stop, fade query), 53 (play, load, stop, push, pop), 59
// (button sounds), 60 (mutes) and 176 (fade times). Opcode 56, the channel
// state query, is answered through the interpreter's host. The handlers
// decode the operands (bytes beyond a short command read 0) and give the
// results the run loop expects.
#pragma once

#include <cstdint>
#include <string>

#include "audio/sound_channels.h"
#include "script/zuk_script.h"

namespace zuk {

class SoundCommands {
 public:
  SoundCommands(ZUKScript& script, SoundChannels& channels) : script_(script), channels_(channels) {}
  SoundCommands(const SoundCommands&) = delete;
  SoundCommands& operator=(const SoundCommands&) = delete;

  void Install();

  int32_t ChannelVolumeCommand(const uint8_t* cmd);  // 51
  int32_t PlaySoundCommand(const uint8_t* cmd);      // 53
  int32_t ButtonSoundCommand(const uint8_t* cmd);    // 59
  int32_t MuteCommand(const uint8_t* cmd);           // 60
  int32_t FadeTimeCommand(const uint8_t* cmd);       // 176

 private:
  static uint8_t Byte(const uint8_t* cmd, int at) { return at < cmd[0] ? cmd[at] : 0; }
  static uint16_t Word(const uint8_t* cmd, int at) {
    return static_cast<uint16_t>((Byte(cmd, at) << 8) | Byte(cmd, at + 1));
  }
  int32_t Operand16(const uint8_t* cmd, int at, bool immediate);
  PackFileRef Ref(const uint8_t* cmd, int at);
  std::string InlineName(const uint8_t* cmd);

  ZUKScript& script_;
  SoundChannels& channels_;
};

}  // namespace zuk
