// Clocks: a 64-bit monotonic millisecond clock, the 32-bit tick count with Windows-style
// wrap-around arithmetic, calendar and local time, and a high-resolution counter. Every reading
// goes through the installed clock, so tests install a ManualClock and drive time by hand.
#pragma once

#include <cstdint>
#include <mutex>

namespace plat {

// Broken-down local time. month is 1..12, weekday 0 (Sunday)..6.
struct LocalTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int weekday = 4;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; never goes backwards.
  virtual uint64_t MonotonicMs() = 0;
  // Milliseconds since 1970-01-01 00:00 UTC.
  virtual int64_t UnixTimeMs() = 0;
  // Local time of the given calendar time (seconds since 1970 UTC).
  virtual LocalTime ToLocal(int64_t unixSeconds) = 0;
  // A high-resolution counter and its ticks per second.
  virtual uint64_t HighResCounter() = 0;
  virtual uint64_t HighResFrequency() = 0;
};

// The clock of the real system.
Clock& SystemClock();

// The installed clock (the system clock unless a test installed another).
Clock& CurrentClock();
// Installs a clock; nullptr goes back to the system clock. The caller keeps ownership and must
// keep it alive until it is uninstalled.
void InstallClock(Clock* clock);

uint64_t NowMs();      // CurrentClock().MonotonicMs()
uint32_t TickCount();  // the low 32 bits of NowMs(), for code that keeps tick arithmetic
int64_t UnixTime();    // seconds since 1970 UTC
int64_t UnixTimeMs();  // milliseconds since 1970 UTC
LocalTime LocalNow();  // local time now, milliseconds included
uint64_t HighResCounter();
uint64_t HighResFrequency();

// Unsigned tick difference with wrap-around: later - earlier as a 32-bit count.
inline uint32_t TickDiff(uint32_t later, uint32_t earlier) {
  return later - earlier;
}

// A clock that moves only when told. Local time is calendar time plus a fixed UTC offset.
class ManualClock : public Clock {
 public:
  explicit ManualClock(uint64_t startMs = 1000, int64_t unixMs = 1'700'000'000'000LL,
                       int utcOffsetSeconds = 0);
  void Advance(uint64_t ms);
  void SetUnixTimeMs(int64_t unixMs);
  // Sets the calendar time so that local time is the given moment.
  void SetLocal(int year, int month, int day, int hour, int minute, int second, int ms = 0);
  void SetUtcOffset(int seconds);

  uint64_t MonotonicMs() override;
  int64_t UnixTimeMs() override;
  LocalTime ToLocal(int64_t unixSeconds) override;
  uint64_t HighResCounter() override;
  uint64_t HighResFrequency() override { return 1'000'000; }

 private:
  std::mutex mutex_;
  uint64_t monotonicMs_;
  int64_t unixMs_;
  int utcOffset_;
};

// Installs a clock for the lifetime of a scope (tests).
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock) { InstallClock(&clock); }
  ~ScopedClock() { InstallClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);

}  // namespace plat
