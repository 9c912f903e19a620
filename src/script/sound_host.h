// Sound and CD audio as the interpreter sees them (opcodes 56, 57 and the
// sound wait), answered by the sound channels.
#pragma once

#include <cstdint>

namespace zuk {

class ScriptSoundHost {
 public:
  virtual ~ScriptSoundHost() = default;
  // Ends finished fades; called on every pass.
  virtual void ServiceSoundFades() = 0;
  // Starts the wait for a sound channel's end; gives the wait code.
  virtual int32_t WaitSoundEnd(uint16_t channel) = 0;
  // Query 0 the channel's state, 1 whether it plays, else its fade state.
  virtual int8_t SoundChannelQuery(int8_t channel, int query) = 0;
  // The CD audio state (0 nothing playing).
  virtual int8_t GetCdAudioState() = 0;
};

}  // namespace zuk
