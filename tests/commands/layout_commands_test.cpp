// The layout commands run as compiled command bytes through the
// interpreter, on a host of fakes: creating, changing and deleting parts,
// buttons, captions and fill areas; the table limits and unregistered ids;
// caption texts with format arguments; the caption font and alignment; the
// button cells and hover groups; the mouse sub-operations; the display
// bounds.
#include "scripthost/quiet_script_hosts.h"
#include "commands/layout_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scriptasm/script_assembler.h"
#include "script/script_data.h"

namespace zuk::testing {
namespace {

using scriptasm::Global;
using scriptasm::Imm;
using scriptasm::ScriptAssembler;
using scriptasm::Val;
using scriptasm::Var;

class BoxHost : public scripthost::QuietScriptHosts {
 public:
  std::vector<std::string> boxes;
  bool ended = false;
  void ShowMessageBox(int, std::string_view text) override { boxes.emplace_back(text); }
  void EndPlay() override { ended = true; }
};

// Pictures by name (width, height), handed to the tables as the image
// loader does.
class FakeLayoutHost : public LayoutCommandHost {
 public:
  std::string TypingText(int, int) override { return {}; }
  LayoutObjectTables* tables = nullptr;
  std::map<std::string, std::pair<int, int>, std::less<>> pictures;
  std::vector<std::string> calls;
  bool material = false;
  int cursorX = 0, cursorY = 0;
  bool buttonDown = false;
  uint16_t waitVariable = 0xFFFF;

