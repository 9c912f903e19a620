/*
 * Feeds hand-built command bytes straight to the MessageWindowCommands handlers, with no
 * interpreter loop, and checks both the returned code and the state left behind. The fixture joins
 * a real MessageWindow, Typewriter and ZUKScript to fake hosts that record boxes, presented
 * rectangles and journal lines. A load command goes from the handler to PartsHost, which puts a
 * blank picture into the window and reports its size, and the handler then derives the cell
 * rectangles that the tests compare. Recorded lists and counters add up over a whole test, so
 * later expectations include what earlier commands left there.
 */
#include "scripthost/quiet_script_hosts.h"
#include "commands/message_window_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/fake_font.h"
#include "text/message_window.h"
#include "text/typewriter.h"

namespace zuk {
namespace {

class NoData : public ScriptDataFiles {
 public:
  bool DataFileExists(uint8_t, const PackFileRef*, std::string_view) override { return false; }
  int ReadDataBytes(uint8_t, PackFileRef*, std::string_view, size_t, std::vector<uint8_t>&) override { return -1; }
};

class BoxHost : public scripthost::QuietScriptHosts {
 public:
  std::vector<std::string> boxes;
  void ShowMessageBox(int, std::string_view text) override { boxes.emplace_back(text); }
};

class WindowHost : public text::MessageWindowHost {
 public:
  void SpinPause() override {}
  void ProcessMessages() override {}
  void ServiceSoundFades() override {}
  void ShowWaitIcon(bool) override {}
  void ShowProgressIcon(bool) override {}
  void HideProgressIcon(bool) override {}
  void StartAutoModeTimer(uint32_t) override {}
  void SetWaitState(int32_t) override {}
  bool UserHidden() override { return false; }
  TBitmap* LayerABitmap() override { return nullptr; }
  TBitmap* LayerAMask() override { return nullptr; }
  void MergeOverlayLayers(bool) override {}
  void UpdateScreenNow() override {}
  std::vector<TRect> presented;
  uint32_t Now() override { return 0; }
  void PresentStage(const TRect& r) override { presented.push_back(r); }
  void Present(const TBitmap&, const TRect&) override {}
};

// Stands in for the picture loader and writes straight into the window's own parts, so `window`
// must be set before a load command runs.
class PartsHost : public MessageCommandHost {
 public:
  bool SetButtonHighlight(ImageButton& b, int cell) override { return ShowButtonCell(b, cell); }
  void RepaintWindow() override {}
  void MessageFontSet(uint8_t) override {}
  void InfoPlateLoaded() override {}
  text::MessageWindow* window = nullptr;
  // The two flags work separately: `fail` makes loads fail, and `materialCheck` decides whether
  // ReportMissing takes charge of the failure. With both set, a failed part load returns 0 instead
  // of 3.
  bool fail = false, materialCheck = false;
  int width = 100, height = 40;
  std::vector<std::string> missing, journal;
  int boundsComputed = 0, muteUpdates = 0, partLoads = 0;
  bool LoadFramePart(PackFileRef&, std::string_view, std::optional<TColor>, bool front, int& w, int& h) override {
    if (fail) return false;
    text::FramePart& p = front ? window->frontPart : window->backPart;
    p.image = TBitmap(width, height, TPixelFormat::pf32bit);
    p.mask = TBitmap(width, height, TPixelFormat::pf1bit);  // opaque everywhere
    w = width;
    h = height;
    return true;
  }
  bool LoadPartPicture(PackFileRef&, std::string_view, std::optional<TColor>, int target, int& w, int& h) override {
    ++partLoads;
    if (fail) return false;
    // Turns a load target into a part index: 15000 is 11, 15001 is 12, and the rest count from
    // 13000, so 13004 is part 4.
    const int index = target == 15000 ? 11 : target == 15001 ? 12 : target - 13000;
    window->partImages[static_cast<size_t>(index)] = std::make_unique<TBitmap>(width, height, TPixelFormat::pf32bit);
    w = width;
    h = height;
    return true;
  }
  // A false result stores nothing, so names from failures before materialCheck was set do not
  // count in `missing`.
  bool ReportMissing(std::string_view name) override {
    if (!materialCheck) return false;
    missing.emplace_back(name);
    return true;
  }
  void JournalLine(std::string_view text) override { journal.emplace_back(text); }
  void ComputePartsBounds() override { ++boundsComputed; }
  // Ignores its argument and picks cell 2, a value that the mute test does not ask for, so the
  // test can tell this call from the command's own choice.
  void UpdateMuteButton(bool) override {
    ++muteUpdates;
    SetButtonHighlight(window->part(2), 2);  // everything muted
  }
};

class MessageCommandsTest : public ::testing::Test {
 protected:
  MessageCommandsTest() {
    window_ = std::make_unique<text::MessageWindow>(windowHost_, script_, fonts_, Extent{640, 480}, work_, base_, parts_);
    typewriter_ = std::make_unique<text::Typewriter>(*window_);
    // The loaders dereference this pointer, so it is set before the command object exists.
    host_.window = window_.get();
    commands_ = std::make_unique<MessageWindowCommands>(script_, *window_, *typewriter_, host_);
  }
  // A command of `length` bytes with the opcode and sub-op set.
  static std::vector<uint8_t> Command(int length, uint8_t opcode, uint8_t sub) {
    // The zero fill matters: operands a test does not set read as 0, and a text copied in without
    // its terminator still ends. The length must be at least 6 to hold the sub-op, and at most 255
    // to fit byte 0.
    std::vector<uint8_t> c(static_cast<size_t>(length), 0);
    c[0] = static_cast<uint8_t>(length);
    c[1] = opcode;
    c[5] = sub;
    return c;
  }
  static void Put16(std::vector<uint8_t>& c, int at, int v) {
    // High byte first: 300 is stored as 0x01, 0x2C. Only the low 16 bits are kept.
    c[static_cast<size_t>(at)] = static_cast<uint8_t>(v >> 8);
    c[static_cast<size_t>(at) + 1] = static_cast<uint8_t>(v);
  }
  // A message-part load (127/5) of part `part` at (x, y), immediate.
  static std::vector<uint8_t> PartLoad(int part, int cells, bool sideBySide, int initial = 0) {
    auto c = Command(28, 127, 5);
    // The meaning depends on the part: an ordinary part takes it as its click sound, while for the
    // Faceplate 0 means hidden at first.
    c[7] = static_cast<uint8_t>(initial);
    c[8] = static_cast<uint8_t>(3 | (sideBySide ? 0x80 : 0));
    c[9] = static_cast<uint8_t>(cells);
    c[12] = 0x80;  // no colour key
    Put16(c, 16, 10);
    Put16(c, 18, 20);
    // Stored as a signed byte: -1 (0xFF) is the Faceplate, window part 11, and -2 (0xFE) is the
    // Infoplate, window part 12.
    c[22] = static_cast<uint8_t>(static_cast<int8_t>(part));
    c[27] = kKindImage;
    return c;
  }

