// Whole seeded hands played headless, checking after each hand that no card was played twice,
// that hands and bottom cards made up the deck, that scores sum to zero and no money was made.
#include <gtest/gtest.h>

#include "bench/table/flow_driver.h"
#include "model_fixture.h"

namespace {

struct SoakRun {
  flowdriver::Totals totals;
  std::vector<int32_t> history;
};

SoakRun Soak(int hands, const std::string& ini) {
  modeltest::SettingsFolder folder;
  folder.WriteIni(ini);
  plat::ManualClock clock{1000000};
  plat::ScopedClock cs(clock);
  SeededRandom random;
  ScopedRandomSource rs(random);
  flowdriver::Driver d(&clock);
  for (int i = 0; i < hands; ++i) {
    EXPECT_TRUE(d.PlayHand()) << d.Failure();
    if (!d.Failure().empty()) break;
  }
  SoakRun run{d.Stats(), {}};
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < LandlordTable::kHistoryHands; ++i)
      run.history.push_back(d.Table().History(c, i));
  }
  return run;
}

TEST(FlowSoak, TwoHundredSeededHands) {
  const SoakRun a = Soak(200, "");
  EXPECT_EQ(a.totals.hands, 200);
  EXPECT_GT(a.totals.plays, 200 * 10);
  EXPECT_GT(a.totals.passes, 0);
  EXPECT_GT(a.totals.bombs, 0);
  // The same seeds give the same game.
  const SoakRun b = Soak(200, "");
  EXPECT_EQ(a.totals.plays, b.totals.plays);
  EXPECT_EQ(a.totals.passes, b.totals.passes);
  EXPECT_EQ(a.history, b.history);
}

TEST(FlowSoak, WildcardAndConfiguredDealHands) {
  const SoakRun r =
      Soak(100,
           "[RazzMode]\n-1=1\n[MakeDeal]\n-1=1\n[MakeDealInfo]\nBeginMakeNum=8\n"
           "FirstChairHandCount=3\nFirstChairBombCount=1\nFirstChairBigCardsCount=3\n"
           "OtherChairHandCount=3\nOtherChairBombCount=1\nOtherChairBigCardsCount=3\n");
  EXPECT_EQ(r.totals.hands, 100);
}

}  // namespace
