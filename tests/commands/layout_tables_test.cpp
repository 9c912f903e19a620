// The layout object tables: lookups, the creation rule, deletion, and the
// layer mark of event handlers.
#include <gtest/gtest.h>

#include "commands/layout_tables.h"

namespace zuk {
namespace {

TEST(LayoutTables, LookupsAndCreationRule) {
  LayoutObjectTables t;
  // Ids step by ten so that an id can't be mistaken for an index: caption 470 sits at index 47,
  // which is what FindCaption returns.
  for (int id = 0; id < kLayoutCaptionLimit; ++id) ASSERT_NE(t.CreateCaption(id * 10), nullptr) << id;
  EXPECT_EQ(t.CreateCaption(5), nullptr);  // the 49th
  t.captions()[3].text = "old";
  // Id 30 lives in slot 3. Creating it again needs no free slot, so it succeeds at the limit of
  // 48, but the slot is cleared, and a text set earlier is lost.
  LayoutCaption* again = t.CreateCaption(30);  // replacing on a full table
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again, &t.captions()[3]);
  EXPECT_TRUE(again->text.empty());
  EXPECT_EQ(t.captions().size(), 48u);
  EXPECT_EQ(t.FindCaption(0), 0);
  EXPECT_EQ(t.FindCaption(470), 47);
  EXPECT_EQ(t.FindCaption(-1), -1);
  EXPECT_EQ(t.FindCaption(31001), -1);
  EXPECT_EQ(t.FindButton(0), -1);
  EXPECT_EQ(t.CreateButton(31001), nullptr);
  EXPECT_NE(t.CreateButton(31000), nullptr);
  EXPECT_TRUE(t.objectLayerFilled);
}

TEST(LayoutTables, DeletingTheLastObjectEmptiesEverything) {
  LayoutObjectTables t;
  // The mark is taken while the tables are still empty, so the last check can show that deleting
  // the final object also resets the layer level.
  t.Mark();
  ASSERT_NE(t.CreatePart(7), nullptr);
  t.objectLayerVisible = true;
  // The third argument chooses between one object (true) and the whole type (false); with false
  // the id isn't used to pick an object.
  t.DeleteLayoutObjects(kLayoutButtonsToo, 0, false);  // all of type 4: nothing
  EXPECT_EQ(t.parts().size(), 1u);
  t.DeleteLayoutObjects(kLayoutParts, 8, true);  // not in use
  EXPECT_EQ(t.parts().size(), 1u);
  t.DeleteLayoutObjects(kLayoutParts, 7, true);
  EXPECT_TRUE(t.Empty());
  EXPECT_FALSE(t.objectLayerVisible);
  EXPECT_FALSE(t.objectLayerFilled);
  EXPECT_EQ(t.mark().layerLevel, 0);
}

TEST(LayoutTables, HandlerObjectsGoAndSceneButtonsComeBack) {
  LayoutObjectTables t;
  for (int id : {1, 2, 3}) {
    LayoutButton* b = t.CreateButton(id);
    b->enabled = id != 2;  // button 2 was disabled by the scene
  }
  // Starting a handler disables the three scene buttons and parks their flags, so button 2 can
  // come back disabled while 3 comes back enabled.
  t.LayoutLayerCommand(0);  // a handler starts
  EXPECT_EQ(t.CountActiveButtons(), 0);
  for (const LayoutButton& b : t.buttons()) EXPECT_FALSE(b.enabled);
  t.CreateButton(10)->enabled = 1;
  t.CreateButton(11)->enabled = 1;
  t.CreateCaption(5)->binding = 0x14;  // kind 4, slot 1
  t.RebuildCaptionBindings();
  // An index, not an id: the buttons are now 1, 2, 3, 10, 11, so 4 means button 11. Deleting index
  // 0 shifts it to 3, and the marked count of scene buttons falls from 3 to 2.
  t.hoverButton = 4;
  // The handler deletes scene button 1: the parked flags of 2 and 3 move.
  t.DeleteLayoutObjects(kLayoutButtons, 1, true);
  EXPECT_EQ(t.hoverButton, 3);
  EXPECT_EQ(t.mark().markCounts[1], 2);
  bool kind4 = true;
  // The flag starts out true, so finding it false proves the callback ran when the handler's
  // caption was removed.
  t.onKind4Binding = [&](bool bound) { kind4 = bound; };
  t.LayoutLayerCommand(1);  // it returns
  ASSERT_EQ(t.buttons().size(), 2u);
  EXPECT_EQ(t.buttons()[0].id, 2);
  EXPECT_FALSE(t.buttons()[0].enabled);
  EXPECT_TRUE(t.buttons()[1].enabled);
  EXPECT_TRUE(t.captions().empty());
  EXPECT_FALSE(kind4);
  EXPECT_EQ(t.BoundCaption(4, 1), -1);
  EXPECT_EQ(t.mark().layerLevel, 0);
  t.LayoutLayerCommand(1);  // no mark: nothing
  EXPECT_EQ(t.buttons().size(), 2u);
}

TEST(LayoutTables, DeleteAllOfAType) {
  LayoutObjectTables t;
  t.CreateButton(1);
  t.CreateFillArea(2);
  t.SetBackground(std::make_unique<TBitmap>(4, 4, TPixelFormat::pf32bit));
  t.rightClickButton = 1;
  t.DeleteLayoutObjects(kLayoutButtons, 0, false);
  EXPECT_TRUE(t.buttons().empty());
  EXPECT_EQ(t.rightClickButton, -1);
  EXPECT_EQ(t.fills().size(), 1u);
  // Command 2 turns auto-show off here, so that deleting all types can be seen to turn it on
  // again.
  t.LayoutLayerCommand(2);
  EXPECT_FALSE(t.objectLayerAutoShow);
  t.DeleteLayoutObjects(kLayoutAll, 0, false);
  EXPECT_TRUE(t.Empty());
  EXPECT_TRUE(t.objectLayerAutoShow);
}

TEST(LayoutTables, ObjectPicturesGoToExistingObjectsOnly) {
  LayoutObjectTables t;
  t.CreatePart(3);
  // Picture numbers from 11000 address parts by position, not id: 11000 reaches parts()[0], whose
  // id is 3, and 11001 is refused since there is no second part.
  EXPECT_TRUE(t.AcceptPicture(11000, std::make_unique<TBitmap>(2, 2, TPixelFormat::pf32bit), nullptr));
  EXPECT_NE(t.parts()[0].image, nullptr);
  EXPECT_FALSE(t.AcceptPicture(11001, std::make_unique<TBitmap>(2, 2, TPixelFormat::pf32bit), nullptr));
  EXPECT_FALSE(t.AcceptPicture(12000, std::make_unique<TBitmap>(2, 2, TPixelFormat::pf32bit), nullptr));
  EXPECT_TRUE(t.AcceptPicture(10005, std::make_unique<TBitmap>(2, 2, TPixelFormat::pf32bit), nullptr));
  EXPECT_TRUE(t.hasBackground());
}

}  // namespace
}  // namespace zuk
