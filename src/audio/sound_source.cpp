/*
 * Serves a sound's bytes from either an open file or a vector, behind one position that stays
 * within 0..size_. A non-null file_ selects the file, where start_ is added to each seek;
 * otherwise reads copy from bytes_. OpenDataFile picks the backing for a game file and hands over
 * to one of the other two factories. Nothing here locks, so a source serves one thread at a time.
 */
#include "audio/sound_source.h"

#include <algorithm>
#include <cstring>

#include "archive/zuk_file.h"

namespace zuk {

std::unique_ptr<SoundSource> SoundSource::OpenFileWindow(const std::string& path, int64_t offset, int64_t size) {
  if (offset < 0 || size < 0) return nullptr;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  std::unique_ptr<SoundSource> s(new SoundSource);
  // From here the object owns the handle, so each early return below closes it through the
  // destructor.
  s->file_ = f;
  if (fseeko(f, 0, SEEK_END) != 0) return nullptr;
  const int64_t length = ftello(f);
  if (length < 0 || offset > length) return nullptr;
  if (size == 0) size = length - offset;
  // Comparing with the remainder avoids the overflow that offset + size could have. In a file of
  // 1000 bytes, offset 900 with size 0 becomes 100 bytes, while size 200 is refused.
  if (size > length - offset) return nullptr;
  s->start_ = offset;
  s->size_ = size;
  // Measuring the length left the handle at the end of the file; this brings it to the window's
  // start.
  if (!s->Seek(0)) return nullptr;
  return s;
}

std::unique_ptr<SoundSource> SoundSource::FromBytes(std::vector<uint8_t> bytes) {
  std::unique_ptr<SoundSource> s(new SoundSource);
  // The size must be taken before the vector is moved from.
  s->size_ = static_cast<int64_t>(bytes.size());
  s->bytes_ = std::move(bytes);
  return s;
}

std::unique_ptr<SoundSource> SoundSource::OpenDataFile(ZUKFile& files, uint8_t kind, const PackFileRef* ref,
                                                       const std::string& name) {
  int32_t index = -1;
  if (!files.DataFileExists(kind, ref, &index, nullptr, name)) return nullptr;
  if (files.archiveMode()) {
    const auto& tables = files.directory().tables;
    // The index is checked against the tables before use; an entry outside them is treated like an
    // uncompressed one.
    if (kind < tables.size() && index >= 0 && static_cast<size_t>(index) < tables[kind].entries.size() &&
        tables[kind].entries[static_cast<size_t>(index)].flags != 0) {
      // A compressed entry has no bytes to read in place.
      auto bytes = files.ReadWholeDataFile(kind, ref, name);
      return bytes ? FromBytes(std::move(*bytes)) : nullptr;
    }
  }
  std::string path = name;
  int64_t size = 0;
  const int64_t offset = files.LocateDataFile(kind, ref, &size, path);
  if (offset < 0 || size < 0) return nullptr;
  // A loose file is the whole file; an archive entry of 0 bytes is empty.
  if (files.archiveMode() && size == 0) return FromBytes({});
  return OpenFileWindow(path, offset, size);
}

SoundSource::~SoundSource() {
  if (file_) std::fclose(file_);
}

bool SoundSource::Seek(int64_t position) {
  position = std::clamp<int64_t>(position, 0, size_);
  if (file_ && fseeko(file_, start_ + position, SEEK_SET) != 0) return false;
  // Updated only after the file has moved, so a failed seek keeps the old position.
  position_ = position;
  return true;
}

size_t SoundSource::Read(void* out, size_t n) {
  const size_t left = static_cast<size_t>(size_ - position_);
  n = std::min(n, left);
  // Also keeps memcpy away from the data pointer of an empty vector, which may be null.
  if (n == 0) return 0;
  size_t got = n;
  if (file_) {
    got = std::fread(out, 1, n, file_);
  } else {
    std::memcpy(out, bytes_.data() + position_, n);
  }
  // A short read advances by what was really read, so ReadExact can fail and still have moved the
  // position.
  position_ += static_cast<int64_t>(got);
  return got;
}

}  // namespace zuk
