// The picture commands run through the interpreter on a stage of fakes: the
// placement of every picture kind, cell strips, layer order, the scene
// records at handler depth 0 and 1, and the display update.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scripthost/quiet_script_hosts.h"
#include "commands/picture_commands.h"
#include "scriptasm/script_assembler.h"
#include "stage/stage_fixture.h"

namespace zuk::testing {
namespace {

using scriptasm::Imm;
using scriptasm::ScriptAssembler;

// Stands in for the interpreter's host. Message boxes land in a list instead of on screen, and the
// end of play only sets a flag, which the fixture's run loop polls to know when to stop.
class BoxHost : public scripthost::QuietScriptHosts {
 public:
  std::vector<std::string> boxes;
  std::vector<int32_t> keysDown;
  bool ended = false;
  void ShowMessageBox(int, std::string_view text) override { boxes.emplace_back(text); }
  bool IsKeyDown(int32_t vk) override { return std::find(keysDown.begin(), keysDown.end(), vk) != keysDown.end(); }
  void EndPlay() override { ended = true; }
};

struct FakePicture {
  int w, h;
  uint8_t r, g, b;
};

// Pictures by name; a layer picture fills its layer with its colour and an
// opaque mask; a strip has cells coloured 10 x cell index in red.
class FakePictures : public PictureSource {
 public:
  void CountUse(PackFileRef&, std::string_view) override {}
  std::map<std::string, FakePicture> files;
  std::vector<std::string> loads;
  // Must point at the fixture's stage before the first load, because LoadPicture paints straight
  // into that stage's bitmaps.
  Stage* stage = nullptr;
  // Index 0 is layer A's strip and 1 is layer B's. They point at the same bitmaps that the fixture
  // hands to PictureCommands, so what LoadStrip writes here is what the commands draw from.
  TBitmap *strip[2] = {}, *stripMask[2] = {};
  // The answer ReportMissing gives. With false a missing picture ends in a message box and a
  // script error; with true play goes on.
  bool material = false;
  std::vector<std::string> missing;

  // The request is logged before the lookup, so failed loads appear in the list too, in the form
  // "name@target". An unknown name returns a default Loaded and touches no bitmap.
  Loaded LoadPicture(PackFileRef&, std::string_view name, int32_t target) override {
    loads.push_back(std::string(name) + "@" + std::to_string(target));
    auto it = files.find(std::string(name));
    if (it == files.end()) return {};
    const FakePicture& p = it->second;
    StageBitmaps& b = stage->bitmaps();
    if (target == 0) stage->ResetWorkBuffers(2, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    if (target <= 1) {
      b.background.SetSize(p.w, p.h);
      b.background.FillRect(b.background.BoundsRect(), RGBColor(p.r, p.g, p.b));
    } else if (target <= 6) {
      // Targets 2, 3 and 5 paint layer A, targets 4 and 6 layer B. Only the chosen layer's size
      // pair is passed to ResetWorkBuffers; the other pair stays empty.
      const bool a = target != 4 && target != 6;
      if (a) stage->ResetWorkBuffers(target, p.w, p.h, std::nullopt, std::nullopt);
      else stage->ResetWorkBuffers(target, std::nullopt, std::nullopt, p.w, p.h);
      TBitmap& pic = a ? b.layerA : b.layerB;
      TBitmap& mask = a ? b.layerAMask : b.layerBMask;
      pic.FillRect(TRect{0, 0, p.w, p.h}, RGBColor(p.r, p.g, p.b));
      mask.FillRect(TRect{0, 0, p.w, p.h}, RGBColor(255, 255, 255));
    }
    return Loaded{true, p.w, p.h};
  }
  bool LoadStrip(PackFileRef&, std::string_view name, int layer, std::optional<int> cells, int& count,
                 int& cellHeight) override {
    loads.push_back("strip " + std::string(name));
    auto it = files.find(std::string(name));
    if (it == files.end()) return false;
    count = cells.value_or(3);
    // The bitmaps are one cell taller than the picture because cells are stored from 1. A picture
    // 24 rows high with 3 cells gives 8 rows a cell and a bitmap of 32 rows.
    cellHeight = it->second.h / count;
    *strip[layer] = TBitmap(it->second.w, cellHeight * (count + 1), TPixelFormat::pf32bit);
    *stripMask[layer] = TBitmap(it->second.w, cellHeight * (count + 1), TPixelFormat::pf8bit);
    // Block 0 at the top is left unpainted. Cell 2 of an 8-row strip covers rows 16 to 23 in red
    // 20, so a test can read the cell number off a pixel's colour.
    for (int c = 1; c <= count; ++c) {
      strip[layer]->FillRect(Bounds(0, c * cellHeight, it->second.w, cellHeight),
                             RGBColor(static_cast<uint8_t>(10 * c), 0, 0));
      stripMask[layer]->FillRect(Bounds(0, c * cellHeight, it->second.w, cellHeight), RGBColor(255, 255, 255));
    }
    return true;
  }
  bool PictureExists(PackFileRef&, std::string_view name) override { return files.count(std::string(name)) != 0; }
  bool ReportMissing(std::string_view name) override {
    missing.emplace_back(name);
    return material;
  }
};

// Wires the commands to the stage fixture, a real interpreter and the fake pictures. The commands
// object is declared last because it is built from the script, the pictures and the strip bitmaps;
// members are destroyed in reverse order, so it goes before them.
class PictureCommandsTest : public StageFixture {
 protected:
  BoxHost host;
  MemoryScriptData data;
  std::unique_ptr<ZUKScript> script;
  FakePictures pictures;
  TBitmap stripA, stripAMask{0, 0, TPixelFormat::pf8bit}, stripB, stripBMask{0, 0, TPixelFormat::pf8bit};
  std::unique_ptr<PictureCommands> commands;

