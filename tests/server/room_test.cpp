#include "server/room.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "server_fixture.h"
#include "table/autoplay.h"
#include "table/landlord_table.h"

using namespace nbx::ids;
namespace rec = nbx::rec;

namespace {

using servertest::Answer;
using servertest::Body;
using servertest::EnterBody;
using servertest::kRoom;
using servertest::TestClient;
using servertest::ThrowBody;
using servertest::W;

// A server with one room on a manual clock, run on its own thread.
class RoomFixture : public servertest::RoomServerFixture {
 protected:
  void Start(server::ServerConfig config = {}) { StartRoom(config); }
};

// The deck 0..53 in order: chair c gets cards c, c+3, ... (17 each), the bottom 51..53.
std::array<int32_t, 54> OrderedDeck() {
  std::array<int32_t, 54> d;
  for (int i = 0; i < 54; ++i) d[i] = i;
  return d;
}

// What the human tracks of a hand from the pushes it receives.
struct HandView {
  std::vector<int32_t> hand;
  int current = -1;
  int lastChair = -1;
  CardTypeRecord last = {};
  int landlord = -1;
  bool over = false;
  std::vector<uint8_t> result;
  std::vector<int32_t> played;  // every card of every play, in order
  int deals = 0;
  int kind = 0;  // auction kind: 0 points, 1 call and rob
  bool robPhase = false;
  int multiple = 0;
};

// Plays one whole hand as chair `own` with the time-out rule, checking every push it gets.
void PlayHand(plat::ManualClock& clock, TestClient& c, int own, HandView& v, int bid) {
  Answer deal;
  for (int guard = 0; guard < 10; ++guard) {  // ready marks of the robots may come first
    // The result pause and a redeal's pause run on the manual clock: move it on while waiting.
    auto p = c.WaitPush(100);
    for (int k = 0; k < 5 && !p; ++k) {
      clock.Advance(1000);
      p = c.WaitPush(100);
    }
    ASSERT_TRUE(p.has_value()) << "no deal; pushes so far " << guard;
    if (p->id == kPushDeal) {
      deal = *p;
      break;
    }
    ASSERT_TRUE(p->id == kPushReady || p->id == kPushPlayerEnter) << p->id;
  }
  ASSERT_EQ(deal.body.size(), 192u);
  EXPECT_EQ(W(deal.body, rec::deal::kAuctionKind), v.kind) << "the deal names the auction style";
  for (int i = 0; i < 17; ++i) v.hand.push_back(W(deal.body, rec::deal::kCards + i));
  v.current = W(deal.body, rec::deal::kCurrentChair);
  v.deals = 1;
  for (int guard = 0; guard < 400 && !v.over; ++guard) {
    if (v.current == own && v.landlord < 0 && v.kind == 1) {
      // Call when bidding, never rob.
      const size_t flag = v.robPhase ? 6 : (bid == 0 ? 4 : 5);
      auto a = c.Request(kReqCallRob, Body(48, {{flag, 1}}));
      ASSERT_TRUE(a.has_value());
      ASSERT_EQ(a->id, kReplyOk);
    } else if (v.current == own && v.landlord < 0) {
      auto a = c.Request(kReqBid, Body(40, {{4, bid == 0}, {5, bid}}));
      ASSERT_TRUE(a.has_value());
      ASSERT_EQ(a->id, kReplyOk);
    } else if (v.current == own && !v.hand.empty()) {
      autoplay::Turn t;
      t.hand = v.hand.data();
      t.handCount = static_cast<int>(v.hand.size());
      t.last = v.last;
      t.lastChair = v.lastChair;
      t.ownChair = own;
      t.landlord = v.landlord;
      int32_t out[20];
      const int k = autoplay::TimeOutPlay(t, out);
      auto a = k > 0 ? c.Request(kReqThrow, ThrowBody(std::vector<int32_t>(out, out + k)))
                     : c.Request(kReqPass, Body(56, {}));
      ASSERT_TRUE(a.has_value());
      ASSERT_EQ(a->id, kReplyOk) << "own move refused: "
                                 << testing::PrintToString(std::vector<int32_t>(out, out + k))
                                 << " against type " << v.last.type << " of chair " << v.lastChair
                                 << " hand " << testing::PrintToString(v.hand);
    }
    auto p = c.WaitPush();
    ASSERT_TRUE(p.has_value()) << "stuck: current " << v.current << " landlord " << v.landlord
                               << " last chair " << v.lastChair << " type " << v.last.type;
    const auto& b = p->body;
    switch (p->id) {
      case kPushBid:
        ASSERT_EQ(b.size(), 16u);
        v.current = (W(b, rec::bid::kChair) + 2) % 3;
        break;
      case kPushLandlord:
        ASSERT_EQ(b.size(), 148u);
        v.landlord = W(b, rec::landlord::kLandlord);
        v.current = v.landlord;
        if (v.landlord == own)
          for (int i = 0; i < 3; ++i) v.hand.push_back(W(b, rec::landlord::kBottom + i));
        break;
      case kPushCallRob:
        ASSERT_EQ(b.size(), 28u);
        EXPECT_EQ(W(b, rec::callRob::kFlags) + W(b, rec::callRob::kFlags + 1) +
                      W(b, rec::callRob::kFlags + 2) + W(b, rec::callRob::kFlags + 3),
                  1)
            << "one flag per move";
        if (W(b, rec::callRob::kFlags + 1) == 1) v.robPhase = true;
        v.current = W(b, rec::callRob::kNext);
        break;
      case kPushCallRobEnd:
        ASSERT_EQ(b.size(), 156u);
        v.landlord = W(b, rec::callRobEnd::kLandlord);
        v.multiple = W(b, rec::callRobEnd::kMultiple);
        v.current = v.landlord;
        if (v.landlord == own)
          for (int i = 0; i < 3; ++i) v.hand.push_back(W(b, rec::callRobEnd::kBottom + i));
        break;
      case kPushThrow: {
        const int n = W(b, rec::throwReq::kCount);
        ASSERT_EQ(b.size(), 64u + 4u * static_cast<size_t>(n));
        ASSERT_GE(W(b, rec::seat::kChair), 0);
        ASSERT_LE(W(b, rec::seat::kChair), 2);
        v.lastChair = W(b, rec::seat::kChair);
        std::memset(&v.last, 0, sizeof v.last);
        v.last.type = W(b, rec::throwReq::kType);
        v.last.beatsMask = W(b, rec::throwReq::kBeats);
        v.last.strength = W(b, rec::throwReq::kStrength);
        v.last.cardCount = n;
        std::fill(v.last.cards, v.last.cards + 64, -1);
        for (int i = 0; i < n; ++i) {
          v.last.cards[i] = W(b, rec::throwReq::kCards + i);
          v.played.push_back(v.last.cards[i]);
          if (v.lastChair == own) std::erase(v.hand, v.last.cards[i]);
        }
        v.current = W(b, rec::thrown::kNext);
        break;
      }
      case kPushPass:
        ASSERT_EQ(b.size(), 56u);
        v.current = W(b, rec::pass::kNext);
        if (W(b, rec::pass::kNewRound) == 1) {
          v.lastChair = -1;
          std::memset(&v.last, 0, sizeof v.last);
        }
        break;
      case kPushResult:
        ASSERT_EQ(b.size(), 820u);
        v.result = b;
        v.over = true;
        break;
      case kPushDeal:  // a redeal after three give-ups
        ASSERT_EQ(W(b, rec::deal::kRedeal), 1);
        v.hand.clear();
        for (int i = 0; i < 17; ++i) v.hand.push_back(W(b, rec::deal::kCards + i));
        v.current = W(b, rec::deal::kCurrentChair);
        v.robPhase = false;
        ++v.deals;
        break;
      default:
        FAIL() << "unexpected push " << p->id;
    }
  }
  ASSERT_TRUE(v.over);
}

TEST_F(RoomFixture, OneHumanPlaysAWholeHandAgainstTwoRobots) {
  decks_ = {OrderedDeck()};
  Start();
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  auto info = c.Request(kReqEnterGame, EnterBody(5001, 1));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->id, server::kReplyTableInfo);
  EXPECT_EQ(info->body.size(), 1096u);
  // The two robots: their records, then their ready marks.
  for (int chair : {0, 2}) {
    auto p = Expect(c, kPushPlayerEnter);
    EXPECT_EQ(p.body.size(), 136u);
    EXPECT_EQ(W(p.body, rec::user::kChair), chair);
  }
  for (int chair : {0, 2}) EXPECT_EQ(W(Expect(c, kPushReady).body, rec::seat::kChair), chair);
  c.Request(kReqStart, Body(32, {{3, 2}}), /*replyWanted=*/false);
  EXPECT_EQ(W(Expect(c, kPushReady).body, rec::seat::kChair), 1)
      << "the ready mark names the session's own chair";

