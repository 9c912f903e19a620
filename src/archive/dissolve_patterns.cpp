/*
 * Builds the table of transition patterns from loose files or from one archive block, and
 * generates the four patterns held in code. Both builders end in Append, which checks a
 * little-endian pattern and adds its bytes to a shared buffer; one bad pattern drops the whole
 * table, so a caller gets all or nothing. Three of the generators give each pixel a threshold and
 * keep the first picture there while the stage number is below it; the shutter tests a moving band
 * instead.
 */
#include "archive/dissolve_patterns.h"

#include <cstring>

#include "archive/picture.h"
#include "base/byte_order.h"

namespace zuk {
namespace {

using L = DissolvePatternLayout;

std::optional<DissolvePatternTable> Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return std::nullopt;
}

// A built-in one-bit pattern of 32 stages whose pixel (r, c) keeps the first
// picture at stage s exactly when keep(s, r, c).
template <typename Keep>
std::vector<uint8_t> BuiltInPattern(const char* name, std::span<const uint8_t> displayName, uint8_t rows,
                                    uint8_t bytesPerRow, Keep keep) {
  // This header serves only to compute the size: 32 stages of 32 rows of 4 bytes need 80 + 4096 =
  // 4176 bytes. The real header bytes are written below, and those not written stay zero.
  DissolvePatternHeader h;
  h.flags = kDissolveBuiltInFlag;
  h.tileRows = rows;
  h.bytesPerRow = bytesPerRow;
  h.stages = kBuiltInPatternStages;
  std::vector<uint8_t> out(h.byteSize(), 0);
  out[L::kFormat] = kDissolveFormat;
  out[L::kMaskKind] = 0;
  out[L::kFlags] = kDissolveBuiltInFlag;
  std::memcpy(&out[L::kDisplayName], displayName.data(), displayName.size());
  // strlen leaves out the NUL and the zero fill supplies it, so a name has to stay under 32 bytes
  // to remain terminated.
  std::memcpy(&out[L::kName], name, std::strlen(name));
  out[L::kTileRows] = rows;
  out[L::kBytesPerRow] = bytesPerRow;
  StoreLE16(&out[L::kStages], static_cast<uint16_t>(kBuiltInPatternStages));
  const unsigned columns = 8u * bytesPerRow;
  // Stages follow one another, each as packed rows with bit 7 leftmost. With 16 rows of 2 bytes,
  // stage 1, row 2, column 9 lands in byte 80 + (16 + 2) * 2 + 1 = 117, bit 0x40.
  for (unsigned s = 0; s < kBuiltInPatternStages; ++s)
    for (unsigned r = 0; r < rows; ++r)
      for (unsigned c = 0; c < columns; ++c)
        if (keep(s, r, c)) out[kDissolveHeaderSize + (s * rows + r) * bytesPerRow + c / 8] |= 0x80 >> (c % 8);
  return out;
}

// A small fixed generator: the scattered orders are a data choice and must
// come out the same on every build.
struct XorShift32 {
  // Must not be zero, since the shifts and XORs would then yield zero for ever. Changing a seed
  // changes the bytes of the pattern drawn from it.
  uint32_t state;
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

// The stage at which each pixel leaves, 0 to 31. Pixels holding 0 are gone at stage 0 already, and
// stage 31 keeps none because no entry exceeds 31.
constexpr uint8_t kDither[8][8] = {
    {0, 22, 6, 28, 1, 23, 7, 29},  {16, 8, 26, 12, 17, 9, 27, 13}, {4, 24, 2, 30, 5, 25, 3, 31},
    {20, 10, 18, 14, 21, 11, 19, 15}, {1, 23, 7, 29, 0, 22, 6, 28},  {17, 9, 27, 13, 16, 8, 26, 12},
    {5, 25, 3, 31, 4, 24, 2, 30},  {21, 11, 19, 15, 20, 10, 18, 14}};

// Display names in Shift-JIS.
constexpr uint8_t kNameDissolve[] = {0x8D, 0xBB, 0x97, 0x92};
constexpr uint8_t kNameDither[] = {0x83, 0x66, 0x83, 0x42, 0x83, 0x55, 0x81, 0x5B};
constexpr uint8_t kNameShutter[] = {0x83, 0x56, 0x83, 0x83, 0x83, 0x62, 0x83, 0x5E, 0x81, 0x5B};
constexpr uint8_t kNameScan[] = {0x83, 0x58, 0x83, 0x4C, 0x83, 0x83, 0x83, 0x93};

}  // namespace

// The stage count is the only number wider than a byte, so bigEndian affects nothing else.
std::optional<DissolvePatternHeader> ParseDissolvePattern(std::span<const uint8_t> bytes, bool bigEndian) {
  if (bytes.size() < kDissolveHeaderSize) return std::nullopt;
  DissolvePatternHeader h;
  h.format = bytes[L::kFormat];
  h.maskKind = bytes[L::kMaskKind];
  h.flags = bytes[L::kFlags];
  std::memcpy(h.displayName.data(), &bytes[L::kDisplayName], kDissolveNameSize);
  std::memcpy(h.name.data(), &bytes[L::kName], kDissolveNameSize);
  h.tileRows = bytes[L::kTileRows];
  h.bytesPerRow = bytes[L::kBytesPerRow];
  h.stages = bigEndian ? LoadBE16(&bytes[L::kStages]) : LoadLE16(&bytes[L::kStages]);
  if (h.stages == 0 || h.tileRows == 0 || h.bytesPerRow == 0) return std::nullopt;
  // Runs after the zero checks and guarantees that every stage row lies inside the bytes, which
  // stageRow relies on.
  if (h.byteSize() > bytes.size()) return std::nullopt;
  return h;
}

bool DissolvePatternTable::Append(std::span<const uint8_t> pdat) {
  std::optional<DissolvePatternHeader> h = ParseDissolvePattern(pdat, false);
  if (!h) return false;
  // The offset is the buffer's size before the insertion, so the entry has to be recorded first.
  // The size includes any trailing bytes of the file.
  entries_.push_back(Entry{storage_.size(), pdat.size(), *h});
  storage_.insert(storage_.end(), pdat.begin(), pdat.end());
  return true;
}

// Headers need no comparison because Append parses them from the stored bytes. Offsets and sizes
// do, since equal buffers could be divided differently between patterns.
bool DissolvePatternTable::operator==(const DissolvePatternTable& other) const {
  if (storage_ != other.storage_ || entries_.size() != other.entries_.size()) return false;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].offset != other.entries_[i].offset || entries_[i].size != other.entries_[i].size) return false;
  return true;
}

