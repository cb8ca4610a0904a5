// Variants of a hand at the table in one process (local_table.h), and the faults a hand can meet
// on its way: each case sets the server up, plays its script through the client as a person
// would, and checks both what the client shows and what the server's journal received.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/landlord/landlord_card_sprite.h"
#include "net/game_ids.h"
#include "server/session.h"
#include "tests/e2e/local_table.h"

namespace {

using e2etest::Card;
using e2etest::LocalTable;
using e2etest::LocalTableOptions;
using e2etest::Shown;
const std::string& kOwn = e2etest::kOwnUser;

std::string Id(uint32_t id) { return "\"id\":" + std::to_string(id); }
std::string Code(int64_t code) { return "\"code\":" + std::to_string(code) + "}"; }
const std::string kReq = "\"dir\":\"req\"";
const std::string kReplyDir = "\"dir\":\"reply\"";

// ---- What a person does at the table

std::vector<gametest::SpriteInfo> OwnHand(LocalTable& t) {
  return t.Probe().Sprites(kSpriteInHand, 0);
}

bool Ready(const engine::Button* b) { return b != nullptr && b->IsVisible() && b->IsEnabled(); }

// Advances until the button can be clicked and clicks it; false when it never could be.
bool ClickWhenReady(LocalTable& t, const std::function<engine::Button*()>& button,
                    uint32_t maxMs = 10000) {
  if (!t.AdvanceUntil([&] { return Ready(button()); }, maxMs)) return false;
  t.Client().Click(button());
  t.Advance(server::Server::kTickMs);
  return true;
}

// Clicks an own card on its left edge (the part the next card leaves free): it rises.
bool RaiseCard(LocalTable& t, int32_t card) {
  for (const auto& s : OwnHand(t)) {
    if (s.card != card) continue;
    if (s.raised == 0) {
      t.Client().Click(s.x - s.width / 2 + 4, s.y);
      t.Advance(100);
    }
    const auto now = t.Probe().SpriteOfCard(card);
    return now.has_value() && now->raised != 0;
  }
  return false;
}

// The player bids 3 when the turn comes and, landlord, has the free lead with 20 cards.
void BidThreeAndLead(LocalTable& t) {
  CLandlordView* v = t.View();
  ASSERT_TRUE(ClickWhenReady(t, [v] { return v->GetBidButton(2); })) << t.JournalText();
  ASSERT_TRUE(t.AdvanceUntil([&] { return OwnHand(t).size() == 20 && Shown(v->GetPlayButton()); },
                             10000))
      << t.JournalText();
}

// Count of the server's deals and redeals so far.
size_t Deals(LocalTable& t) {
  return t.JournalCount({"deal: first turn"});
}

// ---- The cases

struct Variant {
  const char* name;
  std::function<void(LocalTableOptions&)> setUp;
  std::function<void(LocalTable&)> play;
};

// Call and rob: the player calls, nobody robs, the player is landlord at the call's multiple.
void CallAndRob(LocalTable& t) {
  CLandlordView* v = t.View();
  ASSERT_TRUE(ClickWhenReady(t, [v] { return v->GetCallButton(1); })) << t.JournalText();
  ASSERT_TRUE(t.AdvanceUntil([&] { return OwnHand(t).size() == 20; }, 10000)) << t.JournalText();
  EXPECT_EQ(t.JournalCount({kReq, Id(nbx::ids::kReqCallRob), kOwn}), 1u) << t.JournalText();
  EXPECT_EQ(t.JournalCount({kReplyDir, Id(nbx::ids::kReqCallRob), kOwn, Code(10)}), 1u);
  EXPECT_EQ(t.JournalCount({kReq, Id(nbx::ids::kReqBid)}), 0u);
  EXPECT_EQ(t.JournalCount({"landlord: multiple"}), 1u) << t.JournalText();
  auto& chat = t.Client().Chat();
  EXPECT_TRUE(chat.Contains("叫地主"));
  EXPECT_TRUE(chat.Contains("本局地主："));
  for (int k = 0; k < 3; ++k) {
    ASSERT_NE(v->GetBottomCard(k), nullptr);
    EXPECT_EQ(v->GetBottomCard(k)->faceShown, 1) << k;
  }
  // The bid buttons of the points auction never showed.
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(Shown(v->GetBidButton(k))) << k;
}

// Nobody bids: two redeals, and the third deal without a bid ends in a standoff.
void AllPass(LocalTable& t) {
  CLandlordView* v = t.View();
  for (int deal = 1; deal <= 3; ++deal) {
    SCOPED_TRACE("deal " + std::to_string(deal));
    ASSERT_TRUE(t.AdvanceUntil([&] { return Deals(t) >= static_cast<size_t>(deal); }, 10000))
        << t.JournalText();
    ASSERT_TRUE(ClickWhenReady(t, [v] { return v->GetBidButton(3); })) << t.JournalText();
  }
  auto& chat = t.Client().Chat();
  ASSERT_TRUE(t.AdvanceUntil([&] { return chat.Contains("连续3次无人叫分"); }, 10000))
      << t.JournalText();
  t.Advance(1000);
  EXPECT_EQ(t.JournalCount({"redeal: first turn"}), 2u) << t.JournalText();
  EXPECT_EQ(Deals(t), 3u);
  EXPECT_EQ(t.JournalCount({"result: cancelled, score changes, silver changes 1 0 0 0"}), 1u)
      << t.JournalText();
  EXPECT_EQ(t.JournalCount({kReq, Id(nbx::ids::kReqBid), kOwn}), 3u);
  EXPECT_EQ(chat.Count("本轮无人叫分，重新发牌！"), 2u);
  EXPECT_EQ(chat.Count("连续3次无人叫分"), 1u);
  EXPECT_FALSE(chat.Contains("本局地主："));
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(Shown(v->GetBidButton(k))) << k;
}

// The server refuses the first play with a text of its own: the text reaches the chat, the
// card stays in the hand and the turn comes back; the same play once more goes through.
constexpr char kRefusal[] = "出牌失败，请重新出牌。";

void RefusedPlay(LocalTable& t) {
  BidThreeAndLead(t);
  if (testing::Test::HasFatalFailure()) return;
  CLandlordView* v = t.View();
  const int32_t three = Card(2, 0);
  ASSERT_TRUE(RaiseCard(t, three));
  ASSERT_TRUE(ClickWhenReady(t, [v] { return v->GetPlayButton(); }, 1000));
  ASSERT_TRUE(t.WaitForJournal({kReplyDir, Id(nbx::ids::kReqThrow), kOwn})) << t.JournalText();
  t.Advance(200);
  EXPECT_EQ(t.JournalCount({kReplyDir, Id(nbx::ids::kReqThrow), kOwn,
                            Code(nbx::ids::kReplyErrorText)}),
            1u)
      << t.JournalText();
  EXPECT_TRUE(t.Client().Chat().Contains(kRefusal));
  EXPECT_EQ(OwnHand(t).size(), 20u);
  const auto kept = t.Probe().SpriteOfCard(three);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->state, kSpriteInHand);
  EXPECT_TRUE(Shown(v->GetPlayButton()));

