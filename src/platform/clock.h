// The engine's 1 ms clock and the local date and time. Every wait of the
// engine goes through a Clock so that tests can run on a fake one in which
// time moves only when the test or a wait moves it.
#pragma once

#include <cstdint>

namespace zuk::platform {

// Milliseconds of the 1 ms clock. 32 bits: it wraps after about 49.7 days,
// so compare ticks only through TickDiff and TickReached.
using Tick = uint32_t;

// Signed distance later - earlier, correct across a wrap as long as the two
// are less than 2^31 ms apart.
constexpr int32_t TickDiff(Tick later, Tick earlier) {
  return static_cast<int32_t>(later - earlier);
}
// True once `now` has reached or passed `deadline` (wrap-safe).
constexpr bool TickReached(Tick now, Tick deadline) { return TickDiff(now, deadline) >= 0; }

// Local calendar time.
struct LocalDateTime {
  int year = 2000;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int weekday = 6;  // 0 = Sunday .. 6 = Saturday
  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// A time stamp as the engine measures elapsed time with it: the day number
// (days since 0001-01-01, that day being 1) and the milliseconds of the day.
struct TimeStamp {
  int32_t day = 0;
  int32_t msOfDay = 0;
};
TimeStamp ToTimeStamp(const LocalDateTime& t);
// Milliseconds from `since` to `now`, never negative.
int64_t ElapsedMs(const TimeStamp& since, const TimeStamp& now);

// Local calendar time of a count of milliseconds since 0001-01-01 00:00 (a
// proleptic Gregorian count, as ToTimeStamp uses), and back.
LocalDateTime LocalFromMs(int64_t ms);
int64_t MsFromLocal(const LocalDateTime& t);

class Clock {
 public:
  virtual ~Clock() = default;
  // The current tick.
  virtual Tick Now() = 0;
  // The current local date and time.
  virtual LocalDateTime LocalNow() = 0;
  // Blocks for `ms` milliseconds (the fake clock moves by `ms` instead).
  virtual void Sleep(uint32_t ms) = 0;
  // One turn of a busy wait on the clock: gives up the processor briefly on
  // the real clock; moves the fake clock by its spin step (1 ms by default),
  // so loops that spin until a deadline end on the fake too.
  virtual void SpinPause() = 0;
};

// The real clock over std::chrono::steady_clock and localtime_r.
class SystemClock final : public Clock {
 public:
  SystemClock();
  Tick Now() override;
  LocalDateTime LocalNow() override;
  void Sleep(uint32_t ms) override;
  void SpinPause() override;

 private:
  int64_t originNs_;
};

// A clock for tests: the tick and the local time move together, only by
// Advance, Sleep and SpinPause.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(Tick start = 0, LocalDateTime local = {});
  Tick Now() override { return tick_; }
  LocalDateTime LocalNow() override { return LocalFromMs(localMs_); }
  void Sleep(uint32_t ms) override { Advance(ms); }
  void SpinPause() override { Advance(spinStep_); }

  void Advance(uint32_t ms);
  // Moves the tick (not the local time) to `t`; lets tests start near a wrap.
  void SetTick(Tick t) { tick_ = t; }
  void SetLocal(const LocalDateTime& t) { localMs_ = MsFromLocal(t); }
  void SetSpinStep(uint32_t ms) { spinStep_ = ms; }
  // Milliseconds moved in total since construction (SetTick not counted).
  uint64_t advancedMs() const { return advancedMs_; }

 private:
  Tick tick_;
  int64_t localMs_;
  uint32_t spinStep_ = 1;
  uint64_t advancedMs_ = 0;
};

}  // namespace zuk::platform
