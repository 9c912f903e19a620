/*
 * Checks tick arithmetic on a 32-bit counter that wraps, the fake clock that stands still until
 * moved, and the conversions between calendar time and day counts. The last test touches the real
 * clock, so it asserts only loose bounds.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace zuk::platform {
namespace {

TEST(Clock, TickComparisonsSurviveTheWrap) {
  struct Case {
    // diff is now minus deadline modulo 2^32, read as signed: 5 - 0xFFFFFFF0 wraps to 21. A
    // deadline counts as reached when diff is not negative.
    Tick now, deadline;
    bool reached;
    int32_t diff;
  } cases[] = {
      {100, 100, true, 0},
      {99, 100, false, -1},
      {5, 0xFFFFFFF0u, true, 21},          // deadline just before the wrap, now after it
      {0xFFFFFFF0u, 5, false, -21},        // deadline after the wrap
      {0x7FFFFFFFu, 0, true, 0x7FFFFFFF},  // the largest distance still seen as "later"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TickReached(c.now, c.deadline), c.reached) << c.now << " " << c.deadline;
    EXPECT_EQ(TickDiff(c.now, c.deadline), c.diff);
  }
}

TEST(Clock, FakeMovesOnlyWhenToldOrWhenAWaitAsks) {
  FakeClock clock(0xFFFFFFFFu - 9);
  EXPECT_EQ(clock.Now(), 0xFFFFFFF6u);
  EXPECT_EQ(clock.Now(), 0xFFFFFFF6u);  // reading does not move it
  // 0xFFFFFFF6 + 25 wraps to 15, so a plain now < deadline would be wrong here.
  const Tick deadline = clock.Now() + 25;  // beyond the wrap
  int spins = 0;
  // Ends only because each SpinPause moves the fake clock by 1 ms.
  while (!TickReached(clock.Now(), deadline)) {
    clock.SpinPause();
    ++spins;
  }
  EXPECT_EQ(spins, 25);
  EXPECT_EQ(clock.Now(), 15u);
  clock.Sleep(100);
  EXPECT_EQ(clock.Now(), 115u);
  clock.Advance(5);
  // 25 from the spins, 100 from Sleep and 5 from Advance.
  EXPECT_EQ(clock.advancedMs(), 130u);
}

TEST(Clock, LocalTimeMovesWithTheTickAcrossMidnight) {
  // The last field is the weekday, with Monday as 1. 59.500 s plus 1500 ms carries through every
  // field up to the year.
  FakeClock clock(0, LocalDateTime{2026, 12, 31, 23, 59, 59, 500, 4});
  const TimeStamp start = ToTimeStamp(clock.LocalNow());
  clock.Advance(1500);
  const LocalDateTime t = clock.LocalNow();
  EXPECT_EQ(t, (LocalDateTime{2027, 1, 1, 0, 0, 1, 0, 5}));  // a Friday
  const int64_t ms = ElapsedMs(start, ToTimeStamp(t));
  EXPECT_EQ(ms / 1000, 1);
  EXPECT_EQ(ms % 1000, 500);
}

TEST(Clock, CalendarRoundTripsAndKnownDays) {
  struct Case {
    LocalDateTime t;
    int32_t day;
  } cases[] = {
      {{1, 1, 1, 0, 0, 0, 0, 1}, 1},                 // day 1, a Monday
      {{1899, 12, 30, 0, 0, 0, 0, 6}, 693594},       // the start of the Windows date count
      {{2000, 2, 29, 12, 34, 56, 789, 2}, 730179},   // leap day
      {{2024, 3, 1, 0, 0, 0, 0, 5}, 738946},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToTimeStamp(c.t).day, c.day) << c.t.year;
    EXPECT_EQ(LocalFromMs(MsFromLocal(c.t)), c.t) << c.t.year;
  }
  // The end lies before the start here, and the result is clamped to 0.
  EXPECT_EQ(ElapsedMs(ToTimeStamp(cases[2].t), ToTimeStamp(cases[1].t)), 0);  // never negative
}

TEST(Clock, SystemClockRunsForward) {
  SystemClock clock;
  const Tick a = clock.Now();
  clock.Sleep(5);
  // One less than the sleep, since whole ticks can hide a part of a millisecond; no upper bound,
  // as a sleep may overrun.
  EXPECT_GE(TickDiff(clock.Now(), a), 4);
  const LocalDateTime t = clock.LocalNow();
  EXPECT_GE(t.year, 2020);
  EXPECT_LT(t.millisecond, 1000);
}

}  // namespace
}  // namespace zuk::platform
