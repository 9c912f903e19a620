// The part-animation commands on compiled bytes: loading into the buffer
// cache (one read for a file under two numbers), reloading and replacing,
// the play and frame operations, the queries and opcode 47, the unload at
// the end of the last pass, and the error boxes.
#include "scripthost/quiet_script_hosts.h"
#include "commands/part_anime_commands.h"

#include <gtest/gtest.h>

#include <map>

#include "base/cp932.h"
#include "pantool/pan_writer.h"
#include "script/script_data.h"
#include "scriptasm/script_assembler.h"

namespace zuk {
namespace {

using pantool::PanSpec;
using pantool::SolidImage;
using scriptasm::Imm;
using scriptasm::ScriptAssembler;
using scriptasm::Val;

// Keeps what the commands tell the host: the text of each box, the names counted as accessed, and
// whether play ended. The fixture's Run polls ended to know when to stop.
class BoxHost : public scripthost::QuietScriptHosts {
 public:
  std::vector<std::string> boxes;
  std::vector<std::string> counted;
  bool ended = false;
  void ShowMessageBox(int, std::string_view text) override { boxes.emplace_back(text); }
  void EndPlay() override { ended = true; }
  void UpdateAccessCount(PackFileRef*, std::string_view name, int) override { counted.emplace_back(name); }
};

// Files by upper-cased name; each has a directory index as in an archive.
class FakePanFiles : public PanFileSource {
 public:
  std::map<std::string, std::vector<uint8_t>> files;
  std::vector<std::string> reads;
  bool material = false;
  std::vector<std::string> missing;
  // Looks the name up without regard to case and gives -1 when there is no such file. A found file
  // also gets its place in the map, counted from 1, as its index. Adding a file can shift the
  // places of those after it, so tests add theirs before the first load.
  int64_t PanFileSize(PackFileRef& ref, std::string_view name) override {
    auto it = files.find(cp932::UpperAscii(name));
    if (it == files.end()) return -1;
    ref.setCachedIndex(static_cast<uint32_t>(std::distance(files.begin(), it)) + 1);
    return static_cast<int64_t>(it->second.size());
  }
  int ReadPanFile(PackFileRef&, std::string_view name, std::vector<uint8_t>& out) override {
    // Noted before the lookup, so an attempt that fails counts as a read too.
    reads.emplace_back(name);
    auto it = files.find(cp932::UpperAscii(name));
    if (it == files.end()) return -1;
    out = it->second;
    return 0;
  }
  // The answer decides how a missing file ends: true means it has been listed and play goes on,
  // false leads to the error box.
  bool ReportMissing(std::string_view name) override {
    if (material) missing.emplace_back(name);
    return material;
  }
};

// Frames of 1 tick, frame i showing image i % images.
PanSpec Animation(int frames, int images = 2, int parts = 1) {
  // Part p is offset by (3 + p, 4) from the base (10, 20), so part 0 lands at (13, 24). Images
  // differ in their blue value, and with fewer images than frames they repeat: frame 2 of an
  // animation with two images shows image 0 again.
  PanSpec spec;
  spec.width = 4;
  spec.height = 4;
  spec.baseX = 10;
  spec.baseY = 20;
  for (int i = 0; i < images; ++i) spec.images.push_back(SolidImage(4, 4, static_cast<uint8_t>(i + 1), 0, 0, 255));
  for (int p = 0; p < parts; ++p) {
    pantool::PanPartSpec part{0, static_cast<int16_t>(3 + p), 4, {}};
    for (int f = 0; f < frames; ++f) part.frames.push_back({static_cast<uint16_t>(f % images), 1, 1, false});
    spec.parts.push_back(part);
  }
  return spec;
}

class PartAnimeCommandsTest : public ::testing::Test {
 protected:
  PartAnimeCommandsTest() {
    commands_.Install();
    // Four cache parts of 65536 bytes. The "too big for a part" case relies on this size with its
    // file of 70000 bytes.
    const std::array<uint32_t, 4> sizes{65536, 65536, 65536, 65536};
    script_.AllocScriptWorkBuffer(0, sizes);
    files_.files["WALK.PAN"] = pantool::WritePan(Animation(10, 2, 2));
    files_.files["FIRE.PAN"] = pantool::WritePan(Animation(3, 3));
  }

