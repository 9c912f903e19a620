// Opcode 70 and the stream-line loader: writer-made ".slp" files and their
// damaged forms with each refusal's message (a refusal never leaves a strip
// shown), the buffer, the settings at the scenario's level and inside event
// handlers, the running and visible switches, and a saved game's strip
// brought back with its settings.
#include "commands/stream_line_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "base/byte_order.h"
#include "base/cp932.h"
#include "script/script_data.h"
#include "scriptasm/script_assembler.h"
#include "scripthost/quiet_script_hosts.h"
#include "slptool/slp_writer.h"
#include "support/memory_reader.h"
#include "support/run_script.h"

namespace zuk {
namespace {

using scriptasm::Global;
using scriptasm::Imm;
using scriptasm::ScriptAssembler;

class BoxHost : public scripthost::QuietScriptHosts {
 public:
  std::vector<std::string> boxes;
  void ShowMessageBox(int, std::string_view text) override { boxes.emplace_back(text); }
};

// Files by upper-cased name. A read can be made to stop `shortBy` bytes
// before the end while the size stays the file's.
class FakeSlpFiles : public StreamLineFiles {
 public:
  // The keys must be upper case, extension included, because Open upper-cases the name before it
  // looks it up.
  std::map<std::string, std::vector<uint8_t>> files;
  // opened holds each name as it was asked for, also when no such file exists; an empty list
  // proves that no open was tried.
  std::vector<std::string> opened, missing;
  int64_t shortBy = 0;
  // Stands for material checking: when set, a missing file is listed and play may go on; otherwise
  // the error goes to `box`.
  bool material = false;
  uint32_t largest = 0;
  // Must be set before a missing file is reported with `material` off, since calling an empty
  // std::function throws. SetUp does this.
  std::function<void(std::string_view)> box;

  std::unique_ptr<Reader> Open(PackFileRef& ref, std::string_view name) override {
    opened.emplace_back(name);
    auto it = files.find(cp932::UpperAscii(name));
    if (it == files.end()) return nullptr;
    // A recognisable index, so a test can see that the reference changed here reaches the
    // settings.
    ref.setCachedIndex(7);
    return std::make_unique<test_support::MemoryReader<Reader>>(it->second, shortBy);
  }
  bool ReportMissingFileOrError(std::string_view name, std::string_view error) override {
    if (material) missing.emplace_back(name);
    else box(error);
    return material;
  }
  uint32_t LargestDataSize() override { return largest; }
};

// 16 x 4, four colours, step 2 to the right every 30 ms, at (5, 6).
slptool::SlpSpec Clouds() {
  // The values set below differ from one another except for the width of 8, so fields swapped on
  // the way to the settings give a wrong list.
  slptool::SlpSpec s = slptool::StripedSpec(16, 4, 4, 2);
  s.viewWidth = 8;
  s.interval = 3;
  s.destX = 5;
  s.destY = 6;
  s.minWidth = 9;
  s.minHeight = 2;
  s.extra = 77;
  return s;
}

// A command of opcode 70 of `length` bytes: sub-op, flag byte 6, 16-bit
// words at their offsets.
std::vector<uint8_t> Cmd(uint8_t sub, uint8_t flags, std::initializer_list<std::pair<int, uint16_t>> words,
                         uint8_t length = 24) {
  // Exactly as long as the length byte says, with zeros where no word is given. Each word needs
  // both of its bytes inside that length.
  std::vector<uint8_t> c(length, 0);
  c[0] = length;
  c[1] = 70;
  c[5] = sub;
  c[6] = flags;
  for (const auto& [at, v] : words) StoreBE16(c.data() + at, v);
  return c;
}

// The members are built in the order they are declared, so the script, the files and the clock
// exist before the commands that are given them.
class StreamLineCommandsTest : public ::testing::Test {
 protected:
  BoxHost host_;
  MemoryScriptData data_;
  ZUKScript script_{host_.hosts(), data_};
  FakeSlpFiles files_;
  uint32_t now_ = 1000;
  StreamLineCommands commands_{script_, files_, [this] { return now_; }};

