/*
 * Turns the bytes of sound script commands into calls on SoundChannels and writes query results
 * back into script variables. Install registers one handler per opcode with this object as its
 * context, so the object must stay alive and in place while the script can dispatch to it. Byte 0
 * of a command is its length, and operand reads are checked against it. For most commands byte 5
 * or the flag bits of byte 6 choose the action, and the value returned goes straight back to the
 * script.
 */
#include "audio/sound_commands.h"

#include "script/command_layout.h"

namespace zuk {
namespace {

// The method is a template argument, so each instance is a plain function that fits the handler
// table. The cast is unchecked: context must be the SoundCommands that Install passed.
template <int32_t (SoundCommands::*Method)(const uint8_t*)>
int32_t Handler(ZUKScript&, const uint8_t* cmd, void* context) {
  return (static_cast<SoundCommands*>(context)->*Method)(cmd);
}

}  // namespace

void SoundCommands::Install() {
  script_.SetCommandHandler(51, &Handler<&SoundCommands::ChannelVolumeCommand>, this);
  script_.SetCommandHandler(53, &Handler<&SoundCommands::PlaySoundCommand>, this);
  script_.SetCommandHandler(59, &Handler<&SoundCommands::ButtonSoundCommand>, this);
  script_.SetCommandHandler(60, &Handler<&SoundCommands::MuteCommand>, this);
  script_.SetCommandHandler(176, &Handler<&SoundCommands::FadeTimeCommand>, this);
}

int32_t SoundCommands::Operand16(const uint8_t* cmd, int at, bool immediate) {
  // Both bytes must lie inside the command: an operand at 10 needs a length of 12, and a length of
  // 11 gives 0.
  if (at + 2 > cmd[0]) return 0;
  return script_.Value16(cmd + at, immediate);
}

PackFileRef SoundCommands::Ref(const uint8_t* cmd, int at) {
  if (at + 4 > cmd[0]) return PackFileRef{};
  return PackFileRef::FromBytes(cmd + at);
}

std::string SoundCommands::InlineName(const uint8_t* cmd) {
  std::string s = script_.ReadInlineText(cmd);
  // Without a NUL, find returns npos and the whole text is kept.
  return s.substr(0, s.find('\0'));
}

int32_t SoundCommands::ChannelVolumeCommand(const uint8_t* cmd) {
  const uint8_t b6 = Byte(cmd, 6), b7 = Byte(cmd, 7);
  switch (Byte(cmd, 5)) {
    case 0: {
      // Immediates are signed 16-bit values; a variable's value is taken whole.
      auto percent = [&](int at, bool immediate) {
        const int32_t v = Operand16(cmd, at, immediate);
        return immediate ? static_cast<int16_t>(v) : v;
      };
      return channels_.SetSoundChannelVolume(b7, percent(8, b6 & 1), percent(10, b6 & 2));
    }
    case 1: {
      int32_t left = 0, right = 0;
      // On failure the script's variables keep their old values.
      if (!channels_.GetSoundChannelVolume(b7, &left, &right)) return kScriptGoOn;
      script_.SetScriptVariable(Word(cmd, 8), left);
      if (!(b6 & 0x40)) script_.SetScriptVariable(Word(cmd, 10), right);
      return kScriptGoOn;
    }
    case 2:
      // The channel is in byte 6 here, not byte 7 as in the other cases. The high bit is added to
      // byte 7, so 0x05 goes on as 0x85.
      return channels_.StopSoundChannel(b6, static_cast<uint8_t>(b7 | 0x80), true);
    case 4: {
      const auto [level, state] = channels_.GetSoundChannelFade(b7);
      script_.SetScriptVariable(Word(cmd, 8), level);
      if (!(b6 & 0x40)) script_.SetScriptVariable(Word(cmd, 10), state);
      return kScriptGoOn;
    }
    default:
      return kScriptGoOn;
  }
}

int32_t SoundCommands::PlaySoundCommand(const uint8_t* cmd) {
  const uint8_t b6 = Byte(cmd, 6), b7 = Byte(cmd, 7);
  // A length of exactly 8 is the push/pop form. It has to be told apart first, since it has no
  // bytes 8 and up for the code below.
  if (cmd[0] == 8) {
    if (Byte(cmd, 5) == 4) return channels_.PushSound(static_cast<int8_t>(b6));
    if (Byte(cmd, 5) == 5) return channels_.PopSound(static_cast<int8_t>(b6));
    return kScriptGoOn;
  }
  if (b7 == 0 && !(b6 & 0x40)) return channels_.StopSoundChannel(b6 & 0x3F, Byte(cmd, 9), true);
  // Both flags are inverted: a set bit switches the action off. With byte 6 = 0x42, channel 2
  // plays without loading; with 0x82 and a nonzero byte 7 it loads without playing.
  const bool play = !(b6 & 0x80), load = !(b6 & 0x40);
  const int32_t loop = play ? Operand16(cmd, 10, Byte(cmd, 8) & 1) : 1;
  const PackFileRef ref = Ref(cmd, 12);
  const std::string name = InlineName(cmd);
  // Tested after the operands are decoded and before a channel is touched, so a script in error
  // starts nothing.
  if (script_.waitState() == kScriptError) return kScriptError;
  return channels_.PlaySoundChannel(ref, name, Byte(cmd, 9), static_cast<uint8_t>(loop), play, load, b6 & 0x3F);
}

int32_t SoundCommands::ButtonSoundCommand(const uint8_t* cmd) {
  const PackFileRef ref = Ref(cmd, 8);
  const std::string name = InlineName(cmd);
  return channels_.LoadButtonSound(Byte(cmd, 6), ref, name);
}

int32_t SoundCommands::MuteCommand(const uint8_t* cmd) {
  // The category is signed, so 0xFE arrives as -2. Only the value 1 mutes; other values unmute.
  channels_.SetSoundMute(static_cast<int8_t>(Byte(cmd, 6)), Byte(cmd, 7) == 1);
  return kScriptGoOn;
}

int32_t SoundCommands::FadeTimeCommand(const uint8_t* cmd) {
  if (Byte(cmd, 5) != 0) return kScriptGoOn;
  const uint8_t b6 = Byte(cmd, 6);
  // The four bytes at 8 need a length of 12; a shorter command sets a time of 0.
  const int32_t ms = cmd[0] >= 12 ? script_.Value32(cmd + 8, b6 & 0x80) : 0;
  channels_.SetSoundFadeTime(b6 & 0x0F, ms);
  return kScriptGoOn;
}

}  // namespace zuk
