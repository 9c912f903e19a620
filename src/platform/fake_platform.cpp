/*
 * Builds the fakes and points the Platform bundle at them; the bundle holds addresses of this
 * object's own members, so it is usable only while the object lives.
 */
#include "platform/fake_platform.h"

namespace zuk::platform {

FakePlatform::FakePlatform(Size client, Tick start)
    : clock(start), input(clock), window(client), loop(clock, input) {
  platform_.clock = &clock;
  platform_.loop = &loop;
  platform_.window = &window;
  platform_.input = &input;
  platform_.dialogs = &dialogs;
  platform_.fonts = &fonts;
  platform_.menuBar = &menuBar;
  platform_.mixer = &mixer;
  platform_.movies = &movies;
  platform_.variableList = &variableList;
  platform_.cdAudio = &cdAudio;
  platform_.cpu = CpuFeatures{true, true, true};
}

}  // namespace zuk::platform
