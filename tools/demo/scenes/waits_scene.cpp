#include "demo/demo_scenes.h"

#include "archive/zuk_file.h"
#include "demo/demo_script.h"

namespace zuk::tools::demo {

using L = DemoLayout;

namespace {

// Layout objects: a one-cell button (opcode 98) and the deletion of every
// object (opcode 95, type 0).
void CreateButton(ScriptAssembler& a, int id, int x, int y, const std::string& name) {
  auto c = a.Begin(98, 24);
  c.u8(6, 0x07).u8(7, 1).be32(8, 0);  // id, x and y immediate; one cell; no colour key
  c.be16(12, static_cast<uint16_t>(id)).be16(14, static_cast<uint16_t>(x)).be16(16, static_cast<uint16_t>(y));
  c.be32(20, kKindImage).u8(18, static_cast<uint8_t>(a.InlineText(name)));
}
void DeleteLayoutObjects(ScriptAssembler& a) { a.Begin(95, 12).u8(6, 0); }

}  // namespace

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