  // With the default -32003 for x and y the animation goes to its own place, base plus part
  // offset. The tests also use -32006, which keeps the present coordinate of a number that is
  // already loaded and otherwise gives the same place as the default.
  static void LoadCmd(ScriptAssembler& a, int n, const std::string& name, Val x = Imm(-32003),
                      Val y = Imm(-32003), bool unloadAtEnd = false) {
    auto c = a.Begin(46, 20, 0);
    c.value16(8, Imm(n), 6, 0).value16(10, x, 6, 1).value16(12, y, 6, 2).u8(14, unloadAtEnd ? 1 : 0);
    c.be32(16, kKindAnimation);
    // The name is stored as inline text, and byte 15 holds what InlineText returns for it.
    c.u8(15, static_cast<uint8_t>(a.InlineText(name)));
  }
  // Sub-op with the number and up to three more operands at 10, 12, 14.
  static void Op(ScriptAssembler& a, uint8_t sub, int n, std::vector<Val> more = {}, uint8_t extraFlags = 0) {
    auto c = a.Begin(46, 16, sub);
    c.value16(8, Imm(n), 6, 0);
    for (size_t i = 0; i < more.size(); ++i) c.value16(10 + 2 * i, more[i], 6, static_cast<int>(i + 1));
    // Writing byte 6 replaces the bits that value16 has set, so they are built again: bit 0 for
    // the number, bits 1 and 2 for the first two further operands. With two operands and 0x80 the
    // byte is 0x87. This fits immediate operands, and no more than two of them.
    if (extraFlags) {
      // The flag bits above the operands' (set after them).
      c.u8(6, static_cast<uint8_t>(extraFlags | (1 | (more.size() > 0 ? 2 : 0) | (more.size() > 1 ? 4 : 0))));
    }
  }
  // A query: the results into globals `first` and `first + 1`.
  static void Query(ScriptAssembler& a, uint8_t sub, int n, uint16_t first, uint8_t flags = 0) {
    // The flag byte is written last and whole, so bit 0 is put back to keep the number immediate.
    // The two results go to variable numbers stored as they are at 12 and 14.
    a.Begin(46, 16, sub).value16(8, Imm(n), 6, 0).be16(12, first).be16(14, first + 1).u8(6, flags | 1);
  }
  // Opcode 47 puts one state into dest: -2 for not loaded, 0 for loaded but not playing, 1 for
  // playing. The number -1 asks about all animations at once.
  static void State(ScriptAssembler& a, int n, uint16_t dest) {
    a.Begin(47, 12).u8(7, 1).be16(8, static_cast<uint16_t>(n)).be16(10, dest);
  }
  // Closes the script itself, so callers only add commands. Bindings, cache and slots live in the
  // fixture and carry over from one Run to the next, which the tests use to look at the state
  // between scripts.
  void Run(ScriptAssembler& a) {
    a.EndPlay();
    data_.Put(kKindScript, "Main.bsd", a.Finish());
    ASSERT_TRUE(a.ok());
    // The last run leaves a non-zero wait state behind, either an error or the end of play.
    // Without this reset the loop below would stop before its first step.
    script_.setWaitState(0);
    host_.ended = false;
    ASSERT_TRUE(script_.LoadScript(PackFileRef::OfKind(kKindScript), "Main", {}, false));
    // Stops at the end of play or at an error. The bound of 60 rounds keeps a script that does
    // neither from hanging the test.
    for (int i = 0; i < 60 && !host_.ended && script_.waitState() == 0; ++i) script_.RunScript(10000);
  }
  // Gives the slot bound to a number, or -1 when the number isn't loaded.
  int SlotOf(int n) const {
    for (int i = 0; i < kAnimeSlotCount; ++i)
      if (commands_.bindings()[static_cast<size_t>(i)].number == n) return i;
    return -1;
  }
  // Only for a loaded number: the -1 of SlotOf would turn into a huge index.
  AnimeSlot& Slot(int n) { return player_.slots[static_cast<size_t>(SlotOf(n))]; }
  int32_t Global(int n) { return script_.globals()[n]; }

