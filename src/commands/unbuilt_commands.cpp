/*
 * Takes the opcode for a feature that is absent: it reports the feature, and answers a request for
 * the settings with zeros.
 */
#include "commands/unbuilt_commands.h"

#include "base/byte_order.h"
#include "script/journal.h"

namespace zuk {
namespace {

// The method is a template argument, so a plain function pointer can be registered for it.
template <int32_t (UnbuiltCommands::*Method)(const uint8_t*)>
int32_t Handler(ZUKScript&, const uint8_t* cmd, void* context) {
  return (static_cast<UnbuiltCommands*>(context)->*Method)(cmd);
}

}  // namespace

void UnbuiltCommands::Install() {
  script_.SetCommandHandler(70, &Handler<&UnbuiltCommands::StreamLineCommand>, this);
}

void UnbuiltCommands::Unbuilt(const uint8_t* cmd, const char* feature) {
  ReportNotAvailable(feature);
  // Called for its effect only; the text is dropped.
  script_.ReadInlineText(cmd);
}

int32_t UnbuiltCommands::StreamLineCommand(const uint8_t* cmd) {
  Unbuilt(cmd, "stream lines");
  // Sub-op 11 reads the settings back: none were ever set.
  if (cmd[5] == 11)
    for (int at = 8; at <= 22; at += 2) script_.SetScriptVariable(LoadBE16(cmd + at), 0);
  return 0;
}

}  // namespace zuk