std::vector<uint8_t> BuiltInDissolvePattern(uint32_t index) {
  switch (index) {
    case 0: {
      // Scattered: a fixed shuffle of the 1024 pixels, about 33 leaving at
      // each stage; stage 0 is whole.
      std::array<uint16_t, 1024> order;
      for (uint16_t i = 0; i < 1024; ++i) order[i] = i;
      XorShift32 rng{0x2545F491u};
      // Fisher-Yates from the end: position i swaps with one of 0 to i, itself included, so the
      // result stays a permutation and every pixel gets exactly one rank.
      for (size_t i = order.size() - 1; i > 0; --i) std::swap(order[i], order[rng.next() % (i + 1)]);
      std::array<uint8_t, 1024> threshold;
      // Ranks 0 to 1023 map to thresholds 1 to 31: rank 33 gives 1 + 1023 / 1024 = 1, rank 34
      // gives 2. No pixel is left at stage 31.
      for (unsigned rank = 0; rank < 1024; ++rank) threshold[order[rank]] = static_cast<uint8_t>(1 + rank * 31 / 1024);
      return BuiltInPattern("Dissolve", kNameDissolve, 32, 4,
                            [&](unsigned s, unsigned r, unsigned c) { return s < threshold[r * 32 + c]; });
    }
    case 1:
      return BuiltInPattern("DitherDissolve", kNameDither, 8, 1,
                            [](unsigned s, unsigned r, unsigned c) { return s < kDither[r][c]; });
    case 2:
      // A diagonal band (r + c constant runs from upper right to lower left)
      // that moves down two rows a stage while it narrows from 11 pixels.
      return BuiltInPattern("ShutterDissolve", kNameShutter, 16, 2, [](unsigned s, unsigned r, unsigned c) {
        // Rounds up, so the band is 11 wide at stage 0, still 1 at stage 30 and 0 at stage 31.
        unsigned width = (11 * (kBuiltInPatternStages - 1 - s) + 30) / 31;
        // Adding 32 keeps the unsigned sum from dropping below zero. At stage 3 the band starts
        // where r + c is 6, modulo 16.
        return (r + c + 32 - (2 * s) % 16) % 16 < width;
      });
    case 3: {
      // Pairs of rows from the top: pair p starts to go at stage p and its
      // pixels leave in a scattered order over the next 16 stages.
      std::array<uint8_t, 1024> threshold;
      XorShift32 rng{0x9E3779B9u};
      for (unsigned r = 0; r < 32; ++r)
        for (unsigned c = 0; c < 32; ++c) threshold[r * 32 + c] = static_cast<uint8_t>(r / 2 + 1 + rng.next() % 16);
      return BuiltInPattern("ScanDissolve", kNameScan, 32, 4,
                            [&](unsigned s, unsigned r, unsigned c) { return s < threshold[r * 32 + c]; });
    }
    default:
      return {};
  }
}

