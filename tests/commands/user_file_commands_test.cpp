// Script user files on compiled bytes: values and strings written and read
// back, the status of every operation, the masks and check words on disk,
// and names that would leave the save folder.
#include "scripthost/quiet_script_hosts.h"
#include "commands/user_file_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "base/byte_order.h"
#include "platform/files.h"
#include "script/script_data.h"
#include "scriptasm/script_assembler.h"

namespace zuk {
namespace {

using scriptasm::ScriptAssembler;

std::vector<uint8_t> Bytes(const std::string& path) {
  auto b = files::ReadWholeFile(path);
  return b ? *b : std::vector<uint8_t>{};
}

class QuietHost : public scripthost::QuietScriptHosts {
 public:
  bool ended = false;
  std::string GameShortName() override { return "game"; }
  void ShowMessageBox(int, std::string_view) override {}
  void EndPlay() override { ended = true; }
};

constexpr uint16_t kStatus = 100;  // the global that receives statuses

class UserFilesTest : public ::testing::Test {
 protected:
  UserFilesTest() {
    userFiles_.Install();
    userFiles_.SetSeedSource([] { return 0x01020304u; });
    SetSavePath(saves_ + "/game.dat");
    EXPECT_EQ(mkdir(saves_.c_str(), 0700), 0);
  }
  void SetSavePath(const std::string& path) {
    auto& p = script_.params().savePath;
    p.fill(0);
    std::copy(path.begin(), path.end(), p.begin());
  }
  // Runs the assembled commands to their end.
  void Run(ScriptAssembler& a) {
    a.EndPlay();
    data_.Put(kKindScript, "Main.bsd", a.Finish());
    ASSERT_TRUE(a.ok());
    host_.ended = false;
    script_.setWaitState(0);
    ASSERT_TRUE(script_.LoadScript(PackFileRef::OfKind(kKindScript), "Main", {}, false));
    for (int pass = 0; pass < 20 && !host_.ended && script_.waitState() == 0; ++pass) script_.RunScript(10000);
    EXPECT_TRUE(host_.ended);
  }
  // Opcode 168 with the file name inside the command.
  static void OpenOrCreate(ScriptAssembler& a, bool open, std::string_view name, uint16_t status = kStatus) {
    const auto length = static_cast<uint8_t>(10 + name.size() + 1);
    auto c = a.Begin(168, length, open ? 1 : 0);
    c.be16(8, status);
    for (size_t i = 0; i < name.size(); ++i) c.u8(10 + i, static_cast<uint8_t>(name[i]));
  }
  static void Values(ScriptAssembler& a, bool read, const std::vector<uint16_t>& refs) {
    auto c = a.Begin(168, static_cast<uint8_t>(8 + 2 * refs.size()), read ? 3 : 2);
    c.u8(6, static_cast<uint8_t>(refs.size()));
    for (size_t i = 0; i < refs.size(); ++i) c.be16(8 + 2 * i, refs[i]);
  }
  static void String(ScriptAssembler& a, bool read, uint16_t number) {
    a.Begin(168, 12, read ? 5 : 4).u8(6, 1).be16(10, number);
  }
  // The status of the last operation into `dest` (opcode 168, 254).
  static void Status(ScriptAssembler& a, uint16_t dest) { a.Begin(168, 8, 254).be16(6, dest); }

  int32_t& global(int n) { return script_.globals()[n]; }

