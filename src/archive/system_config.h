// The configuration record "Config.bin": 4096 bytes, big-endian numbers in
// the file, Shift-JIS texts NUL-terminated within their fields. In memory the
// numbers are in host order; every other byte is kept as read, so a record
// written back is byte-identical.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "archive/format_keys.h"

namespace zuk {

inline constexpr size_t kSystemConfigSize = 4096;
inline constexpr uint32_t kSystemConfigMark = 0x43737953;  // "CsyS"
// Font names fill the record from byte 2880 in 48-byte slots; no more fit.
inline constexpr size_t kMaxGameFonts = (kSystemConfigSize - 2880) / 48;

// One caption record of the sound-settings dialog.
struct SoundDialogCaption {
  char caption[24];
  uint8_t hide;
  uint8_t unused[7];
};
static_assert(sizeof(SoundDialogCaption) == 32);

struct SystemConfig {
  uint32_t mark;          // 0: "CsyS"
  uint16_t stageWidth;    // 4
  uint16_t stageHeight;   // 6
  uint8_t flags;          // 8: bit 0 CD audio, bit 1 DirectSound 3, bit 2 MMX, bit 3 system menu
  uint8_t unused9[111];
  char cdVolumeLabel[124];  // 120
  uint16_t thumbWidth;      // 244
  uint16_t thumbHeight;     // 246
  uint32_t gameId;          // 248
  uint8_t unused252[3];
  uint8_t saveSlotCount;    // 255
  char gameTitle[48];       // 256
  char shortName[48];       // 304
  char makerName[64];       // 352
  char folderKind3[32];     // 416
  char folderKind2[32];     // 448: pictures
  char folderKind1[32];     // 480: scripts
  uint8_t keyText[16];      // 512: stored scrambled, unscrambled on loading
  char folderKind5[32];     // 528: part animations
  char folderKind6[32];     // 560
  char folderKind7[32];     // 592: alpha-fade patterns, stream lines
  uint8_t unused624[144];
  uint8_t useIniFile;        // 768
  uint8_t noRomajiSettings;  // 769
  uint8_t unused770;
  uint8_t saveInDocuments;   // 771
  char saveSubfolder[252];   // 772
  SoundDialogCaption soundCaptions[8];  // 1024
  uint8_t unused1280[768];
  uint32_t animationBufferSize;  // 2048: 0 = sized from the files
  uint32_t messageLogSize;       // 2052
  int32_t streamLineBufferSize;  // 2056: -1 none, 0 or -2 from the files
  uint8_t unused2060[817];
  uint8_t fontExtractBits;  // 2877
  uint8_t ignoreFontFailure;  // 2878
  uint8_t fontCount;          // 2879
  char fontNames[kMaxGameFonts][48];  // 2880
  uint8_t unused4080[16];
};
static_assert(sizeof(SystemConfig) == kSystemConfigSize);
static_assert(offsetof(SystemConfig, cdVolumeLabel) == 120);
static_assert(offsetof(SystemConfig, thumbWidth) == 244);
static_assert(offsetof(SystemConfig, gameId) == 248);
static_assert(offsetof(SystemConfig, saveSlotCount) == 255);
static_assert(offsetof(SystemConfig, gameTitle) == 256);
static_assert(offsetof(SystemConfig, shortName) == 304);
static_assert(offsetof(SystemConfig, makerName) == 352);
static_assert(offsetof(SystemConfig, folderKind3) == 416);
static_assert(offsetof(SystemConfig, keyText) == 512);
static_assert(offsetof(SystemConfig, folderKind7) == 592);
static_assert(offsetof(SystemConfig, useIniFile) == 768);
static_assert(offsetof(SystemConfig, saveInDocuments) == 771);
static_assert(offsetof(SystemConfig, saveSubfolder) == 772);
static_assert(offsetof(SystemConfig, soundCaptions) == 1024);
static_assert(offsetof(SystemConfig, animationBufferSize) == 2048);
static_assert(offsetof(SystemConfig, streamLineBufferSize) == 2056);
static_assert(offsetof(SystemConfig, fontExtractBits) == 2877);
static_assert(offsetof(SystemConfig, fontNames) == 2880);

// A text field as a view up to its first NUL (or the whole field).
std::string_view ConfigText(const char* field, size_t size);
template <size_t N>
std::string_view ConfigText(const char (&field)[N]) {
  return ConfigText(field, N);
}

// The key text of key-XORed pictures: at most 16 bytes, up to the first NUL.
std::span<const uint8_t> ConfigKeyText(const SystemConfig& config);

// Number of font names to read: the count byte capped to what the record holds.
size_t GameFontCount(const SystemConfig& config);

// How much of the oldest message log is dropped at a time when the log of the
// given size is full.
uint32_t MessageLogDropSize(uint32_t logSize);

// XORs the key field with the format's key text, byte by byte, stopping at the
// first field byte that is 0 or after 16 bytes. Scrambling is the same call.
void UnscrambleConfigKey(uint8_t* field, const FormatKeys& keys);

// True when the folder names of the record stay below the folder they are
// taken from: the folders of the resource kinds (the movie folder among
// them) and the save subfolder are safe relative paths. File names made from
// the short name and the font names are checked where they are used.
bool ConfigNamesSafe(const SystemConfig& config);

// The largest message-log and part-animation buffer a record may ask for
// (both are allocated whole at start).
inline constexpr uint32_t kMaxConfigBufferSize = 64u << 20;

// True when the buffer sizes of the record are at most kMaxConfigBufferSize.
bool ConfigBuffersBounded(const SystemConfig& config);

// Converts the big-endian numbers of the record to host order.
void SwapConfigRecord(SystemConfig& config);

// Parses 4096 file bytes: numbers to host order, mark checked, key field
// unscrambled. False (record left zeroed) when the size or the mark is wrong.
bool LoadConfigRecord(std::span<const uint8_t> bytes, SystemConfig& out, const FormatKeys& keys);

// The file form of a record: numbers big-endian, key field scrambled.
std::array<uint8_t, kSystemConfigSize> StoreConfigRecord(const SystemConfig& config, const FormatKeys& keys);

}  // namespace zuk