std::optional<std::vector<std::string>> ParseDissNames(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return std::nullopt;
  uint32_t n = LoadBE32(bytes.data());
  // Dividing the space that is left avoids the overflow that multiplying an untested count by 32
  // could cause.
  if (n > (bytes.size() - 4) / kDissolveNameSize) return std::nullopt;
  std::vector<std::string> names;
  names.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const char* at = reinterpret_cast<const char*>(bytes.data() + 4 + i * kDissolveNameSize);
    // A name that fills all 32 bytes has no NUL, hence the bounded length.
    names.emplace_back(at, strnlen(at, kDissolveNameSize));
  }
  return names;
}

std::optional<DissolvePatternTable> BuildDissolveTableFromLoose(std::span<const uint8_t> dissNames,
                                                                const PatternFileReader& readPattern,
                                                                std::string* error) {
  std::optional<std::vector<std::string>> names = ParseDissNames(dissNames);
  if (!names) return Fail(error, "\"dissNames.tbl\" is malformed");
  DissolvePatternTable table;
  for (uint32_t i = 0; i < kBuiltInPatternCount; ++i) table.Append(BuiltInDissolvePattern(i));
  // The first four names are skipped unread, as their slots already hold the built-in patterns;
  // name i therefore becomes table index i.
  for (size_t i = kBuiltInPatternCount; i < names->size(); ++i) {
    std::string file = ReplaceExtension((*names)[i], ".pdat");
    std::optional<std::vector<uint8_t>> bytes = readPattern(file);
    if (!bytes || bytes->empty()) return Fail(error, "pattern file missing: " + file);
    std::vector<uint8_t> pattern = std::move(*bytes);
    // Loaded patterns are never built-in, whatever the file says.
    if (pattern.size() > L::kFlags) pattern[L::kFlags] &= static_cast<uint8_t>(~kDissolveBuiltInFlag);
    if (!table.Append(pattern)) return Fail(error, "pattern file malformed: " + file);
  }
  return table;
}

std::optional<DissolvePatternTable> BuildDissolveTableFromBlock(std::span<const uint8_t> block, std::string* error) {
  if (block.size() < 4) return Fail(error, "pattern block too short");
  uint32_t n = LoadBE32(block.data());
  if (n > (block.size() - 4) / 8) return Fail(error, "pattern block count does not fit");
  const size_t directoryEnd = 4 + size_t{n} * 8;
  // No built-in patterns are added here, unlike for loose files: the block's entries fill the
  // table from index 0.
  DissolvePatternTable table;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t size = LoadBE32(&block[4 + 8 * i]);
    uint32_t offset = LoadBE32(&block[8 + 8 * i]);
    // The offset is tested before the subtraction, which would otherwise wrap round. A pattern may
    // not overlap the count or the directory.
    if (offset < directoryEnd || offset > block.size() || size > block.size() - offset)
      return Fail(error, "pattern " + std::to_string(i) + " lies outside the block");
    std::vector<uint8_t> pattern(block.begin() + offset, block.begin() + offset + size);
    if (!ParseDissolvePattern(pattern, true))
      return Fail(error, "pattern " + std::to_string(i) + " does not fit its entry");
    // Keep every pattern in the ".pdat" order so both sources give the same table.
    StoreLE16(&pattern[L::kStages], LoadBE16(&pattern[L::kStages]));
    // Cannot fail: the same bytes have just passed the check with the same stage count.
    table.Append(pattern);
  }
  return table;
}

}  // namespace zuk
