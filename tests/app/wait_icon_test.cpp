#include "app/wait_icon.h"

#include <gtest/gtest.h>

namespace zuk {
namespace {

TEST(WaitIcon, StepsThroughPairsAndRebasesAfterAStall) {
  TBitmap picture(60, 10, TPixelFormat::pf32bit);
  struct Case {
    int32_t cell;
    uint32_t start, now;
    int32_t next;
    uint32_t newStart;
  } cases[] = {
      {4, 1000, 1400, 0, 1400},     // 6 cells: 4 -> back to the first pair
      {5, 1000, 1400, 1, 1400},     // the hover half stays the hover half
      {0, 1000, 1399, -1, 1000},    // not yet due
      {2, 1000, 1600, 4, 1400},     // steady rhythm: start moves by one interval
      {2, 1000, 21000, 4, 21000},   // a 20-second stall restarts from now
  };
  for (const auto& c : cases) {
    ImageButton icon;
    icon.image = &picture;
    icon.cellCount = 6;
    icon.cell = c.cell;
    icon.startTime = c.start;
    EXPECT_EQ(StepWaitIcon(icon, c.now, 400, 400), c.next) << c.cell << " at " << c.now;
    EXPECT_EQ(icon.startTime, c.newStart) << c.cell << " at " << c.now;
  }
  ImageButton idle;
  idle.image = &picture;
  idle.cellCount = 6;
  EXPECT_EQ(StepWaitIcon(idle, 5000, 400, 400), -1);  // start 0: not animating
}

}  // namespace
}  // namespace zuk
