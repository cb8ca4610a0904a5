#include "server/match_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "tests/temp_dir.h"

namespace {

using server::MatchEngine;
using server::MatchEvent;
using server::MatchPhase;
using server::MatchSettings;

MatchSettings Small(int players, int rounds) {
  MatchSettings m;
  m.enabled = true;
  m.players = players;
  m.rounds = rounds;
  m.handsPerRound = 2;
  m.handMs = 1000;
  m.signUpSeconds = 5;
  m.seed = 7;
  m.rewardSilver = {500, 200, 100};
  return m;
}

int Count(const std::vector<MatchEvent>& events, MatchEvent::Kind kind, int32_t user = 0) {
  return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const MatchEvent& e) {
    return e.kind == kind && (user == 0 || e.user == user);
  }));
}

// Ticks the match second by second to its end (bounded) and returns every event.
std::vector<MatchEvent> RunToEnd(MatchEngine& m, int64_t from) {
  std::vector<MatchEvent> all;
  for (int64_t t = from; t < from + 600000 && m.Phase() != MatchPhase::kOver; t += 1000) {
    auto e = m.Tick(t);
    all.insert(all.end(), e.begin(), e.end());
  }
  return all;
}

TEST(MatchEngine, SignUpCountsDownAndRobotsFillTheField) {
  MatchEngine m(Small(6, 2));
  EXPECT_EQ(m.MsToStart(0), -1);  // no countdown before the first sign-up
  ASSERT_TRUE(m.SignUp(1001, "甲", 1000));
  ASSERT_TRUE(m.SignUp(1002, "乙", 3000));
  EXPECT_EQ(m.MsToStart(3000), 3000);  // the first sign-up set the start
  m.Announce(3000);                    // a later log-in does not move it
  EXPECT_EQ(m.MsToStart(3000), 3000);
  EXPECT_TRUE(m.Tick(5999).empty());
  auto e = m.Tick(6000);
  EXPECT_EQ(m.Phase(), MatchPhase::kRunning);
  EXPECT_EQ(Count(e, MatchEvent::kBegin), 2);
  EXPECT_EQ(Count(e, MatchEvent::kTable), 2);  // robots get no events
  EXPECT_EQ(m.Ranking().size(), 6u);
  EXPECT_EQ(m.Tables(), 2);
  // The two players sit at different tables, each with two robots.
  EXPECT_NE(m.Find(1001)->table, m.Find(1002)->table);
  for (int t = 0; t < 2; ++t) EXPECT_EQ(m.TablePlayers(t).size(), 3u);
}

TEST(MatchEngine, SignUpAndWithdrawRules) {
  MatchEngine m(Small(3, 1));
  EXPECT_FALSE(m.Withdraw(1001));            // not signed up
  EXPECT_FALSE(m.SignUp(0, "x", 0));         // not a user
  ASSERT_TRUE(m.SignUp(1001, "甲", 0));
  EXPECT_FALSE(m.SignUp(1001, "甲", 0));     // twice
  EXPECT_TRUE(m.Withdraw(1001));
  EXPECT_EQ(m.MsToStart(0), 5000);  // the countdown goes on
  // Its end with nobody signed up starts no match: it counts down again.
  EXPECT_TRUE(m.Tick(5000).empty());
  EXPECT_EQ(m.Phase(), MatchPhase::kSignUp);
  EXPECT_EQ(m.MsToStart(5000), 5000);
  for (int32_t u : {1001, 1002, 1003}) ASSERT_TRUE(m.SignUp(u, "p", 100));
  EXPECT_FALSE(m.SignUp(1004, "p", 100));    // the field is full
  m.Tick(100000);
  EXPECT_EQ(m.Phase(), MatchPhase::kRunning);
  EXPECT_FALSE(m.SignUp(1005, "p", 100000));  // started
  EXPECT_FALSE(m.Withdraw(1001));             // a running match is left by giving up
}

TEST(MatchEngine, RoundsCutTheFieldToTheFinalTable) {
  struct Case {
    int players, rounds;
    std::vector<int> remaining;  // players still in at the start of each round
  };
  const Case cases[] = {{6, 2, {6, 3}}, {9, 3, {9, 6, 3}}, {9, 2, {9, 3}}, {3, 2, {3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.players) + " players, " + std::to_string(c.rounds) + " rounds");
    MatchEngine m(Small(c.players, c.rounds));
    ASSERT_TRUE(m.SignUp(1001, "甲", 0));
    std::vector<int> seen;
    int round = 0;
    for (int64_t t = 0; t < 600000 && m.Phase() != MatchPhase::kOver; t += 500) {
      m.Tick(t);
      if (m.Phase() == MatchPhase::kRunning && m.Round() != round) {
        round = m.Round();
        seen.push_back(m.Remaining());
      }
    }
    EXPECT_EQ(m.Phase(), MatchPhase::kOver);
    EXPECT_EQ(seen, c.remaining);
    // Final ranks cover 1..n once each unless scores tie.
    std::set<int32_t> ranks;
    for (const auto* p : m.Ranking()) {
      EXPECT_GE(p->finalRank, 1);
      EXPECT_LE(p->finalRank, c.players);
      ranks.insert(p->finalRank);
    }
    EXPECT_GE(ranks.size(), 1u);
  }
}

