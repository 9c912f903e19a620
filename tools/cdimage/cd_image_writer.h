// CD images for tests and the demo: one BIN with a MODE1/2352 data track
// (a small ISO 9660 file system of top-level files, with a volume label)
// followed by audio tracks, and the CUE sheet that describes it. Audio is
// 44.1 kHz 16-bit stereo PCM, padded with silence to whole sectors. The
// data sectors carry the sync pattern and header; their EDC and ECC fields
// are left zero (readers of images take the user data as it is).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/cd_audio.h"

namespace zuk::cdimage {

struct DiscFile {
  std::string name;  // a top-level name, stored in capitals
  std::vector<uint8_t> bytes;
};

struct CdImage {
  std::vector<uint8_t> bin;  // 2352 bytes a sector
  platform::RawToc toc;      // track 1 data, 2... audio
  // The CUE sheet naming `binName` as its file.
  std::string Cue(const std::string& binName) const;
};

// The image of a disc: the data track holds `files` under `label` (at most
// 32 characters), then one audio track per PCM block (little-endian 16-bit
// stereo, any length; an empty block is one silent sector).
CdImage BuildCdImage(const std::string& label, const std::vector<DiscFile>& files,
                     const std::vector<std::vector<uint8_t>>& tracks);

// The PCM data of a WAV file that is 44.1 kHz 16-bit stereo; nullopt with a
// reason for any other file.
std::optional<std::vector<uint8_t>> ReadCdWav(const std::vector<uint8_t>& wav, std::string* error);

// A sine tone of `hz` for `seconds` as CD audio PCM (both channels alike).
std::vector<uint8_t> TonePcm(double hz, double seconds, int amplitude = 12000);
// A 44.1 kHz 16-bit stereo WAV file around PCM bytes.
std::vector<uint8_t> CdWav(const std::vector<uint8_t>& pcm);
// Writes `image` as `folder`/`stem`.bin and `stem`.cue; false when either
// cannot be written. Gives the CUE path in `cuePath`.
bool WriteCdImage(const CdImage& image, const std::string& folder, const std::string& stem, std::string* cuePath);

// "mm:ss:ff" of a sector count.
std::string Msf(int32_t sectors);

}  // namespace zuk::cdimage
