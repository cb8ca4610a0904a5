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
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/razz_play.h"
#include "net/game_ids.h"
#include "net/game_records.h"
#include "net/hall_ids.h"
#include "platform/link.h"
#include "server/room.h"
#include "server/session.h"
#include "table/game_table.h"
#include "table/landlord_table.h"
#include "tests/e2e/local_table.h"
#include "tests/server/test_bodies.h"
#include "tests/server/test_client.h"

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


// A deck from the player's and the next chair's hands and the bottom: the last chair gets every
// other card, in index order.
std::array<int32_t, 54> DeckFrom(const std::vector<int32_t>& own, const std::vector<int32_t>& next,
                                 const std::vector<int32_t>& bottom) {
  std::array<std::array<int32_t, 17>, 3> hands{};
  std::array<bool, 54> used{};
  for (int32_t c : own) used[static_cast<size_t>(c)] = true;
  for (int32_t c : next) used[static_cast<size_t>(c)] = true;
  for (int32_t c : bottom) used[static_cast<size_t>(c)] = true;
  std::copy(own.begin(), own.end(), hands[0].begin());
  std::copy(next.begin(), next.end(), hands[1].begin());
  size_t n = 0;
  for (int32_t c = 0; c < 54 && n < 17; ++c)
    if (!used[static_cast<size_t>(c)]) hands[2][n++] = c;
  return e2etest::DeckOf(hands, {bottom[0], bottom[1], bottom[2]});
}

// The player leads the four threes; the next chair holds both jokers and nothing else that beats
// them, the last chair holds no bomb and no deuce: the jokers answer the bomb, and the player has
// nothing against them.
std::array<int32_t, 54> RocketAnswersDeck() {
  std::vector<int32_t> own, next;
  for (int s = 0; s < 4; ++s) own.push_back(Card(2, s));
  for (int v = 3; v <= 9; ++v) own.push_back(Card(v, 0));
  for (int v = 3; v <= 6; ++v) own.push_back(Card(v, 1));
  own.push_back(Card(1, 0));
  own.push_back(Card(1, 1));
  next = {e2etest::kSmallJoker, e2etest::kBigJoker};
  for (int v = 7; v <= 13; ++v) next.push_back(Card(v, 1));
  for (int v = 10; v <= 13; ++v) next.push_back(Card(v, 0));
  for (int v = 3; v <= 6; ++v) next.push_back(Card(v, 2));
  return DeckFrom(own, next, {Card(1, 2), Card(1, 3), Card(8, 2)});
}

// The same deal with every suit moved on by `k`: the same hands to bid on, other card numbers.
std::array<int32_t, 54> SuitsMovedOn(const std::array<int32_t, 54>& deck, int k) {
  std::array<int32_t, 54> out = deck;
  for (int32_t& c : out)
    if (c < 52) c = ((c / 13 + k) % 4) * 13 + c % 13;
  return out;
}

std::vector<int> DealtTo(const std::array<int32_t, 54>& deck, int chair) {
  std::vector<int> out;
  for (int r = 0; r < 17; ++r) out.push_back(deck[static_cast<size_t>(3 * r + chair)]);
  std::sort(out.begin(), out.end());
  return out;
}

// The room's table as the server's loop last saw it, read on each of its ticks; and a request to
// the loop to drop the player's connection.
struct TableWatch {
  void Clear() {
    razzRank = 0;
    for (auto& h : hands) h.clear();
    flags = {};
    drop = dropped = false;
  }
  std::mutex mutex;
  int razzRank = 0;
  std::array<std::vector<int>, 3> hands;
  std::array<int32_t, 3> flags{};
  bool drop = false;
  bool dropped = false;
};

TableWatch& Watch() {
  static TableWatch watch;
  return watch;
}

void WatchTheTable(LocalTableOptions& o) {
  {
    TableWatch& w = Watch();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.Clear();
  }
  o.beforeRun = [user = o.user](server::Server& s, server::Room& room) {
    s.AlsoOnTick([&s, &room, user](int64_t) {
      TableWatch& w = Watch();
      std::lock_guard<std::mutex> lock(w.mutex);
      LandlordTable& table = room.Table(0);
      w.razzRank = table.RazzRank();
      for (int c = 0; c < 3; ++c) {
        int32_t cards[20];
        const int n = table.GetHandCards(c, cards, 20);
        w.hands[static_cast<size_t>(c)].assign(cards, cards + std::clamp(n, 0, 20));
        std::sort(w.hands[static_cast<size_t>(c)].begin(), w.hands[static_cast<size_t>(c)].end());
        w.flags[static_cast<size_t>(c)] = table.ChairStatusFlags(c);
      }
      if (!w.drop) return;
      w.drop = false;
      for (const auto& [id, session] : s.Sessions()) {
        if (session->binding.user != user) continue;
        session->Close("the test cut the player's connection");
        w.dropped = true;
      }
    });
  };
}

