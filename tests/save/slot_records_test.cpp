/*
 * Checks the play-time clock, which folds a 32-bit millisecond count into whole seconds, and the
 * per-slot tables, which must ignore bad slot numbers and cut long texts.
 */
#include <gtest/gtest.h>

#include "save/slot_records.h"

namespace zuk::save {
namespace {

TEST(PlayTimeClock, FoldingKeepsTheFractionOfASecond) {
  PlayTimeClock c;
  c.Reset(1000);
  c.Fold(3500);
  EXPECT_EQ(c.seconds, 2u);
  EXPECT_EQ(c.base, 3000u);  // 500 ms still pending
  c.Fold(4100);
  EXPECT_EQ(c.seconds, 3u);
  EXPECT_EQ(c.base, 4000u);

  // The 1 ms clock wraps; the difference still counts.
  c.Reset(0xFFFFFC18u);  // 1000 ms before the wrap
  // Unsigned subtraction gives 1500 - 0xFFFFFC18 = 2500 ms, so two seconds count; the base moves
  // on 2000 ms and itself wraps to 1000.
  c.Fold(1500);
  EXPECT_EQ(c.seconds, 2u);
  EXPECT_EQ(c.base, 1000u);
}

TEST(PlayTimeClock, RememberAndRestoreLeaveTheTimeBetweenUncounted) {
  PlayTimeClock c;
  c.Reset(0);
  c.Fold(10000);
  c.Remember();
  c.Fold(70000);
  EXPECT_EQ(c.seconds, 70u);
  // Seconds and base go back together, so the 60 s folded since Remember vanish.
  c.Restore();
  EXPECT_EQ(c.seconds, 10u);
  EXPECT_EQ(c.base, 10000u);
  c.StartFrom(500, 123);
  EXPECT_EQ(c.seconds, 500u);
  EXPECT_EQ(c.base, 123u);
}

TEST(SlotTables, OutOfRangeSlotsAreIgnoredAndTextsAreCut) {
  SlotTables t;
  t.Reset(3);
  t.StoreSlotPlayTime(3, 5);
  t.StoreSlotPlayTime(-1, 5);
  EXPECT_EQ(t.playTime(3), 0u);
  const char longText[] = "0123456789012345678901234567890123456789";
  t.StoreSlotText(1, longText, sizeof longText);
  EXPECT_EQ(t.text(1).size(), 31u);
  // The year is stored low byte first: 0x07EA is 2026.
  const uint8_t date[7] = {0xEA, 0x07, 12, 31, 23, 59, 58};
  t.StoreSlotDate(2, date);
  EXPECT_EQ(t.date(2), (SlotDate{2026, 12, 31, 23, 59, 58, 1}));
}

}  // namespace
}  // namespace zuk::save
