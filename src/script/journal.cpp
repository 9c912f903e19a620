#include "script/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "base/cp932.h"

namespace zuk {

DebugJournal::~DebugJournal() {
  if (fd_ >= 0) ::close(fd_);
}

std::string DebugJournal::FilePath(uint32_t n) const {
  char number[16];
  std::snprintf(number, sizeof number, "%07u.txt", n);
  return baseName_ + number;
}

void DebugJournal::OpenJournal(const std::string& folder, bool continuation, std::string_view stamp) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  open_ = false;
  if (continuation) {
    ++fileNumber_;
  } else {
    fileNumber_ = 0;
    notAvailable_.clear();
    folder_ = folder;
    baseName_ = folder + "/DebugJournal" + std::string(stamp) + "_";
  }
  // Never through a link at the file's own name: a game folder could ship
  // the journal's name as a link to another file.
  fd_ = ::open(FilePath(fileNumber_).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) return;
  open_ = true;
  written_ = 0;
  WriteJournalLine(continuation ? "(...Continue...)" : "Start");
}

bool DebugJournal::RawWrite(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void DebugJournal::RollOver() {
  written_ = 0;
  static constexpr char kContinue[] = "(...Continue...)\r\n";
  RawWrite(kContinue);
  ::close(fd_);
  fd_ = -1;
  OpenJournal(folder_, true);
}

void DebugJournal::WriteJournalLine(std::string_view line) {
  if (!open_) return;
  // Lines carry names and texts from scripts and game files: control
  // characters are escaped so that every call is one line.
  const std::string escaped = cp932::EscapeControls(line);
  std::string_view text = escaped;
  // Lines longer than a whole file are cut, so no file passes the limit.
  constexpr size_t kRoom = kJournalSizeLimit - 20;
  if (text.size() > kRoom) text = text.substr(0, kRoom);
  // The continuation marker itself must fit behind the text; keep its room.
  constexpr uint32_t kMarker = 18;
  if (!text.empty() && written_ + text.size() + kMarker > kJournalSizeLimit) RollOver();
  if (!open_) return;
  if (RawWrite(text)) written_ += static_cast<uint32_t>(text.size());
  if (written_ + 2 + kMarker > kJournalSizeLimit) RollOver();
  if (!open_) return;
  if (RawWrite("\r\n")) written_ += 2;
}

void DebugJournal::LogScriptLoad(std::string_view prefix, std::string_view name, bool success) {
  std::string line = "[";
  line += prefix;
  line += "Script Load \"";
  line += name;
  line += "\" ";
  line += success ? "Success" : "Failed!!";
  line += "]";
  WriteJournalLine(line);
}

void DebugJournal::LogCommand(uint32_t offset, const uint8_t* command) {
  char line[48];
  const int n = std::snprintf(line, sizeof line, "%04X {$%02X:%3u}", offset, command[1], unsigned{command[0]});
  WriteJournalLine(std::string_view(line, n > 0 ? static_cast<size_t>(n) : 0));
}

void DebugJournal::CloseJournal() {
  if (open_) WriteJournalLine("End");
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  open_ = false;
  fileNumber_ = 0;
}

void DebugJournal::ReportNotAvailable(std::string_view feature) {
  if (!open_ || notAvailable_.find(feature) != notAvailable_.end()) return;
  notAvailable_.emplace(feature);
  WriteJournalLine("not available: " + std::string(feature));
}

DebugJournal& Journal() {
  static DebugJournal journal;
  return journal;
}

}  // namespace zuk
