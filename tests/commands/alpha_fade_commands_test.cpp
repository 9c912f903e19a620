// Loading alpha-fade patterns on a 640 x 480 stage: writer-made files and
// their damaged forms, each refusal's message, the buffer a refusal leaves
// alone, the remembered pattern (outside event handlers only) and opcode 71.
#include "commands/alpha_fade_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "afbtool/afb_writer.h"
#include "base/byte_order.h"
#include "base/cp932.h"
#include "script/script_data.h"
#include "scriptasm/script_assembler.h"
#include "scripthost/quiet_script_hosts.h"
#include "support/memory_reader.h"

namespace zuk {
namespace {

using scriptasm::ScriptAssembler;

class BoxHost : public scripthost::QuietScriptHosts {
 public:
  std::vector<std::string> boxes;
  bool ended = false;
  void ShowMessageBox(int, std::string_view text) override { boxes.emplace_back(text); }
  void EndPlay() override { ended = true; }
};

// Files by upper-cased name. A read can be made to stop `shortBy` bytes
// before the end.
class FakeAfbFiles : public AlphaFadeFiles {
 public:
  std::map<std::string, std::vector<uint8_t>> files;
  std::vector<std::string> opened;
  int64_t shortBy = 0;
  bool material = false;
  std::vector<std::string> missing;
  uint32_t largest = 0;

  std::unique_ptr<Reader> Open(PackFileRef& ref, std::string_view name) override {
    opened.emplace_back(name);
    // The lookup ignores case, so a request for "fade.afb" finds the key "FADE.AFB", while
    // `opened` keeps the spelling that was asked for. Keys must be stored in upper case or they
    // are not found.
    auto it = files.find(cp932::UpperAscii(name));
    if (it == files.end()) return nullptr;
    // Only a file that was found marks the caller's reference; a missing one leaves it as it came.
    ref.setCachedIndex(7);
    return std::make_unique<test_support::MemoryReader<Reader>>(it->second, shortBy);
  }
  // The result tells the loader whether the missing file is excused: true lists the name and lets
  // the script go on, false makes the load an error.
  bool ReportMissing(std::string_view name) override {
    if (material) missing.emplace_back(name);
    return material;
  }
  uint32_t LargestPatternSize() override { return largest; }
};

// Half the 640 x 480 stage each way, the size the commands accept there. One column or one row
// more is refused in the damage table below.
constexpr int kFw = 320, kFh = 240;

// A writer-made pattern of `frames` flat frames (frame k of value 16 k),
// one step each.
std::vector<uint8_t> Pattern(int frames, int width = kFw, int height = kFh) {
  afbtool::AfbSpec spec;
  spec.width = static_cast<uint16_t>(width);
  spec.height = static_cast<uint16_t>(height);
  // Each frame has a value of its own, so a single byte tells which frame a step shows: step 2 of
  // a three-frame pattern reads 32.
  for (int k = 0; k < frames; ++k)
    spec.frames.emplace_back(size_t(width) * size_t(height), static_cast<uint8_t>(16 * k));
  return afbtool::WriteAfb(spec);
}

class AlphaFadeCommandsTest : public ::testing::Test {
 protected:
  BoxHost host_;
  MemoryScriptData data_;
  // Members are built in the order they are declared: the script needs the host and the data, and
  // the commands need the script and the files. Keep this order, which also destroys the commands
  // before what they refer to.
  ZUKScript script_{host_.hosts(), data_};
  FakeAfbFiles files_;
  AlphaFadeCommands commands_{script_, files_, Extent{640, 480}};

