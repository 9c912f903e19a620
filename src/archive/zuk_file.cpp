/*
 * Serves data by kind and name, from one pack archive or from loose files below the Top folder,
 * through the same open, read, seek and close calls. OpenDataFileSystem chooses the mode and sets
 * the directory and the folders that later lookups use. In archive mode an open file has a slot
 * tying its own descriptor to the entry's byte range; in loose mode the handle is a bare
 * descriptor. Compressed entries are read as stored bytes and then unpacked whole, both for
 * ReadWholeDataFile and for ZUKFileStream. The buffer-size queries use the directory or scan a
 * folder.
 */
#include "archive/zuk_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archive/lzss.h"
#include "base/byte_order.h"
#include "base/cp932.h"

namespace zuk {

namespace {

// The directory table that a kind looks in: kind 9 shares kind 8's table;
// kinds 10 and above have none.
int TableOfKind(uint8_t kind) {
  if (kind < kPackKinds) return kind;
  if (kind == kKindExtraData) return kKindExtract;
  return -1;
}

// An empty path stays empty, since adding a slash would turn it into the root folder.
std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// "/game/Top/" gives "/game", "/Top" gives "/", and "Top" gives ".".
std::string Parent(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Finds a folder below `parent` without regard to case; the constructed
// path when it does not exist (so that later lookups simply find nothing).
std::string FolderIn(const std::string& parent, std::string_view cp932_rel) {
  if (auto found = files::ResolveUnder(parent, cp932_rel)) return WithSlash(*found);
  std::string out = WithSlash(parent);
  for (char c : cp932_rel) out += c == '\\' ? '/' : c;
  return WithSlash(out);
}

// With a size of 100, origin 2 and offset 30 give 70, origin 1 from 90 with offset 50 gives 100,
// and origin 0 with offset -5 gives 0. Clamped targets are not negative, so -1 clearly marks an
// unknown origin.
int64_t ClampSeek(int64_t current, uint32_t size, int64_t offset, int origin) {
  int64_t target;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = current + offset; break;
    case 2: target = int64_t{size} - offset; break;  // the offset counts backwards from the end
    default: return -1;
  }
  return std::clamp<int64_t>(target, 0, size);
}

}  // namespace

ZUKFile::ZUKFile() : keys_(ActiveFormatKeys()) {}

// Loose-file handles have no slot and are not closed here; whoever opened them must do it.
ZUKFile::~ZUKFile() {
  for (auto& slot : slots_)
    if (slot.inUse && slot.handle >= 0) close(slot.handle);
  RemoveTempFolder();
}

// Returns the object to the unopened state with an empty directory. "Ex_data" is looked for beside
// the Top folder: "/game/Top/" leads to "/game/Ex_data/".
void ZUKFile::CreateDataFileSystem(const std::string& topFolder, const std::string& archiveName) {
  archiveName_ = archiveName.empty() ? kDefaultArchiveName : archiveName;
  archiveMode_ = false;
  opened_ = false;
  archivePath_ = archiveName_;
  topPath_ = topFolder;
  directory_ = PackDirectory{};
  kindFolders_ = {};
  extraDataFolder_ = FolderIn(Parent(topFolder), "Ex_data");
}

bool ZUKFile::OpenDataFileSystem(const std::string& rootFolder, SystemConfig& config, int mode, bool foldersOnly,
                                 const FormatKeys& keys) {
  if (archiveName_.empty()) CreateDataFileSystem(WithSlash(rootFolder) + "Top/");
  // The keys must be in place before the directory and the record are read below, as both use
  // them.
  keys_ = keys;
  const auto archive = files::FindInFolder(rootFolder, archiveName_);
  // `foldersOnly` works by treating the archive as absent, so the mode choice below needs no case
  // for it.
  const bool haveArchive = !foldersOnly && archive && files::IsRegularFile(*archive);
  const auto top = files::FindInFolder(rootFolder, "Top");
  const bool haveTop = top && files::IsDirectory(*top);
  const auto instTop = files::FindInFolder(rootFolder, "Inst_Top");
  const bool haveInstTop = instTop && files::IsDirectory(*instTop);

  bool useArchive;
  // Mode 0 prefers the archive and otherwise accepts either folder. Mode 2 does the same but is
  // not satisfied by "Inst_Top" alone. Other modes fail.
  if (mode == 0) {
    if (haveArchive) useArchive = true;
    else if (haveTop || haveInstTop) useArchive = false;
    else return false;
  } else if (mode == 2) {
    if (haveArchive) useArchive = true;
    else if (haveTop) useArchive = false;
    else return false;
  } else {
    return false;
  }

  archivePath_ = haveArchive ? *archive : WithSlash(rootFolder) + archiveName_;
  // Loose files always come from "Top", also when only "Inst_Top" was found.
  topPath_ = haveTop ? WithSlash(*top) : WithSlash(rootFolder) + "Top/";

  std::vector<uint8_t> record;
  if (useArchive) {
    // Directory and record block are both read into locals first, so a failure in either leaves
    // the old directory and the open slots as they were.
    auto dir = ReadPackDirectory(archivePath_, keys_);
    if (!dir) return false;
    auto block = ReadConfigBlock(archivePath_);
    if (!block) return false;
    directory_ = std::move(*dir);
    record = std::move(*block);
    // Open slots hold positions from the previous directory, so they are closed and cleared once
    // the new one is in place.
    for (auto& slot : slots_) {
      if (slot.inUse && slot.handle >= 0) close(slot.handle);
      slot = PackOpenSlot{};
    }
  } else {
    const auto path = files::FindInFolder(topPath_, "Config.bin");
    // The size is tested before reading, so a file of another length is not loaded at all.
    if (!path || files::FileSize(*path) != static_cast<int64_t>(kSystemConfigSize)) return false;
    auto bytes = files::ReadWholeFile(*path);
    if (!bytes) return false;
    record = std::move(*bytes);
  }
  if (!LoadConfigRecord(record, config, keys_)) return false;
  // Folder names from the record become paths below the Top folder and the
  // user's folders; one that would lead elsewhere makes the record unusable,
  // as does a buffer size that would take gigabytes at start.
  if (!ConfigNamesSafe(config) || !ConfigBuffersBounded(config)) {
    // LoadConfigRecord has already filled the caller's record; clearing it keeps rejected values
    // from being used.
    config = SystemConfig{};
    return false;
  }
  archiveMode_ = useArchive;
  opened_ = true;

  // The folders are set in archive mode too, because GetKindFolder does not look at the mode.
  kindFolders_ = {};
  kindFolders_[kKindScript] = FolderIn(topPath_, ConfigText(config.folderKind1));
  kindFolders_[kKindImage] = FolderIn(topPath_, ConfigText(config.folderKind2));
  kindFolders_[kKindFolder3] = FolderIn(topPath_, ConfigText(config.folderKind3));
  kindFolders_[kKindPattern] = FolderIn(topPath_, "patterns");
  kindFolders_[kKindAnimation] = FolderIn(topPath_, ConfigText(config.folderKind5));
  kindFolders_[kKindFolder6] = FolderIn(topPath_, ConfigText(config.folderKind6));
  kindFolders_[kKindAlphaLine] = FolderIn(topPath_, ConfigText(config.folderKind7));
  shortName_ = std::string(ConfigText(config.shortName));
  return true;
}

// An empty result means there is no folder to search: for kKindExtract before the temporary folder
// exists, and for kKindFullPath. Kinds without a folder of their own fall back to Top.
std::string ZUKFile::GetKindFolder(uint8_t kind) const {
  switch (kind) {
    case kKindExtract: return tempFolderPath_.empty() ? std::string() : WithSlash(tempFolderPath_);
    case kKindExtraData: return extraDataFolder_;
    case kKindFullPath: return std::string();
    default:
      if (kind >= kKindScript && kind <= kKindAlphaLine && !kindFolders_[kind].empty()) return kindFolders_[kind];
      return topPath_;
  }
}

std::optional<std::string> ZUKFile::LoosePath(uint8_t kind, std::string_view name) const {
  if (kind == kKindFullPath) return std::nullopt;
  const std::string folder = GetKindFolder(kind);
  // Stops the lookup for a kind that has no folder at present, rather than searching an empty
  // path.
  if (folder.empty()) return std::nullopt;
  auto path = files::FindInFolder(folder, name);
  if (!path || !files::IsRegularFile(*path)) return std::nullopt;
  return path;
}

// Cached indices are stored plus one, so that 0 can mean "none": the first entry is cached as 1.
// If names repeat, a valid cached index wins, otherwise the first match. The returned pointer
// points into `directory_` and is good until that is replaced.
const PackDirEntry* ZUKFile::FindEntry(uint8_t kind, const PackFileRef* ref, int32_t* outIndex, PackFileRef* outRef,
                                       std::string_view name) {
  if (outIndex) *outIndex = -1;
  const int t = TableOfKind(kind);
  if (t < 0 || !directory_.tables[t].present || name.size() >= kPackNameSize) {
    if (outRef) outRef->setCachedIndex(0);
    return nullptr;
  }
  const auto& entries = directory_.tables[t].entries;
  // The cached index first: one name comparison in the common case.
  if (ref) {
    // The cached index is a mere hint. It must lie in range and its entry must bear the name asked
    // for, so a stale one falls through to the full scan.
    const uint32_t n = ref->cachedIndex();
    if (n != 0 && n - 1 < entries.size() && cp932::EqualsIgnoreCase(entries[n - 1].name, name)) {
      if (outIndex) *outIndex = static_cast<int32_t>(n - 1);
      if (outRef) outRef->setCachedIndex(n);
      return &entries[n - 1];
    }
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (cp932::EqualsIgnoreCase(entries[i].name, name)) {
      if (outIndex) *outIndex = static_cast<int32_t>(i);
      if (outRef) outRef->setCachedIndex(static_cast<uint32_t>(i + 1));
      return &entries[i];
    }
  }
  if (outRef) outRef->setCachedIndex(0);
  return nullptr;
}

// In loose mode neither reference is read or written, and the index is reported as -1.
bool ZUKFile::DataFileExists(uint8_t kind, const PackFileRef* ref, int32_t* outIndex, PackFileRef* outRef,
                             std::string_view name) {
  if (!archiveMode_) {
    if (outIndex) *outIndex = -1;
    return LoosePath(kind, name).has_value();
  }
  return FindEntry(kind, ref, outIndex, outRef, name) != nullptr;
}

int ZUKFile::GetHandleSlot(int32_t handle) const {
  if (handle < 0) return -1;
  for (int i = 0; i < kPackOpenSlots; ++i)
    if (slots_[i].inUse && slots_[i].handle == handle) return i;
  return -1;
}

int ZUKFile::FindFreeSlot() const {
  for (int i = 0; i < kPackOpenSlots; ++i)
    if (!slots_[i].inUse) return i;
  return -1;
}

// Every archive open gets a descriptor of its own, so reading one entry does not move the file
// position of another. Archive entries are opened read-only whatever `openMode` says; a loose file
// is opened for writing too when the low two bits are 2.
int32_t ZUKFile::OpenDataFile(uint8_t kind, const PackFileRef* ref, int openMode, std::string_view name) {
  if (!archiveMode_) {
    const auto path = LoosePath(kind, name);
    if (!path) return -1;
    const int flags = (openMode & 3) == 2 ? O_RDWR : O_RDONLY;
    return open(path->c_str(), flags | O_CLOEXEC);
  }
  int32_t index = -1;
  const PackDirEntry* entry = FindEntry(kind, ref, &index, nullptr, name);
  // The slot is found before the archive is opened, so a full slot table returns without a
  // descriptor to clean up.
  const int s = FindFreeSlot();
  if (!entry || s < 0) return -1;
  const int fd = open(archivePath_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  // Puts the descriptor on the entry's first byte, matching the `readPosition` of 0 set below.
  if (lseek(fd, entry->position, SEEK_SET) < 0) {
    close(fd);
    return -1;
  }
  PackOpenSlot& slot = slots_[s];
  slot.inUse = true;
  slot.compressed = entry->flags != 0;
  slot.fillerPosition = PackFillerPosition(static_cast<uint32_t>(index), directory_.tables[TableOfKind(kind)].scrambleBase);
  slot.handle = fd;
  slot.position = entry->position;
  slot.readPosition = 0;
  slot.storedSize = entry->storedSize;
  slot.unpackedSize = entry->unpackedSize;
  return fd;
}

// Short reads are continued and interrupted ones repeated until the wanted bytes are in or the
// file ends. A count of 0 or less returns 0 before the handle is looked at.
int32_t ZUKFile::ReadDataFile(int32_t handle, void* buffer, int32_t count) {
  if (count <= 0) return 0;
  size_t want = static_cast<size_t>(count);
  PackOpenSlot* slot = nullptr;
  if (archiveMode_) {
    const int s = GetHandleSlot(handle);
    if (s < 0) return -1;
    slot = &slots_[s];
    // Stops at the end of the entry: with 100 stored bytes and 90 read, a request for 50 gives 10.
    // Otherwise the read would run on into whatever follows in the archive. `readPosition` does
    // not exceed `storedSize`, thanks to this cap and the clamp in SeekDataFile, so the difference
    // cannot wrap.
    want = std::min<size_t>(want, slot->storedSize - slot->readPosition);
  } else if (handle < 0) {
    return -1;
  }
  size_t done = 0;
  while (done < want) {
    const ssize_t n = read(handle, static_cast<uint8_t*>(buffer) + done, want - done);
    if (n < 0 && errno == EINTR) continue;
    // Bytes that arrived before the error are still reported; -1 means that nothing was read.
    if (n < 0) return done > 0 ? static_cast<int32_t>(done) : -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  // Keeps the slot in step with the descriptor, which has moved by the same amount.
  if (slot) slot->readPosition += static_cast<uint32_t>(done);
  return static_cast<int32_t>(done);
}

int64_t ZUKFile::SeekDataFile(int32_t handle, int64_t offset, int origin) {
  if (archiveMode_) {
    const int s = GetHandleSlot(handle);
    if (s < 0) return -1;
    PackOpenSlot& slot = slots_[s];
    // Callers see positions relative to the entry. For an entry at 5000, a target of 70 moves the
    // descriptor to 5070 and returns 70.
    const int64_t target = ClampSeek(slot.readPosition, slot.storedSize, offset, origin);
    if (target < 0 || lseek(handle, int64_t{slot.position} + target, SEEK_SET) < 0) return -1;
    slot.readPosition = static_cast<uint32_t>(target);
    return target;
  }
  // Loose files seek exactly like archive entries, so that a game behaves
  // the same packed and unpacked.
  if (handle < 0) return -1;
  struct stat st;
  const off_t current = lseek(handle, 0, SEEK_CUR);
  // ClampSeek takes a 32-bit size, so a larger file is refused instead of having its size cut.
  if (current < 0 || fstat(handle, &st) != 0 || st.st_size > 0xFFFFFFFFll) return -1;
  const int64_t target = ClampSeek(current, static_cast<uint32_t>(st.st_size), offset, origin);
  if (target < 0 || lseek(handle, target, SEEK_SET) < 0) return -1;
  return target;
}

void ZUKFile::CloseDataFile(int32_t handle) {
  if (handle < 0) return;
  if (archiveMode_) {
    const int s = GetHandleSlot(handle);
    if (s < 0) return;
    // The slot is cleared before the descriptor is closed, as the system may hand out the same
    // number again and GetHandleSlot searches by that number. A handle without a slot is left
    // alone.
    slots_[s] = PackOpenSlot{};
  }
  close(handle);
}

// In archive mode an unknown handle counts as compressed and leaves `fillerPosition` untouched.
// The callers here start it at 0, a value that UnpackEntryBuffer rejects.
bool ZUKFile::IsEntryCompressed(int32_t handle, int* fillerPosition) const {
  if (!archiveMode_) return false;
  const int s = GetHandleSlot(handle);
  if (s < 0) return true;
  if (fillerPosition) *fillerPosition = slots_[s].fillerPosition;
  return slots_[s].compressed;
}

uint32_t ZUKFile::GetEntryUnpackedSize(int32_t handle) const {
  if (!archiveMode_) return 0;
  const int s = GetHandleSlot(handle);
  return s < 0 ? 0 : slots_[s].unpackedSize;
}

// Undoes the storage steps in order: cut out the filler word, XOR the start of the stream, then
// decode. The XOR counts from the start of the joined stream, so it has to follow the cut.
std::optional<std::vector<uint8_t>> ZUKFile::UnpackEntryBuffer(std::span<const uint8_t> stored, int fillerPosition,
                                                               uint32_t unpackedSize, const FormatKeys& keys) {
  if (stored.size() < 4 || fillerPosition < 1 || fillerPosition > 8) return std::nullopt;
  // Take the filler word out: it sits after the first N words, or at the
  // end of a stream shorter than that.
  const size_t streamLength = stored.size() - 4;
  // For 100 stored bytes and filler position 3 the stream is 96 bytes long and the filler sits at
  // 12: bytes 0 to 11 and 16 to 99 are kept. With 8 stored bytes the stream has 4, so the filler
  // is taken from offset 4.
  const size_t filler = std::min<size_t>(4 * static_cast<size_t>(fillerPosition), streamLength);
  std::vector<uint8_t> stream(streamLength);
  std::copy(stored.begin(), stored.begin() + static_cast<long>(filler), stream.begin());
  std::copy(stored.begin() + static_cast<long>(filler + 4), stored.end(), stream.begin() + static_cast<long>(filler));
  for (size_t i = 0; i < std::min<size_t>(16, streamLength); ++i) stream[i] ^= keys.entryKey[i % 4];
  // Refuses an implausible size before memory is allocated for it: a 96-byte stream may claim at
  // most 882 bytes. The 64-bit arithmetic keeps the product from wrapping.
  if (uint64_t{unpackedSize} > uint64_t{streamLength} * 9 + 18) return std::nullopt;
  std::vector<uint8_t> out(unpackedSize);
  const LzssDecodeResult r = LzssDecode(stream.data(), stream.size(), out.data(), out.size());
  // The decoded data must fill the buffer exactly; a shorter result is an error too.
  if (r.overflow || r.truncated || r.produced != unpackedSize) return std::nullopt;
  return out;
}

std::optional<std::vector<uint8_t>> ZUKFile::ReadWholeDataFile(uint8_t kind, const PackFileRef* ref,
                                                               std::string_view name, PackFileRef* outRef) {
  // This lookup stores the index it finds in `outRef`, and the open below then uses it, which
  // saves a second scan of the directory.
  if (outRef) DataFileExists(kind, ref, nullptr, outRef, name);
  const int32_t h = OpenDataFile(kind, outRef ? outRef : ref, kOpenRead, name);
  if (h < 0) return std::nullopt;
  std::optional<std::vector<uint8_t>> result;
  // The seek to the end yields the size, and the seek back is needed before reading. Sizes above
  // 0x7FFFFFFF are refused because ReadDataFile takes a signed 32-bit count. An empty uncompressed
  // file succeeds with an empty vector.
  const int64_t size = SeekDataFile(h, 0, 2);
  if (size >= 0 && size <= 0x7FFFFFFF && SeekDataFile(h, 0, 0) == 0) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (ReadDataFile(h, bytes.data(), static_cast<int32_t>(size)) == size) {
      int filler = 0;
      if (IsEntryCompressed(h, &filler)) result = UnpackEntryBuffer(bytes, filler, GetEntryUnpackedSize(h), keys_);
      else result = std::move(bytes);
    }
  }
  CloseDataFile(h);
  return result;
}

// `name` goes in as the name to find and comes out as the path of the file to open, with the
// offset as the result. In archive mode it becomes the archive path even when the entry is
// missing. A loose file found gives offset 0 and size 0, not its length.
int64_t ZUKFile::LocateDataFile(uint8_t kind, const PackFileRef* ref, int64_t* size, std::string& name) {
  if (archiveMode_) {
    const PackDirEntry* entry = FindEntry(kind, ref, nullptr, nullptr, name);
    name = archivePath_;
    if (!entry) {
      if (size) *size = -1;
      return -1;
    }
    if (size) *size = entry->storedSize;
    return entry->position;
  }
  const auto path = LoosePath(kind, name);
  if (size) *size = 0;
  if (!path) return -1;
  name = *path;
  return 0;
}

// For an archive entry this is the stored size, which for a compressed one is not the unpacked
// length.
int64_t ZUKFile::GetDataFileSize(uint8_t kind, const PackFileRef* ref, std::string_view name) {
  if (archiveMode_ && kind != kKindExtraData) {
    const PackDirEntry* entry = FindEntry(kind, ref, nullptr, nullptr, name);
    return entry ? int64_t{entry->storedSize} : -1;
  }
  const auto path = LoosePath(kind, name);
  return path ? files::FileSize(*path) : -1;
}

// The short name is set at the end of a successful OpenDataFileSystem; until then the prefix is
// just "_EXs".
std::string ZUKFile::TempFolderPrefix() const { return shortName_ + "_EXs"; }

void ZUKFile::RemoveLeftoverTempFolders() { files::RemoveLeftoverPrivateFolders(TempFolderPrefix()); }

// The folder is made on first use and kept. A failed attempt is remembered as an empty path and is
// not repeated until RemoveTempFolder has reset the object.
const std::string& ZUKFile::PrepareTempFolder() {
  if (!tempFolder_) {
    tempFolder_ = std::make_unique<files::PrivateTempFolder>(TempFolderPrefix());
    tempFolderPath_ = tempFolder_->ok() ? tempFolder_->path() : std::string();
  }
  return tempFolderPath_;
}

void ZUKFile::RemoveTempFolder() {
  tempFolder_.reset();
  tempFolderPath_.clear();
}

// Copies into a ".part" file and renames it at the end, so a half-written copy does not appear
// under the final name.
bool ZUKFile::ExtractEntryToTemp(std::string_view name) {
  const uint8_t kind = archiveMode_ ? kKindExtract : kKindExtraData;
  // The name becomes part of a path below, so it is checked first, and a refused name does not
  // even create the temporary folder.
  if (!files::IsSafeComponent(name) || PrepareTempFolder().empty()) return false;
  const int64_t size = GetDataFileSize(kind, nullptr, name);
  if (size < 0) return false;
  const int32_t in = OpenDataFile(kind, nullptr, kOpenRead, name);
  if (in < 0) return false;
  const auto utf8 = cp932::ToUtf8(name);
  const std::string dest = WithSlash(tempFolderPath_) + (utf8 ? *utf8 : std::string(name));
  const std::string part = dest + ".part";
  // O_NOFOLLOW makes the open fail if the last path component is a symbolic link, and mode 0600
  // keeps the file to its owner.
  const int out = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = out >= 0;
  constexpr int32_t kPiece = 1 << 20;
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(size, kPiece)));
  // 2.5 MiB is copied as pieces of 1, 1 and 0.5 MiB. With size 0 the loop does not run and an
  // empty file results. A short read or write ends the copy as failed.
  for (int64_t left = size; ok && left > 0;) {
    const int32_t piece = static_cast<int32_t>(std::min<int64_t>(left, kPiece));
    ok = ReadDataFile(in, buffer.data(), piece) == piece && write(out, buffer.data(), piece) == piece;
    left -= piece;
  }
  // close stands first in the expression so that it runs even after a failed copy; an error it
  // reports counts as a failure too.
  if (out >= 0) ok = (close(out) == 0) && ok;
  CloseDataFile(in);
  if (ok) ok = rename(part.c_str(), dest.c_str()) == 0;
  if (!ok) unlink(part.c_str());
  return ok;
}

