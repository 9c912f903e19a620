// The demo's script vocabulary: one function per command form the demo's
// scenes use, over the script assembler. Each scene of the demo (the
// scenario in demo_game.cpp and the scenes in demo_scenes.h) writes its
// commands through these.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "demo/demo_game.h"
#include "scriptasm/script_assembler.h"

namespace zuk::tools::demo {

using scriptasm::ScriptAssembler;

// The demo's texts are written in UTF-8; the game stores CP932.
std::string Sjis(std::string_view utf8);

struct Rgb8 {
  uint8_t r, g, b;
};

// Picture and display commands.
void LoadPicture(ScriptAssembler& a, uint8_t kind, const std::string& name);
// kind 0: at once; 8: crossfade (effect 0) or the family-8 effect; 12:
// crossfade through white (colour 1).
void UpdateScreen(ScriptAssembler& a, uint8_t kind, uint8_t speed, bool white = false, uint16_t effect = 0);
// The region mosaic (opcode 50 form 6): blocks of `size` on the layers of
// `kind` inside `shape` over the rectangle (stage coordinates).
void MosaicLayers(ScriptAssembler& a, uint8_t kind, uint8_t shape, int size, int l, int t, int r, int b);
// An alpha-fade pattern (opcode 71) for the family-8 effects 1 to 3.
void LoadAlphaFadePattern(ScriptAssembler& a, const std::string& name);
// The morph's points (opcode 65): cleared, the display's corners on both
// sides, then pairs of (source x, y, destination x, y).
void MorphPoints(ScriptAssembler& a, std::initializer_list<std::array<int, 4>> pairs);
// Layer motion: character layer A slides to a preset place over `tenths`
// of a second while the script runs on.
void SlideLayerA(ScriptAssembler& a, uint16_t preset, uint16_t tenths);
// The layers' ripple animation: `byte5` 0x11 sets the start and end values
// of the selected layers, 0x12 the end values only; a run over `hundredths`.
void LayerRipple(ScriptAssembler& a, uint8_t byte5, uint8_t selector, int16_t phase, std::array<int16_t, 4> v);
void RunLayerRipple(ScriptAssembler& a, uint8_t selector, uint16_t hundredths);

// Message-window set-up.
void MessageFramePart(ScriptAssembler& a, int x, int y, bool back, const std::string& name);
void MessageArea(ScriptAssembler& a, int l, int t, int r, int b);
void MessageMargins(ScriptAssembler& a, int l, int t, int r, int b);
void MessageFont(ScriptAssembler& a, uint8_t pitch, uint8_t style, uint8_t pixels, uint8_t charMs, uint8_t scrollMs,
                 const std::string& face);
void MessageColours(ScriptAssembler& a, uint8_t alpha, Rgb8 text, Rgb8 window);
// The name plate: rectangle with margins, font, colours; off for narration.
void NamePlateRect(ScriptAssembler& a, int l, int t, int w, int h, int ml, int mt, int mr, int mb);
void NamePlateFont(ScriptAssembler& a, uint8_t style, uint8_t pixels, const std::string& face);
void NamePlateColours(ScriptAssembler& a, uint8_t alpha, Rgb8 name, Rgb8 plate);
void NamePlateOff(ScriptAssembler& a);
// The plate in the demo's place, for a scene whose first line has a name.
void NamePlateOn(ScriptAssembler& a);

// Choices: clear, add (id and inline text), show (the picked id goes into
// `dest`), and the popup's colours (0 frame, 1 fill with alpha, 2 text,
// 3 highlight bar with alpha).
void ClearChoices(ScriptAssembler& a);
void AddChoice(ScriptAssembler& a, uint8_t id, const std::string& text);
void ShowChoices(ScriptAssembler& a, uint16_t dest);
void ChoiceColour(ScriptAssembler& a, uint8_t which, Rgb8 c, uint8_t alpha = 0);

// Layout objects: a one-cell button of picture `name` at (x, y) (opcode
// 98), and the deletion of every object (opcode 95).
void CreateButton(ScriptAssembler& a, int id, int x, int y, const std::string& name);
void DeleteLayoutObjects(ScriptAssembler& a);

// The message log: started, so that the backlog has the messages; the
// backlog view opened (the player leaves it with Esc, Enter or the right
// button).
void StartMessageLog(ScriptAssembler& a);
void ShowBacklog(ScriptAssembler& a);
// Saves the game's last save point into `slot`; loads `slot`.
void SaveToSlot(ScriptAssembler& a, int slot);
void LoadFromSlot(ScriptAssembler& a, int slot);
// Ends the page wait the player is at (inside a menu item: the scenario's).
void EndPageWait(ScriptAssembler& a);
// variable := `on` - variable: switches a 0/`on` setting over.
void Toggle(ScriptAssembler& a, uint16_t variable, int32_t on);

// A save point: the in-memory save. A save to a slot stores the game as it
// was here, and a load goes on right after it, so the message that follows
// is shown again.
void SavePoint(ScriptAssembler& a);

}  // namespace zuk::tools::demo
