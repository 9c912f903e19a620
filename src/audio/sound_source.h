// Where a sound's bytes come from: a window (offset, size) of a file, which
// is how a sound lies in the pack archive or as a loose file, or bytes in
// memory (a compressed archive entry, unpacked first). Every read, seek and
// tell stays inside the window. Each source has its own file handle, so a
// stream thread can read while the window thread uses the data files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zuk {

class ZUKFile;
struct PackFileRef;

class SoundSource {
 public:
  // The window of `path` starting at `offset`, `size` bytes long (0: up to
  // the end of the file). Null when the file cannot be opened or the window
  // does not lie inside it.
  static std::unique_ptr<SoundSource> OpenFileWindow(const std::string& path, int64_t offset, int64_t size);
  static std::unique_ptr<SoundSource> FromBytes(std::vector<uint8_t> bytes);
  // A data file of the game by kind and name: an archive entry read in place
  // (a compressed one unpacked into memory) or a loose file. Null when it
  // is missing or unreadable.
  static std::unique_ptr<SoundSource> OpenDataFile(ZUKFile& files, uint8_t kind, const PackFileRef* ref,
                                                   const std::string& name);
  ~SoundSource();
  SoundSource(const SoundSource&) = delete;
  SoundSource& operator=(const SoundSource&) = delete;

  int64_t size() const { return size_; }
  int64_t tell() const { return position_; }
  // Moves inside the window (clamped to 0..size); false on a file error.
  bool Seek(int64_t position);
  // Reads up to `n` bytes, never past the window's end; the count read.
  size_t Read(void* out, size_t n);
  // Reads exactly `n` bytes or fails.
  bool ReadExact(void* out, size_t n) { return Read(out, n) == n; }

 private:
  SoundSource() = default;
  std::FILE* file_ = nullptr;
  std::vector<uint8_t> bytes_;
  int64_t start_ = 0;
  int64_t size_ = 0;
  int64_t position_ = 0;
};

}  // namespace zuk
