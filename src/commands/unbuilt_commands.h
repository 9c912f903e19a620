// The commands whose features this engine does not have yet: stream lines
// (70). Each says so in the journal once per run, steps past its inline
// text and writes its result variables with what the command gives when
// nothing is there, so a script never reads a stale value. The groups that build these features install
// their handlers after this one and take the opcodes over.
#pragma once

#include <cstdint>

#include "script/zuk_script.h"

namespace zuk {

class UnbuiltCommands {
 public:
  explicit UnbuiltCommands(ZUKScript& script) : script_(script) {}

  // Installs the handlers of every opcode listed above.
  void Install();

  // The handlers (the whole command).
  int32_t StreamLineCommand(const uint8_t* cmd);   // 70

 private:
  // Reports the feature and steps past the command's inline text.
  void Unbuilt(const uint8_t* cmd, const char* feature);

  ZUKScript& script_;
};

}  // namespace zuk