template <typename T>
T Watched(T TableWatch::*field) {
  TableWatch& w = Watch();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.*field;
}

// ---- The cases

struct Variant {
  const char* name;
  std::function<void(LocalTableOptions&)> setUp;
  std::function<void(LocalTable&)> play;
  // Whether the table is opened, the robots ready and the player's start pressed before play.
  bool seatAndStart = true;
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

// A manual pass while an automatic one waits (nothing beats the jokers), and robots that answer
// at once: the turn is back before the automatic pass was due, and it never goes out.
void ManualPassWithAnAutomaticOnePending(LocalTable& t) {
  BidThreeAndLead(t);
  if (testing::Test::HasFatalFailure()) return;
  CLandlordView* v = t.View();
  for (int s = 0; s < 4; ++s) ASSERT_TRUE(RaiseCard(t, Card(2, s))) << s;
  ASSERT_TRUE(ClickWhenReady(t, [v] { return v->GetPlayButton(); }, 1000));
  ASSERT_TRUE(t.WaitForJournal({kReplyDir, Id(nbx::ids::kReqThrow), kOwn, Code(10)}))
      << t.JournalText();
  // The jokers, the last chair's pass, and the player's turn with the pass button.
  ASSERT_TRUE(ClickWhenReady(t, [v] { return v->GetPassButton(); }, 2000)) << t.JournalText();
  const std::vector<std::string> ownPass = {kReq, Id(nbx::ids::kReqPass), kOwn};
  ASSERT_TRUE(t.WaitForJournal(ownPass)) << t.JournalText();
  // The robots lead and follow at once: the player is on turn again well inside the automatic
  // pass's two seconds.
  ASSERT_TRUE(t.AdvanceUntil([&] { return Shown(v->GetPlayButton()); }, 1500)) << t.JournalText();
  t.Advance(2500);
  EXPECT_EQ(t.JournalCount(ownPass), 1u) << t.JournalText();
  EXPECT_TRUE(Shown(v->GetPlayButton()));
  EXPECT_EQ(OwnHand(t).size(), 16u);
}

constexpr int kRedealRounds = 8;

// Everybody declines at once while the player's client is still dealing: the redeal stops the
// running deal where it stands, and the next deal shows the new cards only, dealt once.
void RedealDuringADeal(LocalTable& t) {
  CLandlordView* v = t.View();
  auto& chat = t.Client().Chat();
  const std::string redealLine = "本轮无人叫分，重新发牌！";
  auto dealOvers = [&] { return t.Client().Music()->CountPlayed("Snd_DealOver"); };
  size_t dealOversAtRedeal = 0;
  bool caught = false;
  // A deal the player opens cannot be declined before it ends; the opener is drawn at random, so
  // the loop gives the robots a few deals to open.
  for (int round = 0; round < kRedealRounds && !caught; ++round) {
    const size_t redeals = chat.Count(redealLine);
    ASSERT_TRUE(ClickWhenReady(t, [v] { return v->GetBidButton(3); })) << t.JournalText();
    ASSERT_TRUE(t.AdvanceUntil([&] { return chat.Count(redealLine) > redeals; }, 2000))
        << t.JournalText();
    const auto atRedeal = e2etest::SortedCards(OwnHand(t));
    if (atRedeal.empty() || atRedeal.size() >= 17) continue;
    caught = true;
    dealOversAtRedeal = dealOvers();
    // Until the table is reset for the new deal, the stopped deal deals no further card and
    // never ends.
    t.Advance(400);
    EXPECT_EQ(e2etest::SortedCards(OwnHand(t)), atRedeal);
    EXPECT_EQ(dealOvers(), dealOversAtRedeal);
  }
  ASSERT_TRUE(caught) << "no redeal came while the client was dealing\n" << t.JournalText();
  ASSERT_TRUE(t.AdvanceUntil([&] { return OwnHand(t).size() == 17; }, 3000));
  t.Advance(500);
  const size_t deals = Deals(t);
  const auto deck = SuitsMovedOn(e2etest::PlayerLeadsDeck(), static_cast<int>(deals - 1) % 4);
  EXPECT_EQ(e2etest::SortedCards(OwnHand(t)), DealtTo(deck, 0));
  for (const auto& s : OwnHand(t)) EXPECT_TRUE(s.visible && s.faceShown) << s.card;
  for (int chair : {1, 2}) EXPECT_EQ(t.Probe().Sprites(kSpriteInHand, chair).size(), 17u);
  // The new deal ended once.
  EXPECT_EQ(dealOvers(), dealOversAtRedeal + 1);
}

// The wildcard mode: the rank the server drew is the rank card the client shows after the
// auction, and exactly the player's cards of that rank carry the wildcard mark.
void Wildcards(LocalTable& t) {
  BidThreeAndLead(t);
  if (testing::Test::HasFatalFailure()) return;
  CLandlordView* v = t.View();
  CLandlordCardSprite* rankCard = v->GetRazzRankSprite();
  ASSERT_NE(rankCard, nullptr);
  ASSERT_TRUE(t.AdvanceUntil([&] { return rankCard->handState == kSpriteRevealRow; }, 5000));
  t.Advance(200);
  const int rank = Watched(&TableWatch::razzRank);
  ASSERT_GE(rank, 1);
  ASSERT_LE(rank, 13);
  EXPECT_EQ(rankCard->card, 26 + rank % 13);
  EXPECT_EQ(rankCard->faceShown, 1);
  EXPECT_TRUE(rankCard->IsVisible());
  size_t marked = 0;
  for (const auto& s : OwnHand(t)) {
    auto* sprite = dynamic_cast<CLandlordCardSprite*>(s.sprite);
    ASSERT_NE(sprite, nullptr);
    const bool wild = razz::IsRazzCard(s.card, rank);
    EXPECT_EQ(sprite->wildMark, wild ? 1 : 0) << s.card;
    marked += wild;
  }
  // The player's twenty cards hold every rank.
  EXPECT_GE(marked, 1u);
}

// The player's connection drops in the play. The server marks the chair and plays it meanwhile;
// the client tells the player and quits. The program started again enters the table, is
// answered with the table as its chair sees it, and shows the hand the server holds for it.
void ReconnectInThePlay(LocalTable& t) {
  BidThreeAndLead(t);
  if (testing::Test::HasFatalFailure()) return;
  CLandlordView* v = t.View();
  ASSERT_TRUE(RaiseCard(t, Card(2, 0)));
  ASSERT_TRUE(ClickWhenReady(t, [v] { return v->GetPlayButton(); }, 1000));
  ASSERT_TRUE(t.WaitForJournal({kReplyDir, Id(nbx::ids::kReqThrow), kOwn, Code(10)}))
      << t.JournalText();
  {
    TableWatch& w = Watch();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.drop = true;
  }
  const auto& quit = e2etest::RecordingFrame::QuitBoxes();
  ASSERT_TRUE(t.AdvanceUntil([&] { return !quit.empty(); }, 3000)) << t.JournalText();
  EXPECT_TRUE(Watched(&TableWatch::dropped));
  EXPECT_NE(quit[0].text.find("断线了！"), std::string::npos) << quit[0].text;
  // Offline, the chair is played for: its mark is on, and its cards go on.
  EXPECT_TRUE(t.AdvanceUntil(
      [&] { return (Watched(&TableWatch::flags)[0] & kChairAutoPlay) != 0; }, 2000));
  const size_t before = Watched(&TableWatch::hands)[0].size();
  ASSERT_TRUE(t.AdvanceUntil([&] { return Watched(&TableWatch::hands)[0].size() < before; },
                             10000))
      << t.JournalText();

  const std::vector<std::string> chairView = {kReplyDir, Id(nbx::ids::kReqEnterGame), kOwn,
                                              Code(nbx::ids::kReplyChairView)};
  ASSERT_EQ(t.JournalCount(chairView), 0u);
  ASSERT_TRUE(t.RestartClient()) << t.Error();
  ASSERT_TRUE(t.AdvanceUntil([&] { return t.JournalCount(chairView) == 1; }, 5000))
      << t.JournalText();
  // The restored table: the own cards face up as the server holds them, the others' counts.
  ASSERT_TRUE(t.AdvanceUntil(
      [&] {
        return e2etest::SortedCards(OwnHand(t)) == Watched(&TableWatch::hands)[0];
      },
      2000))
      << testing::PrintToString(e2etest::SortedCards(OwnHand(t))) << " shown, the server holds "
      << testing::PrintToString(Watched(&TableWatch::hands)[0]) << "\n"
      << t.JournalText();
  for (const auto& s : OwnHand(t)) EXPECT_TRUE(s.visible && s.faceShown) << s.card;
  // The others' places show their counts. (Their names and plates stay away: in a hand the
  // client takes the people at the table from the hall's start-up data, and the hall knows no
  // robots.)
  const auto hands = Watched(&TableWatch::hands);
  for (int chair : {1, 2}) {
    const auto board = t.Probe().BoardAt(chair);
    ASSERT_TRUE(board.has_value()) << chair;
    EXPECT_TRUE(board->countShown) << chair;
    EXPECT_EQ(board->count, static_cast<int>(hands[static_cast<size_t>(chair)].size())) << chair;
    EXPECT_EQ(t.Probe().Sprites(kSpriteInHand, chair).size(),
              hands[static_cast<size_t>(chair)].size())
        << chair;
  }
  // Two entries: the first program's, answered with the table's information, and this one.
  EXPECT_EQ(t.JournalCount({kReplyDir, Id(nbx::ids::kReqEnterGame), kOwn}), 2u);
}

// Lookers-on of the player's chair, the people the hall and the server know as such.
constexpr int32_t kLooker = 10002, kLateLooker = 10003;

void AddLookers(LocalTableOptions& o) {
  for (int32_t user : {kLooker, kLateLooker})
    o.platformSettings += "[User." + std::to_string(user) + "]\nName=旁观" +
                          std::to_string(user) + "\nSilver=0\nScore=0\n";
  o.configureHall = [](hall::HallConfig& c) {
    c.seats.push_back(hall::SeatConfig{kLooker, 0, 0, 1});
    hall::UserConfig u;
    u.id = kLooker;
    u.name = "旁观10002";
    c.users[kLooker] = u;
  };
}

std::vector<uint8_t> LookerEntry(int32_t user) {
  namespace e = nbx::rec::enter;
  return servertest::Body(e::kBytes, {{e::kUser, user},
                                      {e::kRoom, LocalTable::kRoomId},
                                      {e::kTable, 0},
                                      {e::kChair, 0},
                                      {e::kLookOn, 1}});
}

// The next push of the id (others skipped), waited for in real time while the clock stands.
std::optional<servertest::Answer> NextPushOf(servertest::TestClient& c, uint32_t id) {
  for (int i = 0; i < 64; ++i) {
    auto p = c.WaitPush(3000);
    if (!p || p->id == id) return p;
  }
  return std::nullopt;
}

// A looker-on's program names itself to the hall: the hall announces it to the player's client.
// On the server, a looker-on at the deal gets the deal with no card in it, and one that comes in
// during the hand gets the table as a looker-on may see it, every hand hidden.
void LookersOn(LocalTable& t) {
  ASSERT_TRUE(t.Start()) << t.Error();
  ASSERT_TRUE(t.AdvanceUntil([&] { return t.Client().Chat().Count(" 已经开始") >= 2; }, 5000))
      << t.JournalText();

  std::string error;
  auto link = plat::link::Endpoint::Open(t.Run().Path("link"), &error);
  ASSERT_TRUE(link) << error;
  auto startups = std::make_shared<std::atomic<int>>(0);
  plat::link::WindowHandlers handlers;
  handlers.onCopyData = [startups](const plat::link::CopyData& d) -> uint32_t {
    if (d.kind == nbx::hall::kStartupData) ++*startups;
    return 1;
  };
  handlers.allowedCodes = {plat::link::kCopyData};
  const uint32_t window = link->CreateWindow(handlers);
  const uint32_t hallWindow = link->FindWindowByClass(nbx::hall::kHallWindowClass);
  ASSERT_NE(hallWindow, 0u);
  EXPECT_EQ(t.App().IsLookOnUser(kLooker), 0);
  ASSERT_TRUE(link->Post(hallWindow, nbx::hall::kMsgTableClientReady, window, 0, window));
  ASSERT_TRUE(t.PumpUntil([&] { return t.App().IsLookOnUser(kLooker) == 1; }))
      << "no looker-on record reached the player's client";
  EXPECT_TRUE(t.PumpUntil([&] { return startups->load() == 1; }));
  EXPECT_EQ(t.App().Table().LookerCount(), 1);

  servertest::TestClient looker;
  ASSERT_TRUE(looker.Connect(t.Server().Port()));
  const auto entered = looker.Request(nbx::ids::kReqEnterGame, LookerEntry(kLooker));
  ASSERT_TRUE(entered.has_value());
  EXPECT_EQ(entered->id, nbx::ids::kReplyTableInfo);

  t.Client().Click(t.View()->GetStartButton());
  ASSERT_TRUE(t.WaitForJournal({"\"dir\":\"push\"", Id(nbx::ids::kPushDeal), kOwn}))
      << t.JournalText();
  const auto deal = NextPushOf(looker, nbx::ids::kPushDeal);
  ASSERT_TRUE(deal.has_value());
  for (size_t w = 0; w < nbx::rec::deal::kCardWords; ++w)
    EXPECT_EQ(servertest::W(deal->body, nbx::rec::deal::kCards + w), -1) << "card word " << w;
  // The player's own deal has its cards.
  ASSERT_TRUE(t.AdvanceUntil([&] { return OwnHand(t).size() == 17; }, 3000));

  servertest::TestClient late;
  ASSERT_TRUE(late.Connect(t.Server().Port()));
  const auto lateEntered = late.Request(nbx::ids::kReqEnterGame, LookerEntry(kLateLooker));
  ASSERT_TRUE(lateEntered.has_value());
  EXPECT_EQ(lateEntered->id, nbx::ids::kReplyTableInfo);
  const auto view = NextPushOf(late, nbx::ids::kPushGameData);
  ASSERT_TRUE(view.has_value()) << t.JournalText();
  int inHand = 0;
  for (size_t i = 0; i < 54; ++i) {
    const size_t r = servertest::CardRecordWord(i);
    if (servertest::W(view->body, r + offsetof(CardRecord, state) / 4) != kCardInHand) continue;
    ++inHand;
    EXPECT_EQ(servertest::W(view->body, r), -1) << "a card in a hand shows, record " << i;
  }
  EXPECT_EQ(inHand, 51);
  EXPECT_EQ(t.JournalCount({"\"dir\":\"push\"", Id(nbx::ids::kPushGameData), "\"uid\":10003"}), 1u)
      << t.JournalText();
  link->DestroyWindow(window);
}

// Refuses the first play request the room gets with kRefusal; every later one goes to the room.
void RefuseFirstPlay(LocalTableOptions& o) {
  o.beforeRun = [](server::Server& s, server::Room&) {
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
    {"AManualPassWithAnAutomaticOnePendingGoesOutOnce",
     [](LocalTableOptions& o) {
       o.decks = {RocketAnswersDeck()};
       o.robotDelayMs = 0;
     },
     ManualPassWithAnAutomaticOnePending},
    {"ARedealDuringADealStopsItAndDealsTheNewCardsOnce",
     [](LocalTableOptions& o) {
       for (int k = 0; k <= kRedealRounds; ++k)
         o.decks.push_back(SuitsMovedOn(e2etest::PlayerLeadsDeck(), k % 4));
       o.robotDelayMs = 0;
       o.configure = [](server::ServerConfig& c) {
         // Faster than the client: the robots decline while the client still deals, the
         // first deal's as well as a redeal's (which the client starts half a second late).
         c.dealAnimMs = 100;
         c.redealDelayMs = 600;
         c.standoffAfter = kRedealRounds + 2;
       };
     },
     RedealDuringADeal},
    {"WildcardsTheServersRankAndTheMarks",
     [](LocalTableOptions& o) {
       o.decks = {e2etest::PlayerLeadsDeck()};
       o.tableSettings = "[RazzMode]\n1025=1\n";
       WatchTheTable(o);
     },
     Wildcards},
    {"AReconnectInThePlayRestoresTheHandTheServerHolds",
     [](LocalTableOptions& o) {
       o.decks = {e2etest::PlayerLeadsDeck()};
       WatchTheTable(o);
     },
     ReconnectInThePlay},
    {"LookersOnTheHallsAnnouncementAndWhatTheServerShowsThem",
     [](LocalTableOptions& o) {
       o.decks = {e2etest::PlayerLeadsDeck()};
       AddLookers(o);
       // The looker-on's window is in this process too.
       o.seatByProcess = false;
     },
     LookersOn, false},
};

// A case prints as its name.
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

class LocalVariants : public testing::TestWithParam<Variant> {};

TEST_P(LocalVariants, PlaysThrough) {
  const Variant& v = GetParam();
  LocalTableOptions o;
  if (v.setUp) v.setUp(o);
  LocalTable t(o);
  if (v.seatAndStart) e2etest::SeatAndStart(t);
  if (HasFatalFailure()) return;
  v.play(t);
}

INSTANTIATE_TEST_SUITE_P(Table, LocalVariants, testing::ValuesIn(kVariants),
                         [](const testing::TestParamInfo<Variant>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
