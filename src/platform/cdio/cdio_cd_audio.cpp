/*
 * Opens a drive or a CUE sheet through libcdio and hands the result to CdDisc. OpenDisc collects
 * the track starts into a RawToc, finds the mount folder for a drive, and moves the libcdio handle
 * into a CdioSectors that CdDisc then owns. On an early return the handle is closed by CdioCloser.
 */
#include "platform/cdio/cdio_cd_audio.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <mntent.h>

#include <climits>
#include <cstdlib>

#include "platform/files.h"

namespace zuk::platform {
namespace {

void QuietLog(cdio_log_level_t, const char*) {}

struct CdioCloser {
  void operator()(CdIo_t* p) const { cdio_destroy(p); }
};
using CdioHandle = std::unique_ptr<CdIo_t, CdioCloser>;

class CdioSectors final : public CdSectorReader {
 public:
  explicit CdioSectors(CdioHandle h) : h_(std::move(h)) {}
  bool ReadAudio(int32_t lsn, uint32_t count, uint8_t* out) override {
    return cdio_read_audio_sectors(h_.get(), out, lsn, count) == DRIVER_OP_SUCCESS;
  }
  bool ReadData(int32_t lsn, uint8_t* out) override {
    return cdio_read_data_sectors(h_.get(), out, lsn, kCdDataBytes, 1) == DRIVER_OP_SUCCESS;
  }

 private:
  CdioHandle h_;
};

// Where the system mounted the device, empty when it is not mounted.
std::string MountPointOf(const std::string& device) {
  char real[PATH_MAX];
  if (!realpath(device.c_str(), real)) return {};
  FILE* f = setmntent("/proc/self/mounts", "r");
  if (!f) return {};
  std::string found;
  while (mntent* m = getmntent(f)) {
    char other[PATH_MAX];
    // Both names are resolved, so a link such as /dev/cdrom matches the entry of the device it
    // points to. Mount sources that do not resolve to a path are passed over.
    if (realpath(m->mnt_fsname, other) && std::string(other) == real) {
      found = m->mnt_dir;
      break;
    }
  }
  endmntent(f);
  return found;
}

}  // namespace

// The handler holds for the whole process; libcdio's messages are dropped, and failures show only
// in return values.
CdioCdAudio::CdioCdAudio() { cdio_log_set_handler(QuietLog); }

std::vector<std::string> CdioCdAudio::ListDrives() {
  std::vector<std::string> out;
  char** list = cdio_get_devices(DRIVER_DEVICE);
  if (!list) return out;
  for (char** p = list; *p; ++p) out.emplace_back(*p);
  cdio_free_device_list(list);
  return out;
}

std::unique_ptr<CdDisc> CdioCdAudio::OpenDisc(const std::string& source, std::string* error) {
  auto fail = [error](const char* why) -> std::unique_ptr<CdDisc> {
    if (error) *error = why;
    return nullptr;
  };
  const bool image = files::IsRegularFile(source);
  CdioHandle h(image ? cdio_open_cue(source.c_str()) : cdio_open(source.c_str(), DRIVER_DEVICE));
  if (!h) return fail(image ? "the CUE sheet or its BIN file does not read" : "no drive or no disc");
  const track_t first = cdio_get_first_track_num(h.get());
  const track_t count = cdio_get_num_tracks(h.get());
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return fail("no table of contents");
  RawToc toc;
  for (track_t t = first; t < first + count; ++t) {
    const lsn_t lsn = cdio_get_track_lsn(h.get(), t);
    if (lsn == CDIO_INVALID_LSN) return fail("a track without a start");
    toc.tracks.push_back(RawTocEntry{t, cdio_get_track_format(h.get(), t) == TRACK_FORMAT_AUDIO, lsn});
  }
  const lsn_t leadout = cdio_get_track_lsn(h.get(), CDIO_CDROM_LEADOUT_TRACK);
  // With a lead-out of 0 BuildTrackTable returns no tracks, so the size comparison below refuses
  // the disc.
  toc.leadout = leadout == CDIO_INVALID_LSN ? 0 : leadout;
  // An image gets no mount folder, so its files are read from the data track.
  const std::string mount = image ? std::string() : MountPointOf(source);
  auto disc = std::make_unique<CdDisc>(toc, std::make_unique<CdioSectors>(std::move(h)), mount);
  // One dropped track is enough to refuse the disc: 12 reported and 11 kept fails.
  if (disc->tracks().size() != toc.tracks.size()) return fail("the table of contents does not fit the disc");
  return disc;
}

}  // namespace zuk::platform
