/*
 * Runs one assembler through seven scene builders; their call order is the play order.
 */
#include "demo/demo_scenes.h"

namespace zuk::tools::demo {

void LaterScenes(scriptasm::ScriptAssembler& a) {
  MovingLayersScene(a);
  MorphScene(a);
  WaitsScene(a);
  AlphaFadeScene(a);
  StreamLineScene(a);
  MosaicScene(a);
  CreditsScene(a);  // the last scene
}

}  // namespace zuk::tools::demo
