// The fixture of the game-rule tests: a server with one room on a manual clock, its own table
// settings folder (so the wildcard and other table settings are whatever the test writes), an
// optional fixed random source, and a player that follows a hand through its pushes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/nbx_message.h"
#include "platform/clock.h"
#include "server/basic_requests.h"
#include "server/room.h"
#include "server/server.h"
#include "server_fixture.h"
#include "table/array_utils.h"
#include "table/autoplay.h"
#include "table/hand_records.h"
#include "table/landlord_table.h"
#include "table/settings.h"
#include "test_client.h"
#include "tests/temp_dir.h"

namespace rulestest {

using servertest::Answer;
using servertest::TestClient;

using servertest::Body;
using servertest::EnterBody;
using servertest::kRoom;
using servertest::ThrowBody;
using servertest::W;
using namespace nbx::ids;
namespace rec = nbx::rec;

// Every draw gives the same value: the banker is value % 3 and the wildcard rank is
// CardRank (value % 52), and the shuffle leaves the deck in order.
class FixedRandom : public RandomSource {
 public:
  explicit FixedRandom(int value) : value_(value) {}
  void Seed(uint32_t) override {}
  int Next() override { return value_; }

 private:
  int value_;
};

// A deck that deals the given hands: chair c's k-th card at place 3k + c, the bottom cards last.
inline std::array<int32_t, 54> DeckOf(const std::array<std::vector<int32_t>, 3>& hands,
                                      const std::vector<int32_t>& bottom) {
  std::array<int32_t, 54> d;
  std::vector<bool> used(54, false);
  for (int c = 0; c < 3; ++c)
    for (size_t k = 0; k < hands[c].size() && k < 17; ++k) used[hands[c][k]] = true;
  for (int32_t b : bottom) used[b] = true;
  int next = 0;
  auto spare = [&] {
    while (used[next]) ++next;
    used[next] = true;
    return next;
  };
  for (int k = 0; k < 17; ++k)
    for (int c = 0; c < 3; ++c)
      d[3 * k + c] = k < static_cast<int>(hands[c].size()) ? hands[c][k] : spare();
  for (int i = 0; i < 3; ++i) d[51 + i] = i < static_cast<int>(bottom.size()) ? bottom[i] : spare();
  return d;
}

// What a player learns of a hand from its pushes, and the player itself: it bids `bid` (0 gives
// up), never robs, and plays by the time-out rule.
struct HandPlayer {
  int own = 0;
  int bid = 3;
  std::vector<int32_t> hand;
  int current = -1;
  int lastChair = -1;
  CardTypeRecord last = {};
  int landlord = -1;
  int razzWord = 0;
  bool over = false;
  std::vector<uint8_t> result;
  std::vector<int32_t> played;
  std::vector<Answer> plays;  // every kPushThrow
  int deals = 0;

  autoplay::RazzSetup Razz() const {
    autoplay::RazzSetup r;
    if ((razzWord & 0xF0) == 0x10) r = {1, razzWord & 0xF};
    return r;
  }

  // Reads one push into the view; false on an id a hand does not send.
  bool Read(const Answer& p) {
    const auto& b = p.body;
    switch (p.id) {
      case kPushDeal:
        hand.clear();
        for (int i = 0; i < 17; ++i) hand.push_back(W(b, rec::deal::kCards + i));
        current = W(b, rec::deal::kCurrentChair);
        razzWord = W(b, rec::deal::kRazzWord);
        ++deals;
        return true;
      case kPushBid:
        current = (W(b, rec::bid::kChair) + 2) % 3;
        return true;
      case kPushLandlord:
        landlord = W(b, rec::landlord::kLandlord);
        current = landlord;
        if (landlord == own)
          for (int i = 0; i < 3; ++i) hand.push_back(W(b, rec::landlord::kBottom + i));
        return true;
      case kPushThrow: {
        const int n = W(b, rec::throwReq::kCount);
        lastChair = W(b, rec::seat::kChair);
        std::memset(&last, 0, sizeof last);
        last.type = W(b, rec::throwReq::kType);
        last.beatsMask = W(b, rec::throwReq::kBeats);
        last.strength = W(b, rec::throwReq::kStrength);
        last.cardCount = n;
        std::fill(last.cards, last.cards + 64, -1);
        for (int i = 0; i < n && i < 20; ++i) {
          last.cards[i] = W(b, rec::throwReq::kCards + i);
          played.push_back(last.cards[i]);
          if (lastChair == own) std::erase(hand, last.cards[i]);
        }
        current = W(b, rec::thrown::kNext);
        plays.push_back(p);
        return true;
      }
      case kPushPass:
        current = W(b, rec::pass::kNext);
        if (W(b, rec::pass::kNewRound) == 1) {
          lastChair = -1;
          std::memset(&last, 0, sizeof last);
        }
        return true;
      case kPushResult:
        result = b;
        over = true;
        return true;
      case kPushReady:
      case kPushPlayerEnter:
      case kPushGameMessage:
        return true;
      default:
        return false;
    }
  }

