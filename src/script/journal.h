// The debug journal: a plain-text log of start-up, script loads, handler
// starts and every executed command, for game authors. One global object;
// it rolls over into numbered files of at most 1 MiB each.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace zuk {

inline constexpr uint32_t kJournalSizeLimit = 0x100000;

class DebugJournal {
 public:
  DebugJournal() = default;
  ~DebugJournal();
  DebugJournal(const DebugJournal&) = delete;
  DebugJournal& operator=(const DebugJournal&) = delete;

  // A new journal (continuation false) numbers its files from 0 and fixes
  // the base name folder + "/DebugJournal" + stamp + "_", where stamp is the
  // start time as "yymmddhhnnss"; a continuation takes the next number. The
  // first line is "Start" or "(...Continue...)". A file that cannot be made
  // leaves the journal closed.
  void OpenJournal(const std::string& folder, bool continuation, std::string_view stamp = {});
  // The text and CR LF, rolling over before the limit would be passed.
  void WriteJournalLine(std::string_view text);
  // "[%sScript Load \"%s\" %s]" with "Success" or "Failed!!".
  void LogScriptLoad(std::string_view prefix, std::string_view name, bool success);
  // "%04X {$%02X:%3u}": the command's offset, opcode and length byte.
  void LogCommand(uint32_t offset, const uint8_t* command);
  // "not available: <feature>", once per feature while this run's journal
  // is open (a new journal starts a new run).
  void ReportNotAvailable(std::string_view feature);
  // Writes "End" and closes.
  void CloseJournal();

  bool isOpen() const { return open_; }
  uint32_t fileNumber() const { return fileNumber_; }
  // The path of file number n.
  std::string FilePath(uint32_t n) const;

 private:
  void RollOver();
  bool RawWrite(std::string_view bytes);

  std::string baseName_;
  std::string folder_;
  uint32_t fileNumber_ = 0;
  int fd_ = -1;
  bool open_ = false;
  uint32_t written_ = 0;
  std::set<std::string, std::less<>> notAvailable_;
};

// The engine's one journal.
DebugJournal& Journal();

// A feature this engine does not have yet was asked for: the engine's
// journal reports it once in the run.
inline void ReportNotAvailable(std::string_view feature) { Journal().ReportNotAvailable(feature); }

}  // namespace zuk
