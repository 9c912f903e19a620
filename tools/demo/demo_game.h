// The demo game, made from code: generated pictures (gradients, shapes, a
// masked character figure), Japanese and ASCII texts, the "ゲーム" menu
// (save and load, backlog, skip, auto mode, full screen, end), a close
// handler and a scenario that shows the title with its music (the game
// CD's track 2 when a CD track plays, else the Ogg BGM), a character over a
// background with a crossfade, messages with a name plate, a page wait, a
// change of scene through white, a choice whose answer decides the next
// message, a click wait, then the character sliding in while her line
// types, the background rippling and a ripple dissolve, the figure's
// morphs, two seconds that clicks do not shorten, a layout button the script
// waits on, pattern dissolves, the credits scrolling up, and the end of
// play. The README's run command plays
// it; the end-to-end tests drive it.
#pragma once

#include <string>

#include "packtool/game_tree.h"

namespace zuk::tools {

// Where the demo's scenes can be checked on the screen, in stage pixels.
struct DemoLayout {
  static constexpr int kStageWidth = 800;
  static constexpr int kStageHeight = 600;
  // The message area and the text rectangle inside its margins.
  static constexpr int kAreaLeft = 20, kAreaTop = 430, kAreaRight = 780, kAreaBottom = 590;
  static constexpr int kMarginLeft = 24, kMarginTop = 20, kMarginRight = 24, kMarginBottom = 12;
  // The name plate, above the message area's left end.
  static constexpr int kPlateLeft = 30, kPlateTop = 386, kPlateWidth = 180, kPlateHeight = 38;
  // The choice popup's text area: its left and top edge. Its first item
  // (30 rows) lies under the window's middle with or without the menu band
  // (stage rows 278 and 289 for a 22-row band), where the players click.
  static constexpr int kChoiceLeft = 300, kChoiceTop = 272;
  // The character figure's size; it stands at the centre of layer A.
  static constexpr int kCharacterWidth = 240, kCharacterHeight = 420;
  // The figure's head on the stage (layer A stands on the stage's bottom).
  static constexpr int kHeadX = 400, kHeadY = 258;
  // The layout button the script waits on: at the window's middle, where
  // the players click (stage rows 278 and 289, with or without the band).
  static constexpr int kButtonLeft = 300, kButtonTop = 248, kButtonWidth = 200, kButtonHeight = 72;
};

GameTree DemoGame();

// Writes `root`/Top (loose) or `root`/ZUKDatas.pck (packed), and the game
// CD's image beside it (demo_music.h). False with a reason in *error.
bool WriteDemoGame(const std::string& root, bool packed, std::string* error);

}  // namespace zuk::tools