  HandView v;
  PlayHand(clock_, c, 1, v, 3);
  ASSERT_FALSE(HasFatalFailure());
  // The fixed deck: chair 1 holds 1, 4, 7, ... and bid 3, so it is the landlord.
  EXPECT_EQ(v.landlord, 1);
  EXPECT_EQ(W(v.result, hr::kCancelled), 0);
  // Zero-sum score changes.
  EXPECT_EQ(W(v.result, hr::kScoreChanges) + W(v.result, hr::kScoreChanges + 1) +
                W(v.result, hr::kScoreChanges + 2),
            0);
  EXPECT_NE(W(v.result, hr::kScoreChanges + 1), 0);
}

// Call-and-rob hands: the deal names the style, the landlord's multiple is 3 doubled per rob and
// is the unit of the settlement.
TEST_F(RoomFixture, CallAndRobHandsSettleWithTheMultiple) {
  server::ServerConfig cfg;
  cfg.auctionKind = 1;
  cfg.seed = 11;
  Start(cfg);
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyTableInfo);
  int landlords = 0;
  for (int hand = 0; hand < 12; ++hand) {
    c.Request(kReqStart, Body(32, {}), false);
    HandView v;
    v.kind = 1;
    PlayHand(clock_, c, 0, v, hand % 2 == 0 ? 1 : 0);
    ASSERT_FALSE(HasFatalFailure()) << "hand " << hand;
    if (W(v.result, hr::kCancelled) == 1) continue;
    ++landlords;
    EXPECT_TRUE(v.multiple == 3 || v.multiple == 6 || v.multiple == 12 || v.multiple == 24)
        << v.multiple;
    int64_t sum = 0;
    for (int ch = 0; ch < 3; ++ch) sum += W(v.result, hr::kScoreChanges + ch);
    EXPECT_EQ(sum, 0);
    const int32_t landlordChange = W(v.result, hr::kScoreChanges + v.landlord);
    EXPECT_NE(landlordChange, 0);
    EXPECT_EQ(landlordChange % v.multiple, 0) << "the unit carries the multiple";
  }
  EXPECT_GT(landlords, 0);
}

