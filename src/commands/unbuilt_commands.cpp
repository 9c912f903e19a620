#include "commands/unbuilt_commands.h"

#include "base/byte_order.h"
#include "script/journal.h"

namespace zuk {
namespace {

template <int32_t (UnbuiltCommands::*Method)(const uint8_t*)>
int32_t Handler(ZUKScript&, const uint8_t* cmd, void* context) {
  return (static_cast<UnbuiltCommands*>(context)->*Method)(cmd);
}

}  // namespace

void UnbuiltCommands::Install() {
  script_.SetCommandHandler(78, &Handler<&UnbuiltCommands::TelopCommand>, this);
}

void UnbuiltCommands::Unbuilt(const uint8_t* cmd, const char* feature) {
  ReportNotAvailable(feature);
  script_.ReadInlineText(cmd);
}

int32_t UnbuiltCommands::TelopCommand(const uint8_t* cmd) {
  Unbuilt(cmd, "telop strips");
  // Sub-op 3: whether a telop runs; none does.
  if (cmd[5] == 3) script_.SetScriptVariable(LoadBE16(cmd + 6), 0);
  return 0;
}

}  // namespace zuk