  void SetUp() override {
    // The order matters: Make has to provide the stage before its address is taken, and script and
    // stage are both dereferenced when the commands are built.
    Make(640, 480);
    script = std::make_unique<ZUKScript>(host.hosts(), data);
    pictures.stage = stage.get();
    pictures.strip[0] = &stripA;
    pictures.strip[1] = &stripB;
    pictures.stripMask[0] = &stripAMask;
    pictures.stripMask[1] = &stripBMask;
    commands = std::make_unique<PictureCommands>(*script, *stage, pictures, stripA, stripAMask, stripB, stripBMask);
    commands->Install();
    commands->stageBottom = 460;
  }

  // Without a position this writes the short form of 16 bytes, with one the long form of 20. The
  // cell count travels only in the long form, so a count given without a position is dropped.
  static void Picture(ScriptAssembler& a, uint8_t kind, const std::string& name,
                      std::optional<std::pair<int, int>> pos = std::nullopt, int count = 0) {
    auto c = a.Begin(48, pos ? 20 : 16);
    c.u8(6, kind).be32(8, 0x00000002);
    if (pos) {
      c.value16(12, Imm(pos->first), 18, 0).value16(14, Imm(pos->second), 18, 1).value16(16, Imm(count), 18, 2);
    }
    c.u8(7, static_cast<uint8_t>(a.InlineText(name)));
  }
  static void Update(ScriptAssembler& a, uint8_t kind, uint8_t level, uint16_t effect, uint8_t colour = 0,
                     uint8_t opcode = 49) {
    a.Begin(opcode, 12).u8(6, kind).u8(7, level).be16(8, effect).u8(10, colour);
  }
  // Bit 0x40 of byte 6 tells the command that a position follows. Without a position the bit is
  // clear and the two coordinate values are not written at all.
  static void ShowCell(ScriptAssembler& a, uint8_t strip, int cell, std::optional<std::pair<int, int>> pos = {}) {
    auto c = a.Begin(63, 16);
    c.u8(6, pos ? 0x40 : 0).u8(7, strip).value16(8, Imm(cell), 6, 0);
    if (pos) c.value16(12, Imm(pos->first), 6, 1).value16(14, Imm(pos->second), 6, 2);
  }
  // `depth`: the handler nesting while the commands run.
  void Run(ScriptAssembler& a, uint8_t depth = 0) {
    // Every script gets a closing end command, which makes the host set its flag. A script that
    // fails earlier never gets there, so tests can use host.ended to prove that play went through.
    a.EndPlay();
    data.Put(kKindScript, "Main.bsd", a.Finish());
    ASSERT_TRUE(a.ok());
    // An earlier failing script leaves the wait state at kScriptError, and the loop below runs
    // only while it is 0. Without this reset a second Run in the same test would execute nothing.
    script->setWaitState(0);
    host.ended = false;
    ASSERT_TRUE(script->LoadScript(PackFileRef::OfKind(kKindScript), "Main", {}, false));
    script->params().handlerNesting = depth;
    // At most 50 passes, so a script that never ends cannot hang the test. A pass may stop early
    // without an error, hence the loop; any non-zero wait state leaves it at once.
    for (int i = 0; i < 50 && !host.ended && script->waitState() == 0; ++i) script->RunScript(10000);
  }
};

// One picture command and the rectangle it must land in. An empty position selects the short form
// of the command.
struct PlacementCase {
  uint8_t kind;
  int w, h;
  std::optional<std::pair<int, int>> pos;
  TRect dest;
};

// A position names the middle of the picture's foot, with y counted upwards. Kind 5 at (400, 20)
// with 100 x 300 gives left 400 - 50 = 350 and top 460 - 300 - 20 = 140. Kinds 3 and 4 centre on a
// quarter and three quarters of the width: 160 - 50 = 110 and 480 - 50 = 430. The value 32005
// gives the same place as the short form.
TEST_F(PictureCommandsTest, PlacementOfEveryKind) {
  // Display 640 x 480, characters stand on y = 460.
  const PlacementCase cases[] = {
      {1, 320, 200, {}, Bounds(160, 140, 320, 200)},
      {0, 800, 600, {}, Bounds(-80, -60, 800, 600)},
      {2, 200, 300, {}, Bounds(220, 160, 200, 300)},
      {3, 100, 300, {}, Bounds(110, 160, 100, 300)},
      {4, 100, 300, {}, Bounds(430, 160, 100, 300)},
      {5, 100, 300, std::pair{400, 20}, Bounds(350, 140, 100, 300)},
      {6, 100, 300, std::pair{32005, 32005}, Bounds(270, 160, 100, 300)},
      {5, 100, 300, {}, Bounds(270, 160, 100, 300)},  // the short form centres
  };
  for (const PlacementCase& c : cases) {
    pictures.files["p.lag"] = FakePicture{c.w, c.h, 1, 2, 3};
    host.ended = false;
    ScriptAssembler a;
    Picture(a, c.kind, "p.lag", c.pos);
    Run(a);
    const StageRects& r = stage->rects();
    const TRect& dest = c.kind <= 1 ? r.backgroundDest : (c.kind == 4 || c.kind == 6) ? r.layerBDest : r.layerADest;
    EXPECT_EQ(dest, c.dest) << int(c.kind) << " " << dest.Left << "," << dest.Top;
    EXPECT_TRUE(host.boxes.empty());
  }
}

// The picture is exactly as large as the display, so centring alone would give (0, 0) and the top
// edge shows the offset by itself.
TEST_F(PictureCommandsTest, BackgroundYOffsetMovesCentredBackgrounds) {
  commands->backgroundYOffset = 7;
  pictures.files["bg.lag"] = FakePicture{640, 480, 0, 0, 0};
  ScriptAssembler a;
  Picture(a, 1, "bg.lag");
  Run(a);
  EXPECT_EQ(stage->rects().backgroundDest, Bounds(0, 7, 640, 480));
}

TEST_F(PictureCommandsTest, MissingPictureShowsTheErrorOrGoesOnInMaterialCheck) {
  ScriptAssembler a;
  Picture(a, 1, "none.lag");
  Run(a);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], kMsgPictureLoadFailed);
  EXPECT_EQ(script->waitState(), kScriptError);
  pictures.material = true;
  host.boxes.clear();
  ScriptAssembler b;
  Picture(b, 2, "none.lag");
  Run(b);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(host.ended);  // play went on to the end
  // The source is asked about the missing picture in both runs; only its answer decides between
  // the error and going on.
  EXPECT_EQ(pictures.missing, (std::vector<std::string>{"none.lag", "none.lag"}));
}

TEST_F(PictureCommandsTest, LayerOrderFollowsTheLastCharacterLoaded) {
  pictures.files["a.lag"] = FakePicture{50, 50, 1, 1, 1};
  struct Step {
    uint8_t kind;
    bool expected;
  };
  // 3 with B empty clears; 4 clears; 3 with B set sets; 6 clears; 5 sets.
  const Step steps[] = {{3, false}, {4, false}, {3, true}, {6, false}, {5, true}, {2, true}, {1, true}};
  // The steps build on one another, since loaded layers stay on the stage between scripts. The
  // first kind 3 finds layer B empty, while the second finds the picture that kind 4 has just put
  // there.
  for (const Step s : steps) {
    host.ended = false;
    ScriptAssembler a;
    Picture(a, s.kind, "a.lag");
    Run(a);
    EXPECT_EQ(script->params().layerBFirst, s.expected) << int(s.kind);
  }
}

TEST_F(PictureCommandsTest, SceneRecordsOnlyAtDepthZero) {
  pictures.files["bg.lag"] = FakePicture{640, 480, 9, 9, 9};
  pictures.files["ch.lag"] = FakePicture{64, 64, 9, 9, 9};
  ScriptAssembler a;
  Picture(a, 1, "bg.lag");
  Picture(a, 6, "ch.lag", std::pair{100, 0});
  Run(a);
  EXPECT_EQ(commands->records().background.name, "bg.lag");
  EXPECT_EQ(commands->records().layerB.name, "ch.lag");
  // The record keeps the left edge and not the x of the command: 100 less half the width of 64 is
  // 68.
  EXPECT_EQ(commands->records().layerB.x, 68);
  // A copy, not a reference, so that a change made by the next script would show up in the
  // comparison.
  const PictureSceneRecords before = commands->records();
  const bool orderBefore = script->params().layerBFirst;

  // Inside a handler the pictures change but the records do not.
  pictures.files["other.lag"] = FakePicture{32, 32, 1, 1, 1};
  host.ended = false;
  ScriptAssembler b;
  Picture(b, 0, "other.lag");
  Picture(b, 5, "other.lag");
  b.Begin(129, 8).u8(6, 4);
  b.Begin(50, 8).u8(6, 1);
  Run(b, 1);
  EXPECT_EQ(commands->records(), before);
  // This check has teeth: the last load at depth 0 was kind 6, which leaves the flag false, and a
  // kind 5 load with layer B filled would set it to true at depth 0.
  EXPECT_EQ(script->params().layerBFirst, orderBefore);
  EXPECT_EQ(stage->rects().layerADest, Bounds(304, 428, 32, 32));  // yet the picture is placed

  host.ended = false;
  ScriptAssembler c;
  c.Begin(129, 8).u8(6, 0);
  Run(c);
  EXPECT_EQ(commands->records(), PictureSceneRecords{});
}

TEST_F(PictureCommandsTest, FillBaseLayerFormsAndRecord) {
  ScriptAssembler a;
  // The third value is deliberately larger than a byte. Only its low eight bits count, so 0x130
  // becomes blue 0x30 both in the pixels and in the record.
  a.Begin(50, 16).u8(6, 0).u8(7, 0x87).value16(10, Imm(10), 7, 0).value16(12, Imm(20), 7, 1).value16(14, Imm(0x130), 7, 2);
  Run(a);
  EXPECT_EQ(Rgb(background, 5, 5), Rgb(Solid(1, 1, 10, 20, 0x30), 0, 0));
  EXPECT_TRUE(commands->records().background.fillOn);
  EXPECT_EQ(commands->records().background.fillBlue, 0x30);
  // The short form takes its colour from the form number: 0 fills with white, 1 and 3 with black.
  // Each fill also stretches the background's destination to the whole display.
  for (auto [sub, colour] : {std::pair{0, 0xFFFFFFu}, std::pair{1, 0u}, std::pair{3, 0u}}) {
    host.ended = false;
    ScriptAssembler b;
    b.Begin(50, 8).u8(6, static_cast<uint8_t>(sub));
    Run(b);
    EXPECT_EQ(Rgb(background, 600, 400), colour) << sub;
    EXPECT_EQ(stage->rects().backgroundDest, stage->displayRect());
  }
}

// Opcode 50's tints and blurs on a background and two character layers of
// (200, 40, 10): which layers change, to what, and what the records keep.
TEST_F(PictureCommandsTest, LayerTintsAndFiltersWithTheirRecords) {
  struct Colour {
    uint8_t r, g, b;
  };
  struct Case {
    const char* name;
    uint8_t sub, kind, value;  // value: preset, type or filter flags
    uint8_t depth;
    std::optional<Colour> bg, a, b;  // the new colour of a changed layer
    bool blurBg;                     // the background is blurred instead
    std::array<uint8_t, 3> tint, filter;  // records of background, A, B
  };
  // What (200, 40, 10) turns into. Grey is the mean rounded down, 250 / 3 = 83. The negative comes
  // out one below the plain complement of 55, 215 and 245.
  const Colour sepia{82, 77, 69}, warm{135, 56, 38}, grey{83, 83, 83}, negative{54, 214, 244};
  // The records hold the command's value plus one, which leaves 0 for "none": preset 1 is kept as
  // 2 and filter flags 6 as 7. Preset 255 stays 255 instead of wrapping to 0. Form 7, the handler
  // case and the unknown kind 7 leave no record.
  const Case cases[] = {
      {"sepia on all", 2, 0, 1, 0, sepia, sepia, sepia, false, {2, 2, 2}, {0, 0, 0}},
      {"tint B in a handler", 2, 6, 2, 1, {}, {}, warm, false, {0, 0, 0}, {0, 0, 0}},
      {"grey A, preset 255", 2, 9, 255, 0, {}, grey, {}, false, {0, 255, 0}, {0, 0, 0}},
      {"3 x 3 blur of the background", 4, 1, 6, 0, {}, {}, {}, true, {0, 0, 0}, {7, 0, 0}},
      {"blur of kind 7", 4, 7, 6, 0, {}, {}, {}, false, {0, 0, 0}, {0, 0, 0}},
      {"explicit negative", 7, 1, 4, 0, negative, {}, {}, false, {0, 0, 0}, {0, 0, 0}},
  };
  pictures.files["bg.lag"] = FakePicture{640, 480, 200, 40, 10};
  pictures.files["ch.lag"] = FakePicture{64, 64, 200, 40, 10};
  const uint32_t plain = Rgb(Solid(1, 1, 200, 40, 10), 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.ended = false;
    ScriptAssembler a;
    // All three pictures are loaded anew for each case, so neither the pixels nor the records of
    // the previous case carry over.
    Picture(a, 1, "bg.lag");
    Picture(a, 5, "ch.lag");
    Picture(a, 6, "ch.lag");
    Run(a);
    host.ended = false;
    ScriptAssembler b;
    if (c.sub == 7) {
      b.Begin(50, 16).u8(6, 7).u8(7, 7).u8(8, c.kind).u8(9, c.value)
          .value16(10, Imm(255), 7, 0).value16(12, Imm(255), 7, 1).value16(14, Imm(255), 7, 2);
    } else {
      b.Begin(50, 10).u8(6, c.sub).u8(8, c.kind).u8(9, c.value);
    }
    Run(b, c.depth);
    // An empty colour stands for an untouched layer and yields the plain colour. Both go through a
    // 1 x 1 bitmap, so expected and actual values have the same form.
    const auto want = [&](const std::optional<Colour>& col) {
      return col ? Rgb(Solid(1, 1, col->r, col->g, col->b), 0, 0) : plain;
    };
    EXPECT_EQ(Rgb(background, 300, 200), want(c.bg));
    EXPECT_EQ(Rgb(layerA, 30, 30), want(c.a));
    EXPECT_EQ(Rgb(layerB, 30, 30), want(c.b));
    // The blur counts pixels beyond the picture as black: only the edge darkens.
    EXPECT_EQ(Rgb(background, 0, 0) != Rgb(background, 300, 200), c.blurBg);
    const PictureSceneRecords& r = commands->records();
    EXPECT_EQ((std::array<uint8_t, 3>{r.background.tint, r.layerA.tint, r.layerB.tint}), c.tint);
    EXPECT_EQ((std::array<uint8_t, 3>{r.background.filter, r.layerA.filter, r.layerB.filter}), c.filter);
    EXPECT_TRUE(host.boxes.empty());
  }
}

TEST_F(PictureCommandsTest, CellStrips) {
  pictures.files["ch.lag"] = FakePicture{64, 64, 0, 200, 0};
  pictures.files["ch_V.bmp"] = FakePicture{16, 24, 0, 0, 0};  // 3 cells of 8 rows
  ScriptAssembler a;
  // The script names only ch.lag. With a count of 3 the commands look for the strip under the
  // derived name ch_V.bmp.
  Picture(a, 5, "ch.lag", std::pair{32005, 32005}, 3);  // the strip is found beside it
  ShowCell(a, 5, 0, std::pair{4, 4});                    // cell 0 first: nothing changes
  Run(a);
  EXPECT_EQ(commands->liveStrip(0).count, 3);
  EXPECT_EQ(commands->records().layerA.strip.name, "ch_V.bmp");
  EXPECT_EQ(Rgb(layerA, 5, 5), 0x00C800u);
  EXPECT_EQ(commands->liveStrip(0).x, 4);

  struct Step {
    int cell;
    uint32_t at5;  // layer A's pixel (5, 5) afterwards
  };
  // Cell 2 shows red 20; the count (3) is shown; 4 is ignored; 0 restores.
  for (const Step s : {Step{2, 20u << 16}, Step{3, 30u << 16}, Step{4, 30u << 16}, Step{0, 0x00C800u}}) {
    host.ended = false;
    ScriptAssembler b;
    ShowCell(b, 5, s.cell, std::pair{40, 40});  // the position is kept from the first call
    Run(b);
    // The strip sits at (4, 4) and its cells are 16 x 8, so (5, 5) lies inside it. Had the later
    // position (40, 40) been taken, (41, 41) would change as well.
    EXPECT_EQ(Rgb(layerA, 5, 5), s.at5) << s.cell;
    EXPECT_EQ(Rgb(layerA, 41, 41), 0x00C800u) << s.cell;
  }
  host.ended = false;
  ScriptAssembler c;
  ShowCell(c, 7, 1);
  Run(c);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], kMsgBadPictureBuffer);
}

