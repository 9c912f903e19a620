/*
 * Holds a lock as an open file descriptor with flock on a file named after the lock. Acquire picks
 * the folder, encodes the name, opens the file and tries the lock without waiting; fd_ then owns
 * the lock, and -1 means none. A move hands the descriptor over, so one object closes it.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zuk::platform {

namespace {

bool IsOwnPrivateFolder(const std::string& path) {
  struct stat st;
  // lstat looks at a link itself, so a link to a good folder fails the S_ISDIR test.
  if (lstat(path.c_str(), &st) != 0) return false;
  // No group or other write: nobody else can swap the lock file.
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 022) == 0;
}

}  // namespace

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  // Without this test a self-move would close the descriptor and lose the lock.
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

std::string InstanceLock::DefaultFolder() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg == '/') {
    std::string dir = xdg;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (IsOwnPrivateFolder(dir)) return dir;
  }
  const std::string dir = "/tmp/zuk-" + std::to_string(getuid());
  // An existing folder is no error here; the ownership and mode check below decides whether it is
  // used.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsOwnPrivateFolder(dir) ? dir : std::string();
}

std::string InstanceLock::FileNameFor(std::string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "zuk-";
  for (const char c : name) {
    const auto b = static_cast<uint8_t>(c);
    const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                       b == '-' || b == '_' || b == '.';
    if (plain) {
      out += c;
    } else {
      // '%' is itself escaped, so the encoding stays reversible: "a b" gives "zuk-a%20b.lock".
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  // File names are at most 255 bytes; keep well below and stay unique.
  constexpr size_t kMaxStem = 200;
  if (out.size() > kMaxStem) {
    uint64_t h = 1469598103934665603ULL;  // FNV-1a over the original name
    for (const char c : name) {
      h ^= static_cast<uint8_t>(c);
      h *= 1099511628211ULL;
    }
    char tail[20];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(h));
    // 183 bytes are kept and '~' plus 16 hex digits added, 200 in all. A '~' from the name would
    // be "%7E", so a cut name never equals an uncut one.
    out.resize(kMaxStem - 17);
    out += tail;
  }
  return out + ".lock";
}

InstanceLock::Result InstanceLock::Acquire(std::string_view name, const std::string& folder) {
  Release();
  const std::string dir = folder.empty() ? DefaultFolder() : folder;
  if (dir.empty()) return Result::Failed;
  const std::string path = dir + "/" + FileNameFor(name);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Result::Failed;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may overwrite errno.
    const int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? Result::HeldElsewhere : Result::Failed;
  }
  fd_ = fd;
  path_ = path;
  return Result::Acquired;
}

void InstanceLock::Release() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  path_.clear();
}

}  // namespace zuk::platform
