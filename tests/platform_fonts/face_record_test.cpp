/*
 * Tests the record that carries resolved font faces from one run to the next. WriteFaceRecord
 * stores the faces along with what they depended on, and ReadFaceRecord returns them only if none
 * of that has changed and each line can be read; otherwise it returns nothing. SystemFonts uses
 * the record between RememberFaces(true) and RememberFaces(false). The fixture points the XDG
 * folders at a temporary folder before anything asks for the record's path, so the user's own
 * cache is not touched.
 */
#include "platform/fonts/face_record.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/cp932.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/fonts/system_fonts.h"

namespace zuk::platform {
namespace {

void WriteText(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next step reads it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadText(const std::string& path) {
  const auto bytes = files::ReadWholeFile(path);
  // A file that cannot be read gives an empty string.
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The cache and configuration folders of these tests lie in a folder of
// their own.
class FaceRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    setenv("XDG_CACHE_HOME", (dir_.path() + "/cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_.path() + "/config").c_str(), 1);
    // Only the configuration folder is made here; the cache folder is left for the code under test
    // to create.
    ASSERT_EQ(mkdir((dir_.path() + "/config").c_str(), 0700), 0);
    faceFile_ = dir_.path() + "/face.ttf";
    // The record only watches this file and does not parse it, so plain text will do.
    WriteText(faceFile_, "not really a face");
    ResolvedFace gothic{"IPAGothic", faceFile_, 1, ResolvedFace::How::kAlias};
    ResolvedFace odd{"A family with spaces", "/a path/with spaces", 0, ResolvedFace::How::kFallback};
    faces_[{cp932::FromUtf8("ＭＳ ゴシック").value(), 0}] = gothic;
    // Line breaks and spaces in the key, family and path would break a record made of lines and
    // space-separated fields unless they are encoded. The explicit length 20 covers the whole key.
    faces_[{std::string("line\nbreak and space", 20), 3}] = odd;
  }
  void TearDown() override {
    unsetenv("XDG_CACHE_HOME");
    unsetenv("XDG_CONFIG_HOME");
  }
  files::PrivateTempFolder dir_{"zukfaces"};
  std::string faceFile_;
  FaceRecordFaces faces_;
};

TEST_F(FaceRecordTest, RoundTripsAndIsRefusedWhenAnythingItWatchedChanged) {
  const std::string path = FaceRecordPath();
  EXPECT_EQ(path, dir_.path() + "/cache/zukengine/faces");
  FcConfig* config = FcConfigGetCurrent();
  ASSERT_NE(config, nullptr);
  const std::string rules = "<rules/>";
  struct Change {
    // make runs between writing and reading the record, undo after the check.
    const char* name;
    std::function<void()> make, undo;
  };
  const char* lang = std::getenv("LANG");
  // Copied because a later setenv may invalidate the pointer from getenv; after that the pointer
  // serves only to tell whether LANG was set.
  const std::string oldLang = lang ? lang : "";
  const std::string userConf = dir_.path() + "/config/fontconfig";
  const Change changes[] = {
      {"nothing", [] {}, [] {}},
      {"a variable fontconfig reads", [] { setenv("LANG", "xx_YY.UTF-8", 1); },
       [&] { lang ? setenv("LANG", oldLang.c_str(), 1) : unsetenv("LANG"); }},
      {"a user configuration appears",
       [&] {
         mkdir(userConf.c_str(), 0700);
         WriteText(userConf + "/fonts.conf", "<fontconfig/>");
       },
       [&] {
         unlink((userConf + "/fonts.conf").c_str());
         rmdir(userConf.c_str());
       }},
      {"the face's file changes", [&] { WriteText(faceFile_, "another face, longer"); }, [] {}},
      {"other alias rules", [] {}, [] {}},
      {"cut short", [&] { WriteText(path, ReadText(path).substr(0, ReadText(path).size() - 2)); }, [] {}},
      {"a line it does not know", [&] { WriteText(path, ReadText(path) + "Z what\n"); }, [] {}},
      {"a face with a bad field", [&] {
         std::string t = ReadText(path);
         // Finds the first face line and puts two false fields in front of its own, so "F a b"
         // becomes "F x4 9  a b". Text fields are an x and two hex digits per byte, so x4 holds
         // half a byte.
         t.replace(t.find("\nF ") + 1, 1, "F x4 9 ");
         WriteText(path, t);
       }, [] {}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    // Written afresh in each round: some changes damage the record itself and have no undo, and a
    // changed face file has to be taken as the new state.
    ASSERT_TRUE(WriteFaceRecord(path, rules, config, faces_));
    c.make();
    // This case alters nothing on disk; the difference lies in the rules handed to the reader.
    const bool otherRules = std::string(c.name) == "other alias rules";
    const auto read = ReadFaceRecord(path, otherRules ? "<other/>" : rules);
    if (std::string(c.name) == "nothing") {
      ASSERT_TRUE(read);
      ASSERT_EQ(read->size(), faces_.size());
      for (const auto& [key, face] : faces_) {
        ASSERT_EQ(read->count(key), 1u);
        const ResolvedFace& got = read->at(key);
        EXPECT_EQ(got.family, face.family);
        EXPECT_EQ(got.file, face.file);
        EXPECT_EQ(got.index, face.index);
        EXPECT_EQ(got.how, face.how);
      }
    } else {
      EXPECT_FALSE(read);
    }
    c.undo();
  }
  // A missing record and an empty one both give no result, which is not the same as a result
  // without faces.
  EXPECT_FALSE(ReadFaceRecord(dir_.path() + "/missing", rules));
  WriteText(path, "");
  EXPECT_FALSE(ReadFaceRecord(path, rules));
}

// The splash's face: the first run looks it up through fontconfig and writes
// the record; the next one takes it from the record while remembering, and
// only then.
TEST_F(FaceRecordTest, SystemFontsAnswerFromTheRecordOnlyWhileRemembering) {
  const std::string name = cp932::FromUtf8("ＭＳ ゴシック").value();
  std::optional<ResolvedFace> real;
  {
    // The block ends the first instance's life, so the next one can share nothing with it but the
    // record on disk.
    SystemFonts first;
    first.RememberFaces(true);
    real = first.Resolve(name, 0);
    first.RememberFaces(false);
  }
  ASSERT_TRUE(real);
  const std::string path = FaceRecordPath();
  ASSERT_TRUE(files::IsRegularFile(path));
  // Point the record's face elsewhere, to see where the answer comes from.
  std::istringstream in(ReadText(path));
  std::string line, doctored;
  const std::string marker = "/where/the/record/points.ttf";
  std::string hex = "x";
  // Encodes the path as the record does: an x, then two hex digits per byte, so "/" (0x2F) becomes
  // 2f. The unsigned type keeps the shift from giving a negative index.
  for (unsigned char c : marker) {
    static const char digits[] = "0123456789abcdef";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  while (std::getline(in, line)) {
    // The file is the last field of a face line. Encoded fields hold no spaces, so everything
    // after the last space can be swapped for the marker.
    if (line.rfind("F ", 0) == 0) line = line.substr(0, line.find_last_of(' ') + 1) + hex;
    doctored += line + "\n";
  }
  WriteText(path, doctored);
  {
    SystemFonts next;
    next.RememberFaces(true);
    const auto remembered = next.Resolve(name, 0);
    ASSERT_TRUE(remembered);
    // No lookup could give this made-up path, so the answer must have come from the record.
    EXPECT_EQ(remembered->file, marker);
    EXPECT_EQ(remembered->family, real->family);
    next.RememberFaces(false);
    // Not remembering: fontconfig's own answer.
    const auto looked = next.Resolve(name, 0);
    ASSERT_TRUE(looked);
    EXPECT_EQ(looked->file, real->file);
  }
  {
    SystemFonts plain;
    const auto looked = plain.Resolve(name, 0);
    ASSERT_TRUE(looked);
    EXPECT_EQ(looked->file, real->file);
  }
}

// The menu bar's face: looked up and remembered in the first run, taken from
// the record in the next, until a game registers a font of its own.
TEST_F(FaceRecordTest, TheUiFaceComesFromTheRecordUntilAGameFontIsRegistered) {
  {
    SystemFonts first;
    first.RememberFaces(true);
    // The callback is the slow lookup. With no record yet its answer is used and remembered.
    EXPECT_EQ(first.JapaneseUiFaceFile([] { return std::string("/looked/up/first.ttf"); }), "/looked/up/first.ttf");
    first.RememberFaces(false);
  }
  SystemFonts next;
  next.RememberFaces(true);
  // Returns a different path from the first run's callback, so the result shows whether the lookup
  // ran.
  auto again = [] { return std::string("/looked/up/again.ttf"); };
  EXPECT_EQ(next.JapaneseUiFaceFile(again), "/looked/up/first.ttf");
  // The registry needs a real font file, so one that is already installed is borrowed.
  const auto face = SystemFonts().Resolve(cp932::FromUtf8("ＭＳ ゴシック").value(), 0);
  ASSERT_TRUE(face);
  FontconfigRegistry games;
  ASSERT_TRUE(games.AddFontFile(face->file));
  EXPECT_EQ(next.JapaneseUiFaceFile(again), "/looked/up/again.ttf");
  EXPECT_TRUE(games.RemoveFontFile(face->file));
  // Removing the game's font does not bring the remembered face back; the lookup's answer stays in
  // use.
  EXPECT_EQ(next.JapaneseUiFaceFile(again), "/looked/up/again.ttf");
  next.RememberFaces(false);
}

}  // namespace
}  // namespace zuk::platform
