// The assembler's file layout, read back byte by byte.
#include <gtest/gtest.h>

#include "base/byte_order.h"
#include "scriptasm/script_assembler.h"

namespace zuk::scriptasm {
namespace {

// Code starts at byte 20 of a version 1 file, right behind the header. A command opens with its
// own length and its opcode. Jump (12), Set (12) and EndPlay (8) make up the 32 bytes the header
// reports, so the name block follows at 20 + 32 = 52.
TEST(ScriptAssemblerTest, VersionOneHeaderLabelsAndLocalNames) {
  ScriptAssembler a;
  const int later = a.NewLabel();
  a.Jump(later);       // forward jump
  a.Set(Local(3), -2);
  a.Bind(later);
  a.EndPlay();
  a.SetLocalNames({"hp", "mp"});
  a.SetHeaderFlags(3);
  const std::vector<uint8_t> f = a.Finish();
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(std::string(f.begin(), f.begin() + 7), "--SCR--");
  EXPECT_EQ(f[7], 1);
  EXPECT_EQ(LoadBE32(&f[8]), 32u);  // 12 + 12 + 8
  EXPECT_EQ(LoadBE32(&f[12]), 2u);
  EXPECT_EQ(f[16], 3);
  const uint8_t* code = &f[20];
  EXPECT_EQ(code[0], 12);
  EXPECT_EQ(code[1], kOpJump);
  // Jump targets count from the start of the code: 12 + 12 = 24 is EndPlay, where the label was
  // bound.
  EXPECT_EQ(LoadBE32(code + 8), 24u);
  EXPECT_EQ(LoadBE16(code + 12 + 6), 0x6003);
  EXPECT_EQ(static_cast<int32_t>(LoadBE32(code + 12 + 8)), -2);
  EXPECT_EQ(LoadBE32(&f[52]), 6u);  // name block length
  EXPECT_EQ(std::string(f.begin() + 56, f.end()), std::string("hp\0mp\0", 6));
}

TEST(ScriptAssemblerTest, VersionTwoChainsNumberedMessages) {
  ScriptAssembler a;
  a.SetVersion2(9);
  a.Nop();
  a.NumberedMessage(100, "a", 1, {Imm(5)});
  a.NumberedMessage(101, "bc");
  const std::vector<uint8_t> f = a.Finish();
  EXPECT_EQ(f[7], 2);
  EXPECT_EQ(LoadBE32(&f[24]), 8u);  // the first message
  EXPECT_EQ(LoadBE32(&f[28]), 9u);
  const uint8_t* first = &f[48 + 8];
  EXPECT_EQ(first[0], 24);
  EXPECT_EQ(LoadBE32(first + 8), 100u);
  EXPECT_EQ(first[12], 1);
  // The link shares a 32-bit word with the byte before it, so it is 24 bits wide; 0xFFFFFF ends
  // the chain.
  const uint32_t next = (uint32_t{first[13]} << 16) | (first[14] << 8) | first[15];
  EXPECT_EQ(next, 8u + 24 + 2);  // behind the first command and its text
  EXPECT_EQ(first[21], 1);        // the value entry is immediate
  EXPECT_EQ(LoadBE16(first + 22), 5);
  const uint8_t* second = &f[48 + next];
  EXPECT_EQ((uint32_t{second[13]} << 16) | (second[14] << 8) | second[15], 0xFFFFFFu);
}

// The continued page gets no number and no place in the chain, so three messages use two numbers.
// The first link jumps over it: 20 + 4 bytes for the first command and its text, 8 + 2 for the
// continued one, giving 34.
TEST(ScriptAssemblerTest, NumberedModeWritesEachNewPageAsTheNextNumberedMessage) {
  ScriptAssembler a;
  a.SetVersion2(0);
  a.NumberMessages(true);
  a.Message(true, "n\nx");
  a.Message(false, "y", {}, true);  // continued: stays opcode 11
  a.Message(false, "z", {Imm(3)}, false, true);
  EXPECT_EQ(a.messageNumbers(), 2);
  const std::vector<uint8_t> f = a.Finish();
  const uint8_t* first = &f[48];
  EXPECT_EQ(first[1], 12);
  EXPECT_EQ(LoadBE32(first + 8), 0u);
  EXPECT_EQ(first[12], 1);  // the name line
  const uint8_t* continued = first + 20 + 4;
  EXPECT_EQ(continued[1], 11);
  EXPECT_EQ(LoadBE16(continued + 6) & 0x8000, 0x8000);
  const uint8_t* last = continued + 8 + 2;
  EXPECT_EQ(last[1], 12);
  EXPECT_EQ(LoadBE32(last + 8), 1u);
  EXPECT_EQ(last[12], 0x80);  // shown at once
  EXPECT_EQ(LoadBE16(last + 22), 3);
  const uint32_t link = (uint32_t{first[13]} << 16) | (first[14] << 8) | first[15];
  EXPECT_EQ(&f[48] + link, last);
}

// Finish still returns when a jump target is missing; the error shows in ok(), which has to be
// asked after Finish.
TEST(ScriptAssemblerTest, UnboundLabelIsReported) {
  ScriptAssembler a;
  a.Jump(a.NewLabel());
  a.Finish();
  EXPECT_FALSE(a.ok());
}

}  // namespace
}  // namespace zuk::scriptasm
