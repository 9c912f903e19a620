// Loads a fuzzed compiled script as every script kind and runs it for a
// bounded number of commands against a host that does nothing, resuming
// every wait, so that loaders, the declaration scan and the executor all see
// the bytes.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "scripthost/quiet_script_hosts.h"
#include "script/zuk_script.h"

namespace {

class QuietHost : public zuk::scripthost::QuietScriptHosts {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietHost host;
  zuk::MemoryScriptData files;
  const std::vector<uint8_t> bytes(data, data + size);
  for (const char* name : {"Main.bsd", "GameMenu.bsd", "GameBodyScript.bsd", "RoutineHandle.bsd", "Sub.bsd"})
    files.Put(zuk::kKindScript, name, bytes);
  zuk::ZUKScript script(host.hosts(), files);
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