  files::PrivateTempFolder dir_{"zukuserfiles"};
  std::string saves_ = dir_.path() + "/saves";
  QuietHost host_;
  MemoryScriptData data_;
  ZUKScript script_{host_.hosts(), data_};
  UserFileCommands userFiles_{script_};
};

TEST_F(UserFilesTest, ValuesAndAStringComeBackInTheOrderWritten) {
  global(1) = 7;
  global(2) = -1;
  global(3) = INT32_MIN;
  script_.SetStringVariable(4, "\x83\x51\x81\x5B\x83\x80 save");
  ScriptAssembler a;
  OpenOrCreate(a, false, "user.dat");
  a.Copy(101, kStatus);
  Values(a, false, {1, 2, 3});
  Status(a, 102);
  String(a, false, 4);
  Status(a, 103);
  Run(a);
  EXPECT_EQ(global(101), kUserFileDone);
  EXPECT_EQ(global(102), kUserFileDone);
  EXPECT_EQ(global(103), kUserFileDone);
  const std::vector<uint8_t> file = Bytes(saves_ + "/user.dat");
  ASSERT_EQ(file.size(), 8u + 24u + 4u + 12u);
  EXPECT_EQ(file[0], 'V');
  EXPECT_EQ(file[1], 'f');
  EXPECT_EQ(LoadLE16(file.data() + 2), 4u);  // three values and a string
  EXPECT_EQ(LoadLE32(file.data() + 4), 0x01020304u);
  // Nothing is stored plain.
  EXPECT_NE(LoadLE32(file.data() + 12), 7u);
  EXPECT_EQ(std::string(file.begin(), file.end()).find("save"), std::string::npos);

  global(1) = global(2) = global(3) = 0;
  script_.SetStringVariable(5, "old");
  ScriptAssembler b;
  OpenOrCreate(b, true, "USER.DAT");  // found without regard to case
  b.Copy(101, kStatus);
  Values(b, true, {1, 2, 3});
  Status(b, 102);
  String(b, true, 5);
  Status(b, 103);
  String(b, true, 5);  // past the last record
  Status(b, 104);
  Run(b);
  EXPECT_EQ(global(101), kUserFileDone);
  EXPECT_EQ(global(1), 7);
  EXPECT_EQ(global(2), -1);
  EXPECT_EQ(global(3), INT32_MIN);
  EXPECT_EQ(global(102), kUserFileDone);
  EXPECT_EQ(script_.stringVariable(5).view(), "\x83\x51\x81\x5B\x83\x80 save");
  EXPECT_EQ(global(103), kUserFileDone);
  EXPECT_EQ(global(104), kUserFileShortRead);
  EXPECT_EQ(userFiles_.state().mode, 2);
}

TEST_F(UserFilesTest, StringRecordsArePaddedToWholeWords) {
  const struct {
    std::string text;
    size_t stored;  // bytes of the record after its 4-byte head
  } cases[] = {{"", 0}, {"abc", 4}, {"abcd", 4}, {"12345678", 8}, {"123456789", 12}};
  for (const auto& c : cases) {
    const UserFilePool pool = BuildUserFileMask(99);
    const std::vector<uint8_t> record = EncodeUserFileString(pool, 3, c.text);
    ASSERT_EQ(record.size(), 4 + c.stored) << c.text;
    EXPECT_EQ(LoadLE16(record.data() + 2), c.stored);
    EXPECT_EQ(LoadLE16(record.data()), (pool[3] & 0xFFFF) ^ kUserFileCheck16);
    std::vector<uint8_t> text(record.begin() + 4, record.end());
    MaskUserFileBytes(text, pool);
    EXPECT_EQ(std::string(text.begin(), text.end()), c.text + std::string(c.stored - c.text.size(), '\0'));
  }
  // An 8-character string read back has no NUL of its own.
  script_.SetStringVariable(0, "12345678");
  ScriptAssembler a;
  OpenOrCreate(a, false, "s.dat");
  String(a, false, 0);
  OpenOrCreate(a, true, "s.dat");
  String(a, true, 1);
  Status(a, 101);
  Run(a);
  EXPECT_EQ(global(101), kUserFileDone);
  EXPECT_EQ(script_.stringVariable(1).view(), "12345678");
}

TEST_F(UserFilesTest, OperationsOutOfTurnAndMissingFiles) {
  global(1) = 5;
  ScriptAssembler a;
  Values(a, true, {1});  // no file yet
  Status(a, 101);
  OpenOrCreate(a, true, "absent.dat");
  a.Copy(102, kStatus);
  Values(a, true, {1});  // still none open
  Status(a, 103);
  OpenOrCreate(a, false, "new.dat");
  Values(a, true, {1});  // a created file is for writing
  Status(a, 104);
  String(a, true, 0);
  Status(a, 105);
  Run(a);
  EXPECT_EQ(global(101), kUserFileWrongMode);
  EXPECT_EQ(global(102), kUserFileMissing);
  EXPECT_EQ(global(103), kUserFileWrongMode);
  EXPECT_EQ(global(104), kUserFileWrongMode);
  EXPECT_EQ(global(105), kUserFileWrongMode);
  EXPECT_EQ(global(1), 5);

  // The open file removed behind the script's back; then an opened file
  // that is written to.
  ASSERT_TRUE(files::RemoveTree(saves_ + "/new.dat"));
  ScriptAssembler b;
  Values(b, false, {1});
  Status(b, 101);
  OpenOrCreate(b, false, "w.dat");
  OpenOrCreate(b, true, "w.dat");
  Values(b, false, {1});
  Status(b, 102);
  Run(b);
  EXPECT_EQ(global(101), kUserFileMissing);
  EXPECT_EQ(global(102), kUserFileWrongMode);
}

TEST_F(UserFilesTest, ChangedCheckWordsAndForeignFilesAreNoticed) {
  global(1) = 11;
  global(2) = 22;
  ScriptAssembler a;
  OpenOrCreate(a, false, "c.dat");
  Values(a, false, {1, 2});
  Run(a);
  const std::string path = saves_ + "/c.dat";
  std::vector<uint8_t> file = Bytes(path);
  ASSERT_EQ(file.size(), 24u);
  file[16] ^= 0x01;  // the second record's check word
  ASSERT_TRUE(files::AtomicWriteFile(path, file));
  global(1) = global(2) = 0;
  ScriptAssembler b;
  OpenOrCreate(b, true, "c.dat");
  Values(b, true, {1, 2});
  Status(b, 101);
  Values(b, true, {1, 2});  // the same records can be tried again
  Status(b, 102);
  Run(b);
  EXPECT_EQ(global(101), kUserFileBadCheck);
  EXPECT_EQ(global(1), 11);  // the value before the bad record was taken
  EXPECT_EQ(global(2), 0);
  EXPECT_EQ(global(102), kUserFileBadCheck);
  EXPECT_EQ(userFiles_.state().position, 8u);

  // A file that is no user file opens nothing and says so; one whose seed
  // changed under the open state is neither read nor written.
  ASSERT_TRUE(files::AtomicWriteFile(saves_ + "/plain.txt", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '!', '!', '!'}));
  ASSERT_TRUE(files::AtomicWriteFile(saves_ + "/short.dat", std::vector<uint8_t>{'V', 'f', 0}));
  ScriptAssembler c;
  OpenOrCreate(c, true, "plain.txt");
  c.Copy(101, kStatus);
  OpenOrCreate(c, true, "short.dat");
  c.Copy(102, kStatus);
  Run(c);
  EXPECT_EQ(global(101), kUserFileBadHeader);
  EXPECT_EQ(global(102), kUserFileBadHeader);
  EXPECT_EQ(userFiles_.state().path, path);  // still the file opened before

