#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/cp932.h"

namespace zuk::files {

bool IsSafeComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (size_t i = 0; i < name.size();) {
    const auto c = static_cast<uint8_t>(name[i]);
    // A lead byte joins only a valid trail byte: "\x81/" is a stray byte
    // and a separator, not one character.
    const size_t n = cp932::CharLength(name, i) == 2 && cp932::IsTrailByte(static_cast<uint8_t>(name[i + 1])) ? 2 : 1;
    if (n == 1 && (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == 0x7F)) return false;
    i += n;
  }
  return true;
}

bool IsSafeRelativePath(std::string_view path) {
  if (!path.empty() && (path.front() == '\\' || path.front() == '/')) return false;
  size_t i = 0;
  while (i < path.size()) {
    // Neither separator can be the second byte of a character: '/' is no
    // trail byte, and a '\\' after a lead byte belongs to that character.
    size_t j = i;
    while (j < path.size() && path[j] != '\\' && path[j] != '/') {
      const bool pair = cp932::CharLength(path, j) == 2 && cp932::IsTrailByte(static_cast<uint8_t>(path[j + 1]));
      j += pair ? 2 : 1;
    }
    const std::string_view part = path.substr(i, j - i);
    if (!part.empty() && !IsSafeComponent(part)) return false;
    i = j + 1;
  }
  return true;
}

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, std::string_view name) {
  std::string out = folder;
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

}  // namespace

std::optional<std::string> FindInFolder(const std::string& folder, std::string_view cp932_name) {
  if (!IsSafeComponent(cp932_name)) return std::nullopt;
  const std::optional<std::string> utf8 = cp932::ToUtf8(cp932_name);
  // The exact spellings first: no folder scan in the common case.
  if (utf8) {
    std::string p = Join(folder, *utf8);
    if (Exists(p)) return p;
  }
  {
    std::string p = Join(folder, cp932_name);
    if (Exists(p)) return p;
  }
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), closedir);
  if (!dir) return std::nullopt;
  while (const dirent* e = readdir(dir.get())) {
    std::string_view disk = e->d_name;
    if (disk == "." || disk == "..") continue;
    // The raw bytes may be CP932; a UTF-8 name is compared after converting
    // it back to CP932, so that case folding follows CP932 character bounds.
    if (cp932::EqualsIgnoreCase(disk, cp932_name)) return Join(folder, disk);
    if (auto as_cp932 = cp932::FromUtf8(disk); as_cp932 && cp932::EqualsIgnoreCase(*as_cp932, cp932_name))
      return Join(folder, disk);
  }
  return std::nullopt;
}

std::optional<std::string> ResolveUnder(const std::string& root, std::string_view rel) {
  std::string path = root;
  size_t i = 0;
  while (i < rel.size()) {
    // Split at '\' characters that are not the second byte of a double-byte character.
    size_t j = i;
    while (j < rel.size() && rel[j] != '\\') j += cp932::CharLength(rel, j);
    std::string_view part = rel.substr(i, j - i);
    if (!part.empty()) {
      auto next = FindInFolder(path, part);
      if (!next) return std::nullopt;
      path = std::move(*next);
    }
    i = j + 1;
  }
  return path;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Read straight into the vector, sized by the file's length (a file that
  // grows meanwhile is still read to its end): no copy through a buffer and
  // no regrowth, which for a large file touches its size in fresh pages
  // several times over.
  std::vector<uint8_t> out;
  struct stat st{};
  size_t capacity = 65536;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
      static_cast<uint64_t>(st.st_size) < (uint64_t{1} << 40))
    capacity = std::max<size_t>(static_cast<size_t>(st.st_size) + 1, 4096);
  size_t used = 0;
  for (;;) {
    if (used == out.size()) out.resize(std::max(capacity, out.size() * 2));
    const ssize_t n = read(fd, out.data() + used, out.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  close(fd);
  out.resize(used);
  return out;
}

namespace {

// The temporary files that an interrupted AtomicWriteFile of `path` left
// beside it ("<name>.tmp" and the six letters or digits of mkstemp) are
// removed; only regular files of exactly that form are touched.
void RemoveLeftoverTemporaries(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const int dfd = dirfd(dir);
  while (const dirent* e = readdir(dir)) {
    const std::string_view name(e->d_name);
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
    bool generated = true;
    for (const char c : name.substr(prefix.size()))
      generated = generated && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
    struct stat st;
    if (generated && fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      unlinkat(dfd, e->d_name, 0);
  }
  closedir(dir);
}

}  // namespace

bool AtomicWriteFile(const std::string& path, std::span<const uint8_t> bytes) {
  RemoveLeftoverTemporaries(path);
  std::string tmp = path + ".tmpXXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  ok = ok && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  if (ok && rename(tmp.c_str(), path.c_str()) == 0) {
    // Make the rename itself durable.
    std::string dir = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    const int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      fsync(dfd);
      close(dfd);
    }
    return true;
  }
  unlink(tmp.c_str());
  return false;
}