// Fills `out` with the n largest sizes in descending order and repeats the largest when there are
// fewer files. Sizes 70000 and 5000 with n = 3 and rounding give 131072, 65536 and 131072, sum
// 327680. If no file matches, `out` is left untouched and the sum is 0.
uint32_t ZUKFile::LooseLargestSizes(uint8_t kind, const char* extension, bool streamLineWord, bool round, int n,
                                    uint32_t* out, int64_t minimumSize) {
  const std::string folder = GetKindFolder(kind);
  std::vector<uint32_t> sizes;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return 0;
  const size_t extLength = std::strlen(extension);
  while (const dirent* e = readdir(dir.get())) {
    const std::string_view entry = e->d_name;
    // A name must be longer than the extension, so a file called just ".PAN" does not count, nor
    // does one of 40 bytes or more.
    if (entry.size() >= 40 || entry.size() <= extLength ||
        !cp932::EqualsIgnoreCase(entry.substr(entry.size() - extLength), extension))
      continue;
    const std::string path = folder + std::string(entry);
    if (!files::IsRegularFile(path)) continue;
    if (minimumSize > 0 && files::FileSize(path) < minimumSize) continue;
    const int64_t size = streamLineWord ? int64_t{ReadStreamLineSizeWord(path)} : files::FileSize(path);
    // The upper limit leaves room for rounding: 0xFFFF0000 + 0xFFFF still fits in 32 bits.
    // Negative sizes become 0.
    sizes.push_back(static_cast<uint32_t>(std::clamp<int64_t>(size, 0, 0xFFFF0000ll)));
  }
  if (sizes.empty()) return 0;
  std::sort(sizes.begin(), sizes.end(), std::greater<>());
  uint32_t sum = 0;
  for (int i = 0; i < n; ++i) {
    const uint32_t size = i < static_cast<int>(sizes.size()) ? sizes[i] : sizes[0];
    out[i] = round ? (size + 0xFFFFu) & ~0xFFFFu : size;
    sum += out[i];
  }
  return sum;
}

