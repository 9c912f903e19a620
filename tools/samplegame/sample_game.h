// A small sample game made from code: a configuration record, menus, the
// message-body script with its close handler, routine handlers and a
// scenario that sets up its message window, shows two messages and ends
// play. The engine's start-up and
// end-to-end tests run it; `zuksample` writes it for people to try.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "packtool/game_tree.h"

namespace zuk::tools {

struct SampleGameOptions {
  bool gameMenu = true;
  bool routineHandlers = true;
  bool gameInit = true;
  bool closeHandler = true;
  bool configBin = true;
  int fontCount = 0;            // fonts named in the record, none present
  uint8_t ignoreFontFailure = 0;
  // The scenario waits for the close request instead of ending by itself.
  bool waitForClose = false;
  // The scenario shows a picture scene instead of its messages: the
  // background "bg.bmp" (640 x 480, blue left half, red right half) and the
  // character "chara.bmp" (200 x 300, yellow, its left half transparent
  // through "chara_m.bmp") at the centre of layer A, crossfaded in at the
  // fastest speed (8 steps of 50 ms), then it waits for the close request.
  bool pictureScene = false;
  // The scenario types a message with a speaker's name line ("Guide", then
  // "Hello from the sample game.") at 20 ms a character into the message
  // window (white text on a dark blue panel over the stage's bottom), waits
  // for a click at its end, shows a second message ("Second page.") and
  // waits for another click, then waits for the close request.
  bool messageScene = false;
  // The picture scene's stage, then the scenario waits for a click, moves
  // the character 100 pixels to the right over one second (layer motion)
  // while it waits, and then types "Moved." into the message window and
  // waits for the close request.
  bool motionScene = false;
  // A sound of the game ("tone.wav" or "tone.ogg" in the folder "sound"):
  // before its messages the scenario plays it once on channel 3, asks
  // whether the channel plays, and when it does, runs a marker command
  // (opcode 51 sub 3, which does nothing) and waits for the sound's end.
  // The file's bytes (not owned; null: no sound).
  const std::vector<uint8_t>* sound = nullptr;
  bool soundIsOgg = false;
  // A movie of the game ("clip.avi" in the folder "movie"): after the sound
  // the scenario opens it to play once and, when it is open, runs the same
  // marker command, plays it and waits for its end. Not owned; null: none.
  const std::vector<uint8_t>* movie = nullptr;
  // A CD track (0: none): the scenario plays track `cdTrack` of the game CD
  // once (the player's "CD_Alias" names the drive or image), waits while
  // the CD state says a track plays, then shows the green picture
  // "green.bmp" (640 x 480) at once and waits for the close request.
  int cdTrack = 0;
  // The scenario first calls the scenario script "Missing", which the game
  // does not have: a script error that ends play.
  bool callMissingScript = false;
  // A second menu "Help" with the item "About", which does nothing.
  bool helpMenu = false;
  // GameInit first switches to full screen.
  bool fullScreen = false;
  // A picture the game does not have, loaded into the background layer
  // before the scene (empty: none); its name may hold any bytes.
  std::string missingPicture = {};
  // The scenario's end never waits: after its scene it jumps to itself
  // forever (kJump), or hands over to the scenario script "Loop", which
  // calls itself by name forever (kCall). Only a close request ends play.
  enum class Runaway { kNone, kJump, kCall };
  Runaway runaway = Runaway::kNone;
  // The configured message log size (0: the game keeps no log).
  uint32_t messageLogSize = 0;
  // Fields of "Config.bin" set after the sample's own, by the names of
  // SetConfigField (texts as CP932 bytes).
  std::vector<std::pair<std::string, std::string>> configFields = {};
};

GameTree SampleGame(const SampleGameOptions& options = {});

// Writes `root`/Top (loose) or `root`/ZUKDatas.pck (packed). False with a
// reason in *error.
bool WriteSampleGame(const std::string& root, bool packed, const SampleGameOptions& options, std::string* error);

}  // namespace zuk::tools
