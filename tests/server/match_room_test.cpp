#include "server/match_room.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "match_fixture.h"
#include "net/hall_records.h"

namespace {

using namespace servertest;
using namespace matchtest;
namespace mb = server::match_body;

TEST_F(MatchRoomTest, SignUpCountdownRoundsAndResult) {
  StartMatch(Settings());
  Answer logon;
  auto c = LoggedIn(kUser, &logon);
  ASSERT_EQ(logon.id, kReplyMatchCountdown);
  ASSERT_EQ(logon.body.size(), mb::kCountdownSize);
  EXPECT_EQ(W(logon.body, 0), kUser);
  const size_t status = mb::kCountdownPlayer / 4;
  EXPECT_EQ(W(logon.body, status + 2), mb::kStateSignUp);
  EXPECT_EQ(W(logon.body, status + 8), 5);  // the seconds before the start
  EXPECT_EQ(W(logon.body, status + 11), 0);

  ASSERT_TRUE(c->Request(kReqMatchSignUp, SignUpBody(kUser), false));
  auto signUp = PushesUntil(*c, kPushSignUpCount);
  ASSERT_EQ(signUp.size(), 2u);
  EXPECT_EQ(signUp[0].id, kPushSignUpOk);
  EXPECT_EQ(W(signUp[1].body, 2), 1);

  // The start: the begin, the first round's table with the own player on it, the ranking.
  auto begin = AdvanceUntil(*c, kPushMatchRanking);
  ASSERT_GE(begin.size(), 3u);
  EXPECT_EQ(begin[0].id, kPushMatchBegin);
  EXPECT_EQ(begin[1].id, kPushMatchTable);
  const auto& table = begin[1].body;
  ASSERT_EQ(table.size(), nbx::hall::TableHead::kSize + 3 * nbx::hall::StartupPlayerRecord::kSize);
  EXPECT_EQ(W(table, 0), kRoom);
  EXPECT_EQ(W(table, 3), 3);
  EXPECT_EQ(W(table, 34), 1);  // the round
  bool seated = false;
  for (size_t i = 0; i < 3; ++i)
    seated |= W(table, (nbx::hall::TableHead::kSize + nbx::hall::StartupPlayerRecord::kSize * i) /
                           4) == kUser;
  EXPECT_TRUE(seated);
  const auto& ranking = begin[2].body;
  ASSERT_EQ(ranking.size(), mb::kRankingHeader + 6 * mb::kRankingEntry);
  EXPECT_EQ(W(ranking, 1), 6);
  EXPECT_EQ(W(ranking, 3), 6);

  // The match plays on to the own end: over, then the result with the server's rank.
  auto rest = AdvanceUntil(*c, kPushMatchResult);
  const Answer* over = Last(rest, kPushMatchOver);
  const Answer* result = Last(rest, kPushMatchResult);
  ASSERT_NE(over, nullptr);
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->body.size(), mb::kResultSize);
  StopServer();
  const server::MatchPlayer* me = match_->Engine().Find(kUser);
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(W(result->body, 3), kUser);
  EXPECT_EQ(W(result->body, 5), me->finalRank);
  EXPECT_EQ(W(result->body, 8), me->reward);
  EXPECT_EQ(W(result->body, 4), me->In() ? mb::kResultFinished : mb::kResultEliminated);
  // A player who went on heard of it before the final table.
  if (me->In()) {
    EXPECT_NE(Last(rest, kPushPromotionInfo), nullptr);
  }
}

TEST_F(MatchRoomTest, LogonAnswersFollowTheMatch) {
  server::MatchSettings s = Settings();
  s.players = 3;
  s.rounds = 1;
  StartMatch(s);
  auto c = LoggedIn(kUser);
  ASSERT_TRUE(c->Request(kReqMatchSignUp, SignUpBody(kUser), false));
  PushesUntil(*c, kPushSignUpCount);
  AdvanceUntil(*c, kPushMatchTable);
  // A user who did not sign up finds the match started.
  Answer late;
  auto other = LoggedIn(kOther, &late);
  EXPECT_EQ(late.id, kReplyMatch210533);
  AdvanceUntil(*c, kPushMatchResult);
  // Once it is over, everybody hears so.
  Answer after;
  auto again = LoggedIn(kOther, &after);
  EXPECT_EQ(after.id, kReplyMatch210534);
}