TEST_F(PictureCommandsTest, UpdateScreenCommandShowsAndRepeats) {
  pictures.files["bg.lag"] = FakePicture{640, 480, 0, 0, 255};
  ScriptAssembler a;
  Picture(a, 1, "bg.lag");
  Update(a, 8, 4, 0);  // crossfade, 8 steps
  Run(a);
  EXPECT_EQ(services.presents.size(), 8u);
  EXPECT_EQ(Rgb(services.presents.back().pixels, 3, 3), Rgb(Solid(1, 1, 0, 0, 255), 0, 0));
  // Kind 1 repeats the last update (opcode 45 too).
  services.presents.clear();
  host.ended = false;
  ScriptAssembler b;
  Update(b, 1, 0, 0, 0, 45);
  Run(b);
  EXPECT_EQ(services.presents.size(), 8u);
  // Level 5 takes the script's speed (opcode 49 form 112).
  services.presents.clear();
  host.ended = false;
  ScriptAssembler c;
  // This form shows nothing itself but sets the speed that level 5 reads, so it has to come before
  // the update. The same kind then takes 32 presents instead of 8.
  c.Begin(49, 12).u8(6, 112).u8(11, 1);
  Update(c, 8, 5, 0);
  Run(c);
  EXPECT_EQ(services.presents.size(), 32u);
  // Kind 2 only composes; the skip key drops the transition.
  services.presents.clear();
  host.ended = false;
  script->switches().skipKey = 0x11;
  host.keysDown = {0x11};
  ScriptAssembler d;
  Update(d, 2, 0, 0);
  Update(d, 12, 0, 0, 1);
  Run(d);
  // One present for two commands: kind 2 contributes none, and kind 12 shows its result once
  // without intermediate steps because the key is held down.
  EXPECT_EQ(services.presents.size(), 1u);
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(PictureCommandsTest, FailedUpdateShowsItsMessage) {
  ScriptAssembler a;
  Update(a, 24, 0, 16);
  Run(a);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], kMsgUpdateFailed);
  EXPECT_EQ(script->waitState(), kScriptError);
}

}  // namespace
}  // namespace zuk::testing

