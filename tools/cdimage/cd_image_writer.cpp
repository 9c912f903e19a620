/*
 * Builds a disc image in memory in two stages: a file system of plain data blocks, then raw
 * sectors that wrap each block, with the audio appended behind them. Block positions are settled
 * before anything is written, because directory records hold the positions of the files. The table
 * of contents is filled as tracks are appended, and the CUE sheet is printed from it. The
 * remaining functions convert between PCM and WAV and write the image to disk.
 */
#include "cdimage/cd_image_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/sound_source.h"
#include "audio/wave_file.h"
#include "platform/files.h"

namespace zuk::cdimage {
namespace {

constexpr uint32_t kRaw = platform::kCdSectorBytes;
constexpr uint32_t kBlock = platform::kCdDataBytes;
// ISO 9660 leaves blocks 0 to 15 to the system. The volume descriptor is block 16, its terminator
// 17, then come the two path tables and the root directory.
constexpr int32_t kPvd = 16, kPathL = 18, kPathM = 19, kRoot = 20;

// Stores the number little-endian and then big-endian, as ISO 9660 asks: 0x01020304 becomes 04 03
// 02 01 01 02 03 04.
void Both32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    p[i] = static_cast<uint8_t>(v >> (8 * i));
    p[7 - i] = static_cast<uint8_t>(v >> (8 * i));
  }
}
void Both16(uint8_t* p, uint16_t v) {
  p[0] = p[3] = static_cast<uint8_t>(v);
  p[1] = p[2] = static_cast<uint8_t>(v >> 8);
}
// Fills the field with spaces and cuts a longer text at n; no end mark is written.
void Text(uint8_t* p, size_t n, const std::string& s) {
  std::memset(p, ' ', n);
  std::memcpy(p, s.data(), std::min(n, s.size()));
}
// Two decimal digits in one byte: 59 becomes 0x59. Holds for 0 to 99.
uint8_t Bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