// Users come from the directory file: an unknown id is refused, a known one plays with its
// directory score, and the hand result carries every player's name.
TEST_F(RoomFixture, UsersComeFromTheDirectory) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qdzv-users-" + std::to_string(getpid()) + ".ini"))
          .string();
  {
    std::ofstream f(path);
    f << "[User.5001]\nName=Alice\nScore=50\nSilver=500\n";
  }
  decks_ = {OrderedDeck()};
  server::ServerConfig cfg;
  cfg.usersPath = path;
  Start(cfg);
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  EXPECT_EQ(c.Request(kReqEnterGame, EnterBody(5002, 1))->id, server::kReplyAuthFailed);
  ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(5001, 1))->id, server::kReplyTableInfo);
  c.Request(kReqStart, Body(32, {}), false);
  HandView v;
  PlayHand(clock_, c, 1, v, 3);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(W(v.result, hr::kScoresBefore + 1), 50);
  auto name = [&](int chair) {
    const char* p =
        reinterpret_cast<const char*>(v.result.data() + 4 * (hr::kCopiedArea + 8 * chair));
    return std::string(p, strnlen(p, 32));
  };
  EXPECT_EQ(name(1), "Alice");
  EXPECT_FALSE(name(0).empty());
  EXPECT_FALSE(name(2).empty());
  std::filesystem::remove(path);
}

TEST_F(RoomFixture, EachDealCarriesOnlyTheOwnCards) {
  decks_ = {OrderedDeck()};
  Start();
  TestClient a, b;
  ASSERT_TRUE(a.Connect(server_->Port()));
  ASSERT_TRUE(b.Connect(server_->Port()));
  server::ServerConfig cfg;
  ASSERT_EQ(a.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyTableInfo);
  ASSERT_EQ(b.Request(kReqEnterGame, EnterBody(5002, 2))->id, server::kReplyTableInfo);
  for (TestClient* c : {&a, &b}) c->Request(kReqStart, Body(32, {}), false);
  for (auto [c, chair] : {std::pair{&a, 0}, std::pair{&b, 2}}) {
    std::vector<uint8_t> deal;
    for (int guard = 0; guard < 12 && deal.empty(); ++guard) {
      auto p = c->WaitPush();
      ASSERT_TRUE(p.has_value());
      if (p->id == kPushDeal) deal = p->body;
    }
    ASSERT_EQ(deal.size(), 192u);
    std::set<int32_t> got;
    for (int i = 0; i < 20; ++i)
      if (W(deal, rec::deal::kCards + i) >= 0) got.insert(W(deal, rec::deal::kCards + i));
    std::set<int32_t> own;
    for (int k = 0; k < 17; ++k) own.insert(chair + 3 * k);
    EXPECT_EQ(got, own) << "chair " << chair;
    for (int i = 0; i < 3; ++i)
      EXPECT_LT(W(deal, rec::deal::kBottom + i), 51) << "bottom card shown before the auction";
  }
}