  // The order of declaration matters: the script takes the host and the data, the commands take
  // the script, the player and the files, and each must exist before it is handed on.
  BoxHost host_;
  MemoryScriptData data_;
  ZUKScript script_{host_.hosts(), data_};
  // The player's clock. It stands still until a test moves it, so no frame passes by itself.
  uint32_t now_ = 5000;
  oFrameAnimation player_{[this] { return now_; }, Extent{640, 480}, [] { return 0; }};
  FakePanFiles files_;
  PartAnimeCommands commands_{script_, player_, files_};
};

TEST_F(PartAnimeCommandsTest, OneFileUnderTwoNumbersIsReadOnce) {
  ScriptAssembler a;
  LoadCmd(a, 1, "walk.pan");
  LoadCmd(a, 2, "Walk");
  Run(a);
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(files_.reads.size(), 1u);
  // The extension is replaced or added, the letters of the name keep their case, and both loads
  // are counted although only one reads the file.
  EXPECT_EQ(host_.counted, (std::vector<std::string>{"walk.PAN", "Walk.PAN"}));
  ASSERT_NE(SlotOf(1), -1);
  ASSERT_NE(SlotOf(2), -1);
  const int entry = commands_.bindings()[static_cast<size_t>(SlotOf(1))].entry;
  // Both numbers share one cache entry. Entries are numbered from 1, so entry 4 is cache()[3]
  // below.
  EXPECT_EQ(commands_.bindings()[static_cast<size_t>(SlotOf(2))].entry, entry);
  EXPECT_EQ(entry, 4);  // free parts are taken from the last one down
  EXPECT_EQ(Slot(1).rect, Bounds(13, 24, 4, 4));  // base position plus the part offset

  ScriptAssembler b;
  // Sub-op 10 unloads a number. The entry stays in use while number 2 still refers to it and
  // becomes free with the last one.
  Op(b, 10, 1);
  Run(b);
  EXPECT_TRUE(commands_.cache()[3].inUse);
  ScriptAssembler c;
  Op(c, 10, 2);
  Run(c);
  EXPECT_FALSE(commands_.cache()[3].inUse);
  EXPECT_EQ(player_.loadedMask, 0);
}

TEST_F(PartAnimeCommandsTest, LoadingANumberAgainRewindsOrReplaces) {
  ScriptAssembler a;
  LoadCmd(a, 7, "WALK", Imm(100), Imm(50));
  // Moves to part 1, then to frame 4, and starts playing, so that the second load has something to
  // rewind.
  Op(a, 5, 7, {Imm(1)});
  Op(a, 7, 7, {Imm(4)});
  Op(a, 1, 7);
  LoadCmd(a, 7, "walk", Imm(-32006), Imm(60));
  Run(a);
  EXPECT_TRUE(host_.boxes.empty());
  // Loading the same file under the same number reads nothing; it only resets part, frame and
  // playing, and sets the place.
  EXPECT_EQ(files_.reads.size(), 1u);
  AnimeSlot& s = Slot(7);
  EXPECT_EQ(s.partIndex, 0);
  EXPECT_EQ(s.frame, 0);
  EXPECT_FALSE(s.playing);
  EXPECT_EQ(s.x, 100);  // kept
  EXPECT_EQ(s.y, 60);

  ScriptAssembler b;
  // A different file takes the number over. There is no old place to keep, so -32006 gives 10 + 3
  // = 13 and 20 + 4 = 24.
  LoadCmd(b, 7, "FIRE", Imm(-32006), Imm(-32006));
  Run(b);
  EXPECT_EQ(files_.reads.size(), 2u);
  // Three images identify FIRE, as WALK has two.
  EXPECT_EQ(Slot(7).data->images.size(), 3u);
  EXPECT_EQ(Slot(7).rect, Bounds(13, 24, 4, 4));  // a new slot: base plus offset
  int inUse = 0;
  for (const AnimeCacheEntry& e : commands_.cache()) inUse += e.inUse;
  // WALK's entry was released when its only number went to the other file.
  EXPECT_EQ(inUse, 1);
}

TEST_F(PartAnimeCommandsTest, FramesAndPartsAreSelectedWithinRange) {
  struct Case {
    const char* what;
    std::function<void(ScriptAssembler&)> ops;
    int part, frame;
  };
  // WALK has ten frames in each of two parts. Choosing a frame limits it to the range, so 40
  // becomes 9 and -5 becomes 0. Choosing a part with 0x80 and a value counts on from the present
  // frame and wraps: 8 + 3 = 11 gives frame 1. Without the value the new part starts at frame 0.
  const Case cases[] = {
      {"frame beyond the end", [](auto& a) { Op(a, 7, 1, {Imm(40)}); }, 0, 9},
      {"negative frame", [](auto& a) { Op(a, 7, 1, {Imm(-5)}); }, 0, 0},
      {"part from frame 8 with value 3",
       [](auto& a) {
         Op(a, 7, 1, {Imm(8)});
         Op(a, 5, 1, {Imm(1), Imm(3)}, 0x80);
       },
       1, 1},
      {"part without a frame value", [](auto& a) { Op(a, 7, 1, {Imm(8)}); Op(a, 5, 1, {Imm(1)}); }, 1, 0},
      {"negative part", [](auto& a) { Op(a, 5, 1, {Imm(1)}); Op(a, 5, 1, {Imm(-3)}); }, 0, 0},
  };
  for (const Case& c : cases) {
    ScriptAssembler a;
    LoadCmd(a, 1, "walk");
    c.ops(a);
    // Sub-op 14 reports the part and the frame into globals 100 and 101. It has to come before the
    // unload, after which the number is gone.
    Query(a, 14, 1, 100);
    Op(a, 10, 1);
    Run(a);
    EXPECT_TRUE(host_.boxes.empty()) << c.what;
    EXPECT_EQ(Global(100), c.part) << c.what;
    EXPECT_EQ(Global(101), c.frame) << c.what;
  }
}

TEST_F(PartAnimeCommandsTest, StateAndQueries) {
  ScriptAssembler a;
  // Asked before anything is loaded, which gives -2; the same question below gives 1, since number
  // 3 is playing by then.
  State(a, -1, 10);
  LoadCmd(a, 3, "walk", Imm(-20), Imm(7));
  LoadCmd(a, 4, "fire");
  Op(a, 1, 3);
  State(a, -1, 11);
  State(a, 3, 12);
  State(a, 4, 13);
  State(a, 5, 14);
  Query(a, 12, 3, 20);
  // The flags choose what sub-op 13 adds up: 0x80 the part offset (3, 4), 0x40 the base (10, 20),
  // both together (13, 24), and neither leaves (0, 0).
  Query(a, 13, 4, 22, 0x80);
  Query(a, 13, 4, 24, 0x40);
  Query(a, 13, 4, 26, 0xC0);
  Query(a, 13, 4, 28);
  Op(a, 6, 3);
  State(a, 3, 15);
  Run(a);
  EXPECT_TRUE(host_.boxes.empty());
  const std::pair<int, int32_t> expected[] = {
      {10, -2}, {11, 1}, {12, 1}, {13, 0}, {14, -2}, {15, 0},
      {20, 0},  {21, 7},  // clipped at the left edge
      {22, 3},  {23, 4},  {24, 10}, {25, 20}, {26, 13}, {27, 24}, {28, 0}, {29, 0},
  };
  for (const auto& [var, value] : expected) EXPECT_EQ(Global(var), value) << var;
  // The 20 pixels cut off at the left edge move into the source: the query reports x as 0, and
  // drawing would begin 20 pixels into the image.
  EXPECT_EQ(Slot(3).sourceX, 20);
}

TEST_F(PartAnimeCommandsTest, ErrorsAndTheirBoxes) {
  const std::string prefix = kMsgAnimeDataPrefix;
  files_.files["BAD.PAN"] = {'A', 'P', 0, 0};
  // Larger than any of the 65536-byte cache parts, so it fails for lack of room.
  files_.files["HUGE.PAN"] = std::vector<uint8_t>(70000, 0);
  struct Case {
    const char* what;
    std::function<void(ScriptAssembler&)> ops;
    // The whole text: prefix, file name and reason for trouble with a file, or a fixed message.
    // The name shown has lost its directory and has its extension changed, so "dir\none.bmp"
    // appears as "none.PAN".
    std::string box;  // empty: none
    int32_t waitState;
  };
  // An unknown number is an error for sub-op 2 but is passed over in silence by the hide and
  // unload operations, after which the script plays on to its end.
  const Case cases[] = {
      {"negative number", [](auto& a) { LoadCmd(a, -5, "walk"); }, kMsgAnimeNumberNegative, kScriptError},
      {"missing file", [](auto& a) { LoadCmd(a, 1, "dir\\none.bmp"); }, prefix + "none.PAN" + kMsgAnimeNotFound,
       kScriptError},
      {"bad content", [](auto& a) { LoadCmd(a, 1, "bad"); }, prefix + "bad.PAN" + kMsgAnimeBadContent, kScriptError},
      {"too big for a part", [](auto& a) { LoadCmd(a, 1, "huge"); }, prefix + "huge.PAN" + kMsgAnimeNoStore,
       kScriptError},
      {"nothing loaded", [](auto& a) { Op(a, 1, 1); }, kMsgNoAnimeLoaded, kScriptError},
      {"unknown number", [](auto& a) { LoadCmd(a, 1, "walk"); Op(a, 2, 9); }, kMsgAnimeNumberNotFound, kScriptError},
      {"query of all", [](auto& a) { LoadCmd(a, 1, "walk"); Query(a, 12, -1, 30); }, kMsgBadStockNumber,
       kScriptError},
      {"part out of range", [](auto& a) { LoadCmd(a, 1, "fire"); Op(a, 5, 1, {Imm(1)}); }, kMsgPartSelectFailed,
       kScriptError},
      {"hide of an unknown number", [](auto& a) { LoadCmd(a, 1, "walk"); Op(a, 9, 9); }, "", 2},
      {"unload with nothing loaded", [](auto& a) { Op(a, 10, -1); }, "", 2},
      {"sub-op 15", [](auto& a) { LoadCmd(a, 1, "walk"); Op(a, 15, 1); }, "", 2},
  };
  for (const Case& c : cases) {
    // A script that stops at an error never reaches a command that would unload, so the clearing
    // is done from outside; "nothing loaded" depends on it.
    commands_.UnloadAllPartAnimes();
    host_.boxes.clear();
    ScriptAssembler a;
    c.ops(a);
    Run(a);
    EXPECT_EQ(host_.boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box}) << c.what;
    EXPECT_EQ(script_.waitState(), c.waitState) << c.what;  // 2: played to its end
  }
  // A failed load leaves its number and the cache free.
  for (const AnimeSlotBinding& b : commands_.bindings()) EXPECT_NE(b.number, -2);

