/*
 * Plays, stops, fades and remembers the sounds of four channels, and plays typing and button
 * sounds from separate effect buffers. A play request finds the file, stops the channel, updates
 * its scenario record, weighs mutes and skipping, then loads and starts the buffer. Bit c - 1 of
 * fadeMask_ marks channel c for ServiceSoundFades, which has to be called repeatedly for fades to
 * move and fade-outs to finish. Unmuting the music and PushSound read the records, not the
 * buffers, to learn what a channel plays.
 */
#include "audio/sound_channels.h"

#include "script/journal.h"

#include <algorithm>
#include <cstring>

namespace zuk {

namespace {

// Ends the name at its first NUL. Without one, find gives npos and the minimum becomes the full
// size.
std::string_view Cut(std::string_view s) { return s.substr(0, std::min(s.find('\0'), s.size())); }

// Does not rely on a terminating zero. The view points into the record itself, so copy it before
// anything rewrites that record.
std::string_view RecordName(const ChannelFileRecord& r) { return std::string_view(r.name, strnlen(r.name, sizeof r.name)); }

// The name without folder and extension, for the error box.
std::string BaseName(std::string_view name) {
  std::string_view base = StripFolder(name);
  const size_t dot = base.find_last_of('.');
  if (dot != std::string_view::npos) base = base.substr(0, dot);
  return std::string(base);
}

}  // namespace

// The louder side sets the volume and the pan lowers the other. For a = 0, b = 50 and factor 100,
// L is 100 and R is 50: the volume is 100 * 100 - 10000 = 0 and the pan is -(100 - 50) * 100 =
// -5000, towards the left. With factor 50 the volume becomes -5000 and the pan stays.
void ChannelVolumePan(int32_t a, int32_t b, int32_t userFactor, int32_t* volume, int32_t* pan) {
  const int32_t L = 100 - a, R = 100 - b;
  int32_t v = 0, p = 0;
  if (L == R) {
    v = L;
  } else if (R < L) {
    v = L;
    // A zero L gets here only with an attenuation above 100 on the other side; the test keeps the
    // division defined.
    p = L == 0 ? 10000 : -(100 - (R * 100) / L) * L;
  } else {
    v = R;
    p = R == 0 ? -10000 : (100 - (L * 100) / R) * R;
  }
  *volume = v * userFactor - 10000;
  *pan = p;
}

SoundChannels::SoundChannels(ZUKScript& script, ZUKFile& files, platform::Clock& clock, MaterialReport* report,
                             SoundChannelsHost& host)
    : script_(script), files_(files), clock_(clock), report_(report), host_(&host) {}

// Buffers work through the device's mixer, so they are dealt with before the device closes.
SoundChannels::~SoundChannels() {
  for (CDSStreamBuffer& b : streams_) b.StopStreamBuffer();
  for (CDSoundBuffer& b : statics_) b.ReleaseSoundBuffer();
  for (CDSoundBuffer& b : effects_) b.ReleaseSoundBuffer();
  device_.ReleaseSoundDevice();
}

bool SoundChannels::OpenDevice(platform::Mixer* mixer) { return device_.InitSoundDevice(mixer, 44100); }

// Any number other than 1 to 3 yields channel 4, so callers check the range first.
ChannelFileRecord& SoundChannels::Record(int c) {
  ScenarioState& s = script_.scenario();
  switch (c) {
    case 1: return s.channel1;
    case 2: return s.channel2;
    case 3: return s.channel3;
    default: return s.channel4;
  }
}

uint8_t& SoundChannels::RecordLoop(int c) {
  ScenarioState& s = script_.scenario();
  switch (c) {
    case 1: return s.channel1Loop;
    case 2: return s.channel2Loop;
    case 3: return s.channel3Loop;
    default: return s.channel4Loop;
  }
}

// Two entries per channel, left (side 0) before right: channel 3, right, is entry 5.
int8_t& SoundChannels::Attenuation(int c, int side) {
  return script_.scenario().channelAttenuation[static_cast<size_t>(2 * (c - 1) + side)];
}

// Channels 3 and 4 share the third factor. The clamp keeps ChannelVolumePan from going above full
// volume.
int32_t SoundChannels::UserFactor(int c) const {
  const auto& u = script_.switches().userVolume;
  return std::clamp(c == 1 ? u[0] : c == 2 ? u[1] : u[2], 0, 100);
}

int32_t SoundChannels::FadeTime(uint8_t code) const {
  // Bit 7 is ignored and codes beyond the table use slot 0: 0x83 gives slot 3, 0x07 gives slot 0.
  const int slot = (code & 0x7F) <= 4 ? (code & 0x7F) : 0;
  return script_.presentation().fadeTimes[static_cast<size_t>(slot)];
}

void SoundChannels::PublishMuteFlags() {
  // 0xC00D-0xC011: CD music, BGM, sound effects, voice, system sounds.
  auto& m = script_.switches().muteFlags;
  // The script reads these copies, in an order that differs from SoundSettings, so a changed
  // setting shows there only after this call.
  m[0] = settings_.musicMute;
  m[1] = settings_.bgmMute;
  m[2] = settings_.seMute;
  m[3] = settings_.voiceMute;
  m[4] = settings_.systemMute;
}

void SoundChannels::RememberName(int c, PackFileRef ref, std::string_view name) {
  ChannelFileRecord& r = Record(c);
  std::memcpy(r.ref, ref.bytes.data(), 4);
  // Clearing first leaves a terminating zero behind any name that fits. An empty name means that
  // the channel has nothing to bring back.
  std::memset(r.name, 0, sizeof r.name);
  // A name that does not fit the record is not remembered rather than
  // remembered wrong: a load would look for a file that does not exist.
  if (name.size() < sizeof r.name) std::memcpy(r.name, name.data(), name.size());
}

// With the material check on, the gap is only reported and the script goes on; otherwise an error
// box appears and the command fails.
int32_t SoundChannels::MissingSound(std::string_view name, std::string_view triedName) {
  if (report_ && report_->materialCheck()) {
    report_->ReportMissingMaterial(triedName, kCategorySound);
    return kScriptGoOn;
  }
  script_.ShowScriptError(std::string(kMsgSoundFileMissingHead) + BaseName(name) + kMsgSoundFileMissingTail);
  return kScriptError;
}

// Channels 1 and 2 must end through their stream buffer. On the others a running fade is closed at
// its target volume, so the next play does not inherit a half-faded level.
void SoundChannels::StopNow(int c) {
  if (c <= 2) {
    stream(c).StopStreamBuffer();
    return;
  }
  CDSoundBuffer& b = channel(c);
  if (b.fadeShift != 0) b.SetSoundVolumeNow(b.targetVolume);
  b.Stop();
}

// The file is looked up before the channel is stopped, so a missing one leaves the old sound
// playing. With `load` alone the sound is only made ready; with `play` alone the buffer already
// loaded is started.
int32_t SoundChannels::PlaySoundChannel(PackFileRef ref, std::string_view nameIn, uint8_t fadeCode, uint8_t loop,
                                        bool play, bool load, int c) {
  const std::string_view name = Cut(nameIn);
  std::unique_ptr<SoundSource> source;
  bool ogg = false;
  if (load) {
    const PackFileRef passed = ref;
    std::string file = std::string(name) + ".wav";
    PackFileRef found = ref;
    if (!files_.DataFileExists(ref.kind(), &ref, nullptr, &found, file)) {
      // The second search, for .ogg, starts from the reference the caller passed, whatever the
      // first one left in these two.
      ref = passed;
      found = ref;
      file = std::string(name) + ".ogg";
      if (!files_.DataFileExists(ref.kind(), &ref, nullptr, &found, file)) return MissingSound(name, file);
      ogg = true;
    }
    ref = found;
    source = SoundSource::OpenDataFile(files_, ref.kind(), &ref, file);
    if (!source) return MissingSound(name, file);
  }
  // Stops without forgetting, since the record is settled below. This also clears the channel's
  // fade bit, which the fade-in code relies on.
  StopSoundChannel(c, 0, false);

  const ScriptSwitches& sw = script_.switches();
  const bool skipping = sw.skipMode != 0;
  bool silenced = false;
  switch (c) {
    case 1:
    case 2:
      if (AtDepth0()) {
        // Loop 0 repeats the sound. Loop 1 marks one that must not come back, so on these channels
        // it erases the remembered name.
        if (loop != 1) {
          RememberName(c, ref, name);
          RecordLoop(c) = loop;
        } else {
          std::memset(Record(c).name, 0, sizeof Record(c).name);
        }
      }
      if (c == 1)
        silenced = !host_->VoicePasses(name) || settings_.voiceMute || (skipping && (sw.soundSkipMask & 1));
      else
        silenced = settings_.bgmMute || (skipping && (sw.soundSkipMask & 2));
      break;
    case 3:
    case 4:
      if (load && AtDepth0()) {
        RememberName(c, ref, name);
        RecordLoop(c) = loop;
      }
      // The skip mask has one bit per channel: 1, 2, 4 and 8 for channels 1 to 4.
      silenced = settings_.seMute || (skipping && (sw.soundSkipMask & (c == 3 ? 4 : 8)));
      break;
    default:
      // Refused before channel(c) could index outside its arrays.
      script_.ShowScriptError(kMsgBadSoundChannel);
      return kScriptError;
  }
  if (!silenced && host_->SkipKeyStopsChannel(c)) silenced = true;

  CDSoundBuffer& buffer = channel(c);
  // A silenced sound is still loaded and remembered; only its start is left out, so a later
  // play-only call can sound it.
  if (load) {
    const bool loaded = c <= 2 ? stream(c).OpenStreamBuffer(device_, ogg, std::move(source))
                               : buffer.LoadStaticSound(device_, ogg, std::move(source));
    if (!loaded) return kScriptGoOn;
    if (script_.CountsUsesOf(kKindFolder3)) script_.hosts().userData->UpdateAccessCount(&ref, name, 0);
  }
  if (play && !silenced && buffer.HasBuffer()) {
    // Must come before the fade, which takes the volume it finds as its target.
    ApplyChannelVolume(c, Attenuation(c, 0), Attenuation(c, 1));
    const uint32_t bit = 1u << (c - 1);
    if (fadeCode != 0) {
      // If no fade starts, the exclusive-or sets the bit, as the stop above cleared it. The next
      // service pass then drops the bit and lets the sound play on, because fadeOut is false.
      if (buffer.StartSoundFade(static_cast<uint32_t>(FadeTime(fadeCode)), false, clock_.Now())) fadeMask_ |= bit;
      else fadeMask_ ^= bit;
    }
    if (c <= 2) stream(c).StartStreamBuffer(loop == 0);
    else buffer.PlaySoundBuffer(loop == 0);
  }
  return play ? kScriptEndPass : kScriptGoOn;
}

int32_t SoundChannels::StopSoundChannel(int c, uint8_t fadeCode, bool forget) {
  if (c == 0) {
    for (int i = 1; i <= 4; ++i) StopSoundChannel(i, fadeCode, forget);
    return kScriptEndPass;
  }
  if (c < 1 || c > 4) return kScriptEndPass;
  const uint32_t bit = 1u << (c - 1);
  if (fadeCode == 0) {
    StopNow(c);
    fadeMask_ &= ~bit;
  } else if (channel(c).StartSoundFade(static_cast<uint32_t>(FadeTime(fadeCode)), true, clock_.Now())) {
    fadeMask_ |= bit;
  } else {
    // The next service pass finds no fade and completes the stop.
    fadeMask_ ^= bit;
  }
  // An erased name keeps unmuting or PushSound from bringing the sound back. Inside a handler the
  // scenario's record stays untouched.
  if (forget && AtDepth0()) std::memset(Record(c).name, 0, sizeof Record(c).name);
  return kScriptEndPass;
}

int32_t SoundChannels::WaitSoundEnd(uint16_t channel) {
  rememberedSoundChannel = channel;
  return WaitSound;
}

// For channels 0 to 4, queries 0 and 2 also run a fade pass and may thereby finish a stop; query 1
// only looks.
int8_t SoundChannels::SoundChannelQuery(int8_t channel, int query) {
  switch (query) {
    case 0: return static_cast<int8_t>(GetSoundChannelState(channel));
    case 1: return static_cast<int8_t>(IsSoundChannelPlaying(channel));
    default: return static_cast<int8_t>(GetSoundChannelFadeState(channel));
  }
}

bool SoundChannels::ServiceSoundFades(int query) {
  if (fadeMask_ != 0) {
    const uint32_t now = clock_.Now();
    for (int c = 1; c <= 4; ++c) {
      const uint32_t bit = 1u << (c - 1);
      if (!(fadeMask_ & bit)) continue;
      CDSoundBuffer& b = channel(c);
      if (b.StepSoundFade(now)) continue;
      fadeMask_ &= ~bit;
      // A finished fade-in keeps playing. A finished fade-out goes through StopNow even though its
      // buffer has stopped, so that a stream is shut down as well.
      if (b.fadeOut || !b.IsSoundBufferPlaying()) StopNow(c);
    }
  }
  // Answered after the pass, so a fade that has just ended no longer counts.
  if (query == 0) return fadeMask_ != 0;
  if (query >= 1 && query <= 4) return (fadeMask_ & (1u << (query - 1))) != 0;
  return false;
}

int32_t SoundChannels::GetSoundChannelState(int c) {
  if (c < 0 || c > 4) return 0;
  // Fading outranks playing, and a fade-in reports 3 as well.
  if (ServiceSoundFades(c)) return 3;
  return IsSoundChannelPlaying(c) ? 1 : 0;
}

int32_t SoundChannels::IsSoundChannelPlaying(int c) {
  if (c == 0) {
    for (int i = 1; i <= 4; ++i)
      if (channel(i).IsSoundBufferPlaying()) return 1;
    return 0;
  }
  if (c < 1 || c > 4) return 0;
  return channel(c).IsSoundBufferPlaying() ? 1 : 0;
}

int32_t SoundChannels::GetSoundChannelFadeState(int c) {
  if (c < 0 || c > 4) return 0;
  return ServiceSoundFades(c) ? 3 : 0;
}

void SoundChannels::ApplyChannelVolume(int c, int32_t a, int32_t b) {
  if (c < 1 || c > 4) return;
  int32_t volume = 0, pan = 0;
  ChannelVolumePan(a, b, UserFactor(c), &volume, &pan);
  CDSoundBuffer& buffer = channel(c);
  // Setting the volume ends a running fade but leaves its mask bit. The next service pass clears
  // the bit and still stops a channel that was fading out.
  if (buffer.SetSoundVolumeNow(volume) == 0) buffer.SetPan(pan);
}

void SoundChannels::ReapplyChannelVolumes(uint16_t code) {
  auto reapply = [this](int c) {
    // Silent channels are passed over, since PlaySoundChannel applies the current factor when it
    // starts them.
    if (GetSoundChannelState(c) != 0) ApplyChannelVolume(c, Attenuation(c, 0), Attenuation(c, 1));
  };
  if (code == 0xE037) reapply(1);
  if (code == 0xE038) reapply(2);
  if (code == 0xE039) {
    reapply(3);
    reapply(4);
  }
}

// Category -2 covers everything, -1 the CD music alone and 0 all wave sounds; 1 is effects, 2
// voice, 3 background music and 4 system sounds.
int32_t SoundChannels::SetSoundMute(int k, bool on) {
  if (k == -1 || k == -2) {
    settings_.musicMute = on;
    host_->CdMuteChanged(on);
  }
  if (k == 0 || k == 3 || k == -2) {
    if (on) {
      if (k != 3)
        for (int c : {1, 3, 4}) StopSoundChannel(c, 0, true);
      // The music stops but its record stays, so unmuting brings it back.
      StopNow(2);
      fadeMask_ &= ~2u;
    } else if (!RecordName(Record(2)).empty()) {
      // Cleared before the play call, which would otherwise find the music muted and not start it.
      settings_.bgmMute = 0;
      // A copy is needed because PlaySoundChannel wipes the record's name before writing the new
      // one, which would erase the very text being passed.
      const ChannelFileRecord r = Record(2);
      PlaySoundChannel(PackFileRef::FromBytes(r.ref), std::string(RecordName(r)), 0, RecordLoop(2), true, true, 2);
    }
  }
  if (k == 2 && on) StopSoundChannel(1, 0, true);
  const uint8_t v = on ? 1 : 0;
  switch (k) {
    case 0:
    case -2:
      settings_.systemMute = settings_.bgmMute = settings_.voiceMute = settings_.seMute = v;
      break;
    case 1: settings_.seMute = v; break;
    case 2: settings_.voiceMute = v; break;
    case 3: settings_.bgmMute = v; break;
    case 4: settings_.systemMute = v; break;
    default: break;
  }
  // Rebuilt from all four, so it stays 1 after the effects are unmuted while the voice is still
  // muted. CD music is not part of it.
  settings_.soundMute = settings_.seMute | settings_.bgmMute | settings_.voiceMute | settings_.systemMute;
  PublishMuteFlags();
  host_->MuteChanged();
  return kScriptEndPass;
}

// Each channel has a single entry, not a stack, so a second push replaces the first. The entry is
// emptied beforehand, so a channel with nothing remembered, or with loop 1, pops as nothing.
int32_t SoundChannels::PushSound(int c) {
  if (c < 0 || c > 4) return kScriptGoOn;
  for (int i = c == 0 ? 1 : c; i <= (c == 0 ? 4 : c); ++i) {
    SoundPushEntry& e = pushed_[static_cast<size_t>(i - 1)];
    e = SoundPushEntry{};
    const ChannelFileRecord& r = Record(i);
    const std::string_view name = RecordName(r);
    if (name.empty() || RecordLoop(i) == 1) continue;
    e.valid = true;
    e.loop = RecordLoop(i);
    e.left = Attenuation(i, 0);
    e.right = Attenuation(i, 1);
    e.ref = PackFileRef::FromBytes(r.ref);
    e.name = std::string(name);
  }
  return kScriptGoOn;
}

int32_t SoundChannels::PopSound(int c) {
  if (c < 0 || c >= 5) {
    script_.ShowScriptError(kMsgBadPopChannel);
    return kScriptError;
  }
  for (int i = c == 0 ? 1 : c; i <= (c == 0 ? 4 : c); ++i) {
    // The stored entry stays valid, so popping again plays the same sound again.
    const SoundPushEntry e = pushed_[static_cast<size_t>(i - 1)];
    if (!e.valid) continue;
    const int32_t r = PlaySoundChannel(e.ref, e.name, 0, e.loop, true, true, i);
    // The first failure ends the pop, and the channels after it are not restored.
    if (r != kScriptGoOn && r != kScriptEndPass) return r;
  }
  return kScriptEndPass;
}

int32_t SoundChannels::SetSoundChannelVolume(int c, int32_t left, int32_t right) {
  // Percent becomes attenuation: 70 is kept as 30. After the clamp it fits the signed byte of the
  // record.
  const int32_t a = 100 - std::clamp(left, 0, 100), b = 100 - std::clamp(right, 0, 100);
  if (c < 0 || c > 4) return kScriptEndPass;
  for (int i = c == 0 ? 1 : c; i <= (c == 0 ? 4 : c); ++i) {
    ApplyChannelVolume(i, a, b);
    // Inside a handler the change reaches only the buffer, so the next play returns to the
    // recorded level.
    if (AtDepth0()) {
      Attenuation(i, 0) = static_cast<int8_t>(a);
      Attenuation(i, 1) = static_cast<int8_t>(b);
    }
  }
  return kScriptEndPass;
}

// On false, both outputs keep their old values.
bool SoundChannels::GetSoundChannelVolume(int c, int32_t* left, int32_t* right) {
  if (c < 1 || c > 4) return false;
  *left = std::clamp(100 - Attenuation(c, 0), 0, 100);
  *right = std::clamp(100 - Attenuation(c, 1), 0, 100);
  return true;
}

std::pair<int32_t, int32_t> SoundChannels::GetSoundChannelFade(int c) {
  ServiceSoundFades();
  if (c < 1 || c > 4) return {0, 0};
  CDSoundBuffer& b = channel(c);
  // A 2000 ms fade has 15 steps: after step 3 a fade-in reports 300 / 15 = 20 and a fade-out 80. A
  // late step can pass the count, hence the limits at 100 and 0.
  const int64_t n = b.fadeSteps, s = b.fadeStepsDone;
  if (n == 0) return {100, b.IsSoundBufferPlaying() ? 1 : 0};
  if (!b.fadeOut) return {static_cast<int32_t>(std::min<int64_t>(100, s * 100 / n)), 2};
  return {static_cast<int32_t>(std::max<int64_t>(0, 100 - s * 100 / n)), 3};
}

void SoundChannels::SetSoundFadeTime(int slot, int32_t ms) {
  if (slot < 0 || slot > 4) return;
  // Rounds down to a multiple of 8, so 1003 becomes 1000. The floor of 512, which also catches
  // negative times, is the shortest fade StartSoundFade accepts.
  ms &= ~7;
  script_.presentation().fadeTimes[static_cast<size_t>(slot)] = std::max(ms, 512);
}

int32_t SoundChannels::LoadButtonSound(int slot, PackFileRef ref, std::string_view nameIn) {
  const std::string_view name = Cut(nameIn);
  // Slots 0-7 address effect buffers 3-10; other slots have no buffer.
  if (slot < 0 || slot > 7) return kScriptGoOn;
  // Slot 0 lands in buffer 3, which the typing sounds use too; PlayButtonSound reaches only slots
  // 1 to 7.
  CDSoundBuffer& buffer = effect(slot + 3);
  if (name.empty()) {
    buffer.ReleaseSoundBuffer();
    return kScriptGoOn;
  }
  const std::string file = std::string(name) + ".wav";
  PackFileRef found = ref;
  if (!files_.DataFileExists(ref.kind(), &ref, nullptr, &found, file)) return MissingSound(name, file);
  auto source = SoundSource::OpenDataFile(files_, found.kind(), &found, file);
  if (!source) return MissingSound(name, file);
  buffer.LoadStaticSound(device_, false, std::move(source));
  return kScriptGoOn;
}

int32_t SoundChannels::LoadTypingSound(int buffer, PackFileRef ref, std::string_view nameIn, bool* loaded) {
  *loaded = false;
  if (buffer < 0 || buffer > 3) return kScriptGoOn;
  const std::string_view name = Cut(nameIn);
  const std::string file = std::string(name) + ".wav";
  PackFileRef found = ref;
  if (!files_.DataFileExists(ref.kind(), &ref, nullptr, &found, file)) return MissingSound(name, file);
  auto source = SoundSource::OpenDataFile(files_, found.kind(), &found, file);
  if (!source) return MissingSound(name, file);
  *loaded = effect(buffer).LoadStaticSound(device_, false, std::move(source));
  return kScriptGoOn;
}

void SoundChannels::PlayTypingSound(int buffer) {
  if (buffer < 0 || buffer > 3 || settings_.systemMute) return;
  CDSoundBuffer& b = effect(buffer);
  if (!b.HasBuffer()) return;
  // Playing resumes at the current position, so the buffer is stopped and set to 0 to let quick
  // repeats start over.
  b.Stop();
  b.mixer()->SetPosition(b.id(), 0);
  b.PlaySoundBuffer(false);
}

void SoundChannels::ReleaseTypingSound(int buffer) {
  if (buffer >= 0 && buffer <= 3) effect(buffer).ReleaseSoundBuffer();
}

void SoundChannels::PlayButtonSound(int sound) {
  if (sound < 1 || sound > 7 || settings_.systemMute) return;
  // The same offset as in LoadButtonSound, so sound 1 is buffer 4.
  CDSoundBuffer& b = effect(sound + 3);
  if (!b.HasBuffer()) return;
  b.Stop();
  b.mixer()->SetPosition(b.id(), 0);
  b.PlaySoundBuffer(false);
}

}  // namespace zuk
