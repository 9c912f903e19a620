#include "demo/demo_scenes.h"

#include "demo/demo_script.h"

namespace zuk::tools::demo {

using L = DemoLayout;

// A flashback: over a grey wall the scene fades to sepia (the colour-filter
// fade) and back; then opcode 50 greys the character and blurs the room,
// both kept in the scene records, so a load shows them again. Last, a save
// stores a thumbnail of the stage, which a button in the top right shows.
// Each fade comes after its save point, so a load plays it again.
void FlashbackScene(ScriptAssembler& a) {
  FillBackground(a, {128, 128, 128});
  LoadPicture(a, 2, "akari");
  UpdateScreen(a, 8, 3);
  NamePlateOn(a);
  SavePoint(a);
  UpdateScreen(a, 32, 4, false, 1);  // to sepia, which stays
  a.Message(true, Sjis("アカリ\n昔のことを思い出しました。景色がセピア色です。"));
  a.Wait(0);
  SavePoint(a);
  UpdateScreen(a, 33, 4, false, 1);  // from the sepia copy back to the stage
  a.Message(true, Sjis("アカリ\n今に戻ってきました。"));
  a.Wait(0);
  TintLayers(a, 2, 0);  // both characters plain grey
  UpdateScreen(a, 8, 3);
  SavePoint(a);
  a.Message(true, Sjis("アカリ\nわたしだけ、色が抜けて灰色になりました。"));
  a.Wait(0);
  LoadPicture(a, 1, "room");
  BlurLayers(a, 1, 7);  // the background, the wide kernel
  UpdateScreen(a, 8, 3);
  SavePoint(a);
  a.Message(true, Sjis("アカリ\n部屋がぼやけて見えます。"));
  a.Wait(0);
  // Every save from here on stores a thumbnail of the stage.
  SnapshotsOn(a);
  a.Set(0xE04F, 1);
  SavePoint(a);  // takes the capture the save stores
  SaveToSlot(a, L::kThumbnailSlot);
  SavePoint(a);  // a load comes back here and makes the button again
  CreateButton(a, 2, L::kAlbumLeft, L::kAlbumTop, "album", true);
  ShowSnapshotOnButton(a, 2, L::kThumbnailSlot);
  UpdateScreen(a, 0, 0);
  a.Message(true, Sjis("アカリ\nセーブしました。右上のボタンに、その時の画面が入っています。"));
  a.Wait(0);
  DeleteLayoutObjects(a);
  UpdateScreen(a, 0, 0);
}

}  // namespace zuk::tools::demo
