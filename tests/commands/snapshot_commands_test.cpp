// The snapshot commands on a stage of fakes with a real thumbnail file: the
// folio's placement on buttons and parts (equal, larger, smaller and mixed
// cells), what a cell shows without a thumbnail, the filter bits applied
// once, and the errors that stop the script.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands/snapshot_commands.h"
#include "platform/files.h"
#include "save/save_messages.h"
#include "scripthost/quiet_script_hosts.h"
#include "stage/stage_fixture.h"

namespace zuk::testing {
namespace {

// Records message boxes instead of showing them, so a test can check both the text of an error and
// that a quiet path raised none.
class BoxHost : public scripthost::QuietScriptHosts {
 public:
  std::vector<std::string> boxes;
  void ShowMessageBox(int, std::string_view text) override { boxes.emplace_back(text); }
};

// The same colour as the RGBColor(1, 2, 3) that Target paints, in the form Rgb returns it.
constexpr uint32_t kCell1 = 0x010203;  // what cell 1 holds

using Command = std::array<uint8_t, 16>;
// Sets the first eight bytes; the list leaves the other eight zero, so operands a test does not
// fill in read as 0.
Command Sub(uint8_t sub, uint8_t byte7 = 0) { return Command{12, 104, 0, 0, 0, sub, 0, byte7}; }
// The slot goes in bytes 10 and 11, high byte first.
Command SaveTo(int slot) {
  Command c = Sub(4);
  c[6] = 1;
  c[10] = static_cast<uint8_t>(slot >> 8);
  c[11] = static_cast<uint8_t>(slot);
  return c;
}
// Byte 7 carries 3 in its low bits, and 0x80 marks a part instead of a button. A negative slot
// travels as 16-bit two's complement: -2 becomes 0xFFFE, bytes FF and FE.
Command Folio(int id, int slot, bool part = false) {
  Command c = Sub(5, static_cast<uint8_t>(3 | (part ? 0x80 : 0)));
  c[8] = static_cast<uint8_t>(id >> 8);
  c[9] = static_cast<uint8_t>(id);
  c[10] = static_cast<uint8_t>(static_cast<uint16_t>(slot) >> 8);
  c[11] = static_cast<uint8_t>(slot);
  return c;
}

class SnapshotCommandsTest : public StageFixture {
 protected:
  BoxHost host;
  MemoryScriptData data;
  std::unique_ptr<ZUKScript> script;
  files::PrivateTempFolder folder{"zuk-snapshot-commands"};
  SystemConfig config{};
  std::unique_ptr<save::SaveData> saves;
  LayoutObjectTables layout;
  ScreenSnapshot snap;
  std::unique_ptr<SnapshotCommands> commands;

