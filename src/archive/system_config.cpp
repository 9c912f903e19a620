/*
 * Moves the 4096-byte record between its file form and the struct in memory, and derives bounded
 * values from its fields. Loading copies the bytes, swaps the numbers, tests the mark and
 * unscrambles the key; storing swaps the numbers back and scrambles the key in a copy. Both
 * directions walk the same table of numeric fields, so a number missing from that table would stay
 * in file order in memory.
 */
#include "archive/system_config.h"

#include <cstring>

#include "base/byte_order.h"
#include "platform/files.h"

namespace zuk {

// A text may fill its field to the last byte and then has no NUL, so the search is bounded by
// `size`. The view points into the field and must not outlive it.
std::string_view ConfigText(const char* field, size_t size) {
  const void* nul = std::memchr(field, 0, size);
  return std::string_view(field, nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : size);
}

std::span<const uint8_t> ConfigKeyText(const SystemConfig& config) {
  size_t n = 0;
  while (n < sizeof config.keyText && config.keyText[n] != 0) ++n;
  return std::span<const uint8_t>(config.keyText, n);
}

size_t GameFontCount(const SystemConfig& config) {
  return config.fontCount < kMaxGameFonts ? config.fontCount : kMaxGameFonts;
}

// Worked steps: 262143 gives 16383 (a sixteenth), 262144 gives 32768 (an eighth), 1048576 gives
// 262144 (a quarter). The last quarter, for 1310723, is 327680, which equals the fixed value above
// it, so the result does not jump there.
uint32_t MessageLogDropSize(uint32_t logSize) {
  if (logSize > 1310723) return 327680;
  if (logSize <= 262143) return logSize / 16;
  if (logSize <= 1048575) return logSize / 8;
  return logSize / 4;
}

void UnscrambleConfigKey(uint8_t* field, const FormatKeys& keys) {
  for (size_t i = 0; i < 16 && field[i] != 0; ++i) field[i] ^= keys.configKeyText[i];
}

bool ConfigNamesSafe(const SystemConfig& c) {
  for (std::string_view folder : {ConfigText(c.folderKind1), ConfigText(c.folderKind2), ConfigText(c.folderKind3),
                                  ConfigText(c.folderKind5), ConfigText(c.folderKind6), ConfigText(c.folderKind7),
                                  ConfigText(c.saveSubfolder)})
    if (!files::IsSafeRelativePath(folder)) return false;
  return true;
}

bool ConfigBuffersBounded(const SystemConfig& c) {
  return c.messageLogSize <= kMaxConfigBufferSize && c.animationBufferSize <= kMaxConfigBufferSize;
}

namespace {

// The numeric fields of the record and their widths; everything else is bytes.
struct NumericField {
  size_t offset;
  int width;
};
constexpr NumericField kNumericFields[] = {
    {offsetof(SystemConfig, mark), 4},          {offsetof(SystemConfig, stageWidth), 2},
    {offsetof(SystemConfig, stageHeight), 2},   {offsetof(SystemConfig, thumbWidth), 2},
    {offsetof(SystemConfig, thumbHeight), 2},   {offsetof(SystemConfig, gameId), 4},
    {offsetof(SystemConfig, animationBufferSize), 4}, {offsetof(SystemConfig, messageLogSize), 4},
    {offsetof(SystemConfig, streamLineBufferSize), 4},
};

}  // namespace

void SwapConfigRecord(SystemConfig& config) {
  auto* bytes = reinterpret_cast<uint8_t*>(&config);
  for (const auto& f : kNumericFields) {
    uint8_t* p = bytes + f.offset;
    if (f.width == 4) {
      const uint32_t v = LoadBE32(p);
      std::memcpy(p, &v, 4);
    } else {
      const uint16_t v = LoadBE16(p);
      std::memcpy(p, &v, 2);
    }
  }
}

bool LoadConfigRecord(std::span<const uint8_t> bytes, SystemConfig& out, const FormatKeys& keys) {
  std::memset(&out, 0, sizeof out);
  if (bytes.size() != kSystemConfigSize) return false;
  SystemConfig record;
  std::memcpy(&record, bytes.data(), kSystemConfigSize);
  // Must come before the mark test, which compares in host order.
  SwapConfigRecord(record);
  if (record.mark != kSystemConfigMark) return false;
  UnscrambleConfigKey(record.keyText, keys);
  // The caller's record is filled at the very end, so both failure returns leave it as zeroed
  // above.
  out = record;
  return true;
}

std::array<uint8_t, kSystemConfigSize> StoreConfigRecord(const SystemConfig& config, const FormatKeys& keys) {
  std::array<uint8_t, kSystemConfigSize> out;
  std::memcpy(out.data(), &config, kSystemConfigSize);
  for (const auto& f : kNumericFields) {
    uint8_t* p = out.data() + f.offset;
    if (f.width == 4) {
      uint32_t v;
      std::memcpy(&v, p, 4);
      StoreBE32(p, v);
    } else {
      uint16_t v;
      std::memcpy(&v, p, 2);
      StoreBE16(p, v);
    }
  }
  UnscrambleConfigKey(out.data() + offsetof(SystemConfig, keyText), keys);
  return out;
}

}  // namespace zuk
