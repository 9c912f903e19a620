// What the main form's keyboard and mouse handlers ask of sound: the
// channels a hooked key stops, the mute button, the buttons' click sounds.
// SoundChannels answers it.
#pragma once

namespace zuk {

class SoundInputHost {
 public:
  virtual ~SoundInputHost() = default;
  // Sound channels 1-4.
  virtual bool ChannelPlays(int channel) = 0;
  virtual void StopChannelForInput(int channel) = 0;
  // Category -2 is every sound.
  virtual void MuteFromInput(int category, bool on) = 0;
  // Every sound or the music muted (the mute button's look).
  virtual bool EverythingOrMusicMuted() = 0;
  virtual bool SystemSoundMuted() = 0;
  // Click buffer 1-7, rewound, once.
  virtual void PlayClickSound(int buffer) = 0;
};

}  // namespace zuk