// Moves that the table must refuse, each leaving the turn and the hands where they were.
TEST_F(RoomFixture, ForgedAndOutOfTurnMovesAreRefused) {
  decks_ = {OrderedDeck()};
  Start();
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(5001, 1))->id, server::kReplyTableInfo);
  c.Request(kReqStart, Body(32, {}), false);
  HandView v;
  std::vector<uint8_t> deal;
  for (int guard = 0; guard < 12 && deal.empty(); ++guard) {
    auto p = c.WaitPush();
    ASSERT_TRUE(p.has_value());
    if (p->id == kPushDeal) deal = p->body;
  }
  ASSERT_FALSE(deal.empty());
  // Robots at chairs 0 and 2 bid at once; wait for the own turn in the auction.
  int current = W(deal, rec::deal::kCurrentChair);
  for (int guard = 0; guard < 4 && current != 1; ++guard) {
    auto p = c.WaitPush();
    ASSERT_TRUE(p.has_value());
    if (p->id == kPushBid) current = (W(p->body, rec::bid::kChair) + 2) % 3;
    if (p->id == kPushLandlord) FAIL() << "auction ended before the own turn";
  }
  ASSERT_EQ(current, 1);
  struct Case {
    const char* what;
    uint32_t id;
    std::vector<uint8_t> body;
    uint32_t code;
  };
  const std::vector<Case> auctionCases = {
      {"play during the auction", kReqThrow, ThrowBody({1}), kReplyFailed},
      {"pass during the auction", kReqPass, Body(56, {}), kReplyFailed},
      {"bid of 4 points", kReqBid, Body(40, {{5, 4}}), kReplyBadParameter},
      {"bid flag 2", kReqBid, Body(40, {{4, 2}, {5, 1}}), kReplyBadParameter},
      {"bid body too short", kReqBid, Body(36, {{5, 3}}), kReplyBadParameter},
  };
  for (const Case& k : auctionCases) {
    auto a = c.Request(k.id, k.body);
    ASSERT_TRUE(a.has_value()) << k.what;
    EXPECT_EQ(a->id, k.code) << k.what;
  }
  ASSERT_EQ(c.Request(kReqBid, Body(40, {{5, 3}}))->id, kReplyOk);
  auto landlord = Expect(c, kPushLandlord);
  ASSERT_EQ(W(landlord.body, rec::landlord::kLandlord), 1);
  // Own hand: 1, 4, ..., 49 and the bottom 51, 52, 53.
  const std::vector<Case> playCases = {
      {"pass on a free lead", kReqPass, Body(56, {}), kReplyFailed},
      {"card not held", kReqThrow, ThrowBody({0}), kReplyFailed},
      {"duplicate card", kReqThrow, ThrowBody({1, 1}), kReplyBadParameter},
      {"card out of range", kReqThrow, ThrowBody({54}), kReplyBadParameter},
      {"21 cards", kReqThrow, ThrowBody(std::vector<int32_t>(21, 1)), kReplyBadParameter},
      {"length not 64 + 4n", kReqThrow,
       [] {
         auto b = ThrowBody({1});
         b.push_back(0);
         return b;
       }(),
       kReplyBadParameter},
      {"no combination", kReqThrow, ThrowBody({1, 4}), kReplyFailed},
  };
  for (const Case& k : playCases) {
    auto a = c.Request(k.id, k.body);
    ASSERT_TRUE(a.has_value()) << k.what;
    EXPECT_EQ(a->id, k.code) << k.what;
  }
  // A forged type, strength and beats-mask: the broadcast carries the server's reading.
  std::vector<uint8_t> forged = ThrowBody({1}, CT_ROCKET);
  NbxStore32(forged.data() + 52, 0x3F0176F);
  NbxStore32(forged.data() + 56, 99999);
  ASSERT_EQ(c.Request(kReqThrow, forged)->id, kReplyOk);
  auto play = Expect(c, kPushThrow);
  EXPECT_EQ(W(play.body, rec::seat::kChair), 1);
  EXPECT_EQ(W(play.body, rec::throwReq::kType), CT_SINGLE);
  EXPECT_NE(W(play.body, rec::throwReq::kStrength), 99999);
  EXPECT_EQ(W(play.body, rec::throwReq::kCards), 1);
  // Now a robot's turn: the own chair may not move.
  auto next = c.WaitPush();  // the robot's move follows at once
  ASSERT_TRUE(next.has_value());
  (void)v;
}