  // Logs the request before the lookup, so failed loads show up in calls too. On a hit it reports
  // the size through w and h and hands a bitmap filled with 9s to the tables; the snapshot test
  // looks for that 9 in the copied half. On a miss w and h stay untouched.
  bool LoadObjectPicture(PackFileRef&, std::string_view name, std::optional<TColor> key, int32_t target, int& w,
                         int& h) override {
    calls.push_back("load " + std::string(name) + "@" + std::to_string(target) + (key ? " keyed" : ""));
    const auto it = pictures.find(name);
    if (it == pictures.end()) return false;
    w = it->second.first;
    h = it->second.second;
    auto pic = std::make_unique<TBitmap>(w, h, TPixelFormat::pf32bit);
    pic->FillRect(pic->BoundsRect(), RGBColor(9, 9, 9));
    return tables->AcceptPicture(target, std::move(pic), nullptr);
  }
  // The answer decides how a failed load ends: false leads to the error box and kScriptError, true
  // lets the script run on without the object.
  bool ReportMissing(std::string_view name) override {
    if (material) calls.push_back("missing " + std::string(name));
    return material;
  }
  void PresentStage(const TRect& r) override {
    // Logs edges, not a size: an area at 100,50 of 60 x 40 reads "present 100,50,160,90".
    calls.push_back("present " + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
                    std::to_string(r.Right) + "," + std::to_string(r.Bottom));
  }
  void PresentFilledRect(int x, int y, int w, int h, TColor c, uint8_t a) override {
    // The colour is logged as its plain number, red in the lowest byte: red 1, green 2, blue 3 is
    // 1 + 2 * 256 + 3 * 65536 = 197121.
    calls.push_back("filled " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                    std::to_string(h) + " " + std::to_string(static_cast<uint32_t>(c)) + " " + std::to_string(a));
  }
  void SetDisplayBounds(int l, int t, int w, int h) override {
    calls.push_back("bounds " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(w) + "," +
                    std::to_string(h));
  }
  Extent DisplaySize() override { return {640, 480}; }
  std::optional<std::string> FindFontFace(std::string_view name) override {
    if (name == "Known") return std::string("Known");
    return std::nullopt;
  }
  void SetCaptionFace(int i, const std::string& face) override { calls.push_back("face " + std::to_string(i) + face); }
  // Every byte is 8 pixels wide.
  int CaptionTextWidth(const LayoutCaption&, std::string_view line) override {
    return 8 * static_cast<int>(line.size());
  }
  void SetTypingText(int kind, int line, std::string_view text) override {
    calls.push_back("typing " + std::to_string(kind) + "/" + std::to_string(line) + " " + std::string(text));
  }
  void CursorPosition(int& x, int& y) override {
    x = cursorX;
    y = cursorY;
  }
  void MoveCursor(int x, int y) override {
    calls.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  }
  bool MouseButtonDown() override { return buttonDown; }
  int32_t HitTestAtCursor(int kind) override { return kind * 100; }
  void StartButtonWait(uint16_t v) override { waitVariable = v; }
};

// --- Command builders -----------------------------------------------------------

constexpr uint32_t kImageRef = kKindImage;

// Opcode 97. Bits 0 to 2 of byte 14 tell whether id, x and y are immediates or variable numbers.
// The default key 0xFFFFFFFF means no colour key, and the host then gets an empty optional.
void Part(ScriptAssembler& a, Val id, Val x, Val y, std::string_view name, bool snapshot = false,
          uint32_t key = 0xFFFFFFFFu) {
  auto c = a.Begin(97, 24);
  c.value16(6, id, 14, 0).value16(8, x, 14, 1).value16(10, y, 14, 2).be32(16, kImageRef).be32(20, key);
  // Writes byte 14 again, so the immediate bits are given once more beside the snapshot bit 0x40:
  // three immediates make 0x47.
  if (snapshot) c.u8(14, static_cast<uint8_t>(0x40 | (id.immediate ? 1 : 0) | (x.immediate ? 2 : 0) |
                                              (y.immediate ? 4 : 0)));
  c.u8(15, static_cast<uint8_t>(a.InlineText(name)));
}
// Opcode 98, flags in byte 6. The across form writes 0x87 there, which marks id, x and y as
// immediates whatever was passed, so it takes Imm operands only.
void Button(ScriptAssembler& a, Val id, Val x, Val y, uint8_t cells, bool across, std::string_view name,
            uint8_t sound = 0) {
  auto c = a.Begin(98, 24);
  c.value16(12, id, 6, 0).value16(14, x, 6, 1).value16(16, y, 6, 2);
  if (across) c.u8(6, static_cast<uint8_t>(0x80 | 7));
  c.u8(7, cells).be32(8, 0xFFFFFFFFu).u8(19, sound).be32(20, kImageRef);
  c.u8(18, static_cast<uint8_t>(a.InlineText(name)));
}
// Opcode 99. The id is at byte 16, behind the rectangle, yet its immediate flag is bit 0 of byte
// 18. Size 16, pitch 20, font 1 and both colours are fixed here; the caption tests depend on these
// numbers, the pitch also in the alignment arithmetic.
void Caption(ScriptAssembler& a, Val id, int x, int y, int w, int h, uint8_t align = 0, uint8_t style = 0) {
  auto c = a.Begin(99, 28);
  c.u8(6, 16).u8(7, 20);
  c.value16(8, Imm(x), 18, 1).value16(10, Imm(y), 18, 2).value16(12, Imm(w), 18, 3).value16(14, Imm(h), 18, 4);
  c.value16(16, id, 18, 0);
  c.u8(19, 1).u8(20, style).u8(21, 10).u8(22, 20).u8(23, 30).u8(24, align).u8(25, 40).u8(26, 50).u8(27, 60);
}
void Fill(ScriptAssembler& a, Val id, int x, int y, int w, int h) {
  auto c = a.Begin(100, 20);
  c.value16(8, id, 6, 0).value16(12, Imm(x), 6, 1).value16(14, Imm(y), 6, 2).value16(16, Imm(w), 6, 3);
  c.value16(18, Imm(h), 6, 4);
}
void Delete(ScriptAssembler& a, uint8_t type, Val id, bool single) {
  auto c = a.Begin(95, 12);
  c.u8(6, type).value16(10, id, 7, 0);
  if (single) c.u8(7, static_cast<uint8_t>(0x80 | (id.immediate ? 1 : 0)));
}
// Opcode 114 with text. Each argument takes four bytes from byte 13: its immediate flag, then a
// 16-bit value. The command length is a single byte, 13 + 4 * n, so at most 60 arguments fit
// (253); ten make 53.
void CaptionText(ScriptAssembler& a, Val id, std::string_view text, const std::vector<Val>& args = {}) {
  auto c = a.Begin(114, static_cast<uint8_t>(13 + 4 * args.size()));
  c.value16(8, id, 6, 0).u8(7, static_cast<uint8_t>(args.size()));
  for (size_t i = 0; i < args.size(); ++i) c.u8(13 + 4 * i, args[i].immediate ? 1 : 0).be16(14 + 4 * i,
                                                                                          static_cast<uint16_t>(args[i].value));
  c.be16(10, static_cast<uint16_t>(text.empty() ? 0 : a.InlineText(text)));
}
void Glyph(ScriptAssembler& a, Val id, Val cell, uint8_t enableMode, bool redraw) {
  auto c = a.Begin(113, 12);
  c.value16(10, id, 6, 0).value16(8, cell, 6, 1).u8(7, enableMode);
  if (redraw) c.u8(6, static_cast<uint8_t>(0x80 | (id.immediate ? 1 : 0) | (cell.immediate ? 2 : 0)));
}
void Mouse(ScriptAssembler& a, uint8_t sub, uint16_t first, uint16_t second = 0) {
  a.Begin(110, 12).u8(6, sub).be16(8, first).be16(10, second);
}

class LayoutCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake loader passes its bitmaps on through this pointer, so it must be set before the
    // first script with a picture runs.
    host.tables = &tables;
    host.pictures = {{"part", {30, 20}}, {"strip3", {40, 90}}, {"wide", {120, 10}}, {"bg", {640, 480}}};
    commands.Install();
  }
  int32_t& global(int n) { return script.globals()[n]; }
  // Finishes, loads and runs one script and returns 0 at its end, kScriptError after a failed
  // command, or the state of the wait it stopped in. The tables and the host's log carry over from
  // one call to the next, and several tests build on that; the wait state and ended are reset
  // here.
  int32_t Run(ScriptAssembler& a) {
    a.EndPlay();
    data.Put(kKindScript, "Main.bsd", a.Finish());
    EXPECT_TRUE(a.ok());
    script.setWaitState(0);
    scriptHost.ended = false;
    EXPECT_TRUE(script.LoadScript(PackFileRef::OfKind(kKindScript), "Main", {}, false));
    // A pass can stop before the script ends, so passes repeat until EndPlay or a wait; 50 bounds
    // the loop for a script that gets to neither.
    for (int passes = 0; passes < 50 && !scriptHost.ended && script.waitState() == 0; ++passes)
      script.RunScript(10000);
    if (script.waitState() == kScriptError) return kScriptError;
    return scriptHost.ended ? 0 : script.waitState();
  }

