#include "demo/demo_game.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "archive/format_keys.h"
#include "archive/zuk_file.h"
#include "base/byte_order.h"
#include "base/cp932.h"
#include "demo/demo_music.h"
#include "demo/demo_pictures.h"
#include "demo/demo_scenes.h"
#include "demo/demo_script.h"
#include "lagtool/lag_writer.h"
#include "packtool/config_writer.h"
#include "platform/files.h"
#include "scriptasm/script_assembler.h"

namespace zuk::tools {

using namespace scriptasm;
using namespace demo;
using L = DemoLayout;

namespace {

// Auto mode's time on a finished page.
constexpr int32_t kAutoPageMs = 2000;
// The CD state at the title (1 while its track plays).
constexpr uint16_t kCdStateVariable = Global(8);

const char* const kFace = "ＭＳ ゴシック";

std::vector<uint8_t> Lag(const Picture& p) {
  lagtool::LagWriteOptions o;
  o.blocks = lagtool::LagBlockForm::kZlib;
  o.rowFilters = {kLagFilterRunningSum};
  return *lagtool::WriteLag(p, o);
}

// A short chime: 0.4 s of a decaying 880 Hz tone, 16-bit mono at 22050 Hz.
std::vector<uint8_t> ChimeWav() {
  constexpr uint32_t kRate = 22050, kFrames = kRate * 2 / 5;
  std::vector<uint8_t> v;
  auto text = [&v](const char* t) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(t[i]));
  };
  auto le = [&v](uint32_t x, int n) {
    for (int i = 0; i < n; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
  };
  text("RIFF");
  le(36 + kFrames * 2, 4);
  text("WAVE");
  text("fmt ");
  le(16, 4);
  le(1, 2);  // PCM
  le(1, 2);  // mono
  le(kRate, 4);
  le(kRate * 2, 4);
  le(2, 2);
  le(16, 2);
  text("data");
  le(kFrames * 2, 4);
  for (uint32_t i = 0; i < kFrames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double s = std::sin(2 * 3.14159265358979 * 880 * t) * std::exp(-6 * t) * 9000;
    le(static_cast<uint32_t>(static_cast<int32_t>(s)) & 0xFFFF, 2);
  }
  return v;
}

void AddPictures(GameTree& tree) {
  const auto add = [&](const char* name, const Picture& p) { tree.files.push_back({kKindImage, name, Lag(p)}); };
  add("title.lag", demo::TitlePicture());
  add("room.lag", demo::RoomPicture());
  add("sky.lag", demo::SkyPicture());
  add("akari.lag", demo::CharacterPicture(L::kCharacterWidth, L::kCharacterHeight));
  add("akari2.lag", demo::CharacterPosePicture(L::kCharacterWidth, L::kCharacterHeight));
  add("button.lag", demo::ButtonPicture(L::kButtonWidth, L::kButtonHeight));
  add("album.lag", demo::ButtonPicture(L::kAlbumWidth, L::kAlbumHeight));
  add("msgframe.lag", demo::FramePicture(L::kAreaRight - L::kAreaLeft, L::kAreaBottom - L::kAreaTop));
}

// The message window, the name plate and the choice popup. The scenario
// sets them up at its start and "LoadSysDef" again after every load, as
// they are not part of a saved game.
void SetUpWindows(ScriptAssembler& a) {
  const std::string face = Sjis(kFace);
  MessageArea(a, L::kAreaLeft, L::kAreaTop, L::kAreaRight, L::kAreaBottom);
  MessageMargins(a, L::kMarginLeft, L::kMarginTop, L::kMarginRight, L::kMarginBottom);
  MessageFont(a, 30, 0, 22, 30, 10, face);
  MessageColours(a, 176, {255, 255, 255}, {16, 20, 60});
  MessageFramePart(a, 0, 0, false, "msgframe");
  NamePlateRect(a, L::kPlateLeft, L::kPlateTop, L::kPlateWidth, L::kPlateHeight, 10, 8, 10, 6);
  NamePlateFont(a, 1, 22, face);
  NamePlateColours(a, 208, {255, 232, 130}, {60, 40, 110});
  // The choice popup: in the plate's colours, its first item under the
  // middle of the window (x from 300, items of 30 rows from y 272).
  ChoiceColour(a, 0, {255, 232, 130});
  ChoiceColour(a, 1, {60, 40, 110}, 208);
  ChoiceColour(a, 2, {255, 255, 255});
  ChoiceColour(a, 3, {255, 232, 130}, 96);
  a.Set(0xE03F, 1);  // at the left side of the message window,
  a.Set(0xE03D, L::kChoiceLeft - L::kAreaLeft - 16);
  a.Set(0xE03E, L::kAreaTop - 8 - 2 * 30 - L::kChoiceTop);
}

// The "ゲーム" menu: what players expect of such a game. Each item runs as a
// routine scene over the scenario, which goes on where it was.
ScriptAssembler GameMenu() {
  ScriptAssembler m;
  m.MenuItem(Sjis("ゲーム"));
  m.MenuItem(Sjis("セーブ"));  // 1: the last save point into slot 0 (a quick save)
  SaveToSlot(m, 0);
  m.LeaveOrEnd();
  m.MenuItem(Sjis("ロード"));  // 2: back to it
  LoadFromSlot(m, 0);
  m.LeaveOrEnd();
  m.MenuItem(Sjis("バックログ"));  // 3: the messages read so far
  ShowBacklog(m);
  m.LeaveOrEnd();
  // 4: skip of read text, on or off. The messages are numbered, so the
  // engine counts their readings; with the read threshold at 0 a message
  // read before passes its page at once, and the first unread one stops
  // the skip. At 255 (the start) no message counts as read.
  m.MenuItem(Sjis("既読スキップ"));
  {
    const int off = m.NewLabel(), done = m.NewLabel();
    m.CompareJump(kOpJumpEq, Var(0xC03D), Imm(0), off);
    m.ReadCounter(8, 0, Imm(0));
    // The page the player is at passes too when its message was read
    // before (its count from before it was shown: 1 to 255; 256 for none).
    m.CompareJump(kOpJumpLt, Var(0xC03B), Imm(1), done);
    m.CompareJump(kOpJumpGt, Var(0xC03B), Imm(255), done);
    EndPageWait(m);
    m.Jump(done);
    m.Bind(off);
    m.ReadCounter(8, 0, Imm(255));
    m.Bind(done);
    m.LeaveOrEnd();
  }
  // Switched on, auto mode also turns the page the player is at.
  m.MenuItem(Sjis("オート"));  // 5: pages turn by themselves after 2 s, on or off
  {
    Toggle(m, 0xE01A, kAutoPageMs);
    const int off = m.NewLabel();
    m.CompareJump(kOpJumpEq, Var(0xE01A), Imm(0), off);
    EndPageWait(m);
    m.Bind(off);
    m.LeaveOrEnd();
  }
  m.MenuItem(Sjis("フルスクリーン"));  // 6: full screen and back
  Toggle(m, 0xE000, 1);
  m.LeaveOrEnd();
  // The player's settings dialogs (opcode 128): mutes, then romaji.
  m.MenuItem(Sjis("サウンド設定"));  // 7
  m.Begin(128, 8).u8(6, 0xC0);
  m.LeaveOrEnd();
  m.MenuItem(Sjis("タイピング設定"));  // 8
  m.Begin(128, 8).u8(6, 0x80);
  m.LeaveOrEnd();
  m.MenuItem(Sjis("終了"));  // 9: the end of play
  m.EndPlay();
  return m;
}

// A menu of three slots, whose item n saves into (or loads from) slot n.
ScriptAssembler SlotMenu(const char* caption, bool save) {
  ScriptAssembler m;
  m.MenuItem(Sjis(caption));
  for (int slot = 1; slot <= 3; ++slot) {
    m.MenuItem(Sjis("スロット") + std::to_string(slot));
    if (save) SaveToSlot(m, slot);
    else LoadFromSlot(m, slot);
    m.LeaveOrEnd();
  }
  return m;
}

// The message index of the game: one scenario script (read-flag index 0)
// of `messages` numbered messages.
std::vector<uint8_t> MessageIndex(int32_t messages) {
  std::vector<uint8_t> b(32 + 40, 0);
  // The index's id: a changed count makes the engine start a new table.
  StoreLE32(&b[0], 0x5A4B0000u + static_cast<uint32_t>(messages));
  StoreBE32(&b[4], 1);
  StoreBE32(&b[32], static_cast<uint32_t>(messages));
  StoreBE32(&b[36], 0);
  return b;
}

// The scenario: everything a player sees, in order. Its messages are
// numbered (their count goes to `messages`) for the skip of read text.
std::vector<uint8_t> Scenario(int32_t* messages) {
  ScriptAssembler a;
  a.SetVersion2(0);
  a.NumberMessages(true);
  a.Set(Global(0), 1);
  SetUpWindows(a);
  StartMessageLog(a);

  // The title: shown at once, waits for a click, which rings a chime.
  // Meanwhile it looks at global 4 every 100 ms: an author who sets it to
  // 42 in the variable list (loose files, Pause) sees the sky behind the
  // title at once.
  LoadPicture(a, 1, "title");
  UpdateScreen(a, 0, 0);
  // Its music: track 2 of the game CD, looping, when a CD track plays (the
  // player's drive or image holds it); else the BGM.
  const int cdPlays = a.NewLabel();
  a.CdTrack(Imm(2), 2);
  a.CdState(kCdStateVariable);
  a.CompareJump(kOpJumpEq, Var(kCdStateVariable), Imm(1), cdPlays);
  a.PlaySound(2, "title", kKindFolder3, Imm(0));
  a.Bind(cdPlays);
  SavePoint(a);
  {
    const int poll = a.Here(), clicked = a.NewLabel(), not42 = a.NewLabel();
    a.WaitTimed(Global(3), Imm(10));
    a.CompareJump(kOpJumpNe, Var(Global(3)), Imm(0), clicked);
    a.CompareJump(kOpJumpNe, Var(Global(4)), Imm(42), not42);
    LoadPicture(a, 1, "sky");
    UpdateScreen(a, 0, 0);
    a.Set(Global(4), 43);  // shown: not again
    a.Bind(not42);
    a.Jump(poll);
    a.Bind(clicked);
  }
  a.PlaySound(3, "chime", kKindFolder3, Imm(1));

  // A room, then the character crossfades in.
  LoadPicture(a, 1, "room");
  UpdateScreen(a, 8, 3);
  LoadPicture(a, 2, "akari");
  UpdateScreen(a, 8, 3);
  SavePoint(a);
  a.Message(true, Sjis("アカリ\nこんにちは。ZUKEngine のデモへようこそ。"));
  a.Wait(0);  // the page wait: a click or Enter goes on
  SavePoint(a);
  a.Message(true, Sjis("アカリ\nこのメッセージは少し長いので、四行ずつのページに分かれます。"
                       "ページの終わりではクリックを待ちます。\n"
                       "Text can mix ASCII and Japanese: ABC あいう 123.\n"
                       "四行目で、このページはいっぱいです。\n"
                       "ここから二ページ目です。\n"
                       "Enter やスペースでも先へ進めます。"));
  a.Wait(0);

  // Out through white into the morning.
  LoadPicture(a, 1, "sky");
  UpdateScreen(a, 12, 3, true);
  SavePoint(a);
  a.Message(true, Sjis("アカリ\n白を通って、朝の景色に変わりました。"));
  a.Wait(0);

  // A choice over the last message (a load comes back to that message);
  // the answer decides the next message.
  ClearChoices(a);
  AddChoice(a, 1, Sjis("散歩に出かける"));
  AddChoice(a, 2, Sjis("もう少し休む"));
  ShowChoices(a, Global(1));
  const int rest = a.NewLabel(), after = a.NewLabel();
  a.CompareJump(kOpJumpEq, Var(Global(1)), Imm(2), rest);
  SavePoint(a);
  a.Message(true, Sjis("アカリ\nいいですね。朝の散歩に出かけましょう。"));
  a.Jump(after);
  a.Bind(rest);
  SavePoint(a);
  a.Message(true, Sjis("アカリ\nでは、もう少しだけ休みましょう。"));
  a.Bind(after);
  a.Wait(0);
  SavePoint(a);
  NamePlateOff(a);  // narration: no plate
  a.Message(false, Sjis("メニューの「ゲーム」からいつでも終われます。\nクリックでデモを終わります。"));
  a.Wait(3);

  // The scenes of the engine's later features, one after the other.
  LaterScenes(a);

  NamePlateOff(a);
  a.Message(false, Sjis("クリックでデモを終わります。"));
  a.Wait(3);
  a.EndPlay();
  *messages = a.messageNumbers();
  return a.Finish();
}

}  // namespace

