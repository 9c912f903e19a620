// One running instance per game: an atomic create-or-fail lock on a file
// named after the game, held until it is released or the object ends (the
// kernel drops it when the process dies, so a crash leaves no stale lock).
#pragma once

#include <string>
#include <string_view>

namespace zuk::platform {

class InstanceLock {
 public:
  enum class Result { Acquired, HeldElsewhere, Failed };

  InstanceLock() = default;
  ~InstanceLock() { Release(); }
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // The folder for lock files: $XDG_RUNTIME_DIR when it is a folder of this
  // user, else /tmp/zuk-<uid> (made with mode 0700 when missing, refused when
  // it is a link or belongs to someone else). Empty when none is usable.
  static std::string DefaultFolder();
  // The lock file's name for a CP932 lock name: letters, digits, '-', '_'
  // and '.' stay, every other byte becomes "%XX" (so distinct names stay
  // distinct and nothing can leave the folder); a very long result is cut
  // and ends in a hash of the whole name. Ends in ".lock".
  static std::string FileNameFor(std::string_view cp932Name);

  // Takes the lock `cp932Name` in `folder` (DefaultFolder when empty):
  // open(O_CREAT) and flock(LOCK_EX | LOCK_NB) on the same descriptor, so
  // there is no moment between testing and taking. HeldElsewhere when another
  // holder (another process, or another InstanceLock of this process) has
  // it; Failed when the file cannot be made. Releases any lock held before.
  Result Acquire(std::string_view cp932Name, const std::string& folder = {});
  // Gives the lock up; the file stays (removing it would let a waiting
  // opener lock a file that no longer has a name while a third makes a new
  // one).
  void Release();
  bool held() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace zuk::platform