  BoxHost scriptHost;
  MemoryScriptData data;
  ZUKScript script{scriptHost.hosts(), data};
  LayoutObjectTables tables;
  FakeLayoutHost host;
  LayoutCommands commands{script, tables, host};
};

TEST_F(LayoutCommandsTest, PartsAreCreatedPlacedAndReplacedInTheirPlace) {
  ScriptAssembler a;
  a.Set(Global(3), 70);
  Part(a, Imm(5), Imm(10), Var(Global(3)), "part", false, 0x00FF0000u);
  Part(a, Imm(6), Imm(0), Imm(0), "part");
  // Replacing keeps the entry's place: id 5 stays at index 0 ahead of id 6, and its new picture
  // loads to the same target 11000 as the first one did.
  Part(a, Imm(5), Imm(1), Imm(2), "wide");  // the same id again
  EXPECT_EQ(Run(a), 0);
  ASSERT_EQ(tables.parts().size(), 2u);
  const LayoutPart& p = tables.parts()[0];
  EXPECT_EQ(p.id, 5);
  EXPECT_EQ(p.destRect, Bounds(1, 2, 120, 10));
  EXPECT_EQ(p.srcRect, Bounds(0, 0, 120, 10));
  EXPECT_EQ(p.visible, 1);
  EXPECT_EQ(p.snapshotSlot, 255);
  ASSERT_TRUE(p.image);
  EXPECT_EQ(tables.parts()[1].id, 6);
  EXPECT_EQ(host.calls[0], "load part@11000 keyed");
  EXPECT_EQ(host.calls[2], "load wide@11000");
  EXPECT_TRUE(tables.objectLayerFilled);
}


