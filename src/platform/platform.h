// The services of the platform layer as one bundle that the engine is given
// at start: the real ones (platform/sdl/sdl_platform.h) or the fakes
// (platform/fake_platform.h). The bundle does not own them.
#pragma once

#include <string>

#include "platform/cd_audio.h"
#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/font_service.h"
#include "platform/fonts.h"
#include "platform/input.h"
#include "platform/menu_bar.h"
#include "platform/mixer.h"
#include "platform/movie_player.h"
#include "platform/variable_list_window.h"
#include "platform/window.h"

namespace zuk::platform {

struct Platform {
  Clock* clock = nullptr;
  EventLoop* loop = nullptr;
  Window* window = nullptr;
  Input* input = nullptr;
  Dialogs* dialogs = nullptr;
  MenuBar* menuBar = nullptr;  // may be absent: no menus are shown then
  FontRegistry* fonts = nullptr;
  // The faces the engine draws its text with; may be absent (a fixed-width
  // stand-in is used then).
  Fonts* textFonts = nullptr;
  // The sound mixer, opened by the main form; may be absent (silence).
  Mixer* mixer = nullptr;
  // The movie player; may be absent (movies then fail to open).
  MoviePlayer* movies = nullptr;
  // The authors' variable-list window; may be absent (the listing is then
  // reported as not available).
  VariableListWindow* variableList = nullptr;
  // The CD drives and disc images; may be absent (no drive has a disc).
  CdAudio* cdAudio = nullptr;
  CpuFeatures cpu;
  // Where instance locks live; empty means InstanceLock::DefaultFolder.
  std::string instanceLockFolder;
};

}  // namespace zuk::platform
