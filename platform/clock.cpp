/*
 * Answers time queries through one replaceable Clock pointer, falling back to the system clock
 * when none is installed. The free functions derive ticks, seconds and local time from that
 * clock's readings, while ManualClock computes the same values from stored numbers under its own
 * mutex. Calendar conversion is plain integer arithmetic on day counts, with FloorDiv keeping it
 * right before 1970.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace plat {
namespace {

class RealClock : public Clock {
 public:
  // steady_clock, because system_clock can jump when the system time is set.
  uint64_t MonotonicMs() override {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  int64_t UnixTimeMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
  LocalTime ToLocal(int64_t unixSeconds) override {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalTime lt;
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    lt.weekday = tm.tm_wday;
    return lt;
  }
  uint64_t HighResCounter() override {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
  }
  uint64_t HighResFrequency() override { return 1'000'000'000ULL; }
};

std::atomic<Clock*> g_installed{nullptr};

// Rounds down where C++ division rounds toward zero: -1 / 1000 is 0, but the result here is -1.
// Times before 1970 need this.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

Clock& SystemClock() {
  static RealClock clock;
  return clock;
}

Clock& CurrentClock() {
  Clock* c = g_installed.load(std::memory_order_acquire);
  return c ? *c : SystemClock();
}

void InstallClock(Clock* clock) {
  // Release pairs with the acquire in CurrentClock, so a thread that sees the pointer also sees
  // the clock's finished construction.
  g_installed.store(clock, std::memory_order_release);
}

uint64_t NowMs() {
  return CurrentClock().MonotonicMs();
}
uint32_t TickCount() {
  // Wraps to 0 after 2^32 ms, about 49.7 days; TickDiff stays right across one wrap.
  return static_cast<uint32_t>(NowMs());
}
int64_t UnixTimeMs() {
  return CurrentClock().UnixTimeMs();
}
int64_t UnixTime() {
  return FloorDiv(UnixTimeMs(), 1000);
}
uint64_t HighResCounter() {
  return CurrentClock().HighResCounter();
}
uint64_t HighResFrequency() {
  return CurrentClock().HighResFrequency();
}

LocalTime LocalNow() {
  // One clock and one reading serve both parts, so seconds and milliseconds belong together. For
  // ms = -1 the second is -1 and the millisecond 999.
  Clock& c = CurrentClock();
  int64_t ms = c.UnixTimeMs();
  LocalTime lt = c.ToLocal(FloorDiv(ms, 1000));
  lt.millisecond = static_cast<int>(ms - FloorDiv(ms, 1000) * 1000);
  return lt;
}

// Counts years from March, so a leap day falls at the end of the year, and in eras of 400 years,
// or 146097 days. For 1970-01-01, y is 1969, era 4, yoe 369 and doy 306, so doe is 135080; 4 *
// 146097 + 135080 - 719468 = 0.
int64_t DaysFromCivil(int year, int month, int day) {
  int64_t y = year - (month <= 2 ? 1 : 0);
  int64_t era = FloorDiv(y, 400);
  int64_t yoe = y - era * 400;
  int64_t mp = (month + 9) % 12;
  int64_t doy = (153 * mp + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  days += 719468;
  int64_t era = FloorDiv(days, 146097);
  int64_t doe = days - era * 146097;
  // Takes out the leap days before dividing by 365. Day 0 gives doe 135080, so (135080 - 92 + 3 -
  // 0) / 365 = 369, and the steps below lead back to 1970-01-01.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

ManualClock::ManualClock(uint64_t startMs, int64_t unixMs, int utcOffsetSeconds)
    : monotonicMs_(startMs), unixMs_(unixMs), utcOffset_(utcOffsetSeconds) {}

void ManualClock::Advance(uint64_t ms) {
  std::lock_guard lock(mutex_);
  monotonicMs_ += ms;
  unixMs_ += static_cast<int64_t>(ms);
}

void ManualClock::SetUnixTimeMs(int64_t unixMs) {
  std::lock_guard lock(mutex_);
  // The monotonic time stays put, as it does when a real system's date is changed.
  unixMs_ = unixMs;
}

void ManualClock::SetLocal(int year, int month, int day, int hour, int minute, int second, int ms) {
  std::lock_guard lock(mutex_);
  int64_t localSeconds =
      DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  // With an offset of 28800, local 08:00 on 1970-01-01 is stored as 0. A later SetUtcOffset shifts
  // the local reading, not this value.
  unixMs_ = (localSeconds - utcOffset_) * 1000 + ms;
}

void ManualClock::SetUtcOffset(int seconds) {
  std::lock_guard lock(mutex_);
  utcOffset_ = seconds;
}

uint64_t ManualClock::MonotonicMs() {
  std::lock_guard lock(mutex_);
  return monotonicMs_;
}

int64_t ManualClock::UnixTimeMs() {
  std::lock_guard lock(mutex_);
  return unixMs_;
}

LocalTime ManualClock::ToLocal(int64_t unixSeconds) {
  int offset;
  {
    std::lock_guard lock(mutex_);
    offset = utcOffset_;
  }
  int64_t local = unixSeconds + offset;
  int64_t days = FloorDiv(local, 86400);
  int64_t rest = local - days * 86400;
  LocalTime lt;
  CivilFromDays(days, lt.year, lt.month, lt.day);
  lt.hour = static_cast<int>(rest / 3600);
  lt.minute = static_cast<int>(rest / 60 % 60);
  lt.second = static_cast<int>(rest % 60);
  // Adding 11 keeps the sum positive, since days % 7 can be as low as -6: day 0 gives 4, day -1
  // gives 3.
  lt.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  return lt;
}

uint64_t ManualClock::HighResCounter() {
  std::lock_guard lock(mutex_);
  // Microseconds, to match the frequency of 1'000'000.
  return monotonicMs_ * 1000;
}

}  // namespace plat
