// Files and folders for the engine: case-insensitive lookup of the CP932
// names that game data and scripts use, whole-file reads, atomic writes, and
// the private temporary folder.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zuk::files {

// True when a single CP932 name from game data or a script may be used as one
// path component: not empty, not "." or "..", no '/', '\\' or ':' anywhere
// (so no folder, drive prefix or absolute path), no control characters.
bool IsSafeComponent(std::string_view cp932_name);

// True when a CP932 relative path of folders from game data ("Maker\Game")
// stays below the folder it is taken from: every part between '\' or '/'
// separators passes IsSafeComponent; doubled or trailing separators are
// skipped; a leading separator (the root of a drive) is refused. An empty
// path names the folder itself and is safe.
bool IsSafeRelativePath(std::string_view cp932_path);

// Finds the entry of a folder whose name matches `cp932_name`, comparing ASCII
// letters without regard to case and never folding the second byte of a
// double-byte character. On disk the name may be stored as UTF-8 (converted
// from CP932) or as the raw CP932 bytes; both are found. Returns the real
// on-disk path, or nullopt when no entry matches or the name is unsafe.
std::optional<std::string> FindInFolder(const std::string& folder, std::string_view cp932_name);

// Resolves a CP932 relative path with '\' separators (such as "Top\Config.bin"
// or "patterns\a.pdat") below `root`, one component at a time with
// FindInFolder. Empty components (doubled or trailing separators) are skipped.
// Any unsafe component fails the whole lookup.
std::optional<std::string> ResolveUnder(const std::string& root, std::string_view cp932_relative);

// True when `path` is an existing directory / regular file.
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);

// Size of a regular file, or -1.
int64_t FileSize(const std::string& path);

// Reads a whole file; nullopt when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path);

// Writes `bytes` to a temporary file beside `path`, flushes it with fsync and
// renames it over `path`, so a crash leaves either the old or the new file.
// Temporary files that an earlier, interrupted write of `path` left beside
// it are removed first.
bool AtomicWriteFile(const std::string& path, std::span<const uint8_t> bytes);

// A file written a piece at a time to a temporary beside `path` and renamed
// over it by Commit, so a failure or a crash never leaves a part of it under
// its name; an uncommitted writer removes its temporary. With `durable`
// Commit first syncs the file and the rename; without, the caller syncs once
// for many files (SyncFileSystem).
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string path, bool durable = true);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // False once the temporary could not be made or a write failed.
  bool ok() const { return fd_ >= 0 && ok_; }
  bool Write(std::span<const uint8_t> bytes);
  // Bytes written so far.
  uint64_t size() const { return size_; }
  // Writes over bytes already written (at + bytes.size() <= size()).
  bool Overwrite(uint64_t at, std::span<const uint8_t> bytes);
  // Drops the bytes from `at` on.
  bool Truncate(uint64_t at);
  bool Commit();

 private:
  bool Flush();
  std::string path_, temp_;
  bool durable_;
  int fd_ = -1;
  bool ok_ = true;
  uint64_t size_ = 0;
  std::vector<uint8_t> buffer_;
};

// Writes out to disk everything cached for the file system holding `path`.
bool SyncFileSystem(const std::string& path);

// Removes a file or a whole folder tree without following symbolic links.
// True when nothing is left at `path`.
bool RemoveTree(const std::string& path);

// The system's temporary folder ($TMPDIR, else /tmp), without trailing '/'.
std::string SystemTempFolder();

// A private folder (mode 0700, made with mkdtemp) under the system's
// temporary folder; removed with everything in it when the object ends. Its
// name is the prefix, the process id and six random characters.
class PrivateTempFolder {
 public:
  // `prefix` starts the folder's name; the result is empty when it failed.
  explicit PrivateTempFolder(std::string_view prefix);
  ~PrivateTempFolder();
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  // The folder's path without trailing '/'.
  const std::string& path() const { return path_; }
  // Removes the folder now (the destructor then does nothing).
  void Remove();

 private:
  std::string path_;
};

// Removes the private folders made with `prefix` that an earlier process
// of this user left behind (it ended without removing them): folders of this
// user with mode 0700 whose process no longer runs. Folders of running
// processes, of other users, other modes and anything else stay. Gives the
// number removed.
int RemoveLeftoverPrivateFolders(std::string_view prefix);

}  // namespace zuk::files
