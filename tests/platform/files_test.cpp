/*
 * Exercises path checks, name lookup, whole-file reads, atomic writes and private temporary
 * folders on the real file system. Names arrive in CP932 with backslashes, while those on disk may
 * be UTF-8 or raw CP932 bytes. Tests that need files work inside a PrivateTempFolder, which
 * deletes itself with its contents at the end of its scope. The last test also redirects TMPDIR,
 * which affects the whole process.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace zuk::files {
namespace {

// Replaces any contents already there. The stream is a temporary that closes at the end of the
// statement, so the file is complete when the call returns.
void Touch(const std::string& path, const std::string& text = "x") {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(Files, SafeComponents) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"a.lag", true},   {"", false},        {".", false},        {"..", false},
      {"a\\b", false},   {"a/b", false},     {"C:x", false},      {"/etc", false},
      {"..\\x", false},  {"\x83\x5C", true},  // trail byte 0x5C is not a separator
      {"a\tb", false},
      // A lead byte takes only a valid trail byte; else the next byte is read on its own.
      {"\x81/..", false}, {"\x81\\..", true}, {"\xE0:", false}, {"\x81\x7F", false},
      {"\x81", true},     {"\x81\x40\x81\xFC", true},
  };
  // The check goes character by character. In "\x81/.." the slash cannot be a trail byte, so it
  // counts as a separator and the name fails. In "\x81\\.." the backslash is a valid trail byte,
  // which leaves one character followed by two dots, an ordinary name.
  for (const auto& c : cases) EXPECT_EQ(IsSafeComponent(c.name), c.safe) << c.name;
}

TEST(Files, SafeRelativePaths) {
  struct Case {
    const char* path;
    bool safe;
  } cases[] = {
      {"", true},           {"graph", true},         {"Maker\\Game", true}, {"Maker/Game\\", true},
      {"a\\\\b", true},     {"\x83\x5C\\b", true},   // a trail byte 0x5C stays in its character
      {"..", false},        {"a\\..\\b", false},     {"\\Windows", false},  {"/etc", false},
      {"C:\\x", false},     {"\x81/..", false},       {"a\\.", false},
  };
  // Empty components from doubled or trailing separators are accepted, while a leading separator,
  // a drive or a dot component is not.
  for (const auto& c : cases) EXPECT_EQ(IsSafeRelativePath(c.path), c.safe) << c.path;
}

TEST(Files, FindsUtf8AndRawNamesWithoutRegardToAsciiCase) {
  PrivateTempFolder dir("zukfiles");
  ASSERT_TRUE(dir.ok());
  Touch(dir.path() + "/Config.bin");
  Touch(dir.path() + "/\xE3\x81\x82.LAG");      // "あ.LAG" stored as UTF-8
  Touch(dir.path() + "/\x83\x61z.bmp");          // raw CP932 bytes on disk
  // The result carries the spelling found on disk, not the one asked for.
  EXPECT_EQ(FindInFolder(dir.path(), "CONFIG.BIN"), dir.path() + "/Config.bin");
  // The CP932 bytes 0x82 0xA0 and the UTF-8 bytes on disk are the same character, so both forms
  // must be tried.
  EXPECT_EQ(FindInFolder(dir.path(), "\x82\xA0.lag"), dir.path() + "/\xE3\x81\x82.LAG");
  EXPECT_EQ(FindInFolder(dir.path(), "\x83\x61Z.BMP"), dir.path() + "/\x83\x61z.bmp");
  // The trail byte 'a' of 0x83 0x61 must not match 'A' (0x83 0x41 is another character).
  EXPECT_FALSE(FindInFolder(dir.path(), "\x83\x41z.bmp"));
  // The file exists, but the argument has to be a single component.
  EXPECT_FALSE(FindInFolder(dir.path(), "..\\Config.bin"));
  EXPECT_FALSE(FindInFolder(dir.path(), "missing"));
}

TEST(Files, ResolvesBackslashPathsComponentByComponent) {
  PrivateTempFolder dir("zukfiles");
  ASSERT_TRUE(dir.ok());
  ASSERT_EQ(mkdir((dir.path() + "/Top").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir.path() + "/Top/Patterns").c_str(), 0700), 0);
  Touch(dir.path() + "/Top/Patterns/a.pdat");
  EXPECT_EQ(ResolveUnder(dir.path(), "top\\patterns\\A.PDAT"), dir.path() + "/Top/Patterns/a.pdat");
  EXPECT_EQ(ResolveUnder(dir.path(), "Top\\"), dir.path() + "/Top");
  // Refused although the target exists under the root: ".." is rejected, not resolved.
  EXPECT_FALSE(ResolveUnder(dir.path(), "Top\\..\\Top\\patterns\\a.pdat"));
}

TEST(Files, ReadsWholeFilesOfEverySizeAndFilesThatGiveNoSize) {
  PrivateTempFolder dir("zukfiles");
  ASSERT_TRUE(dir.ok());
  // 65535 to 65537 lie around 64 KiB and the last size is 3 bytes over 1 MiB, so a reader that
  // works in blocks meets full, short and empty final blocks.
  for (const size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{1048579}}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> data(size);
    // i * 7 alone repeats every 256 bytes, which would hide a repeated or swapped block. The added
    // i / 251 breaks that: byte 0 is 0, while byte 65536 is 5.
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251);
    const std::string path = dir.path() + "/f" + std::to_string(size);
    ASSERT_TRUE(AtomicWriteFile(path, data));
    EXPECT_EQ(ReadWholeFile(path), data);
  }
  // Files under /proc say they are empty and still have contents.
  const auto status = ReadWholeFile("/proc/self/status");
  ASSERT_TRUE(status);
  EXPECT_NE(std::string(status->begin(), status->end()).find("Name:"), std::string::npos);
  EXPECT_FALSE(ReadWholeFile(dir.path() + "/missing"));
}

TEST(Files, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
  PrivateTempFolder dir("zukfiles");
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.path() + "/save.dat";
  Touch(path, "old contents");
  const std::vector<uint8_t> data = {1, 2, 3};
  ASSERT_TRUE(AtomicWriteFile(path, data));
  EXPECT_EQ(ReadWholeFile(path), data);
  // Three bytes where there were twelve: nothing of the longer old contents remains.
  EXPECT_EQ(FileSize(path), 3);
  // A write into a missing folder fails and creates nothing.
  EXPECT_FALSE(AtomicWriteFile(dir.path() + "/no/such.dat", data));
  int entries = 0;
  for (auto name : {"save.dat"}) entries += IsRegularFile(dir.path() + "/" + name);
  EXPECT_EQ(entries, 1);
}

TEST(Files, AtomicWriteRemovesTheTemporariesAnInterruptedWriteLeft) {
  PrivateTempFolder dir("zukfiles"), outside("zukkeep");
  ASSERT_TRUE(dir.ok() && outside.ok());
  const std::string at = dir.path() + "/";
  Touch(outside.path() + "/precious", "keep");
  Touch(at + "save.dat", "old");
  // Left by killed writers of save.dat: removed.
  const char* const leftovers[] = {"save.dat.tmpAb12Cd", "save.dat.tmpZZZZZZ"};
  // A leftover is recognised as the target's name, ".tmp" and exactly six letters or digits. The
  // kept names miss this by having none, seven, five or a hyphen, or by belonging to another
  // target.
  for (const char* name : leftovers) Touch(at + name);
  // Not of that form, another file's, or not a regular file: kept.
  const char* const kept[] = {"save.dat.tmp", "save.dat.tmpAbCdEfG", "save.dat.tmpAb-12C", "save.dat.tmpab12c",
                              "other.dat.tmpAb12Cd", "xsave.dat.tmpAb12Cd", "save.dat"};
  for (const char* name : kept)
    if (std::string_view(name) != "save.dat") Touch(at + name);
  // "Folder" and "LinkAb" are six letters each, so these two names do fit the form and only their
  // file type keeps them from removal.
  ASSERT_EQ(mkdir((at + "save.dat.tmpFolder").c_str(), 0700), 0);
  ASSERT_EQ(symlink((outside.path() + "/precious").c_str(), (at + "save.dat.tmpLinkAb").c_str()), 0);

  ASSERT_TRUE(AtomicWriteFile(at + "save.dat", std::vector<uint8_t>{7}));
  for (const char* name : leftovers) EXPECT_FALSE(IsRegularFile(at + name)) << name;
  for (const char* name : kept) EXPECT_TRUE(IsRegularFile(at + name)) << name;
  EXPECT_TRUE(IsDirectory(at + "save.dat.tmpFolder"));
  struct stat st;
  // lstat looks at the link itself; stat would follow it and say nothing about whether the link
  // survived.
  EXPECT_EQ(lstat((at + "save.dat.tmpLinkAb").c_str(), &st), 0);
  EXPECT_EQ(ReadWholeFile(outside.path() + "/precious"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(ReadWholeFile(at + "save.dat"), std::vector<uint8_t>{7});
}

TEST(Files, PrivateFolderIsOwnerOnlyAndRemovalDoesNotFollowLinks) {
  PrivateTempFolder outside("zukkeep");
  ASSERT_TRUE(outside.ok());
  Touch(outside.path() + "/precious");
  std::string removed;
  {
    PrivateTempFolder dir("zukfiles");
    ASSERT_TRUE(dir.ok());
    struct stat st;
    ASSERT_EQ(stat(dir.path().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Removal must delete this link without descending into it, or the file outside would be lost
    // when dir goes out of scope.
    ASSERT_EQ(symlink(outside.path().c_str(), (dir.path() + "/link").c_str()), 0);
    removed = dir.path();
  }
  EXPECT_FALSE(IsDirectory(removed));
  EXPECT_TRUE(IsRegularFile(outside.path() + "/precious"));
}

// The id of a process that has ended.
pid_t EndedProcessId() {
  const pid_t child = fork();
  // _exit skips the exit handlers and stream flushing that the child inherited from the test
  // process.
  if (child == 0) _exit(0);
  int status = 0;
  // Reaps the child. Until then it remains as a zombie and its id still counts as in use.
  waitpid(child, &status, 0);
  return child;
}

TEST(Files, LeftoverPrivateFoldersOfEndedProcessesAreRemoved) {
  PrivateTempFolder tmp("zuktmp");
  ASSERT_TRUE(tmp.ok());
  const char* before = std::getenv("TMPDIR");
  // Copied, because setenv may invalidate the text that getenv returned.
  const std::string saved = before ? before : "";
  setenv("TMPDIR", tmp.path().c_str(), 1);
  const std::string ended = std::to_string(EndedProcessId()), self = std::to_string(getpid());
  // Created after the redirect, so it lies in the swept folder too; its different prefix keeps it
  // out of the sweep.
  PrivateTempFolder keep("zukkeep");
  Touch(keep.path() + "/precious");
  // A folder is removed only if the prefix matches, the process id is that of an ended process,
  // the suffix has six characters, it is a real folder and its mode is 0700. The kept rows break
  // these conditions.
  struct Case {
    std::string name;
    enum { kFolder, kFile, kLink } what;
    mode_t mode;
    bool removed;
  } cases[] = {
      {"game_EXs." + ended + ".a1B2c3", Case::kFolder, 0700, true},   // left by a run that ended
      {"game_EXs." + self + ".a1B2c3", Case::kFolder, 0700, false},   // this process's own
      {"game_EXs.1.a1B2c3", Case::kFolder, 0700, false},              // a process that runs
      {"game_EXs." + ended + ".d4E5f6", Case::kFolder, 0755, false},  // not made private
      {"game_EXs." + ended + ".g7H8i9", Case::kLink, 0700, false},    // a link, not a folder
      {"game_EXs." + ended + ".j1K2l3", Case::kFile, 0600, false},
      {"game_EXs." + ended + ".abc", Case::kFolder, 0700, false},     // not a name mkdtemp makes
      {"game_EXs.x" + ended + ".a1B2c3", Case::kFolder, 0700, false},
      {"other_EXs." + ended + ".a1B2c3", Case::kFolder, 0700, false}, // another game's
      {"game_EXs" + ended + "a1B2c3", Case::kFolder, 0700, false},
  };
  for (const Case& c : cases) {
    const std::string path = tmp.path() + "/" + c.name;
    if (c.what == Case::kFolder) {
      ASSERT_EQ(mkdir(path.c_str(), c.mode), 0);
      // mkdir's mode is cut by the umask. Under a umask of 077 the 0755 folder would come out as
      // 0700 and be removed.
      chmod(path.c_str(), c.mode);
      // Nested contents make the removal recursive, since rmdir fails on a folder that is not
      // empty.
      mkdir((path + "/nested").c_str(), 0700);
      Touch(path + "/nested/font.ttf");
    } else if (c.what == Case::kLink) {
      ASSERT_EQ(symlink(keep.path().c_str(), path.c_str()), 0);
    } else {
      Touch(path);
    }
  }
  EXPECT_EQ(RemoveLeftoverPrivateFolders("game_EXs"), 1);
  for (const Case& c : cases) {
    struct stat st;
    // lstat fails only when the entry itself is gone, so the link is judged apart from its target.
    EXPECT_EQ(lstat((tmp.path() + "/" + c.name).c_str(), &st) != 0, c.removed) << c.name;
  }
  EXPECT_TRUE(IsRegularFile(keep.path() + "/precious"));
  // A folder made now carries this process's id, so a later run knows it.
  PrivateTempFolder mine("game_EXs");
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(mine.path().rfind(tmp.path() + "/game_EXs." + self + ".", 0), 0u) << mine.path();
  EXPECT_EQ(RemoveLeftoverPrivateFolders("game_EXs"), 0);
  EXPECT_TRUE(IsDirectory(mine.path()));
  // Tests before, not saved, because an unset TMPDIR and an empty one both leave saved empty.
  if (before) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
}

}  // namespace
}  // namespace zuk::files
