// A stream line on the main form: the buffer made at the first scenario
// start from the game's largest strip, the idle pass stepping a started
// strip on the clock and the stage showing it (its transparent colour
// showing the picture behind), a saved game bringing it back running in a
// fresh run, and a saved strip whose file is gone named in the error box or
// listed under "SLINE".
#include <gtest/gtest.h>

#include "app/engine_main_form.h"
#include "archive/zuk_file.h"
#include "commands/stream_line_commands.h"
#include "packtool/game_tree.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "slptool/slp_writer.h"
#include "support/engine_run.h"
#include "support/scene_game.h"

namespace zuk {
namespace {

constexpr int kDestX = 100, kDestY = 120, kCloud = 8;
constexpr uint32_t kWhite = 0xFFFFFF;

class StreamLineSave : public ::testing::Test {
 protected:
  void SetUp() override {
    tools::GameTree tree = test_support::SceneFirstSampleGame();
    // 64 x 4: a white cloud in the first 8 columns, blue sky (transparent)
    // in the rest; a 32-pixel window moving right 4 pixels every 10 ms.
    slptool::SlpSpec spec;
    spec.dataWidth = 64;
    spec.dataHeight = 4;
    spec.viewWidth = 32;
    spec.viewHeight = 4;
    spec.step = 4;
    spec.interval = 1;
    spec.destX = kDestX;
    spec.destY = kDestY;
    spec.colours = {0x000000FF, kWhite};
    spec.transparent = true;
    spec.transparentBlue = 0xFF;
    spec.data.assign(64 * 4, 0);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < kCloud; ++x) spec.data[static_cast<size_t>(y * 64 + x)] = 1;
    tree.files.push_back({kKindAlphaLine, "clouds.slp", slptool::WriteSlp(spec), tools::EntryStorage::kAuto});
    // Another strip keeps the buffer when clouds.slp is gone.
    tree.files.push_back({kKindAlphaLine, "rain.slp", slptool::WriteSlp(spec), tools::EntryStorage::kAuto});
    mkdir(root_.c_str(), 0755);
    std::string error;
    ASSERT_TRUE(tools::WriteLooseTree(tree, root_, DefaultFormatKeys(), &error)) << error;
  }

  std::unique_ptr<test_support::EngineRun> Start(bool materialCheck = false) {
    std::vector<std::string> args;
    if (materialCheck) args.push_back("/MF");
    auto run = std::make_unique<test_support::EngineRun>(dir_.path(), root_, documents_, args);
    run->Show(3000);
    EXPECT_FALSE(run->form.closed());
    EXPECT_NE(run->form.stage(), nullptr);
    return run;
  }
  static StreamLineCommands& Strip(test_support::EngineRun& run) { return run.form.stage()->streamLine(); }
  static int32_t Command(test_support::EngineRun& run, uint8_t sub) {
    const uint8_t cmd[8] = {8, 70, 0, 0, 0, sub, 0, 0};
    return Strip(run).StreamLineCommand(cmd);
  }
  // The window's row through the strip: for each of its 32 columns, the
  // cloud ('#'), the picture behind (' ') or anything else ('?').
  static std::string Shown(test_support::EngineRun& run, const std::vector<uint32_t>& behind) {
    std::string row;
    for (int j = 0; j < 32; ++j) {
      const uint32_t v = run.fake.window.PixelAt(kDestX + j, kDestY + 2);
      row += v == kWhite ? '#' : v == behind[static_cast<size_t>(j)] ? ' ' : '?';
    }
    return row;
  }
  // What the cloud should look like with the window at x.
  static std::string Expected(int x) {
    std::string row;
    for (int j = 0; j < 32; ++j) row += x + j < kCloud ? '#' : ' ';
    return row;
  }
  static std::vector<uint32_t> Behind(test_support::EngineRun& run) {
    std::vector<uint32_t> v;
    for (int j = 0; j < 32; ++j) v.push_back(run.fake.window.PixelAt(kDestX + j, kDestY + 2));
    return v;
  }

  files::PrivateTempFolder dir_{"zukstreamline"};
  std::string root_ = dir_.path() + "/game", documents_ = dir_.path() + "/Documents";
};

TEST_F(StreamLineSave, TheStripRunsOnTheStageAndComesBackRunningAfterALoad) {
  std::vector<uint32_t> behind;
  {
    auto run = Start();
    EXPECT_EQ(Strip(*run).bufferSize(), 65536u) << "the largest strip, in 64 KiB units";
    behind = Behind(*run);
    ASSERT_EQ(Strip(*run).LoadStreamLineCommand(PackFileRef::OfKind(kKindAlphaLine), "clouds"), kScriptGoOn);
    Command(*run, 0);
    run->RunFor(1);
    const int x0 = Strip(*run).player().state.x;
    EXPECT_EQ(Shown(*run, behind), Expected(x0));
    run->RunFor(20);
    const int x1 = Strip(*run).player().state.x;
    EXPECT_GT(x1, x0);
    EXPECT_EQ(Shown(*run, behind), Expected(x1)) << "at x " << x1;
    ASSERT_TRUE(run->form.saveData()->SaveSlot(1, false));
    // Stopped: the strip stays where it is.
    Command(*run, 1);
    run->RunFor(50);
    EXPECT_EQ(Strip(*run).player().state.x, x1);
    EXPECT_EQ(Shown(*run, behind), Expected(x1));
    ASSERT_TRUE(run->form.saveData()->SaveSlot(2, false));
  }
  {
    auto run = Start();
    EXPECT_FALSE(Strip(*run).visible());
    run->form.saveData()->LoadSlot(1, PackFileRef::OfKind(kKindScript), std::nullopt);
    EXPECT_TRUE(run->fake.dialogs.shown().empty());
    EXPECT_TRUE(Strip(*run).running());
    run->RunFor(15);
    const int x = Strip(*run).player().state.x;
    EXPECT_EQ(Shown(*run, behind), Expected(x));
    run->RunFor(10);
    EXPECT_NE(Strip(*run).player().state.x, x) << "it moves on";
    // The stopped save loads the strip stopped and hidden.
    run->form.saveData()->LoadSlot(2, PackFileRef::OfKind(kKindScript), std::nullopt);
    EXPECT_TRUE(Strip(*run).Loaded());
    EXPECT_FALSE(Strip(*run).running());
    EXPECT_FALSE(Strip(*run).visible());
    run->RunFor(10);
    EXPECT_EQ(Shown(*run, behind), Expected(1000));
  }
  ASSERT_TRUE(files::RemoveTree(root_ + "/Top/alpha/clouds.slp"));
  {
    auto run = Start();
    run->form.saveData()->LoadSlot(1, PackFileRef::OfKind(kKindScript), std::nullopt);
    ASSERT_EQ(run->fake.dialogs.shown().size(), 1u);
    EXPECT_EQ(run->fake.dialogs.shown()[0].text, kMsgStreamLineOpenFailed);
    EXPECT_FALSE(Strip(*run).visible());
  }
  auto run = Start(true);
  run->form.saveData()->LoadSlot(1, PackFileRef::OfKind(kKindScript), std::nullopt);
  EXPECT_TRUE(run->fake.dialogs.shown().empty());
  const auto report = files::ReadWholeFile(run->form.materialReport().reportPath());
  ASSERT_TRUE(report);
  const std::string text(report->begin(), report->end());
  EXPECT_NE(text.find("SLINE:\tclouds.slp\r\n"), std::string::npos) << text;
  EXPECT_FALSE(Strip(*run).visible());
  run->RunFor(100);
  EXPECT_FALSE(run->form.closed());
}

}  // namespace
}  // namespace zuk
