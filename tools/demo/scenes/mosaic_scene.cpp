#include "demo/demo_game.h"
#include "demo/demo_scenes.h"
#include "demo/demo_script.h"

namespace zuk::tools::demo {

using L = DemoLayout;

// The mosaics and the glowing bands: the room breaks into ever coarser
// blocks that refine into the sky with the figure; a soft-edged mosaic over the figure's
// face (kept in the saved game); the room rises behind a band with a red
// edge (the wipe-edge colour, 0xE041); the sky comes down under a band of
// rippling white light, with the figure as she was.
void MosaicScene(ScriptAssembler& a) {
  a.StreamLine(2);  // the clouds go: the blocks show the stage alone
  LoadPicture(a, 1, "sky");
  LoadPicture(a, 2, "akari");
  UpdateScreen(a, 8, 2, false, 5);
  SavePoint(a);
  NamePlateOn(a);
  a.Message(true, Sjis("アカリ\n部屋がモザイクに崩れて、空が現れました。"));
  a.Wait(0);
  MosaicLayers(a, 5, 3, 8, L::kHeadX - 70, L::kHeadY - 70, L::kHeadX + 70, L::kHeadY + 70);
  UpdateScreen(a, 0, 0);
  SavePoint(a);
  a.Message(true, Sjis("アカリ\n顔にぼかしのモザイクがかかりました。"));
  a.Wait(0);
  a.Set(0xE041, 0x0000FF);  // red
  LoadPicture(a, 1, "room");
  UpdateScreen(a, 16, 0, false, 5);
  SavePoint(a);
  a.Message(true, Sjis("アカリ\n赤く光る帯の後ろから、部屋が現れました。"));
  a.Wait(0);
  a.Set(0xE041, 0xFFFFFF);
  LoadPicture(a, 1, "sky");
  LoadPicture(a, 2, "akari");
  UpdateScreen(a, 17, 3, false, 6);
  SavePoint(a);
  a.Message(true, Sjis("アカリ\n揺らめく光と一緒に、空が上から降りてきました。"));
  a.Wait(0);
}

}  // namespace zuk::tools::demo
