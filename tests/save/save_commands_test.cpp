/*
 * Builds raw save commands byte by byte, passes them to SaveCommands and checks the return code,
 * the script's variables, the message boxes and the save file. SaveCommands and SaveData share one
 * script, so a value set by a command can be followed into a saved slot and back. The last fixture
 * repeats the set-up with 40 slots to reach the limits of the 32-bit used-slot word.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "base/byte_order.h"
#include "save/save_commands.h"
#include "save/save_messages.h"
#include "save_fixture.h"

namespace zuk::save::testing {
namespace {

// A command in a padded buffer, as the interpreter hands it over.
struct Command {
  std::array<uint8_t, 256> bytes{};
  // The opcode is the first argument, but byte 0 holds the length. Operands are big-endian, and
  // bytes left unset stay zero.
  Command(uint8_t opcode, uint8_t length) {
    bytes[0] = length;
    bytes[1] = opcode;
  }
  Command& At(size_t offset, uint8_t v) {
    bytes[offset] = v;
    return *this;
  }
  Command& Be16(size_t offset, uint16_t v) {
    StoreBE16(&bytes[offset], v);
    return *this;
  }
  Command& Be32(size_t offset, uint32_t v) {
    StoreBE32(&bytes[offset], v);
    return *this;
  }
};

class SaveCommandsTest : public SaveTest {
 protected:
  std::unique_ptr<SaveCommands> commands;
  void SetUp() override {
    SaveTest::SetUp();
    ASSERT_TRUE(saves->CreateSaveFile(folder.path()));
    saves->InitSaveSlots();
    commands = std::make_unique<SaveCommands>(*script, *saves);
  }
  int32_t Slot(const Command& c) { return commands->SlotCommand(c.bytes.data()); }
  int32_t Values(const Command& c) { return commands->SlotValuesCommand(c.bytes.data()); }
  // Slot -1 becomes 0xFFFF and asks for the running clock; 0 to 3 ask for a slot's stored time.
  // The global numbered at byte 10 receives the seconds.
  static Command PlayTime(int16_t slot, uint16_t variable) {
    return Command(132, 12).At(5, 146).At(6, 1).Be16(8, static_cast<uint16_t>(slot)).Be16(10, variable);
  }
};

TEST_F(SaveCommandsTest, PlayTimeClockCountsOnlyThePlayedTime) {
  host.now = 1000;
  EXPECT_EQ(Slot(Command(132, 8).At(5, 147).At(7, 0)), 0);
  host.now = 3500;
  // From 1000 to 3500 is 2500 ms, which counts as 2 whole seconds.
  EXPECT_EQ(Slot(PlayTime(-1, 5)), 0);
  EXPECT_EQ(script->globals()[5], 2);
  EXPECT_EQ(Slot(Command(132, 8).At(5, 147).At(7, 1)), 0);  // remember
  host.now = 60000;
  EXPECT_EQ(Slot(Command(132, 8).At(5, 147).At(7, 2)), 0);  // restore: the minute between is not played
  host.now = 60600;
  EXPECT_EQ(Slot(PlayTime(-1, 5)), 0);
  EXPECT_EQ(script->globals()[5], 2 + 57);
  EXPECT_EQ(Slot(Command(132, 8).At(5, 147).At(7, 3)), 3);
  EXPECT_EQ(host.boxes.back(), kMsgBadOperation);

  // A save stores the seconds; the slot's play time reads them back.
  saves->clock().Reset(0);
  host.now = 42000;
  ASSERT_TRUE(saves->SaveSlot(1, false));
  EXPECT_EQ(Slot(PlayTime(1, 6)), 0);
  EXPECT_EQ(script->globals()[6], 42);
  // -2 is the first number below the clock's -1, and 4 is the first past slots 0 to 3.
  for (int16_t bad : {-2, 4}) {
    host.boxes.clear();
    EXPECT_EQ(Slot(PlayTime(bad, 6)), 3) << bad;
    EXPECT_EQ(host.boxes, std::vector<std::string>{kMsgNoSuchSlot}) << bad;
  }
}

TEST_F(SaveCommandsTest, SlotSummaryAndTextReachTheVariables) {
  Command text(132, 8 + 40);
  text.At(5, 141);
  std::memcpy(&text.bytes[8], "A rather long slot text of forty bytes..", 40);
  EXPECT_EQ(Slot(text), 0);
  EXPECT_STREQ(script->scenario().slotText, "A rather long slot text of fort");  // 31 bytes
  ASSERT_TRUE(saves->SaveSlot(2, false));
  EXPECT_EQ(saves->tables().text(2), "A rather long slot text of fort");  // 31 bytes

  Command summary(132, 24);
  summary.At(5, 140).At(6, 1).Be16(8, 2);
  // Six variable numbers, 20 to 25, follow each other from byte 12 and receive year, month, day,
  // hour, minute and second.
  for (int i = 0; i < 6; ++i) summary.Be16(12 + 2 * i, static_cast<uint16_t>(20 + i));
  EXPECT_EQ(Slot(summary), 0);
  const int32_t expected[6] = {2026, 12, 31, 13, 45, 7};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(script->globals()[20 + i], expected[i]) << i;

  // A slot never saved: the file is read again and gives zeros.
  saves->tables().Reset(4);
  summary.Be16(8, 3);
  EXPECT_EQ(Slot(summary), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(script->globals()[20 + i], 0) << i;
  summary.Be16(8, 4);
  EXPECT_EQ(Slot(summary), 3);
  for (uint8_t nothing : {142, 143}) EXPECT_EQ(Slot(Command(132, 8).At(5, nothing)), 0);
}

TEST_F(SaveCommandsTest, SlotValuesGoBothWays) {
  for (int v = 0; v < 8; ++v) script->scenario().slotValues[v] = 100 + v;
  script->globals()[9] = -7;
  // Three values: an immediate, a variable, an immediate.
  Command set(134, 20);
  // Byte 6 is the count, and bit i of byte 7 marks value i as immediate. With 0b101, value 1 comes
  // from global 9 and the others from their own four bytes; 0xFFFFFFFE is -2.
  set.At(6, 3).At(7, 0b101).Be32(8, 0xFFFFFFFEu).Be16(12, 9).Be32(16, 12345);
  EXPECT_EQ(Values(set), 0);
  const int32_t* values = script->scenario().slotValues;
  EXPECT_EQ(values[0], -2);
  EXPECT_EQ(values[1], -7);
  EXPECT_EQ(values[2], 12345);
  EXPECT_EQ(values[3], 103);
  ASSERT_TRUE(saves->SaveSlot(0, false));

  Command get(134, 28);
  // Bit 7 of byte 6 turns the command into a read from a slot. Variables 30 to 41 are named, but
  // only 30 to 37 are filled, so 38 keeps its 0.
  get.At(6, 0x80 | 12).At(7, 1).Be16(10, 0);  // a list longer than eight is cut
  for (int i = 0; i < 12; ++i) get.Be16(12 + 2 * i, static_cast<uint16_t>(30 + i));
  EXPECT_EQ(Values(get), 0);
  EXPECT_EQ(script->globals()[30], -2);
  EXPECT_EQ(script->globals()[37], 107);
  EXPECT_EQ(script->globals()[38], 0);
  get.Be16(10, 4);
  EXPECT_EQ(Values(get), 3);
}

// A game with more slots than the used-slot word tells apart.
class ManySlotsTest : public SaveCommandsTest {
 protected:
  void SetUp() override {
    // This must come before the base set-up, which builds SaveData from config and creates the
    // file.
    config = TestConfig(40);
    SaveCommandsTest::SetUp();
  }
};

TEST_F(ManySlotsTest, SlotNumbersOutsideThePlayerSlotsAreRefusedAndTheFileStaysAsItWas) {
  script->globals()[1] = 1234;
  ASSERT_TRUE(saves->SaveSlot(0, false));
  ASSERT_TRUE(saves->SaveSlot(30, false));
  const std::vector<uint8_t> before = Read(datPath());
  ASSERT_EQ(ParseSaveFileHeader(before)->usedSlotBits, 0x40000001u);
  script->globals()[1] = 5;
  // 31 would take the error slot's bit, 32 slot 0's, 255 lies past the
  // count, -1 (here from a variable) is no slot.
  for (const int slot : {31, 32, 255, -1}) {
    SCOPED_TRACE(slot);
    script->globals()[2] = slot;
    host.boxes.clear();
    // Byte 6 is 0 here, so byte 10 names global 2, which holds the slot number. A refused save
    // still returns 0; the box reports the failure.
    EXPECT_EQ(Slot(Command(132, 12).At(5, 136).Be16(10, 2)), 0);
    EXPECT_EQ(host.boxes, std::vector<std::string>{kMsgSaveFailed});
    // SaveSlot takes -1 as an in-memory save, so this shows that a script's -1 does not start one.
    EXPECT_EQ(script->params().memorySaveHeld, 0);
    host.boxes.clear();
    EXPECT_EQ(Slot(Command(132, 16).At(5, 135).Be16(10, 2)), 0);
    EXPECT_EQ(host.boxes, std::vector<std::string>{kMsgLoadFailed});
    EXPECT_EQ(script->globals()[1], 5);
    EXPECT_EQ(Read(datPath()), before);
  }
  // Only the error save writes the extra slot and its bit.
  ASSERT_TRUE(saves->SaveSlot(0, true));
  const std::vector<uint8_t> after = Read(datPath());
  EXPECT_EQ(ParseSaveFileHeader(after)->usedSlotBits, 0xC0000001u);
  EXPECT_EQ(0, std::memcmp(before.data() + SlotOffset(0), after.data() + SlotOffset(0), 40 * kSlotSize));
}

}  // namespace
}  // namespace zuk::save::testing
