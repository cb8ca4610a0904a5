// The match room's fixture: a server with a table room and a match room on a manual clock, the
// match's request bodies, and waits for pushes that advance the clock (each bounded).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/hall_records.h"
#include "server/match_room.h"
#include "server_fixture.h"

namespace matchtest {

using namespace servertest;
namespace mb = server::match_body;

constexpr int32_t kUser = 10001;
constexpr int32_t kOther = 10002;

// The 176-byte log-in record and the 56-byte sign-up and give-up bodies.
inline std::vector<uint8_t> Logon(int32_t user) {
  std::vector<uint8_t> b(176, 0);
  NbxStore32(b.data(), static_cast<uint32_t>(user));
  NbxStore32(b.data() + 8, 53);
  NbxStore32(b.data() + 16, kRoom);
  return b;
}
inline std::vector<uint8_t> SignUpBody(int32_t user) {
  std::vector<uint8_t> b(56, 0);
  NbxStore32(b.data(), static_cast<uint32_t>(user));
  NbxStore32(b.data() + 4, 53);
  NbxStore32(b.data() + 8, kRoom);
  return b;
}

class MatchRoomTest : public RoomServerFixture {
 protected:
  // `realHands`: the match plays its hands at tables of the room (robots without think time).
  void StartMatch(server::MatchSettings settings, bool withMatch = true,
                  server::ServerConfig config = {}, bool realHands = false) {
    settings.enabled = true;
    StopServer();
    match_.reset();
    room_.reset();
    server_.reset();
    StartServer(config, [&](server::Server& s) {
      room_ = std::make_unique<server::Room>(s);
      if (withMatch && realHands)
        match_ = std::make_unique<server::MatchRoom>(s, settings, *room_);
      else if (withMatch)
        match_ = std::make_unique<server::MatchRoom>(s, settings);
    });
  }
  static server::MatchSettings Settings() {
    server::MatchSettings m;
    m.players = 6;
    m.rounds = 2;
    m.handsPerRound = 2;
    m.handMs = 1000;
    m.signUpSeconds = 5;
    m.seed = 3;
    m.rewardSilver = {500, 200, 100};
    return m;
  }
  // A connected client logged in as `user`; the log-in answer in *answer.
  std::unique_ptr<TestClient> LoggedIn(int32_t user, Answer* answer = nullptr) {
    auto c = std::make_unique<TestClient>();
    EXPECT_TRUE(c->Connect(Port()));
    auto a = c->Request(kReqMatchLogon, Logon(user));
    EXPECT_TRUE(a.has_value());
    if (a && answer) *answer = *a;
    return c;
  }
  // Pushes up to and including the first of `id` (at most 200, each waited for at most 3 s).
  std::vector<Answer> PushesUntil(TestClient& c, uint32_t id) {
    std::vector<Answer> got;
    for (int i = 0; i < 200; ++i) {
      auto p = c.WaitPush();
      if (!p) {
        ADD_FAILURE() << "no push " << id;
        break;
      }
      got.push_back(*p);
      if (p->id == id) break;
    }
    return got;
  }
  static const Answer* Last(const std::vector<Answer>& v, uint32_t id) {
    for (auto it = v.rbegin(); it != v.rend(); ++it)
      if (it->id == id) return &*it;
    return nullptr;
  }
  // Advances the manual clock a step at a time (a second unless told) until the client has the
  // push (bounded).
  std::vector<Answer> AdvanceUntil(TestClient& c, uint32_t id, int seconds = 60,
                                   uint64_t stepMs = 1000) {
    std::vector<Answer> got;
    for (int i = 0; i < seconds; ++i) {
      Advance(stepMs);
      c.Pump();
      while (auto p = c.TakePush()) {
        got.push_back(*p);
        if (p->id == id) return got;
      }
    }
    ADD_FAILURE() << "no push " << id << " in " << seconds << " steps";
    return got;
  }

  std::unique_ptr<server::MatchRoom> match_;
};

}  // namespace matchtest
