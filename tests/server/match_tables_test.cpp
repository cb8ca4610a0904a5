// The match with its hands at real tables of the room: the deal, the server's moves for robots
// and silent chairs, and each hand's score changes as the match's standings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "match_fixture.h"
#include "net/game_records.h"
#include "net/hall_records.h"
#include "server/match_room.h"
#include "table/hand_records.h"

namespace {

using namespace servertest;
using namespace matchtest;
namespace mb = server::match_body;
namespace rec = nbx::rec;

// A clock step long enough for a silent chair's turn to run out, so that a hand takes a few
// dozen steps.
constexpr uint64_t kStepMs = 30000;

class MatchTablesTest : public MatchRoomTest {
 protected:
  void StartReal(server::MatchSettings m, server::ServerConfig config = {}) {
    config.robotDelayMs = 0;
    config.dealAnimMs = 0;
    config.redealDelayMs = 0;
    config.resultPauseMs = 1000;
    config.turnGraceMs = 0;
    config.seed = 7;
    m.signUpAtLogon = true;
    m.tableDelayMs = 500;
    StartMatch(m, true, config, /*realHands=*/true);
  }
  static server::MatchSettings Small(int players, int rounds, int hands) {
    server::MatchSettings m = Settings();
    m.players = players;
    m.rounds = rounds;
    m.handsPerRound = hands;
    return m;
  }
  // The user's chair in a table push (its records are by chair); -1 when it is not there.
  static int ChairIn(const Answer& table, int32_t user) {
    for (size_t i = 0; i < 3; ++i) {
      const size_t at =
          (nbx::hall::TableHead::kSize + nbx::hall::StartupPlayerRecord::kSize * i) / 4;
      if (at < table.body.size() / 4 && W(table.body, at) == user) return static_cast<int>(i);
    }
    return -1;
  }
  // The user's score in a ranking push.
  static int32_t ScoreIn(const Answer& ranking, int32_t user) {
    const size_t n = static_cast<size_t>(W(ranking.body, 1));
    for (size_t i = 0; i < n; ++i) {
      const size_t e = (mb::kRankingHeader + mb::kRankingEntry * i) / 4;
      if (W(ranking.body, e) == user) return W(ranking.body, e + 1);
    }
    return INT32_MIN;
  }
};

TEST_F(MatchTablesTest, EveryTablePlaysRealHandsAndTheirScoresAreTheStandings) {
  StartReal(Small(6, 2, 1));
  auto c = LoggedIn(kUser);
  auto pushes = AdvanceUntil(*c, kPushMatchResult, 400, kStepMs);
  ASSERT_NE(Last(pushes, kPushMatchResult), nullptr);

  // Each hand's score change for the user's chair is what the next ranking shows added.
  int chair = -1, results = 0, deals = 0;
  int32_t sum = 0;
  bool rankingDue = false;
  for (const Answer& p : pushes) {
    if (p.id == kPushMatchTable) {
      chair = ChairIn(p, kUser);
      ASSERT_GE(chair, 0);
      // The match's tables come after the room's own, which the room's entry reaches.
      EXPECT_GE(W(p.body, 2), 1);
    } else if (p.id == kPushDeal) {
      ++deals;
    } else if (p.id == kPushResult) {
      ASSERT_GE(chair, 0);
      ++results;
      sum += W(p.body, hr::kScoreChanges + static_cast<size_t>(chair));
      rankingDue = true;
    } else if (p.id == kPushMatchRanking && rankingDue) {
      EXPECT_EQ(ScoreIn(p, kUser), sum);
      rankingDue = false;
    }
  }
  EXPECT_GE(results, 1);
  EXPECT_GE(deals, results);
  StopServer();
  const server::MatchEngine& e = match_->Engine();
  EXPECT_EQ(e.Phase(), server::MatchPhase::kOver);
  EXPECT_EQ(e.Find(kUser)->score, sum);
  // A round the user was in is a result for it: one in the first round, one more when it went on.
  EXPECT_EQ(results, e.Find(kUser)->outRound == 1 ? 1 : 2);
  // Both first-round tables played, the one of robots alone too.
  EXPECT_GE(room_->HandsPlayed(1), 1);
  EXPECT_GE(room_->HandsPlayed(2), 1);
}

TEST_F(MatchTablesTest, TheOwnMovesPlayAtTheMatchTableAndADroppedPlayerTakesItsChairBack) {
  StartReal(Small(3, 1, 2));
  auto c = LoggedIn(kUser);
  auto first = AdvanceUntil(*c, kPushDeal, 20, 1000);
  const Answer* table = Last(first, kPushMatchTable);
  ASSERT_NE(table, nullptr);
  const int chair = ChairIn(*table, kUser);
  ASSERT_GE(chair, 0);
  // The table's own requests reach the match table; those about silver and tables are refused.
  auto change = c->Request(kReqChangeTable, Body(24, {}));
  ASSERT_TRUE(change.has_value());
  EXPECT_EQ(change->id, kReplyFailed);
  // Three points when the turn comes: the auction ends with the user as landlord.
  bool bid = false;
  std::vector<Answer> seen;
  for (int i = 0; i < 40 && !bid; ++i) {
    auto a = c->Request(kReqBid, Body(rec::bidReq::kBytes, {{rec::bidReq::kPoints, 3}}));
    ASSERT_TRUE(a.has_value());
    bid = a->id == kReplyOk;
    if (!bid) {
      Advance(1000);
      c->Pump();
    }
    while (auto p = c->TakePush()) seen.push_back(*p);
  }
  ASSERT_TRUE(bid);
  if (Last(seen, kPushLandlord) == nullptr) {
    auto more = PushesUntil(*c, kPushLandlord);
    seen.insert(seen.end(), more.begin(), more.end());
  }
  const Answer* landlord = Last(seen, kPushLandlord);
  ASSERT_NE(landlord, nullptr);
  EXPECT_EQ(W(landlord->body, rec::landlord::kLandlord), chair);

  // It drops: the server plays its chair; back, it learns its table and gets the next deal.
  c->Close();
  Advance(20);
  Answer back;
  auto again = LoggedIn(kUser, &back);
  ASSERT_EQ(back.id, kReplyMatchCountdown);
  auto rest = AdvanceUntil(*again, kPushDeal, 200, kStepMs);
  const Answer* retable = Last(rest, kPushMatchTable);
  ASSERT_NE(retable, nullptr);
  EXPECT_EQ(ChairIn(*retable, kUser), chair);
  const Answer* deal = Last(rest, kPushDeal);
  ASSERT_NE(deal, nullptr);
  EXPECT_EQ(W(deal->body, rec::deal::kHandNumber), 2);
  auto end = AdvanceUntil(*again, kPushMatchResult, 200, kStepMs);
  EXPECT_NE(Last(end, kPushResult), nullptr);
}

TEST_F(MatchTablesTest, AGiveUpLeavesTheChairToTheServerAndTheOthersPlayOn) {
  StartReal(Small(3, 1, 2));
  auto c = LoggedIn(kUser);
  auto other = LoggedIn(kOther);
  AdvanceUntil(*c, kPushDeal, 20, 1000);
  ASSERT_TRUE(c->Request(kReqMatchGiveUp, SignUpBody(kUser), false));
  auto gone = PushesUntil(*c, kPushMatchResult);
  ASSERT_NE(Last(gone, kPushMatchResult), nullptr);
  EXPECT_EQ(W(Last(gone, kPushMatchResult)->body, 4), mb::kResultGaveUp);
  // The other player's two hands are played out, the given-up chair by the server.
  auto rest = AdvanceUntil(*other, kPushMatchResult, 400, kStepMs);
  int results = 0;
  for (const Answer& p : rest) results += p.id == kPushResult ? 1 : 0;
  EXPECT_EQ(results, 2);
  StopServer();
  EXPECT_EQ(match_->Engine().Find(kUser)->score, 0);  // nothing after it gave up
  EXPECT_EQ(match_->Engine().Phase(), server::MatchPhase::kOver);
}

TEST_F(MatchTablesTest, AMatchLeavesThePlayersOwnSilverForTheRoomsTables) {
  const std::string users = (std::filesystem::temp_directory_path() /
                             ("match-users-" + std::to_string(::getpid())))
                                .string();
  std::ofstream(users) << "[User.10001]\nName=A\nSilver=5000\n"
                          "[User.10002]\nName=B\nSilver=7000\n";
  server::ServerConfig config;
  config.usersPath = users;
  StartReal(Small(3, 1, 1), config);
  auto c = LoggedIn(kUser);
  AdvanceUntil(*c, kPushMatchResult, 200, kStepMs);
  // After the match the user sits down at the room's own table with its silver from the file.
  TestClient other;
  ASSERT_TRUE(other.Connect(Port()));
  ASSERT_EQ(other.Request(kReqEnterGame, EnterBody(kOther, 1))->id, server::kReplyTableInfo);
  TestClient player;
  ASSERT_TRUE(player.Connect(Port()));
  ASSERT_EQ(player.Request(kReqEnterGame, EnterBody(kUser, 0))->id, server::kReplyTableInfo);
  std::optional<Answer> entered;
  for (int i = 0; i < 10; ++i) {
    entered = other.WaitPush();
    if (!entered) break;
    if (entered->id == kPushPlayerEnter && W(entered->body, rec::user::kUser) == kUser) break;
  }
  ASSERT_TRUE(entered.has_value());
  EXPECT_EQ(W(entered->body, rec::user::kSilver), 5000);
  std::filesystem::remove(users);
}

}  // namespace
