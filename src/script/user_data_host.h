// The per-game user data as the interpreter sees it: read-message flags,
// the message log and the use counters. Answered by the user-data stores.
#pragma once

#include <cstdint>
#include <string_view>

#include "archive/zuk_file.h"

namespace zuk {

class UserDataHost {
 public:
  virtual ~UserDataHost() = default;
  // Read-message flags of the held script: the earlier reading count of
  // message `number`, counting this reading.
  virtual int32_t TestAndCountRead(int32_t scriptIndex, std::string_view scriptName, int32_t number) = 0;
  virtual void LoadReadFlags(int32_t scriptIndex) = 0;
  virtual void FlushReadFlags() = 0;
  virtual int32_t ReadCounterWidth() = 0;
  virtual int32_t GetReadCount(int32_t number) = 0;
  virtual void SetReadCount(int32_t number, int32_t count) = 0;
  // Starts a backlog entry with `text` (the speaker's name, or the whole
  // text of a message without a name line).
  virtual void AddLogEntry(std::string_view text) = 0;
  virtual void AppendLogText(std::string_view text) = 0;
  virtual int32_t GetAccessCount(PackFileRef* ref, std::string_view name) = 0;
  // mode 0 increment, 1 reset, 2 register.
  virtual void UpdateAccessCount(PackFileRef* ref, std::string_view name, int mode) = 0;
  virtual void SetAccessNoInsert(bool on) = 0;
  // Loads the use-counter table when none is held; true when it has rows.
  virtual bool LoadAccessTable() = 0;
};

}  // namespace zuk
