// Loads a fuzzed compiled script as every script kind and runs it for a
// bounded number of commands against a host that does nothing, resuming
// every wait, so that loaders, the declaration scan and the executor all see
// the bytes; the command groups that need no stage (keys, cursor travel,
// byte packing) are installed with hosts that answer from the bytes.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "commands/key_cursor_commands.h"
#include "scripthost/quiet_script_hosts.h"
#include "script/zuk_script.h"

namespace {

class QuietHost : public zuk::scripthost::QuietScriptHosts {};

// The pointer walks through the input's bytes; page waits end as the form
// ends them.
class QuietKeyCursor : public zuk::KeyCursorHost {
 public:
  QuietKeyCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  void PressKey(uint8_t) override {}
  zuk::CursorSample CursorPosition() override {
    if (size_ == 0) return {};
    const int32_t x = static_cast<int8_t>(data_[at_++ % size_]) * 1000;
    const int32_t y = static_cast<int8_t>(data_[at_++ % size_]) * 100000;
    return {x, y};
  }
  int32_t EndPageWait(int32_t state) override {
    if (state == zuk::WaitPageEnd) return zuk::WaitTyping;
    return state == zuk::WaitAutoPage ? 0 : state;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietHost host;
  zuk::MemoryScriptData files;
  const std::vector<uint8_t> bytes(data, data + size);
  for (const char* name : {"Main.bsd", "GameMenu.bsd", "GameBodyScript.bsd", "RoutineHandle.bsd", "Sub.bsd"})
    files.Put(zuk::kKindScript, name, bytes);
  zuk::ZUKScript script(host.hosts(), files);
  QuietKeyCursor keyCursor(data, size);
  zuk::KeyCursorCommands keyCommands(script, keyCursor);
  keyCommands.Install();
  script.random().Seed(1);
  script.LoadMenuScript(0);
  script.LoadBodyScript();
  script.LoadRoutineHandlers();
  if (!script.LoadScript(zuk::PackFileRef::OfKind(zuk::kKindScript), "Main", {}, false)) return 0;
  uint64_t budget = 20000;
  for (int pass = 0; pass < 200 && budget > 0; ++pass) {
    if (pass == 3) script.StartRoutineHandler(size ? data[0] % 24 : 0);
    if (pass == 5) script.StartMenuItem(0, 1);
    if (pass == 7) script.StartMessageBody(0, false);
    script.RunScript(500);
    budget -= budget < 500 ? budget : 500;
    const int32_t state = script.waitState();
    if (state == zuk::kScriptError || state == zuk::kScriptEndPlay) break;
    script.setWaitState(0);
  }
  // The same bytes as a slot's name table and string blocks.
  zuk::VariableNameTable saved;
  if (zuk::ParseVariableNameTable(std::span<const uint8_t>(data, std::min(size, zuk::kVariableNameTableSize)), saved)) {
    script.nameTable() = saved;
    script.RemapSavedVariables(false);
  }
  if (size >= zuk::kStringBlocksSize) script.ReadStringVariables(std::span<const uint8_t>(data, zuk::kStringBlocksSize), 7);
  return 0;
}
