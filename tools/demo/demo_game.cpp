#include "demo/demo_game.h"

#include <sys/stat.h>

#include <array>
#include <cmath>

#include "archive/format_keys.h"
#include "archive/zuk_file.h"
#include "base/cp932.h"
#include "demo/demo_pictures.h"
#include "lagtool/lag_writer.h"
#include "packtool/config_writer.h"
#include "platform/files.h"
#include "scriptasm/script_assembler.h"

namespace zuk::tools {

using namespace scriptasm;
using L = DemoLayout;

namespace {

// The demo's texts are written here in UTF-8; the game stores CP932.
std::string Sjis(std::string_view utf8) { return *cp932::FromUtf8(utf8); }

const char* const kFace = "ＭＳ ゴシック";

// Picture and display commands.
void LoadPicture(ScriptAssembler& a, uint8_t kind, const std::string& name) {
  auto c = a.Begin(48, 16);
  c.u8(6, kind).be32(8, kKindImage);
  c.u8(7, static_cast<uint8_t>(a.InlineText(name)));
}
// kind 0: at once; 8: crossfade; 12: crossfade through white (colour 1).
void UpdateScreen(ScriptAssembler& a, uint8_t kind, uint8_t speed, bool white = false, uint16_t effect = 0) {
  a.Begin(49, 12).u8(6, kind).u8(7, speed).be16(8, effect).u8(10, white ? 1 : 0);
}

// Layer motion (opcode 69): character layer A slides to a preset place over
// `tenths` of a second while the script runs on.
void SlideLayerA(ScriptAssembler& a, uint16_t preset, uint16_t tenths) {
  a.Begin(69, 16, 0x15).u8(6, 0x80 | 4).be16(8, tenths).u8(10, 2).be16(12, preset);
}
// The layers' ripple animation (opcode 66): `byte5` 0x11 sets the start and
// end values of the selected layers, 0x12 the end values only (phase and
// four values, which serve both halves); a run over `hundredths`.
void LayerRipple(ScriptAssembler& a, uint8_t byte5, uint8_t selector, int16_t phase, std::array<int16_t, 4> v) {
  auto c = a.Begin(66, 20, byte5);
  c.u8(6, 0x0F).u8(7, 1).u8(9, selector).be16(10, static_cast<uint16_t>(phase));
  for (size_t i = 0; i < 4; ++i) c.be16(12 + 2 * i, static_cast<uint16_t>(v[i]));
}
void RunLayerRipple(ScriptAssembler& a, uint8_t selector, uint16_t hundredths) {
  a.Begin(66, 12, 0x10).u8(6, 1).u8(7, selector).be16(10, hundredths);
}

// Message-window set-up.
void MessageFramePart(ScriptAssembler& a, int x, int y, bool back, const std::string& name) {
  auto c = a.Begin(127, 20, 0);
  c.be16(6, static_cast<uint16_t>(x)).be16(8, static_cast<uint16_t>(y)).u8(10, static_cast<uint8_t>(3 | (back ? 0x80 : 0)));
  c.be32(12, kKindImage).be32(16, 0xFFFFFFFFu);  // no colour key: the mask plane cuts it out
  c.u8(11, static_cast<uint8_t>(a.InlineText(name)));
}
void MessageArea(ScriptAssembler& a, int l, int t, int r, int b) {
  a.Begin(127, 16, 1).u8(6, 0x0F).be16(8, static_cast<uint16_t>(l)).be16(10, static_cast<uint16_t>(t))
      .be16(12, static_cast<uint16_t>(r)).be16(14, static_cast<uint16_t>(b));
}
void MessageMargins(ScriptAssembler& a, int l, int t, int r, int b) {
  a.Begin(127, 16, 4).u8(6, 0x0F).be16(8, static_cast<uint16_t>(l)).be16(10, static_cast<uint16_t>(t))
      .be16(12, static_cast<uint16_t>(r)).be16(14, static_cast<uint16_t>(b));
}
void MessageFont(ScriptAssembler& a, uint8_t pitch, uint8_t style, uint8_t pixels, uint8_t charMs, uint8_t scrollMs,
                 const std::string& face) {
  auto c = a.Begin(127, static_cast<uint8_t>(12 + face.size() + 1), 2);
  c.u8(7, pitch).u8(8, style).u8(9, pixels).u8(10, charMs).u8(11, scrollMs);
  for (size_t i = 0; i < face.size(); ++i) c.u8(12 + i, static_cast<uint8_t>(face[i]));
}
struct Rgb8 {
  uint8_t r, g, b;
};
void MessageColours(ScriptAssembler& a, uint8_t alpha, Rgb8 text, Rgb8 window) {
  a.Begin(127, 16, 3).u8(8, alpha).u8(9, text.r).u8(10, text.g).u8(11, text.b)
      .u8(13, window.r).u8(14, window.g).u8(15, window.b);
}
// The name plate: rectangle with margins, font, colours.
void NamePlateRect(ScriptAssembler& a, int l, int t, int w, int h, int ml, int mt, int mr, int mb) {
  auto c = a.Begin(106, 24, 4);
  c.u8(6, 0xFF);
  const int v[] = {l, t, w, h, ml, mt, mr, mb};
  for (int i = 0; i < 8; ++i) c.be16(8 + 2 * static_cast<size_t>(i), static_cast<uint16_t>(v[i]));
}
void NamePlateFont(ScriptAssembler& a, uint8_t style, uint8_t pixels, const std::string& face) {
  auto c = a.Begin(106, static_cast<uint8_t>(8 + face.size() + 1), 5);
  c.u8(6, style).u8(7, pixels);
  for (size_t i = 0; i < face.size(); ++i) c.u8(8 + i, static_cast<uint8_t>(face[i]));
}
void NamePlateColours(ScriptAssembler& a, uint8_t alpha, Rgb8 name, Rgb8 plate) {
  a.Begin(106, 16, 6).u8(8, alpha).u8(9, name.r).u8(10, name.g).u8(11, name.b)
      .u8(13, plate.r).u8(14, plate.g).u8(15, plate.b);
}

void NamePlateOff(ScriptAssembler& a) { a.Begin(106, 8, 1); }

// Choices: clear, add (id and inline text), show (the picked id goes into
// `dest`), and the popup's colours (0 frame, 1 fill with alpha, 2 text,
// 3 highlight bar with alpha).
void ClearChoices(ScriptAssembler& a) { a.Begin(38, 8); }
void AddChoice(ScriptAssembler& a, uint8_t id, const std::string& text) {
  auto c = a.Begin(39, 8);
  c.u8(6, id);
  c.u8(7, static_cast<uint8_t>(a.InlineText(text)));
}
void ShowChoices(ScriptAssembler& a, uint16_t dest) { a.Begin(40, 8).be16(6, dest); }
void ChoiceColour(ScriptAssembler& a, uint8_t which, Rgb8 c, uint8_t alpha = 0) {
  a.Begin(41, 12, 0).u8(7, which).u8(8, c.r).u8(9, c.g).u8(10, c.b).u8(11, alpha);
}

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
  add("msgframe.lag", demo::FramePicture(L::kAreaRight - L::kAreaLeft, L::kAreaBottom - L::kAreaTop));
}

// A save point: the in-memory save (opcode 132, 144). A save to a slot
// stores the game as it was here, and a load goes on right after it, so
// the message that follows is shown again.
void SavePoint(ScriptAssembler& a) { a.Begin(132, 8, 144); }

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

// The scenario: everything a player sees, in order.
std::vector<uint8_t> Scenario() {
  ScriptAssembler a;
  a.Set(Global(0), 1);
  SetUpWindows(a);

  // The title: shown at once, waits for a click, which rings a chime.
  LoadPicture(a, 1, "title");
  UpdateScreen(a, 0, 0);
  SavePoint(a);
  a.Wait(3);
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

  // Moving layers: the character slides in from the left while her line
  // types, the background ripples, and a ripple dissolve changes the scene.
  LoadPicture(a, 0, "room");
  LoadPicture(a, 2, "akari");
  a.Set(0xE02B, -L::kCharacterWidth);  // layer A's left: off the stage
  UpdateScreen(a, 0, 0);
  NamePlateRect(a, L::kPlateLeft, L::kPlateTop, L::kPlateWidth, L::kPlateHeight, 10, 8, 10, 6);  // the plate again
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
  a.Message(false, Sjis("波紋の中で景色が変わりました。\nクリックでデモを終わります。"));
  a.Wait(3);
  a.EndPlay();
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
      {"folder3", "sound"},
  };
  for (const auto& [name, value] : fields) SetConfigField(tree.config, name, value, &error);
  tree.startupText = Sjis("デモを準備しています…");  // at most 31 bytes
  auto add = [&](const char* name, ScriptAssembler& a) { tree.files.push_back({kKindScript, name, a.Finish()}); };

  ScriptAssembler menu;
  menu.MenuItem(Sjis("ゲーム"));
  menu.MenuItem(Sjis("終了"));
  menu.EndPlay();
  add("GameMenu.bsd", menu);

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

  tree.files.push_back({kKindScript, "GameInit.bsd", Scenario()});
  // After a load: the windows set up again, then back to the scenario.
  ScriptAssembler afterLoad;
  SetUpWindows(afterLoad);
  afterLoad.LeaveOrEnd();
  add("LoadSysDef.bsd", afterLoad);
  AddPictures(tree);
  tree.files.push_back({kKindFolder3, "chime.wav", ChimeWav()});
  return tree;
}

bool WriteDemoGame(const std::string& root, bool packed, std::string* error) {
  const GameTree tree = DemoGame();
  mkdir(root.c_str(), 0755);
  if (!packed) return WriteLooseTree(tree, root, DefaultFormatKeys(), error);
  auto archive = BuildArchive(tree, DefaultFormatKeys(), error);
  if (!archive) return false;
  return files::AtomicWriteFile(root + "/ZUKDatas.pck", *archive);
}

}  // namespace zuk::tools
