/*
 * Turns calendar dates into day and millisecond counts and back, and supplies the real and the
 * fake clock. DaysFromCivil and CivilFromDays are inverses on which the other conversions build;
 * both start the year in March so that the leap day falls at its end. SystemClock takes ticks from
 * the steady clock and the date from the realtime clock, so setting the system time does not move
 * its ticks. FakeClock keeps its local time as a count and converts it at each reading.
 */
#include "platform/clock.h"

#include <sched.h>
#include <time.h>

#include <chrono>
#include <thread>

namespace zuk::platform {

namespace {

constexpr int64_t kMsPerDay = 86'400'000;

// Days from 0001-01-01 (day 0) to y-m-d in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February count as the end of the previous year: for 0001-01-01, y becomes 0 and
  // doy 306.
  y -= m <= 2;
  // Rounds down for negative years too, which keeps yoe in 0..399: y = -1 gives era -1 and yoe
  // 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // era * 146097 + doe counts from 0000-03-01; 0001-01-01 is day 306 of it.
  return era * 146097 + doe - 306;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 306;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing: the era's last day, doe 146096, gives 145999 / 365 =
  // 399, where a plain division would give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

}  // namespace

int64_t MsFromLocal(const LocalDateTime& t) {
  const int64_t days = DaysFromCivil(t.year, t.month, t.day);
  return days * kMsPerDay + ((t.hour * 60 + t.minute) * 60 + t.second) * 1000LL + t.millisecond;
}

LocalDateTime LocalFromMs(int64_t ms) {
  int64_t days = ms / kMsPerDay;
  int64_t rest = ms % kMsPerDay;
  // Division truncates toward zero, so a negative count borrows a day: ms = -1 becomes day -1 with
  // rest 86399999, which is 23:59:59.999.
  if (rest < 0) {
    rest += kMsPerDay;
    --days;
  }
  LocalDateTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  t.millisecond = static_cast<int>(rest % 1000);
  t.second = static_cast<int>(rest / 1000 % 60);
  t.minute = static_cast<int>(rest / 60'000 % 60);
  t.hour = static_cast<int>(rest / 3'600'000);
  // 0001-01-01 was a Monday.
  t.weekday = static_cast<int>(((days % 7) + 7 + 1) % 7);
  return t;
}

TimeStamp ToTimeStamp(const LocalDateTime& t) {
  TimeStamp s;
  s.day = static_cast<int32_t>(DaysFromCivil(t.year, t.month, t.day) + 1);
  s.msOfDay = ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
  return s;
}

int64_t ElapsedMs(const TimeStamp& since, const TimeStamp& now) {
  // The second part is negative across midnight: from 86399000 on one day to 1000 on the next is
  // 86400000 - 86398000 = 2000.
  const int64_t ms =
      (static_cast<int64_t>(now.day) - since.day) * kMsPerDay + (now.msOfDay - since.msOfDay);
  return ms < 0 ? 0 : ms;
}

SystemClock::SystemClock()
    : originNs_(std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count()) {}

Tick SystemClock::Now() {
  const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
  // Counted from the clock's creation (plus one so that 0, which the engine
  // uses as "not started", is not the first value); truncation gives the wrap.
  return static_cast<Tick>((ns - originNs_) / 1'000'000 + 1);
}

LocalDateTime SystemClock::LocalNow() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  localtime_r(&ts.tv_sec, &tm);
  LocalDateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  // A leap second shows as 59 so that the stamp stays inside its day.
  t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  t.millisecond = static_cast<int>(ts.tv_nsec / 1'000'000);
  t.weekday = tm.tm_wday;
  return t;
}

void SystemClock::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void SystemClock::SpinPause() { sched_yield(); }

FakeClock::FakeClock(Tick start, LocalDateTime local) : tick_(start), localMs_(MsFromLocal(local)) {}

void FakeClock::Advance(uint32_t ms) {
  tick_ += ms;
  // This count is 64 bits wide and runs on when the tick wraps.
  localMs_ += ms;
  advancedMs_ += ms;
}

}  // namespace zuk::platform
