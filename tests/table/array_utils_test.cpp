/*
 * Checks the array helpers against small literal arrays, then the random draws, the elapsed-time
 * split and the name lookups. The random and time tests put a manual clock or a scripted generator
 * in place through scoped objects, so the replacement lasts for one test body and expected values
 * can be worked out by hand. Many cases pass zero, negative or too small counts, because the
 * helpers must give a defined answer there and leave memory past the count alone.
 */
#include "table/array_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/clock.h"

namespace {

TEST(ArrayUtils, FlagAndSumTests) {
  const std::vector<int> v = {0x6, 0x4006, 0x2};
  struct Row {
    const char* name;
    int got, want;
  };
  // The flag rows turn on whole-mask matches. Over the first two values 0x6 is fully present in
  // both 0x6 and 0x4006, while 0x4001 finds no match because 0x4006 holds just its 0x4000 part. A
  // count of -1 behaves as an empty array: "all" gives 1 and "any" gives 0.
  for (const Row& r : std::vector<Row>{
           {"sum", SumInts(v.data(), 3), 0x400E},
           {"sum of nothing", SumInts(v.data(), 0), 0},
           {"all have 0x2", AllHave2(v.data(), 3), 1},
           {"not all have 0x4", AllHave4(v.data(), 3), 0},
           {"not all have 0x4000", AllHave4000(v.data(), 3), 0},
           {"all bits of the flag", AllHaveFlag(v.data(), 2, 0x6), 1},
           {"all: empty array", AllHaveFlag(v.data(), -1, 0x8), 1},
           {"any has 0x4000", AnyHasFlag(v.data(), 3, 0x4000), 1},
           {"any needs every bit", AnyHasFlag(v.data(), 3, 0x4001), 0},
           {"any: empty array", AnyHasFlag(v.data(), 0, 0x2), 0},
       })
    EXPECT_EQ(r.got, r.want) << r.name;
}

TEST(ArrayUtils, CoverAndContains) {
  const int have[] = {0, 1, 2};
  const int need1[] = {5, 1, 3};
  const int need2[] = {5, 1, 0};
  EXPECT_EQ(CountsCover(have, need1, 3), 0);  // index 2 fails
  EXPECT_EQ(CountsCover(have, need2, 3), 1);  // index 0 is never compared
  // With a count of 1 only index 0 is left, and that one is skipped, so the answer is 1 even
  // though 0 is less than 5.
  EXPECT_EQ(CountsCover(have, need1, 1), 1);
  const int list[] = {-1, 4};
  EXPECT_EQ(ArrayContains(list, 2, -1), 0);
  EXPECT_EQ(ArrayContains(list, 2, 4), 1);
  // The 4 sits at index 1, outside a count of 1, so it must not be found.
  EXPECT_EQ(ArrayContains(list, 1, 4), 0);
  EXPECT_EQ(ArrayContains(list, 0, 4), 0);
}

TEST(ArrayUtils, FillMinusOneTouchesOnlyItsCount) {
  int v[4] = {1, 2, 3, 4};
  FillMinusOne(v, 3);
  EXPECT_EQ(v[2], -1);
  EXPECT_EQ(v[3], 4);
  // A negative count writes nothing.
  FillMinusOne(v, -2);
  EXPECT_EQ(v[3], 4);
}

TEST(ArrayUtils, PowersOfTwo) {
  struct Row {
    int k, power;
  };
  // Negative exponents give 1, and an exponent too large for a 32-bit int gives 0, as 40 does.
  for (const Row& r : std::vector<Row>{{0, 1}, {3, 8}, {-2, 1}, {30, 1 << 30}, {40, 0}})
    EXPECT_EQ(PowerOfTwo(r.k), r.power) << r.k;
  EXPECT_EQ(PowerOfTwo(2'000'000'000), 0);  // bounded work, no overflow
  // Here the power field holds the expected logarithm. 25 lies between 16 and 32, so it gives 4;
  // zero and negative input give 0.
  for (const Row& r :
       std::vector<Row>{{1, 0}, {25, 4}, {64, 6}, {0, 0}, {-8, 0}, {2, 1}, {0x7FFFFFFF, 30}})
    EXPECT_EQ(FloorLog2(r.k), r.power) << r.k;
}

// A generator that records its seeds and replays a fixed list of draws.
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<int> draws) : draws_(std::move(draws)) {}
  void Seed(uint32_t seed) override { seeds.push_back(seed); }
  // at() throws once the list is used up, so a draw the test did not plan for fails it.
  int Next() override { return draws_.at(next_++); }
  std::vector<uint32_t> seeds;
  int draws() const { return static_cast<int>(next_); }

 private:
  std::vector<int> draws_;
  size_t next_ = 0;
};

// Each draw seeds first, with the calendar milliseconds divided by 1000, hence three seeds for
// three draws. Both ends of a range count: 10 to 13 has four values, so 17 gives 17 % 4 + 10 = 11.
// Advancing 2000 ms moves the last seed from ...123 to ...125.
TEST(ArrayUtils, RandomDrawsReseedWithTheCalendarTime) {
  plat::ManualClock clock(1000, 1'700'000'123'000LL);
  plat::ScopedClock useClock(clock);
  ScriptedRandom source({17, 17, 9});
  ScopedRandomSource useSource(source);
  EXPECT_EQ(RandomBelow(5), 2);
  EXPECT_EQ(RandomInRange(10, 13), 17 % 4 + 10);
  clock.Advance(2000);
  EXPECT_EQ(RandomInRange(-3, 3), 9 % 7 - 3);
  EXPECT_EQ(source.seeds, (std::vector<uint32_t>{1'700'000'123, 1'700'000'123, 1'700'000'125}));
}

TEST(ArrayUtils, EmptyRandomRangesDrawNothing) {
  ScriptedRandom source({});
  ScopedRandomSource useSource(source);
  EXPECT_EQ(RandomBelow(0), 0);
  EXPECT_EQ(RandomBelow(-4), 0);
  EXPECT_EQ(RandomInRange(6, 6), 6);
  // An upper bound below the lower one returns the lower one, without seeding or drawing.
  EXPECT_EQ(RandomInRange(6, 5), 6);
  EXPECT_EQ(RandomInRange(6, -100), 6);
  EXPECT_EQ(source.draws(), 0);
  EXPECT_TRUE(source.seeds.empty());
}

TEST(ArrayUtils, WideRangeDoesNotOverflow) {
  ScriptedRandom source({5});
  ScopedRandomSource useSource(source);
  // The range holds 4,000,000,001 values, more than a signed 32-bit int can count, so the width
  // needs a wider or unsigned type.
  EXPECT_EQ(RandomInRange(-2'000'000'000, 2'000'000'000), -2'000'000'000 + 5);
}

TEST(ArrayUtils, LibraryGeneratorRepeatsWithinOneSecond) {
  plat::ManualClock clock(1000, 1'650'000'000'000LL);
  plat::ScopedClock useClock(clock);
  const int first = RandomBelow(1'000'000);
  // The clock starts on a whole second, so 999 ms later the seed is still the same and the draw
  // repeats.
  clock.Advance(999);
  EXPECT_EQ(RandomBelow(1'000'000), first);
  const int inRange = RandomInRange(1, 1'000'000);
  EXPECT_EQ(RandomInRange(1, 1'000'000), inRange);
}

TEST(ArrayUtils, ElapsedTimeInSecondsAndMinutes) {
  // The start is 4096 ms before the 32-bit wrap, so after 61,500 ms the tick count reads 57,404,
  // and only an unsigned subtraction yields the true span.
  plat::ManualClock clock(0xFFFFF000ULL);  // the tick count wraps during the test
  plat::ScopedClock useClock(clock);
  const uint32_t start = plat::TickCount();
  int seconds = -1, minutes = -1;
  clock.Advance(61'500);
  // 61 seconds exceed the limit of 60: the call still returns 1 but zeroes both outputs. With a
  // limit of 600 the same span reads as 61 seconds and 1 minute in total, not as a remainder.
  EXPECT_EQ(ElapsedTime(start, seconds, minutes, 60), 1);
  EXPECT_EQ(seconds, 0);
  EXPECT_EQ(minutes, 0);
  EXPECT_EQ(ElapsedTime(start, seconds, minutes, 600), 1);
  EXPECT_EQ(seconds, 61);
  EXPECT_EQ(minutes, 1);
  // A start of 0 counts as not started; otherwise 57 seconds would be reported here.
  EXPECT_EQ(ElapsedTime(0, seconds, minutes, 600), 0);
  EXPECT_EQ(seconds, 0);
  EXPECT_EQ(minutes, 0);
}

TEST(ArrayUtils, LookupNameCopiesOnlyKnownKeys) {
  NamesMap names;
  NameRecord rec{};
  std::memcpy(rec.name, "短工", sizeof "短工");
  names[3] = rec;
  NameRecord full{};
  std::memset(full.name, 'x', sizeof full.name);  // 32 bytes with no terminator
  names[4] = full;

  char out[40] = "untouched";
  LookupName(names, 7, out, sizeof out);
  EXPECT_STREQ(out, "untouched");
  LookupName(names, 3, out, sizeof out);
  EXPECT_STREQ(out, "短工");
  LookupName(names, 4, out, sizeof out);
  EXPECT_EQ(std::strlen(out), 32u);
  // Five bytes leave room for four characters and the terminator.
  char small[5];
  LookupName(names, 4, small, sizeof small);
  EXPECT_STREQ(small, "xxxx");
}

TEST(ArrayUtils, StaticVocabularies) {
  const auto& faces = ChatFaceCodes();
  ASSERT_EQ(faces.size(), 11u);
  EXPECT_EQ(faces[0], "#电话");
  // Together with the line above, this requires the compiler to encode the narrow literals as GBK.
  EXPECT_EQ(faces[0], "#\xB5\xE7\xBB\xB0");  // GBK bytes
  EXPECT_EQ(faces[2], "#beated");
  EXPECT_EQ(faces[10], "#sexy");
  EXPECT_EQ(ChatFaceCodeCopies(), faces);
  EXPECT_STREQ(RoleName(1), "地主");
  EXPECT_STREQ(RoleName(2), "\xC5\xA9\xC3\xF1");  // 农民 in GBK
  EXPECT_STREQ(RoleName(0), "其它");
  EXPECT_STREQ(RoleName(3), "");
}

}  // namespace