  // The own move when it is the own turn: nothing sent (false) otherwise.
  bool Move(TestClient& c) {
    if (current != own || over || deals == 0) return false;
    if (landlord < 0) {
      auto a = c.Request(kReqBid, Body(40, {{4, bid == 0}, {5, bid}}));
      EXPECT_TRUE(a && a->id == kReplyOk) << "bid refused";
      return true;
    }
    if (hand.empty()) return false;  // the last play: the result follows
    autoplay::Turn t;
    t.hand = hand.data();
    t.handCount = static_cast<int>(hand.size());
    t.last = last;
    t.lastChair = lastChair;
    t.ownChair = own;
    t.landlord = landlord;
    t.razz = Razz();
    int32_t out[20];
    const int k = autoplay::TimeOutPlay(t, out);
    auto a = k > 0 ? c.Request(kReqThrow, ThrowBody(std::vector<int32_t>(out, out + k)))
                   : c.Request(kReqPass, Body(56, {}));
    EXPECT_TRUE(a && a->id == kReplyOk)
        << "own move refused: " << testing::PrintToString(std::vector<int32_t>(out, out + k));
    return true;
  }
};

class RulesFixture : public servertest::RoomServerFixture {
 protected:
  RulesFixture() {
    folder_ = scratch_.path();
    tableset::SetSettingsFolder(folder_.string());
  }
  ~RulesFixture() override {
    StopServer();
    if (random_) InstallRandomSource(nullptr);
    tableset::SetSettingsFolder("");
  }

  // The table model's settings file (QdZvSvr.ini) of this test.
  void WriteTableSettings(const std::string& text) {
    std::ofstream(folder_ / "QdZvSvr.ini", std::ios::binary) << text;
  }
  std::string PathIn(const std::string& name) const { return (folder_ / name).string(); }
  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  // Every random draw of the table gives `value` from now on.
  void FixRandom(int value) {
    random_ = std::make_unique<FixedRandom>(value);
    InstallRandomSource(random_.get());
  }

  void Start(server::ServerConfig config = {}) {
    config.razzRevealMs = razzRevealMs_;
    StartRoom(config);
  }
  // The next push of the id, skipping others (at most `limit` of them).
  std::optional<Answer> SkipTo(TestClient& c, uint32_t id, int limit = 20, int timeoutMs = 3000) {
    for (int i = 0; i < limit; ++i) {
      auto p = c.WaitPush(timeoutMs);
      if (!p) return std::nullopt;
      if (p->id == id) return p;
    }
    return std::nullopt;
  }

  // Plays the hand out as `player`: its own moves, every push read in order. The result pause,
  // a redeal's pause and a wildcard reveal run on the manual clock, so the clock moves on
  // whenever nothing arrives.
  void PlayOut(TestClient& c, HandPlayer& player, int maxSteps = 600) {
    for (int step = 0; step < maxSteps && !player.over; ++step) {
      player.Move(c);
      auto p = c.WaitPush(200);
      for (int k = 0; k < 5 && !p; ++k) {
        clock_.Advance(1000);
        p = c.WaitPush(200);
      }
      ASSERT_TRUE(p.has_value()) << "stuck: current " << player.current << " landlord "
                                 << player.landlord;
      ASSERT_TRUE(player.Read(*p)) << "unexpected push " << p->id;
    }
    ASSERT_TRUE(player.over);
  }

  int razzRevealMs_ = 0;
  qdzvtest::TempDir scratch_{"qdzv_rules"};
  std::filesystem::path folder_;
  std::unique_ptr<FixedRandom> random_;
};

}  // namespace rulestest
