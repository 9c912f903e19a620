/*
 * Makes a small playable game from generated bitmaps, assembled scripts and config fields, to be
 * written as a loose tree or as one archive. SampleGame turns the options into a GameTree in
 * memory; the local helpers append commands to a ScriptAssembler and, for pictures, the matching
 * files to the tree. A script joins the tree when its assembler is finished, so its commands and
 * labels must be complete by then. WriteSampleGame calls SampleGame and stores the result on disk.
 */
#include "samplegame/sample_game.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "archive/format_keys.h"
#include "archive/zuk_file.h"
#include "lagtool/bmp_writer.h"
#include "packtool/config_writer.h"
#include "platform/files.h"
#include "scriptasm/script_assembler.h"

namespace zuk::tools {

using namespace scriptasm;

namespace {

// A 24-bit picture; `colour(x, y)` gives blue, green, red.
template <typename F>
Picture Picture24(int w, int h, F colour) {
  // Rows are stored without padding: at 200 pixels wide the stride is 600, and pixel (1, 2) starts
  // at byte 2 * 600 + 3 = 1203.
  Picture p;
  p.width = w;
  p.height = h;
  p.bitsPerPixel = 24;
  p.stride = static_cast<size_t>(w) * 3;
  p.pixels.resize(p.stride * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::array<uint8_t, 3> c = colour(x, y);
      std::copy(c.begin(), c.end(), p.pixels.begin() + static_cast<ptrdiff_t>(p.stride * y + 3 * x));
    }
  return p;
}

// The picture's name is added as inline text, and the value InlineText returns for it goes into
// byte 7 of the command, which is why the command is begun first and completed afterwards.
void LoadPicture(ScriptAssembler& a, uint8_t kind, const char* name) {
  auto c = a.Begin(48, 16);
  c.u8(6, kind).be32(8, zuk::kKindImage);
  c.u8(7, static_cast<uint8_t>(a.InlineText(name)));
}

// Adds files and the commands that load them together; the names in both must agree. The colours
// are in blue, green, red order, so the background is blue on the left half and red on the right,
// and the figure is yellow.
void AddPictureScene(GameTree& tree, ScriptAssembler& init) {
  const Picture bg = Picture24(640, 480, [](int x, int) {
    return x < 320 ? std::array<uint8_t, 3>{255, 0, 0} : std::array<uint8_t, 3>{0, 0, 255};
  });
  const Picture chara = Picture24(200, 300, [](int, int) { return std::array<uint8_t, 3>{0, 255, 255}; });
  OneBitMask mask;
  mask.width = 200;
  mask.height = 300;
  // Rounds up to whole bytes: 200 pixels take 25 bytes, so the mask has 7500.
  mask.stride = (200 + 7) / 8;
  mask.bits.assign(mask.stride * 300, 0);
  // Sets the left 100 of the 200 columns, highest bit first: x = 10 falls in byte 1 with 0x80 >> 2
  // = 0x20.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 100; ++x) mask.bits[mask.stride * y + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
  tree.files.push_back({zuk::kKindImage, "bg.bmp", lagtool::WriteBmp(bg)});
  tree.files.push_back({zuk::kKindImage, "chara.bmp", lagtool::WriteBmp(chara)});
  tree.files.push_back({zuk::kKindImage, "chara_m.bmp", lagtool::WriteMaskBmp(mask)});
  LoadPicture(init, 1, "bg.bmp");
  LoadPicture(init, 2, "chara.bmp");
  init.Begin(49, 12).u8(6, 8).u8(7, 4).be16(8, 0).u8(10, 0);  // crossfade, fastest
}

// The message window: the panel over the bottom of the stage, its text
// inset, white 24-pixel text on dark blue, and the typing speed.
void SetUpMessageWindow(ScriptAssembler& a, uint8_t charInterval, uint8_t scrollInterval) {
  a.Begin(127, 16, 1).u8(6, 0x0F).be16(8, 20).be16(10, 340).be16(12, 620).be16(14, 470);
  a.Begin(127, 16, 4).u8(6, 0x0F).be16(8, 16).be16(10, 14).be16(12, 16).be16(14, 14);
  a.Begin(127, 16, 3).u8(8, 0xC0).u8(9, 255).u8(10, 255).u8(11, 255).u8(13, 20).u8(14, 30).u8(15, 90);
  // Written as Shift-JIS byte escapes, so the stored name does not depend on the encoding of the
  // source.
  static constexpr char kFace[] = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";  // "ＭＳ ゴシック"
  // sizeof counts the closing zero, which the loop below copies too: 12 + 14 = 26 bytes in all.
  const uint8_t length = static_cast<uint8_t>(12 + sizeof kFace);
  auto font = a.Begin(127, length, 2);
  font.u8(7, 0).u8(8, 0).u8(9, 24).u8(10, charInterval).u8(11, scrollInterval);
  for (size_t i = 0; i < sizeof kFace; ++i) font.u8(12 + i, static_cast<uint8_t>(kFace[i]));
}

}  // namespace

// Nothing touches the disk here. Without o.gameInit no GameInit.bsd is made, and the options for
// sounds, scenes and endings add no files or commands.
GameTree SampleGame(const SampleGameOptions& o) {
  GameTree tree;
  tree.config = NewSystemConfig();
  std::string error;
  // Values go in as stored, in Shift-JIS. The numbered folders pair with the kinds given to
  // tree.files below: 1 for scripts, 3 for sounds, and 6 for movies when o.movie adds it.
  const std::pair<const char*, const char*> fields[] = {
      {"stage_width", "640"},  {"stage_height", "480"},   {"title", "\x83\x54\x83\x93\x83\x76\x83\x8B"},  // "サンプル"
      {"short_name", "sample"}, {"maker", "zukengine"}, {"folder1", "script"}, {"folder2", "graph"},
      {"save_slots", "10"}, {"folder3", "sound"},
  };
  for (auto [name, value] : fields) SetConfigField(tree.config, name, value, &error);
  if (o.movie) SetConfigField(tree.config, "folder6", "movie", &error);
  for (int i = 0; i < o.fontCount; ++i) SetConfigField(tree.config, "font" + std::to_string(i), "missing.ttf", &error);
  tree.config.ignoreFontFailure = o.ignoreFontFailure;
  tree.config.messageLogSize = o.messageLogSize;
  // Applied after the fields above, so a caller's "title" replaces the default one.
  for (const auto& [name, value] : o.configFields) SetConfigField(tree.config, name, value, &error);
  tree.startupText = "Sample";
  // Calls Finish, so use it once the script has its last command.
  auto add = [&](const char* name, ScriptAssembler& a) { tree.files.push_back({1, name, a.Finish()}); };
  if (o.gameMenu) {
    ScriptAssembler menu;
    menu.MenuItem("Game");
    menu.MenuItem("End");
    menu.EndPlay();
    add("GameMenu.bsd", menu);
  }
  if (o.helpMenu) {
    ScriptAssembler menu;
    menu.MenuItem("Help");
    menu.MenuItem("About");
    menu.LeaveOrEnd();
    add("GameMenu1.bsd", menu);
  }
  ScriptAssembler body;
  if (o.closeHandler) {
    body.SpecialBodyDeclaration(0);
    body.EndPlay();
  }
  body.BodyDeclaration(1);
  body.LeaveOrEnd();
  add("GameBodyScript.bsd", body);
  if (o.routineHandlers) {
    ScriptAssembler handlers;
    handlers.HandlerDeclaration(2);
    handlers.LeaveOrEnd();
    add("RoutineHandle.bsd", handlers);
  }
  if (o.gameInit) {
    ScriptAssembler init;
    init.Set(Global(0), 1);
    if (o.fullScreen) init.Set(0xE000, 1);
    if (o.sound) {
      // The script asks for "tone" without an extension, so the same commands serve the WAV and
      // the Ogg file.
      tree.files.push_back({3, o.soundIsOgg ? "tone.ogg" : "tone.wav", *o.sound});
      init.PlaySound(3, "tone", 3, Imm(1));
      init.SoundQuery(Global(2), 3, 1);
      const int silent = init.NewLabel();
      // Any answer but 1 jumps past the wait, so the script waits only for a sound that the query
      // reported. The label is created before its place is known and bound after the wait.
      init.CompareJump(kOpJumpNe, Var(Global(2)), Imm(1), silent);
      init.Begin(51, 8, 3);
      init.Wait(4, 3);
      init.Bind(silent);
    }
    if (o.movie) {
      // kPlain keeps the movie unpacked in an archive even if LZSS would make it smaller.
      tree.files.push_back({6, "clip.avi", *o.movie, EntryStorage::kPlain});
      init.OpenMovie("clip", 6, Imm(1));
      init.MovieOpenQuery(Global(3));
      const int closed = init.NewLabel();
      init.CompareJump(kOpJumpNe, Var(Global(3)), Imm(1), closed);
      init.Begin(51, 8, 3);
      init.MovieOperation(1);
      init.Wait(6);
      init.Bind(closed);
    }
    if (o.callMissingScript) init.CallScript("Missing");
    // A scenario calling itself forever is the script "Loop": it shows the
    // scene on its first run (the first call clears the stage for the first
    // scenario, so the scene cannot come before it) and then calls itself.
    const bool calling = o.runaway == SampleGameOptions::Runaway::kCall;
    ScriptAssembler loop;
    // The scene code below is written once and goes to whichever script is to show it. When not
    // calling, `loop` stays empty and is not added to the tree.
    ScriptAssembler& scene = calling ? loop : init;
    const int again = calling ? loop.NewLabel() : 0;
    if (calling) {
      init.CallScript("Loop");
      // Global(4) is 0 on the first run, so the scene is shown; the arithmetic at the end changes
      // it, and the next run jumps straight to `again`.
      loop.CompareJump(kOpJumpNe, Var(Global(4)), Imm(0), again);
    }
    // Only the load command is written; this adds no file of that name.
    if (!o.missingPicture.empty()) LoadPicture(scene, 1, o.missingPicture.c_str());
    // The first option that holds picks the scene, so motionScene wins over pictureScene, then
    // cdTrack, then messageScene. With none set, two plain messages are shown.
    if (o.motionScene) {
      AddPictureScene(tree, scene);
      scene.Wait(3);
      // Layer A 100 pixels to the right in 10 tenths; the script waits.
      scene.Begin(69, 16, 0x12).u8(6, 7).be16(8, 10).u8(10, 2).be16(12, 100).be16(14, 0);
      SetUpMessageWindow(scene, 0, 0);
      scene.Message(false, "Moved.");
      scene.Wait(0);
    } else if (o.pictureScene) {
      AddPictureScene(tree, scene);
    } else if (o.cdTrack > 0) {
      scene.CdTrack(Imm(o.cdTrack), 1);
      const int playing = scene.NewLabel(), ended = scene.NewLabel();
      // Polls the CD: while the state is 1 it waits a moment and asks again. Any other state
      // leaves the loop and turns the stage green, so the end of the track can be seen on screen.
      scene.Bind(playing);
      scene.CdState(Global(5));
      scene.CompareJump(kOpJumpNe, Var(Global(5)), Imm(1), ended);
      scene.WaitTimed(Global(1), Imm(1));
      scene.Jump(playing);
      scene.Bind(ended);
      const Picture green = Picture24(640, 480, [](int, int) { return std::array<uint8_t, 3>{0, 255, 0}; });
      tree.files.push_back({zuk::kKindImage, "green.bmp", lagtool::WriteBmp(green)});
      LoadPicture(scene, 1, "green.bmp");
      scene.Begin(49, 12).u8(6, 0).u8(7, 0).be16(8, 0).u8(10, 0);  // shown at once
    } else if (o.messageScene) {
      SetUpMessageWindow(scene, 20, 5);
      scene.Message(true, "Guide\nHello from the sample game.");
      scene.Wait(0);
      scene.Message(false, "Second page.");
      scene.Wait(0);
    } else {
      SetUpMessageWindow(scene, 0, 0);
      scene.Message(false, "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD");  // "こんにちは"
      scene.Message(true, "Guide|Hello from the sample game.");
    }
    // A label bound to its own jump gives a script that runs forever without a wait in the loop.
    // The idle loop further down has the same shape, but pauses in each round.
    if (o.runaway == SampleGameOptions::Runaway::kJump) {
      const int self = init.NewLabel();
      init.Bind(self);
      init.Jump(self);
    } else if (calling) {
      // Bound after the scene, so later runs skip it. GameInit gets no ending of its own in this
      // case, since Loop keeps calling itself and does not return.
      loop.Bind(again);
      loop.ArithInPlace(Global(4), 0, Imm(1));
      loop.CallScript("Loop");
      add("Loop.bsd", loop);
    } else if (o.waitForClose || o.pictureScene || o.messageScene || o.motionScene || o.cdTrack > 0) {
      // Keeps the scene on the stage until the player closes the game; the EndPlay in the other
      // branch would end play right after it.
      const int wait = init.NewLabel();
      init.Bind(wait);
      init.WaitTimed(Global(1), Imm(1));
      init.Jump(wait);
    } else {
      init.EndPlay();
    }
    add("GameInit.bsd", init);
  }
  if (!o.configBin) tree.config.mark = 0;
  return tree;
}

// A loose game goes under root/Top, a packed one into root/ZUKDatas.pck.
bool WriteSampleGame(const std::string& root, bool packed, const SampleGameOptions& options, std::string* error) {
  const GameTree tree = SampleGame(options);
  // Makes one level only, so the parent of root must exist. The result is not tested because root
  // may already be there.
  mkdir(root.c_str(), 0755);
  if (!packed) {
    if (!WriteLooseTree(tree, root, DefaultFormatKeys(), error)) return false;
    // Has to follow WriteLooseTree, or there would be no file to take away yet.
    if (!options.configBin) files::RemoveTree(root + "/Top/Config.bin");
    return true;
  }
  auto archive = BuildArchive(tree, DefaultFormatKeys(), error);
  if (!archive) return false;
  // The config record is one of an archive's leading blocks, so a packed game without it can't be
  // made and the request is refused before anything is written to the archive file.
  if (!options.configBin) {
    if (error) *error = "a packed sample always carries Config.bin";
    return false;
  }
  return files::AtomicWriteFile(root + "/ZUKDatas.pck", *archive);
}

}  // namespace zuk::tools
