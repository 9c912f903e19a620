// Start-up, the idle loop and the end of play of the main form on the fake
// platform, with the sample game loose on disk.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <vector>
#include <sstream>

#include "app/engine_main_form.h"
#include "app/startup_messages.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "support/journal_text.h"
#include "samplegame/sample_game.h"
#include "script/journal.h"

namespace zuk {
namespace {

using testing_support::JournalText;

// What one run leaves behind, copied out because the form and the fake platform are gone when
// Start returns.
struct StartResult {
  std::vector<std::string> messages;
  std::string journal;
  // Whether the stage work surface existed once the form was constructed, taken before FormShow.
  bool secondStage = false;
  bool closedAtShow = false;
  // Needs both a closed form and tag 1; a game still open when the simulated time runs out gives
  // false.
  bool endedPlay = false;
};

class EngineStartup : public ::testing::Test {
 protected:
  // Writes a sample game, runs the form on it and collects the outcome. The depth is the desktop's
  // colour depth, and holdLock makes a second owner hold the game's instance lock. A windowLimit
  // of 0 lets the sample game start, while 320 is too small for its stage.
  StartResult Start(const tools::SampleGameOptions& options, int depth = 24, bool holdLock = false,
                    int windowLimit = 0) {
    // Each call gets its own folder ("/game0", "/game1" and so on), so a test that starts several
    // games never reads the journal of an earlier one.
    const std::string root = dir_.path() + "/game" + std::to_string(n_++);
    std::string error;
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns a StartResult.
    EXPECT_TRUE(tools::WriteSampleGame(root, false, options, &error)) << error;
    platform::FakePlatform fake({640, 480});
    fake.platform().instanceLockFolder = dir_.path();
    fake.window.SetDesktop({1920, 1080, depth});
    fake.window.LimitClientSize(windowLimit);
    platform::InstanceLock other;
    // Taken before the form exists and kept until Start returns, so the form meets a held lock
    // during its whole life. Name and folder must be the ones the form uses, or the two would not
    // collide.
    if (holdLock) other.Acquire("zukengine_sample", dir_.path());
    EngineStart start{ParseCommandLine({"/d", root, "/J"}), root};
    EngineProcessState process;
    StartResult run;
    {
      TEngineMainForm form(fake.platform(), process, start);
      run.secondStage = !form.surfaces().stageWork.Empty();
      form.FormShow();
      run.closedAtShow = form.closed();
      // Five seconds on the fake clock, in milliseconds, are enough for the sample game to finish.
      // A form that closed in FormShow has nothing left to run.
      if (!form.closed()) fake.loop.RunUntil(fake.clock.Now() + 5000);
      run.endedPlay = form.closed() && form.tag() == 1;
    }
    for (const auto& shown : fake.dialogs.shown()) run.messages.push_back(shown.text);
    // Read only after the form's scope has ended, since a game that is still open has its "End"
    // line for certain only once the form is destroyed.
    run.journal = JournalText(root);
    return run;
  }
  files::PrivateTempFolder dir_{"zukstart"};
  int n_ = 0;
};

// The text must reach up to the line's end, but what stands before it on the line is not compared.
// "Init Failed!!" and "Init. Failed!!" differ by the dot, so neither is found in place of the
// other.
bool Has(const std::string& journal, const std::string& line) { return journal.find(line + "\r\n") != std::string::npos; }

TEST_F(EngineStartup, TheSampleGameRunsToItsEnd) {
  const StartResult run = Start({});
  EXPECT_TRUE(run.messages.empty());
  EXPECT_TRUE(run.secondStage);
  EXPECT_FALSE(run.closedAtShow);
  EXPECT_TRUE(run.endedPlay);
  for (const char* line : {"Start", "Init. Start", "System Init. Success", "[Script Load \"GameInit\" Success]", "End"})
    EXPECT_TRUE(Has(run.journal, line)) << line << "\n" << run.journal;
  // "End\r\n" is five bytes long, so in a journal of 100 bytes its last occurrence must start at
  // 95.
  EXPECT_EQ(run.journal.rfind("End\r\n"), run.journal.size() - 5);  // the last line
}

// Runs one start for each way to fail. The journal line tells how far it came: "Init Failed!!"
// stands for a failure before "System Init. Success", and "Init. Failed!!" for one after it, which
// in this table is only the missing "GameInit".
TEST_F(EngineStartup, FailuresShowTheirMessageAndClose) {
  struct Case {
    const char* what;
    tools::SampleGameOptions options;
    int depth;
    bool holdLock;
    std::string message;  // empty: none
    const char* journalLine;
    bool secondStage;
  };
  std::vector<Case> cases = {
      {"no Config.bin", {.configBin = false}, 24, false, kMsgConfigLoadFailed, "Init Failed!!", true},
      {"font, not ignored", {.fontCount = 1, .ignoreFontFailure = 0}, 24, false, kMsgFontInitFailed, "Init Failed!!", false},
      {"8-bit screen", {}, 8, false, kMsgColourDepth, "Init Failed!!", false},
      {"second instance", {}, 24, true, std::string("\x83\x54\x83\x93\x83\x76\x83\x8B") + kMsgAlreadyRunning,
       "Init Failed!!", false},
      {"no GameInit", {.gameInit = false}, 24, false, "", "Init. Failed!!", true},
  };
  // A record whose names would lead out of their folders, whose buffers
  // would take gigabytes, or whose stage the work bitmaps cannot hold, is
  // refused like an unreadable one.
  const std::pair<const char*, const char*> badFields[] = {
      {"folder2", ".."},          {"folder2", "..\\..\\x"}, {"folder1", "\\Windows"},
      {"folder3", "/etc"},        {"folder5", "C:\\x"},      {"folder7", "\x81/.."},
      {"folder6", "a\\..\\..\\b"}, {"save_subfolder", "..\\Elsewhere"},
      {"message_log_size", "67108865"}, {"animation_buffer", "4294967295"},
  };
  // One bad side is enough for a refusal: {0, 480} has a usable height and {kStageWorkSide + 1,
  // 480} is too wide by a single pixel.
  const std::pair<int, int> badStages[] = {{65535, 65535}, {0, 0}, {0, 480}, {4097, 4097}, {kStageWorkSide + 1, 480}};
  // Each row changes one field of an otherwise good record, so the refusal can only come from that
  // field. The bad value doubles as the trace label.
  for (auto [name, value] : badFields)
    cases.push_back({value, {.configFields = {{name, value}}}, 24, false, kMsgConfigLoadFailed, "Init Failed!!", true});
  for (auto [w, h] : badStages)
    cases.push_back({"stage", {.configFields = {{"stage_width", std::to_string(w)}, {"stage_height", std::to_string(h)}}},
                       24, false, kMsgConfigLoadFailed, "Init Failed!!", true});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const StartResult run = Start(c.options, c.depth, c.holdLock);
    EXPECT_TRUE(run.closedAtShow);
    EXPECT_EQ(run.secondStage, c.secondStage);
    if (!c.message.empty()) {
      // Fatal, because front() on an empty vector is undefined.
      ASSERT_FALSE(run.messages.empty());
      EXPECT_EQ(run.messages.front(), c.message);
    }
    EXPECT_TRUE(Has(run.journal, c.journalLine)) << run.journal;
    // Compared both ways: the success line must be there for the late failure and must be absent
    // for all the early ones.
    EXPECT_EQ(Has(run.journal, "System Init. Success"), std::string(c.journalLine) == "Init. Failed!!");
    EXPECT_TRUE(Has(run.journal, "End"));
  }
}

TEST_F(EngineStartup, AWindowThatCannotTakeTheStageEndsTheStart) {
  const StartResult run = Start({}, 24, false, 320);
  EXPECT_TRUE(run.closedAtShow);
  EXPECT_TRUE(Has(run.journal, "Window size failed")) << run.journal;
  EXPECT_TRUE(Has(run.journal, "Init Failed!!"));
}

TEST_F(EngineStartup, MissingOptionalParts) {
  // A font that cannot be installed is no failure when the record says so.
  StartResult run = Start({.fontCount = 1, .ignoreFontFailure = 1});
  EXPECT_TRUE(run.endedPlay);
  EXPECT_TRUE(run.messages.empty());
  // No "RoutineHandle.bsd" is no failure; no "GameMenu" is one.
  run = Start({.routineHandlers = false});
  EXPECT_TRUE(Has(run.journal, "System Init. Success"));
  // Unlike a missing "GameInit", a missing "GameMenu" ends with the journal line of the early
  // failures.
  run = Start({.gameMenu = false});
  EXPECT_TRUE(run.closedAtShow);
  EXPECT_TRUE(Has(run.journal, "Init Failed!!"));
}

TEST_F(EngineStartup, CloseRequestRunsTheGamesCloseHandler) {
  for (bool handler : {true, false}) {
    const std::string root = dir_.path() + "/close" + std::to_string(handler);
    std::string error;
    // waitForClose keeps the game running by itself, so that the close request below is what ends
    // it.
    ASSERT_TRUE(tools::WriteSampleGame(root, false, {.closeHandler = handler, .waitForClose = true}, &error));
    platform::FakePlatform fake({640, 480});
    fake.platform().instanceLockFolder = dir_.path();
    EngineProcessState process;
    TEngineMainForm form(fake.platform(), process, EngineStart{ParseCommandLine({"/d", root}), root});
    form.FormShow();
    fake.loop.RunUntil(fake.clock.Now() + 200);
    ASSERT_FALSE(form.closed());
    // The request is refused at first: the handler (or, without one, the
    // end of play) decides.
    EXPECT_FALSE(form.FormCloseQuery());
    // The close takes effect in a later turn of the loop and not inside FormCloseQuery, so the
    // loop has to run before closed() is checked.
    fake.loop.RunUntil(fake.clock.Now() + 200);
    EXPECT_TRUE(form.closed());
    EXPECT_TRUE(form.FormCloseQuery());  // granted once play has ended
  }
}

TEST_F(EngineStartup, ElapsedTimeRunsAcrossMidnight) {
  const std::string root = dir_.path() + "/clock";
  std::string error;
  ASSERT_TRUE(tools::WriteSampleGame(root, false, {.waitForClose = true}, &error));
  platform::FakePlatform fake({640, 480});
  fake.platform().instanceLockFolder = dir_.path();
  // Half a second before midnight on the year's last day, set before the form is built so that its
  // start time falls on the old day. One second later the local time is 0:00:00.500 of the next
  // day, and a plain difference of the times of day would be negative.
  fake.clock.SetLocal({2026, 12, 31, 23, 59, 59, 500, 4});
  EngineProcessState process;
  TEngineMainForm form(fake.platform(), process, EngineStart{ParseCommandLine({"/d", root}), root});
  form.FormShow();
  fake.clock.Advance(1000);
  uint32_t rest = 0;
  EXPECT_EQ(form.GetElapsedSeconds(&rest), 1u);
  EXPECT_EQ(rest, 0u);
  fake.clock.Advance(500);
  EXPECT_EQ(form.GetElapsedSeconds(&rest), 1u);
  EXPECT_EQ(rest, 500u);
  // 1000 + 500 ms make 1500 ms in all: 1 whole second, a rest of 500 ms, and 15 tenths.
  EXPECT_EQ(form.GetElapsedDeciseconds(), 15u);
}

// The second report comes 3000 ms after the first. Another 3000 ms later the panel must still be
// up, and 2500 ms after that, 5500 ms from the second report, it must be gone. Had the time not
// restarted, the first check would fall 6000 ms into the panel's life, past its end.
TEST_F(EngineStartup, SecondMaterialReportRestartsThePanelTime) {
  const std::string root = dir_.path() + "/mat";
  std::string error;
  ASSERT_TRUE(tools::WriteSampleGame(root, false, {.waitForClose = true}, &error));
  platform::FakePlatform fake({640, 480});
  fake.platform().instanceLockFolder = dir_.path();
  EngineProcessState process;
  TEngineMainForm form(fake.platform(), process, EngineStart{ParseCommandLine({"/d", root, "/M"}), root});
  form.FormShow();
  ASSERT_TRUE(form.materialReport().materialCheck());  // loose files with "/M"
  form.materialReport().ReportMissingMaterial("graph\\a.lag", "GRAPH");
  fake.loop.RunUntil(fake.clock.Now() + 3000);
  form.materialReport().ReportMissingMaterial("b.lag", "GRAPH");
  fake.loop.RunUntil(fake.clock.Now() + 3000);
  EXPECT_TRUE(form.materialPanelShown());
  EXPECT_EQ(form.materialPanelText(), "b.lag");
  EXPECT_EQ(form.materialPanelCategory(), "GRAPH");
  // The window shows the red panel over the stage's corner, with white text
  // on its label line (the category) and on its caption line (the name).
  const platform::Rect panel = fake.window.panelRect();
  EXPECT_EQ(panel, (platform::Rect{0, 0, 320, 48}));
  // Counts pure white pixels in the rows from top up to, but not including, bottom, over the
  // panel's 320 columns.
  auto whiteIn = [&](int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 320; ++x) n += fake.window.PixelAt(x, y) == 0xFFFFFF;
    return n;
  };
  // The right end of the top row lies clear of the text, so it shows the panel's own red.
  EXPECT_EQ(fake.window.PixelAt(319, 0), 0xFF0000u);
  // A lower bound for each 24-row half proves that text was drawn there without tying the test to
  // exact glyph shapes.
  EXPECT_GT(whiteIn(0, 24), 20);
  EXPECT_GT(whiteIn(24, 48), 20);
  fake.loop.RunUntil(fake.clock.Now() + 2500);
  EXPECT_FALSE(form.materialPanelShown());
  EXPECT_TRUE(fake.window.panelRect().empty());
}

}  // namespace
}  // namespace zuk