TEST_F(LayoutCommandsTest, ButtonsSplitTheirPictureIntoCellsAndFailedLoadsTakeThemOut) {
  ScriptAssembler a;
  Button(a, Imm(1), Imm(100), Imm(50), 3, false, "strip3", 4);  // stacked: 40 x 30
  Button(a, Imm(2), Imm(0), Imm(0), 0, true, "wide");           // count 0 counts as 1
  Button(a, Imm(3), Imm(0), Imm(0), 4, true, "wide");           // side by side: 30 x 10
  EXPECT_EQ(Run(a), 0);
  ASSERT_EQ(tables.buttons().size(), 3u);
  const LayoutButton& b = tables.buttons()[0];
  EXPECT_EQ(b.cellWidth, 40);
  EXPECT_EQ(b.cellHeight, 30);
  EXPECT_EQ(b.groupCells, 3);
  EXPECT_EQ(b.clickSound, 4);
  EXPECT_EQ(b.destRect, Bounds(100, 50, 40, 30));
  EXPECT_TRUE(b.enabled && b.shown);
  EXPECT_EQ(tables.buttons()[1].cellCount, 1);
  EXPECT_EQ(tables.buttons()[1].groupCells, 1);
  EXPECT_EQ(tables.buttons()[2].cellWidth, 30);
  EXPECT_EQ(tables.buttons()[2].cellHeight, 10);

  // A missing picture: an error box and result 3, and the entry is gone.
  ScriptAssembler m;
  // Id 2 is already registered. Its old picture does not survive the failed replacement: the entry
  // goes, and three buttons become two.
  Button(m, Imm(2), Imm(0), Imm(0), 1, false, "nothing");
  EXPECT_EQ(Run(m), kScriptError);
  EXPECT_EQ(scriptHost.boxes.back(), kMsgLayoutButtonLoadFailed);
  EXPECT_EQ(tables.FindButton(2), -1);
  EXPECT_EQ(tables.buttons().size(), 2u);

  // In material-check mode play goes on, the new entry is dropped too.
  host.material = true;
  ScriptAssembler n;
  Part(n, Imm(9), Imm(0), Imm(0), "lost");
  a.Set(Global(1), 1);
  n.Set(Global(1), 5);
  EXPECT_EQ(Run(n), 0);
  EXPECT_EQ(global(1), 5);
  EXPECT_EQ(tables.FindPart(9), -1);
  EXPECT_EQ(host.calls.back(), "missing lost");
}

TEST_F(LayoutCommandsTest, ASnapshotFrameHoldsThePictureTwiceAndOneCell) {
  ScriptAssembler a;
  Part(a, Imm(1), Imm(0), Imm(0), "part", true);
  EXPECT_EQ(Run(a), 0);
  const LayoutPart& p = tables.parts()[0];
  EXPECT_EQ(p.snapshotFrame, 1);
  ASSERT_TRUE(p.image);
  // The 30 x 20 picture becomes an image 40 rows high. Row 35 is row 15 of the lower copy, while
  // the shown rectangle stays one cell, 20 high.
  EXPECT_EQ(p.image->Height(), 40);
  EXPECT_EQ(p.image->ScanLine(35)[0], 9);  // the copy in the lower half
  EXPECT_EQ(p.destRect, Bounds(0, 0, 30, 20));
}

TEST_F(LayoutCommandsTest, FullTablesReportTheirKindAndReplacingStillWorks) {
  const struct {
    const char* kind;
    int limit;
    void (*make)(ScriptAssembler&, int);
    const char* message;
  } kinds[] = {
      {"caption", 48, [](ScriptAssembler& a, int id) { Caption(a, Imm(id), 0, 0, 10, 10); }, kMsgTooManyCaptions},
      {"fill", 48, [](ScriptAssembler& a, int id) { Fill(a, Imm(id), 0, 0, 10, 10); }, kMsgTooManyFillAreas},
      {"part", 48, [](ScriptAssembler& a, int id) { Part(a, Imm(id), Imm(0), Imm(0), "part"); }, kMsgTooManyParts},
      {"button", 64, [](ScriptAssembler& a, int id) { Button(a, Imm(id), Imm(0), Imm(0), 1, false, "part"); },
       kMsgTooManyButtons},
  };
  for (const auto& k : kinds) {
    tables.DeleteLayoutObjects(kLayoutAll, 0, false);
    ScriptAssembler a;
    // Ids 0 to limit - 1 fill the table exactly. Using id 3 again adds no entry, so it must pass
    // even when the table is full.
    for (int i = 0; i < k.limit; ++i) k.make(a, i);
    k.make(a, 3);  // an id in use: replaced
    EXPECT_EQ(Run(a), 0) << k.kind;
    ScriptAssembler b;
    // 31000 is still a valid id, so the refusal comes from the full table and not from the id.
    k.make(b, 31000);
    EXPECT_EQ(Run(b), kScriptError) << k.kind;
    EXPECT_EQ(scriptHost.boxes.back(), k.message) << k.kind;
  }
  // Ids past 31000 and negative ids are never created.
  tables.DeleteLayoutObjects(kLayoutAll, 0, false);
  ScriptAssembler c;
  Fill(c, Imm(31001), 0, 0, 1, 1);
  EXPECT_EQ(Run(c), kScriptError);
  EXPECT_TRUE(tables.fills().empty());
}

