/*
 * Pins how a packed version word becomes the Shift-JIS settings line, and which flag and version
 * pairs count as sufficient for a sound model.
 */
#include "audio/directx_version.h"

#include <gtest/gtest.h>

#include "audio/sound_buffer.h"

namespace zuk {
namespace {

// "DirectXバージョン：" and "以上インストール済み" around the version.
const std::string kHead = "DirectX\x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93\x81\x46";
const std::string kTail = "\x88\xc8\x8f\xe3\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5b\x83\x8b\x8d\xcf\x82\xdd";

TEST(DirectXVersion, TheSettingsLine) {
  // The word's hex digits are shown as they stand, so 0x1000 gives "10.0", not "16.0"; a low byte
  // of 11 keeps both digits, while 00 shrinks to a single 0.
  const struct {
    uint32_t word;
    const char* shown;
  } cases[] = {{0x0903, "9.03"}, {0x0900, "9.0"}, {0x0801, "8.01"}, {0x0611, "6.11"}, {0x0700, "7.0"},
               {0x0812, "8.12"}, {0x1000, "10.0"}};
  for (const auto& c : cases) EXPECT_EQ(DirectXVersionText(c.word), kHead + c.shown + kTail) << std::hex << c.word;
  // "DirectX：未インストール"
  EXPECT_EQ(DirectXVersionText(0), "DirectX\x81\x46\x96\xa2\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5b\x83\x8b");
}

TEST(DirectXVersion, TheDirectSound3Requirement) {
  // Only bit 1 of the flags asks for version 0x0300 or later: 0xFF with word 0 fails, but 0xFD,
  // which clears just that bit, passes.
  const struct {
    uint8_t flags;
    uint32_t word;
    bool passes;
  } cases[] = {{2, 0x02FF, false}, {2, 0x0300, true}, {0, 0, true}, {0xFF, 0, false}, {0xFD, 0, true}};
  for (const auto& c : cases) EXPECT_EQ(SoundModelSufficient(c.flags, c.word), c.passes) << int(c.flags);
  // The word is the same with and without a device.
  CDirectSound device;
  EXPECT_EQ(device.versionWord, 0x0903u);
  EXPECT_FALSE(device.InitSoundDevice(nullptr, 44100));
  EXPECT_EQ(device.versionWord, 0x0903u);
}

}  // namespace
}  // namespace zuk