TEST_F(MatchRoomTest, ALogonCanBeTheSignUp) {
  server::MatchSettings s = Settings();
  s.signUpAtLogon = true;
  StartMatch(s);
  Answer logon;
  auto c = LoggedIn(kUser, &logon);
  ASSERT_EQ(logon.id, kReplyMatchCountdown);
  EXPECT_EQ(W(logon.body, mb::kCountdownPlayer / 4 + 11), 1);  // counted in the answer
  auto pushes = PushesUntil(*c, kPushSignUpCount);
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushes[0].id, kPushSignUpOk);
  // Signing up again is refused; the match starts as usual.
  ASSERT_TRUE(c->Request(kReqMatchSignUp, SignUpBody(kUser), false));
  EXPECT_EQ(PushesUntil(*c, kPushSignUpFailed).size(), 1u);
  AdvanceUntil(*c, kPushMatchBegin);
}

TEST_F(MatchRoomTest, APlayerWhoDropsComesBackToItsTable) {
  StartMatch(Settings());
  auto c = LoggedIn(kUser);
  ASSERT_TRUE(c->Request(kReqMatchSignUp, SignUpBody(kUser), false));
  PushesUntil(*c, kPushSignUpCount);
  auto first = AdvanceUntil(*c, kPushMatchTable);
  c->Close();
  // A hand is played while it is away.
  Advance(1000);
  Answer back;
  std::unique_ptr<TestClient> again;
  again = LoggedIn(kUser, &back);
  ASSERT_EQ(back.id, kReplyMatchCountdown);
  EXPECT_EQ(W(back.body, mb::kCountdownPlayer / 4 + 2), mb::kStateRunning);
  auto pushes = PushesUntil(*again, kPushMatchRanking);
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushes[0].id, kPushMatchTable);
  // The same table as before, with the same players (their scores moved on).
  const auto& was = first.back().body;
  const auto& now = pushes[0].body;
  ASSERT_EQ(now.size(), was.size());
  EXPECT_TRUE(std::equal(now.begin(), now.begin() + nbx::hall::TableHead::kSize, was.begin()));
  for (size_t i = 0; i < 3; ++i) {
    size_t at = (nbx::hall::TableHead::kSize + nbx::hall::StartupPlayerRecord::kSize * i) / 4;
    EXPECT_EQ(W(now, at), W(was, at));
  }
  // The match goes on with it.
  auto rest = AdvanceUntil(*again, kPushMatchResult);
  EXPECT_NE(Last(rest, kPushMatchOver), nullptr);
}

TEST_F(MatchRoomTest, GivingUpEndsTheOwnMatchAndWithdrawingLeavesTheSignUp) {
  StartMatch(Settings());
  auto c = LoggedIn(kUser);
  // Withdrawing before signing up fails; after, it succeeds.
  ASSERT_TRUE(c->Request(kReqMatchGiveUp, SignUpBody(kUser), false));
  EXPECT_EQ(PushesUntil(*c, kPushWithdrawFailed).size(), 1u);
  ASSERT_TRUE(c->Request(kReqMatchSignUp, SignUpBody(kUser), false));
  PushesUntil(*c, kPushSignUpCount);
  ASSERT_TRUE(c->Request(kReqMatchGiveUp, SignUpBody(kUser), false));
  auto w = PushesUntil(*c, kPushSignUpCount);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].id, kPushWithdrawn);
  EXPECT_EQ(W(w[1].body, 2), 0);
  // Signed up again, started, then given up: over and result at once, state "gave up".
  ASSERT_TRUE(c->Request(kReqMatchSignUp, SignUpBody(kUser), false));
  PushesUntil(*c, kPushSignUpCount);
  AdvanceUntil(*c, kPushMatchTable);
  ASSERT_TRUE(c->Request(kReqMatchGiveUp, SignUpBody(kUser), false));
  auto g = PushesUntil(*c, kPushMatchResult);
  const Answer* result = Last(g, kPushMatchResult);
  ASSERT_NE(result, nullptr);
  ASSERT_NE(Last(g, kPushMatchOver), nullptr);
  EXPECT_EQ(W(result->body, 4), mb::kResultGaveUp);
  EXPECT_EQ(W(result->body, 5), 6);
  // Coming back, it is washed out.
  c->Close();
  Advance(20);
  Answer back;
  auto again = LoggedIn(kUser, &back);
  EXPECT_EQ(back.id, kReplyMatch210531);
}