TEST_F(LayoutCommandsTest, CaptionsTakeTheirFieldsAndKeepABindingWhenReplaced) {
  ScriptAssembler a;
  Caption(a, Imm(7), 10, 20, 200, 40, 1, 0x1F);
  EXPECT_EQ(Run(a), 0);
  ASSERT_EQ(tables.captions().size(), 1u);
  LayoutCaption& c = tables.captions()[0];
  EXPECT_EQ(c.destRect, Bounds(10, 20, 200, 40));
  EXPECT_EQ(c.srcRect, Bounds(0, 0, 200, 40));
  EXPECT_EQ(c.sizePx, 16);
  EXPECT_EQ(c.linePitch, 20);
  EXPECT_EQ(c.fontIndex, 1);
  // Only the low four bits of the style byte are kept: 0x1F becomes 0x0F.
  EXPECT_EQ(c.style, 0x0F);
  EXPECT_EQ(c.align, 1);
  EXPECT_EQ(c.textColour, RGBColor(10, 20, 30));
  EXPECT_EQ(c.backColour, RGBColor(40, 50, 60));
  EXPECT_FALSE(c.hasText);
  c.binding = 0x21;
  ScriptAssembler b;
  CaptionText(b, Imm(7), "reading");
  Caption(b, Imm(7), 0, 0, 50, 50);
  EXPECT_EQ(Run(b), 0);
  EXPECT_EQ(tables.captions()[0].binding, 0x21);
  EXPECT_FALSE(tables.captions()[0].hasText);
  EXPECT_EQ(host.calls.back(), "typing 1/2 reading");
}

TEST_F(LayoutCommandsTest, CaptionTextsAreFormattedAndUnknownCaptionsRefused) {
  ScriptAssembler a;
  Caption(a, Imm(1), 0, 0, 100, 100);
  a.Set(Global(4), 44);
  CaptionText(a, Imm(1), "%d-%d", {Imm(3), Var(Global(4))});
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(tables.captions()[0].text, "3-44");

  // Ten arguments: the first eight in one step, then each later one formats
  // the result so far.
  ScriptAssembler b;
  std::vector<Val> ten;
  for (int i = 1; i <= 10; ++i) ten.push_back(Imm(i));
  // Each formatting step takes one level of percent signs off. After the first eight arguments the
  // text is 12345678[%d][%%d]; the ninth makes it 12345678[9][%d], and the tenth fills the last
  // place. A place that is to wait for a later step needs its percent sign doubled once for each
  // step before it.
  CaptionText(b, Imm(1), "%d%d%d%d%d%d%d%d[%%d][%%%%d]", ten);
  EXPECT_EQ(Run(b), 0);
  EXPECT_EQ(tables.captions()[0].text, "12345678[9][10]");

  ScriptAssembler c;
  a.Set(Global(1), 0);
  CaptionText(c, Imm(2), "x");
  EXPECT_EQ(Run(c), kScriptError);
  EXPECT_EQ(scriptHost.boxes.back(), kMsgNoSuchCaption);

  // From string variable 5; the colours form.
  ScriptAssembler d;
  d.StrSetText(5, "from five");
  // In 0xC1, bit 0 is the immediate id and 0xC0 selects the string variable form, its number at
  // byte 10. In the next command 0x20 selects the colours: text at bytes 10 to 12, background at
  // 13 to 15, the text itself untouched.
  d.Begin(114, 12).u8(6, 0xC1).be16(8, 1).be16(10, 5);
  d.Begin(114, 16).u8(6, 0x21).be16(8, 1).u8(10, 1).u8(11, 2).u8(12, 3).u8(13, 4).u8(14, 5).u8(15, 6);
  EXPECT_EQ(Run(d), 0);
  EXPECT_EQ(tables.captions()[0].text, "from five");
  EXPECT_EQ(tables.captions()[0].textColour, RGBColor(1, 2, 3));
  EXPECT_EQ(tables.captions()[0].backColour, RGBColor(4, 5, 6));
}