TEST_F(RoomFixture, TheServerActsForASilentChairOnlyAfterItsDeadline) {
  decks_ = {OrderedDeck()};
  server::ServerConfig cfg;
  cfg.turnGraceMs = 3000;
  Start(cfg);
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(5001, 1))->id, server::kReplyTableInfo);
  c.Request(kReqStart, Body(32, {}), false);
  std::vector<uint8_t> deal;
  for (int guard = 0; guard < 12 && deal.empty(); ++guard) {
    auto p = c.WaitPush();
    ASSERT_TRUE(p.has_value());
    if (p->id == kPushDeal) deal = p->body;
  }
  int current = W(deal, rec::deal::kCurrentChair);
  for (int guard = 0; guard < 4 && current != 1; ++guard) {
    auto p = c.WaitPush();
    ASSERT_TRUE(p.has_value());
    if (p->id == kPushBid) current = (W(p->body, rec::bid::kChair) + 2) % 3;
  }
  ASSERT_EQ(current, 1);
  const int wait = W(deal, rec::deal::kThrowWait);  // the turn's seconds
  // An early hint changes nothing.
  auto hint = Body(24, {{0, kRoom}, {2, kInnerTimeOutHint}, {4, 4}, {5, 1}});
  c.Request(kReqGameMessage, hint, false);
  ASSERT_TRUE(
      c.Request(kReqVersionCheck, {}).has_value());  // the hint is handled before the clock moves
  Advance(static_cast<uint64_t>(wait + 2) * 1000 + 2000);
  {
    auto early = c.WaitPush(200);
    EXPECT_FALSE(early.has_value()) << "acted before the deadline: " << early->id << " "
                                    << W(early->body, 1) << " " << W(early->body, 2);
  }
  Advance(1500);
  auto gaveUp = c.WaitPush();
  ASSERT_TRUE(gaveUp.has_value());
  if (gaveUp->id == kPushBid) {
    EXPECT_EQ(W(gaveUp->body, rec::bid::kChair), 1);
    EXPECT_EQ(W(gaveUp->body, rec::bid::kGiveUp), 1) << "a time-out in the auction gives up";
  } else {
    EXPECT_TRUE(gaveUp->id == kPushDeal || gaveUp->id == kPushLandlord) << gaveUp->id;
  }
  // The chair that timed out is put in trustee mode, as the client does after a time-out.
  bool trustee = false;
  for (int guard = 0; guard < 40 && !trustee; ++guard) {
    auto p = c.WaitPush(500);
    if (!p) break;
    trustee = p->id == kPushGameMessage && W(p->body, rec::gameMsg::kInner) == kInnerTrusteeOn &&
              W(p->body, rec::seatMsg::kChair) == 1;
  }
  EXPECT_TRUE(trustee);
}