TEST(MatchEngine, ThePlayerHearsOfEachCutAndTheEnd) {
  MatchEngine m(Small(9, 3));
  ASSERT_TRUE(m.SignUp(1001, "甲", 0));
  auto all = RunToEnd(m, 0);
  const auto* me = m.Find(1001);
  ASSERT_NE(me, nullptr);
  // Exactly one final word: out after a round, or still in at the end.
  EXPECT_EQ(Count(all, MatchEvent::kEliminated, 1001) + Count(all, MatchEvent::kFinished, 1001), 1);
  EXPECT_EQ(Count(all, MatchEvent::kPromoted, 1001), me->In() ? 2 : me->outRound - 1);
  EXPECT_EQ(Count(all, MatchEvent::kTable, 1001), me->In() ? 3 : me->outRound);
  // The reward follows the final rank.
  const int32_t rewards[] = {500, 200, 100};
  EXPECT_EQ(me->reward, me->finalRank <= 3 ? rewards[me->finalRank - 1] : 0);
}

TEST(MatchEngine, TheSameSeedPlaysTheSameMatch) {
  auto run = [](uint32_t seed) {
    MatchSettings s = Small(9, 3);
    s.seed = seed;
    MatchEngine m(s);
    m.SignUp(1001, "甲", 0);
    m.SignUp(1002, "乙", 0);
    RunToEnd(m, 0);
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const auto* p : m.Ranking()) out.push_back({p->user, p->score});
    return out;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

TEST(MatchEngine, EqualScoresShareARankAndKeepTheSignUpOrder) {
  MatchEngine m(Small(6, 2));
  for (int32_t u : {1003, 1001, 1002}) ASSERT_TRUE(m.SignUp(u, "p", 0));
  m.Tick(5000);
  ASSERT_EQ(m.Phase(), MatchPhase::kRunning);
  // Before the first hand everybody has 0: all share rank 1, in sign-up order, robots last.
  auto r = m.Ranking();
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0]->user, 1003);
  EXPECT_EQ(r[1]->user, 1001);
  EXPECT_EQ(r[2]->user, 1002);
  EXPECT_TRUE(r[3]->robot);
  for (const auto* p : r) EXPECT_EQ(m.RankOf(p->user), 1);
  // After hands, a higher score ranks first and ranks count the players ahead.
  m.Tick(6000);
  r = m.Ranking();
  for (size_t i = 1; i < r.size(); ++i) {
    EXPECT_GE(r[i - 1]->score, r[i]->score);
    if (r[i - 1]->score == r[i]->score) {
      EXPECT_EQ(m.RankOf(r[i]->user), m.RankOf(r[i - 1]->user));
      EXPECT_LT(r[i - 1]->order, r[i]->order);
    } else {
      EXPECT_EQ(m.RankOf(r[i]->user), static_cast<int32_t>(i) + 1);
    }
  }
}

TEST(MatchEngine, GivingUpRanksBelowTheRoundAndTheMatchGoesOn) {
  MatchEngine m(Small(6, 2));
  ASSERT_TRUE(m.SignUp(1001, "甲", 0));
  ASSERT_TRUE(m.SignUp(1002, "乙", 0));
  std::vector<MatchEvent> events;
  EXPECT_FALSE(m.GiveUp(1001, &events));  // not running yet
  m.Tick(5000);
  ASSERT_TRUE(m.GiveUp(1001, &events));
  EXPECT_EQ(Count(events, MatchEvent::kEliminated, 1001), 1);
  EXPECT_FALSE(m.GiveUp(1001, &events));  // once
  EXPECT_EQ(m.Ranking().back()->user, 1001);
  EXPECT_EQ(m.Find(1001)->finalRank, 6);
  auto all = RunToEnd(m, 6000);
  EXPECT_EQ(m.Phase(), MatchPhase::kOver);
  EXPECT_EQ(Count(all, MatchEvent::kEliminated, 1001), 0);  // its word came already
  EXPECT_EQ(m.Find(1001)->finalRank, 6);
  EXPECT_EQ(m.Find(1001)->score, 0);  // its chair was played, its score stayed
}