  void SetUp() override {
    commands_.Install();
    // Sends the loader's open error through the script, which brings it to host_.boxes like the
    // other messages.
    files_.box = [this](std::string_view text) { script_.ShowScriptError(text); };
    files_.files["CLOUDS.SLP"] = slptool::WriteSlp(Clouds());
    // Differs from the first file in direction, step and x, which tells a test whose settings are
    // in force.
    slptool::SlpSpec other = Clouds();
    other.direction = 3;
    other.step = 1;
    other.destX = -4;
    files_.files["OTHER.SLP"] = slptool::WriteSlp(other);
    // The data size of both files, 64 bytes; a buffer request of 0 takes its size from here.
    files_.largest = 16 * 4;
    ASSERT_TRUE(commands_.AllocStreamLineBuffer(0));
  }
  // Clears the earlier boxes first, so that Box() afterwards speaks of this load alone.
  int32_t Load(std::string_view name = "clouds.bmp") {
    host_.boxes.clear();
    return commands_.LoadStreamLineCommand(PackFileRef::OfKind(kKindAlphaLine), name);
  }
  int32_t Run(const std::vector<uint8_t>& cmd) { return commands_.StreamLineCommand(cmd.data()); }
  // 0 is the scenario's level, anything above it an event handler. The depth decides whether a
  // load replaces the settings and the remembered name.
  void Depth(int d) { script_.params().handlerNesting = static_cast<uint8_t>(d); }
  std::string Box() const { return host_.boxes.empty() ? "" : host_.boxes.back(); }
  // The settings that are saved with the game, as against Header(), the copy the player works
  // with.
  StreamLineSettings& Settings() { return script_.params().live.streamLine; }
  const SlpHeader& Header() const { return commands_.player().header; }
};

TEST_F(StreamLineCommandsTest, DamagedFilesAreRefusedWithTheirMessageAndShowNothing) {
  const std::vector<uint8_t> good = files_.files["CLOUDS.SLP"];
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    int64_t shortBy;
    const char* message;
  };
  // The file is a 128-byte header, 16 bytes for four colours and 64 bytes of data. Stopping 65
  // bytes early thus loses all the data and the last colour byte, while stopping 1 early loses
  // only data. A null message marks a file that must load.
  const Case cases[] = {
      {"shorter than the header", [](auto& f) { f.resize(100); }, 0, kMsgStreamLineHeaderReadFailed},
      {"another magic", [](auto& f) { f[2] = 'x'; }, 0, kMsgStreamLineBadFile},
      {"version 1", [](auto& f) { f[3] = 1; }, 0, kMsgStreamLineBadVersion},
      {"one byte longer", [](auto& f) { f.push_back(0); }, 0, kMsgStreamLineBadStructure},
      {"one byte shorter", [](auto& f) { f.pop_back(); }, 0, kMsgStreamLineBadStructure},
      {"a colour count the size agrees with", [](auto& f) {
         // Five colours need one more 4-byte entry; with it inserted the size adds up again and
         // the file is accepted.
         StoreBE16(f.data() + 48, 5);
         f.insert(f.begin() + 128 + 16, 4, 0);
       }, 0, nullptr},
      {"257 colours, sized to match", [](auto& f) {
         // 253 more entries bring the table from 4 to 257, so the size agrees and only the count
         // itself can be the reason for the refusal.
         StoreBE16(f.data() + 48, 257);
         f.insert(f.begin() + 128 + 16, 4 * 253, 0);
       }, 0, kMsgStreamLineBadStructure},
      {"a data size other than width x height", [](auto& f) { StoreBE32(f.data() + 24, 63); }, 0,
       kMsgStreamLineBadStructure},
      {"the packed flag", [](auto& f) { f[7] = 1; }, 0, kMsgStreamLineBadStructure},
      {"the colour table stops short", nullptr, 64 + 1, kMsgStreamLineInfoReadFailed},
      {"the data stop short", nullptr, 1, kMsgStreamLineReadFailed},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = good;
    if (c.damage) c.damage(file);
    files_.files["BROKEN.SLP"] = file;
    // Loads and shows a good strip before each case, so a refusal has something to hide, stop and
    // forget.
    ASSERT_EQ(Load(), kScriptGoOn);
    Run(Cmd(0, 0, {}));
    ASSERT_TRUE(commands_.visible());
    // Set only after the good load and put back right after the damaged one, or the next case's
    // good load would be cut short too.
    files_.shortBy = c.shortBy;
    const int32_t r = Load("broken");
    files_.shortBy = 0;
    if (!c.message) {
      EXPECT_EQ(r, kScriptGoOn) << c.what << ": " << Box();
      continue;
    }
    EXPECT_EQ(r, kScriptError) << c.what;
    EXPECT_EQ(Box(), c.message) << c.what;
    EXPECT_FALSE(commands_.visible()) << c.what;
    EXPECT_FALSE(commands_.running()) << c.what;
    EXPECT_FALSE(commands_.Loaded()) << c.what << ": the earlier strip is forgotten";
  }
}

TEST_F(StreamLineCommandsTest, BufferMissingTooSmallAndMissingFiles) {
  // Sized by the configuration: too small for the file.
  ASSERT_TRUE(commands_.AllocStreamLineBuffer(63));
  EXPECT_EQ(commands_.bufferSize(), 63u);
  EXPECT_EQ(Load(), kScriptError);
  EXPECT_EQ(Box(), kMsgStreamLineBufferTooSmall);
  ASSERT_TRUE(commands_.AllocStreamLineBuffer(64));
  EXPECT_EQ(Load(), kScriptGoOn);
  // -1: no buffer at all (and the strip loaded before is cleared).
  ASSERT_TRUE(commands_.AllocStreamLineBuffer(-1));
  EXPECT_FALSE(commands_.Loaded());
  EXPECT_EQ(Load(), kScriptError);
  EXPECT_EQ(Box(), kMsgStreamLineNoBuffer);
  // -2 as 0: the largest file's data.
  ASSERT_TRUE(commands_.AllocStreamLineBuffer(-2));
  EXPECT_EQ(commands_.bufferSize(), 64u);

  ASSERT_EQ(Load(), kScriptGoOn);
  Run(Cmd(0, 0, {}));
  // A strip is on show at this point, so a failed open must take it away as well as report the
  // error.
  EXPECT_EQ(Load("gone.bmp"), kScriptError);
  EXPECT_EQ(Box(), kMsgStreamLineOpenFailed);
  // The extension the script gave is replaced by .slp before the file is asked for.
  EXPECT_EQ(files_.opened.back(), "gone.slp");
  EXPECT_FALSE(commands_.visible());
  EXPECT_FALSE(commands_.Loaded());
  // Material checking lists the file and play goes on, with no strip.
  ASSERT_EQ(Load(), kScriptGoOn);
  Run(Cmd(0, 0, {}));
  files_.material = true;
  EXPECT_EQ(Load("gone"), kScriptGoOn);
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(files_.missing, (std::vector<std::string>{"gone.slp"}));
  EXPECT_FALSE(commands_.visible());
  EXPECT_FALSE(commands_.Loaded());
}

TEST_F(StreamLineCommandsTest, ANameTheRecordCannotHoldIsNotOpened) {
  // The longest name accepted and the first one too long. Both files exist, so the second refusal
  // is due to the length alone.
  const std::string name31(31, 'a'), name32(32, 'b');
  files_.files[cp932::UpperAscii(name31) + ".SLP"] = files_.files["CLOUDS.SLP"];
  files_.files[cp932::UpperAscii(name32) + ".SLP"] = files_.files["CLOUDS.SLP"];
  EXPECT_EQ(Load(name31), kScriptGoOn);
  EXPECT_EQ(commands_.RememberedName(), name31);
  // Emptied so that the check below proves the long name was refused before any open.
  files_.opened.clear();
  EXPECT_EQ(Load(name32), kScriptError);
  EXPECT_EQ(Box(), kMsgStreamLineOpenFailed);
  EXPECT_TRUE(files_.opened.empty());
  EXPECT_FALSE(commands_.Loaded());
}

TEST_F(StreamLineCommandsTest, ALoadAtTheScenarioLevelTakesTheFileAndInAHandlerTheSavedSettings) {
  ASSERT_EQ(Load(), kScriptGoOn);
  EXPECT_EQ(commands_.RememberedName(), "clouds.bmp");
  // The reference is stored as the file source left it, with the cached index 7 filled in.
  EXPECT_EQ(PackFileRef::FromBytes(Settings().ref).cachedIndex(), 7u);
  EXPECT_EQ(Settings().running, 0);
  EXPECT_FALSE(commands_.visible()) << "loaded stopped and hidden";
  const StreamLineSettings& s = Settings();
  // x and y are read as signed 16-bit numbers, so a position left of or above the origin compares
  // as negative.
  EXPECT_EQ((std::vector<int>{s.direction, s.step, int16_t(s.x), int16_t(s.y), s.width, s.height, s.interval,
                              s.extra}),
            (std::vector<int>{1, 2, 5, 6, 9, 2, 3, 77}));
  // In a handler: the other file's picture with the scenario's settings,
  // and the name stays the scenario's.
  Depth(1);
  // The other file has direction 3, step 1 and x -4; the header must show 1, 2 and 5 instead.
  ASSERT_EQ(Load("other"), kScriptGoOn);
  EXPECT_EQ(commands_.RememberedName(), "clouds.bmp");
  EXPECT_EQ(Header().direction, 1);
  EXPECT_EQ(Header().step, 2);
  EXPECT_EQ(Header().destX, 5);
  EXPECT_EQ(commands_.player().state.dx, 2);
  // Sub-op 0 starts it (a name is remembered).
  Run(Cmd(0, 0, {}));
  EXPECT_TRUE(commands_.running());
  EXPECT_EQ(Settings().running, 1);
  // Sub-op 2 in a handler keeps the name and the settings.
  Run(Cmd(2, 0, {}));
  EXPECT_FALSE(commands_.visible());
  EXPECT_EQ(commands_.RememberedName(), "clouds.bmp");
  EXPECT_EQ(Settings().step, 2);
  EXPECT_EQ(Settings().running, 0);
  Depth(0);
  // The same sub-op at the scenario's level also clears the name and the settings, which the
  // handler's call had left alone.
  Run(Cmd(2, 0, {}));
  EXPECT_FALSE(commands_.Loaded());
  EXPECT_EQ(Settings().step, 0);
}

TEST_F(StreamLineCommandsTest, StartNeedsARememberedName) {
  Depth(1);
  // The load itself succeeds, but a handler does not set the remembered name and the scenario has
  // not loaded one, so sub-op 0 does nothing.
  ASSERT_EQ(Load(), kScriptGoOn);
  EXPECT_FALSE(commands_.Loaded());
  Run(Cmd(0, 0, {}));
  EXPECT_FALSE(commands_.running());
  EXPECT_FALSE(commands_.visible());
  Depth(0);
  ASSERT_EQ(Load(), kScriptGoOn);
  Run(Cmd(0, 0, {}));
  EXPECT_TRUE(commands_.running() && commands_.visible());
  // Sub-op 1: stopped where it is, still shown.
  Run(Cmd(1, 0, {}));
  EXPECT_FALSE(commands_.running());
  EXPECT_TRUE(commands_.visible());
  EXPECT_EQ(Settings().running, 0);
}

TEST_F(StreamLineCommandsTest, SettingSubOpsAtEitherDepth) {
  struct Case {
    const char* what;
    int depth;
    std::vector<uint8_t> cmd;
    // direction, step, x, y, width, height, interval, extra: of the settings
    // and of the header copy.
    std::vector<int> settings, header;
  };
  const std::vector<int> file = {1, 2, 5, 6, 9, 2, 3, 77};
  // 0x7F selects all the operands, and 0xFFFE is -2 for x. From offset 10 on come step, x, y,
  // width, height, interval and extra.
  const auto all = Cmd(4, 0x7F, {{10, 4}, {12, 0xFFFE}, {14, 3}, {16, 10}, {18, 11}, {20, 5}, {22, 9}});
  std::vector<uint8_t> all6 = all;
  // The direction is a single byte at offset 9, which is why it is patched in after Cmd has
  // written the words. The settings keep the 6, and the header's low two bits are 6 & 3 = 2.
  all6[9] = 6;
  // Sub-op 5 keeps the byte 6 whole in the settings, while sub-op 6 cuts 7 down to 3 there too. In
  // the last case the command ends at byte 12, so width and height at 12 and 14 must read as 0 and
  // not from beyond it.
  const Case cases[] = {
      {"sub-op 4 at the scenario level", 0, all6, {6, 4, -2, 3, 10, 11, 5, 9}, {2, 4, -2, 3, 10, 11, 5, 9}},
      {"sub-op 4 in a handler applies the settings, not the operands", 1, all6, file, file},
      {"sub-op 5: the byte, the header its low bits", 1, Cmd(5, 0, {{10, 0x0006}}, 12),
       {6, 2, 5, 6, 9, 2, 3, 77}, {2, 2, 5, 6, 9, 2, 3, 77}},
      {"sub-op 6", 1, Cmd(6, 1, {{10, 7}}, 12), {3, 2, 5, 6, 9, 2, 3, 77}, {3, 2, 5, 6, 9, 2, 3, 77}},
      {"sub-op 7", 1, Cmd(7, 1, {{10, 8}}, 12), {1, 8, 5, 6, 9, 2, 3, 77}, {1, 8, 5, 6, 9, 2, 3, 77}},
      {"sub-op 8", 1, Cmd(8, 0x0F, {{8, 0xFFF0}, {10, 1}, {12, 2}, {14, 3}}, 16), {1, 2, -16, 1, 2, 3, 3, 77},
       {1, 2, -16, 1, 2, 3, 3, 77}},
      {"sub-op 9", 1, Cmd(9, 1, {{10, 12}}, 12), {1, 2, 5, 6, 9, 2, 12, 77}, {1, 2, 5, 6, 9, 2, 12, 77}},
      {"sub-op 10", 0, Cmd(10, 1, {{10, 500}}, 12), {1, 2, 5, 6, 9, 2, 3, 500}, {1, 2, 5, 6, 9, 2, 3, 500}},
      {"operands past the command's length read 0", 0, Cmd(8, 0x0F, {}, 12), {1, 2, 0, 0, 0, 0, 3, 77},
       {1, 2, 0, 0, 0, 0, 3, 77}},
  };
  for (const Case& c : cases) {
    // Loading at the scenario's level puts the file's settings back, so no case inherits the
    // changes of the one before.
    Depth(0);
    ASSERT_EQ(Load(), kScriptGoOn);
    Depth(c.depth);
    EXPECT_EQ(Run(c.cmd), 0) << c.what;
    const StreamLineSettings& s = Settings();
    EXPECT_EQ((std::vector<int>{s.direction, s.step, int16_t(s.x), int16_t(s.y), int16_t(s.width),
                                int16_t(s.height), s.interval, s.extra}),
              c.settings)
        << c.what;
    const SlpHeader& h = Header();
    // Only the low two bits of the header's direction are compared.
    EXPECT_EQ((std::vector<int>{h.direction & 3, h.step, h.destX, h.destY, int16_t(h.minWidth),
                                int16_t(h.minHeight), h.interval, h.extra}),
              c.header)
        << c.what;
  }
  // Each change sets the strip up again: a step of 8 moves by 8.
  Depth(0);
  ASSERT_EQ(Load(), kScriptGoOn);
  Run(Cmd(7, 1, {{10, 8}}, 12));
  EXPECT_EQ(commands_.player().state.dx, 8);
  // 16 pixels in steps of 8 make two steps before the strip repeats.
  EXPECT_EQ(commands_.player().state.stepCount, 2u);
  // A step of 0 is not set up: the strip goes on as it was.
  Run(Cmd(7, 1, {{10, 0}}, 12));
  EXPECT_EQ(commands_.player().state.dx, 8);
}

TEST_F(StreamLineCommandsTest, TheScriptLoadsStartsAndReadsBack) {
  ScriptAssembler a;
  a.StreamLineLoad("clouds", kKindAlphaLine);
  // Position and interval are changed from the file's, while direction, step and extra are not, so
  // the values read back come from both sources.
  a.StreamLineRect(Imm(-3), Imm(4), Imm(20), Imm(30));
  a.StreamLineValue(9, Imm(2));
  a.StreamLine(0);
  // Filled with a value none of the settings has, so a variable the read skips is noticed.
  for (uint16_t i = 0; i < 8; ++i) a.Set(Global(10 + i), 7777);
  a.StreamLineRead({Global(10), Global(11), Global(12), Global(13), Global(14), Global(15), Global(16), Global(17)});
  bool ended = false;
  ASSERT_GE(testing_support::RunScriptToEnd(script_, data_, ended, a), 0) << Box();
  EXPECT_EQ(files_.opened.back(), "clouds.slp");
  EXPECT_TRUE(commands_.running());
  std::vector<int> read;
  for (uint16_t i = 0; i < 8; ++i) read.push_back(script_.GetVariable(Global(10 + i)));
  EXPECT_EQ(read, (std::vector<int>{1, 2, -3, 4, 20, 30, 2, 77}));
}

TEST_F(StreamLineCommandsTest, TheIdleStepsFollowTheClockAndPassesRepeat) {
  ASSERT_EQ(Load(), kScriptGoOn);
  EXPECT_FALSE(commands_.StepRunning(now_)) << "not started";
  Run(Cmd(0, 0, {}));
  // 16 / 2 = 8 steps of 30 ms.
  std::vector<int> xs;
  std::vector<bool> changes;
  // Ten calls 30 ms apart cover one pass of eight steps and the start of the next: x reaches 14 at
  // 210 ms and is 0 again at 240.
  for (uint32_t t = 0; t <= 270; t += 30) {
    changes.push_back(commands_.StepRunning(now_ + t));
    xs.push_back(commands_.player().state.x);
  }
  EXPECT_EQ(xs, (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 0, 2}));
  EXPECT_EQ(std::count(changes.begin(), changes.end(), false), 0);
  // One millisecond after the last call the strip is still in the same step, so nothing needs
  // drawing.
  EXPECT_FALSE(commands_.StepRunning(now_ + 271)) << "the same step again";
  Run(Cmd(1, 0, {}));
  EXPECT_FALSE(commands_.StepRunning(now_ + 400));
  // Stopping keeps the position reached, however much time passes.
  EXPECT_EQ(commands_.player().state.x, 2);
}

