// Movies: the name rules, the panel's pixels, and the movie commands run as
// compiled command bytes over the fake player, with movies as entries of a
// loose tree and of a pack archive and as files in the data folder.
#include "scripthost/quiet_script_hosts.h"
#include "audio/movies.h"
#include "cdimage/cd_image_writer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/zuk_file.h"
#include "packtool/config_writer.h"
#include "packtool/game_tree.h"
#include "platform/files.h"
#include "scriptasm/script_assembler.h"
#include "support/run_script.h"

namespace zuk::testing {
namespace {

using platform::Rect;
using scriptasm::Global;
using scriptasm::Imm;
using scriptasm::ScriptAssembler;

constexpr uint8_t kMovieKind = 6;

TEST(MovieNames, ExtensionsAndPrefixes) {
  EXPECT_EQ(StripMovieExtension("op.avi"), "op");
  EXPECT_EQ(StripMovieExtension("op"), "op");
  EXPECT_EQ(StripMovieExtension("a.b\\op"), "a.b\\op");  // a dot in a folder is no extension
  EXPECT_EQ(StripMovieExtension("x.y.MPG"), "x.y");
  // "ソ" is 0x83 0x5C: its second byte is no folder separator.
  EXPECT_EQ(StripMovieExtension("a.\x83\x5C"), "a");

  struct Case {
    const char* name;
    bool cd, sys;
    DiskMovieName expected;
  };
  const std::vector<Case> cases = {
      {"cd:\\op", true, false, {"Q:\\", "movie\\op"}},
      {"Cd:\\sub\\op", true, false, {"Q:\\", "movie\\sub\\op"}},
      {"SYS:\\op", false, true, {"/game", "movie\\op"}},
      {"sys:\\op", false, true, {"/game", "movie\\op"}},
      {"CD:", false, false, {}},
      {"SYS:", false, false, {}},
      {"op", false, false, {}},
      {"CD:op", false, false, {}},
  };
  for (const Case& c : cases) {
    const auto cd = ResolveCdMovieName(c.name, "Q:\\", "movie\\");
    const auto sys = ResolveSysMovieName(c.name, "/game", "movie\\");
    EXPECT_EQ(cd.has_value(), c.cd) << c.name;
    EXPECT_EQ(sys.has_value(), c.sys) << c.name;
    if (cd) {
      EXPECT_EQ(*cd, c.expected) << c.name;
    }
    if (sys) {
      EXPECT_EQ(*sys, c.expected) << c.name;
    }
  }
}

TEST(MoviePanel, BackgroundThenThePictureStretchedAndClipped) {
  const platform::Size stage{8, 6};
  std::vector<uint8_t> pixels(8 * 6 * 4, 7);
  // A 2 x 2 picture: blue, green / red, white.
  platform::MovieFrame f;
  f.width = f.height = 2;
  f.bgra = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  // The panel (1,1)-(7,5) in the colour 0x332211 (red 0x11); the picture over
  // (3,1)-(7,5), and one column of it past the stage's right edge.
  ComposeMoviePanel(pixels.data(), 8 * 4, stage, Rect{1, 1, 7, 5}, Rect{3, 1, 9, 5}, 0x332211, &f);
  auto at = [&](int x, int y) {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * 8 + x) * 4];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(0, 0), (std::vector<int>{7, 7, 7}));       // outside the panel: untouched
  EXPECT_EQ(at(1, 1), (std::vector<int>{0x33, 0x22, 0x11}));  // background
  EXPECT_EQ(at(2, 4), (std::vector<int>{0x33, 0x22, 0x11}));
  EXPECT_EQ(at(3, 1), (std::vector<int>{255, 0, 0}));     // top left picture pixel
  EXPECT_EQ(at(5, 2), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(at(6, 1), (std::vector<int>{0, 255, 0}));     // top right, up to the panel edge
  EXPECT_EQ(at(3, 3), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(at(6, 4), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(at(7, 1), (std::vector<int>{7, 7, 7}));       // the panel ends before the picture
  // A frame whose bytes do not match its size draws only the background.
  f.bgra.resize(4);
  ComposeMoviePanel(pixels.data(), 8 * 4, stage, Rect{0, 0, 8, 6}, Rect{0, 0, 8, 6}, 0, &f);
  EXPECT_EQ(at(4, 3), (std::vector<int>{0, 0, 0}));
}

class RecordingHost : public scripthost::QuietScriptHosts {
 public:
  std::vector<std::string> boxes;
  bool ended = false;
  Movies* movies = nullptr;
  void ShowMessageBox(int, std::string_view text) override { boxes.emplace_back(text); }
  void EndPlay() override { ended = true; }
  // Opcode 58 asks the main form, which asks the movies.
  bool IsMovieOpen() override { return movies && movies->IsMovieOpen(); }
};

class RecordingMoviesHost : public MoviesHost {
 public:
  platform::Size StageSize() override { return {64, 48}; }
  void PresentStage(const Rect& r) override { stagePresents.push_back(r); }
  void PresentMoviePicture(const platform::PixelView& picture, const Rect& r) override {
    moviePresents.push_back(r);
    lastPixel.assign(picture.row(r.top) + r.left * 4, picture.row(r.top) + r.left * 4 + 4);
  }
  void ShowScriptError(std::string_view text) override { errors.emplace_back(text); }
  void Note(std::string_view text) override { notes.emplace_back(text); }
  std::vector<std::string> notes;
  std::vector<Rect> stagePresents, moviePresents;
  std::vector<uint8_t> lastPixel;
  std::vector<std::string> errors;
};

// A game with movie entries "op.avi" and "big.avi" (stored packed) and the
// file "movie/Intro.mpg" in the data folder; loose or packed.
class MovieCommandsTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    tools::GameTree tree;
    tree.config = tools::NewSystemConfig();
    std::string error;
    for (auto [n, v] : {std::pair{"title", "Movie"}, {"short_name", "movie"}, {"maker", "ZukTest"},
                        {"folder1", "script"}, {"folder6", "movie"}})
      ASSERT_TRUE(tools::SetConfigField(tree.config, n, v, &error)) << error;
    opBytes_.assign(3000, 0x41);
    tree.files.push_back({kMovieKind, "op.avi", opBytes_, tools::EntryStorage::kPlain});
    tree.files.push_back({kMovieKind, "big.avi", std::vector<uint8_t>(5000, 0x42), tools::EntryStorage::kCompressed});
    root_ = dir_.path() + "/game";
    if (packed()) {
      ASSERT_EQ(mkdir(root_.c_str(), 0755), 0);
      auto archive = tools::BuildArchive(tree, DefaultFormatKeys(), &error);
      ASSERT_TRUE(archive) << error;
      ASSERT_TRUE(files::AtomicWriteFile(root_ + "/ZUKDatas.pck", *archive));
    } else {
      ASSERT_TRUE(tools::WriteLooseTree(tree, root_, DefaultFormatKeys(), &error)) << error;
    }
    ASSERT_EQ(mkdir((root_ + "/Movie").c_str(), 0755), 0);
    ASSERT_TRUE(files::AtomicWriteFile(root_ + "/Movie/Intro.mpg", std::vector<uint8_t>(10, 1)));
    files_.CreateDataFileSystem(root_ + "/Top/");
    SystemConfig config{};
    ASSERT_TRUE(files_.OpenDataFileSystem(root_, config, 0, false, DefaultFormatKeys()));
    ASSERT_EQ(files_.archiveMode(), packed());
    movies_ = std::make_unique<Movies>(script_, files_, &player_, moviesHost_, root_);
    movies_->Install();
    host_.movies = movies_.get();
  }
  bool packed() const { return GetParam(); }

  // Runs the script to its end; 3 after an error, 1 when a command ended a
  // pass, else 0.
  int32_t Run(ScriptAssembler& a) {
    const int passes = testing_support::RunScriptToEnd(script_, data_, host_.ended, a);
    if (passes < 0) return kScriptError;
    return passes > 1 ? kScriptEndPass : kScriptGoOn;
  }

  // Plays the fake movie forward, one idle pass per frame time.
  void Pass(int64_t ms) {
    player_.Advance(ms);
    movies_->ServiceMovie();
  }

  files::PrivateTempFolder dir_{"movies"};
  std::string root_;
  std::vector<uint8_t> opBytes_;
  RecordingHost host_;
  MemoryScriptData data_;
  ZUKScript script_{host_.hosts(), data_};
  ZUKFile files_;
  platform::FakeMoviePlayer player_;
  RecordingMoviesHost moviesHost_;
  std::unique_ptr<Movies> movies_;
};

TEST_P(MovieCommandsTest, AnEntryPlaysInPlaceOverTheWholeStageAndRepeatsThenCloses) {
  ScriptAssembler a;
  a.OpenMovie("op.avi", kMovieKind, Imm(2));
  a.MovieOpenQuery(Global(0));
  EXPECT_EQ(Run(a), kScriptEndPass);
  ASSERT_TRUE(movies_->IsMovieOpen());
  EXPECT_EQ(script_.GetVariable(Global(0)), 1);
  EXPECT_EQ(movies_->movieName(), "op");
  EXPECT_EQ(movies_->repeatCount(), 2);
  EXPECT_EQ(movies_->movieRect(), (Rect{0, 0, 64, 48}));
  EXPECT_EQ(movies_->panelRect(), (Rect{0, 0, 64, 48}));
  EXPECT_FALSE(movies_->panelVisible());
  EXPECT_EQ(player_.plays, 0);  // not before the play command
  // The player reads exactly the entry's bytes where they lie.
  std::string path = "op.avi";
  int64_t size = 0;
  const int64_t offset = files_.LocateDataFile(kMovieKind, nullptr, &size, path);
  EXPECT_EQ(player_.openedPath, path);
  EXPECT_EQ(player_.openedOffset, offset);
  EXPECT_EQ(player_.openedSize, size);
  if (packed()) {
    EXPECT_EQ(size, static_cast<int64_t>(opBytes_.size()));
    EXPECT_GT(offset, 0);
  }

  ScriptAssembler play;
  play.MovieOperation(1);
  EXPECT_EQ(Run(play), kScriptEndPass);
  EXPECT_TRUE(movies_->panelVisible());
  EXPECT_EQ(player_.plays, 1);
  ASSERT_FALSE(moviesHost_.moviePresents.empty());
  EXPECT_EQ(moviesHost_.moviePresents.back(), (Rect{0, 0, 64, 48}));
  EXPECT_EQ(moviesHost_.lastPixel, (std::vector<uint8_t>{0, 0, 255, 255}));  // picture 0
  Pass(40);
  EXPECT_EQ(moviesHost_.lastPixel, (std::vector<uint8_t>{1, 0, 254, 255}));  // picture 1

  // The first end rewinds and plays again; the second closes.
  for (int i = 0; i < 5; ++i) Pass(40);
  EXPECT_TRUE(movies_->IsMovieOpen());
  EXPECT_EQ(player_.rewinds, 1);
  EXPECT_EQ(player_.plays, 2);
  EXPECT_TRUE(moviesHost_.stagePresents.empty());
  for (int i = 0; i < 5; ++i) Pass(40);
  EXPECT_FALSE(movies_->IsMovieOpen());
  EXPECT_FALSE(movies_->panelVisible());
  EXPECT_EQ(player_.closes, 1);
  EXPECT_EQ(moviesHost_.stagePresents, (std::vector<Rect>{Rect{0, 0, 64, 48}}));
  ScriptAssembler q;
  q.MovieOpenQuery(Global(0));
  Run(q);
  EXPECT_EQ(script_.GetVariable(Global(0)), 0);
}

TEST(MovieSound, VolumeFollowsTheMusicVolumeAndMute) {
  struct Case {
    int32_t volume;
    bool muted;
    int32_t hundredthsDb;
  } cases[] = {{100, false, 0},      {50, false, -602},     {25, false, -1204}, {10, false, -2000},
               {0, false, -10000},   {100, true, -10000},   {150, false, 0},    {-5, false, -10000}};
  for (const Case& c : cases)
    EXPECT_EQ(MovieSoundVolume(c.volume, c.muted), c.hundredthsDb) << c.volume << (c.muted ? " muted" : "");
}

TEST_P(MovieCommandsTest, TheMovieSoundTakesThePlayersMusicVolumeAndMutes) {
  script_.switches().userVolume = {100, 50, 100};
  ScriptAssembler a;
  a.OpenMovie("op.avi", kMovieKind, Imm(0));
  a.MovieOperation(1);
  Run(a);
  ASSERT_TRUE(player_.IsPlaying());
  EXPECT_EQ(player_.soundVolume, -602);
  // Changed while it plays: the next pass follows.
  script_.switches().userVolume[1] = 100;
  Pass(40);
  EXPECT_EQ(player_.soundVolume, 0);
  script_.switches().muteFlags[1] = 1;  // the music muted (alone, or with everything)
  Pass(40);
  EXPECT_EQ(player_.soundVolume, -10000);
  script_.switches().muteFlags[1] = 0;
  script_.switches().userVolume[0] = script_.switches().userVolume[2] = 0;  // voice and effects do not count
  Pass(40);
  EXPECT_EQ(player_.soundVolume, 0);
}

TEST_P(MovieCommandsTest, RepeatCountZeroPlaysUntilClosed) {
  ScriptAssembler a;
  a.OpenMovie("op", kMovieKind, Imm(0));
  a.MovieOperation(1);
  Run(a);
  for (int i = 0; i < 60; ++i) Pass(40);
  EXPECT_TRUE(movies_->IsMovieOpen());
  EXPECT_GE(player_.rewinds, 9);
  ScriptAssembler close;
  close.MovieOperation(2);
  EXPECT_EQ(Run(close), kScriptEndPass);
  EXPECT_FALSE(movies_->IsMovieOpen());
}

TEST_P(MovieCommandsTest, OpeningTheOpenMovieAgainOnlySetsTheCountAndRewinds) {
  ScriptAssembler a;
  a.OpenMovie("op.avi", kMovieKind, Imm(3));
  a.MovieOperation(1);
  a.OpenMovie("OP.AVI", kMovieKind, Imm(5));
  Run(a);
  EXPECT_EQ(player_.opens, 1);
  EXPECT_EQ(player_.closes, 0);
  EXPECT_EQ(player_.rewinds, 1);
  EXPECT_EQ(player_.plays, 1);
  EXPECT_EQ(movies_->repeatCount(), 5);
  // Another name closes the old movie first.
  ScriptAssembler b;
  b.OpenMovie("big", kMovieKind, Imm(1));
  Run(b);
  EXPECT_EQ(player_.closes, 1);
  EXPECT_EQ(player_.opens, 2);
  EXPECT_EQ(movies_->movieName(), "big");
}

TEST_P(MovieCommandsTest, APackedEntryPlaysFromItsUnpackedBytes) {
  ScriptAssembler a;
  a.OpenMovie("big", kMovieKind, Imm(1));
  EXPECT_EQ(Run(a), kScriptEndPass);
  ASSERT_TRUE(movies_->IsMovieOpen());
  if (packed()) {
    EXPECT_EQ(player_.openedBytes, 5000u);
  } else {
    EXPECT_EQ(player_.openedOffset, 0);  // the loose file, whole
  }
}

TEST_P(MovieCommandsTest, DiskMoviesMissingMoviesAndFailures) {
  struct Case {
    const char* what;
    const char* folder;  // the movie folder set first (null: none)
    const char* name;
    int32_t result;
    bool opened;
  };
  const std::vector<Case> cases = {
      {"data folder movie, .MPG found in any case", "movie", "SYS:\\intro", kScriptEndPass, true},
      {"data folder movie with its folder in the name", "", "sys:\\Movie\\INTRO.avi", kScriptEndPass, true},
      {"missing data folder movie", "movie", "SYS:\\none", kScriptGoOn, false},
      {"a name that climbs out of the folder", "movie", "SYS:\\..\\game\\Movie\\intro", kScriptGoOn, false},
      {"CD movie without a game CD", "movie", "CD:\\intro", kScriptGoOn, false},
      {"missing entry", nullptr, "nothing", kScriptGoOn, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    movies_->CloseMovie();
    ScriptAssembler a;
    if (c.folder) a.CdFolder(1, c.folder);
    a.OpenMovie(c.name, kMovieKind, Imm(1));
    EXPECT_EQ(Run(a), c.result);
    EXPECT_EQ(movies_->IsMovieOpen(), c.opened);
    if (c.opened) {
      EXPECT_EQ(player_.openedPath, root_ + "/Movie/Intro.mpg");
    }
    EXPECT_TRUE(moviesHost_.errors.empty());
  }
  // A movie the player cannot open: the error box and result 3.
  movies_->CloseMovie();
  std::string path = "op.avi";
  int64_t size = 0;
  files_.LocateDataFile(kMovieKind, nullptr, &size, path);
  player_.missing = {path};
  ScriptAssembler bad;
  bad.OpenMovie("op", kMovieKind, Imm(1));
  EXPECT_EQ(Run(bad), kScriptError);
  EXPECT_EQ(moviesHost_.errors, std::vector<std::string>{kMsgMovieOpenFailed});
  EXPECT_FALSE(movies_->IsMovieOpen());
}

TEST_P(MovieCommandsTest, TheRectangleCommand) {
  ScriptAssembler a;
  a.MovieRect(Imm(-4), Imm(8), Imm(40), Imm(30));
  EXPECT_EQ(Run(a), kScriptGoOn);  // no movie: stored only
  EXPECT_EQ(movies_->movieRect(), (Rect{-4, 8, 40, 30}));
  ScriptAssembler b;
  b.OpenMovie("op", kMovieKind, Imm(1));
  b.MovieOperation(1);
  b.MovieRect(Imm(10), Imm(10), Imm(10), Imm(20));  // empty: the whole stage
  EXPECT_EQ(Run(b), kScriptEndPass);
  EXPECT_EQ(movies_->panelRect(), (Rect{-4, 8, 40, 30}));  // the panel keeps its place
  EXPECT_EQ(movies_->displayRect(), (Rect{0, 0, 64, 48}));
  // Pause holds the picture, a second pause resumes.
  ScriptAssembler p;
  p.MovieOperation(5);
  Run(p);
  EXPECT_FALSE(player_.IsPlaying());
  Run(p);
  EXPECT_TRUE(player_.IsPlaying());
}

TEST_P(MovieCommandsTest, TheGameCdPathAndTheMovieFolder) {
  // The game CD is found on /dev/sr0 once a drive holds it.
  std::string found;
  movies_->SetGameCdFinder(nullptr, [&found] { return found; });
  struct Case {
    const char* path;
    const char* withoutCd;  // loose data; a packed game always takes the CD found
    const char* withCd;
    bool onDisc;
  };
  const Case cases[] = {
      {"", "", "/dev/sr0\\", true},
      {"Q:\\", "", "/dev/sr0\\", true},
      {"R:\\games", "", "/dev/sr0\\games\\", true},
      {"movies", "movies\\", "movies\\", false},
      {"movies\\", "movies\\", "movies\\", false},
      {"..\\other", "", "/dev/sr0\\", true},
      {"/tmp/x", "", "/dev/sr0\\", true},
      {"R:\\..\\x", "", "/dev/sr0\\", true},
  };
  for (const Case& c : cases) {
    for (const bool cd : {false, true}) {
      found = cd ? "/dev/sr0\\" : "";
      ScriptAssembler a;
      a.CdFolder(0, c.path);
      EXPECT_EQ(Run(a), kScriptGoOn);
      const std::string expected = packed() ? found : cd ? c.withCd : c.withoutCd;
      EXPECT_EQ(movies_->gameCdPath(), expected) << c.path << " cd " << cd;
      EXPECT_EQ(movies_->gameCdOnDisc(), !expected.empty() && (packed() || c.onDisc)) << c.path << " cd " << cd;
    }
  }
  // The movie folder gets its separator, by characters: 0x95 0x5C is one.
  const struct {
    const char* text;
    const char* folder;
  } folders[] = {{"", "\\"}, {"mov\\", "mov\\"}, {"mov", "mov\\"}, {"\x95\x5C", "\x95\x5C\\"},
                 {"\x95\x5C\\", "\x95\x5C\\"}};
  for (const auto& f : folders) {
    ScriptAssembler b;
    b.CdFolder(1, f.text);
    Run(b);
    EXPECT_EQ(movies_->movieFolder(), f.folder) << f.text;
  }
}

TEST_P(MovieCommandsTest, ACdMovieOpensFromTheGameCdImage) {
  const cdimage::CdImage image = cdimage::BuildCdImage(
      "GAME", {{"OP.AVI", std::vector<uint8_t>(3000, 0x55)}, {"G_MOVIE.DAT", {'m'}}}, {cdimage::TonePcm(440, 0.1)});
  platform::FakeCdAudio cd;
  cd.drives = {"/dev/sr0"};
  cd.discs["/dev/sr0"] = {image.toc, std::make_shared<std::vector<uint8_t>>(image.bin), {}};
  CdDriveTable drives(&cd, root_);
  drives.CacheDriveLabels();
  movies_->SetGameCdFinder(&drives, [&drives] { return drives.FindGameCdDrive("", "", "MOVIE"); });
  ScriptAssembler a;
  a.CdFolder(0, "");
  a.CdFolder(1, "");
  a.OpenMovie("cd:\\op", kMovieKind, Imm(1));
  EXPECT_EQ(Run(a), kScriptEndPass);
  EXPECT_EQ(movies_->gameCdPath(), "/dev/sr0\\");
  ASSERT_TRUE(movies_->IsMovieOpen());
  EXPECT_EQ(player_.openedBytes, 3000u);  // read from the data track
  ScriptAssembler b;
  b.OpenMovie("CD:\\none", kMovieKind, Imm(1));
  movies_->CloseMovie();
  EXPECT_EQ(Run(b), kScriptGoOn);
  EXPECT_FALSE(movies_->IsMovieOpen());
}

INSTANTIATE_TEST_SUITE_P(Data, MovieCommandsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Packed" : "Loose"; });

}  // namespace
}  // namespace zuk::testing