// `out` must have room for n values, at most 4 of which are written. They are zeroed first because
// a folder without matching files leaves them alone.
uint32_t ZUKFile::GetAnimationBufferSizes(int n, uint32_t* out) {
  n = std::clamp(n, 0, 4);
  std::fill(out, out + n, 0u);
  if (archiveMode_) {
    uint32_t sum = 0;
    for (int i = 0; i < n; ++i) sum += out[i] = directory_.animationSizes[i];
    return sum;
  }
  return LooseLargestSizes(kKindAnimation, ".PAN", false, true, n, out);
}

uint32_t ZUKFile::GetStreamLineBufferSizes(int n, uint32_t* out) {
  n = std::clamp(n, 0, 4);
  std::fill(out, out + n, 0u);
  if (n == 0) return 0;
  // The directory holds a single size, so the remaining outputs stay 0; loose files fill all n.
  if (archiveMode_) return out[0] = directory_.streamLineSize;
  return LooseLargestSizes(kKindAlphaLine, ".slp", true, true, n, out);
}

// A word that cannot be read counts as 0, so the file still takes part in the ranking, at its
// lower end.
uint32_t ZUKFile::ReadStreamLineSizeWord(const std::string& path) {
  uint8_t word[4];
  return ReadFileBytesAt(path, word, 4, 24) ? LoadBE32(word) : 0;
}