  void SetUp() override {
    Make(640, 480);
    // A background whose every pixel tells where it lies.
    background = Solid(640, 480, 0, 0, 0);
    // x stays below 1024, so it fits the low ten bits and no two pixels share a value: (3, 2)
    // gives 2 * 1024 + 3 = 2051. A thumbnail placed a few pixels off therefore shows up as a wrong
    // colour.
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) background.SetPixel(x, y, static_cast<PixelValue>(static_cast<uint32_t>((y << 10) | x)));
    // Source and destination are the same rectangle, so the background is laid down at its own
    // size.
    stage->rects().backgroundDest = stage->rects().backgroundSource = stage->displayRect();
    script = std::make_unique<ZUKScript>(host.hosts(), data);
    std::strcpy(config.shortName, "Game");
    // Valid slots are 0 to 3; the error test uses 4 as the first one refused.
    config.saveSlotCount = 4;
    config.thumbWidth = 160;
    config.thumbHeight = 120;
    // Comes last, because Attach builds the save data and the commands from the configuration
    // filled in above.
    Attach();
  }
  // Separate from SetUp so that a test can change the configuration and build the save data and
  // commands again. A failed ASSERT leaves only this function, not the test that called it.
  void Attach() {
    ASSERT_TRUE(folder.ok());
    saves = std::make_unique<save::SaveData>(*script, config);
    saves->SetSavePath(folder.path() + "/Game.dat");
    ASSERT_TRUE(saves->CreateSaveFile(folder.path()));
    ASSERT_EQ(saves->OpenSaveData(), 0);
    commands = std::make_unique<SnapshotCommands>(*script, *saves, *stage, layout, snap,
                                                  Extent{config.thumbWidth, config.thumbHeight});
    // The save data get a plain pointer to the commands, so it has to be set again whenever Attach
    // replaces them.
    saves->SetSnapshotSource(commands.get());
    switches.snapshotScaleMode = 1;
  }
  int32_t Do(const Command& c) { return commands->SnapshotCommand(c.data()); }
  // A snapshot-framed button (`part`: a part) of W x H cells: cell 0 white,
  // cell 1 kCell1.
  TBitmap& Target(int id, int w, int h, bool part = false) {
    // The two cells lie one above the other: cell 0 starts at row 0 and cell 1 at row h.
    auto image = std::make_unique<TBitmap>(w, 2 * h, TPixelFormat::pf32bit);
    image->FillRect(Bounds(0, 0, w, h), RGBColor(255, 255, 255));
    image->FillRect(Bounds(0, h, w, h), RGBColor(1, 2, 3));
    // Taken before the image is moved into the layout. The bitmap itself stays where it is on the
    // heap, so the reference holds as long as the layout keeps that image.
    TBitmap& ref = *image;
    if (part) {
      LayoutPart* p = layout.CreatePart(id);
      p->width = static_cast<int16_t>(w);
      p->height = static_cast<int16_t>(h);
      p->image = std::move(image);
    } else {
      LayoutButton* b = layout.CreateButton(id);
      b->cellWidth = static_cast<int16_t>(w);
      b->cellHeight = static_cast<int16_t>(h);
      b->image = std::move(image);
    }
    return ref;
  }
  // For buttons only, and the id must name one that exists, as the index found is used without a
  // check.
  uint8_t SlotByte(int id) { return layout.buttons()[static_cast<size_t>(layout.FindButton(id))].snapshotSlot; }
};

TEST_F(SnapshotCommandsTest, TheFolioCentresOrCropsEachAxis) {
  ASSERT_EQ(Do(Sub(0)), 0);
  ASSERT_EQ(Do(Sub(2)), 0);
  ASSERT_TRUE(snap.taken);
  // A copy, so that the expected pixels do not depend on what later commands do to the live
  // capture.
  const TBitmap thumb = *snap.bitmap;
  ASSERT_EQ(Do(SaveTo(0)), 0);
  struct Case {
    const char* what;
    int w, h;
    int dx, dy;  // cell (x, y) shows thumbnail (x - dx, y - dy)
  };
  // Each offset is half the cell's side less the thumbnail's: (200 - 160) / 2 = 20 leaves a
  // border, (100 - 160) / 2 = -30 cuts 30 columns off each side. The last case crops one axis
  // while centring the other.
  const Case cases[] = {
      {"equal", 160, 120, 0, 0},
      {"larger", 200, 160, 20, 20},
      {"smaller", 100, 80, -30, -20},
      {"narrower and taller", 100, 200, -30, 40},
  };
  int id = 1;
  for (const Case& c : cases) {
    // -2 shows the capture in memory and 0 the saved record; both must give the same picture, each
    // on a fresh button.
    for (int slot : {-2, 0}) {
      TBitmap& image = Target(id, c.w, c.h);
      ASSERT_EQ(Do(Folio(id, slot)), 0) << c.what;
      // The button keeps the slot's low byte, so -2 reads back as 254.
      EXPECT_EQ(SlotByte(id), slot == -2 ? 254 : 0);
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
          const int tx = x - c.dx, ty = y - c.dy;
          const bool inside = tx >= 0 && ty >= 0 && tx < 160 && ty < 120;
          // Around a thumbnail smaller than the cell, cell 1's colour must show and none of cell
          // 0's white. In the larger case (20, 20) is thumbnail pixel (0, 0), while (19, 20) lies
          // outside it.
          ASSERT_EQ(Rgb(image, x, y), inside ? Rgb(thumb, tx, ty) : kCell1)
              << c.what << " slot " << slot << " at " << x << "," << y;
        }
      EXPECT_EQ(Rgb(image, 0, c.h), kCell1) << "cell 1 stays";
      ++id;
    }
  }
  // A part takes it alike.
  TBitmap& part = Target(50, 160, 120, true);
  ASSERT_EQ(Do(Folio(50, 0, true)), 0);
  EXPECT_EQ(Rgb(part, 7, 9), Rgb(thumb, 7, 9));
  EXPECT_EQ(layout.parts()[0].snapshotSlot, 0);
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(SnapshotCommandsTest, WithoutAThumbnailCellOneShows) {
  ASSERT_EQ(Do(Sub(0)), 0);
  struct Case {
    const char* what;
    int slot;
  };
  // Sub-op 0 has run but no capture has been made, which is what leaves -2 with nothing to show.
  const Case cases[] = {{"a record never written", 1}, {"no thumbnail asked", -1}, {"nothing captured", -2}};
  int id = 1;
  for (const Case& c : cases) {
    TBitmap& image = Target(id, 160, 120);
    ASSERT_EQ(Do(Folio(id, c.slot)), 0) << c.what;
    // 255 is the low byte of -1, whichever slot was asked for.
    EXPECT_EQ(SlotByte(id), 255) << c.what;
    EXPECT_EQ(Rgb(image, 80, 60), kCell1) << c.what;
    ++id;
  }
  // A damaged file shows nothing either.
  ASSERT_EQ(Do(Sub(2)), 0);
  ASSERT_EQ(Do(SaveTo(2)), 0);
  // The slot was saved just before, so the only thing that can keep its thumbnail from showing is
  // the overwritten file.
  ASSERT_TRUE(files::AtomicWriteFile(folder.path() + "/Game.snp", std::vector<uint8_t>(60, 9)));
  TBitmap& image = Target(9, 160, 120);
  ASSERT_EQ(Do(Folio(9, 2)), 0);
  EXPECT_EQ(SlotByte(9), 255);
  EXPECT_EQ(Rgb(image, 80, 60), kCell1);
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(SnapshotCommandsTest, NumbersAndIdsThatNameNothingStopTheScript) {
  // The button and the part have different ids, so asking for part 1 fails although button 1
  // exists.
  Target(1, 160, 120);
  Target(2, 160, 120, true);
  struct Case {
    const char* what;
    Command command;
    const char* message;
  };
  const Case cases[] = {
      {"slot count", Folio(1, 4), save::kMsgNoSuchSlot},
      {"below -2", Folio(1, -3), save::kMsgNoSuchSlot},
      {"unknown button", Folio(7, 0), kMsgFolioNoButton},
      {"unknown part", Folio(1, 0, true), kMsgFolioNoPart},
      {"save to slot count", SaveTo(4), save::kMsgNoSuchSlot},
  };
  for (const Case& c : cases) {
    host.boxes.clear();
    EXPECT_EQ(Do(c.command), 3) << c.what;
    // Compares the whole list, so a second box would fail too.
    EXPECT_EQ(host.boxes, std::vector<std::string>{c.message}) << c.what;
  }
}

TEST_F(SnapshotCommandsTest, SnapshotsOffWithAThumbnailSideOfZero) {
  // The height stays 120: one side of zero is enough to turn snapshots off.
  config.thumbWidth = 0;
  Attach();
  Target(1, 160, 120);
  EXPECT_EQ(Do(Sub(0)), 0);
  EXPECT_EQ(snap.bitmap, nullptr);
  EXPECT_EQ(Do(Sub(2)), 0);
  EXPECT_FALSE(snap.taken);
  // Sub-ops 0 and 2 pass quietly, but saving and the folio stop the script. Button 1 exists and
  // slot 0 is in range, so neither can be the cause.
  for (const Command& c : {SaveTo(0), Folio(1, 0)}) {
    host.boxes.clear();
    EXPECT_EQ(Do(c), 3);
    EXPECT_EQ(host.boxes, std::vector<std::string>{save::kMsgSnapshotOff});
  }
}

TEST_F(SnapshotCommandsTest, TheFilterBitsApplyOnceWhateverShowsOrStoresTheCapture) {
  background = Solid(640, 480, 200, 40, 10);
  ASSERT_EQ(Do(Sub(0)), 0);
  ASSERT_EQ(Do(Sub(6, 1)), 0);  // grey
  ASSERT_EQ(Do(Sub(6, 3)), 0);  // changes nothing
  EXPECT_EQ(snap.filterFlags, kSnapshotGrey);
  ASSERT_EQ(Do(Sub(2)), 0);
  TBitmap& a = Target(1, 160, 120);
  TBitmap& b = Target(2, 160, 120);
  // Two buttons and then the save use one capture, so a filter run at each use would work on
  // pixels already filtered.
  ASSERT_EQ(Do(Folio(1, -2)), 0);
  ASSERT_EQ(Do(Folio(2, -2)), 0);
  ASSERT_EQ(Do(SaveTo(1)), 0);
  TBitmap& c = Target(3, 160, 120);
  ASSERT_EQ(Do(Folio(3, 1)), 0);
  // 83 is the mean of 200, 40 and 10, rounded down.
  for (TBitmap* image : {&a, &b, &c}) EXPECT_EQ(Rgb(*image, 80, 60), 0x535353u) << "grey (83, 83, 83), once";

  // A new capture is filtered anew; dropping it and the flags cleared leave
  // the next one as it is.
  ASSERT_EQ(Do(Sub(6, 2)), 0);
  // The tint joins the grey bit set earlier instead of replacing it.
  EXPECT_EQ(snap.filterFlags, kSnapshotGrey | kSnapshotTint);
  ASSERT_EQ(Do(Sub(2)), 0);
  ASSERT_EQ(Do(Folio(1, -2)), 0);
  EXPECT_EQ(Rgb(a, 80, 60), 0x524D45u) << "(82, 77, 69)";
  ASSERT_EQ(Do(Sub(3)), 0);
  EXPECT_FALSE(snap.taken);
  ASSERT_EQ(Do(Sub(6, 0)), 0);
  ASSERT_EQ(Do(Sub(2)), 0);
  ASSERT_EQ(Do(Folio(1, -2)), 0);
  // The background's own (200, 40, 10), with no filter left on it.
  EXPECT_EQ(Rgb(a, 80, 60), 0xC8280Au);
  // Off frees the thumbnail: nothing is captured any more.
  ASSERT_EQ(Do(Sub(1)), 0);
  EXPECT_EQ(snap.bitmap, nullptr);
  // Still succeeds after sub-op 1, unlike with a thumbnail side of zero, where the folio is an
  // error.
  ASSERT_EQ(Do(Folio(1, -2)), 0);
  EXPECT_EQ(Rgb(a, 80, 60), kCell1);
}

}  // namespace
}  // namespace zuk::testing
