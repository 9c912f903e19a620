// Every service as its fake, wired together: fake clock, scripted input,
// recording window and dialogs, recording font registry, and a real event
// loop over them. Deterministic and without a display.
#pragma once

#include "platform/fake_input.h"
#include "platform/fake_window.h"
#include "platform/mixer.h"
#include "platform/movie_player.h"
#include "platform/platform.h"

namespace zuk::platform {

class FakePlatform {
 public:
  // The clock starts at `start`; local time 2000-01-01 00:00 unless set.
  explicit FakePlatform(Size client = {640, 480}, Tick start = 1000);
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  // The bundle for the engine; `cpu` is all-present and the lock folder
  // empty until a test changes them in the returned object.
  Platform& platform() { return platform_; }

  FakeClock clock;
  FakeInput input;
  RecordingWindow window;
  RecordingDialogs dialogs;
  FakeFontRegistry fonts;
  MenuBar menuBar;  // the model alone; a test clicks by pushing MenuCommand events
  EventLoop loop;
  FakeMixer mixer;
  FakeMoviePlayer movies;
  VariableListWindow variableList;  // the model alone; a test clicks through its callbacks
  FakeCdAudio cdAudio;  // no drives until a test adds some

 private:
  Platform platform_;
};

}  // namespace zuk::platform
