/*
 * Joins the typing game to the script, the stage, the sounds and the form. Script commands arrive
 * through Run and typed characters through ProcessKey; both hand the work on and then copy the
 * game's active state to the form. The game and the commands call back through the host methods,
 * which read the script's switches afresh on each call.
 */
#include "app/form_typing.h"

#include "app/engine_main_form.h"
#include "app/stage_host.h"
#include "audio/sound_channels.h"
#include "commands/layout_tables.h"
#include "raster/image_button.h"

namespace zuk {

// One static handler is made per command method; self is the FormTyping given at registration. The
// flag is synced after the method has run, since only then is the game's new state known.
template <int32_t (TypingCommands::*M)(const uint8_t*)>
int32_t FormTyping::Run(ZUKScript&, const uint8_t* cmd, void* self) {
  auto* typing = static_cast<FormTyping*>(self);
  const int32_t r = (typing->commands_.get()->*M)(cmd);
  typing->SyncEntry();
  return r;
}

FormTyping::FormTyping(TEngineMainForm& form, FormStage& stage, SoundChannels& sound, ZUKScript& script,
                       ScriptDataFiles& data)
    : form_(form), stage_(stage), sound_(sound), script_(script), game_(*this, kana_, form.romajiPreferences) {
  // Built in the body, once the game it is given exists, and before the handlers below, because
  // Run dereferences commands_ without a check.
  commands_ = std::make_unique<TypingCommands>(script, data, game_, *this);
  // Every typing command may start or end typing entry.
  script.SetCommandHandler(79, &Run<&TypingCommands::MultiLineCommand>, this);
  script.SetCommandHandler(80, &Run<&TypingCommands::QuestionCommand>, this);
  script.SetCommandHandler(81, &Run<&TypingCommands::SoundCommand>, this);
  script.SetCommandHandler(82, &Run<&TypingCommands::BindCaptionCommand>, this);
  script.SetCommandHandler(83, &Run<&TypingCommands::QuestionTableCommand>, this);
  script.SetCommandHandler(85, &Run<&TypingCommands::ResultCommand>, this);
  script.SetCommandHandler(86, &Run<&TypingCommands::EndCommand>, this);
  script.SetCommandHandler(94, &Run<&TypingCommands::RightClickCommand>, this);
  // The chunk separator from the start on.
  if (script.switches().typingCharacter == 0) script.switches().typingCharacter = '@';
  kana_.LoadKanaSpellings(form.romajiPreferences);
}

// A key may change whether the game is active, so the flag is synced after the game has handled
// it.
uint8_t FormTyping::ProcessKey(uint8_t ch) {
  const uint8_t r = game_.ProcessTypingKey(ch);
  SyncEntry();
  return r;
}

void FormTyping::SyncEntry() { form_.typingEntry = game_.active; }

bool FormTyping::KanaComparison() { return script_.switches().typingSwitch != 0; }
uint8_t FormTyping::ChunkSeparator() { return script_.switches().typingCharacter; }
int32_t FormTyping::TypingLogKind() { return script_.switches().typingLogKind; }
bool FormTyping::SystemSoundMuted() { return sound_.settings().systemMute != 0; }
void FormTyping::PlayTypingSound(int buffer) { sound_.PlayTypingSound(buffer); }
void FormTyping::PresentTypingStage() { stage_.stage().PresentStage(false, stage_.stage().displayRect()); }
void FormTyping::PresentTypingRect(const TRect& rect) {
  // An empty rectangle, such as TypingLineRect gives for a line with no bound captions, presents
  // nothing.
  if (!rect.IsEmpty()) stage_.stage().PresentStage(false, rect);
}

// Joins the rectangles of the captions bound to the line, kinds counted from 1 here.
TRect FormTyping::TypingLineRect(int line) {
  const LayoutObjectTables& layout = stage_.layout();
  TRect box{};
  bool any = false;
  for (int kind = 1; kind <= 5; ++kind) {
    const int index = layout.BoundCaption(kind, line);
    // An unbound kind or an index past the caption list is passed over before the list is read.
    if (index < 0 || static_cast<size_t>(index) >= layout.captions().size()) continue;
    const TRect& r = layout.captions()[static_cast<size_t>(index)].destRect;
    // The first rectangle is taken as it is; extending the zero box would pull the corner at 0,0
    // into the area.
    box = any ? ExtendRect(box, r) : r;
    any = true;
  }
  return box;
}

void FormTyping::LogTypingAnswer(int32_t kind, const TypingLine& line) {
  // Kind 1 logs both answer texts joined by a blank, 2 the reading, 3 the
  // display text.
  std::string text;
  // Reading "a" and display "b" give "a b"; a kind outside 1 to 3 logs nothing.
  if (kind == 1) text = line.reading + " " + line.display;
  else if (kind == 2) text = line.reading;
  else if (kind == 3) text = line.display;
  else return;
  if (InputLogHost* log = form_.inputHosts().log) log->LogSelection(text, kind);
}

LayoutObjectTables* FormTyping::TypingLayout() { return &stage_.layout(); }

int32_t FormTyping::LoadTypingSoundBuffer(int buffer, PackFileRef ref, std::string_view name, bool* loaded) {
  return sound_.LoadTypingSound(buffer, ref, name, loaded);
}

void FormTyping::ReleaseTypingSoundBuffer(int buffer) { sound_.ReleaseTypingSound(buffer); }

void FormTyping::SetRightClickButton(int32_t id) { stage_.layout().rightClickButton = id; }

}  // namespace zuk

namespace zuk {


}  // namespace zuk
