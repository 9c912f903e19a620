/*
 * Reads a pack archive by walking it from the start: ReadPackLayout steps over the three leading
 * blocks to the pointer behind them, ReadPackHeader unmasks and checks the header found there, and
 * ReadPackDirectory uses its position and table lengths to load the directory. Lengths read from
 * the file are bounded before memory is allocated for them. No state is kept between calls: each
 * reader opens the path itself, so one request may open the file more than once. Failure comes
 * back as nullopt or false.
 */
#include "archive/pack_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "archive/knuth_random.h"
#include "archive/lzss.h"
#include "base/byte_order.h"
#include "base/cp932.h"

namespace zuk {

namespace {

// An open file descriptor, closed when it goes.
class Fd {
 public:
  // A failed open is not reported here; callers test ok() before they use the descriptor.
  explicit Fd(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  bool ok() const { return fd_ >= 0; }
  int get() const { return fd_; }
  // A failed fstat gives 0, which makes the bounds checks in ReadBlock and ReadPackLayout refuse
  // the file.
  uint64_t size() const {
    struct stat st;
    return fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  }

 private:
  int fd_;
};

// True only when all `count` bytes arrived. pread may return fewer than asked, so the loop
// continues behind what it has; an interrupted call is repeated, and end of file (0) counts as
// failure. The buffer may then be partly written.
bool ReadAt(int fd, uint8_t* buffer, size_t count, uint64_t position) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = pread(fd, buffer + done, count - done, static_cast<off_t>(position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::optional<uint32_t> ReadWordAt(int fd, uint64_t position) {
  uint8_t b[4];
  if (!ReadAt(fd, b, 4, position)) return std::nullopt;
  return LoadBE32(b);
}

// The most an LZSS stream of n bytes can unpack to: a flag byte and eight
// 2-byte matches of 18 bytes each give 144 bytes from 17.
uint64_t LzssBound(uint64_t packed) { return packed * 9 + 18; }

// The length word sits inside the payload, after its first k words, so the payload is read in two
// parts and joined. With k = 1 and a length of 100, bytes 0-3 and 8-103 of the block form the
// payload and bytes 4-7 hold the length word.
std::optional<PackBlock> ReadBlock(int fd, uint64_t fileSize, int k, uint64_t position) {
  const uint64_t head = 4ull * static_cast<uint64_t>(k);
  // The first test keeps the subtraction from wrapping.
  if (position > fileSize || fileSize - position < head + 4) return std::nullopt;
  const auto word = ReadWordAt(fd, position + head);
  if (!word) return std::nullopt;
  const uint32_t length = *word & ~kBlockPackedFlag;
  // The length leaves out its own word, hence the extra 4. It must cover the k words already
  // passed, or length - head below would wrap; the check against the file also limits the resize.
  if (length < head || fileSize - position < uint64_t{length} + 4) return std::nullopt;
  PackBlock block;
  block.lengthWord = *word;
  block.payload.resize(length);
  if (!ReadAt(fd, block.payload.data(), head, position)) return std::nullopt;
  if (!ReadAt(fd, block.payload.data() + head, length - head, position + head + 4)) return std::nullopt;
  return block;
}

// The unpacked payload of a block: an LZSS stream that must unpack to exactly
// `expected` bytes, or the payload itself.
std::optional<std::vector<uint8_t>> Unpack(std::span<const uint8_t> stream, uint64_t expected) {
  // Tested before the allocation because `expected` may come from the file: a 100-byte stream can
  // claim at most 918 bytes.
  if (expected > LzssBound(stream.size())) return std::nullopt;
  std::vector<uint8_t> out(expected);
  const LzssDecodeResult r = LzssDecode(stream.data(), stream.size(), out.data(), out.size());
  if (r.overflow || r.truncated || r.produced != expected) return std::nullopt;
  return out;
}

}  // namespace

void MaskPackHeader(std::span<uint8_t, kPackHeaderSize> header) {
  KnuthRandom random;
  SeedSubtractiveRandom(random, static_cast<int32_t>(LoadBE32(header.data())));
  // Word 0 is skipped because it is the seed and must stay readable. Each later word takes the
  // next number of the stream, so the ascending order is part of the format.
  for (size_t w = 1; w < kPackHeaderSize / 4; ++w) {
    uint8_t* p = header.data() + 4 * w;
    StoreBE32(p, LoadBE32(p) ^ static_cast<uint32_t>(NextKnuthRandom(random)));
  }
}

std::optional<PackHeader> DecodePackHeader(std::span<const uint8_t, kPackHeaderSize> stored, const FormatKeys& keys) {
  std::array<uint8_t, kPackHeaderSize> h;
  std::memcpy(h.data(), stored.data(), kPackHeaderSize);
  PackHeader out;
  out.seed = LoadBE32(h.data());
  // A seed of 0 would mask with a clock-based stream: such a header can
  // never be unmasked, so it is refused outright.
  if (out.seed == 0) return std::nullopt;
  MaskPackHeader(h);
  const uint8_t* p = h.data();
  std::memcpy(out.checkInput.data(), p + 4, 4);
  out.validityWord = LoadBE32(p + 28);
  // Word 7 must equal the check word computed from the keys and word 1, so this test only makes
  // sense after unmasking.
  if (out.validityWord != PackCheckWord(keys, LoadBE32(p + 4))) return std::nullopt;
  // Kinds 0-4 lie in a row, but kind 6 is stored before kind 5, and kinds 5, 7 and 8 are
  // little-endian, unlike the other header numbers.
  out.tableLength = {LoadBE32(p + 8),  LoadBE32(p + 12), LoadBE32(p + 16), LoadBE32(p + 20), LoadBE32(p + 24),
                     LoadLE32(p + 40), LoadBE32(p + 36), LoadLE32(p + 52), LoadLE32(p + 68)};
  out.directoryPosition = LoadBE32(p + 32);
  for (int i = 0; i < 4; ++i) out.animationSizes[i] = LoadBE16(p + 44 + 2 * i);
  out.streamLineSize = LoadBE16(p + 56);
  out.largestAlphaFade = LoadBE32(p + 60);
  const char* text = reinterpret_cast<const char*>(p + 72);
  // The text field is the last 32 bytes of the header; the limit keeps the scan inside it when no
  // zero byte ends the text.
  out.startupText.assign(text, strnlen(text, 32));
  return out;
}

// Tables lie back to back in kind order; a length of 0 takes no bytes and leaves `present` false.
// One bad entry refuses the whole directory.
std::optional<std::array<PackDirTable, kPackKinds>> ParsePackDirectory(
    std::span<const uint8_t> directory, const std::array<uint32_t, kPackKinds>& tableLength, uint64_t archiveSize) {
  std::array<PackDirTable, kPackKinds> tables;
  uint64_t offset = 0;
  for (int kind = 0; kind < kPackKinds; ++kind) {
    const uint64_t length = tableLength[kind];
    if (length == 0) continue;
    // offset never passes directory.size(), so the subtraction cannot wrap.
    if (length < kPackDirTableHeaderSize || length > directory.size() - offset) return std::nullopt;
    const uint8_t* t = directory.data() + offset;
    PackDirTable& table = tables[kind];
    table.present = true;
    table.word6 = LoadBE16(t + 6);
    table.scrambleBase = LoadBE32(t + 8);
    const uint32_t count = LoadBE32(t + 12);
    // Dividing avoids a product that could overflow: a table of 184 bytes has room for (184 - 16)
    // / 56 = 3 entries. Spare bytes after the last entry are accepted.
    if (count > (length - kPackDirTableHeaderSize) / kPackDirEntrySize) return std::nullopt;
    table.entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = t + kPackDirTableHeaderSize + size_t{i} * kPackDirEntrySize;
      const void* nul = std::memchr(e, 0, kPackNameSize);
      if (!nul) return std::nullopt;
      PackDirEntry entry;
      entry.name.assign(reinterpret_cast<const char*>(e), static_cast<const uint8_t*>(nul) - e);
      entry.position = LoadBE32(e + 40);
      entry.storedSize = LoadBE32(e + 44);
      entry.flags = LoadBE32(e + 48);
      entry.unpackedSize = LoadLE32(e + 52);
      // Added in 64 bits, since a 32-bit sum could wrap to a small value and pass.
      if (uint64_t{entry.position} + entry.storedSize > archiveSize) return std::nullopt;
      // The bound applies to storedSize - 4 bytes, so sizes below 4 are refused first. An entry of
      // 21 stored bytes may unpack to at most 17 * 9 + 18 = 171.
      if (entry.flags != 0 &&
          (entry.storedSize < 4 || uint64_t{entry.unpackedSize} > LzssBound(entry.storedSize - 4)))
        return std::nullopt;
      table.entries.push_back(std::move(entry));
    }
    offset += length;
  }
  // Bytes left over mean that the header's table lengths do not describe this directory.
  if (offset != directory.size()) return std::nullopt;
  return tables;
}

bool ReadFileBytesAt(const std::string& path, uint8_t* buffer, size_t count, uint64_t position) {
  Fd fd(path);
  return fd.ok() && ReadAt(fd.get(), buffer, count, position);
}

std::optional<PackLayout> ReadPackLayout(const std::string& archivePath) {
  Fd fd(archivePath);
  if (!fd.ok()) return std::nullopt;
  const uint64_t size = fd.size();
  PackLayout layout;
  // Each leading block is its payload plus the 4-byte length word; the
  // payload holds at least the k words before that word.
  auto next = [&](uint64_t position, int k) -> std::optional<uint64_t> {
    // Returns where the block at `position` ends, which is where the next one starts: a first
    // block with a payload of 1000 bytes puts the second at 1004.
    const auto word = ReadWordAt(fd.get(), position + 4ull * k);
    if (!word) return std::nullopt;
    const uint64_t length = *word & ~kBlockPackedFlag;
    if (length < 4ull * k) return std::nullopt;
    const uint64_t end = position + length + 4;
    // The layout stores 32-bit positions; this limit makes the casts below lossless.
    if (end > size || end > 0xFFFFFFFFull) return std::nullopt;
    return end;
  };
  const auto a = next(0, kSplashBlockWords);
  if (!a) return std::nullopt;
  const auto b = next(*a, kConfigBlockWords);
  if (!b) return std::nullopt;
  const auto c = next(*b, kDissolveBlockWords);
  if (!c) return std::nullopt;
  const auto h = ReadWordAt(fd.get(), *c);
  // The pointer is accepted only if a whole header fits into the file behind it.
  if (!h || uint64_t{*h} + kPackHeaderSize > size) return std::nullopt;
  layout.configBlock = static_cast<uint32_t>(*a);
  layout.dissolveBlock = static_cast<uint32_t>(*b);
  layout.headerPointer = static_cast<uint32_t>(*c);
  layout.header = *h;
  return layout;
}

std::optional<PackHeader> ReadPackHeader(const std::string& archivePath, const FormatKeys& keys, PackLayout* layout) {
  const auto found = ReadPackLayout(archivePath);
  if (!found) return std::nullopt;
  std::array<uint8_t, kPackHeaderSize> stored;
  if (!ReadFileBytesAt(archivePath, stored.data(), stored.size(), found->header)) return std::nullopt;
  auto header = DecodePackHeader(stored, keys);
  // *layout is written only on success; after a failure it keeps its old contents.
  if (header && layout) *layout = *found;
  return header;
}

std::optional<PackBlock> ReadPackBlock(const std::string& archivePath, int k, uint64_t position) {
  Fd fd(archivePath);
  if (!fd.ok()) return std::nullopt;
  return ReadBlock(fd.get(), fd.size(), k, position);
}

std::optional<PackDirectory> ReadPackDirectory(const std::string& archivePath, const FormatKeys& keys) {
  const auto header = ReadPackHeader(archivePath, keys);
  if (!header) return std::nullopt;
  Fd fd(archivePath);
  if (!fd.ok()) return std::nullopt;
  const uint64_t size = fd.size();
  // The word at the directory position is the unpacked length; the block itself starts 4 bytes
  // later.
  const auto unpackedLength = ReadWordAt(fd.get(), header->directoryPosition);
  if (!unpackedLength) return std::nullopt;
  auto block = ReadBlock(fd.get(), size, kDirectoryBlockWords, uint64_t{header->directoryPosition} + 4);
  if (!block) return std::nullopt;
  std::vector<uint8_t> directory;
  if (block->packed()) {
    auto unpacked = Unpack(block->payload, *unpackedLength);
    if (!unpacked) return std::nullopt;
    directory = std::move(*unpacked);
  } else {
    if (block->payload.size() != *unpackedLength) return std::nullopt;
    directory = std::move(block->payload);
  }
  auto tables = ParsePackDirectory(directory, header->tableLength, size);
  if (!tables) return std::nullopt;
  PackDirectory out;
  out.tables = std::move(*tables);
  // Widened before the shift, so even 65535 fits in 32 bits; a stored 3 becomes 196608 bytes.
  for (int i = 0; i < 4; ++i) out.animationSizes[i] = uint32_t{header->animationSizes[i]} << 16;
  out.streamLineSize = uint32_t{header->streamLineSize} << 16;
  out.largestAlphaFade = header->largestAlphaFade;
  out.startupText = header->startupText;
  return out;
}

std::optional<std::vector<uint8_t>> ReadConfigBlock(const std::string& archivePath) {
  const auto layout = ReadPackLayout(archivePath);
  if (!layout) return std::nullopt;
  auto block = ReadPackBlock(archivePath, kConfigBlockWords, layout->configBlock);
  if (!block) return std::nullopt;
  // A packed block must unpack to exactly 4096 bytes, while a plain one may be longer and is cut.
  if (block->packed()) return Unpack(block->payload, 4096);
  if (block->payload.size() < 4096) return std::nullopt;
  block->payload.resize(4096);
  return std::move(block->payload);
}

std::optional<std::vector<uint8_t>> ReadDissolveBlock(const std::string& archivePath) {
  const auto layout = ReadPackLayout(archivePath);
  if (!layout) return std::nullopt;
  auto block = ReadPackBlock(archivePath, kDissolveBlockWords, layout->dissolveBlock);
  if (!block || block->payload.size() < 4) return std::nullopt;
  // The size word is plain even when the rest is packed, and it counts itself: 1028 announces 1024
  // bytes of table. Values below 4 would wrap in s - 4.
  const uint32_t s = LoadBE32(block->payload.data());
  if (s < 4) return std::nullopt;
  const std::span<const uint8_t> rest(block->payload.data() + 4, block->payload.size() - 4);
  if (block->packed()) return Unpack(rest, s - 4);
  if (rest.size() < s - 4) return std::nullopt;
  return std::vector<uint8_t>(rest.begin(), rest.begin() + (s - 4));
}

std::optional<SplashPicture> ReadSplashBlock(const std::string& archivePath) {
  auto block = ReadPackBlock(archivePath, kSplashBlockWords, 0);
  if (!block || block->payload.size() < 4) return std::nullopt;
  const uint32_t s = LoadBE32(block->payload.data());
  // The size word, width and height take 8 bytes. With fewer, the loads and begin() + 4 below
  // would run past the unpacked data; exactly 8 gives a picture with empty data.
  if (s < 8) return std::nullopt;
  std::vector<uint8_t> unpacked;  // the S - 4 bytes after the size word
  const std::span<const uint8_t> rest(block->payload.data() + 4, block->payload.size() - 4);
  if (block->packed()) {
    auto u = Unpack(rest, s - 4);
    if (!u) return std::nullopt;
    unpacked = std::move(*u);
  } else {
    if (rest.size() < s - 4) return std::nullopt;
    unpacked.assign(rest.begin(), rest.begin() + (s - 4));
  }
  SplashPicture out;
  out.width = LoadBE16(unpacked.data());
  out.height = LoadBE16(unpacked.data() + 2);
  out.data.assign(unpacked.begin() + 4, unpacked.end());
  return out;
}

// nullopt means that the file could not be opened or read; an empty file gives an empty string.
std::optional<std::string> ReadShortTextFile(const std::string& path) {
  Fd fd(path);
  if (!fd.ok()) return std::nullopt;
  char buffer[32] = {};
  const uint64_t size = fd.size();
  const size_t want = size < 31 ? static_cast<size_t>(size) : 31;
  if (!ReadAt(fd.get(), reinterpret_cast<uint8_t*>(buffer), want, 0)) return std::nullopt;
  // The cast matters where char is signed: bytes from 0x80 up, as in double-byte characters, would
  // be negative and end the text early.
  size_t n = 0;
  while (n < want && static_cast<uint8_t>(buffer[n]) >= 32) ++n;
  return std::string(buffer, n);
}

}  // namespace zuk
