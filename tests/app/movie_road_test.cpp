// A movie through the main form on the fake platform: the script opens a
// movie from the data folder, plays it and waits; the panel's pictures reach
// the window over the stage, and the wait ends when the movie closes at its
// end, or at once on Esc while the movie plays on.
#include <gtest/gtest.h>

#include <memory>

#include "app/engine_main_form.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "scriptasm/script_assembler.h"

namespace zuk {
namespace {

using scriptasm::Global;
using scriptasm::Imm;

class MovieRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    root_ = dir_.path() + "/g";
    ASSERT_TRUE(tools::WriteSampleGame(root_, false, {.waitForClose = true}, &error)) << error;
    ASSERT_TRUE(files::AtomicWriteFile(root_ + "/clip.avi", std::vector<uint8_t>(64, 1)));
    fake_.platform().instanceLockFolder = dir_.path();
    form_ = std::make_unique<TEngineMainForm>(fake_.platform(), process_,
                                              EngineStart{ParseCommandLine({"/d", root_}), "."});
    form_->FormShow();
    fake_.loop.RunUntil(fake_.clock.Now() + 50);
    ASSERT_FALSE(form_->closed());
  }
  // Runs a scenario that opens the movie with `repeat`, plays it, waits for
  // it (global 7 := 1 after the wait), waits again and sets global 7 := 2.
  void StartMovieScenario(int repeat) {
    scriptasm::ScriptAssembler a;
    a.CdFolder(1, "");
    a.OpenMovie("SYS:\\clip", 6, Imm(repeat));
    a.MovieOperation(1);
    a.Wait(6);
    a.Set(Global(7), 1);
    a.Wait(6);
    a.Set(Global(7), 2);
    const int loop = a.Here();
    a.Wait(3);
    a.Jump(loop);
    const std::vector<uint8_t> code = a.Finish();
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(files::AtomicWriteFile(root_ + "/Top/script/MovieTest.bsd", code));
    form_->script().setWaitState(0);
    ASSERT_TRUE(form_->script().LoadScript(PackFileRef::OfKind(kKindScript), "MovieTest", {}, false));
    Passes(5);
  }
  void Passes(int n) {
    for (int i = 0; i < n; ++i) {
      bool done = true;
      form_->EngineIdle(done);
    }
  }
  int32_t G7() { return form_->script().GetVariable(Global(7)); }

  files::PrivateTempFolder dir_{"zukmovie"};
  std::string root_;
  platform::FakePlatform fake_{{640, 480}};
  EngineProcessState process_;
  std::unique_ptr<TEngineMainForm> form_;
};

TEST_F(MovieRoad, ThePanelShowsTheMovieAndTheWaitEndsWhenItCloses) {
  fake_.window.ClearPresents();
  StartMovieScenario(1);
  EXPECT_TRUE(form_->IsMovieOpen());
  EXPECT_EQ(form_->script().waitState(), WaitMovie);
  EXPECT_EQ(fake_.platform().movies, &fake_.movies);
  EXPECT_EQ(fake_.movies.openedPath, root_ + "/clip.avi");
  ASSERT_FALSE(fake_.window.presents().empty());
  const auto& shown = fake_.window.presents().back();
  EXPECT_EQ(shown.rect, (platform::Rect{0, 0, 640, 480}));
  ASSERT_FALSE(shown.pixels.empty());
  EXPECT_EQ(shown.pixels[0], 0xFF0000u);  // the fake movie's first picture: red
  EXPECT_EQ(G7(), 0);

  fake_.movies.Advance(1000);
  Passes(3);
  EXPECT_FALSE(form_->IsMovieOpen());
  EXPECT_EQ(G7(), 2);  // both waits ended
  // The stage came back where the panel was.
  EXPECT_EQ(fake_.window.presents().back().rect, (platform::Rect{0, 0, 640, 480}));
  EXPECT_NE(fake_.window.presents().back().pixels[0], 0xFF0000u);
}

TEST_F(MovieRoad, EscEndsTheWaitAndTheMoviePlaysOn) {
  StartMovieScenario(0);
  EXPECT_EQ(form_->script().waitState(), WaitMovie);
  uint8_t esc = 27;
  form_->FormKeyPress(esc);
  Passes(1);
  EXPECT_EQ(G7(), 1);
  EXPECT_TRUE(form_->IsMovieOpen());
  EXPECT_EQ(form_->script().waitState(), WaitMovie);  // the second wait
  // The end of play closes the movie and its game ends it.
  form_->EndPlay();
  EXPECT_FALSE(form_->IsMovieOpen());
}

}  // namespace
}  // namespace zuk
