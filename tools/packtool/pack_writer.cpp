#include "packtool/pack_writer.h"

#include <algorithm>
#include <cstring>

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

std::optional<std::vector<uint8_t>> WritePackArchive(const PackWriterInput& in, const FormatKeys& keys,
                                                     std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::vector<uint8_t>> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (in.seed == 0) return fail("the header seed must not be 0");
  if (in.config.size() != 4096) return fail("Config.bin must be 4096 bytes");
  if (in.startupText.size() > 31) return fail("the start-up text is longer than 31 bytes");

  std::vector<uint8_t> out;
  // Block 0: S, width, height, picture data; packed after the S word.
  {
    std::vector<uint8_t> unpacked(8);
    StoreBE32(unpacked.data(), static_cast<uint32_t>(8 + in.splashData.size()));
    StoreBE16(unpacked.data() + 4, in.splashWidth);
    StoreBE16(unpacked.data() + 6, in.splashHeight);
    unpacked.insert(unpacked.end(), in.splashData.begin(), in.splashData.end());
    auto [payload, packed] = BlockPayload(unpacked, 4, kSplashBlockWords, in.packBlocks);
    if (!AppendBlock(out, payload, kSplashBlockWords, packed)) return fail("the start-up picture block is too short");
  }
  {
    auto [payload, packed] = BlockPayload(in.config, 0, kConfigBlockWords, in.packBlocks);
    if (!AppendBlock(out, payload, kConfigBlockWords, packed)) return fail("the Config.bin block is too short");
  }
  {
    std::vector<uint8_t> unpacked(4);
    StoreBE32(unpacked.data(), static_cast<uint32_t>(4 + in.dissolveTable.size()));
    unpacked.insert(unpacked.end(), in.dissolveTable.begin(), in.dissolveTable.end());
    auto [payload, packed] = BlockPayload(unpacked, 4, kDissolveBlockWords, in.packBlocks);
    if (!AppendBlock(out, payload, kDissolveBlockWords, packed))
      return fail("the dissolve-pattern table must be at least 4 bytes");
  }
  const size_t headerPointer = out.size();
  PutBE32(out, 0);  // the header's position, filled in at the end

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
      std::vector<uint8_t> stored;
      bool compressed = false;
      if (e.storage != EntryStorage::kPlain) {
        const auto stream = LzssEncode(e.data);
        if (e.storage == EntryStorage::kCompressed || stream.size() + 4 < e.data.size()) {
          stored = StoreCompressedEntry(stream, PackFillerPosition(static_cast<uint32_t>(i), k.scrambleBase),
                                        e.filler, keys);
          compressed = true;
        }
      }
      if (!compressed) stored = e.data;
      if (out.size() + stored.size() > 0xFFFFFFFFull) return fail("the archive would exceed 4 GiB");
      uint8_t entry[kPackDirEntrySize] = {};
      std::memcpy(entry, e.name.data(), e.name.size());
      StoreBE32(entry + 40, static_cast<uint32_t>(out.size()));
      StoreBE32(entry + 44, static_cast<uint32_t>(stored.size()));
      StoreBE32(entry + 48, compressed ? 1 : 0);
      StoreLE32(entry + 52, static_cast<uint32_t>(e.data.size()));
      table.insert(table.end(), entry, entry + kPackDirEntrySize);
      out.insert(out.end(), stored.begin(), stored.end());
    }
    tableLength[kind] = static_cast<uint32_t>(table.size());
    directory.insert(directory.end(), table.begin(), table.end());
  }

  // The directory: U, then a block with k = 8.
  const uint32_t directoryPosition = static_cast<uint32_t>(out.size());
  PutBE32(out, static_cast<uint32_t>(directory.size()));
  {
    auto [payload, packed] = BlockPayload(directory, 0, kDirectoryBlockWords, in.packBlocks);
    if (!AppendBlock(out, payload, kDirectoryBlockWords, packed))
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
  StoreBE32(out.data() + headerPointer, static_cast<uint32_t>(out.size()));
  out.insert(out.end(), h.begin(), h.end());
  return out;
}

}  // namespace zuk::tools
