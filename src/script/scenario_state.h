// What a saved game slot holds of the interpreter: the scenario state (the
// running scenario with its variables and the scene records of the other
// subsystems), the table of variable names, and the 64 string variables.
// The records are saved byte for byte; numbers are little-endian on disk and
// go through StoreScenarioState / LoadScenarioState, never through casts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zuk {

inline constexpr int kGlobalCount = 512;
inline constexpr int kLocalCount = 64;
inline constexpr int kReturnStackSize = 63;
inline constexpr int kScriptArgumentSlots = 5;
inline constexpr size_t kScenarioStateSize = 3668;
inline constexpr size_t kScenarioNameField = 212;  // up to channel 2's record
inline constexpr size_t kVariableNameTableSize = 18440;
inline constexpr size_t kVariableNameLength = 32;
inline constexpr size_t kStringBlockSize = 1024;
inline constexpr size_t kStringBlocksSize = 64 * kStringBlockSize;

// A file reference and a 32-byte name: a sound channel's scene record
// pieces, and the alpha-fade pattern's record.
struct ChannelFileRecord {
  uint8_t ref[4];
  char name[32];
};
static_assert(sizeof(ChannelFileRecord) == 36);

// The stream line's settings (saved with the game) and the reference of its
// file; the file's name lies apart, at 3630 (empty: none is loaded). Width
// and height are the destination's minimum size; x and y are signed.
struct StreamLineSettings {
  uint8_t running;    // 0: 1 while the strip runs
  uint8_t direction;  // 1
  uint16_t step;      // 2
  uint16_t x;         // 4
  uint16_t y;         // 6
  uint16_t width;     // 8
  uint16_t height;    // 10
  uint16_t interval;  // 12: 10 ms units
  uint16_t extra;     // 14
  uint16_t spare;     // 16
  uint8_t ref[4];     // 18: PackFileRef
};
static_assert(sizeof(StreamLineSettings) == 22);
static_assert(offsetof(StreamLineSettings, step) == 2);
static_assert(offsetof(StreamLineSettings, extra) == 14);
static_assert(offsetof(StreamLineSettings, ref) == 18);

struct ScenarioState {
  uint16_t saveYear;              // 0
  uint8_t saveMonth;              // 2
  uint8_t saveDay;                // 3
  uint8_t saveHour;               // 4
  uint8_t saveMinute;             // 5
  uint8_t saveSecond;             // 6
  uint8_t unused7;                // 7
  char slotText[32];              // 8
  int32_t slotValues[8];          // 40
  uint8_t scene72[28];            // 72
  uint32_t playSeconds;           // 100
  uint8_t faceplates01[90];       // 104: Faceplate reservations 0 and 1
  uint8_t scene194[6];            // 194
  int8_t channelAttenuation[8];   // 200: left and right of channels 1-4
  uint8_t scene208[24];           // 208
  ChannelFileRecord channel1;     // 232
  ChannelFileRecord channel3;     // 268
  ChannelFileRecord channel4;     // 304
  ChannelFileRecord alphaFade;    // 340: the loaded alpha-fade pattern
  uint8_t channel1Loop;           // 376
  uint8_t channel3Loop;           // 377
  uint8_t channel4Loop;           // 378
  uint8_t unused379;              // 379
  uint8_t scriptRef[4];           // 380: PackFileRef of the scenario script
  char scriptName[kScenarioNameField];  // 384
  ChannelFileRecord channel2;     // 596
  uint16_t cdTrack;               // 632
  uint8_t cdLoopMode;             // 634
  uint8_t channel2Loop;           // 635
  uint8_t scene636[4];            // 636
  int32_t resumeOffset;           // 640
  StreamLineSettings streamLine;  // 644
  uint8_t scene666[6];            // 666
  int32_t layoutValue;            // 672: message-window layout value - 10000
  uint8_t textSwitches[4];        // 676: 0xE005-0xE008
  int32_t clearedBySave;          // 680
  int32_t argumentCount;          // 684
  int32_t returnStack[kReturnStackSize];  // 688
  int32_t returnDepth;            // 940
  int32_t arguments[kScriptArgumentSlots];  // 944
  uint8_t scene964[144];          // 964
  int32_t globals[kGlobalCount];  // 1108
  uint8_t scene3156[128];         // 3156
  int32_t locals[kLocalCount];    // 3284
  uint8_t faceplates23[90];       // 3540: Faceplate reservations 2 and 3
  char streamLineName[32];        // 3630: the loaded stream line's file
  uint8_t scene3662[2];           // 3662
  int32_t slotKey;                // 3664
};
static_assert(sizeof(ScenarioState) == kScenarioStateSize);
static_assert(offsetof(ScenarioState, saveMonth) == 2);
static_assert(offsetof(ScenarioState, saveDay) == 3);
static_assert(offsetof(ScenarioState, saveHour) == 4);
static_assert(offsetof(ScenarioState, saveMinute) == 5);
static_assert(offsetof(ScenarioState, saveSecond) == 6);
static_assert(offsetof(ScenarioState, slotText) == 8);
static_assert(offsetof(ScenarioState, scene72) == 72);
static_assert(offsetof(ScenarioState, faceplates01) == 104);
static_assert(offsetof(ScenarioState, scene194) == 194);
static_assert(offsetof(ScenarioState, scene208) == 208);
static_assert(offsetof(ScenarioState, alphaFade) == 340);
static_assert(offsetof(ScenarioState, channel3Loop) == 377);
static_assert(offsetof(ScenarioState, channel4Loop) == 378);
static_assert(offsetof(ScenarioState, scene636) == 636);
static_assert(offsetof(ScenarioState, streamLine) == 644);
static_assert(offsetof(ScenarioState, scene666) == 666);
static_assert(offsetof(ScenarioState, scene964) == 964);
static_assert(offsetof(ScenarioState, scene3156) == 3156);
static_assert(offsetof(ScenarioState, faceplates23) == 3540);
static_assert(offsetof(ScenarioState, streamLineName) == 3630);
static_assert(offsetof(ScenarioState, scene3662) == 3662);
static_assert(offsetof(ScenarioState, slotValues) == 40);
static_assert(offsetof(ScenarioState, playSeconds) == 100);
static_assert(offsetof(ScenarioState, channelAttenuation) == 200);
static_assert(offsetof(ScenarioState, channel1) == 232);
static_assert(offsetof(ScenarioState, channel3) == 268);
static_assert(offsetof(ScenarioState, channel4) == 304);
static_assert(offsetof(ScenarioState, channel1Loop) == 376);
static_assert(offsetof(ScenarioState, scriptRef) == 380);
static_assert(offsetof(ScenarioState, scriptName) == 384);
static_assert(offsetof(ScenarioState, channel2) == 596);
static_assert(offsetof(ScenarioState, cdTrack) == 632);
static_assert(offsetof(ScenarioState, cdLoopMode) == 634);
static_assert(offsetof(ScenarioState, channel2Loop) == 635);
static_assert(offsetof(ScenarioState, resumeOffset) == 640);
static_assert(offsetof(ScenarioState, layoutValue) == 672);
static_assert(offsetof(ScenarioState, textSwitches) == 676);
static_assert(offsetof(ScenarioState, clearedBySave) == 680);
static_assert(offsetof(ScenarioState, argumentCount) == 684);
static_assert(offsetof(ScenarioState, returnStack) == 688);
static_assert(offsetof(ScenarioState, returnDepth) == 940);
static_assert(offsetof(ScenarioState, arguments) == 944);
static_assert(offsetof(ScenarioState, globals) == 1108);
static_assert(offsetof(ScenarioState, locals) == 3284);
static_assert(offsetof(ScenarioState, slotKey) == 3664);