  void SetUp() override {
    commands_.Install();
    files_.files["FADE.AFB"] = Pattern(3);
    files_.largest = static_cast<uint32_t>(files_.files["FADE.AFB"].size());
  }
  // Sets the size through the file host, which reports it as the largest pattern in the game. A
  // test calls this before it loads, as SetUp makes no buffer itself. A failed ASSERT_TRUE leaves
  // only this helper, not the test that called it.
  void Allocate(uint32_t size) {
    files_.largest = size;
    ASSERT_TRUE(commands_.AllocAlphaFadeBuffer());
  }
  int32_t Load(std::string_view name = "fade.bmp") {
    // Old boxes are dropped first, so an empty Box() afterwards means that this load showed no
    // message.
    host_.boxes.clear();
    return commands_.LoadAlphaFadeCommand(PackFileRef::OfKind(kKindAlphaLine), name);
  }
  std::string Box() const { return host_.boxes.empty() ? "" : host_.boxes.back(); }
  std::string Saved() { return AlphaFadeRecordName(script_.params().live); }
  uint8_t FirstFrameByte(uint32_t step) const { return commands_.pattern().StepFrame(step).bytes[0]; }
};

TEST_F(AlphaFadeCommandsTest, DamagedFilesAreRefusedWithTheirMessage) {
  const std::vector<uint8_t> good = Pattern(3);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* message;
  };
  // The file begins with 28 bytes that do not go into the buffer, then the 260-byte head, 288 in
  // all, so 287 bytes are one too few. The step table starts at byte 32. The last case makes step
  // 2 name frame 3 where only frames 0 to 2 exist.
  const Case cases[] = {
      {"287 bytes", [](auto& f) { f.resize(287); }, kMsgAlphaFadeHeaderReadFailed},
      {"magic \"ag\"", [](auto& f) { f[1] = 'g'; }, kMsgAlphaFadeBadFile},
      {"version 1", [](auto& f) { f[2] = 1; }, kMsgAlphaFadeBadVersion},
      {"321 x 240 frames", [](auto& f) { f = Pattern(3, 321, 240); }, kMsgAlphaFadeWrongSize},
      {"320 x 241 frames", [](auto& f) { f = Pattern(3, 320, 241); }, kMsgAlphaFadeWrongSize},
      {"size field + 1", [](auto& f) { StoreBE32(f.data() + 12, LoadBE32(f.data() + 12) + 1); },
       kMsgAlphaFadeBadStructure},
      {"step count 241", [](auto& f) { f[5] = 241; }, kMsgAlphaFadeBadStructure},
      {"a used step naming the frame count", [](auto& f) { f[32 + 2] = 3; }, kMsgAlphaFadeBadStructure},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = good;
    c.damage(file);
    files_.files["FADE.AFB"] = file;
    // A megabyte is ample for the pattern, so a refusal here comes from the damage and not from
    // the size of the buffer.
    Allocate(1 << 20);
    EXPECT_EQ(Load(), kScriptError) << c.what;
    EXPECT_EQ(Box(), c.message) << c.what;
    EXPECT_FALSE(commands_.PatternLoaded()) << c.what;
  }
  // An unused step table entry past the frames is no fault.
  std::vector<uint8_t> file = good;
  // The pattern has three steps, so entries 0 to 2 are in use and entry 3 may hold a frame number
  // that does not exist.
  file[32 + 3] = 200;
  files_.files["FADE.AFB"] = file;
  EXPECT_EQ(Load(), kScriptGoOn) << Box();
}

TEST_F(AlphaFadeCommandsTest, BufferMissingTooSmallOrJustLargeEnough) {
  const uint32_t size = static_cast<uint32_t>(Pattern(3).size());
  struct Case {
    uint32_t buffer;
    int32_t result;
    const char* message;
  } const cases[] = {
      {0, kScriptError, kMsgAlphaFadeNoBuffer},  // no ".afb" in the game
      {size - 29, kScriptError, kMsgAlphaFadeBufferTooSmall},
      {size - 28, kScriptGoOn, ""},  // the frames behind the 260-byte head
  };
  // The case that succeeds has to stay last, because the checks after the loop look at the pattern
  // it leaves loaded.
  for (const Case& c : cases) {
    Allocate(c.buffer);
    EXPECT_EQ(Load(), c.result) << c.buffer;
    EXPECT_EQ(Box(), c.message) << c.buffer;
  }
  // The extension asked for is replaced when the file is opened, but the name remembered for the
  // scenario stays "fade.bmp" as given.
  EXPECT_EQ(files_.opened.back(), "fade.afb");
  EXPECT_TRUE(commands_.PatternLoaded());
  EXPECT_EQ(commands_.pattern().head().stepCount, 3u);
  EXPECT_EQ(FirstFrameByte(2), 32);
  EXPECT_EQ(Saved(), "fade.bmp");
}

TEST_F(AlphaFadeCommandsTest, MissingFileIsAnErrorOrListedUnderMaterialCheck) {
  Allocate(1 << 20);
  ASSERT_EQ(Load(), kScriptGoOn);
  EXPECT_EQ(Load("gone"), kScriptError);
  EXPECT_FALSE(commands_.PatternLoaded());  // the pattern before is not taken for it
  EXPECT_EQ(Box(), kMsgAlphaFadeOpenFailed);
  files_.material = true;
  // Under the material check the same missing file gives no box and no error. It is listed with
  // its extension, and still no pattern counts as loaded.
  EXPECT_EQ(Load("gone"), kScriptGoOn);
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(files_.missing, std::vector<std::string>{"gone.afb"});
  EXPECT_FALSE(commands_.PatternLoaded());
}

TEST_F(AlphaFadeCommandsTest, RefusalsLeaveTheLoadedFramesAndInAHandlerTheName) {
  Allocate(1 << 20);
  ASSERT_EQ(Load(), kScriptGoOn);
  files_.files["FOUR.AFB"] = Pattern(4);
  // A read that stops short, in a handler: the good pattern plays on.
  script_.params().handlerNesting = 1;
  files_.shortBy = 1;
  EXPECT_EQ(Load("four"), kScriptError);
  EXPECT_EQ(Box(), kMsgAlphaFadeReadFailed);
  EXPECT_TRUE(commands_.PatternLoaded());
  // The refused file has four steps, so a count of 3 shows that its head did not replace the one
  // already loaded.
  EXPECT_EQ(commands_.pattern().head().stepCount, 3u);
  EXPECT_EQ(FirstFrameByte(1), 16);
  EXPECT_EQ(Saved(), "fade.bmp");
  // The same refusal outside handlers forgets the pattern.
  script_.params().handlerNesting = 0;
  EXPECT_EQ(Load("four"), kScriptError);
  EXPECT_FALSE(commands_.PatternLoaded());
  EXPECT_EQ(Saved(), "");
}

TEST_F(AlphaFadeCommandsTest, APatternLoadedInAHandlerIsNotRemembered) {
  Allocate(1 << 20);
  script_.params().handlerNesting = 2;
  // The load itself succeeds inside the handler, yet no name is recorded and the pattern does not
  // count as loaded.
  EXPECT_EQ(Load(), kScriptGoOn);
  EXPECT_FALSE(commands_.PatternLoaded());  // the dissolves crossfade
  EXPECT_EQ(Saved(), "");
  // A new buffer at the first scenario start forgets the pattern (outside
  // handlers).
  script_.params().handlerNesting = 0;
  ASSERT_EQ(Load(), kScriptGoOn);
  ASSERT_TRUE(commands_.PatternLoaded());
  Allocate(1 << 20);
  EXPECT_FALSE(commands_.PatternLoaded());
  EXPECT_EQ(Saved(), "");
}

TEST_F(AlphaFadeCommandsTest, RecordHoldsNamesThatFitItsField) {
  ScenarioState state{};
  StoreAlphaFadeRecord(PackFileRef{{0, 0, 9, 7}}, "fade", state);
  EXPECT_EQ(AlphaFadeRecordName(state), "fade");
  EXPECT_EQ(AlphaFadeRecordRef(state).bytes, (std::array<uint8_t, 4>{0, 0, 9, 7}));
  EXPECT_EQ(StoreScenarioState(state)[344], 'f');  // the name at 344 of the saved block
  // A name of 32 characters does not fit. It is not cut short: both the name and the reference are
  // cleared, so the record written just before does not survive either.
  StoreAlphaFadeRecord(PackFileRef{{0, 0, 9, 7}}, std::string(32, 'x'), state);
  EXPECT_EQ(AlphaFadeRecordName(state), "");
  EXPECT_EQ(AlphaFadeRecordRef(state).bytes, (std::array<uint8_t, 4>{}));
}

TEST_F(AlphaFadeCommandsTest, Opcode71LoadsTheNamedPatternAndStepsPastTheName) {
  Allocate(1 << 20);
  ScriptAssembler a;
  auto c = a.Begin(71, 12, 0);
  c.be32(8, kKindAlphaLine);
  // Byte 7 takes the value InlineText returns for the text placed behind the command. If the
  // interpreter did not step past that text, it would read the letters as commands and global 4
  // would not reach 99.
  c.u8(7, static_cast<uint8_t>(a.InlineText("fade")));
  a.Begin(71, 12, 1).u8(7, 0);  // another sub-op does nothing
  a.Set(scriptasm::Global(4), 99);
  a.EndPlay();
  data_.Put(kKindScript, "Main.bsd", a.Finish());
  ASSERT_TRUE(script_.LoadScript(PackFileRef::OfKind(kKindScript), "Main", {}, false));
  // The pass limit keeps a script that neither ends nor waits from hanging the test. An error also
  // stops the loop, since it leaves a wait state other than 0.
  for (int i = 0; i < 20 && !host_.ended && script_.waitState() == 0; ++i) script_.RunScript(10000);
  EXPECT_TRUE(host_.boxes.empty()) << Box();
  EXPECT_EQ(script_.globals()[4], 99);
  EXPECT_TRUE(commands_.PatternLoaded());
  EXPECT_EQ(Saved(), "fade");
  EXPECT_EQ(files_.opened, std::vector<std::string>{"fade.afb"});
}

}  // namespace
}  // namespace zuk
