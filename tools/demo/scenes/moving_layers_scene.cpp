#include "demo/demo_scenes.h"

#include "demo/demo_script.h"

namespace zuk::tools::demo {

using L = DemoLayout;

// Moving layers: the character slides in from the left while her line
// types, the background ripples, and a ripple dissolve changes the scene.
void MovingLayersScene(ScriptAssembler& a) {
  LoadPicture(a, 0, "room");
  LoadPicture(a, 2, "akari");
  a.Set(0xE02B, -L::kCharacterWidth);  // layer A's left: off the stage
  UpdateScreen(a, 0, 0);
  NamePlateOn(a);  // the plate again
  SlideLayerA(a, 3, 10);  // to the centre in a second
  a.Message(true, Sjis("アカリ\nおまけです。横からすべり込んでみました。"));
  a.Wait(9);  // the script waits for the text again
  a.Wait(0);
  LayerRipple(a, 0x11, 0, 0, {0, 0, 0, 0});
  LayerRipple(a, 0x12, 0, 400, {60, 40, 30, 20});
  RunLayerRipple(a, 0, 100);
  a.Message(true, Sjis("アカリ\n背景がゆらゆら揺れています。"));
  a.Wait(0);
  LoadPicture(a, 0, "sky");
  UpdateScreen(a, 8, 4, false, 13);  // the ripple dissolve
  NamePlateOff(a);
  a.Message(false, Sjis("波紋の中で景色が変わりました。"));
  a.Wait(3);
}

}  // namespace zuk::tools::demo