TEST(MatchEngine, SettingsAreReadWithSafeDefaults) {
  qdzvtest::TempDir dir("qdzv_match_settings");
  dir.Put("good.ini",
          "[Match]\nEnabled=1\nName=周末赛\nPlayers=9\nRounds=3\nHandsPerRound=4\nHandMs=2500\n"
          "SignUpSeconds=0\nSeed=42\nSignUpAtLogon=1\nRewardSilver=900, 300,x,-5\n");
  dir.Put("bad.ini", "[Match]\nPlayers=7\nRounds=0\nHandMs=5\nSignUpSeconds=-1\n");
  std::vector<std::string> errors;
  MatchSettings g = server::LoadMatchSettings(dir.File("good.ini"), &errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(g.enabled);
  EXPECT_EQ(g.name, "周末赛");
  EXPECT_EQ(g.players, 9);
  EXPECT_EQ(g.rounds, 3);
  EXPECT_EQ(g.handsPerRound, 4);
  EXPECT_EQ(g.handMs, 2500);
  EXPECT_EQ(g.signUpSeconds, 0);
  EXPECT_EQ(g.seed, 42u);
  EXPECT_TRUE(g.signUpAtLogon);
  EXPECT_EQ(g.rewardSilver, (std::vector<int32_t>{900, 300, 0, 0}));
  MatchSettings b = server::LoadMatchSettings(dir.File("bad.ini"), &errors);
  EXPECT_EQ(errors.size(), 4u);
  EXPECT_FALSE(b.enabled);
  EXPECT_FALSE(b.signUpAtLogon);
  EXPECT_EQ(b.players, 6);
  EXPECT_EQ(b.rounds, 2);
  EXPECT_EQ(b.handMs, 4000);
  EXPECT_EQ(b.signUpSeconds, 20);
  // No file: no match.
  EXPECT_FALSE(server::LoadMatchSettings(dir.File("none.ini"), nullptr).enabled);
}

}  // namespace

namespace {

// Hands at tables: the clock plays none, each report adds its chairs' changes to the players
// still in, and the round ends only once every table has played its hands.
TEST(MatchEngine, HandsAtTablesEndTheRoundOnlyWhenEveryTableIsDone) {
  MatchEngine m(Small(6, 2));
  m.PlayHandsAtTables();
  ASSERT_TRUE(m.SignUp(1001, "甲", 0));
  m.Tick(5000);
  ASSERT_EQ(m.Phase(), MatchPhase::kRunning);
  EXPECT_TRUE(m.Tick(60000).empty());  // no hand is due by the clock
  const int mine = m.Find(1001)->table;
  const int other = 1 - mine;
  const int chair = m.Find(1001)->chair;
  std::array<int32_t, 3> change{};
  change[static_cast<size_t>(chair)] = 8;
  // Reports outside the round's tables or a running match change nothing.
  EXPECT_TRUE(m.HandPlayed(2, change, 61000).empty());
  EXPECT_TRUE(m.HandPlayed(-1, change, 61000).empty());
  for (int hand = 0; hand < 2; ++hand) {
    auto e = m.HandPlayed(mine, change, 61000);
    EXPECT_EQ(Count(e, MatchEvent::kRanking), 1);
  }
  EXPECT_EQ(m.Find(1001)->score, 16);
  // A third hand of the same table is past its round's hands.
  EXPECT_TRUE(m.HandPlayed(mine, change, 62000).empty());
  EXPECT_EQ(m.Find(1001)->score, 16);
  EXPECT_EQ(m.Round(), 1);
  EXPECT_EQ(m.HandsPlayed(), 0);
  m.HandPlayed(other, {}, 63000);
  EXPECT_EQ(m.Round(), 1);
  auto cut = m.HandPlayed(other, {}, 64000);
  EXPECT_EQ(m.Round(), 2);
  EXPECT_EQ(Count(cut, MatchEvent::kPromoted, 1001), 1);
  EXPECT_EQ(Count(cut, MatchEvent::kTable, 1001), 1);
  EXPECT_EQ(m.TableHands(0), 0);
}

// A player who gave up keeps its chair, but the hands played there change its score no more.
TEST(MatchEngine, HandsAtTablesLeaveTheScoreOfAPlayerWhoGaveUp) {
  MatchEngine m(Small(3, 1));
  m.PlayHandsAtTables();
  ASSERT_TRUE(m.SignUp(1001, "甲", 0));
  m.Tick(5000);
  ASSERT_TRUE(m.GiveUp(1001, nullptr));
  m.HandPlayed(0, {5, 5, 5}, 6000);
  EXPECT_EQ(m.Find(1001)->score, 0);
  for (const server::MatchPlayer* p : m.TablePlayers(0)) {
    if (p->user != 1001) {
      EXPECT_EQ(p->score, 5);
    }
  }
  m.HandPlayed(0, {}, 7000);
  EXPECT_EQ(m.Phase(), MatchPhase::kOver);
}

}  // namespace
