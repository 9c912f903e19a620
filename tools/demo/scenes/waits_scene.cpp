#include "demo/demo_scenes.h"

#include "demo/demo_script.h"

namespace zuk::tools::demo {

using L = DemoLayout;

// Two seconds in which clicks and keys change nothing, then a button on the
// stage that the script waits for; its click shows the room again. The save
// point comes before the button, so a load makes it again.
void WaitsScene(ScriptAssembler& a) {
  NamePlateOff(a);
  SavePoint(a);
  a.Message(false, Sjis("二秒のあいだ、クリックしても先へ進みません。"));
  a.Wait(8, 2);
  SavePoint(a);
  CreateButton(a, 1, L::kButtonLeft, L::kButtonTop, "button");
  UpdateScreen(a, 0, 0);  // the object layer shows with the stage
  a.Message(false, Sjis("画面の中央のボタンを押してください。"));
  a.Wait(2, scriptasm::Global(2));  // the pressed button's id into global 2
  DeleteLayoutObjects(a);
  LoadPicture(a, 0, "room");
  UpdateScreen(a, 8, 3);
  SavePoint(a);
  a.Message(false, Sjis("ボタンが押されました。"));
  a.Wait(0);
}

}  // namespace zuk::tools::demo
