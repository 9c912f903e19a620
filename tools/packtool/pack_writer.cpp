#include "packtool/pack_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "archive/lzss.h"
#include "base/byte_order.h"

namespace zuk::tools {

namespace {

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  const size_t at = out.size();
  out.resize(at + 4);
  StoreBE32(out.data() + at, v);
}

// A block: the payload with its length word inserted after k words.
bool AppendBlock(std::vector<uint8_t>& out, const std::vector<uint8_t>& payload, int k, bool packed) {
  const size_t head = 4 * static_cast<size_t>(k);
  if (payload.size() < head) return false;
  out.insert(out.end(), payload.begin(), payload.begin() + static_cast<long>(std::min(head, payload.size())));
  PutBE32(out, static_cast<uint32_t>(payload.size()) | (packed ? kBlockPackedFlag : 0));
  if (payload.size() > head) out.insert(out.end(), payload.begin() + static_cast<long>(head), payload.end());
  return true;
}

// Payload of a leading block whose first `plainWords` words stay plain
// before an LZSS stream of the rest. The payload must be at least k words
// long, so a packed form too short for that falls back to plain.
std::pair<std::vector<uint8_t>, bool> BlockPayload(const std::vector<uint8_t>& unpacked, size_t plainBytes, int k,
                                                   bool pack) {
  if (pack) {
    std::vector<uint8_t> payload(unpacked.begin(), unpacked.begin() + static_cast<long>(plainBytes));
    const auto stream = LzssEncode(std::span(unpacked).subspan(plainBytes));
    payload.insert(payload.end(), stream.begin(), stream.end());
    if (payload.size() >= 4 * static_cast<size_t>(k) && payload.size() < unpacked.size()) return {payload, true};
  }
  return {unpacked, false};
}

}  // namespace

std::vector<uint8_t> StoreCompressedEntry(const std::vector<uint8_t>& lzssStream, uint8_t fillerPosition,
                                          uint32_t filler, const FormatKeys& keys) {
  std::vector<uint8_t> stream = lzssStream;
  for (size_t i = 0; i < std::min<size_t>(16, stream.size()); ++i) stream[i] ^= keys.entryKey[i % 4];
  const size_t at = std::min<size_t>(4 * size_t{fillerPosition}, stream.size());
  uint8_t word[4];
  StoreBE32(word, filler);
  stream.insert(stream.begin() + static_cast<long>(at), word, word + 4);
  return stream;
}

namespace {

class MemoryOutput final : public PackOutput {
 public:
  std::vector<uint8_t> bytes;
  bool Write(std::span<const uint8_t> b) override {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return true;
  }
  uint64_t size() const override { return bytes.size(); }
  bool Overwrite(uint64_t at, std::span<const uint8_t> b) override {
    if (at > bytes.size() || b.size() > bytes.size() - at) return false;
    std::copy(b.begin(), b.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  }
  bool Truncate(uint64_t at) override {
    if (at > bytes.size()) return false;
    bytes.resize(static_cast<size_t>(at));
    return true;
  }
};

constexpr size_t kPiece = size_t{1} << 20;

// The entry's plain bytes handed over a piece at a time; false when the
// source cannot be read, has another size than recorded, or `take` stops.
bool ForEachPiece(const PackWriterEntry& e, const std::function<bool(std::span<const uint8_t>)>& take,
                  std::string* why) {
  if (e.sourcePath.empty()) return take(e.data);
  const int fd = open(e.sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = e.sourcePath + ": cannot be read";
    return false;
  }
  std::vector<uint8_t> piece(kPiece);
  uint64_t done = 0;
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = e.sourcePath + ": cannot be read";
      ok = false;
      break;
    }
    if (n == 0) break;
    done += static_cast<uint64_t>(n);
    if (done > e.sourceSize) break;
    if (!take(std::span<const uint8_t>(piece.data(), static_cast<size_t>(n)))) {
      ok = false;
      break;
    }
  }
  close(fd);
  if (ok && done != e.sourceSize) {
    *why = e.sourcePath + ": changed its size while it was packed";
    ok = false;
  }
  return ok;
}

// The stored form of a compressed entry as its stream comes: the first 16
// bytes XORed with the key, the filler word after the first N words (or
// after the whole of a shorter stream), the rest as it is.
class StoredEntryStream {
 public:
  StoredEntryStream(PackOutput& out, uint8_t fillerPosition, uint32_t filler, const FormatKeys& keys)
      : out_(out), fillerAt_(4 * size_t{fillerPosition}), keys_(keys) {
    StoreBE32(filler_, filler);
  }
  bool Add(const uint8_t* bytes, size_t n) {
    if (!headDone_) {
      const size_t take = std::min(n, HeadSize() - head_.size());
      head_.insert(head_.end(), bytes, bytes + take);
      bytes += take;
      n -= take;
      if (head_.size() == HeadSize() && !FlushHead()) return false;
    }
    return n == 0 || out_.Write(std::span<const uint8_t>(bytes, n));
  }
  bool Finish() { return headDone_ || FlushHead(); }