TEST_F(LayoutCommandsTest, TheCaptionFontAndTheAlignmentOfACaptionPair) {
  ScriptAssembler a;
  // Opcode 103: the font index at byte 10, the face name inline (its
  // length at byte 11).
  auto font = [](ScriptAssembler& s, uint8_t index, std::string_view name, uint16_t result) {
    auto c = s.Begin(103, 12);
    c.be16(8, result).u8(10, index);
    if (!name.empty()) c.u8(11, static_cast<uint8_t>(s.InlineText(name)));
  };
  a.Set(Global(10), 5);
  font(a, 2, "", Global(10));
  a.Set(Global(11), 5);
  font(a, 3, "Unknown", Global(11));
  font(a, 1, "Known", Global(12));
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(global(10), 0);  // an empty name leaves the font
  EXPECT_EQ(global(11), 0);
  EXPECT_EQ(global(12), 1);
  EXPECT_EQ(host.calls, std::vector<std::string>{"face 1Known"});

  // An index of 4 stops the script with a box, unlike an unknown face, which only gives result 0.
  ScriptAssembler e;
  e.Begin(103, 12).be16(8, Global(10)).u8(10, 4);
  EXPECT_EQ(Run(e), kScriptError);
  EXPECT_EQ(scriptHost.boxes.back(), kMsgBadCaptionFont);

  // Caption 2's text starts where caption 1's right-aligned lines start.
  ScriptAssembler b;
  // At 8 pixels a byte, right-aligned lines in width 100 start at 100 - 16 = 84 and 100 - 48 = 52.
  // The third would start at 20, but with pitch 20 its top is 40, past height 39, so it does not
  // count. The smallest start is 52, and it is held at the middle, 100 / 2 = 50.
  Caption(b, Imm(1), 0, 0, 100, 39, 1);
  Caption(b, Imm(2), 0, 50, 100, 40, 2);
  CaptionText(b, Imm(1), "ab\nabcdef\nabcdefghij");  // x 84, 52; the third line is past the height
  b.Begin(108, 12).u8(7, 3).be16(8, 1).be16(10, 2);
  EXPECT_EQ(Run(b), 0);
  EXPECT_EQ(tables.captions()[1].leftOffset, 50);  // never right of the middle
  EXPECT_EQ(tables.captions()[1].align, 0);

  ScriptAssembler c;
  c.Begin(108, 12).u8(7, 3).be16(8, 1).be16(10, 9);
  EXPECT_EQ(Run(c), kScriptError);
  EXPECT_EQ(scriptHost.boxes.back(), kMsgCaptionMissing);
}

TEST_F(LayoutCommandsTest, FillAreasArePlacedFromTheirBaseAndRedrawn) {
  ScriptAssembler a;
  Fill(a, Imm(4), 100, 50, 60, 40);
  // Immediate colour form: red, green, blue, alpha at 12-15.
  {
    auto c = a.Begin(112, 24);
    c.value16(8, Imm(4), 6, 0).u8(12, 10).u8(13, 20).u8(14, 30).u8(15, 128);
    // Position and size are relative to the rectangle the area was created with: 100 + 5 and 50 +
    // 6 give 105,56, with size 7 x 8. The redraw covers the whole base, 100,50 to 160,90, so
    // pixels that the smaller area no longer covers are presented too.
    c.value16(16, Imm(5), 6, 1).value16(18, Imm(6), 6, 2).value16(20, Imm(7), 6, 3).value16(22, Imm(8), 6, 4);
    c.u8(7, 1);
  }
  EXPECT_EQ(Run(a), 0);
  const FillArea& f = tables.fills()[0];
  EXPECT_EQ(f.rect, Bounds(105, 56, 7, 8));
  EXPECT_EQ(f.colour, RGBColor(10, 20, 30));
  EXPECT_EQ(f.alpha, 128);
  EXPECT_EQ(host.calls.back(), "present 100,50,160,90");

  // Variable colour form 0xAARRGGBB; then an immediate alpha keeping the
  // colour.
  ScriptAssembler b;
  // The top byte is the alpha: 0x40112233 gives alpha 0x40 and colour 0x11, 0x22, 0x33. TColor has
  // red in its lowest byte, so the word cannot be used as a colour directly.
  b.Set(Global(9), static_cast<int32_t>(0x40112233));
  {
    auto c = b.Begin(112, 20);
    c.u8(6, 0x20 | 1 | 2 | 4 | 8 | 16).be16(8, 4).be16(10, Global(9));
    c.be16(12, 0).be16(14, 0).be16(16, 1).be16(18, 1);
  }
  EXPECT_EQ(Run(b), 0);
  EXPECT_EQ(tables.fills()[0].colour, RGBColor(0x11, 0x22, 0x33));
  EXPECT_EQ(tables.fills()[0].alpha, 0x40);
  ScriptAssembler c;
  {
    auto k = c.Begin(112, 20);
    // 0x80 on top of 0x20 reads only an alpha, at byte 11, and leaves the colour from the previous
    // script in place.
    k.u8(6, 0x80 | 0x20 | 1 | 2 | 4 | 8 | 16).be16(8, 4).u8(11, 200);
  }
  EXPECT_EQ(Run(c), 0);
  EXPECT_EQ(tables.fills()[0].colour, RGBColor(0x11, 0x22, 0x33));
  EXPECT_EQ(tables.fills()[0].alpha, 200);

  ScriptAssembler d;
  d.Begin(112, 24).u8(6, 1).be16(8, 77);
  EXPECT_EQ(Run(d), kScriptError);
  EXPECT_EQ(scriptHost.boxes.back(), kMsgNoSuchFillArea);
}

