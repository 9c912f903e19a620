// The main form's typing game: the kana converter, the player's spellings,
// the typing state and the typing commands, wired to the layout captions
// (the line areas and bindings), the typing sound buffers and the stage
// presenter. While a question is being typed the form's typing entry flag
// is set, so the keyboard feeds ProcessKey and the run loop waits.
#pragma once

#include <memory>

#include "app/input_host.h"
#include "app/okana.h"
#include "app/typing_commands.h"
#include "app/typing_game.h"

namespace zuk {

class FormStage;
class SoundChannels;
class TEngineMainForm;

class FormTyping final : public TypingHost, public TypingCommandHost, public InputTypingHost {
 public:
  FormTyping(TEngineMainForm& form, FormStage& stage, SoundChannels& sound, ZUKScript& script, ScriptDataFiles& data);
  FormTyping(const FormTyping&) = delete;
  FormTyping& operator=(const FormTyping&) = delete;

  TypingGame& game() { return game_; }
  TypingCommands& commands() { return *commands_; }
  OKana& kana() { return kana_; }

  // A typed character (Backspace as 8); what comes back goes on to the
  // other key handlers.
  uint8_t ProcessKey(uint8_t ch);
  uint8_t ProcessTypingKey(uint8_t ch) override { return ProcessKey(ch); }
  // The form's typing entry flag follows the game.
  void SyncEntry();

  // --- TypingHost ---
  bool KanaComparison() override;
  uint8_t ChunkSeparator() override;
  int32_t TypingLogKind() override;
  bool SystemSoundMuted() override;
  void PlayTypingSound(int buffer) override;
  void PresentTypingStage() override;
  void PresentTypingRect(const TRect& rect) override;
  TRect TypingLineRect(int line) override;
  void LogTypingAnswer(int32_t kind, const TypingLine& line) override;

  // --- TypingCommandHost ---
  LayoutObjectTables* TypingLayout() override;
  int32_t LoadTypingSoundBuffer(int buffer, PackFileRef ref, std::string_view name, bool* loaded) override;
  void ReleaseTypingSoundBuffer(int buffer) override;
  void SetRightClickButton(int32_t id) override;

 private:
  template <int32_t (TypingCommands::*M)(const uint8_t*)>
  static int32_t Run(ZUKScript& script, const uint8_t* cmd, void* self);

  TEngineMainForm& form_;
  FormStage& stage_;
  SoundChannels& sound_;
  ZUKScript& script_;
  OKana kana_;
  TypingGame game_;
  std::unique_ptr<TypingCommands> commands_;
};

}  // namespace zuk
