// The settings file: sections and keys read back byte for byte, numbers and
// flags read as ini files read them, a missing file, and damaged or
// unreadable files that are never overwritten by a guess.
#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/files.h"

namespace zuk::platform {
namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// just as an empty file does.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole file. The unnamed stream closes at the end of the statement, so a store
// opened next sees the full content.
void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Each test gets a fixture object of its own, and with it a fresh folder, so file names may repeat
// between tests.
class SettingsStoreTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) { return dir_.path() + "/" + name; }
  files::PrivateTempFolder dir_{"zuksettings"};
};

TEST_F(SettingsStoreTest, ValuesComeBackByteForByte) {
  const std::string longValue(20000, 'x');
  std::string everyByte;
  // Starts at 1 because a NUL byte is not a value the file can hold raw: a file containing one
  // counts as damaged.
  for (int b = 1; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
  // These values would not survive a plain key=value line: spaces at the ends, quotes, line
  // breaks, control bytes, and double-byte text whose second byte looks like a backslash or a
  // bracket.
  const struct {
    const char* section;
    const char* key;
    std::string value;
  } cases[] = {
      {"game", "SaveDataPath", "/home/p/Documents/game.dat"},
      {"game", "CD_Alias", ""},
      {"game", "sjis", "\x83\x5C\x83\x41\x95\x5C"},  // trail bytes 0x5C, as in the names of many games
      {"game", "spaces", "  both ends  "},
      {"game", "quote", "\"quoted\" at the start"},
      {"game", "equals", "a=b=c"},
      {"game", "controls", std::string("line\r\nbreak\ttab\x01\x7F", 17)},
      {"game", "backslash", "C:\\games\\x\\"},
      {"game", "every", everyByte},
      {"game", "long", longValue},
      {"\x83\x5D\x83\x93\x83\x72", "key", "a section named with a trail byte ']'"},
      {"Rome_Table", "ktbl_si", "shi"},
  };
  const std::string path = Path("round.ini");
  {
    // The block ends this store before the file is opened again, so the values below can come only
    // from disk.
    SettingsStore store = SettingsStore::Open(path);
    EXPECT_EQ(store.state(), SettingsStore::State::Missing);
    for (const auto& c : cases) ASSERT_TRUE(store.WriteString(c.section, c.key, c.value)) << c.key;
    ASSERT_TRUE(store.Commit());
  }
  SettingsStore again = SettingsStore::Open(path);
  ASSERT_EQ(again.state(), SettingsStore::State::Loaded) << again.damage();
  for (const auto& c : cases) {
    // An absent key reads as no value, which is not equal to an empty string. The empty CD_Alias
    // therefore has to come back as present.
    EXPECT_EQ(again.ReadValue(c.section, c.key), c.value) << c.key;
  }
  // Sections and keys are found without regard to ASCII case.
  EXPECT_EQ(again.ReadValue("GAME", "savedatapath"), cases[0].value);
  EXPECT_FALSE(again.ReadValue("game", "absent"));
  EXPECT_FALSE(again.ReadValue("absent", "SaveDataPath"));
  // A second pass over the same document writes the same bytes: the file
  // already holds them and stays the same file.
  const std::string first = Slurp(path);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  ASSERT_TRUE(again.Commit());
  EXPECT_EQ(Slurp(path), first);
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  // Writing a new file and renaming it over the old one would give equal bytes but another inode,
  // which comparing contents cannot show.
  EXPECT_EQ(after.st_ino, before.st_ino);
  // Changed behind the store's back (or cut short): written again in whole.
  for (const std::string& other : {first + "[x]\n", first.substr(0, first.size() / 2), std::string()}) {
    Put(path, other);
    // Nothing was written to this store since it was opened, so Commit must compare with the bytes
    // now on disk and not rely on pending changes.
    ASSERT_TRUE(again.Commit());
    EXPECT_EQ(Slurp(path), first);
  }
}

TEST_F(SettingsStoreTest, HandWrittenFilesKeepTheirCommentsAndOrder) {
  const std::string path = Path("hand.ini");
  Put(path,
      "\xEF\xBB\xBF; the player's notes\r\n"
      "[game]\r\n"
      "FormLeft = 120 \r\n"
      "# kept too\r\n"
      "FormLeft=999\r\n"
      "\r\n"
      "[other]\n"
      "x=\"a\\x41\\n\"\n"
      "[GAME]\n"
      "FormTop=7");
  SettingsStore store = SettingsStore::Open(path);
  ASSERT_EQ(store.state(), SettingsStore::State::Loaded) << store.damage();
  // The space after 120 in the file does not spoil the number.
  EXPECT_EQ(store.ReadInteger("game", "FormLeft", 0), 120);  // the first of two wins
  EXPECT_EQ(store.ReadInteger("game", "FormTop", 0), 7);     // a repeated section joins the first
  EXPECT_EQ(store.ReadValue("other", "x"), "aA\n");
  ASSERT_TRUE(store.WriteInteger("game", "FormTop", 8));
  ASSERT_TRUE(store.Commit());
  // The byte order mark, the CRLF line ends and the spaces around the equals sign are gone, while
  // comments, the blank line and the second FormLeft stay. FormTop moves from the repeated [GAME]
  // to the end of the first section, after its blank line. The escape \x41 is written as a plain
  // A, but the line break stays escaped inside quotes.
  EXPECT_EQ(Slurp(path),
            "; the player's notes\n[game]\nFormLeft=120\n# kept too\nFormLeft=999\n\n"
            "FormTop=8\n[other]\nx=\"aA\\n\"\n");
}

// Hexadecimal may fill 32 bits, so 0xFFFFFFFF reads as -1, while decimal 2147483648 is past the
// signed range and gives the default. A flag is true for a nonzero number and takes its default
// for text that is no number.
TEST(SettingsNumbers, IntegersAndFlagsReadAsIniFilesReadThem) {
  const struct {
    const char* text;
    int32_t integer;  // with the default 42
    bool flag;        // with the default true
  } cases[] = {
      {"12", 12, true},         {" -5 ", -5, true},        {"+3", 3, true},
      {"0", 0, false},          {"0x10", 16, true},        {"$FF", 255, true},
      {"0xFFFFFFFF", -1, true}, {"2147483647", 2147483647, true},
      {"-2147483648", INT32_MIN, true},
      {"2147483648", 42, true},  // out of range: the default
      {"abc", 42, true},         {"", 42, true},         {"1.5", 42, true},   {"0x", 42, true},
      {"yes", 42, true},         {"12abc", 42, true},
  };
  files::PrivateTempFolder dir("zuknumbers");
  for (const auto& c : cases) {
    // The cases share one file, so from the second case on the write replaces the value the case
    // before left there.
    SettingsStore store = SettingsStore::Open(dir.path() + "/n.ini");
    ASSERT_TRUE(store.WriteString("s", "k", c.text));
    ASSERT_TRUE(store.Commit());
    const SettingsStore read = SettingsStore::Open(dir.path() + "/n.ini");
    EXPECT_EQ(read.ReadInteger("s", "k", 42), c.integer) << c.text;
    EXPECT_EQ(read.ReadBool("s", "k", true), c.flag) << c.text;
  }
  SettingsStore store = SettingsStore::Open(dir.path() + "/n.ini");
  store.WriteInteger("s", "i", -77);
  store.WriteBool("s", "b", false);
  ASSERT_TRUE(store.Commit());
  const SettingsStore read = SettingsStore::Open(dir.path() + "/n.ini");
  EXPECT_EQ(read.ReadValue("s", "i"), "-77");
  EXPECT_EQ(read.ReadValue("s", "b"), "0");
}

// Each of these names would read back as something else: "a=b" would split at its equals sign,
// outer spaces would be trimmed, and a leading bracket, semicolon or hash would make the line a
// section or a comment.
TEST_F(SettingsStoreTest, NamesALineCannotCarryAreRefused) {
  SettingsStore store = SettingsStore::Open(Path("names.ini"));
  for (const char* key : {"", "a=b", " lead", "trail ", "[x", ";x", "#x", "a\nb"})
    EXPECT_FALSE(store.WriteString("s", key, "v")) << key;
  for (const char* section : {"", " s", "s ", "a\rb"}) EXPECT_FALSE(store.WriteString(section, "k", "v")) << section;
  // A refused key must not leave its section "s" behind as an empty one.
  EXPECT_TRUE(store.document().empty());
}

TEST_F(SettingsStoreTest, DamagedFilesAreReadAsNothingAndKeptAsideBeforeTheyAreReplaced) {
  // The first case gives its length of 19, since a plain literal would end at the NUL and lose the
  // very byte under test.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a NUL byte", std::string("[game]\nFormLeft=1\0\n", 19)},
      {"a key before any section", "FormLeft=1\n[game]\n"},
      {"a line that is no key", "[game]\nFormLeft\n"},
      {"an unclosed section", "[game\nFormLeft=1\n"},
      {"an unclosed quote", "[game]\nSaveDataPath=\"/home/p\n"},
      {"a bad escape", "[game]\nSaveDataPath=\"a\\qb\"\n"},
      {"binary garbage", "\x89PNG\r\n\x1A\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path("damaged" + std::to_string(n++) + ".ini");
    Put(path, c.bytes);
    {
      SettingsStore store = SettingsStore::Open(path);
      EXPECT_EQ(store.state(), SettingsStore::State::Damaged);
      EXPECT_FALSE(store.damage().empty());
      // Some of these files hold a readable FormLeft=1, yet the default comes back: a damaged file
      // is dropped as a whole, not used in part.
      EXPECT_EQ(store.ReadInteger("game", "FormLeft", -1), -1);
      // Nothing is written until a commit.
    }
    // The store has been destroyed by now, so this also shows that its destructor writes nothing.
    EXPECT_EQ(Slurp(path), c.bytes);
    for (int pass = 0; pass < 2; ++pass) {
      // The first pass left a good file here, so the damage is put back. The second pass then
      // finds the name .damaged taken and has to move on to .damaged.2.
      Put(path, c.bytes);
      SettingsStore store = SettingsStore::Open(path);
      ASSERT_TRUE(store.WriteInteger("game", "FormLeft", 5));
      ASSERT_TRUE(store.Commit());
      // The damaged bytes wait under a name of their own; a second one does
      // not replace the first.
      const std::string aside = path + (pass == 0 ? ".damaged" : ".damaged.2");
      EXPECT_EQ(store.keptAside(), aside);
      EXPECT_EQ(Slurp(aside), c.bytes);
      EXPECT_EQ(SettingsStore::Open(path).ReadInteger("game", "FormLeft", 0), 5);
    }
  }
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsNeverWritten) {
  const std::string path = Path("folder.ini");
  // A folder in the file's place cannot be read even by root, whereas a file without read
  // permission could be.
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  SettingsStore store = SettingsStore::Open(path);
  EXPECT_EQ(store.state(), SettingsStore::State::Unreadable);
  store.WriteString("game", "k", "v");
  EXPECT_FALSE(store.Commit());
  EXPECT_TRUE(files::IsDirectory(path));
  // A link to nowhere is not a missing file either.
  const std::string link = Path("dangling.ini");
  ASSERT_EQ(symlink((dir_.path() + "/nowhere/x.ini").c_str(), link.c_str()), 0);
  // Opening such a link reports "no such file", just as a missing file does, so the store has to
  // look at the link itself to tell them apart.
  EXPECT_EQ(SettingsStore::Open(link).state(), SettingsStore::State::Unreadable);
}

TEST_F(SettingsStoreTest, AStoreWithoutSectionsRemovesItsFile) {
  const std::string path = Path("two.ini");
  Put(path, "[a]\nk=1\n[b]\nk=2\n");
  SettingsStore store = SettingsStore::Open(path);
  EXPECT_TRUE(store.EraseSection("A"));
  // False means that there was no such section to erase.
  EXPECT_FALSE(store.EraseSection("c"));
  ASSERT_TRUE(store.Commit());
  EXPECT_EQ(Slurp(path), "[b]\nk=2\n");
  SettingsStore last = SettingsStore::Open(path);
  EXPECT_TRUE(last.EraseSection("b"));
  // With [b] erased no section is left, so this commit deletes the file where the one above
  // rewrote it.
  ASSERT_TRUE(last.Commit());
  EXPECT_FALSE(files::IsRegularFile(path));
  // A commit to a missing folder fails and leaves nothing behind.
  SettingsStore nowhere = SettingsStore::Open(Path("no/such/folder.ini"));
  nowhere.WriteString("a", "k", "v");
  EXPECT_FALSE(nowhere.Commit());
}

}  // namespace
}  // namespace zuk::platform
