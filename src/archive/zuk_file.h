// The one road to game data. `ZUKFile` hides whether the game runs from the
// pack archive or from loose files under "Top": files are named by resource
// kind and a Shift-JIS name without folder, and opened, read, sought and
// closed through handles that look the same in both modes.
//
// Nothing here shows a message; results say what happened (-1 handles and
// sizes, false). Names from game data or scripts never leave their folder.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/pack_archive.h"
#include "archive/system_config.h"
#include "platform/files.h"

namespace zuk {

// Resource kinds: the kind byte selects a directory table or a folder.
enum ResourceKind : uint8_t {
  kKindTop = 0,          // Config.bin, dissNames.tbl
  kKindScript = 1,
  kKindImage = 2,
  kKindFolder3 = 3,
  kKindPattern = 4,      // "patterns\" (.pdat)
  kKindAnimation = 5,    // .PAN
  kKindFolder6 = 6,
  kKindAlphaLine = 7,    // .afb alpha-fade patterns, .slp stream lines
  kKindExtract = 8,      // extracted to the temporary folder (fonts)
  kKindExtraData = 9,    // "Ex_data" beside Top; kind 8's table in the archive
  kKindTopOnly = 10,
  // A full path. Refused by every lookup of ZUKFile: references carried by
  // scripts and saves must never name arbitrary paths. The engine's own
  // callers with a full path use zuk::files directly.
  kKindFullPath = 255,
};

// 4-byte file reference kept by commands, scripts and saves: bytes 0-2 the
// big-endian directory index + 1 (0 = none cached), byte 3 the kind.
struct PackFileRef {
  std::array<uint8_t, 4> bytes{};

  static PackFileRef FromBytes(const uint8_t* p) { return PackFileRef{{p[0], p[1], p[2], p[3]}}; }
  static PackFileRef OfKind(uint8_t kind) { return PackFileRef{{0, 0, 0, kind}}; }
  uint32_t cachedIndex() const { return (uint32_t{bytes[0]} << 16) | (uint32_t{bytes[1]} << 8) | bytes[2]; }
  void setCachedIndex(uint32_t indexPlusOne) {
    bytes[0] = static_cast<uint8_t>(indexPlusOne >> 16);
    bytes[1] = static_cast<uint8_t>(indexPlusOne >> 8);
    bytes[2] = static_cast<uint8_t>(indexPlusOne);
  }
  uint8_t kind() const { return bytes[3]; }
};
static_assert(sizeof(PackFileRef) == 4);

// One open archive entry.
struct PackOpenSlot {
  bool inUse = false;
  bool compressed = false;
  uint8_t fillerPosition = 0;  // 1-8: 32-bit words before the filler word
  int32_t handle = -1;
  uint32_t position = 0;       // of the entry's data in the archive
  uint32_t readPosition = 0;   // within the entry
  uint32_t storedSize = 0;
  uint32_t unpackedSize = 0;
};

inline constexpr int kPackOpenSlots = 32;
inline constexpr char kDefaultArchiveName[] = "ZUKDatas.pck";

// Open modes of loose files (the system's: read, read with full sharing,
// read and write with full sharing). The archive is always opened read-only.
inline constexpr int kOpenRead = 0;
inline constexpr int kOpenReadShared = 64;
inline constexpr int kOpenReadWriteShared = 66;

// Per-game user-data stores (use counters, read flags, message log) that the
// data-file engine saves when it ends. They belong to the save subsystem,
// which implements this interface.
class UserDataStores {
 public:
  virtual ~UserDataStores() = default;
  // Writes everything back (use counters, the current read-flag block) and
  // frees the stores. Called once, when the data-file engine ends.
  virtual void SaveAndRelease() = 0;
};

class ZUKFile {
 public:
  ZUKFile();
  virtual ~ZUKFile();
  ZUKFile(const ZUKFile&) = delete;
  ZUKFile& operator=(const ZUKFile&) = delete;

  // Prepares an unopened file system. `topFolder` is the Top path the caller
  // computed (its parent holds "Ex_data"); an empty archive name means
  // "ZUKDatas.pck".
  void CreateDataFileSystem(const std::string& topFolder, const std::string& archiveName = "");