uint32_t ZUKFile::LargestAlphaFadeSize() {
  if (archiveMode_) return directory_.largestAlphaFade;
  // Stays 0 when no file qualifies, since LooseLargestSizes then writes nothing.
  uint32_t size = 0;
  // A file shorter than the 288-byte header can never load.
  LooseLargestSizes(kKindAlphaLine, ".afb", false, false, 1, &size, 288);
  return size;
}

ZUKFileEng::~ZUKFileEng() {
  if (stores_) stores_->SaveAndRelease();
}

// Failure is reported by throwing EFOpenError. The stream keeps a reference to its owner, which
// must therefore outlive it.
ZUKFileStream::ZUKFileStream(ZUKFile& owner, std::string_view name, PackFileRef ref) : owner_(owner) {
  handle_ = owner_.OpenDataFile(ref.kind(), &ref, kOpenReadShared, name);
  if (handle_ < 0) throw EFOpenError();
  int filler = 0;
  if (owner_.IsEntryCompressed(handle_, &filler)) {
    // A compressed entry is served unpacked; its stored bytes mean nothing
    // to a reader.
    const int64_t stored = owner_.SeekDataFile(handle_, 0, 2);
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(stored, 0)));
    const bool read = stored >= 0 && owner_.SeekDataFile(handle_, 0, 0) == 0 &&
                      owner_.ReadDataFile(handle_, bytes.data(), static_cast<int32_t>(stored)) == stored;
    if (read) unpacked_ = ZUKFile::UnpackEntryBuffer(bytes, filler, owner_.GetEntryUnpackedSize(handle_));
    if (!unpacked_) {
      // A constructor that throws does not get its destructor run, so the handle has to be closed
      // here.
      owner_.CloseDataFile(handle_);
      throw EFOpenError();
    }
    size_ = static_cast<int64_t>(unpacked_->size());
    return;
  }
  // Measures the size by seeking to the end, then rewinds so that the first Read starts at byte 0.
  size_ = owner_.SeekDataFile(handle_, 0, 2);
  owner_.SeekDataFile(handle_, 0, 0);
}

ZUKFileStream::~ZUKFileStream() {
  if (handle_ >= 0) owner_.CloseDataFile(handle_);
}

int32_t ZUKFileStream::Read(void* buffer, int32_t count) {
  if (handle_ < 0) return -1;
  if (!unpacked_) return owner_.ReadDataFile(handle_, buffer, count);
  if (count <= 0) return 0;
  // `position_` stays between 0 and `size_`, so n is not negative, and at the end of the data Read
  // returns 0.
  const int64_t n = std::min<int64_t>(count, size_ - position_);
  std::memcpy(buffer, unpacked_->data() + position_, static_cast<size_t>(n));
  position_ += n;
  return static_cast<int32_t>(n);
}

int64_t ZUKFileStream::Seek(int64_t offset, int origin) {
  if (handle_ < 0) return -1;
  if (!unpacked_) return owner_.SeekDataFile(handle_, offset, origin);
  // Positions count unpacked bytes here, under the same clamping rules as for other handles. An
  // unknown origin returns -1 and leaves the position unchanged.
  const int64_t target = ClampSeek(position_, static_cast<uint32_t>(size_), offset, origin);
  if (target >= 0) position_ = target;
  return target;
}

}  // namespace zuk