// One directory record; `name` as stored (1 byte 0 or 1 for "." and "..").
std::vector<uint8_t> DirRecord(const std::string& name, uint32_t extent, uint32_t size, bool folder) {
  // The fixed part is 33 bytes, and a name of even length gets a pad byte so that the record's
  // length is even. "A.TXT;1" has 7 characters and gives 40 bytes, "AB.TXT;1" has 8 and gives 42.
  std::vector<uint8_t> r(33 + name.size() + (name.size() % 2 == 0 ? 1 : 0), 0);
  r[0] = static_cast<uint8_t>(r.size());
  Both32(&r[2], extent);
  Both32(&r[10], size);
  r[18] = 100;  // 2000-01-01
  r[19] = 1;
  r[20] = 1;
  r[25] = folder ? 2 : 0;
  Both16(&r[28], 1);
  r[32] = static_cast<uint8_t>(name.size());
  std::memcpy(&r[33], name.data(), name.size());
  return r;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

std::string Msf(int32_t sectors) {
  char b[16];
  // A second has 75 sectors: 4650 sectors are 62 seconds, printed as 01:02:00.
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", sectors / (75 * 60), sectors / 75 % 60, sectors % 75);
  return b;
}

CdImage BuildCdImage(const std::string& label, const std::vector<DiscFile>& files,
                     const std::vector<std::vector<uint8_t>>& tracks) {
  // The root directory: ".", "..", then each file; records never cross a
  // block.
  std::vector<std::vector<uint8_t>> records;
  std::vector<uint32_t> extents;
  uint32_t next = 0;
  // Counts the directory's blocks before the extents are known; a record's length depends on its
  // name alone, so zeros do for the rest. It must pack exactly as put does below, or the first
  // file would overlap the directory. The 34 + 34 are "." and "..".
  auto rootBlocks = [&](size_t fileCount) {
    uint32_t blocks = 1, used = 34 + 34;
    for (size_t i = 0; i < fileCount; ++i) {
      const uint32_t n = static_cast<uint32_t>(DirRecord(Upper(files[i].name) + ";1", 0, 0, false).size());
      if (used + n > kBlock) {
        ++blocks;
        used = 0;
      }
      used += n;
    }
    return blocks;
  };
  const uint32_t rootSize = rootBlocks(files.size());
  next = kRoot + rootSize;
  for (const DiscFile& f : files) {
    extents.push_back(next);
    // Rounds up to whole blocks. An empty file still takes one, so no two files share an extent.
    next += std::max<uint32_t>(1, static_cast<uint32_t>((f.bytes.size() + kBlock - 1) / kBlock));
  }
  const uint32_t dataBlocks = std::max<uint32_t>(next, 32);
  std::vector<uint8_t> iso(size_t{dataBlocks} * kBlock, 0);
  auto block = [&](uint32_t n) { return iso.data() + size_t{n} * kBlock; };

  // Root directory.
  {
    uint32_t b = kRoot, used = 0;
    auto put = [&](const std::vector<uint8_t>& r) {
      // The unused end of a block stays zero, and a zero length byte tells readers to go on with
      // the next block.
      if (used + r.size() > kBlock) {
        ++b;
        used = 0;
      }
      std::memcpy(block(b) + used, r.data(), r.size());
      used += static_cast<uint32_t>(r.size());
    };
    put(DirRecord(std::string(1, '\0'), kRoot, rootSize * kBlock, true));
    // The root has no parent, so ".." points to the root itself.
    put(DirRecord(std::string(1, '\1'), kRoot, rootSize * kBlock, true));
    for (size_t i = 0; i < files.size(); ++i) {
      put(DirRecord(Upper(files[i].name) + ";1", extents[i], static_cast<uint32_t>(files[i].bytes.size()), false));
      std::memcpy(block(extents[i]), files[i].bytes.data(), files[i].bytes.size());
    }
  }
  // Path tables: the root alone.
  for (int32_t t : {kPathL, kPathM}) {
    uint8_t* p = block(static_cast<uint32_t>(t));
    p[0] = 1;
    // The L table holds its numbers little-endian and the M table big-endian, so the same block
    // number, 20, goes into the first or the last byte of the field at 2. The parent number 1 is
    // placed likewise.
    if (t == kPathL) {
      p[2] = kRoot;
    } else {
      p[5] = kRoot;
    }
    p[t == kPathL ? 6 : 7] = 1;
  }
  // Primary volume descriptor and terminator.
  uint8_t* pvd = block(kPvd);
  pvd[0] = 1;
  std::memcpy(pvd + 1, "CD001", 5);
  pvd[6] = 1;
  Text(pvd + 8, 32, "");
  Text(pvd + 40, 32, Upper(label));
  Both32(pvd + 80, dataBlocks);
  Both16(pvd + 120, 1);
  Both16(pvd + 124, 1);
  Both16(pvd + 128, kBlock);
  // The path table's size: 8 fixed bytes, a one-byte name and its pad.
  Both32(pvd + 132, 10);
  pvd[140] = kPathL;
  pvd[151] = kPathM;
  const std::vector<uint8_t> root = DirRecord(std::string(1, '\0'), kRoot, rootSize * kBlock, true);
  std::memcpy(pvd + 156, root.data(), 34);
  Text(pvd + 190, 623, "");
  // Sixteen '0' digits and a zero byte mean that a date is not given.
  for (int at : {813, 830, 847, 864}) std::memset(pvd + at, '0', 16);
  pvd[881] = 1;
  uint8_t* end = block(17);
  end[0] = 255;
  std::memcpy(end + 1, "CD001", 5);
  end[6] = 1;

  CdImage image;
  image.bin.assign(size_t{dataBlocks} * kRaw, 0);
  for (uint32_t s = 0; s < dataBlocks; ++s) {
    uint8_t* raw = image.bin.data() + size_t{s} * kRaw;
    // The sync pattern is ten FF bytes between two zeros, which the fill above has left. Sector 0
    // gets address 150, that is 00:02:00.
    std::memset(raw + 1, 0xFF, 10);
    const uint32_t a = s + 150;  // the address counts the two-second lead-in
    raw[12] = Bcd(static_cast<int>(a / (75 * 60)));
    raw[13] = Bcd(static_cast<int>(a / 75 % 60));
    raw[14] = Bcd(static_cast<int>(a % 75));
    raw[15] = 1;
    std::memcpy(raw + 16, block(s), kBlock);
  }
  image.toc.tracks.push_back({1, false, 0});
  for (size_t t = 0; t < tracks.size(); ++t) {
    // The image is whole sectors at this point, so the division is exact. Starts count from the
    // image's first sector, without the 150 used in the sector headers.
    const int32_t start = static_cast<int32_t>(image.bin.size() / kRaw);
    image.toc.tracks.push_back({static_cast<int>(t + 2), true, start});
    const size_t sectors = std::max<size_t>(1, (tracks[t].size() + kRaw - 1) / kRaw);
    const size_t at = image.bin.size();
    image.bin.resize(at + sectors * kRaw, 0);
    std::memcpy(image.bin.data() + at, tracks[t].data(), tracks[t].size());
  }
  image.toc.leadout = static_cast<int32_t>(image.bin.size() / kRaw);
  return image;
}

std::string CdImage::Cue(const std::string& binName) const {
  std::string cue = "FILE \"" + binName + "\" BINARY\n";
  for (const platform::RawTocEntry& t : toc.tracks) {
    char line[64];
    std::snprintf(line, sizeof line, "  TRACK %02d %s\n", t.number, t.audio ? "AUDIO" : "MODE1/2352");
    cue += line;
    cue += "    INDEX 01 " + Msf(t.start) + "\n";
  }
  return cue;
}

std::vector<uint8_t> TonePcm(double hz, double seconds, int amplitude) {
  const size_t frames = static_cast<size_t>(seconds * 44100);
  std::vector<uint8_t> pcm(frames * 4);
  for (size_t i = 0; i < frames; ++i) {
    // The amplitude must stay within 16 bits, since the rounded sample is narrowed here.
    const auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / 44100)));
    const auto u = static_cast<uint16_t>(v);
    pcm[4 * i] = pcm[4 * i + 2] = static_cast<uint8_t>(u);
    pcm[4 * i + 1] = pcm[4 * i + 3] = static_cast<uint8_t>(u >> 8);
  }
  return pcm;
}