  // Opens the game data in `rootFolder`: the archive when the mode allows
  // and it exists, else loose files under "Top". mode 0: archive, else "Top"
  // or "Inst_Top"; mode 2: archive, else "Top"; mode 1 fails. With
  // foldersOnly the archive is never used. Reads and checks "Config.bin"
  // into `config`. False when no data can be opened or the record is bad.
  bool OpenDataFileSystem(const std::string& rootFolder, SystemConfig& config, int mode, bool foldersOnly,
                          const FormatKeys& keys = ActiveFormatKeys());

  // True while reading the archive, false for loose files.
  bool archiveMode() const { return archiveMode_; }
  // The archive's path (after opening), the Top folder's path.
  const std::string& archivePath() const { return archivePath_; }
  const std::string& topPath() const { return topPath_; }

  // The folder of a kind in loose mode (native path ending in '/'); kinds 8
  // and 9 give the temporary and extra-data folders, 255 an empty text.
  std::string GetKindFolder(uint8_t kind) const;

  // Looks a file up. With a cached index in `ref` that entry is tried first;
  // a found index + 1 goes into `outRef` (its kind byte is left alone).
  // `outIndex` receives the 0-based index or -1 (archive mode).
  bool DataFileExists(uint8_t kind, const PackFileRef* ref, int32_t* outIndex, PackFileRef* outRef,
                      std::string_view name);

  // Opens a file for reading; -1 when missing, unsafe, or all 32 entry slots
  // are taken (archive mode).
  int32_t OpenDataFile(uint8_t kind, const PackFileRef* ref, int openMode, std::string_view name);
  // Bytes read (0 for count <= 0; -1 for an unknown handle); never past the
  // entry's end. An archive entry gives its stored bytes.
  int32_t ReadDataFile(int32_t handle, void* buffer, int32_t count);
  // origin 0 start, 1 current, 2 end (offset counts backwards from the end);
  // the new position within the entry, clamped to [0, stored size], or -1.
  int64_t SeekDataFile(int32_t handle, int64_t offset, int origin);
  void CloseDataFile(int32_t handle);

  int GetHandleSlot(int32_t handle) const;
  int FindFreeSlot() const;
  // Loose mode: false. Archive mode: true for a handle no slot holds, else
  // the entry's compressed flag with its filler position.
  bool IsEntryCompressed(int32_t handle, int* fillerPosition) const;
  // The slot's unpacked size; 0 in loose mode or for an unknown handle.
  uint32_t GetEntryUnpackedSize(int32_t handle) const;

  // Undoes a compressed entry's stored bytes (filler word, key XOR) and
  // unpacks them. nullopt when the stored bytes are too short or the stream
  // does not unpack to exactly `unpackedSize` bytes.
  static std::optional<std::vector<uint8_t>> UnpackEntryBuffer(std::span<const uint8_t> stored,
                                                               int fillerPosition, uint32_t unpackedSize,
                                                               const FormatKeys& keys = ActiveFormatKeys());

  // The whole content of a file (unpacked for compressed entries), or nullopt
  // when it is missing, unreadable or damaged. `outRef` as DataFileExists.
  std::optional<std::vector<uint8_t>> ReadWholeDataFile(uint8_t kind, const PackFileRef* ref,
                                                        std::string_view name, PackFileRef* outRef = nullptr);

  // Archive mode: `name` becomes the archive's path, `size` the stored size
  // and the result the entry's position (-1, size -1 when missing). Loose
  // mode: `name` becomes the full path, size 0, result 0 (-1 when missing).
  int64_t LocateDataFile(uint8_t kind, const PackFileRef* ref, int64_t* size, std::string& name);

  // Archive mode with a kind other than 9: the entry's stored size; otherwise
  // the loose file's size. -1 when missing.
  int64_t GetDataFileSize(uint8_t kind, const PackFileRef* ref, std::string_view name);

