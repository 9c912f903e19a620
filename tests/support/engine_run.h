// One run of the main form on the fake platform over a game folder: the
// fake platform (its instance lock in a private folder), the process state
// and the form, built in that order and torn down in reverse.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/engine_main_form.h"
#include "platform/fake_platform.h"
#include "platform/files.h"
#include "samplegame/sample_game.h"

namespace zuk::test_support {

struct EngineRun {
  // `args` follow "/d root" on the command line; an empty `documents` gives
  // the form no default save folder.
  EngineRun(const std::string& lockFolder, const std::string& root, const std::string& documents = {},
            std::vector<std::string> args = {})
      : form(Prepared(fake, lockFolder), process, EngineStart{CommandLineFor(root, std::move(args)), root, documents}) {}

  // The first showing, then `ms` of play on the fake clock.
  void Show(platform::Tick ms) {
    form.FormShow();
    RunFor(ms);
  }
  void RunFor(platform::Tick ms) { fake.loop.RunUntil(fake.clock.Now() + ms); }

  platform::FakePlatform fake{{640, 480}};
  EngineProcessState process;
  TEngineMainForm form;

 private:
  static platform::Platform& Prepared(platform::FakePlatform& fake, const std::string& lockFolder) {
    fake.platform().instanceLockFolder = lockFolder;
    return fake.platform();
  }
  static CommandLine CommandLineFor(const std::string& root, std::vector<std::string> args) {
    args.insert(args.begin(), {"/d", root});
    return ParseCommandLine(args);
  }
};

// A test of one road through the main form: the sample game, waiting for
// its close, written to a private folder and started on the fake platform;
// StartSampleGame() shows the form and plays 100 ms (the test's SetUp calls
// it through ASSERT_NO_FATAL_FAILURE, then checks the parts it needs).
class SampleGameTest : public ::testing::Test {
 protected:
  explicit SampleGameTest(const char* folderTag) : dir_(folderTag) {}

  void StartSampleGame() {
    std::string error;
    ASSERT_TRUE(tools::WriteSampleGame(dir_.path() + "/g", false, {.waitForClose = true}, &error)) << error;
    fake_.platform().instanceLockFolder = dir_.path();
    form_ = std::make_unique<TEngineMainForm>(fake_.platform(), process_,
                                              EngineStart{ParseCommandLine({"/d", dir_.path() + "/g"}), "."});
    form_->FormShow();
    ASSERT_FALSE(form_->closed());
    fake_.loop.RunUntil(fake_.clock.Now() + 100);
  }

  files::PrivateTempFolder dir_;
  platform::FakePlatform fake_{{640, 480}};
  EngineProcessState process_;
  std::unique_ptr<TEngineMainForm> form_;
};

}  // namespace zuk::test_support