// --- Opcode 50 form 6: the region mosaic ------------------------------------------

namespace zuk::testing {
namespace {

// The hook as the main form wires it: onto the commands' own operation.
class MosaicHook final : public PictureEffects {
 public:
  explicit MosaicHook(PictureCommands& c) : c_(c) {}
  // Counts the call and hands it back to the commands, so a test sees both that the hook was used
  // and what the real operation did to the pixels.
  void MosaicPictureLayers(const MosaicRegion& record, int kind) override {
    ++calls;
    c_.ApplyMosaicPictureLayers(record, kind);
  }
  void ApplyObjectLayerAutoShow() override {}
  int calls = 0;

 private:
  PictureCommands& c_;
};

class PictureMosaicTest : public PictureCommandsTest {
 protected:
  std::unique_ptr<MosaicHook> hook;
  // The base set-up must run first, because the hook keeps a reference to the commands made there.
  // The commands receive only a plain pointer; the fixture goes on owning the hook.
  void SetUp() override {
    PictureCommandsTest::SetUp();
    hook = std::make_unique<MosaicHook>(*commands);
    commands->SetEffects(hook.get());
    pictures.files["bg.lag"] = FakePicture{640, 480, 0, 0, 0};
    pictures.files["a.lag"] = FakePicture{100, 200, 0, 200, 0};
    pictures.files["b.lag"] = FakePicture{80, 120, 0, 0, 200};
  }
  static void Mosaic(ScriptAssembler& a, uint8_t kind, uint8_t shape, int size, TRect r) {
    a.Begin(50, 20)
        .u8(6, 6)
        .u8(8, shape)
        .u8(9, kind)
        .value16(10, Imm(size), 7, 0)
        .value16(12, Imm(r.Left), 7, 1)
        .value16(14, Imm(r.Top), 7, 2)
        .value16(16, Imm(r.Right), 7, 3)
        .value16(18, Imm(r.Bottom), 7, 4);
  }
  // Layer A lands at 200 - 50 = 150 and 460 - 200 = 260, layer B at 500 - 40 = 460 and 460 - 120 =
  // 340. The mosaic tests rely on these rectangles.
  void Scene() {
    ScriptAssembler a;
    Picture(a, 1, "bg.lag");
    Picture(a, 5, "a.lag", std::pair{200, 0});
    Picture(a, 6, "b.lag", std::pair{500, 0});
    Run(a);
    host.ended = false;
  }
  // Runs one mosaic command on a fresh scene; the records after it.
  PictureSceneRecords RunMosaic(uint8_t kind, uint8_t shape, int size, TRect r, uint8_t depth = 0) {
    Scene();
    ScriptAssembler a;
    Mosaic(a, kind, shape, size, r);
    Run(a, depth);
    return commands->records();
  }
};

TEST_F(PictureMosaicTest, BlockSizesAndCorners) {
  struct Case {
    uint8_t kind;
    int size;
    uint8_t block;
  };
  // The size is cut to its low 7 bits, held between 2 and 64 and rounded down to a power of two:
  // 200 becomes 72 and then 64, and 63 becomes 32. Kind 12 has no lower limit, so 0 stays 0.
  const Case cases[] = {{1, 20, 16}, {1, 1, 2}, {1, 0, 2}, {1, 90, 64}, {1, 3, 2}, {1, 63, 32}, {1, 64, 64},
                        {1, 200, 64},  // the low 7 bits: 72
                        {12, 0, 0},   {12, 5, 4}};
  for (const Case& c : cases) {
    const PictureSceneRecords r = RunMosaic(c.kind, 1, c.size, TRect{50, 40, 10, 5});
    EXPECT_TRUE(r.background.mosaicOn) << c.size;
    EXPECT_EQ(r.background.mosaicBlock, c.block) << c.size << " kind " << int(c.kind);
    EXPECT_EQ(r.background.mosaic.blockSize, c.block) << c.size;
    // The corners come sorted.
    const MosaicRegion& m = r.background.mosaic;
    EXPECT_EQ((TRect{m.left, m.top, m.right, m.bottom}), (TRect{10, 5, 50, 40})) << c.size;
  }
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_FALSE(commands->composePictureLoaded);
}

TEST_F(PictureMosaicTest, EmptyRectanglesAndTheLayersOfEachKind) {
  struct Case {
    uint8_t kind;
    uint8_t shape;
    bool bg, a, b;
    TRect rect;  // the recorded rectangle
    uint8_t recordedShape;
  };
  // A at (150, 260, 100 x 200), B at (460, 340, 80 x 120).
  const Case cases[] = {
      {1, 1, true, false, false, TRect{0, 0, 640, 480}, 1},
      {5, 2, false, true, false, TRect{150, 260, 250, 460}, 2},
      {3, 1, false, true, false, TRect{150, 260, 250, 460}, 1},
      {6, 1, false, false, true, TRect{460, 340, 540, 460}, 1},
      {4, 4, false, false, true, TRect{460, 340, 540, 460}, 4},
      {0, 1, true, true, true, TRect{0, 0, 640, 480}, 0},
      {2, 1, false, true, true, TRect{0, 0, 640, 480}, 0},
      {2, 2, false, true, true, TRect{0, 0, 640, 480}, 2},
      {7, 1, false, false, false, TRect{}, 0},
  };
  for (const Case& c : cases) {
    // The rectangle has no width, which stands for the whole area: the layer's own rectangle when
    // one character layer is meant, the full display otherwise. Kinds 0 and 2 record shape 1 as 0
    // but keep shape 2. Kind 7 touches no layer.
    const PictureSceneRecords r = RunMosaic(c.kind, c.shape, 8, TRect{30, 30, 30, 90});
    const std::string what = "kind " + std::to_string(c.kind);
    EXPECT_EQ(r.background.mosaicOn, c.bg) << what;
    EXPECT_EQ(r.layerA.mosaicOn, c.a) << what;
    EXPECT_EQ(r.layerB.mosaicOn, c.b) << what;
    for (const PictureLayerRecord* l : {&r.background, &r.layerA, &r.layerB}) {
      if (!l->mosaicOn) continue;
      const MosaicRegion& m = l->mosaic;
      EXPECT_EQ((TRect{m.left, m.top, m.right, m.bottom}), c.rect) << what;
      EXPECT_EQ(m.shape, c.recordedShape) << what;
    }
  }
}

TEST_F(PictureMosaicTest, ThePixelsChangeInsideHandlersTooButNotTheRecords) {
  // Layer A is one colour: its mosaic is the same colour, so the pixels
  // are checked on a two-coloured background instead.
  Scene();
  StageBitmaps& b = stage->bitmaps();
  b.background.FillRect(TRect{0, 0, 640, 480}, RGBColor(0, 0, 0));
  // Painted past the commands, so that one block holds two colours. The stripe covers x 0 to 2,
  // and every row is alike.
  b.background.FillRect(TRect{0, 0, 3, 480}, RGBColor(0, 0, 200));
  ScriptAssembler a;
  Mosaic(a, 1, 1, 4, TRect{0, 0, 8, 8});
  Run(a, 1);
  EXPECT_EQ(hook->calls, 1);
  // Block x 0-3: three columns of 200 and one of 0 -> 150.
  EXPECT_EQ(Rgb(b.background, 3, 0), 150u);
  // The bottom edge of the rectangle is exclusive, so row 8 is already outside and keeps its
  // black.
  EXPECT_EQ(Rgb(b.background, 3, 8), 0u);
  EXPECT_FALSE(commands->records().background.mosaicOn);
}

TEST_F(PictureMosaicTest, TheComposePictureGoesIntoTheRecord) {
  Scene();
  commands->composePictureLoaded = true;
  commands->opeGraph.ref = PackFileRef{{1, 2, 3, 4}};
  commands->opeGraph.mask = true;
  commands->opeGraph.name = std::string(37, 'm');
  ScriptAssembler a;
  Mosaic(a, 5, 4, 8, TRect{1, 2, 3, 4});
  Run(a);
  const MosaicRegion& m = commands->records().layerA.mosaic;
  EXPECT_EQ(m.name, std::string(37, 'm'));
  EXPECT_EQ(m.ref, (std::array<uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(m.flags, kMosaicMaskFlag);
  // The command ends the compose picture's turn.
  EXPECT_FALSE(commands->composePictureLoaded);
  // Without one the record names none.
  ScriptAssembler b;
  // The same command again, with the name still in opeGraph. Only composePictureLoaded has
  // changed, which shows that this flag alone decides whether the name and mask flag are recorded.
  Mosaic(b, 5, 4, 8, TRect{1, 2, 3, 4});
  host.ended = false;
  Run(b);
  EXPECT_TRUE(commands->records().layerA.mosaic.name.empty());
  EXPECT_EQ(commands->records().layerA.mosaic.flags, 0);
}

TEST_F(PictureMosaicTest, KindTwelveMergesTheLayersFirst) {
  Scene();
  ScriptAssembler a;
  // The empty rectangle covers all of layer A, so A has a mosaic record that the merge must then
  // clear.
  Mosaic(a, 5, 1, 8, TRect{});  // a mosaic on A first
  Mosaic(a, 12, 1, 0, TRect{0, 0, 640, 480});
  Run(a);
  const PictureSceneRecords& r = commands->records();
  EXPECT_FALSE(r.layerA.mosaicOn);
  EXPECT_EQ(r.layerA.mosaicBlock, 0);
  EXPECT_EQ(r.layerA.mosaic, MosaicRegion{});
  EXPECT_FALSE(r.layerB.mosaicOn);
  ASSERT_TRUE(r.background.mosaicOn);
  EXPECT_EQ(r.background.mosaic.flags, kMosaicMergedFlag);
  EXPECT_EQ(r.background.mosaicBlock, 0);
  // The characters are in the background now, their layers transparent.
  const StageBitmaps& b = stage->bitmaps();
  // Block size 0 leaves the pixels unblended, so the merged characters keep their exact colours.
  // (200, 300) lies in A's rectangle and (500, 400) in B's.
  EXPECT_EQ(Rgb(b.background, 200, 300), Rgb(Solid(1, 1, 0, 200, 0), 0, 0));
  EXPECT_EQ(Rgb(b.background, 500, 400), Rgb(Solid(1, 1, 0, 0, 200), 0, 0));
  EXPECT_EQ(Rgb(b.layerAMask, 50, 50), 0u);
  // The names of the character layers stay: a load brings them back and
  // merges them again.
  EXPECT_EQ(r.layerA.name, "a.lag");
}

}  // namespace
}  // namespace zuk::testing
