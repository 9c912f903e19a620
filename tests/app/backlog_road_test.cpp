// The road of the backlog through the main form on the fake platform: the
// log records what the messages add, the script opens the view (which then
// holds the script and takes the keys, the mouse and the wheel), the page
// shows on the window, scrolls and closes again with the stage back as it
// was; a picked choice goes into the log when the game asks for it.
#include <gtest/gtest.h>

#include "app/engine_main_form.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"
#include "support/engine_run.h"

namespace zuk {
namespace {

using platform::EventKind;
using platform::InputEvent;

class BacklogRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(tools::WriteSampleGame(dir_.path() + "/g", false, {.waitForClose = true, .messageLogSize = 8192},
                                       &error))
        << error;
    fake_.platform().instanceLockFolder = dir_.path();
    form_ = std::make_unique<TEngineMainForm>(fake_.platform(), process_,
                                              EngineStart{ParseCommandLine({"/d", dir_.path() + "/g"}), "."});
    form_->FormShow();
    ASSERT_FALSE(form_->closed());
    ASSERT_NE(form_->backlog(), nullptr);
    fake_.loop.RunUntil(fake_.clock.Now() + 100);
  }
  FormBacklog& backlog() { return *form_->backlog(); }
  text::LogViewState& st() { return backlog().view().state(); }
  bool Send(EventKind kind, uint16_t key = 0, int wheel = 0) {
    InputEvent e;
    e.kind = kind;
    e.key = key;
    e.wheelDelta = wheel;
    return form_->HandleInputEvent(e);
  }
  bool Click(platform::MouseButton button, int x, int y) {
    InputEvent e;
    e.kind = EventKind::MouseDown;
    e.button = button;
    e.x = x;
    e.y = y;
    form_->HandleInputEvent(e);
    e.kind = EventKind::MouseUp;
    return form_->HandleInputEvent(e);
  }
  std::vector<uint32_t> Screen() const {
    std::vector<uint32_t> out;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) out.push_back(fake_.window.PixelAt(x, y));
    return out;
  }

  files::PrivateTempFolder dir_{"zukbacklog"};
  platform::FakePlatform fake_{{640, 480}};
  EngineProcessState process_;
  std::unique_ptr<TEngineMainForm> form_;
};

TEST_F(BacklogRoad, TheScriptOpensThePageWhichScrollsAndCloses) {
  MessageLogCommands& c = backlog().commands();
  // Without a started log the view does not open and the script goes on.
  const uint8_t open[8] = {8, 75, 0, 0, 0, 10, 0, 1};
  EXPECT_EQ(c.LogCommand(open), 0);
  EXPECT_FALSE(form_->BacklogOpen());
  c.StartMessageLog();
  ASSERT_TRUE(c.logEnabled());
  for (int i = 0; i < 30; ++i) form_->script().hosts().userData->AddLogEntry("message " + std::to_string(i));
  ASSERT_EQ(form_->userData()->log().count(), 30u);
  const std::vector<uint32_t> before = Screen();

  EXPECT_EQ(c.LogCommand(open), static_cast<int32_t>(WaitBacklog));
  ASSERT_TRUE(form_->BacklogOpen());
  EXPECT_NE(Screen(), before);  // the page is on the window
  // The default look: 30 entries of one 24-pixel line, 36 between them,
  // in a text area 464 high.
  EXPECT_EQ(st().logScrollMax, 30 * 24 + 29 * 36 - 464);
  EXPECT_EQ(st().logScrollPos, st().logScrollMax);

  // The keys are the view's while it is open.
  EXPECT_TRUE(Send(EventKind::KeyDown, platform::VK_UP));
  EXPECT_EQ(st().logScrollPos, st().logScrollMax - 24);
  EXPECT_TRUE(Send(EventKind::KeyDown, platform::VK_HOME));
  EXPECT_EQ(st().logScrollPos, 0);
  EXPECT_FALSE(Send(EventKind::KeyDown, 'Q'));  // passed on
  EXPECT_TRUE(Send(EventKind::Wheel, 0, 120));  // away from the user: on
  EXPECT_EQ(st().logScrollPos, 24);
  // The idle pass does nothing while the view is open.
  form_->script().setWaitState(0);
  bool done = false;
  form_->EngineIdle(done);
  EXPECT_TRUE(done);
  EXPECT_TRUE(form_->BacklogOpen());

  // The top button (id 2, at the top of the right column) goes to the top.
  const ImageButton& top = st().logButtons[1];
  ASSERT_EQ(top.id, 2);
  EXPECT_TRUE(top.enabled);
  Click(platform::MouseButton::Left, top.dest.Left + 2, top.dest.Top + 2);
  EXPECT_EQ(st().logScrollPos, 0);
  EXPECT_FALSE(st().logButtons[1].enabled);  // nothing above any more

  EXPECT_TRUE(Send(EventKind::KeyDown, platform::VK_ESCAPE));
  EXPECT_FALSE(form_->BacklogOpen());
  EXPECT_EQ(Screen(), before);  // the stage is back
  // The right button closes too.
  c.LogCommand(open);
  ASSERT_TRUE(form_->BacklogOpen());
  Click(platform::MouseButton::Right, 10, 10);
  EXPECT_FALSE(form_->BacklogOpen());
}

TEST_F(BacklogRoad, APickedChoiceGoesIntoTheLogWhenAsked) {
  backlog().commands().StartMessageLog();
  form_->script().switches().logPickedChoices = 1;
  form_->choice.entries.clear();
  form_->choiceWindow()->commands().AddChoice(3, "go left");
  form_->script().setWaitState(form_->choiceWindow()->commands().ShowChoices(30));
  form_->PickChoice(0);
  ASSERT_EQ(form_->userData()->log().count(), 1u);
  EXPECT_EQ(form_->userData()->log().GetLogEntryText(0), "go left");
}

TEST(BacklogLoad, ALoadedGameStartsWithAnEmptyLogThatStillRecords) {
  files::PrivateTempFolder dir("zukbackloglo");
  const std::string root = dir.path() + "/game";
  std::string error;
  ASSERT_TRUE(tools::WriteSampleGame(root, false, {.waitForClose = true, .messageLogSize = 8192}, &error)) << error;
  test_support::EngineRun engine(dir.path(), root, dir.path() + "/Documents");
  engine.Show(100);
  TEngineMainForm& form = engine.form;
  ASSERT_FALSE(form.closed());
  MessageLogCommands& c = form.backlog()->commands();
  c.StartMessageLog();
  form.script().hosts().userData->AddLogEntry("before the save");
  ASSERT_TRUE(form.saveData()->SaveSlot(1, false));
  form.script().hosts().userData->AddLogEntry("after the save");
  form.saveData()->LoadSlot(1, PackFileRef::OfKind(kKindScript), std::nullopt);
  EXPECT_EQ(form.userData()->log().count(), 0u);
  EXPECT_TRUE(c.logEnabled());
  EXPECT_TRUE(form.script().logEnabled());
}

}  // namespace
}  // namespace zuk