namespace {

constexpr size_t kWriterBuffer = size_t{1} << 20;

bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool SyncFolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  const bool ok = fsync(dfd) == 0;
  close(dfd);
  return ok;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string path, bool durable)
    : path_(std::move(path)), temp_(path_ + ".tmpXXXXXX"), durable_(durable) {
  fd_ = mkostemp(temp_.data(), O_CLOEXEC);
  if (fd_ >= 0 && fchmod(fd_, 0644) != 0) ok_ = false;
  buffer_.reserve(kWriterBuffer);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(temp_.c_str());
}

bool AtomicFileWriter::Flush() {
  if (!ok()) return false;
  if (!buffer_.empty() && !WriteAll(fd_, buffer_.data(), buffer_.size())) ok_ = false;
  buffer_.clear();
  return ok_;
}

bool AtomicFileWriter::Write(std::span<const uint8_t> bytes) {
  if (!ok()) return false;
  if (buffer_.size() + bytes.size() > kWriterBuffer && !Flush()) return false;
  if (bytes.size() >= kWriterBuffer) {
    if (!WriteAll(fd_, bytes.data(), bytes.size())) ok_ = false;
  } else {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  }
  size_ += bytes.size();
  return ok_;
}

bool AtomicFileWriter::Overwrite(uint64_t at, std::span<const uint8_t> bytes) {
  if (at > size_ || bytes.size() > size_ - at || !Flush()) return ok_ = false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return ok_ = false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool AtomicFileWriter::Truncate(uint64_t at) {
  if (at > size_ || !Flush()) return ok_ = false;
  if (ftruncate(fd_, static_cast<off_t>(at)) != 0 || lseek(fd_, static_cast<off_t>(at), SEEK_SET) < 0) return ok_ = false;
  size_ = at;
  return true;
}

bool AtomicFileWriter::Commit() {
  if (!Flush()) return false;
  bool done = !durable_ || fsync(fd_) == 0;
  done = close(fd_) == 0 && done;
  fd_ = -1;
  if (!done || rename(temp_.c_str(), path_.c_str()) != 0) {
    unlink(temp_.c_str());
    return false;
  }
  // Make the rename itself durable.
  if (durable_) SyncFolderOf(path_);
  return true;
}

bool SyncFileSystem(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = syncfs(fd) == 0;
  close(fd);
  return ok;
}

namespace {
int RemoveOne(const char* path, const struct stat*, int type, struct FTW*) {
  return (type == FTW_DP ? rmdir(path) : unlink(path)) == 0 ? 0 : -1;
}
}  // namespace

bool RemoveTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return unlink(path.c_str()) == 0;
  // FTW_PHYS: links are removed, never followed; FTW_DEPTH: contents first.
  return nftw(path.c_str(), RemoveOne, 16, FTW_PHYS | FTW_DEPTH) == 0;
}

std::string SystemTempFolder() {
  const char* t = std::getenv("TMPDIR");
  std::string out = (t && *t) ? t : "/tmp";
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

namespace {

// The start of a private folder's name: the prefix made safe, then the
// process id between dots, so that a later run can tell the folders of
// processes that have ended.
std::string FolderNameStart(std::string_view prefix) {
  std::string out;
  for (char c : prefix) out += (c == '/' || static_cast<uint8_t>(c) < 0x20) ? '_' : c;
  return out + ".";
}

}  // namespace

PrivateTempFolder::PrivateTempFolder(std::string_view prefix) {
  std::string tmpl = SystemTempFolder() + "/" + FolderNameStart(prefix) + std::to_string(getpid()) + ".XXXXXX";
  if (mkdtemp(tmpl.data())) path_ = std::move(tmpl);  // mkdtemp makes it 0700
}

int RemoveLeftoverPrivateFolders(std::string_view prefix) {
  const std::string folder = SystemTempFolder(), start = FolderNameStart(prefix);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  std::vector<std::string> leftovers;
  while (const dirent* e = readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name.substr(0, start.size()) != start) continue;
    // start, the process id, ".", six characters of mkdtemp.
    const std::string_view rest = name.substr(start.size());
    const size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos || rest.size() - dot - 1 != 6 || dot > 9) continue;
    const std::string_view digits = rest.substr(0, dot);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const long pid = std::strtol(std::string(digits).c_str(), nullptr, 10);
    if (pid <= 0 || pid == getpid()) continue;
    // A process of that id still runs (or belongs to someone else): the
    // folder may be in use.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const std::string path = folder + "/" + std::string(name);
    struct stat st;
    // Only real folders of this user that nobody else may enter, as
    // mkdtemp makes them.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 07777) != 0700)
      continue;
    leftovers.push_back(path);
  }
  closedir(dir);
  int removed = 0;
  for (const std::string& path : leftovers) removed += RemoveTree(path) ? 1 : 0;
  return removed;
}

PrivateTempFolder::~PrivateTempFolder() { Remove(); }

void PrivateTempFolder::Remove() {
  if (!path_.empty()) RemoveTree(path_);
  path_.clear();
}

}  // namespace zuk::files