  // In material-check mode a missing file is listed and play goes on.
  files_.material = true;
  // Empties what the last case left, so that the check below sees only this run.
  host_.boxes.clear();
  ScriptAssembler m;
  LoadCmd(m, 1, "none");
  Run(m);
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(files_.missing, std::vector<std::string>{"none.PAN"});
  EXPECT_EQ(script_.waitState(), 2);
}

// Doesn't use the fixture, whose constructor allocates the buffer that has to be absent here.
TEST(PartAnimeBuffer, LoadWithoutABufferFails) {
  BoxHost host;
  MemoryScriptData data;
  ZUKScript script(host.hosts(), data);
  oFrameAnimation player([] { return 0u; }, Extent{640, 480});
  FakePanFiles files;
  PartAnimeCommands commands(script, player, files);
  commands.Install();
  ScriptAssembler a;
  auto c = a.Begin(46, 20, 0);
  c.value16(8, Imm(1), 6, 0).be32(16, kKindAnimation).u8(15, static_cast<uint8_t>(a.InlineText("walk")));
  a.EndPlay();
  data.Put(kKindScript, "Main.bsd", a.Finish());
  ASSERT_TRUE(script.LoadScript(PackFileRef::OfKind(kKindScript), "Main", {}, false));
  script.RunScript(100);
  EXPECT_EQ(host.boxes, std::vector<std::string>{kMsgNoAnimeBuffer});
  EXPECT_EQ(script.waitState(), kScriptError);
}

TEST_F(PartAnimeCommandsTest, TheLastPassUnloadsWhenAskedTo) {
  // The passes end in the drawing, so the player needs a real picture to draw on.
  TBitmap target(640, 480, TPixelFormat::pf32bit);
  player_.target = &target;
  ScriptAssembler a;
  LoadCmd(a, 1, "fire", Imm(0), Imm(0), true);
  LoadCmd(a, 2, "fire", Imm(8), Imm(0), false);
  // Sub-op 4 sets the number of passes to one, in place of the file's loop count of 0, so that
  // number 1 can come to an end at all.
  Op(a, 4, 1, {Imm(1)});
  Op(a, 1, 1);
  Op(a, 3, 2);  // finished at once; its end is raised by the next drawing
  Run(a);
  // Sub-op 3 has gone straight to the last of the three frames and left a notice for the drawing
  // to pick up.
  EXPECT_EQ(Slot(2).frame, 2);
  EXPECT_TRUE(Slot(2).endNotice);
  player_.DrawPartAnimes(target.BoundsRect());
  EXPECT_NE(SlotOf(2), -1);  // no unload-at-end flag: it stays
  // Number 1 plays its one pass of three 1-tick frames.
  now_ += 67 * 4;
  // The tick moves the frames on and the drawing then acts on the end, so both calls are needed,
  // in this order.
  player_.TickFrameAnimation();
  player_.DrawPartAnimes(target.BoundsRect());
  EXPECT_EQ(SlotOf(1), -1);
  EXPECT_NE(SlotOf(2), -1);
  // Exactly one bit is left: number 2 stays loaded although it shares its file with the number
  // just unloaded.
  EXPECT_EQ(player_.loadedMask, 1u << SlotOf(2));
}

}  // namespace
}  // namespace zuk