  // Declaration order is build order: script_ takes scriptHost_ and data_ in its initialiser, so
  // both must come first. Destruction runs backwards, so commands_ goes before the host,
  // typewriter and window it was given.
  BoxHost scriptHost_;
  NoData data_;
  ZUKScript script_{scriptHost_.hosts(), data_};
  platform::FakeFonts fonts_{8};
  WindowHost windowHost_;
  TBitmap work_{640, 480, TPixelFormat::pf32bit}, base_{640, 480, TPixelFormat::pf32bit};
  std::array<ImageButton, 11> parts_{};
  std::unique_ptr<text::MessageWindow> window_;
  std::unique_ptr<text::Typewriter> typewriter_;
  PartsHost host_;
  std::unique_ptr<MessageWindowCommands> commands_;
};

TEST_F(MessageCommandsTest, FontSetsSizesIntervalsAndTheChoicePitch) {
  struct Case {
    int pixels, pitchByte, choicePitch, choiceOffset;
  };
  // In these rows the offset is half the room left between pitch and pixel height, but at least 1:
  // (30 - 20) / 2 = 5, (26 - 20) / 2 = 3, and 1 where pitch and height are equal. A pitch byte of
  // 8 is below the 20 pixel height, so the choice pitch becomes 20.
  for (const Case& c : {Case{20, 0, 30, 5}, Case{44, 0, 44, 1}, Case{20, 26, 26, 3}, Case{20, 8, 20, 1}}) {
    auto cmd = Command(24, 127, 2);
    cmd[7] = static_cast<uint8_t>(c.pitchByte);
    cmd[8] = 0x13;  // bold + italic, and a bit above the four styles
    cmd[9] = static_cast<uint8_t>(c.pixels);
    cmd[10] = 40;
    cmd[11] = 7;
    // Nine letters without a terminator fill bytes 12 to 20; the zero at byte 21 ends the name.
    std::memcpy(cmd.data() + 12, "IPAGothic", 9);
    EXPECT_EQ(commands_->MessageWindowCommand(cmd.data()), 0);
    EXPECT_EQ(window_->messageFont.name, "IPAGothic");
    EXPECT_EQ(window_->messageFont.style, 3);
    // Pixels become points at 96 per inch, and the anti-aliased font is twice as large: 20 pixels
    // give 15 and 30, 44 give 33 and 66.
    EXPECT_EQ(window_->messageFont.size, c.pixels * 72 / 96);
    EXPECT_EQ(window_->antiAliasedFont.size, c.pixels * 144 / 96);
    // The line pitch keeps the raw byte, even the 0 and 8 that the choice pitch replaces.
    EXPECT_EQ(window_->linePitch, c.pitchByte);
    EXPECT_EQ(script_.switches().charInterval, 40);
    EXPECT_EQ(script_.switches().scrollInterval, 7);
    EXPECT_EQ(script_.presentation().choicePitch, c.choicePitch) << c.pixels;
    EXPECT_EQ(script_.presentation().choiceTextOffset, c.choiceOffset) << c.pixels;
  }
}

TEST_F(MessageCommandsTest, AreaMarginsAndColours) {
  auto area = Command(16, 127, 1);
  area[6] = 0x0F;
  Put16(area, 8, 10);
  Put16(area, 10, 300);
  // These two are the right and bottom edges, not a width and height.
  Put16(area, 12, 630);
  Put16(area, 14, 470);
  EXPECT_EQ(commands_->MessageWindowCommand(area.data()), 0);
  auto margins = Command(24, 127, 4);
  margins[7] = 0xFF;
  // Writes margins 4 to 11. The first four belong to the text and the last four to the background,
  // so the left edges become 10 + 4 = 14 and 10 + 8 = 18.
  for (int i = 0; i < 8; ++i) Put16(margins, 8 + 2 * i, 4 + i);
  EXPECT_EQ(commands_->MessageWindowCommand(margins.data()), 0);
  EXPECT_EQ(window_->textRect, Rect(14, 305, 630 - 6, 470 - 7));
  EXPECT_EQ(window_->backgroundRect, Rect(18, 309, 630 - 10, 470 - 11));
  // The short form changes the text margins only.
  auto shortForm = Command(16, 127, 4);
  // The 16-byte form has its flags in byte 6, where the 24-byte form has them in byte 7.
  shortForm[6] = 0x0F;
  Put16(shortForm, 8, 1);
  EXPECT_EQ(commands_->MessageWindowCommand(shortForm.data()), 0);
  // Margins are measured from the message area, not from the previous text rectangle: left is 10 +
  // 1 = 11, and the three zero margins fall back to the area's edges.
  EXPECT_EQ(window_->textRect, Rect(11, 300, 630, 470));
  EXPECT_EQ(window_->backgroundRect, Rect(18, 309, 630 - 10, 470 - 11));

  auto colours = Command(16, 127, 3);
  const uint8_t bytes[] = {0x80, 1, 2, 3, 0, 4, 5, 6};
  std::memcpy(colours.data() + 8, bytes, sizeof bytes);
  EXPECT_EQ(commands_->MessageWindowCommand(colours.data()), 0);
  // Red is the lowest byte, so 4, 5, 6 become 0x060504, with the alpha 0x80 on top. The text
  // colour takes 1, 2, 3 and is fully opaque.
  EXPECT_EQ(window_->windowColour, 0x80060504u);
  EXPECT_EQ(window_->textColour, 0xFF030201u);

  // An empty area is an error, but stays stored.
  Put16(area, 12, 5);
  EXPECT_EQ(commands_->MessageWindowCommand(area.data()), 3);
  // The right edge 5 lies left of 10, and the rectangle is kept as given, with its edges not
  // swapped.
  EXPECT_EQ(window_->messageAreaRect, Rect(10, 300, 5, 470));
  EXPECT_EQ(scriptHost_.boxes, (std::vector<std::string>{kMsgBadMessageArea}));
}

TEST_F(MessageCommandsTest, PartCellsAndCellCountZero) {
  struct Case {
    int cells;
    bool sideBySide;
    TRect dest;
  };
  // The picture is 100 by 40: four cells side by side are 25 by 40, four stacked are 100 by 10,
  // and a count of 0 leaves one cell of the full size.
  for (const Case& c : {Case{4, true, Bounds(10, 20, 25, 40)}, Case{4, false, Bounds(10, 20, 100, 10)},
                        Case{0, true, Bounds(10, 20, 100, 40)}}) {
    auto cmd = PartLoad(3, c.cells, c.sideBySide, 5);
    EXPECT_EQ(commands_->MessageWindowCommand(cmd.data()), 0);
    // The handler writes into the command itself, so the bytes passed in must be writable.
    EXPECT_EQ(cmd[9], std::max(c.cells, 1));  // 0 is written back as 1
    const ImageButton& b = window_->part(3);
    EXPECT_EQ(b.dest, c.dest);
    EXPECT_EQ(b.source, Rect(0, 0, c.dest.Width(), c.dest.Height()));
    EXPECT_TRUE(b.shown);
    EXPECT_EQ(b.clickSound, 5);
    EXPECT_EQ(b.image, window_->partImages[3].get());
  }
  EXPECT_EQ(host_.boundsComputed, 3);
}

TEST_F(MessageCommandsTest, MuteButtonStateWinsOverTheCellGiven) {
  // Three cells, so that both cell 1, which is asked for, and cell 2, which the host sets, exist.
  auto load = PartLoad(2, 3, false);
  ASSERT_EQ(commands_->MessageWindowCommand(load.data()), 0);
  auto state = Command(8, 125, 0);
  state[6] = 2;
  state[7] = 1;
  EXPECT_EQ(commands_->SetSystemButtonState(state.data()), 0);
  EXPECT_EQ(window_->part(2).cell, 2);
  // Ordinary parts run from 0 to 10, so 11 is the first number refused here.
  state[6] = 11;
  EXPECT_EQ(commands_->SetSystemButtonState(state.data()), 3);
}

TEST_F(MessageCommandsTest, BadPartNumbersAndFailedLoads) {
  // Part 11 exists in the window, but a load reaches it only as -1; the plain number is an error.
  auto bad = PartLoad(11, 1, false);
  EXPECT_EQ(commands_->MessageWindowCommand(bad.data()), 3);
  auto pattern = Command(8, 127, 9);
  pattern[6] = 2;
  EXPECT_EQ(commands_->MessageWindowCommand(pattern.data()), 3);
  // Part 3 is accepted although nothing has been loaded into it.
  pattern[6] = 3;
  EXPECT_EQ(commands_->MessageWindowCommand(pattern.data()), 0);

  host_.fail = true;
  for (int part : {-1, -2, 4}) {
    auto cmd = PartLoad(part, 1, false);
    EXPECT_EQ(commands_->MessageWindowCommand(cmd.data()), 3);
    EXPECT_EQ(window_->part(part == -1 ? 11 : part == -2 ? 12 : part).image, nullptr);
  }
  EXPECT_EQ(scriptHost_.boxes, (std::vector<std::string>{kMsgBadPartNumber, kMsgBadPartNumber, kMsgFaceplateLoadFailed,
                                                         kMsgInfoplateLoadFailed, kMsgPartLoadFailed}));
  host_.materialCheck = true;
  // `fail` is still set, so this load fails as well; the host now takes the report and the command
  // succeeds.
  auto cmd = PartLoad(4, 1, false);
  EXPECT_EQ(commands_->MessageWindowCommand(cmd.data()), 0);
  EXPECT_EQ(host_.missing.size(), 1u);
}

TEST_F(MessageCommandsTest, FramePartLoadedOrNot) {
  auto cmd = Command(20, 127, 0);
  Put16(cmd, 6, 5);
  Put16(cmd, 8, 6);
  cmd[10] = 0x83;  // immediate x, y; the back part
  cmd[16] = 0x80;
  cmd[15] = kKindImage;
  EXPECT_EQ(commands_->MessageWindowCommand(cmd.data()), 0);
  EXPECT_TRUE(window_->backPart.loaded);
  EXPECT_EQ(window_->backPart.rel, Rect(5, 6, 105, 46));
  host_.fail = true;
  // A failed frame load is not a script error: it returns 0, adds a journal line and resets the
  // part loaded before, so no old rectangle remains.
  EXPECT_EQ(commands_->MessageWindowCommand(cmd.data()), 0);
  EXPECT_FALSE(window_->backPart.loaded);
  EXPECT_TRUE(window_->backPart.rel.IsEmpty());
  EXPECT_EQ(host_.journal.size(), 1u);
  host_.materialCheck = true;
  EXPECT_EQ(commands_->MessageWindowCommand(cmd.data()), 0);
  EXPECT_EQ(host_.missing.size(), 1u);
  // The journal line is written even when the host has taken the missing name.
  EXPECT_EQ(host_.journal.size(), 2u);
  EXPECT_TRUE(scriptHost_.boxes.empty());
}

TEST_F(MessageCommandsTest, FaceplatePatternAndVisibility) {
  auto load = PartLoad(-1, 4, true);  // hidden at first (initial 0)
  ASSERT_EQ(commands_->MessageWindowCommand(load.data()), 0);
  auto pattern = Command(12, 105, 1);
  pattern[6] = 1;
  Put16(pattern, 10, 2);
  EXPECT_EQ(commands_->FaceplateCommand(pattern.data()), 0);
  EXPECT_FALSE(window_->part(11).shown);  // a hidden Faceplate stays hidden
  EXPECT_EQ(window_->part(11).cell, 2);
  // The temporary vector lives until the end of the full expression, so its data pointer stays
  // valid during the call.
  EXPECT_EQ(commands_->FaceplateCommand(Command(8, 105, 2).data()), 1);
  EXPECT_TRUE(window_->part(11).shown);
  EXPECT_EQ(windowHost_.presented.back(), Bounds(10, 20, 25, 40));
  Put16(pattern, 10, 1);
  EXPECT_EQ(commands_->FaceplateCommand(pattern.data()), 0);
  EXPECT_TRUE(window_->part(11).shown);
  // Cell 1 of four in a 100 pixel row covers x from 25 to 50.
  EXPECT_EQ(window_->part(11).source, Rect(25, 0, 50, 40));
  auto shown = Command(8, 105, 5);
  Put16(shown, 6, 7);  // global 7
  EXPECT_EQ(commands_->FaceplateCommand(shown.data()), 0);
  EXPECT_EQ(script_.globals()[7], 1);
  EXPECT_EQ(commands_->FaceplateCommand(Command(8, 105, 3).data()), 1);
  EXPECT_EQ(commands_->FaceplateCommand(shown.data()), 0);
  EXPECT_EQ(script_.globals()[7], 0);
  auto reserve = Command(24, 105, 7);
  reserve[6] = 4;
  Put16(reserve, 20, 4);
  EXPECT_EQ(commands_->FaceplateCommand(reserve.data()), 3);
  // Just one box, so none of the earlier Faceplate commands reported an error.
  EXPECT_EQ(scriptHost_.boxes, (std::vector<std::string>{kMsgBadReservation}));
}

TEST_F(MessageCommandsTest, ReservedFaceplateLoadsOnceAndThenOnlyChangesThePattern) {
  FaceplateReservation& r = script_.params().faceplateReservations[1];
  r.file = PackFileRef::OfKind(kKindImage);
  // Copies four letters without a terminator, so the name ends only if the next byte is zero.
  std::memcpy(r.fileName.data(), "face", 4);
  r.pattern = FaceplatePatternByte(4, true);
  r.x = 7;
  r.y = 9;
  r.colourKey = 0x80000000u;
  EXPECT_FALSE(commands_->ApplyReservedFaceplate(2, 0));  // an empty slot
  EXPECT_FALSE(commands_->ApplyReservedFaceplate(1, 4));  // past the patterns
  EXPECT_TRUE(commands_->ApplyReservedFaceplate(1, 2));
  const ImageButton& face = window_->part(11);
  EXPECT_TRUE(face.shown);
  EXPECT_EQ(face.cell, 2);
  EXPECT_EQ(face.dest, Bounds(7, 9, 25, 40));
  EXPECT_EQ(commands_->currentFaceplateName, "face");
  // This also covers the two refused calls above: neither of them reached the loader.
  EXPECT_EQ(host_.partLoads, 1);
  EXPECT_TRUE(commands_->ApplyReservedFaceplate(1, 3));
  EXPECT_EQ(host_.partLoads, 1);  // not loaded again
  EXPECT_EQ(face.cell, 3);
  // Only the source moves to the new cell, 3 * 25 = 75 to 100.
  EXPECT_EQ(face.source, Rect(75, 0, 100, 40));
}

TEST_F(MessageCommandsTest, ShowWindowAndClear) {
  auto show = Command(8, 126, 0);
  show[6] = 1;
  EXPECT_EQ(commands_->ShowMessageWindow(show.data()), 1);
  EXPECT_TRUE(window_->windowOpen);
  show[6] = 2;
  EXPECT_EQ(commands_->ShowMessageWindow(show.data()), 1);
  EXPECT_FALSE(window_->windowOpen);
  window_->currentMemo = {"a", "b"};
  // The window was closed just before, and clearing still empties the memo.
  EXPECT_EQ(commands_->ClearMessageCommand(Command(8, 13, 0).data()), 0);
  EXPECT_TRUE(window_->currentMemo.empty());
  EXPECT_EQ(windowHost_.presented.back(), window_->textRect);
}

}  // namespace
}  // namespace zuk
