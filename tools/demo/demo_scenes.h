// The demo's later scenes, each showing one feature of the engine. The
// scenario plays them one after the other (`LaterScenes`), after its title,
// messages and choice and before its last message. A scene starts from
// whatever the one before left on the stage and leaves the player at a
// rest (a page or click wait) after each thing it shows; put a `SavePoint`
// before the messages a load should come back to.
#pragma once

#include "packtool/game_tree.h"
#include "demo/demo_script.h"
#include "scriptasm/script_assembler.h"

namespace zuk::tools::demo {

// The character slides in, the background ripples, a ripple dissolve.
void MovingLayersScene(scriptasm::ScriptAssembler& a);
// The figure morphs into a new pose and back.
void MorphScene(scriptasm::ScriptAssembler& a);
// Two seconds that clicks do not shorten, then a layout button to press.
void WaitsScene(scriptasm::ScriptAssembler& a);
// A pattern dissolve and one under a rainbow wash; AddAlphaFadePatterns
// puts its ".afb" patterns into the game.
void AlphaFadeScene(scriptasm::ScriptAssembler& a);
void AddAlphaFadePatterns(GameTree& tree);
// Clouds drift behind the character and stop; a name mask keeps a voice
// silent. AddStreamLines puts the cloud strip (".slp") into the game.
void StreamLineScene(scriptasm::ScriptAssembler& a);
void AddStreamLines(GameTree& tree);

// The room breaks into blocks that give way to the sky, a soft-edged
// mosaic over the character's face, the room behind a band with a red
// glowing edge, the sky under a band of rippling light.
void MosaicScene(scriptasm::ScriptAssembler& a);
// Where the credits strip scrolls on the stage, how long it takes, and its
// colours: a violet panel with gold names and lighter headings.
struct CreditsLayout {
  static constexpr int kLeft = 200, kTop = 60, kWidth = 400, kHeight = 300;
  static constexpr int kStripWidth = 400, kStripHeight = 1500;
  static constexpr int kTenths = 80;
  static constexpr Rgb8 kPanel{60, 20, 90}, kName{240, 215, 80}, kHeading{250, 230, 160};
};
// The credits scroll up through a window of the stage (a telop strip made
// from a generated picture); a click finishes them. AddCreditsStrip puts
// the strip's ".tsf" into the game.
void CreditsScene(scriptasm::ScriptAssembler& a);
void AddCreditsStrip(GameTree& tree);

// Every scene above, in the order the demo plays them.
void LaterScenes(scriptasm::ScriptAssembler& a);

}  // namespace zuk::tools::demo
