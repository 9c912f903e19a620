// One run of the main form on the fake platform over a game folder: the
// fake platform (its instance lock in a private folder), the process state
// and the form, built in that order and torn down in reverse.
#pragma once

#include <string>
#include <vector>

#include "app/engine_main_form.h"
#include "platform/fake_platform.h"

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

}  // namespace zuk::test_support
