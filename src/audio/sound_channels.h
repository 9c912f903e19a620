// The four sound channels and the eleven effect buffers. Channel 1 carries
// voices, channel 2 background music, channels 3 and 4 sound effects; each
// channel's buffer holds its whole sound. The effect buffers hold the
// typing sounds (0-3) and the button click sounds 1-7 (buffers 4-10).
//
// This unit owns the channel operations (play a named sound, stop it at
// once or with a fade-out, fade it in, the left and right volumes, push and
// pop), the fade service that the idle pass and every waiting loop call,
// the user volume factors and mute flags, the fade-time table, and the
// record of what each channel plays in the scenario state, so that a saved
// game brings its sounds back. Records are written only at handler nesting
// depth 0 (while the scenario itself runs). Everything runs on the window
// thread.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "archive/material_report.h"
#include "archive/zuk_file.h"
#include "audio/sound_buffer.h"
#include "audio/sound_input_host.h"
#include "audio/stream_buffer.h"
#include "platform/clock.h"
#include "platform/mixer.h"
#include "script/zuk_script.h"

namespace zuk {

// "音声ファイル'" name "'が見つかりません"
inline constexpr char kMsgSoundFileMissingHead[] = "\x89\xB9\x90\xBA\x83\x74\x83\x40\x83\x43\x83\x8B\x27";
inline constexpr char kMsgSoundFileMissingTail[] =
    "\x27\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// "無効な音声チャンネル指定です"
inline constexpr char kMsgBadSoundChannel[] =
    "\x96\xB3\x8C\xF8\x82\xC8\x89\xB9\x90\xBA\x83\x60\x83\x83\x83\x93\x83\x6C\x83\x8B\x8E\x77\x92\xE8\x82\xC5\x82\xB7";
// "Sound Popで無効な音声チャンネルが指定された"
inline constexpr char kMsgBadPopChannel[] =
    "\x53\x6F\x75\x6E\x64\x20\x50\x6F\x70\x82\xC5\x96\xB3\x8C\xF8\x82\xC8\x89\xB9\x90\xBA\x83\x60\x83\x83\x83\x93"
    "\x83\x6C\x83\x8B\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xBD";
inline constexpr char kCategorySound[] = "SOUND";

// The user's mute switches (kept by the settings store).
struct SoundSettings {
  uint8_t voiceMute = 0;
  uint8_t bgmMute = 0;
  uint8_t seMute = 0;
  uint8_t soundMute = 0;  // voice or BGM or SE or system
  uint8_t musicMute = 0;  // CD music
  uint8_t systemMute = 0; // button click sounds
};

// What a channel played, kept by PushSound for PopSound.
struct SoundPushEntry {
  bool valid = false;
  uint8_t loop = 0;
  int8_t left = 0, right = 0;  // attenuations
  PackFileRef ref{};
  std::string name;
};

// The channel's volume and pan for left and right attenuations (100 minus
// the percent) and the user volume factor (0-100): volume -10000..0 and pan
// in hundredths of a decibel, linear in the percentages.
void ChannelVolumePan(int32_t leftAttenuation, int32_t rightAttenuation, int32_t userFactor, int32_t* volume,
                      int32_t* pan);

// What the channels need of the main window.
class SoundChannelsHost {
 public:
  virtual ~SoundChannelsHost() = default;
  // Whether the script's skip key is set, its option for `channel` (2, or
  // 1, 3 and 4) is on and the key is held down now.
  virtual bool SkipKeyStopsChannel(int channel) = 0;
  // Whether the voice filter lets the voice `name` through.
  virtual bool VoicePasses(std::string_view name) = 0;
  virtual void MuteChanged() = 0;
  // CD music muted on (stop it) or off (play the remembered track again).
  virtual void CdMuteChanged(bool on) = 0;
};

// The channels answer the interpreter's sound queries and the sound wait.
class SoundChannels final : public ScriptSoundHost, public SoundInputHost {
 public:
  static constexpr int kEffectBuffers = 11;

  SoundChannels(ZUKScript& script, ZUKFile& files, platform::Clock& clock, MaterialReport* report,
                SoundChannelsHost& host);
  ~SoundChannels() override;
  SoundChannels(const SoundChannels&) = delete;
  SoundChannels& operator=(const SoundChannels&) = delete;

  // Opens the device at 44100 Hz; false when there is none (sounds are
  // then silent and the queries report that nothing plays).
  bool OpenDevice(platform::Mixer* mixer);
  CDirectSound& device() { return device_; }
  // Channel 1-4; channels 1 and 2 stream.
  CDSoundBuffer& channel(int c) {
    return c <= 2 ? static_cast<CDSoundBuffer&>(streams_[static_cast<size_t>(c - 1)]) : statics_[static_cast<size_t>(c - 3)];
  }
  CDSStreamBuffer& stream(int c) { return streams_[static_cast<size_t>(c - 1)]; }
  // Effect buffer 0-10.
  CDSoundBuffer& effect(int n) { return effects_[static_cast<size_t>(n)]; }