  // The private temporary folder (mode 0700) that kind 8 names; made on first
  // use, removed with everything in it by RemoveTempFolder or when the file
  // system ends. Empty when it cannot be made.
  const std::string& PrepareTempFolder();
  void RemoveTempFolder();
  // Removes the temporary folders of this game that earlier runs of this
  // user left behind (a run that crashed could not remove its own).
  void RemoveLeftoverTempFolders();
  // Copies kind 8 (archive mode) or kind 9 (loose mode) into the temporary
  // folder, in pieces of 1 MiB; a failed copy leaves no partial file.
  bool ExtractEntryToTemp(std::string_view name);

  // Buffer sizes for the part-animation slots and stream lines: the archive
  // header's values, or the largest loose files rounded up to 64 KiB. The
  // result is the sum of the outputs.
  uint32_t GetAnimationBufferSizes(int n, uint32_t* out);
  uint32_t GetStreamLineBufferSizes(int n, uint32_t* out);
  // The big-endian u32 at byte 24 of a loose stream-line file; 0 on failure.
  static uint32_t ReadStreamLineSizeWord(const std::string& path);
  // Size of the largest alpha-fade pattern file (archive header; loose mode:
  // the largest "*.afb" of kind 7, files too short for a pattern header
  // skipped).
  uint32_t LargestAlphaFadeSize();

  // The directory (archive mode) for tools and diagnostics.
  const PackDirectory& directory() const { return directory_; }

 private:
  const PackDirEntry* FindEntry(uint8_t kind, const PackFileRef* ref, int32_t* outIndex, PackFileRef* outRef,
                                std::string_view name);
  std::optional<std::string> LoosePath(uint8_t kind, std::string_view name) const;
  // Files shorter than `minimumSize` bytes are skipped.
  uint32_t LooseLargestSizes(uint8_t kind, const char* extension, bool streamLineWord, bool round, int n,
                             uint32_t* out, int64_t minimumSize = 0);

  std::string extraDataFolder_;
  std::array<std::string, 11> kindFolders_;  // loose: native folder paths (empty: none)
  std::array<PackOpenSlot, kPackOpenSlots> slots_{};
  bool archiveMode_ = false;
  bool opened_ = false;
  std::string archiveName_;
  std::string archivePath_;
  std::string topPath_;
  std::string shortName_;
  PackDirectory directory_;
  FormatKeys keys_;
  std::string TempFolderPrefix() const;
  std::unique_ptr<files::PrivateTempFolder> tempFolder_;
  std::string tempFolderPath_;
};

// ZUKFile plus the per-game user-data stores, saved when it ends.
class ZUKFileEng : public ZUKFile {
 public:
  ~ZUKFileEng() override;
  void SetUserDataStores(std::unique_ptr<UserDataStores> stores) { stores_ = std::move(stores); }
  UserDataStores* userDataStores() const { return stores_.get(); }

 private:
  std::unique_ptr<UserDataStores> stores_;
};

// Thrown by ZUKFileStream when its file cannot be opened.
class EFOpenError : public std::runtime_error {
 public:
  EFOpenError() : std::runtime_error("File Cannot Open!") {}
};

// Read-only stream over one data file. Compressed archive entries are
// unpacked on opening, so the stream always returns the file's real bytes.
class ZUKFileStream {
 public:
  // Throws EFOpenError "File Cannot Open!" when the file cannot be opened or
  // a compressed entry cannot be unpacked.
  ZUKFileStream(ZUKFile& owner, std::string_view name, PackFileRef ref);
  ~ZUKFileStream();
  ZUKFileStream(const ZUKFileStream&) = delete;
  ZUKFileStream& operator=(const ZUKFileStream&) = delete;

  int64_t Size() const { return size_; }
  // Bytes read, never past the end; -1 when not open.
  int32_t Read(void* buffer, int32_t count);
  // Nothing is written.
  int32_t Write(const void*, int32_t) { return 0; }
  // As SeekDataFile: origin 0 start, 1 current, 2 end with the offset
  // counting backwards; the new position, clamped to [0, size].
  int64_t Seek(int64_t offset, int origin);

 private:
  ZUKFile& owner_;
  int32_t handle_ = -1;
  int64_t size_ = 0;
  std::optional<std::vector<uint8_t>> unpacked_;
  int64_t position_ = 0;
};

}  // namespace zuk