  ASSERT_TRUE(RaiseCard(t, three));
  ASSERT_TRUE(ClickWhenReady(t, [v] { return v->GetPlayButton(); }, 1000));
  ASSERT_TRUE(t.WaitForJournal({kReplyDir, Id(nbx::ids::kReqThrow), kOwn, Code(10)}))
      << t.JournalText();
  ASSERT_TRUE(t.AdvanceUntil([&] { return OwnHand(t).size() == 19; }, 2000));
  const auto played = t.Probe().SpriteOfCard(three);
  ASSERT_TRUE(played.has_value());
  EXPECT_EQ(played->state, kSpriteOnTable);
  EXPECT_EQ(t.Client().Chat().Count(kRefusal), 1u);
}

// Refuses the first play request the room gets with kRefusal; every later one goes to the room.
void RefuseFirstPlay(LocalTableOptions& o) {
  o.beforeRun = [](server::Server& s) {
    server::Server::Handler room = s.HandlerOf(nbx::ids::kReqThrow);
    auto refused = std::make_shared<std::atomic<bool>>(false);
    s.Handle(nbx::ids::kReqThrow, [room, refused](server::Session& session,
                                                  const server::Request& r) {
      if (!refused->exchange(true)) {
        session.Reply(r, nbx::ids::kReplyErrorText, kRefusal, sizeof kRefusal);
        return;
      }
      room(session, r);
    });
  };
}

const Variant kVariants[] = {
    {"CallAndRob",
     [](LocalTableOptions& o) {
       o.decks = {e2etest::PlayerLeadsDeck()};
       o.configure = [](server::ServerConfig& c) { c.auctionKind = 1; };
     },
     CallAndRob},
    {"AllPassTwoRedealsThenAStandoff",
     [](LocalTableOptions& o) {
       const auto deck = e2etest::PlayerLeadsDeck();
       o.decks = {deck, deck, deck};
       o.configure = [](server::ServerConfig& c) { c.standoffAfter = 3; };
     },
     AllPass},
    {"ARefusedPlayKeepsTheCardsAndShowsTheServersText",
     [](LocalTableOptions& o) {
       o.decks = {e2etest::PlayerLeadsDeck()};
       RefuseFirstPlay(o);
     },
     RefusedPlay},
};

class LocalVariants : public testing::TestWithParam<Variant> {};

TEST_P(LocalVariants, PlaysThrough) {
  const Variant& v = GetParam();
  LocalTableOptions o;
  if (v.setUp) v.setUp(o);
  LocalTable t(o);
  e2etest::SeatAndStart(t);
  if (HasFatalFailure()) return;
  v.play(t);
}

INSTANTIATE_TEST_SUITE_P(Table, LocalVariants, testing::ValuesIn(kVariants),
                         [](const testing::TestParamInfo<Variant>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
