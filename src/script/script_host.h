// What the interpreter needs from the rest of the engine, one small
// interface per subsystem that answers. The main form hands the interpreter
// the set; every call happens on the window thread.
#pragma once

#include "script/choice_host.h"
#include "script/layer_host.h"
#include "script/menu_host.h"
#include "script/message_text_host.h"
#include "script/movie_host.h"
#include "script/run_host.h"
#include "script/save_slot_host.h"
#include "script/script_input_host.h"
#include "script/sound_host.h"
#include "script/system_host.h"
#include "script/user_data_host.h"

namespace zuk {

// The interpreter's hosts. Owners made after the interpreter are connected
// as soon as they exist; a script runs only once every one is connected.
struct ScriptHosts {
  ScriptSystemHost* system = nullptr;
  ScriptRunHost* run = nullptr;
  ScriptInputHost* input = nullptr;
  ScriptMenuHost* menus = nullptr;
  ScriptLayerHost* layers = nullptr;
  ScriptChoiceHost* choices = nullptr;
  ScriptSoundHost* sound = nullptr;
  ScriptMovieHost* movies = nullptr;
  MessageTextHost* text = nullptr;
  SaveSlotHost* slots = nullptr;
  UserDataHost* userData = nullptr;

  bool Complete() const {
    return system && run && input && menus && layers && choices && sound && movies && text && slots && userData;
  }
};

}  // namespace zuk