TEST_F(MatchRoomTest, RequestsForAnotherUserAreRefused) {
  StartMatch(Settings());
  // Before a log-in the session has no user.
  TestClient anon;
  ASSERT_TRUE(anon.Connect(Port()));
  ASSERT_TRUE(anon.Request(kReqMatchSignUp, SignUpBody(kUser), false));
  EXPECT_EQ(PushesUntil(anon, kPushSignUpFailed).size(), 1u);
  auto c = LoggedIn(kUser);
  // A body naming another user, a short body, a second user on the same session.
  ASSERT_TRUE(c->Request(kReqMatchSignUp, SignUpBody(kOther), false));
  EXPECT_EQ(PushesUntil(*c, kPushSignUpFailed).size(), 1u);
  ASSERT_TRUE(c->Request(kReqMatchSignUp, std::vector<uint8_t>(8, 0), false));
  EXPECT_EQ(PushesUntil(*c, kPushSignUpFailed).size(), 1u);
  auto second = c->Request(kReqMatchLogon, Logon(kOther));
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->id, kReplyAuthFailed);
  auto shortLogon = c->Request(kReqMatchLogon, std::vector<uint8_t>(40, 0));
  ASSERT_TRUE(shortLogon.has_value());
  EXPECT_EQ(shortLogon->id, kReplyBadParameter);
  // Table moves in the match change no match score: the server keeps its own.
  ASSERT_TRUE(c->Request(kReqMatchSignUp, SignUpBody(kUser), false));
  PushesUntil(*c, kPushSignUpCount);
  AdvanceUntil(*c, kPushMatchTable);
  auto thrown = c->Request(kReqThrow, std::vector<uint8_t>(96, 0xFF));
  ASSERT_TRUE(thrown.has_value());
  EXPECT_NE(thrown->id, kReplyOk);
  StopServer();
  EXPECT_EQ(match_->Engine().Find(kUser)->score, 0);
  EXPECT_EQ(match_->Engine().SignedUp(), 1);
}

TEST_F(MatchRoomTest, AWaitingMatchClientIsNotClosedAsIdle) {
  server::MatchSettings s = Settings();
  s.signUpSeconds = 600;
  server::ServerConfig config;
  config.idleCloseSeconds = 5;
  StartMatch(s, true, config);
  auto c = LoggedIn(kUser);
  ASSERT_TRUE(c->Request(kReqMatchSignUp, SignUpBody(kUser), false));
  PushesUntil(*c, kPushSignUpCount);
  TestClient silent;
  ASSERT_TRUE(silent.Connect(Port()));
  for (int i = 0; i < 8; ++i) Advance(1000);
  EXPECT_TRUE(silent.WaitClosed());
  auto again = c->Request(kReqMatchLogon, Logon(kUser));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->id, kReplyMatchCountdown);
}

TEST_F(MatchRoomTest, ATableRoomRefusesMatchRequests) {
  StartMatch(Settings(), false);
  TestClient c;
  ASSERT_TRUE(c.Connect(Port()));
  auto logon = c.Request(kReqMatchLogon, Logon(kUser));
  ASSERT_TRUE(logon.has_value());
  EXPECT_EQ(logon->id, kReplyUnsupported);
  // The client sends these without waiting: the refusal is a notice-board push.
  for (auto [id, push] : {std::pair{kReqMatchSignUp, kPushSignUpFailed},
                          std::pair{kReqMatchGiveUp, kPushWithdrawFailed}}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(c.Request(id, SignUpBody(kUser), false));
    auto p = c.WaitPush();
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->id, push);
    ASSERT_GT(p->body.size(), 16u);
    EXPECT_NE(p->body[16], 0);  // a text the client shows instead of its own
  }
}

}  // namespace