TEST_F(StreamLineCommandsTest, ASavedRunningStripComesBackRunningWithItsSettings) {
  ASSERT_EQ(Load(), kScriptGoOn);
  // A restore that took the step from the file would give 2 and be caught.
  Run(Cmd(7, 1, {{10, 4}}, 12));  // not the file's step
  Run(Cmd(0, 0, {}));
  const auto saved = StoreScenarioState(script_.params().live);
  ASSERT_EQ(LoadScenarioState(saved).streamLine.step, 4);
  // Something else plays, then the game is loaded.
  ASSERT_EQ(Load("other"), kScriptGoOn);
  // At the scenario's level this clears name and settings, so whatever comes back can only come
  // from the saved bytes.
  Run(Cmd(2, 0, {}));
  // The live state must be replaced first, as RestoreStreamLine takes the strip's name and
  // settings from it.
  script_.params().live = LoadScenarioState(saved);
  commands_.RestoreStreamLine();
  EXPECT_TRUE(commands_.running());
  EXPECT_TRUE(commands_.visible());
  EXPECT_EQ(commands_.RememberedName(), "clouds.bmp");
  EXPECT_EQ(Header().step, 4);
  EXPECT_EQ(commands_.player().state.dx, 4);
  EXPECT_EQ(Settings().running, 1);
  // Saved stopped: loaded, not running, not shown.
  Run(Cmd(1, 0, {}));
  const auto stopped = StoreScenarioState(script_.params().live);
  // The strip is still visible while stopped here, yet it comes back hidden: a restore shows only
  // a strip saved running.
  script_.params().live = LoadScenarioState(stopped);
  commands_.RestoreStreamLine();
  EXPECT_TRUE(commands_.Loaded());
  EXPECT_FALSE(commands_.running());
  EXPECT_FALSE(commands_.visible());
  // Saved without one: nothing stays.
  Run(Cmd(0, 0, {}));
  // An empty state has no name. The strip was started again just before, so the restore has to
  // take away one that is on show.
  script_.params().live = ScenarioState{};
  commands_.RestoreStreamLine();
  EXPECT_FALSE(commands_.visible());
  EXPECT_FALSE(commands_.Loaded());
}