 private:
  // The bytes held back: the keyed ones and those before the filler word.
  size_t HeadSize() const { return std::max<size_t>(16, fillerAt_); }
  bool FlushHead() {
    headDone_ = true;
    for (size_t i = 0; i < std::min<size_t>(16, head_.size()); ++i) head_[i] ^= keys_.entryKey[i % 4];
    const size_t at = std::min(fillerAt_, head_.size());
    const std::span<const uint8_t> head(head_);
    return out_.Write(head.first(at)) && out_.Write(filler_) && out_.Write(head.subspan(at));
  }
  PackOutput& out_;
  size_t fillerAt_;
  const FormatKeys& keys_;
  std::vector<uint8_t> head_;
  uint8_t filler_[4];
  bool headDone_ = false;
};

// Writes one entry's stored bytes at the end of `out`: LZSS (through the
// streaming encoder) where the storage asks for it and, for kAuto, where it
// makes the entry smaller; plain otherwise.
bool WriteEntry(const PackWriterEntry& e, uint8_t fillerPosition, const FormatKeys& keys, PackOutput& out,
                bool* compressed, std::string* why) {
  const uint64_t start = out.size();
  const uint64_t plainSize = e.sourcePath.empty() ? e.data.size() : e.sourceSize;
  *compressed = false;
  if (e.storage != EntryStorage::kPlain) {
    StoredEntryStream stored(out, fillerPosition, e.filler, keys);
    const bool automatic = e.storage == EntryStorage::kAuto;
    bool failed = false, tooBig = false;
    uint64_t streamed = 0;
    LzssStreamEncoder encoder([&](const uint8_t* bytes, size_t n) {
      streamed += n;
      // kAuto packs only when the stream and its filler word stay below
      // the plain size: past that the encode stops.
      if (automatic && streamed + 4 >= plainSize) {
        tooBig = true;
        return false;
      }
      if (!stored.Add(bytes, n)) {
        failed = true;
        return false;
      }
      return true;
    });
    const bool read = ForEachPiece(e, [&](std::span<const uint8_t> piece) { return encoder.Feed(piece); }, why);
    if (failed || (!read && !tooBig)) return false;
    if (!tooBig) {
      const bool finished = encoder.Finish();
      if (failed) return false;
      if (finished && !(automatic && streamed + 4 >= plainSize)) {
        if (!stored.Finish()) return false;
        *compressed = true;
        return true;
      }
    }
    // Packing does not pay: the entry is stored plain instead.
    if (!out.Truncate(start)) return false;
  }
  return ForEachPiece(e, [&](std::span<const uint8_t> piece) { return out.Write(piece); }, why);
}

}  // namespace