// The file form: numbers little-endian, every other byte as held.
std::array<uint8_t, kScenarioStateSize> StoreScenarioState(const ScenarioState& state);
// The reverse. A stored return depth outside 0..63 is kept as read; the
// interpreter refuses it when it runs (see ZUKScript::ValidateRestoredState).
ScenarioState LoadScenarioState(std::span<const uint8_t, kScenarioStateSize> bytes);

struct VariableNameTable {
  uint16_t globalSlots;   // 0: 512
  uint16_t localSlots;    // 2: 64
  uint16_t globalNames;   // 4
  uint16_t localNames;    // 6
  char global[kGlobalCount][kVariableNameLength];  // 8
  char local[kLocalCount][kVariableNameLength];    // 16392
};
static_assert(sizeof(VariableNameTable) == kVariableNameTableSize);
static_assert(offsetof(VariableNameTable, localSlots) == 2);
static_assert(offsetof(VariableNameTable, globalNames) == 4);
static_assert(offsetof(VariableNameTable, localNames) == 6);
static_assert(offsetof(VariableNameTable, global) == 8);
static_assert(offsetof(VariableNameTable, local) == 16392);

std::array<uint8_t, kVariableNameTableSize> StoreVariableNameTable(const VariableNameTable& table);

// Reads a stored table of `bytes.size()` bytes (at most 18440) into `table`:
// an older layout with fewer global slots is widened (its local names move to
// their place and the missing globals are empty). False when too long or when
// its local slot count is above 64.
bool ParseVariableNameTable(std::span<const uint8_t> bytes, VariableNameTable& table);

// Clears the table and sets the slot counts 512 and 64.
void ClearVariableNameTable(VariableNameTable& table);
// Global names from the text of "valuetable.vtb": one per line, a line ends at
// the first byte below 32, empty lines are skipped; names are cut to 31 bytes
// and names past the 512th are dropped.
void ParseGlobalNames(std::span<const uint8_t> text, VariableNameTable& table);
// Local names from a script's local-name block (NUL-terminated names, one per
// local): at most `count` and at most 64, each cut to 31 bytes.
void ParseLocalNames(std::span<const uint8_t> block, uint32_t count, VariableNameTable& table);

// Moves saved values to the variables whose names match (ASCII case ignored):
// `saved` is the table stored with the slot, `current` the game's names now.
// Global i of the save goes to the first current global with its name; names
// without a match drop their values; a variable unnamed in both tables keeps
// its place. A table without names on either side (count 0) leaves every
// value where it is. The same for the 64 scenario locals.
void RemapVariables(const VariableNameTable& saved, const VariableNameTable& current,
                    std::span<int32_t, kGlobalCount> globals, std::span<int32_t, kLocalCount> locals);

// --- Saved string variables ----------------------------------------------
// Each pool word advances by this after use; the value is shared with every
// reader of saved string blocks, so it never changes.
inline constexpr uint32_t kStringMaskAddend = 7;

// Masks (or unmasks: the same call) `length / 4` little-endian words of a
// block with the pool of 64 words that a KnuthRandom generator seeded with
// `key` gives; a key of 0 leaves the block unmasked. Trailing bytes after the
// last whole word are not touched.
void MaskStringBlock(uint8_t* block, size_t length, int32_t key, uint32_t addend = kStringMaskAddend);

}  // namespace zuk
