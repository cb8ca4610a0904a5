// What the room keeps of its users: the accounts of users who left and hold nothing are
// dropped, their number is capped with a clear refusal, and a dropped player's seat is taken
// back only by the client the hall started for it (the seat secret).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "net/game_records.h"
#include "net/user_directory.h"
#include "platform/ini.h"
#include "server/room_requests.h"
#include "rules_fixture.h"
#include "server/game_bodies.h"
#include "server_fixture.h"

namespace {

using namespace nbx::ids;
using servertest::Answer;
using servertest::Body;
using servertest::EnterBody;
using servertest::TestClient;

// The 244-byte entry, whose own record carries the seat secret.
std::vector<uint8_t> EnterWithRecord(int32_t user, int32_t chair, int32_t secret) {
  namespace enter = nbx::rec::enter;
  return Body(enter::kBytesWithUser, {{enter::kUser, user},
                                      {enter::kRoom, servertest::kRoom},
                                      {enter::kChair, chair},
                                      {enter::kBytes / 4, user},  // the own record: its user id
                                      {enter::kSeatSecret, secret}});
}

std::vector<uint8_t> LeaveBody(int32_t user) { return Body(96, {{0, user}, {7, user}}); }

class Accounts : public rulestest::RulesFixture {};

// 100,000 users enter one after the other on one connection and leave again: the room holds no
// account of any of them afterwards (before, one per id stayed for the server's life).
TEST_F(Accounts, UsersWhoLeftAndHoldNothingAreDropped) {
  server::ServerConfig cfg;
  cfg.robots = false;
  cfg.maxRequestsPerSecond = 0;
  Start(cfg);
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  constexpr int kUsers = 100000;
  constexpr int kBatch = 1000;
  for (int first = 0; first < kUsers; first += kBatch) {
    std::vector<uint8_t> bytes;
    for (int i = first; i < first + kBatch; ++i) {
      const int32_t user = 100000 + i;
      for (const auto& f : {c.Frames(kReqEnterGame, EnterBody(user, i % 3), false),
                            c.Frames(kReqLeaveGame, LeaveBody(user), false)})
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(c.SendRaw(bytes.data(), bytes.size()));
    // One answered request per batch: the server has handled the batch before the next. The
    // wait is generous, since a sanitizer build on a busy machine takes seconds for a batch.
    ASSERT_TRUE(c.Request(kReqVersionCheck, {}, true, 60000).has_value()) << "batch from " << first;
  }
  // The last user is really served: it enters and is answered.
  auto a = c.Request(kReqEnterGame, EnterBody(99999, 0));
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->id, server::kReplyTableInfo);
  StopServer();
  EXPECT_EQ(room_->AccountCount(), 1u) << "only the user still seated";
}

// Beyond MaxAccounts distinct users in the room, a new one is refused with a text (reply
// 60031); once one of them leaves, there is room again.
TEST_F(Accounts, NewUsersBeyondTheCapAreRefusedWithAText) {
  server::ServerConfig cfg;
  cfg.robots = false;
  cfg.maxAccounts = 2;
  Start(cfg);
  TestClient a, b, c;
  ASSERT_TRUE(a.Connect(server_->Port()));
  ASSERT_TRUE(b.Connect(server_->Port()));
  ASSERT_TRUE(c.Connect(server_->Port()));
  ASSERT_EQ(a.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyTableInfo);
  ASSERT_EQ(b.Request(kReqEnterGame, EnterBody(5002, 1))->id, server::kReplyTableInfo);
  auto refused = c.Request(kReqEnterGame, EnterBody(5003, 2));
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->id, kReplyErrorText);
  ASSERT_GT(refused->body.size(), 1u);
  EXPECT_EQ(refused->body.back(), 0) << "a NUL-terminated text";
  ASSERT_EQ(a.Request(kReqLeaveGame, LeaveBody(5001))->id, kReplyOk);
  EXPECT_EQ(c.Request(kReqEnterGame, EnterBody(5003, 2))->id, server::kReplyTableInfo);
}

// A user who leaves holding what the file does not (a changed safe box, the silver it left
// with, today's grants) keeps its account, unless Persist writes it to the file first.
TEST_F(Accounts, WhatALeaverHoldsIsWrittenFirstWithPersist) {
  for (bool persist : {false, true}) {
    SCOPED_TRACE(persist ? "persist" : "no persist");
    const std::string path = PathIn(persist ? "persist.ini" : "keep.ini");
    WriteFile(persist ? "persist.ini" : "keep.ini",
              "[User.5001]\nName=A\nSilver=1000\nSafeBox=500\n[User.5002]\nName=B\n");
    server::RoomAccounts accounts(path, 100, persist);
    auto& a = accounts.Of(5001);
    EXPECT_EQ(a.safeBox, 500);
    a.safeBox = 400;
    a.carried = 1100;
    accounts.CountGrant(5001);
    accounts.Of(5002).carried = 0;  // left with what the file says (no Silver: 0)
    accounts.Release(5002);
    EXPECT_EQ(accounts.Count(), 1u) << "5002 held nothing";
    accounts.Release(5001);
    const std::string s = "User.5001";
    if (persist) {
      EXPECT_EQ(accounts.Count(), 0u);
      EXPECT_EQ(plat::GetIniInt(s, "SafeBox", 0, path), 400);
      EXPECT_EQ(plat::GetIniInt(s, "Silver", 0, path), 1100);
      EXPECT_EQ(plat::GetIniInt(s, "WelfareGrants", 0, path), 1);
      // Loaded again, the account is what was dropped.
      server::RoomAccounts again(path, 100, persist);
      EXPECT_EQ(again.Of(5001).safeBox, 400);
      EXPECT_EQ(again.Of(5001).grants, 1);
    } else {
      EXPECT_EQ(accounts.Count(), 1u);
      EXPECT_EQ(accounts.Of(5001).safeBox, 400);
      EXPECT_EQ(plat::GetIniInt(s, "SafeBox", 0, path), 500) << "the file is left alone";
    }
  }
}

