// An alpha-fade pattern on the main form: loaded at the scenario's level it
// goes into a saved game, and a load in a fresh run brings it back, so the
// pattern dissolve plays it; a saved pattern that is gone shows its error
// (or is listed as missing) and the load goes on with crossfades.
#include <gtest/gtest.h>

#include "afbtool/afb_writer.h"
#include "app/engine_main_form.h"
#include "archive/zuk_file.h"
#include "commands/alpha_fade_commands.h"
#include "packtool/game_tree.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "support/scene_game.h"

namespace zuk {
namespace {

// Effect 1 at speed level 4: a crossfade of 8 steps, or the 4-step pattern
// and the final present.
constexpr size_t kCrossfadePresents = 8, kPatternPresents = 5;

class AlphaFadeSave : public ::testing::Test {
 protected:
  void SetUp() override {
    tools::GameTree tree = test_support::SceneFirstSampleGame();
    afbtool::AfbSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.frames = afbtool::SweepFrames(320, 240, 4);
    tree.files.push_back({kKindAlphaLine, "fade.afb", afbtool::WriteAfb(spec), tools::EntryStorage::kAuto});
    // As large as the pattern, so the buffer holds either.
    tree.files.push_back({kKindAlphaLine, "other.afb", afbtool::WriteAfb(spec), tools::EntryStorage::kAuto});
    mkdir(root_.c_str(), 0755);
    std::string error;
    ASSERT_TRUE(tools::WriteLooseTree(tree, root_, DefaultFormatKeys(), &error)) << error;
  }

  struct Run {
    platform::FakePlatform fake{{640, 480}};
    EngineProcessState process;
    std::unique_ptr<TEngineMainForm> form;
  };
  std::unique_ptr<Run> Start(bool materialCheck = false) {
    auto run = std::make_unique<Run>();
    run->fake.platform().instanceLockFolder = dir_.path();
    std::vector<std::string> args = {"/d", root_};
    if (materialCheck) args.push_back("/MF");
    run->form = std::make_unique<TEngineMainForm>(run->fake.platform(), run->process,
                                                  EngineStart{ParseCommandLine(args), root_, documents_});
    run->form->FormShow();
    run->fake.loop.RunUntil(run->fake.clock.Now() + 3000);
    EXPECT_FALSE(run->form->closed());
    EXPECT_NE(run->form->stage(), nullptr);
    return run;
  }
  // The presents of one effect-1 update.
  static size_t Dissolve(Run& run) {
    run.fake.window.ClearPresents();
    EXPECT_TRUE(run.form->stage()->stage().UpdateScreen(8, 1, 4, TColor{}, false));
    return run.fake.window.presents().size();
  }

  files::PrivateTempFolder dir_{"zukalphafade"};
  std::string root_ = dir_.path() + "/game", documents_ = dir_.path() + "/Documents";
};

TEST_F(AlphaFadeSave, ALoadInAFreshRunBringsThePatternBackOrGoesOnWithoutIt) {
  {
    auto run = Start();
    AlphaFadeCommands& alpha = run->form->stage()->alphaFade();
    EXPECT_EQ(Dissolve(*run), kCrossfadePresents);
    ASSERT_EQ(alpha.LoadAlphaFadeCommand(PackFileRef::OfKind(kKindAlphaLine), "fade"), kScriptGoOn);
    EXPECT_EQ(Dissolve(*run), kPatternPresents);
    ASSERT_TRUE(run->form->saveData()->SaveSlot(1, false));
    // A saved game whose pattern file is gone by the time it is loaded.
    ASSERT_EQ(alpha.LoadAlphaFadeCommand(PackFileRef::OfKind(kKindAlphaLine), "other"), kScriptGoOn);
    ASSERT_TRUE(run->form->saveData()->SaveSlot(2, false));
  }
  ASSERT_TRUE(files::RemoveTree(root_ + "/Top/alpha/other.afb"));
  {
    auto run = Start();
    EXPECT_EQ(Dissolve(*run), kCrossfadePresents);
    run->form->saveData()->LoadSlot(1, PackFileRef::OfKind(kKindScript), std::nullopt);
    EXPECT_TRUE(run->fake.dialogs.shown().empty());
    EXPECT_EQ(run->form->stage()->alphaFade().rememberedName(), "fade");
    EXPECT_EQ(Dissolve(*run), kPatternPresents);
    run->form->saveData()->LoadSlot(2, PackFileRef::OfKind(kKindScript), std::nullopt);
    ASSERT_EQ(run->fake.dialogs.shown().size(), 1u);
    EXPECT_EQ(run->fake.dialogs.shown()[0].text, kMsgAlphaFadeOpenFailed);
    EXPECT_EQ(Dissolve(*run), kCrossfadePresents);
    run->fake.loop.RunUntil(run->fake.clock.Now() + 500);
    EXPECT_FALSE(run->form->closed());
  }
  auto run = Start(true);
  run->form->saveData()->LoadSlot(2, PackFileRef::OfKind(kKindScript), std::nullopt);
  EXPECT_TRUE(run->fake.dialogs.shown().empty());
  const auto report = files::ReadWholeFile(run->form->materialReport().reportPath());
  ASSERT_TRUE(report);
  const std::string text(report->begin(), report->end());
  EXPECT_NE(text.find("ALPHA:\tother.afb\r\n"), std::string::npos) << text;
  EXPECT_EQ(Dissolve(*run), kCrossfadePresents);
}

}  // namespace
}  // namespace zuk
