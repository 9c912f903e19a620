#include "demo/demo_script.h"

#include <algorithm>

#include "archive/zuk_file.h"
#include "base/cp932.h"

namespace zuk::tools::demo {

using namespace scriptasm;
using L = DemoLayout;

// The demo's texts are written here in UTF-8; the game stores CP932.
std::string Sjis(std::string_view utf8) { return *cp932::FromUtf8(utf8); }

// Picture and display commands.
void LoadPicture(ScriptAssembler& a, uint8_t kind, const std::string& name) {
  auto c = a.Begin(48, 16);
  c.u8(6, kind).be32(8, kKindImage);
  c.u8(7, static_cast<uint8_t>(a.InlineText(name)));
}
void MosaicLayers(ScriptAssembler& a, uint8_t kind, uint8_t shape, int size, int l, int t, int r, int b) {
  using scriptasm::Imm;
  a.Begin(50, 20)
      .u8(6, 6)
      .u8(8, shape)
      .u8(9, kind)
      .value16(10, Imm(size), 7, 0)
      .value16(12, Imm(l), 7, 1)
      .value16(14, Imm(t), 7, 2)
      .value16(16, Imm(r), 7, 3)
      .value16(18, Imm(b), 7, 4);
}
void LoadAlphaFadePattern(ScriptAssembler& a, const std::string& name) {
  auto c = a.Begin(71, 12, 0);
  c.be32(8, kKindAlphaLine);
  c.u8(7, static_cast<uint8_t>(a.InlineText(name)));
}
// kind 0: at once; 8: crossfade (effect 0) or the family-8 effect; 12:
// crossfade through white (colour 1).
void UpdateScreen(ScriptAssembler& a, uint8_t kind, uint8_t speed, bool white, uint16_t effect) {
  a.Begin(49, 12).u8(6, kind).u8(7, speed).be16(8, effect).u8(10, white ? 1 : 0);
}

// The morph's points (opcode 65): cleared, the display's corners on both
// sides, then pairs of (source x, y, destination x, y).
void MorphPoints(ScriptAssembler& a, std::initializer_list<std::array<int, 4>> pairs) {
  a.Begin(65, 8, 1);
  auto corners = a.Begin(65, 28, 0);
  const int rect[4] = {0, 0, L::kStageWidth, L::kStageHeight};
  for (int k = 0; k < 4; ++k) {
    corners.value16(12 + 2 * static_cast<size_t>(k), Imm(rect[k]), 11, k);
    corners.value16(20 + 2 * static_cast<size_t>(k), Imm(rect[k]), 11, 4 + k);
  }
  const size_t n = pairs.size(), nibbles = std::max<size_t>(4, (n + 1) / 2);
  auto c = a.Begin(65, static_cast<uint8_t>(8 + nibbles + 8 * n), 2);
  c.u8(7, static_cast<uint8_t>(n));
  size_t i = 0;
  for (const auto& pair : pairs) {
    for (size_t k = 0; k < 4; ++k)
      c.value16(8 + nibbles + 8 * i + 2 * k, Imm(pair[k]), 8 + i / 2, static_cast<int>((i % 2) * 4 + k));
    ++i;
  }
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
void NamePlateOn(ScriptAssembler& a) {
  NamePlateRect(a, L::kPlateLeft, L::kPlateTop, L::kPlateWidth, L::kPlateHeight, 10, 8, 10, 6);
}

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
void ChoiceColour(ScriptAssembler& a, uint8_t which, Rgb8 c, uint8_t alpha) {
  a.Begin(41, 12, 0).u8(7, which).u8(8, c.r).u8(9, c.g).u8(10, c.b).u8(11, alpha);
}

void CreateButton(ScriptAssembler& a, int id, int x, int y, const std::string& name) {
  auto c = a.Begin(98, 24);
  c.u8(6, 0x07).u8(7, 1).be32(8, 0);  // id, x and y immediate; one cell; no colour key
  c.be16(12, static_cast<uint16_t>(id)).be16(14, static_cast<uint16_t>(x)).be16(16, static_cast<uint16_t>(y));
  c.be32(20, kKindImage).u8(18, static_cast<uint8_t>(a.InlineText(name)));
}
void DeleteLayoutObjects(ScriptAssembler& a) { a.Begin(95, 12).u8(6, 0); }

void StartMessageLog(ScriptAssembler& a) { a.Begin(75, 8, 0); }
void ShowBacklog(ScriptAssembler& a) { a.Begin(75, 8, 10).u8(7, 1); }
void SaveToSlot(ScriptAssembler& a, int slot) { a.Begin(132, 12, 136).value16(10, Imm(slot), 6, 0); }
void LoadFromSlot(ScriptAssembler& a, int slot) {
  a.Begin(132, 16, 135).value16(10, Imm(slot), 6, 0).be32(12, kKindScript);
}
void EndPageWait(ScriptAssembler& a) { a.Begin(135, 8, 1); }
void Toggle(ScriptAssembler& a, uint16_t variable, int32_t on) { a.Arith(variable, Imm(on), 1, Var(variable)); }

void SavePoint(ScriptAssembler& a) { a.Begin(132, 8, 144); }

}  // namespace zuk::tools::demo