namespace zuk {
namespace {

// Stands in for the settings and touches no storage: it counts the calls and lets a test choose
// the result of the delete.
struct RecordingSettings : EngineSettings {
  int reads = 0, writes = 0, deletes = 0;
  bool deleteWorks = true;
  void ReadSettings(TEngineMainForm&) override { ++reads; }
  void WriteSettings(TEngineMainForm&) override { ++writes; }
  bool DeleteGameSettings(const SystemConfig&) override {
    ++deletes;
    return deleteWorks;
  }
  bool HasPlayerSettings() const override { return false; }
};

// With both keys held, the start only offers the delete: the form closes after either answer and
// the game is not played. Only a confirmed delete that fails gives exit status 1; declining ends
// with 0.
TEST(EngineSettingsOffer, ShiftAndCtrlAtStartOfferToDeleteTheSettings) {
  struct Case {
    std::optional<platform::MessageAnswer> answer;  // nothing: closed, or Enter on the default
    bool deleteWorks;
    int deletes;
    int status;
    size_t boxes;
  };
  const Case cases[] = {
      {platform::MessageAnswer::Ok, true, 1, 0, 1},
      {platform::MessageAnswer::Cancel, true, 0, 0, 1},
      {std::nullopt, true, 0, 0, 1},
      // A failed delete says so and ends with a failure status.
      {platform::MessageAnswer::Ok, false, 1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer ? static_cast<int>(*c.answer) : 0);
    SCOPED_TRACE(c.deleteWorks);
    files::PrivateTempFolder dir("zukoffer");
    std::string error;
    ASSERT_TRUE(tools::WriteSampleGame(dir.path() + "/g", false, {}, &error));
    platform::FakePlatform fake({640, 480});
    fake.platform().instanceLockFolder = dir.path();
    fake.input.SetKeyDown(platform::VK_SHIFT, true);
    fake.input.SetKeyDown(platform::VK_CONTROL, true);
    // The answer is laid ready beforehand, because the box opens and is answered inside FormShow.
    if (c.answer) fake.dialogs.Answer(*c.answer);
    RecordingSettings settings;
    settings.deleteWorks = c.deleteWorks;
    EngineProcessState process;
    TEngineMainForm form(fake.platform(), process, EngineStart{ParseCommandLine({"/d", dir.path() + "/g"}), "."},
                         &settings);
    form.FormShow();
    EXPECT_TRUE(form.closed());
    ASSERT_EQ(fake.dialogs.shown().size(), c.boxes);
    const auto& box = fake.dialogs.shown()[0];
    EXPECT_EQ(box.text, kMsgDeleteSettingsText);
    EXPECT_EQ(box.caption, kMsgDeleteSettingsCaption);
    EXPECT_EQ(box.offered, (std::vector{platform::MessageAnswer::Ok, platform::MessageAnswer::Cancel}));
    // Enter answers Cancel: the settings stay.
    EXPECT_EQ(box.preferred, platform::MessageAnswer::Cancel);
    ASSERT_FALSE(fake.dialogs.beeps().empty());
    EXPECT_EQ(fake.dialogs.beeps()[0].kind, platform::BeepKind::Question);
    if (c.boxes > 1) {
      EXPECT_EQ(fake.dialogs.shown()[1].text, kMsgDeleteSettingsFailed);
    }
    EXPECT_EQ(settings.reads, 0);  // the settings were not read
    EXPECT_EQ(settings.deletes, c.deletes);
    EXPECT_EQ(process.ExitStatus(), c.status);
  }
}

}  // namespace
}  // namespace zuk

