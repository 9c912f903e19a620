#include "demo/demo_scenes.h"

#include "demo/demo_script.h"

namespace zuk::tools::demo {

using L = DemoLayout;

// Two morphs of the figure: the whole stage bends into the new pose along
// the script's points (2 s), then only the figure bends back over the
// still sky (6 s, which a click may cut short).
void MorphScene(ScriptAssembler& a) {
  LoadPicture(a, 2, "akari");  // standing in her own place again
  UpdateScreen(a, 0, 0);
  NamePlateOn(a);
  const std::initializer_list<std::array<int, 4>> pose{
      {L::kHeadX, L::kHeadY, L::kHeadX + 30, L::kHeadY},  // the head moves to one side
      {470, 330, 490, 250},                                // a hand rises
      {400, 590, 400, 590}, {300, 590, 300, 590}, {500, 590, 500, 590}};  // the feet stay
  MorphPoints(a, pose);
  LoadPicture(a, 2, "akari2");
  UpdateScreen(a, 8, 4, false, 15);
  SavePoint(a);
  a.Message(true, Sjis("アカリ\nポーズが変わりました。"));
  a.Wait(0);
  MorphPoints(a, {{L::kHeadX + 30, L::kHeadY, L::kHeadX, L::kHeadY},
                  {490, 250, 470, 330},
                  {400, 590, 400, 590}, {300, 590, 300, 590}, {500, 590, 500, 590}});
  a.Set(0xE017, 1);  // a click ends a transition
  LoadPicture(a, 2, "akari");
  UpdateScreen(a, 8, 0, false, 16);
  a.Set(0xE017, 0);
  SavePoint(a);
  a.Message(true, Sjis("アカリ\n元のポーズに戻りました。"));
  a.Wait(0);
}

}  // namespace zuk::tools::demo