GameTree DemoGame() {
  GameTree tree;
  tree.config = NewSystemConfig();
  std::string error;
  const std::pair<const char*, std::string> fields[] = {
      {"stage_width", std::to_string(L::kStageWidth)},
      {"stage_height", std::to_string(L::kStageHeight)},
      {"title", Sjis("ZUKEngine デモ")},
      {"short_name", "zukdemo"},
      {"maker", "zukengine"},
      {"folder1", "script"},
      {"folder2", "graph"},
      {"save_slots", "30"},
      {"message_log_size", "65536"},  // the backlog's messages
      {"thumb_width", std::to_string(L::kThumbnailWidth)},
      {"thumb_height", std::to_string(L::kThumbnailHeight)},
      {"folder3", "sound"},
      {"folder7", "alpha"},
      // The sound dialog's rows (no CD: its two rows stay hidden).
      {"sound_caption0", Sjis("効果音ミュート(Wave)")},
      {"sound_caption1", Sjis("システムミュート(Wave)")},
      {"sound_caption2", Sjis("（クリック音等）")},
      {"sound_caption3", Sjis("セリフミュート(Wave)")},
      {"sound_caption4", Sjis("ＢＧＭミュート(Wave)")},
      {"sound_caption5", Sjis("ＢＧＭミュート(CDDA)")},
  };
  for (const auto& [name, value] : fields) SetConfigField(tree.config, name, value, &error);
  tree.startupText = Sjis("デモを準備しています…");  // at most 31 bytes
  auto add = [&](const char* name, ScriptAssembler& a) { tree.files.push_back({kKindScript, name, a.Finish()}); };

  ScriptAssembler menu = GameMenu();
  add("GameMenu.bsd", menu);
  ScriptAssembler saveMenu = SlotMenu("セーブ", true);
  add("GameMenu1.bsd", saveMenu);
  ScriptAssembler loadMenu = SlotMenu("ロード", false);
  add("GameMenu2.bsd", loadMenu);

  // The window's close button reaches special body 0, which ends play.
  ScriptAssembler body;
  body.SpecialBodyDeclaration(0);
  body.EndPlay();
  body.BodyDeclaration(1);
  body.LeaveOrEnd();
  add("GameBodyScript.bsd", body);

  ScriptAssembler handlers;
  handlers.HandlerDeclaration(2);
  handlers.LeaveOrEnd();
  add("RoutineHandle.bsd", handlers);

  // GameInit hands over to the scenario, as a game's init script does: the
  // first scenario call prepares the engine for play (the pattern buffer
  // among it).
  ScriptAssembler init;
  init.CallScript("Demo");
  add("GameInit.bsd", init);
  int32_t messages = 0;
  tree.files.push_back({kKindScript, "Demo.bsd", Scenario(&messages)});
  tree.files.push_back({kKindTop, "__ZUKTRFReg__.top", MessageIndex(messages)});
  // After a load: the windows set up again, then back to the scenario.
  ScriptAssembler afterLoad;
  SetUpWindows(afterLoad);
  afterLoad.LeaveOrEnd();
  add("LoadSysDef.bsd", afterLoad);
  AddPictures(tree);
  AddAlphaFadePatterns(tree);
  AddStreamLines(tree);
  AddCreditsStrip(tree);
  tree.files.push_back({kKindFolder3, "chime.wav", ChimeWav()});
  tree.files.push_back({kKindFolder3, TitleBgm().file, TitleBgm().bytes});
  return tree;
}

bool WriteDemoGame(const std::string& root, bool packed, std::string* error) {
  const GameTree tree = DemoGame();
  mkdir(root.c_str(), 0755);
  if (!WriteDemoCd(root, std::string(ConfigText(tree.config.shortName)), error)) return false;
  if (!packed) {
    // The authors' variable list names the globals from this file, beside
    // the Top folder; archive games have no list.
    const std::string names = Sjis("開始\r\n選んだ答え\r\n押したボタン\r\nタイトルのクリック\r\n"
                                   "背景（42 で空に）\r\n");
    return WriteLooseTree(tree, root, DefaultFormatKeys(), error) &&
           files::AtomicWriteFile(root + "/valuetable.vtb", std::vector<uint8_t>(names.begin(), names.end()));
  }
  auto archive = BuildArchive(tree, DefaultFormatKeys(), error);
  if (!archive) return false;
  return files::AtomicWriteFile(root + "/ZUKDatas.pck", *archive);
}

}  // namespace zuk::tools
