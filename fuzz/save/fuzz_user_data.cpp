// Reads arbitrary bytes as each user-data file: the use-counter table, the
// read-flag file and message index, and a message log; then uses what was
// accepted, which must never reach outside its buffers.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "save/message_log.h"
#include "save/read_flags.h"
#include "save/user_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zuk::save;
  const std::vector<uint8_t> bytes(data, data + size);
  for (bool archive : {true, false}) {
    AccessTable t(archive);
    t.LoadFileBytes(bytes, 0);
    t.IncrementAccessCount(zuk::PackFileRef::OfKind(2), "name.bmp", false);
    t.GetAccessCount(zuk::PackFileRef::OfKind(2), "NAME");
    if (!AccessTable::ValidateAccessTable(t.FileBytes(0), archive)) std::abort();
  }
  if (const auto table = ParseReadFlagFile(bytes)) {
    for (const ReadFlagEntry& e : table->entries)
      for (uint32_t k = 0; k < e.messageCount && k < 64; ++k) ReadCounter(data + e.offset, table->width, k);
  }
  if (const auto table = BuildReadFlagTable(bytes)) BuildReadFlagFile(*table);

  MessageLog log;
  log.InitMessageLog(4096, 0);
  if (log.LoadFileBytes(bytes, 7)) {
    for (uint32_t i = 0; i < log.count(); ++i)
      if (!log.GetLogEntryText(i)) std::abort();
    log.DropLastLogEntry();
    log.AppendLogText("appended text");
    log.AddLogEntry("a new entry");
    if (log.used() > log.capacity()) std::abort();
  }
  return 0;
}
