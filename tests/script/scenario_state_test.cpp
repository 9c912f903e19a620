/*
 * Checks that a script's saved state survives a write and a read: the fixed byte layout, the
 * variable name table, the masked string blocks and the debug journal. Values are stored by
 * position, so after a load RemapVariables matches saved names with the current ones and moves the
 * values. Tests on the ScriptTest fixture drive the same steps through ZUKScript, whose name
 * table, globals and scenario are changed in place. The journal tests write real files to a
 * temporary folder and compare their bytes after closing.
 */
#include <unistd.h>

#include <cstring>

#include "base/byte_order.h"
#include "platform/files.h"
#include "script/journal.h"
#include "script/scenario_state.h"
#include "script_fixture.h"

namespace zuk::testing {
namespace {

using namespace scriptasm;

// Pins the stored form at chosen offsets, then loads and stores again to show that the remaining
// bytes survive too. High array indexes and multi-byte numbers make a wrong array length or byte
// order visible.
TEST(ScenarioStateLayout, GoldenBytes) {
  ScenarioState s;
  std::memset(&s, 0, sizeof s);
  s.saveYear = 2026;
  s.saveMonth = 12;
  s.saveSecond = 59;
  std::memcpy(s.slotText, "slot", 4);
  s.slotValues[7] = -2;
  s.playSeconds = 0x01020304;
  s.scriptRef[0] = 0xAA;
  s.scriptRef[3] = 1;
  std::memcpy(s.scriptName, "Main", 4);
  s.cdTrack = 0x0506;
  s.cdLoopMode = 2;
  s.resumeOffset = 0x1234;
  s.layoutValue = 125;
  s.argumentCount = 3;
  s.returnStack[62] = 77;
  s.returnDepth = 63;
  s.arguments[4] = -1;
  s.globals[511] = 0x0A0B0C0D;
  s.locals[0] = 9;
  s.slotKey = -40000;
  const auto bytes = StoreScenarioState(s);
  struct Expect {
    // Position in the stored bytes. Array entries are four bytes wide, so returnStack[62] lands at
    // 688 + 62 * 4 = 936 and returnDepth follows at 940.
    size_t offset;
    std::vector<uint8_t> bytes;
  } expects[] = {
      {0, {0xEA, 0x07, 12, 0, 0, 0, 59}},
      {8, {'s', 'l', 'o', 't', 0}},
      {68, {0xFE, 0xFF, 0xFF, 0xFF}},
      {100, {4, 3, 2, 1}},
      {380, {0xAA, 0, 0, 1, 'M', 'a', 'i', 'n', 0}},
      {632, {6, 5, 2}},
      {640, {0x34, 0x12, 0, 0}},
      {672, {125, 0, 0, 0}},
      {684, {3, 0, 0, 0}},
      {688 + 62 * 4, {77, 0, 0, 0, 63, 0, 0, 0}},
      {944 + 16, {0xFF, 0xFF, 0xFF, 0xFF}},
      {1108 + 511 * 4, {0x0D, 0x0C, 0x0B, 0x0A}},
      {3284, {9, 0, 0, 0}},
      {3664, {0xC0, 0x63, 0xFF, 0xFF}},
  };
  for (const auto& e : expects)
    for (size_t i = 0; i < e.bytes.size(); ++i) EXPECT_EQ(bytes[e.offset + i], e.bytes[i]) << e.offset + i;
  const ScenarioState back = LoadScenarioState(bytes);
  EXPECT_EQ(StoreScenarioState(back), bytes);
  EXPECT_EQ(back.globals[511], 0x0A0B0C0D);
}

// Score=100 and flag=200 in the saved order become flag=200, bonus=0, score=100 in the current
// one. The remap works in place, so slot 1, which held flag's 200, has to be cleared for bonus.
TEST(VariableNames, RemapByName) {
  VariableNameTable saved, current;
  ClearVariableNameTable(saved);
  ClearVariableNameTable(current);
  const std::string savedText = "Score\nflag\n";
  ParseGlobalNames({reinterpret_cast<const uint8_t*>(savedText.data()), savedText.size()}, saved);
  const std::string currentText = "flag\r\n\r\nbonus\r\nscore\r\n";
  ParseGlobalNames({reinterpret_cast<const uint8_t*>(currentText.data()), currentText.size()}, current);
  ASSERT_EQ(current.globalNames, 3);
  int32_t globals[kGlobalCount] = {100, 200};
  int32_t locals[kLocalCount] = {};
  RemapVariables(saved, current, globals, locals);
  EXPECT_EQ(globals[0], 200);  // flag
  EXPECT_EQ(globals[1], 0);    // bonus had no saved value
  EXPECT_EQ(globals[2], 100);  // score, matched without regard to case
}

// The locals of this table start at 8 + 256 * 32 = 8200. In the 512-slot form that offset belongs
// to global[256], so the parser has to place locals by the stored slot counts. An empty
// global[256] shows that l0 did not end up there.
TEST(VariableNames, OlderTableIsWidened) {
  // 256 global slots and 10 local names, stored right behind them.
  std::vector<uint8_t> stored(8 + 256 * 32 + 64 * 32, 0);
  StoreLE16(&stored[0], 256);
  StoreLE16(&stored[2], 64);
  StoreLE16(&stored[4], 1);
  StoreLE16(&stored[6], 10);
  std::memcpy(&stored[8], "g0", 2);
  std::memcpy(&stored[8 + 256 * 32], "l0", 2);
  VariableNameTable t;
  ASSERT_TRUE(ParseVariableNameTable(stored, t));
  EXPECT_EQ(t.globalSlots, 512);
  EXPECT_STREQ(t.global[0], "g0");
  EXPECT_STREQ(t.local[0], "l0");
  EXPECT_STREQ(t.global[256], "");
  StoreLE16(&stored[2], 65);
  EXPECT_FALSE(ParseVariableNameTable(stored, t));
  EXPECT_FALSE(ParseVariableNameTable(std::vector<uint8_t>(kVariableNameTableSize + 1), t));
  EXPECT_EQ(StoreVariableNameTable(t).size(), kVariableNameTableSize);
}

// 601 lines go in: one of 40 letters and 600 short ones. The count stops at 512 slots, and the
// long name keeps 31 characters because its 32-byte slot needs a terminator.
TEST(VariableNames, LongAndManyNamesAreCut) {
  VariableNameTable t;
  ClearVariableNameTable(t);
  std::string text(40, 'n');
  for (int i = 0; i < 600; ++i) text += "\nv" + std::to_string(i);
  ParseGlobalNames({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, t);
  EXPECT_EQ(t.globalNames, 512);
  EXPECT_EQ(std::strlen(t.global[0]), 31u);
}

// The current order is a, b and x, y, while the saved values belong to b, a and y. So 10 and 20
// trade places, and the local 5 moves from slot 0 to slot 1.
TEST_F(ScriptTest, RemapSavedVariablesWithScriptLocalNames) {
  data.Put(kKindTop, "valuetable.vtb", {'a', '\n', 'b', '\n'});
  ScriptAssembler a;
  a.SetLocalNames({"x", "y"});
  a.Nop();
  LoadMain(a);
  script->LoadVariableNames();
  script->LoadLocalNames();
  EXPECT_STREQ(script->nameTable().local[1], "y");
  // A save whose names were b, a and y.
  VariableNameTable saved;
  ClearVariableNameTable(saved);
  std::strcpy(saved.global[0], "b");
  std::strcpy(saved.global[1], "a");
  saved.globalNames = 2;
  std::strcpy(saved.local[0], "y");
  saved.localNames = 1;
  // RemapSavedVariables takes the old order from this table and then replaces it, so the table has
  // to be in place before the call.
  script->nameTable() = saved;
  script->globals()[0] = 10;
  script->globals()[1] = 20;
  script->scenario().locals[0] = 5;
  script->RemapSavedVariables(false);
  EXPECT_EQ(script->globals()[0], 20);
  EXPECT_EQ(script->globals()[1], 10);
  EXPECT_EQ(script->scenario().locals[1], 5);
  // The table is the game's again, so a save now pairs each value with its
  // own name.
  EXPECT_STREQ(script->nameTable().global[0], "a");
  EXPECT_STREQ(script->nameTable().local[0], "x");
}

TEST_F(ScriptTest, MaskedStringBlocksRoundTrip) {
  script->SetStringVariable(0, "hello");
  script->SetStringVariable(63, std::string(1023, 'z'));
  const std::vector<uint8_t> plain = script->WriteStringVariables(0);
  const std::vector<uint8_t> masked = script->WriteStringVariables(123456);
  EXPECT_EQ(plain.size(), kStringBlocksSize);
  EXPECT_NE(plain, masked);
  std::vector<uint8_t> twice = masked;
  // Masking again with the same key restores the bytes, so one function serves both directions.
  // The mask starts afresh at each block, hence one call per 1024 bytes.
  for (size_t i = 0; i < 64; ++i) MaskStringBlock(twice.data() + i * 1024, 1024, 123456);
  EXPECT_EQ(twice, plain);
  ZUKScript other(host.hosts(), data);
  ASSERT_TRUE(other.ReadStringVariables(masked, 123456));
  EXPECT_EQ(other.stringVariable(0).view(), "hello");
  EXPECT_EQ(other.stringVariable(63).length(), 1023u);
  EXPECT_FALSE(other.ReadStringVariables(std::vector<uint8_t>(100), 1));
  // Bytes after the last whole word are not touched.
  uint8_t odd[6] = {1, 2, 3, 4, 5, 6};
  MaskStringBlock(odd, 6, 99);
  EXPECT_EQ(odd[4], 5);
  EXPECT_EQ(odd[5], 6);
}

// Writes 1100 lines of 1000 characters plus CR LF, 1,102,200 bytes, enough to pass the size limit
// once. The continuation note ends the first file, so room for it has to be kept below the limit.
TEST(JournalTest, RollsOverBeforeTheLimit) {
  char folder[] = "/tmp/zukjournalXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  DebugJournal j;
  j.OpenJournal(folder, false, "261231000000");
  const std::string line(1000, 'x');
  for (int i = 0; i < 1100; ++i) j.WriteJournalLine(line);
  j.WriteJournalLine("");
  EXPECT_EQ(j.fileNumber(), 1u);
  j.CloseJournal();
  auto read = [&](uint32_t n) {
    FILE* f = std::fopen((std::string(folder) + "/DebugJournal261231000000_" +
                          (n == 0 ? "0000000" : "0000001") + ".txt").c_str(), "rb");
    std::string text(2 << 20, '\0');
    if (!f) return std::string();
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    return text;
  };
  const std::string first = read(0), second = read(1);
  EXPECT_LE(first.size(), kJournalSizeLimit);
  EXPECT_EQ(first.rfind("Start\r\n", 0), 0u);
  EXPECT_EQ(first.substr(first.size() - 18), "(...Continue...)\r\n");
  EXPECT_EQ(second.rfind("(...Continue...)\r\n", 0), 0u);
  EXPECT_EQ(second.substr(second.size() - 9), "\r\n\r\nEnd\r\n");  // the empty line still ends with a break
  std::remove((std::string(folder) + "/DebugJournal261231000000_0000000.txt").c_str());
  std::remove((std::string(folder) + "/DebugJournal261231000000_0000001.txt").c_str());
  rmdir(folder);
}

// A script's name is data: its control characters are written as visible escapes. The bytes 0x83
// 0x5C stay as they are, because they form one double-byte character whose trail byte equals a
// backslash.
TEST(JournalTest, EscapesControlCharactersAndNeverWritesThroughALink) {
  files::PrivateTempFolder dir("zukjournal");
  ASSERT_TRUE(dir.ok());
  const std::string journal = dir.path() + "/DebugJournal261231000000_0000000.txt";
  auto text = [](const std::string& path) {
    auto bytes = files::ReadWholeFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
  };
  // A script's name with a line break and a carriage return stays one line.
  DebugJournal j;
  j.OpenJournal(dir.path(), false, "261231000000");
  j.LogScriptLoad("", "a\nFAKE LINE\r\x7F\x83\x5C", true);
  j.CloseJournal();
  EXPECT_EQ(text(journal), "Start\r\n[Script Load \"a\\nFAKE LINE\\x0D\\x7F\x83\x5C\" Success]\r\nEnd\r\n");
  // The journal's name shipped as a link to another file: that file keeps
  // its bytes and the journal stays closed.
  const std::string outside = dir.path() + "/players_file.txt";
  ASSERT_TRUE(files::AtomicWriteFile(outside, std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  ASSERT_TRUE(files::RemoveTree(journal));
  ASSERT_EQ(symlink(outside.c_str(), journal.c_str()), 0);
  DebugJournal linked;
  linked.OpenJournal(dir.path(), false, "261231000000");
  EXPECT_FALSE(linked.isOpen());
  // Writing and closing must do nothing on a journal that did not open.
  linked.WriteJournalLine("x");
  linked.CloseJournal();
  EXPECT_EQ(text(outside), "keep");
}

}  // namespace
}  // namespace zuk::testing

namespace zuk::testing {
namespace {

// Empty input falls back to the game's names and succeeds, while a table four bytes too long is an
// error.
TEST_F(ScriptTest, NameTableOfASlot) {
  data.Put(kKindTop, "valuetable.vtb", {'h', 'p', '\n'});
  EXPECT_TRUE(script->ReadVariableNameTable({}, false));  // no stored table: the game's names
  EXPECT_STREQ(script->nameTable().global[0], "hp");
  const auto bytes = script->WriteVariableNameTable(false);
  ZUKScript other(host.hosts(), data);
  EXPECT_TRUE(other.ReadVariableNameTable(bytes, true));
  EXPECT_STREQ(other.nameTable().global[0], "hp");
  EXPECT_FALSE(other.ReadVariableNameTable(std::vector<uint8_t>(kVariableNameTableSize + 4), true));
}

}  // namespace
}  // namespace zuk::testing