namespace zuk {
namespace {

// Holds a started game that waits for its close, so that a test can put the script into any wait
// state and look at a single idle pass.
class IdlePass : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(tools::WriteSampleGame(dir_.path() + "/g", false, {.waitForClose = true}, &error));
    fake_.platform().instanceLockFolder = dir_.path();
    form_ = std::make_unique<TEngineMainForm>(fake_.platform(), process_,
                                              EngineStart{ParseCommandLine({"/d", dir_.path() + "/g"}), "."});
    form_->FormShow();
    fake_.loop.RunUntil(fake_.clock.Now() + 50);
    // A fatal failure in SetUp keeps the test body from running, so no test works on a closed
    // form.
    ASSERT_FALSE(form_->closed());
  }
  // Puts the script into the given wait, runs one idle pass and returns the wait that is left. The
  // same value back means it still holds, and 0 means that it is over.
  int32_t Pass(int32_t state) {
    form_->script().setWaitState(state);
    bool done = true;
    form_->EngineIdle(done);
    return form_->script().waitState();
  }
  files::PrivateTempFolder dir_{"zukidle"};
  platform::FakePlatform fake_{{640, 480}};
  EngineProcessState process_;
  // Built in SetUp, since the game must be on disk first. Declared last so that it is destroyed
  // first, while the platform, the process state and the folder it works with still exist.
  std::unique_ptr<TEngineMainForm> form_;
};

