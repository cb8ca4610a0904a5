/*
 * Pins down the clock helpers: readings taken through a scoped manual clock, tick subtraction
 * across the 32-bit wrap, and conversion between dates and day counts from 1970-01-01.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(ManualClock, DrivesEveryReading) {
  plat::ManualClock clock(5000, 0, 8 * 3600);
  plat::ScopedClock scope(clock);
  EXPECT_EQ(plat::NowMs(), 5000u);
  clock.SetLocal(2026, 12, 31, 23, 59, 59, 500);
  plat::LocalTime lt = plat::LocalNow();
  EXPECT_EQ(lt.year, 2026);
  EXPECT_EQ(lt.month, 12);
  EXPECT_EQ(lt.day, 31);
  EXPECT_EQ(lt.hour, 23);
  EXPECT_EQ(lt.second, 59);
  EXPECT_EQ(lt.millisecond, 500);
  // Half a second carries 23:59:59.500 over into the new year. The tick count moves only by this
  // step, 5000 to 5500, as SetLocal left it alone.
  clock.Advance(500);
  lt = plat::LocalNow();
  EXPECT_EQ(lt.year, 2027);
  EXPECT_EQ(lt.month, 1);
  EXPECT_EQ(lt.day, 1);
  EXPECT_EQ(lt.hour, 0);
  EXPECT_EQ(lt.weekday, 5);  // 2027-01-01 is a Friday
  EXPECT_EQ(plat::NowMs(), 5500u);
}

TEST(Clock, TickDifferenceWrapsAround) {
  // 0xFFFFFFFB is 5 ticks before the wrap and 5 is 5 after it, hence 10.
  EXPECT_EQ(plat::TickDiff(5u, 0xFFFFFFFBu), 10u);
  EXPECT_EQ(plat::TickDiff(100u, 40u), 60u);
}

TEST(Clock, CivilDatesRoundTrip) {
  struct Case {
    int y, m, d;
    int64_t days;
  };
  const Case cases[] = {
      {1970, 1, 1, 0}, {2000, 3, 1, 11017}, {1969, 12, 31, -1}, {2024, 2, 29, 19782}};
  for (const auto& c : cases) {
    EXPECT_EQ(plat::DaysFromCivil(c.y, c.m, c.d), c.days);
    int y, m, d;
    plat::CivilFromDays(c.days, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
  }
}

}  // namespace