  int32_t PlaySoundChannel(PackFileRef ref, std::string_view name, uint8_t fadeCode, uint8_t loop, bool play,
                           bool load, int channel);
  // Channel 0 = all four; fade code 0 stops at once. Result 1.
  int32_t StopSoundChannel(int channel, uint8_t fadeCode, bool forget);
  // One pass of the fades; the query: 0 any channel fading, 1-4 that one.
  bool ServiceSoundFades(int query);

  // --- The interpreter's sound host ---
  void ServiceSoundFades() override { ServiceSoundFades(-1); }
  // Remembers the channel the wait is for; the form's idle pass ends the
  // wait once that channel falls silent.
  int32_t WaitSoundEnd(uint16_t channel) override;
  int8_t SoundChannelQuery(int8_t channel, int query) override;
  // The CD state, as the CD commands answer it; without them no device is
  // open (-1).
  int8_t GetCdAudioState() override { return cdState_ ? cdState_() : -1; }
  void SetCdStateQuery(std::function<int8_t()> query) { cdState_ = std::move(query); }
  // The channel a sound wait waits for.
  uint16_t rememberedSoundChannel = 0;

  // 3 fading, 1 playing, 0 silent (channel 0: any).
  int32_t GetSoundChannelState(int channel);
  int32_t IsSoundChannelPlaying(int channel);
  int32_t GetSoundChannelFadeState(int channel);
  void ApplyChannelVolume(int channel, int32_t leftAttenuation, int32_t rightAttenuation);
  // After a write of 0xE037 (voice), 0xE038 (BGM) or 0xE039 (SE).
  void ReapplyChannelVolumes(uint16_t code);
  int32_t SetSoundMute(int category, bool on);
  int32_t PushSound(int channel);
  int32_t PopSound(int channel);
  int32_t SetSoundChannelVolume(int channel, int32_t leftPercent, int32_t rightPercent);
  // Left and right percent of channel 1-4; nullopt for another channel.
  bool GetSoundChannelVolume(int channel, int32_t* left, int32_t* right);
  // Level and state (0 silent, 1 playing, 2 fading in, 3 fading out).
  std::pair<int32_t, int32_t> GetSoundChannelFade(int channel);
  void SetSoundFadeTime(int slot, int32_t milliseconds);
  int32_t LoadButtonSound(int slot, PackFileRef ref, std::string_view name);
  // The typing game's sounds in effect buffers 0-3: "<name>.wav" loaded
  // (the command's result; a missing file is reported as for the channels;
  // *loaded when the buffer now holds it), played from the start unless the
  // system sounds are muted, and released.
  int32_t LoadTypingSound(int buffer, PackFileRef ref, std::string_view name, bool* loaded);
  void PlayTypingSound(int buffer);
  void ReleaseTypingSound(int buffer);
  // Button sound 1-7 from its start, once, unless system sounds are muted.
  void PlayButtonSound(int sound);
  // The milliseconds of a fade code.
  int32_t FadeTime(uint8_t fadeCode) const;

  SoundSettings& settings() { return settings_; }

  // --- SoundInputHost ---
  bool ChannelPlays(int channel) override { return IsSoundChannelPlaying(channel) != 0; }
  // Stopped at once, as a key stops it.
  void StopChannelForInput(int channel) override { StopSoundChannel(channel, 0, true); }
  void MuteFromInput(int category, bool on) override { SetSoundMute(category, on); }
  // The all-sound flag (any wave sound muted) or the CD music.
  bool EverythingOrMusicMuted() override { return settings_.soundMute || settings_.musicMute; }
  bool SystemSoundMuted() override { return settings_.systemMute != 0; }
  void PlayClickSound(int buffer) override { PlayButtonSound(buffer); }
  // Copies the mute flags to the system variables that read them.
  void PublishMuteFlags();
  uint32_t fadeMask() const { return fadeMask_; }
  const SoundPushEntry& pushEntry(int channel) const { return pushed_[static_cast<size_t>(channel - 1)]; }

  // The scene record of channel 1-4 in the scenario state.
  ChannelFileRecord& Record(int channel);
  uint8_t& RecordLoop(int channel);
  int8_t& Attenuation(int channel, int side);

 private:
  bool AtDepth0() const { return script_.params().handlerNesting == 0; }
  int32_t UserFactor(int channel) const;
  // Stops channel 1-4 at once, ending its fade.
  void StopNow(int channel);
  int32_t MissingSound(std::string_view name, std::string_view triedName);
  void RememberName(int channel, PackFileRef ref, std::string_view name);

  ZUKScript& script_;
  ZUKFile& files_;
  platform::Clock& clock_;
  MaterialReport* report_;
  SoundChannelsHost* host_;
  CDirectSound device_;
  std::array<CDSStreamBuffer, 2> streams_;
  std::array<CDSoundBuffer, 2> statics_;
  std::array<CDSoundBuffer, kEffectBuffers> effects_;
  std::array<SoundPushEntry, 4> pushed_;
  SoundSettings settings_;
  uint32_t fadeMask_ = 0;
  std::function<int8_t()> cdState_;
};

}  // namespace zuk