TEST_F(IdlePass, PageWaitsSkipUnlessThePlayerHidTheWindow) {
  EXPECT_EQ(Pass(WaitPageEnd), WaitPageEnd);  // no skip mode: waits for a click
  form_->script().switches().skipMode = 1;
  EXPECT_EQ(Pass(WaitPageEnd), WaitTyping);
  form_->hiddenByPlayer = true;
  form_->script().switches().hiddenBits = 1;  // auto mode and skip stop while hidden
  EXPECT_EQ(Pass(WaitPageEnd), WaitPageEnd);
}

// AutoModeWait returns the wait that the script should enter, with 0 for going straight on.
// Passing true keeps the wait even in skip mode.
TEST_F(IdlePass, TheScriptsPageWaitPassesInSkipMode) {
  ScriptSwitches& sw = form_->script().switches();
  EXPECT_EQ(form_->AutoModeWait(false), WaitAutoPage);  // no skip mode
  sw.skipMode = 1;
  EXPECT_EQ(form_->AutoModeWait(false), 0);             // passed
  EXPECT_EQ(form_->AutoModeWait(true), WaitAutoPage);   // the never-skip form waits
  form_->hiddenByPlayer = true;
  sw.hiddenBits = 1;  // skipping stops while the player has hidden the window
  EXPECT_EQ(form_->AutoModeWait(false), WaitAutoPage);
}

