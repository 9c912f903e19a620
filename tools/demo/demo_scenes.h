// The demo's later scenes, each showing one feature of the engine. The
// scenario plays them one after the other (`LaterScenes`), after its title,
// messages and choice and before its last message. A scene starts from
// whatever the one before left on the stage and leaves the player at a
// rest (a page or click wait) after each thing it shows; put a `SavePoint`
// before the messages a load should come back to.
#pragma once

#include "packtool/game_tree.h"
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

// The room breaks into blocks that give way to the sky, a soft-edged
// mosaic over the character's face, the room behind a band with a red
// glowing edge, the sky under a band of rippling light.
void MosaicScene(scriptasm::ScriptAssembler& a);

// Every scene above, in the order the demo plays them.
void LaterScenes(scriptasm::ScriptAssembler& a);

}  // namespace zuk::tools::demo