class SeatSecret : public rulestest::RulesFixture {
 protected:
  void StartWithUsers(const std::string& users) {
    WriteFile("users.ini", users);
    server::ServerConfig cfg;
    cfg.usersPath = PathIn("users.ini");
    Start(cfg);
  }
  // Enters chair 0 and starts a hand with the robots; true once the deal came.
  bool SeatAndDeal(TestClient& c, const std::vector<uint8_t>& enter) {
    auto a = c.Request(kReqEnterGame, enter);
    if (!a || a->id != server::kReplyTableInfo) return false;
    c.Request(kReqStart, Body(32, {{0, 5001}}), false);
    return SkipTo(c, kPushDeal).has_value();
  }
};

// A player whose connection dropped during a hand: the seat goes back only to an entry with the
// secret the hall wrote for this launch; a missing or wrong secret is refused, and refused
// connections change nothing.
TEST_F(SeatSecret, ADroppedSeatIsTakenBackOnlyWithTheSecret) {
  StartWithUsers("[User.5001]\nName=A\nSilver=1000\nSeatSecret=-20517\n");
  // Without the secret the first entry is refused too: the seat was never its own.
  TestClient stranger;
  ASSERT_TRUE(stranger.Connect(server_->Port()));
  EXPECT_EQ(stranger.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyAuthFailed);

  TestClient owner;
  ASSERT_TRUE(owner.Connect(server_->Port()));
  ASSERT_TRUE(SeatAndDeal(owner, EnterWithRecord(5001, 0, -20517)));
  owner.Close();

  struct Case {
    const char* what;
    std::vector<uint8_t> body;
    uint32_t answer;
  };
  const Case cases[] = {
      {"no record, so no secret", EnterBody(5001, 0), server::kReplyAuthFailed},
      {"a zero secret", EnterWithRecord(5001, 0, 0), server::kReplyAuthFailed},
      {"a wrong secret", EnterWithRecord(5001, 0, 20517), server::kReplyAuthFailed},
      {"as a looker-on without it",
       [] {
         auto b = EnterBody(5001, 0);
         NbxStore32(b.data() + 56, 1);
         return b;
       }(),
       server::kReplyAuthFailed},
      {"the right secret", EnterWithRecord(5001, 0, -20517), server::kReplyChairView},
  };
  for (const Case& k : cases) {
    TestClient c;
    ASSERT_TRUE(c.Connect(server_->Port())) << k.what;
    std::optional<Answer> a;
    for (int i = 0; i < 50; ++i) {  // the server sees the drop on its next loop turn
      a = c.Request(kReqEnterGame, k.body);
      if (!a || a->id != server::kReplyExists) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(a.has_value()) << k.what;
    EXPECT_EQ(a->id, k.answer) << k.what;
  }
}

// The hall writes a new secret for each launch: the one before no longer opens the seat. A user
// the file gives no secret is checked by its id alone, as a bare server checks nothing.
TEST_F(SeatSecret, ANewLaunchsSecretReplacesTheOldOneAndNoSecretMeansTheIdAlone) {
  StartWithUsers("[User.5001]\nName=A\nSeatSecret=11\n[User.5002]\nName=B\n");
  TestClient first;
  ASSERT_TRUE(first.Connect(server_->Port()));
  ASSERT_TRUE(SeatAndDeal(first, EnterWithRecord(5001, 0, 11)));
  first.Close();
  ASSERT_TRUE(nbx::WriteSeatSecret(PathIn("users.ini"), 5001, 12));
  auto again = [&](int32_t secret) {
    TestClient c;
    EXPECT_TRUE(c.Connect(server_->Port()));
    std::optional<Answer> r;
    for (int i = 0; i < 50; ++i) {
      r = c.Request(kReqEnterGame, EnterWithRecord(5001, 0, secret));
      if (!r || r->id != server::kReplyExists) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return r ? r->id : 0u;
  };
  EXPECT_EQ(again(11), server::kReplyAuthFailed) << "the old launch's secret";
  EXPECT_EQ(again(12), server::kReplyChairView) << "the new one";

  TestClient b;
  ASSERT_TRUE(b.Connect(server_->Port()));
  EXPECT_EQ(b.Request(kReqEnterGame, EnterBody(5002, 1))->id, server::kReplyEnterWait)
      << "no secret for 5002: only the id is checked (and a hand runs)";
}

}  // namespace