TEST_F(IdlePass, AHiddenWindowHoldsSoundAndMovieWaits) {
  // Every channel reports silence, so only the hidden window can hold the waits below. Setting
  // inputWhileHidden lifts that hold.
  form_->SetSoundChannelProbe([](int) { return 0; });
  form_->hiddenByPlayer = true;
  EXPECT_EQ(Pass(WaitSound), WaitSound);
  EXPECT_EQ(Pass(WaitMovie), WaitMovie);
  form_->script().switches().inputWhileHidden = 1;
  EXPECT_EQ(Pass(WaitSound), 0);
  EXPECT_EQ(Pass(WaitMovie), 0);
  form_->hiddenByPlayer = false;
  form_->SetSoundChannelProbe([](int channel) { return channel == 3 ? 1 : 0; });
  // The sound wait asks about the remembered channel; with another number here the probe would
  // answer 0 and the wait would end.
  form_->sound().rememberedSoundChannel = 3;
  EXPECT_EQ(Pass(WaitSound), WaitSound);  // channel 3 still plays
}

TEST_F(IdlePass, AutoModeReArmsWhileTheVoicePlays) {
  bool voice = true;
  // Captures voice by reference, so clearing the flag below silences channel 1 without a new
  // probe.
  form_->SetSoundChannelProbe([&voice](int channel) { return channel == 1 && voice ? 1 : 0; });
  form_->script().switches().autoModeWait = 300;
  form_->script().setWaitState(form_->AutoModeWait(false));
  // The wait is 300 ms, so 350 ms cover one expiry, which finds the voice playing and arms the
  // timer again. The next 350 ms reach 700 ms, past the second expiry at about 600, and by then
  // the voice is silent.
  fake_.loop.RunUntil(fake_.clock.Now() + 350);
  EXPECT_EQ(form_->script().waitState(), WaitAutoPage);
  EXPECT_TRUE(form_->autoModeTimerEnabled());  // re-armed: channel 1 still speaks
  voice = false;
  fake_.loop.RunUntil(fake_.clock.Now() + 350);
  EXPECT_NE(form_->script().waitState(), WaitAutoPage);
  EXPECT_FALSE(form_->autoModeTimerEnabled());
}

}  // namespace
}  // namespace zuk