TEST_F(LayoutCommandsTest, GlyphCellsEnableModesAndSegments) {
  ScriptAssembler a;
  Button(a, Imm(1), Imm(10), Imm(10), 3, false, "strip3");
  // Cell 2 of the 30-high cells starts at 2 * 30 = 60 in the picture. Mode 6 leaves the button
  // enabled as it was created, and redraw presents its rectangle.
  Glyph(a, Imm(1), Imm(2), 6, true);
  EXPECT_EQ(Run(a), 0);
  LayoutButton& b = tables.buttons()[0];
  EXPECT_EQ(b.cell, 2);
  EXPECT_EQ(b.srcRect, Bounds(0, 60, 40, 30));
  EXPECT_TRUE(b.enabled);
  EXPECT_EQ(host.calls.back(), "present 10,10,50,40");

  // The rows run in order on one button and each starts from what the one before left: cell 3 is
  // out of range for cells 0 to 2, so 2 stays; -1 hides the button but keeps cell 2; cell 0 then
  // shows it again.
  const struct {
    int cell;
    uint8_t mode;
    int16_t wantCell;
    uint8_t wantShown, wantEnabled;
  } cases[] = {
      {3, 4, 2, 1, 1},   // past the last cell: unchanged
      {-1, 0, 2, 0, 0},  // negative: hidden, and mode 0 disables
      {0, 4, 0, 1, 1},   // shown again at cell 0, enabled
  };
  for (const auto& c : cases) {
    ScriptAssembler g;
    Glyph(g, Imm(1), Imm(c.cell), c.mode, false);
    EXPECT_EQ(Run(g), 0);
    EXPECT_EQ(b.cell, c.wantCell) << c.cell;
    EXPECT_EQ(b.shown, c.wantShown) << c.cell;
    EXPECT_EQ(b.enabled, c.wantEnabled) << c.cell;
  }

  // Segment modes over six cells.
  ScriptAssembler s;
  Button(s, Imm(2), Imm(0), Imm(0), 6, false, "strip3");
  EXPECT_EQ(Run(s), 0);
  LayoutButton& six = tables.buttons()[1];
  // Modes 1, 2 and 3 become the group size as they are, 0 and 9 fall back to 1. Mode 0 follows 2,
  // so its 1 is a real change.
  const struct {
    uint8_t mode;
    uint8_t want;
  } modes[] = {{3, 3}, {1, 1}, {2, 2}, {0, 1}, {9, 1}};
  for (const auto& m : modes) {
    ScriptAssembler g;
    // Sub-operation 1 has the button id at byte 10 and the mode at 8; the query, sub-operation 0,
    // has the id at 8 and its result variable at 10.
    g.Begin(117, 12, 1).u8(6, 1).be16(10, 2).u8(8, m.mode);
    EXPECT_EQ(Run(g), 0);
    EXPECT_EQ(six.groupCells, m.want) << int{m.mode};
  }

  // The state query, and both commands on a button not registered.
  ScriptAssembler q;
  q.Begin(117, 12, 0).u8(6, 1).be16(8, 1).be16(10, Global(20));
  // For an unknown button the query stores -1 and the script goes on, while the two commands that
  // change a button stop with an error.
  q.Begin(117, 12, 0).u8(6, 1).be16(8, 9).be16(10, Global(21));
  EXPECT_EQ(Run(q), 0);
  EXPECT_EQ(global(20), 0);
  EXPECT_EQ(global(21), -1);
  ScriptAssembler e;
  Glyph(e, Imm(9), Imm(0), 6, false);
  EXPECT_EQ(Run(e), kScriptError);
  EXPECT_EQ(scriptHost.boxes.back(), kMsgGlyphNoButton);
  ScriptAssembler e2;
  e2.Begin(117, 12, 1).u8(6, 1).be16(10, 9);
  EXPECT_EQ(Run(e2), kScriptError);
  EXPECT_EQ(scriptHost.boxes.back(), kMsgGlyphSegmentNoButton);
}