// A player that drops during a hand keeps its chair: the others learn it is offline, and the
// same user entering again gets the chair view of the running hand with the other hands hidden.
TEST_F(RoomFixture, DisconnectAndRejoinDuringAHand) {
  decks_ = {OrderedDeck()};
  robotDelayMs_ = 5000;  // nothing moves until the clock does
  Start();
  auto first = std::make_unique<TestClient>();
  ASSERT_TRUE(first->Connect(server_->Port()));
  ASSERT_EQ(first->Request(kReqEnterGame, EnterBody(5001, 1))->id, server::kReplyTableInfo);
  first->Request(kReqStart, Body(32, {}), false);
  bool dealt = false;
  for (int guard = 0; guard < 12 && !dealt; ++guard) {
    auto p = first->WaitPush();
    ASSERT_TRUE(p.has_value());
    dealt = p->id == kPushDeal;
  }
  ASSERT_TRUE(dealt);
  first.reset();  // the connection drops

  TestClient again;
  ASSERT_TRUE(again.Connect(server_->Port()));
  const std::optional<Answer> view = servertest::EnterAfterDrop(again, 5001, 1);
  ASSERT_TRUE(view.has_value());
  ASSERT_EQ(view->id, server::kReplyChairView);
  ASSERT_EQ(view->body.size(), 3412u);
  int own = 0;
  for (int i = 0; i < 54; ++i) {
    const size_t r = servertest::CardRecordWord(static_cast<size_t>(i));
    const int32_t card = W(view->body, r),
                  state = W(view->body, r + offsetof(CardRecord, state) / 4),
                  owner = W(view->body, r + offsetof(CardRecord, owner) / 4);
    if (state == 1 && owner == 1) {
      ++own;
      EXPECT_EQ(card % 3, 1) << "own card " << card;
    } else if (state == 1) {
      EXPECT_EQ(card, -1) << "chair " << owner << " card shown";
    }
  }
  EXPECT_EQ(own, 17);
  // Back at the table: the others are told, naming the chair.
  again.Request(kReqGameMessage, Body(20, {{0, kRoom}, {2, kInnerBack}}), false);
  auto back = Expect(again, kPushGameMessage);
  EXPECT_EQ(W(back.body, rec::gameMsg::kInner), kInnerComeBack);
  EXPECT_EQ(W(back.body, rec::seatMsg::kChair), 1);
  // A trustee toggle naming another chair still toggles and names the sender's own chair.
  again.Request(kReqGameMessage, Body(24, {{0, kRoom}, {2, kInnerTrusteeOn}, {4, 4}, {5, 2}}),
                false);
  auto trustee = Expect(again, kPushGameMessage);
  EXPECT_EQ(W(trustee.body, rec::gameMsg::kInner), kInnerTrusteeOn);
  EXPECT_EQ(W(trustee.body, rec::seatMsg::kChair), 1);
  // With the reply asked for, the sender gets the echo as the reply and no push.
  auto off =
      again.Request(kReqGameMessage, Body(24, {{0, kRoom}, {2, kInnerTrusteeOff}, {4, 4}, {5, 1}}));
  ASSERT_TRUE(off.has_value());
  EXPECT_EQ(off->id, kReplyOk);
  EXPECT_EQ(W(off->body, rec::gameMsg::kInner), kInnerTrusteeOff);
  EXPECT_FALSE(again.WaitPush(200).has_value());
}

// Every chair view of a running hand names the auction style in the word the deal uses for it:
// the table-state reply, a looker-on's restore and the view given to a returning player.
TEST_F(RoomFixture, ChairViewsNameTheAuctionStyle) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    decks_ = {OrderedDeck()};
    robotDelayMs_ = 5000;
    server::ServerConfig cfg;
    cfg.auctionKind = kind;
    Start(cfg);
    auto player = std::make_unique<TestClient>();
    ASSERT_TRUE(player->Connect(server_->Port()));
    ASSERT_EQ(player->Request(kReqEnterGame, EnterBody(5001, 1))->id, server::kReplyTableInfo);
    player->Request(kReqStart, Body(32, {}), false);
    bool dealt = false;
    for (int guard = 0; guard < 12 && !dealt; ++guard) {
      auto p = player->WaitPush();
      ASSERT_TRUE(p.has_value());
      dealt = p->id == kPushDeal;
      if (dealt) {
        EXPECT_EQ(W(p->body, rec::deal::kAuctionKind), kind) << "deal";
      }
    }
    ASSERT_TRUE(dealt);

    auto state = player->Request(kReqTableState, Body(32, {{0, 5001}, {3, 1}, {4, 1}}));
    ASSERT_TRUE(state.has_value());
    ASSERT_EQ(state->id, kReplyOk);
    ASSERT_EQ(state->body.size(), 3412u);
    EXPECT_EQ(W(state->body, rec::deal::kAuctionKind), kind) << "table state";

    TestClient looker;
    ASSERT_TRUE(looker.Connect(server_->Port()));
    auto entered =
        looker.Request(kReqEnterGame, Body(108, {{0, 6001}, {3, kRoom}, {5, 1}, {14, 1}}));
    ASSERT_TRUE(entered.has_value());
    ASSERT_EQ(entered->id, server::kReplyTableInfo);
    std::optional<Answer> restore;
    for (int guard = 0; guard < 8 && !restore; ++guard) {
      auto p = looker.WaitPush();
      ASSERT_TRUE(p.has_value());
      if (p->id == kPushGameData) restore = p;
    }
    ASSERT_TRUE(restore.has_value());
    EXPECT_EQ(W(restore->body, rec::deal::kAuctionKind), kind) << "looker-on's restore";

    player.reset();  // the connection drops
    TestClient again;
    ASSERT_TRUE(again.Connect(server_->Port()));
    const std::optional<Answer> view = servertest::EnterAfterDrop(again, 5001, 1);
    ASSERT_TRUE(view.has_value());
    ASSERT_EQ(view->id, server::kReplyChairView);
    EXPECT_EQ(W(view->body, rec::deal::kAuctionKind), kind) << "view on return";
  }
}