  file = Bytes(path);
  file[4] ^= 0xFF;
  ASSERT_TRUE(files::AtomicWriteFile(path, file));
  ScriptAssembler d;
  Values(d, true, {1});
  Status(d, 101);
  Run(d);
  EXPECT_EQ(global(101), kUserFileBadHeader);
}

TEST_F(UserFilesTest, NamesThatWouldLeaveTheSaveFolderAreRefused) {
  ASSERT_TRUE(files::AtomicWriteFile(dir_.path() + "/outside.dat", UserFileHeader(0, 5)));
  const char* names[] = {"../outside.dat", "..\\outside.dat", "..", ".", "", "a/b", "sub\\x.dat",
                         "/etc/passwd",   "C:x.dat",         "x\x01.dat"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    ScriptAssembler a;
    OpenOrCreate(a, true, name);
    a.Copy(101, kStatus);
    OpenOrCreate(a, false, name);
    a.Copy(102, kStatus);
    Run(a);
    EXPECT_EQ(global(101), kUserFileMissing);
    EXPECT_EQ(global(102), kUserFileNotCreated);
    EXPECT_EQ(userFiles_.state().mode, 0);
  }
  // Nothing appeared anywhere but where it was.
  EXPECT_EQ(Bytes(dir_.path() + "/outside.dat").size(), 8u);
  EXPECT_FALSE(files::IsRegularFile(dir_.path() + "/b"));
  EXPECT_FALSE(files::IsRegularFile(dir_.path() + "/x.dat"));
  // A folder in the way cannot be replaced by a new file.
  ASSERT_EQ(mkdir((saves_ + "/folder.dat").c_str(), 0700), 0);
  ScriptAssembler b;
  OpenOrCreate(b, false, "folder.dat");
  b.Copy(101, kStatus);
  OpenOrCreate(b, true, "folder.dat");
  b.Copy(102, kStatus);
  Run(b);
  EXPECT_EQ(global(101), kUserFileNotReplaced);
  EXPECT_EQ(global(102), kUserFileNotOpened);
  // The engine's own files there are not a script's to replace.
  ASSERT_TRUE(files::AtomicWriteFile(saves_ + "/game.dat", std::vector<uint8_t>{'Z', 'U', 'K', 'e'}));
  for (const char* name : {"game.dat", "GAME.DAT", "game.snp", "gamePck.aks", "gameNopck.aks", "game_trf.aks",
                           "game_0.lgb", "game_12.lgb", "em_game.Emd"}) {
    ScriptAssembler d;
    OpenOrCreate(d, false, name);
    d.Copy(101, kStatus);
    Run(d);
    EXPECT_EQ(global(101), kUserFileNotCreated) << name;
  }
  EXPECT_EQ(Bytes(saves_ + "/game.dat").size(), 4u);
  for (const char* name : {"game_x.lgb", "game_.lgb", "gamex.aks", "game.sav", "other.dat"})
    EXPECT_FALSE(IsEngineSaveFolderFile(name, "game.dat", "game")) << name;
  // Without a save-file path there is no save folder.
  SetSavePath("");
  ScriptAssembler c;
  OpenOrCreate(c, false, "x.dat");
  c.Copy(101, kStatus);
  Run(c);
  EXPECT_EQ(global(101), kUserFileNotCreated);
}

TEST_F(UserFilesTest, CreatingReplacesAnOldFileAndRecountsItsRecords) {
  global(1) = 3;
  ScriptAssembler a;
  OpenOrCreate(a, false, "r.dat");
  Values(a, false, {1, 1, 1});
  OpenOrCreate(a, false, "r.dat");
  a.Copy(101, kStatus);
  Values(a, false, {1});
  Run(a);
  EXPECT_EQ(global(101), kUserFileDone);
  const std::vector<uint8_t> file = Bytes(saves_ + "/r.dat");
  ASSERT_EQ(file.size(), 16u);
  EXPECT_EQ(LoadLE16(file.data() + 2), 1u);
  // Values encoded at a later pool step use later pool words.
  const UserFilePool pool = BuildUserFileMask(0x01020304u);
  const int32_t v[] = {3};
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 8, file.end()), EncodeUserFileValues(pool, 0, v));
  EXPECT_NE(EncodeUserFileValues(pool, 0, v), EncodeUserFileValues(pool, 1, v));
  EXPECT_EQ(BuildUserFileMask(0x01020304u), pool);  // one seed, one pool
}

}  // namespace
}  // namespace zuk