TEST_F(LayoutCommandsTest, VisibilityAndDeletion) {
  ScriptAssembler a;
  Part(a, Imm(1), Imm(0), Imm(0), "part");
  Button(a, Imm(1), Imm(0), Imm(0), 1, false, "part");
  Caption(a, Imm(1), 0, 0, 10, 10);
  // The three objects can share id 1 because each kind has its own ids; the type at byte 10 picks
  // the table, and 0 in byte 7 hides.
  for (uint8_t type : {2, 4, 5}) a.Begin(109, 12).u8(6, 1).be16(8, 1).u8(7, 0).u8(10, type);
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(tables.parts()[0].visible, 0);
  EXPECT_EQ(tables.buttons()[0].shown, 0);
  EXPECT_EQ(tables.captions()[0].visible, 0);

  ScriptAssembler d;
  Delete(d, kLayoutButtons, Imm(1), true);
  Delete(d, kLayoutParts, Imm(1), true);
  EXPECT_EQ(Run(d), 0);
  EXPECT_TRUE(tables.buttons().empty());
  EXPECT_TRUE(tables.parts().empty());
  EXPECT_EQ(tables.captions().size(), 1u);
  ScriptAssembler all;
  // Nothing has id 0, yet the caption with id 1 goes: without the single bit the id plays no part.
  Delete(all, kLayoutAll, Imm(0), false);
  EXPECT_EQ(Run(all), 0);
  EXPECT_TRUE(tables.Empty());
}

TEST_F(LayoutCommandsTest, MouseSubOperations) {
  host.cursorX = 33;
  host.cursorY = 44;
  host.buttonDown = true;
  ScriptAssembler a;
  a.Set(Global(1), 5);
  Mouse(a, 128, Global(1));  // no active button: -1 and on
  Mouse(a, 1, Global(2), Global(3));
  Mouse(a, 192, Global(4));
  Mouse(a, 4, Global(5));
  // Byte 7 = 3 marks both coordinates as immediates. The second form, 0x80, is given no
  // coordinates and moves to 7,8 again, not to the cursor's 33,44.
  a.Begin(110, 12).u8(6, 224).u8(7, 3).be16(8, 7).be16(10, 8);
  a.Begin(110, 12).u8(6, 224).u8(7, 0x80);
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(global(1), -1);
  EXPECT_EQ(global(2), 33);
  EXPECT_EQ(global(3), 44);
  EXPECT_EQ(global(4), 1);
  EXPECT_EQ(global(5), 400);
  EXPECT_EQ(host.calls[host.calls.size() - 2], "move 7,8");
  EXPECT_EQ(host.calls.back(), "move 7,8");

  // With an active button the wait starts.
  ScriptAssembler w;
  Button(w, Imm(1), Imm(0), Imm(0), 1, false, "part");
  // The wait ends the loop in Run, with its state as the result. The host gets the variable's
  // number, not its value, and the variable holds -1 while the wait is on.
  Mouse(w, 128, Global(6));
  EXPECT_EQ(Run(w), WaitMouseButton);
  EXPECT_EQ(global(6), -1);
  EXPECT_EQ(host.waitVariable, Global(6));
}

TEST_F(LayoutCommandsTest, FilledRectangleAndDisplayBounds) {
  ScriptAssembler a;
  {
    auto c = a.Begin(116, 20);
    c.u8(6, 1).u8(7, 2).u8(8, 3).u8(9, 99).value16(12, Imm(4), 10, 0).value16(14, Imm(5), 10, 1);
    c.value16(16, Imm(6), 10, 2).value16(18, Imm(7), 10, 3);
  }
  a.Begin(120, 8);
  {
    auto c = a.Begin(121, 16);
    c.value16(8, Imm(0), 6, 0).value16(10, Imm(0), 6, 1).value16(12, Imm(800), 6, 2).value16(14, Imm(600), 6, 3);
  }
  {
    auto c = a.Begin(121, 16);  // no size: nothing
    c.value16(8, Imm(0), 6, 0).value16(10, Imm(0), 6, 1).value16(12, Imm(0), 6, 2).value16(14, Imm(600), 6, 3);
  }
  EXPECT_EQ(Run(a), 0);
  // Comparing the whole log also proves that the last command, with width 0, made no call.
  const std::vector<std::string> want = {"filled 4,5,6,7 197121 99", "bounds 0,0,640,480", "bounds 0,0,800,600"};
  EXPECT_EQ(host.calls, want);
}

}  // namespace
}  // namespace zuk::testing