// Leaving during a hand: the hand check says a hand runs, the leave is accepted, the server
// plays the chair to the end of the hand and then frees it.
TEST_F(RoomFixture, LeavingDuringAHandLeavesTheChairToTheServer) {
  decks_ = {OrderedDeck()};
  robotDelayMs_ = 5000;
  server::ServerConfig cfg;
  cfg.leaveInHand = server::ServerConfig::kLeaveRobot;
  Start(cfg);
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(5001, 1))->id, server::kReplyTableInfo);
  c.Request(kReqStart, Body(32, {}), false);
  bool dealt = false;
  for (int guard = 0; guard < 12 && !dealt; ++guard) {
    auto p = c.WaitPush();
    ASSERT_TRUE(p.has_value());
    dealt = p->id == kPushDeal;
  }
  ASSERT_TRUE(dealt);
  auto check = c.Request(kReqCheckHandRunning, Body(32, {}));
  ASSERT_TRUE(check.has_value());
  EXPECT_EQ(check->id, server::kReplyHandRunning);
  EXPECT_TRUE(check->body.empty());
  EXPECT_EQ(c.Request(kReqLeaveGame, Body(96, {{0, 5001}}))->id, kReplyOk);
  EXPECT_EQ(c.Request(kReqBid, Body(40, {{4, 1}}))->id, kReplyBadParameter) << "no longer seated";
  // Another user cannot take the chair while the hand runs.
  TestClient other;
  ASSERT_TRUE(other.Connect(server_->Port()));
  EXPECT_EQ(other.Request(kReqEnterGame, EnterBody(5002, 1))->id, server::kReplyEnterWait);
  // The server plays every chair (robots and the leaver) to the end of the hand.
  // The waiting session keeps itself alive meanwhile.
  for (int i = 0; i < 200 && room_->HandsPlayed(0) == 0; ++i) {
    other.Request(kReqKeepAlive, Body(16, {}), false);
    Advance(6000);
  }
  // Robots leave with the last human, so the chair is free again.
  auto again = other.Request(kReqEnterGame, EnterBody(5002, 1));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->id, server::kReplyTableInfo);
}

// Every request that waits for an answer gets one at once; the same ids sent without the
// reply-wanted flag get none.
TEST_F(RoomFixture, ReplyWantedRequestsAreAnsweredAtOnce) {
  Start();
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyTableInfo);
  const std::vector<std::pair<uint32_t, uint32_t>> cases = {
      {kReqCheckSilverRange, kReplyOk},
      {kReqChangeTable, kReplyOk},
      {kReqWelfareInfo, kReplyUnsupported},
      {kReqSilverReward, kReplyUnsupported},
      {kReqWelfareClaim, kReplyUnsupported},
      {kReqMatchLogon, kReplyUnsupported},
      {kReqSafeBoxOpen, kReplyOk},
      {kReqWelfareConfig, kReplyOk},
      {kReqCheckHandRunning, kReplyOk},
      {123456, kReplyUnsupported},
      // Notices the server takes without an answer of their own are acknowledged when asked.
      {kReqKeepAlive, kReplyOk},
      {kReqNotifyFailure, kReplyOk},
      {kReqQuitRequest, kReplyOk},
      {kReqTaskReward, kReplyOk},
  };
  for (auto [id, code] : cases) {
    auto a = c.Request(id, Body(32, {}));
    ASSERT_TRUE(a.has_value()) << id;
    EXPECT_EQ(a->id, code) << id;
  }
  for (auto [id, code] : cases) c.Request(id, Body(32, {}), /*replyWanted=*/false);
  auto version = c.Request(kReqVersionCheck, {});
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->body.size(), 8u) << "an unasked reply came first";
  EXPECT_EQ(c.PendingReplies(), 0u);
}