namespace zuk {
namespace {

TEST(EngineTearDown, FullScreenEndsAndTheLockIsFreedAfterTheJournalEnds) {
  files::PrivateTempFolder dir("zukdown");
  std::string error;
  ASSERT_TRUE(tools::WriteSampleGame(dir.path() + "/g", false, {.waitForClose = true}, &error));
  platform::FakePlatform fake({640, 480});
  fake.platform().instanceLockFolder = dir.path();
  EngineProcessState process;
  {
    TEngineMainForm form(fake.platform(), process, EngineStart{ParseCommandLine({"/d", dir.path() + "/g", "/J"}), "."});
    form.FormShow();
    // Left in full screen on purpose: the form's destruction has to bring the window back.
    ASSERT_TRUE(form.display().SetDisplaySize(640, 480));
    platform::InstanceLock other;
    // Shows that the running form really holds the lock; otherwise the successful Acquire after
    // the scope would prove nothing.
    EXPECT_EQ(other.Acquire("zukengine_sample", dir.path()), platform::InstanceLock::Result::HeldElsewhere);
  }
  EXPECT_FALSE(fake.window.IsFullScreen());
  EXPECT_TRUE(Has(JournalText(dir.path() + "/g"), "End"));
  platform::InstanceLock after;
  EXPECT_EQ(after.Acquire("zukengine_sample", dir.path()), platform::InstanceLock::Result::Acquired);
}

}  // namespace
}  // namespace zuk
