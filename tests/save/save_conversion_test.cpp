// Save files of earlier versions: the older "ZUKd" file and "ZUKe" files
// with other block sizes come out in the current layout, and a file that
// cannot be converted stays as it was.
#include <gtest/gtest.h>

#include <cstring>

#include "base/byte_order.h"
#include "save/save_conversion.h"
#include "save/save_messages.h"
#include "save_fixture.h"

namespace zuk::save::testing {
namespace {

// An old file: used bits, common data, `slots` slots of 2976 bytes whose
// bytes are their own offsets (low byte) plus the slot number.
std::vector<uint8_t> OldFile(uint8_t slots, uint32_t usedBits) {
  std::vector<uint8_t> f(kOldHeaderSize + slots * kOldSlotSize, 0);
  std::memcpy(f.data(), "ZUKd", 4);
  StoreLE32(&f[8], usedBits);
  StoreLE32(&f[16 + 4 * 5], 555);
  f[272] = slots;
  for (size_t i = 0; i < slots; ++i)
    for (size_t b = 0; b < kOldSlotSize; ++b) f[kOldHeaderSize + i * kOldSlotSize + b] = static_cast<uint8_t>(b + i);
  return f;
}

class SaveConversionTest : public SaveTest {};

TEST_F(SaveConversionTest, OldFilesGetTheCurrentLayoutAndTheGamesSlotCount) {
  std::array<uint8_t, kVariableNameTableSize> names{};
  names[0] = 0;
  names[1] = 2;  // 512 global slots
  names[8] = 'g';
  for (const uint8_t slots : {5, 2}) {
    SCOPED_TRACE(slots);
    const auto out = ConvertOldSaveFile(OldFile(3, 0b101), 0x12345678, slots, names);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), SlotOffset(slots));
    EXPECT_EQ(ClassifySaveFile(*out), SaveFileKind::Current);
    const auto h = ParseSaveFileHeader(*out);
    EXPECT_EQ(h->gameId, 0x12345678u);
    EXPECT_EQ(h->usedSlotBits, 0b101u);
    EXPECT_EQ(h->commonData[5], 555);
    EXPECT_EQ(h->slotCount, slots);
    for (size_t i = 0; i < slots; ++i) {
      const uint8_t* st = out->data() + SlotOffset(i);
      const bool carried = i < 3;
      // The date, the slot values, the script part and the globals, locals.
      const std::pair<size_t, size_t> probes[] = {{0, 0}, {40, 8}, {380, 72}, {1108, 672}, {1075, 767}, {1203, 767},
                                                  {3284, 2720}, {3539, 2975}};
      for (const auto& [to, from] : probes)
        EXPECT_EQ(st[to], carried ? static_cast<uint8_t>(from + i) : 0) << i << " " << to;
      EXPECT_EQ(st[8], 0) << i;  // the slot text was not in the old slot
      EXPECT_EQ(st[kScenarioStateSize + 8], 'g') << i;
      const uint8_t* strings = st + kScenarioStateSize + kVariableNameTableSize;
      EXPECT_TRUE(std::all_of(strings, strings + kStringBlocksSize, [](uint8_t b) { return b == 0; })) << i;
    }
  }
  // Cut inside its slots or its header: nothing.
  auto cut = OldFile(3, 1);
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(ConvertOldSaveFile(cut, 1, 5, names));
  cut.resize(100);
  EXPECT_FALSE(ConvertOldSaveFile(cut, 1, 5, names));
}

TEST_F(SaveConversionTest, OpeningAnOldFileConvertsItAndItsSlotsLoad) {
  config = TestConfig(4);
  auto old = OldFile(2, 0b10);
  // Slot 1: global 3 = 77 (old offset 672 + 12) and a return depth of 0.
  std::fill(old.begin() + kOldHeaderSize + kOldSlotSize, old.end(), 0);
  StoreLE32(&old[kOldHeaderSize + kOldSlotSize + 672 + 12], 77);
  Write(datPath(), old);
  EXPECT_EQ(saves->OpenSaveData(), 0b10);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(ClassifySaveFile(Read(datPath())), SaveFileKind::Current);
  ASSERT_TRUE(saves->ReadSlotData(1));
  EXPECT_EQ(script->globals()[3], 77);
  // The error slot makes the file grow by its one slot.
  ASSERT_TRUE(saves->SaveSlot(0, true));
  EXPECT_EQ(Read(datPath()).size(), FullSaveFileSize(4));
}

TEST_F(SaveConversionTest, OtherBlockSizesAreReLaid) {
  ASSERT_TRUE(saves->CreateSaveFile(folder.path()));
  script->globals()[2] = 9;
  script->SetStringVariable(1, "kept");
  ASSERT_TRUE(saves->SaveSlot(1, false));
  const std::vector<uint8_t> current = Read(datPath());

  // A file whose states were 3600 bytes and whose strings were 1024 bytes.
  constexpr uint16_t kState = 3600;
  constexpr uint32_t kStrings = 1024;
  std::vector<uint8_t> small(current.begin(), current.begin() + kSaveHeaderSize);
  StoreLE16(&small[274], kState);
  StoreLE32(&small[276], kState + kStrings);
  for (size_t i = 0; i < 4; ++i) {
    const uint8_t* slot = current.data() + SlotOffset(i);
    small.insert(small.end(), slot, slot + kState);
    small.insert(small.end(), slot + kScenarioStateSize, slot + kScenarioStateSize + kVariableNameTableSize);
    const uint8_t* strings = slot + kScenarioStateSize + kVariableNameTableSize;
    small.insert(small.end(), strings, strings + kStrings);
  }
  Write(datPath(), small);
  EXPECT_EQ(saves->OpenSaveData(), 0b10);
  EXPECT_TRUE(host.boxes.empty());
  const std::vector<uint8_t> relaid = Read(datPath());
  ASSERT_EQ(relaid.size(), SlotOffset(4));
  EXPECT_EQ(ClassifySaveFile(relaid), SaveFileKind::Current);
  // The first 3600 state bytes and the first string block came over; the
  // slot key at 3664 did not, so the strings stay masked with it and read
  // back as garbage: only the state is compared.
  EXPECT_TRUE(std::equal(relaid.begin() + SlotOffset(1), relaid.begin() + SlotOffset(1) + kState,
                         current.begin() + SlotOffset(1)));
  EXPECT_EQ(relaid[SlotOffset(1) + kSlotKeyOffset], 0);

  // Zero sizes: version 1 files are re-laid and become version 3; others
  // only get the sizes back.
  for (const uint8_t version : {1, 2}) {
    SCOPED_TRACE(version);
    std::vector<uint8_t> zero = current;
    StoreLE16(&zero[272], 0);
    StoreLE16(&zero[274], 0);
    StoreLE32(&zero[276], 0);
    zero[460] = version;
    const auto out = RelayoutSaveFile(zero, 4);
    ASSERT_TRUE(out);
    EXPECT_EQ((*out)[460], version == 1 ? 3 : 2);
    EXPECT_EQ(ClassifySaveFile(*out), SaveFileKind::Current);
    EXPECT_EQ(out->size(), version == 1 ? SlotOffset(4) : current.size());
  }
}

}  // namespace
}  // namespace zuk::save::testing