TEST_F(RoomFixture, EnterIsCheckedAndOneSeatPerSession) {
  Start();
  TestClient a, b;
  ASSERT_TRUE(a.Connect(server_->Port()));
  ASSERT_TRUE(b.Connect(server_->Port()));
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
    uint32_t code;
  };
  const std::vector<Case> cases = {
      {"short body", Body(104, {{0, 1}, {3, kRoom}}), kReplyBadParameter},
      {"wrong room", Body(108, {{0, 1}, {3, 7}}), kReplyBadParameter},
      {"chair 3", EnterBody(1, 3), kReplyBadParameter},
      {"table 1 of 1", EnterBody(1, 0, 1), kReplyBadParameter},
      {"user 0", EnterBody(0, 0), kReplyBadParameter},
  };
  for (const Case& k : cases) EXPECT_EQ(a.Request(kReqEnterGame, k.body)->id, k.code) << k.what;
  // A table request before any entry is refused.
  EXPECT_EQ(a.Request(kReqBid, Body(40, {{5, 1}}))->id, kReplyBadParameter);
  ASSERT_EQ(a.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyTableInfo);
  EXPECT_EQ(a.Request(kReqEnterGame, EnterBody(5001, 1))->id, server::kReplyExists);
  EXPECT_EQ(b.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyExists)
      << "a seated online user cannot be replaced";
  // The hand check and leaving while no hand runs.
  EXPECT_EQ(a.Request(kReqCheckHandRunning, Body(32, {}))->id, kReplyOk);
  EXPECT_EQ(a.Request(kReqLeaveGame, Body(96, {}))->id, kReplyOk);
  EXPECT_EQ(b.Request(kReqEnterGame, EnterBody(5002, 0))->id, server::kReplyTableInfo);
  // A quit notice frees only the sender's own seat.
  b.Request(kReqQuitNotice, Body(96, {{0, 5001}}), false);
  ASSERT_TRUE(b.Request(kReqVersionCheck, {}).has_value());
  EXPECT_EQ(a.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyExists);
  b.Request(kReqQuitNotice, Body(96, {{0, 5002}}), false);
  ASSERT_TRUE(b.Request(kReqVersionCheck, {}).has_value());
  EXPECT_EQ(a.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyTableInfo);
}

// Many seeded hands through the protocol: a human that bids 3 or gives up, two robots. Every
// card is dealt once (played or left in a hand), scores are zero-sum, all-pass deals redeal and
// end in standoffs.
TEST_F(RoomFixture, TwoHundredSeededHandsKeepTheInvariants) {
  server::ServerConfig cfg;
  cfg.seed = 7;
  Start(cfg);
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(5001, 2))->id, server::kReplyTableInfo);
  int standoffs = 0, redeals = 0;
  for (int hand = 0; hand < 200; ++hand) {
    c.Request(kReqStart, Body(32, {}), false);
    HandView v;
    PlayHand(clock_, c, 2, v, hand % 3 == 0 ? 0 : 3);
    ASSERT_FALSE(HasFatalFailure()) << "hand " << hand;
    int64_t sum = 0;
    std::multiset<int32_t> cards(v.played.begin(), v.played.end());
    for (int ch = 0; ch < 3; ++ch) {
      sum += W(v.result, hr::kScoreChanges + ch);
      const int n = W(v.result, hr::kHandCounts + ch);
      ASSERT_GE(n, 0);
      ASSERT_LE(n, 20);
      for (int i = 0; i < n; ++i) cards.insert(W(v.result, hr::kHands + 20 * ch + i));
    }
    EXPECT_EQ(sum, 0) << "hand " << hand;
    redeals += v.deals - 1;
    if (W(v.result, hr::kCancelled) == 1) {
      ++standoffs;
      EXPECT_EQ(v.deals, 3) << "a standoff after three all-pass deals";
      for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(W(v.result, hr::kScoreChanges + ch), 0);
      continue;
    }
    EXPECT_EQ(cards.size(), 54u) << "hand " << hand;
    std::set<int32_t> distinct(cards.begin(), cards.end());
    EXPECT_EQ(distinct.size(), cards.size()) << "a card twice in hand " << hand;
  }
  StopServer();
  EXPECT_EQ(room_->HandsPlayed(0), 200 - standoffs);
  RecordProperty("standoffs", standoffs);
  RecordProperty("redeals", redeals);
}

}  // namespace