bool WritePackArchive(const PackWriterInput& in, const FormatKeys& keys, PackOutput& out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (in.seed == 0) return fail("the header seed must not be 0");
  if (in.config.size() != 4096) return fail("Config.bin must be 4096 bytes");
  if (in.startupText.size() > 31) return fail("the start-up text is longer than 31 bytes");

  // The three leading blocks and the header's position word.
  std::vector<uint8_t> lead;
  // Block 0: S, width, height, picture data; packed after the S word.
  {
    std::vector<uint8_t> unpacked(8);
    StoreBE32(unpacked.data(), static_cast<uint32_t>(8 + in.splashData.size()));
    StoreBE16(unpacked.data() + 4, in.splashWidth);
    StoreBE16(unpacked.data() + 6, in.splashHeight);
    unpacked.insert(unpacked.end(), in.splashData.begin(), in.splashData.end());
    auto [payload, packed] = BlockPayload(unpacked, 4, kSplashBlockWords, in.packBlocks);
    if (!AppendBlock(lead, payload, kSplashBlockWords, packed)) return fail("the start-up picture block is too short");
  }
  {
    auto [payload, packed] = BlockPayload(in.config, 0, kConfigBlockWords, in.packBlocks);
    if (!AppendBlock(lead, payload, kConfigBlockWords, packed)) return fail("the Config.bin block is too short");
  }
  {
    std::vector<uint8_t> unpacked(4);
    StoreBE32(unpacked.data(), static_cast<uint32_t>(4 + in.dissolveTable.size()));
    unpacked.insert(unpacked.end(), in.dissolveTable.begin(), in.dissolveTable.end());
    auto [payload, packed] = BlockPayload(unpacked, 4, kDissolveBlockWords, in.packBlocks);
    if (!AppendBlock(lead, payload, kDissolveBlockWords, packed))
      return fail("the dissolve-pattern table must be at least 4 bytes");
  }
  const uint64_t headerPointer = out.size() + lead.size();
  PutBE32(lead, 0);  // the header's position, filled in at the end
  if (!out.Write(lead)) return fail("cannot write the archive");

  // Entry data, then the directory tables.
  std::array<uint32_t, kPackKinds> tableLength{};
  std::vector<uint8_t> directory;
  for (int kind = 0; kind < kPackKinds; ++kind) {
    const PackWriterKind& k = in.kinds[kind];
    if (!k.present) continue;
    std::vector<uint8_t> table(kPackDirTableHeaderSize);
    StoreBE16(table.data() + 6, k.word6);
    StoreBE32(table.data() + 8, k.scrambleBase);
    StoreBE32(table.data() + 12, static_cast<uint32_t>(k.entries.size()));
    for (size_t i = 0; i < k.entries.size(); ++i) {
      const PackWriterEntry& e = k.entries[i];
      if (e.name.empty() || e.name.size() >= kPackNameSize) return fail("entry name \"" + e.name + "\" must be 1 to 39 bytes");
      const uint64_t position = out.size();
      const uint64_t plainSize = e.sourcePath.empty() ? e.data.size() : e.sourceSize;
      if (position > 0xFFFFFFFFull || plainSize > 0xFFFFFFFFull) return fail("the archive would exceed 4 GiB");
      bool compressed = false;
      std::string why = "cannot write the archive";
      if (!WriteEntry(e, PackFillerPosition(static_cast<uint32_t>(i), k.scrambleBase), keys, out, &compressed, &why))
        return fail(why);
      const uint64_t storedSize = out.size() - position;
      if (out.size() > 0xFFFFFFFFull) return fail("the archive would exceed 4 GiB");
      uint8_t entry[kPackDirEntrySize] = {};
      std::memcpy(entry, e.name.data(), e.name.size());
      StoreBE32(entry + 40, static_cast<uint32_t>(position));
      StoreBE32(entry + 44, static_cast<uint32_t>(storedSize));
      StoreBE32(entry + 48, compressed ? 1 : 0);
      StoreLE32(entry + 52, static_cast<uint32_t>(plainSize));
      table.insert(table.end(), entry, entry + kPackDirEntrySize);
    }
    tableLength[kind] = static_cast<uint32_t>(table.size());
    directory.insert(directory.end(), table.begin(), table.end());
  }

  // The directory: U, then a block with k = 8.
  const uint32_t directoryPosition = static_cast<uint32_t>(out.size());
  std::vector<uint8_t> tail;
  PutBE32(tail, static_cast<uint32_t>(directory.size()));
  {
    auto [payload, packed] = BlockPayload(directory, 0, kDirectoryBlockWords, in.packBlocks);
    if (!AppendBlock(tail, payload, kDirectoryBlockWords, packed))
      return fail("the directory must be at least 32 bytes (two tables or one entry)");
  }

  // The header, masked.
  std::array<uint8_t, kPackHeaderSize> h{};
  StoreBE32(h.data(), in.seed);
  std::memcpy(h.data() + 4, in.checkInput.data(), 4);
  const int beKinds[] = {0, 1, 2, 3, 4};
  for (int kind : beKinds) StoreBE32(h.data() + 8 + 4 * kind, tableLength[kind]);
  StoreBE32(h.data() + 28, PackCheckWord(keys, LoadBE32(in.checkInput.data())));
  StoreBE32(h.data() + 32, directoryPosition);
  StoreBE32(h.data() + 36, tableLength[6]);
  StoreLE32(h.data() + 40, tableLength[5]);
  for (int i = 0; i < 4; ++i) StoreBE16(h.data() + 44 + 2 * i, in.animationSizes[i]);
  StoreLE32(h.data() + 52, tableLength[7]);
  StoreBE16(h.data() + 56, in.streamLineSize);
  StoreBE32(h.data() + 60, in.largestAlphaFade);
  StoreLE32(h.data() + 68, tableLength[8]);
  std::memcpy(h.data() + 72, in.startupText.data(), in.startupText.size());
  MaskPackHeader(h);
  const uint64_t headerPosition = out.size() + tail.size();
  if (headerPosition > 0xFFFFFFFFull) return fail("the archive would exceed 4 GiB");
  uint8_t word[4];
  StoreBE32(word, static_cast<uint32_t>(headerPosition));
  tail.insert(tail.end(), h.begin(), h.end());
  if (!out.Write(tail) || !out.Overwrite(headerPointer, word)) return fail("cannot write the archive");
  return true;
}

std::optional<std::vector<uint8_t>> WritePackArchive(const PackWriterInput& in, const FormatKeys& keys,
                                                     std::string* error) {
  MemoryOutput out;
  if (!WritePackArchive(in, keys, out, error)) return std::nullopt;
  return std::move(out.bytes);
}

}  // namespace zuk::tools