std::vector<uint8_t> CdWav(const std::vector<uint8_t>& pcm) {
  std::vector<uint8_t> v;
  v.reserve(44 + pcm.size());
  auto le = [&v](uint32_t x, int n) {
    for (int i = 0; i < n; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
  };
  auto tag = [&v](const char* t) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(t[i]));
  };
  tag("RIFF");
  // The RIFF size leaves out its own 8 bytes of tag and length: 44 - 8 = 36.
  le(static_cast<uint32_t>(36 + pcm.size()), 4);
  tag("WAVE");
  tag("fmt ");
  le(16, 4);
  le(1, 2);
  le(2, 2);
  le(44100, 4);
  le(44100 * 4, 4);
  le(4, 2);
  le(16, 2);
  tag("data");
  le(static_cast<uint32_t>(pcm.size()), 4);
  v.insert(v.end(), pcm.begin(), pcm.end());
  return v;
}

bool WriteCdImage(const CdImage& image, const std::string& folder, const std::string& stem, std::string* cuePath) {
  const std::string cue = image.Cue(stem + ".bin");
  const std::string path = folder + "/" + stem + ".cue";
  if (cuePath) *cuePath = path;
  // The CUE is written only after the BIN has succeeded. cuePath is set in either case.
  return files::AtomicWriteFile(folder + "/" + stem + ".bin", image.bin) &&
         files::AtomicWriteFile(path, std::vector<uint8_t>(cue.begin(), cue.end()));
}

std::optional<std::vector<uint8_t>> ReadCdWav(const std::vector<uint8_t>& wav, std::string* error) {
  CWaveFile file;
  if (!file.OpenWaveFile(SoundSource::FromBytes(wav)) || !file.SeekWaveData()) {
    if (error) *error = "not a WAV file";
    return std::nullopt;
  }
  const platform::WaveFormat f = file.format();
  if (f.formatTag != 1 || f.channels != 2 || f.sampleRate != 44100 || f.bitsPerSample != 16) {
    if (error) *error = "not 44.1 kHz 16-bit stereo PCM";
    return std::nullopt;
  }
  std::vector<uint8_t> pcm(file.dataSize());
  if (!pcm.empty() && !file.ReadWaveData(static_cast<uint32_t>(pcm.size()), pcm.data())) {
    if (error) *error = "the WAV data does not read";
    return std::nullopt;
  }
  return pcm;
}

}  // namespace zuk::cdimage