TEST(StreamLineRecord, TheSettingsAndNameLieWhereTheSaveKeepsThem) {
  ScenarioState s{};
  s.streamLine.running = 1;
  s.streamLine.direction = 2;
  // The two bytes differ, so a swapped byte order would be noticed. The record keeps its words low
  // byte first, while commands and strip files have them high byte first.
  s.streamLine.step = 0x0102;
  s.streamLine.extra = 0x0304;
  s.streamLine.ref[3] = 7;
  // Copies no terminator; the zero that ends the name comes from the cleared state.
  std::memcpy(s.streamLineName, "clouds", 6);
  const auto bytes = StoreScenarioState(s);
  EXPECT_EQ(bytes[644], 1);
  EXPECT_EQ(bytes[645], 2);
  EXPECT_EQ(LoadLE16(&bytes[646]), 0x0102);
  // Between step at 646 and extra at 658 lie five 16-bit settings: 648 + 5 * 2 = 658.
  EXPECT_EQ(LoadLE16(&bytes[658]), 0x0304);
  // This is byte 3 of the reference, which therefore starts at 662.
  EXPECT_EQ(bytes[665], 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[3630])), "clouds");
  const ScenarioState back = LoadScenarioState(bytes);
  EXPECT_EQ(back.streamLine.step, 0x0102);
  EXPECT_EQ(std::string(back.streamLineName), "clouds");
}

}  // namespace
}  // namespace zuk
