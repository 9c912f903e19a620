/*
 * Turns a reported track table into a checked one and answers sector, label and file requests
 * against it. The constructor builds the table once, and later reads measure their sector numbers
 * by it. Calls that reach the reader take mutex_, while the helpers ending in Locked expect it to
 * be held; it is not recursive, so those helpers must not call a method that locks. File lookups
 * use the mount folder when there is one, else they walk the volume descriptor and directory
 * records through ReadDataLocked.
 */
#include "platform/cd_audio.h"

#include <cdio/iso9660.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/cp932.h"
#include "platform/files.h"

namespace zuk::platform {
namespace {

constexpr uint32_t kDataOffset = 16;  // MODE1: sync, header, then the user data
constexpr int32_t kPvdSector = 16;    // ISO 9660: the first volume descriptor
// A directory longer than this is not one a game disc has.
constexpr uint32_t kDirectoryLimit = 1u << 20;

// ISO 9660 stores these numbers in both byte orders, the little-endian half first, so reading at
// the field's offset is enough.
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The parts of a '\' path; nullopt when a part is unsafe.
std::optional<std::vector<std::string>> SplitDiscPath(std::string_view path) {
  std::vector<std::string> parts;
  size_t i = 0, start = 0;
  while (i <= path.size()) {
    const bool end = i == path.size();
    // The second byte of a CP932 character can be 0x5C, the code of '\', so the walk goes
    // character by character. Empty parts are dropped: "a\\b" gives "a" and "b".
    if (end || (path[i] == '\\' && cp932::CharLength(path, i) == 1)) {
      if (i > start) {
        const std::string_view part = path.substr(start, i - start);
        if (!files::IsSafeComponent(part)) return std::nullopt;
        parts.emplace_back(part);
      }
      if (end) break;
      start = ++i;
      continue;
    }
    i += cp932::CharLength(path, i);
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

// A directory record's name as a file name: the version (";1") and a
// trailing dot of a name without extension dropped.
std::string IsoName(const uint8_t* p, size_t n) {
  std::string s(reinterpret_cast<const char*>(p), n);
  // Version first, then the dot: "README.;1" becomes "README." and then "README".
  if (const size_t semi = s.find(';'); semi != std::string::npos) s.resize(semi);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

// Each track is entered as running to the lead-out and shortened when the next one is accepted.
// With starts 0 and 1000 and a lead-out of 5000, the first goes from 5000 to 1000 sectors and the
// second gets 4000; were the second refused, the first would keep 5000.
std::vector<CdTrack> BuildTrackTable(const RawToc& toc) {
  std::vector<CdTrack> out;
  if (toc.leadout <= 0 || toc.leadout > kCdMaxSectors) return out;
  for (size_t i = 0; i < toc.tracks.size(); ++i) {
    const RawTocEntry& e = toc.tracks[i];
    if (e.number < 1 || e.number > 99 || e.start < 0 || e.start >= toc.leadout) break;
    // The previous length still reaches the lead-out here, so starts are compared instead; a start
    // must be strictly greater, which leaves every track at least one sector.
    if (!out.empty() && (e.number <= out.back().number || e.start < out.back().start + 1)) break;
    if (!out.empty()) out.back().sectors = e.start - out.back().start;
    out.push_back(CdTrack{e.number, e.audio, e.start, toc.leadout - e.start});
  }
  return out;
}

bool MemoryCdSectors::ReadAudio(int32_t lsn, uint32_t count, uint8_t* out) {
  if (lsn < 0) return false;
  const uint64_t from = uint64_t(lsn) * kCdSectorBytes, bytes = uint64_t(count) * kCdSectorBytes;
  if (from > bytes_->size() || bytes > bytes_->size() - from) return false;
  std::memcpy(out, bytes_->data() + from, bytes);
  return true;
}

bool MemoryCdSectors::ReadData(int32_t lsn, uint8_t* out) {
  if (lsn < 0) return false;
  const uint64_t from = uint64_t(lsn) * kCdSectorBytes;
  // The whole raw sector must be there, though only its 2048 user bytes are copied. Sector 2
  // starts at byte 4704 and its data at 4720.
  if (from > bytes_->size() || kCdSectorBytes > bytes_->size() - from) return false;
  std::memcpy(out, bytes_->data() + from + kDataOffset, kCdDataBytes);
  return true;
}

CdDisc::CdDisc(const RawToc& toc, std::unique_ptr<CdSectorReader> reader, std::string mountPoint)
    : tracks_(BuildTrackTable(toc)), reader_(std::move(reader)), mountPoint_(std::move(mountPoint)) {}

const CdTrack* CdDisc::FindTrack(int number) const {
  for (const CdTrack& t : tracks_)
    if (t.number == number) return &t;
  return nullptr;
}

const CdTrack* CdDisc::DataTrack() const {
  for (const CdTrack& t : tracks_)
    if (!t.audio) return &t;
  return nullptr;
}

bool CdDisc::ReadAudio(const CdTrack& track, int32_t lsn, uint32_t count, uint8_t* out) {
  // Inside the track and inside the disc's table, whatever track is passed.
  if (count == 0 || tracks_.empty() || lsn < track.start || lsn < tracks_.front().start ||
      int64_t{lsn} + count > int64_t{track.start} + track.sectors || int64_t{lsn} + count > endSector())
    return false;
  // The table does not change after construction, so the range checks above need no lock.
  std::lock_guard lock(mutex_);
  return reader_ && reader_->ReadAudio(lsn, count, out);
}

bool CdDisc::ReadDataLocked(int32_t lsn, uint8_t* out) {
  const CdTrack* data = DataTrack();
  // Only sectors of the data track: a table may point anywhere.
  if (!data || !reader_ || lsn < data->start || lsn >= data->start + data->sectors) return false;
  return reader_->ReadData(lsn, out);
}

bool CdDisc::ReadPvdLocked(std::vector<uint8_t>& pvd) {
  const CdTrack* data = DataTrack();
  // The descriptor is sector 16 of the track, so at least 17 sectors are needed.
  if (!data || data->sectors <= kPvdSector) return false;
  pvd.assign(kCdDataBytes, 0);
  if (!ReadDataLocked(data->start + kPvdSector, pvd.data())) return false;
  return pvd[0] == 1 && std::memcmp(pvd.data() + 1, "CD001", 5) == 0;
}

std::string CdDisc::VolumeLabel() {
  std::lock_guard lock(mutex_);
  std::vector<uint8_t> pvd;
  if (!ReadPvdLocked(pvd)) return {};
  static_assert(sizeof(iso9660_pvd_t) == kCdDataBytes);
  iso9660_pvd_t record;
  std::memcpy(&record, pvd.data(), sizeof record);
  char* id = iso9660_get_volume_id(&record);
  if (!id) return {};
  std::string label(id);
  // libcdio allocated the text, so it is freed once label holds a copy.
  std::free(id);
  while (!label.empty() && (label.back() == ' ' || label.back() == '\0')) label.pop_back();
  return label;
}

std::optional<CdDisc::IsoEntry> CdDisc::FindIsoEntryLocked(std::string_view cp932Path) {
  const auto parts = SplitDiscPath(cp932Path);
  if (!parts) return std::nullopt;
  std::vector<uint8_t> pvd;
  if (!ReadPvdLocked(pvd)) return std::nullopt;
  // The root's record lies at 156 of the descriptor.
  const uint8_t* root = pvd.data() + 156;
  // The top bit is masked off so that the signed extent cannot turn negative.
  IsoEntry dir{static_cast<int32_t>(Le32(root + 2) & 0x7FFFFFFF), Le32(root + 10), true};
  const CdTrack* data = DataTrack();
  std::vector<uint8_t> sector(kCdDataBytes);
  for (size_t k = 0; k < parts->size(); ++k) {
    // Checked at each level, so a path that goes on below a file fails.
    if (!dir.folder || dir.size > kDirectoryLimit) return std::nullopt;
    // Extents count from the start of the data track.
    std::optional<IsoEntry> found;
    const uint32_t sectors = (dir.size + kCdDataBytes - 1) / kCdDataBytes;
    for (uint32_t s = 0; s < sectors && !found; ++s) {
      if (!ReadDataLocked(data->start + dir.extent + static_cast<int32_t>(s), sector.data())) return std::nullopt;
      // A directory of 5000 bytes takes 3 sectors, and of the last one only 5000 - 4096 = 904
      // bytes are searched.
      const uint32_t inSector = std::min<uint32_t>(kCdDataBytes, dir.size - s * kCdDataBytes);
      for (uint32_t at = 0; at + 34 <= inSector;) {
        const uint8_t len = sector[at];
        if (len == 0) break;  // the rest of the sector is padding
        // Records do not cross sectors. A length too short for the 33 fixed bytes and a name, or
        // one that leaves the sector, ends the scan of this sector only.
        if (len < 34 || at + len > inSector) break;
        const uint8_t* r = sector.data() + at;
        const uint8_t nameLen = r[32];
        // The one-byte names 0 and 1 stand for the directory itself and its parent; skipping them
        // keeps the walk going downwards.
        if (33u + nameLen <= len && !(nameLen == 1 && (r[33] == 0 || r[33] == 1))) {
          if (cp932::EqualsIgnoreCase(IsoName(r + 33, nameLen), (*parts)[k])) {
            found = IsoEntry{static_cast<int32_t>(Le32(r + 2) & 0x7FFFFFFF), Le32(r + 10), (r[25] & 2) != 0};
            break;
          }
        }
        at += len;
      }
    }
    if (!found) return std::nullopt;
    // The entry's bytes must lie inside the data track.
    const uint64_t needed = (uint64_t{found->size} + kCdDataBytes - 1) / kCdDataBytes;
    if (found->extent < 0 || uint64_t(found->extent) + needed > uint64_t(data->sectors)) return std::nullopt;
    dir = *found;
  }
  return dir;
}

std::optional<std::string> CdDisc::MountedPath(std::string_view cp932Path) const {
  // No lock is needed, as only mountPoint_ is read; ReadFile relies on that by calling this before
  // it locks.
  if (mountPoint_.empty() || !SplitDiscPath(cp932Path)) return std::nullopt;
  std::optional<std::string> path = files::ResolveUnder(mountPoint_, cp932Path);
  if (!path || !files::IsRegularFile(*path)) return std::nullopt;
  return path;
}

std::optional<std::vector<uint8_t>> CdDisc::ReadFile(std::string_view cp932Path, uint64_t limit) {
  if (const std::optional<std::string> path = MountedPath(cp932Path)) {
    const int64_t size = files::FileSize(*path);
    if (size < 0 || uint64_t(size) > limit) return std::nullopt;
    return files::ReadWholeFile(*path);
  }
  // A mounted disc that lacks the file counts as not having it; there is no second try through raw
  // sectors.
  if (!mountPoint_.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  const std::optional<IsoEntry> e = FindIsoEntryLocked(cp932Path);
  if (!e || e->folder || e->size > limit) return std::nullopt;
  const CdTrack* data = DataTrack();
  std::vector<uint8_t> bytes(e->size);
  std::vector<uint8_t> sector(kCdDataBytes);
  // A size of 5000 is copied as 2048, 2048 and 904 bytes. The lookup has already held the size to
  // the data track's length, so the offset cannot wrap.
  for (uint32_t at = 0, s = 0; at < e->size; at += kCdDataBytes, ++s) {
    if (!ReadDataLocked(data->start + e->extent + static_cast<int32_t>(s), sector.data())) return std::nullopt;
    std::memcpy(bytes.data() + at, sector.data(), std::min<uint32_t>(kCdDataBytes, e->size - at));
  }
  return bytes;
}

bool CdDisc::FileExists(std::string_view cp932Path) {
  if (!mountPoint_.empty()) return MountedPath(cp932Path).has_value();
  std::lock_guard lock(mutex_);
  const std::optional<IsoEntry> e = FindIsoEntryLocked(cp932Path);
  return e && !e->folder;
}

std::unique_ptr<CdDisc> FakeCdAudio::OpenDisc(const std::string& source, std::string* error) {
  // Noted before the lookup, so failed attempts are listed too.
  opened.push_back(source);
  auto it = discs.find(source);
  if (it == discs.end()) {
    if (error) *error = "no disc";
    return nullptr;
  }
  auto disc = std::make_unique<CdDisc>(it->second.toc, std::make_unique<MemoryCdSectors>(it->second.sectors),
                                       it->second.mountPoint);
  // A table cut short still opens; only one with no track left is refused.
  if (disc->tracks().empty()) {
    if (error) *error = "the table of contents does not read";
    return nullptr;
  }
  return disc;
}

}  // namespace zuk::platform
