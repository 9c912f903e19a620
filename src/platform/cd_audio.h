// CD audio: the optical drives of the machine and the discs in them (or a
// disc image named by its CUE sheet). A disc offers its track table, raw
// audio sectors (44.1 kHz 16-bit stereo, 2352 bytes each), the ISO 9660
// volume label of its data track and the files below its root: from the
// folder where the system mounted it when it is mounted, else from the data
// track itself. Names are CP932 with '\' separators, matched without regard
// to ASCII case, and never leave the disc.
//
// CdDisc checks everything a drive or an image reports: a track table whose
// tracks lie outside the disc or overlap is cut to what is sound, and every
// read stays inside the disc (and, for files, inside the data track). The
// real service (platform/cdio/cdio_cd_audio.h) reads through libcdio;
// FakeCdAudio serves discs held in memory.
//
// A disc is read by the window thread (labels, files) and by the refill
// thread of the track that plays (audio sectors); CdDisc locks its reader.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuk::platform {

inline constexpr uint32_t kCdSectorBytes = 2352;  // one raw sector: 588 stereo frames
inline constexpr uint32_t kCdDataBytes = 2048;    // the user data of a MODE1 sector
inline constexpr int32_t kCdSectorsPerSecond = 75;
// The largest disc there is (99 minutes of sectors): anything beyond is a
// table that lies.
inline constexpr int32_t kCdMaxSectors = 99 * 60 * kCdSectorsPerSecond;

struct CdTrack {
  int number = 0;  // 1-99
  bool audio = false;
  int32_t start = 0;    // the first sector (LSN)
  int32_t sectors = 0;  // the length in sectors
  friend bool operator==(const CdTrack&, const CdTrack&) = default;
};

// The table of contents as a drive or an image reports it: each track's
// number, kind and first sector, and the lead-out (the sector after the
// last track).
struct RawTocEntry {
  int number = 0;
  bool audio = false;
  int32_t start = 0;
};
struct RawToc {
  std::vector<RawTocEntry> tracks;
  int32_t leadout = 0;
};

// The checked track table: tracks in the order reported, each running to
// the next one's start (the last to the lead-out). Reading stops at the
// first track that is numbered out of order or outside 1-99, starts before
// the previous one ends or at or past the lead-out, or where the lead-out
// lies beyond the largest disc; the tracks before it are kept.
std::vector<CdTrack> BuildTrackTable(const RawToc& toc);

// The sectors of a disc as a drive or an image delivers them. Calls come
// one at a time (CdDisc locks).
class CdSectorReader {
 public:
  virtual ~CdSectorReader() = default;
  // `count` raw 2352-byte sectors from `lsn`; false when unreadable.
  virtual bool ReadAudio(int32_t lsn, uint32_t count, uint8_t* out) = 0;
  // The 2048 bytes of user data of one data sector; false when unreadable.
  virtual bool ReadData(int32_t lsn, uint8_t* out) = 0;
};

// Raw sectors held in memory, laid out as in a BIN image (2352 bytes each,
// MODE1 user data at 16). Reads past the bytes fail.
class MemoryCdSectors final : public CdSectorReader {
 public:
  explicit MemoryCdSectors(std::shared_ptr<const std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}
  bool ReadAudio(int32_t lsn, uint32_t count, uint8_t* out) override;
  bool ReadData(int32_t lsn, uint8_t* out) override;

 private:
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

class CdDisc {
 public:
  // `mountPoint`: the folder the disc is mounted at, empty when none.
  CdDisc(const RawToc& toc, std::unique_ptr<CdSectorReader> reader, std::string mountPoint = {});
  CdDisc(const CdDisc&) = delete;
  CdDisc& operator=(const CdDisc&) = delete;

  const std::vector<CdTrack>& tracks() const { return tracks_; }
  // The track with that number; null when the disc has none.
  const CdTrack* FindTrack(int number) const;
  // The end of the last track: no read goes at or past it.
  int32_t endSector() const { return tracks_.empty() ? 0 : tracks_.back().start + tracks_.back().sectors; }
  // `count` raw sectors from `lsn` of the audio track `track`; false when
  // they do not lie inside it or cannot be read.
  bool ReadAudio(const CdTrack& track, int32_t lsn, uint32_t count, uint8_t* out);

  // The volume label of the first data track (ISO 9660 volume id, trailing
  // blanks cut); empty without one.
  std::string VolumeLabel();
  // A file below the disc's root by a CP932 path with '\' separators
  // ("G_GAME.DAT", "movie\op.avi"); nullopt when missing, unsafe, larger
  // than `limit` bytes or unreadable.
  std::optional<std::vector<uint8_t>> ReadFile(std::string_view cp932Path, uint64_t limit);
  bool FileExists(std::string_view cp932Path);
  // The file's path in the mounted folder, when the disc is mounted and
  // holds it (a player can then read it in place).
  std::optional<std::string> MountedPath(std::string_view cp932Path) const;
  const std::string& mountPoint() const { return mountPoint_; }

 private:
  struct IsoEntry {
    int32_t extent = 0;
    uint32_t size = 0;
    bool folder = false;
  };
  const CdTrack* DataTrack() const;
  bool ReadDataLocked(int32_t lsn, uint8_t* out);
  // The primary volume descriptor of the data track (2048 bytes).
  bool ReadPvdLocked(std::vector<uint8_t>& pvd);
  std::optional<IsoEntry> FindIsoEntryLocked(std::string_view cp932Path);

  std::vector<CdTrack> tracks_;
  std::unique_ptr<CdSectorReader> reader_;
  std::string mountPoint_;
  std::mutex mutex_;
};

// The drives and discs of the machine.
class CdAudio {
 public:
  virtual ~CdAudio() = default;
  // The optical drives' device texts ("/dev/sr0"), in the system's order.
  virtual std::vector<std::string> ListDrives() = 0;
  // The disc of a drive (its device text) or of an image (the path of its
  // CUE sheet); null, with a reason in `error`, when there is no disc or its
  // table of contents does not read.
  virtual std::unique_ptr<CdDisc> OpenDisc(const std::string& source, std::string* error) = 0;
};

// Drives and images in memory. A drive without a disc fails to open; every
// open is counted (tests check what was probed).
class FakeCdAudio final : public CdAudio {
 public:
  struct Image {
    RawToc toc;
    std::shared_ptr<const std::vector<uint8_t>> sectors;  // BIN layout
    std::string mountPoint;
  };
  std::vector<std::string> ListDrives() override { return drives; }
  std::unique_ptr<CdDisc> OpenDisc(const std::string& source, std::string* error) override;

  // The drives listed, and the disc in each drive or image path (a drive
  // without an entry here is empty).
  std::vector<std::string> drives;
  std::map<std::string, Image> discs;
  std::vector<std::string> opened;  // every source OpenDisc was asked for
};

}  // namespace zuk::platform
