// The landlord view's turn in the whole client: passes on the table, the own turn's automatic
// pass and its prompt, the button row, the order of a play on the table and the bottom marks,
// time-outs in the auction and in the play, the trustee's ticks, refused requests, the voices
// and effects of plays, and the card strengths the searches read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "framework/game_app.h"
#include "game/family/card_sprite.h"
#include "game/family/card_view_rules.h"
#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/landlord_frame.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_player_board.h"
#include "game/landlord/landlord_view.h"
#include "net/game_ids.h"
#include "net/game_records.h"
#include "panels/game_frame.h"
#include "table/autoplay.h"
#include "table/card_functions.h"
#include "table/table_requests.h"
#include "tests/game/support/landlord_table.h"
#include "tests/game/support/seat_cards.h"
#include "tests/game/support/view_probe.h"

namespace {

namespace ids = nbx::ids;
using gametest::Outcome;

constexpr int32_t kStatusAuction = 0x10;
constexpr int32_t kStatusPlaying = 0x100;

// Face f (0 the 2, 1 the 3 ... 12 the ace) of suit s; 52 and 53 the jokers.
constexpr int32_t Card(int suit, int face) {
  return suit * 13 + face;
}
constexpr int32_t kSmallJoker = 52;
constexpr int32_t kBigJoker = 53;

// The landlord view with the auction's call-and-rob request and the wildcard chooser's answer
// under the test's control: the moves asked for are kept, and `chooserTakesPlay` makes a play
// request open the chooser instead of sending.
class ProbeView : public CLandlordView {
 public:
  struct RobMove {
    int noCall, call, noRob, rob;
    bool operator==(const RobMove& o) const {
      return noCall == o.noCall && call == o.call && noRob == o.noRob && rob == o.rob;
    }
  };
  int SendRobBid(int noCall, int call, int noRob, int rob) override {
    robMoves.push_back({noCall, call, noRob, rob});
    return 1;
  }
  int ArrangeRazzThrow(bool leading, CardTypeList* readings, const RazzSideRecord* sides,
                       int32_t* body) override {
    if (chooserTakesPlay) return -1;
    return CLandlordView::ArrangeRazzThrow(leading, readings, sides, body);
  }
  // The play button stays disabled whatever is raised, as for a reading the table refuses.
  void UpdatePlayButton() override {
    CLandlordView::UpdatePlayButton();
    if (refusePlays && GetPlayButton() != nullptr) GetPlayButton()->Enable(false);
  }
  std::vector<RobMove> robMoves;
  bool chooserTakesPlay = false;
  bool refusePlays = false;
};

gametest::HarnessOptions Options() {
  gametest::HarnessOptions o = gametest::LandlordOptions();
  o.layOutRoot = true;
  return o;
}

std::vector<uint8_t> Bytes(const int32_t* words, size_t count) {
  std::vector<uint8_t> b(count * 4);
  for (size_t i = 0; i < count; ++i)
    for (int k = 0; k < 4; ++k) b[i * 4 + k] = static_cast<uint8_t>(static_cast<uint32_t>(words[i]) >> (8 * k));
  return b;
}

using gametest::WordOf;

// The rules' reading of a play, as the server sends it.
CardTypeRecord Reading(const std::vector<int32_t>& cards, int32_t type) {
  CardTypeRecord r = {};
  autoplay::FindTypeInMaskLongFirst(cards.data(), static_cast<int>(cards.size()), {}, &r, type);
  return r;
}

// A thrown-cards record of `chair`, the turn going to `next` with `seconds` on the clock.
std::vector<uint8_t> Thrown(int chair, int next, int seconds, const CardTypeRecord& play) {
  ThrowRequest r;
  r.w[ThrowRequest::kChair] = chair;
  r.w[5] = next;
  r.w[7] = seconds;
  r.SetPlay(play);
  return Bytes(r.w.data(), ThrowRequest::kWords);
}

// A pass record of `chair` as the server sends it, the turn going to `next`; newRound: the
// table is cleared.
std::vector<uint8_t> Passed(int chair, int next, int newRound, int seconds = 20) {
  int32_t w[nbx::rec::pass::kBytes / 4] = {};
  w[nbx::rec::pass::kChair] = chair;
  w[nbx::rec::pass::kNext] = next;
  w[nbx::rec::pass::kNewRound] = newRound;
  w[nbx::rec::pass::kThrowWait] = seconds;
  return Bytes(w, nbx::rec::pass::kBytes / 4);
}

class Table : public gametest::LandlordTable {
 public:
  explicit Table(gametest::HarnessOptions o = Options()) : LandlordTable(std::move(o)) {}
  // Starts the client; probe: the probe view takes the frame's own view's place.
  bool Start(bool probe = false) {
    if (!LandlordTable::Start()) return false;
    if (probe) {
      auto* frame = dynamic_cast<CGameFrame*>(h.Root());
      engine::Entity* own = h.View();
      if (frame == nullptr || own == nullptr) return false;
      own->SetName("RetiredView");
      own->Hide();
      probeView = new ProbeView();
      frame->SetMainGame(probeView);
      h.Pump();
      h.LayOutRoot();
    }
    view = dynamic_cast<CLandlordView*>(h.View());
    if (view == nullptr || (probe && view != probeView)) return false;
    // The own chair is 0: chair 2 plays before it, chair 1 after it; chair 1 is the landlord.
    info = h.App().GetGameInfo();
    info->SetTableStatus(kStatusPlaying);
    info->SetBankerChair(1);
    return true;
  }
  // The own hand from sprite 0 on; every other sprite out of play.
  void GiveOwn(const std::vector<int32_t>& cards) { Give(0, 0, cards, true); }
  // A hand for `chair` from sprite `first` on (-1: face down).
  void Give(int chair, int first, const std::vector<int32_t>& cards, bool clearOthers = false) {
    gametest::PlaceSeatCards(*view, chair, first, cards, clearOthers);
  }
  // The own turn with `play` standing from `lastChair` (-1: a lead), its buttons shown.
  void OwnTurn(int lastChair, const CardTypeRecord& play) {
    SetLast(lastChair, play);
    info->SetCurrentChair(0);
    view->ShowPlayButtons();
  }
  size_t SentTableMessages(int32_t inner) {
    size_t n = 0;
    for (const gametest::SentRequest& r : h.Transport().sent)
      n += r.id == ids::kReqGameMessage && WordOf(r.body, nbx::rec::gameMsg::kInner) == inner ? 1 : 0;
    return n;
  }
  // The cards of the last play request.
  std::vector<int32_t> ThrownCards() {
    const gametest::SentRequest* r = LastSent(ids::kReqThrow);
    std::vector<int32_t> out;
    if (r == nullptr) return out;
    const int n = WordOf(r->body, ThrowRequest::kCount);
    for (int i = 0; i < n; ++i) out.push_back(WordOf(r->body, ThrowRequest::kCards + i));
    std::sort(out.begin(), out.end());
    return out;
  }
  static bool Shown(const engine::Entity* e) { return e != nullptr && e->IsVisible(); }
  // The cards of a chair on the table, in their order.
  std::vector<int32_t> OnTable(int chair) {
    std::vector<std::pair<int, int32_t>> placed;
    for (int i = 0; i < CCardGameView::kMaxSprites; ++i) {
      const CCardSprite* s = view->GetSprite(i);
      if (s != nullptr && s->chair == chair && s->handState == kSpriteOnTable)
        placed.push_back({s->order, s->card});
    }
    std::sort(placed.begin(), placed.end());
    std::vector<int32_t> out;
    for (const auto& p : placed) out.push_back(p.second);
    return out;
  }

  ProbeView* probeView = nullptr;
  CLandlordGameInfo* info = nullptr;
};

// ---- Passes on the table.

TEST(LandlordTurn, APassShowsItsPictureWithOrWithoutTheVoiceAndANewRoundClearsTheTable) {
  struct Case {
    const char* what;
    int rejectPassSound;
    int newRound;
    size_t voices;
    bool cleared;
  };
  const Case cases[] = {
      {"voice on", 0, 0, 1, false},
      {"voice off", 1, 0, 0, false},
      {"new round", 0, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.h.App().Settings().rejectPassSound = c.rejectPassSound;
    // The turn goes 0, 2, 1. Chair 2 has a play on the table; chair 1 passes and the turn
    // comes to the own chair.
    t.Give(2, 20, {Card(0, 4), Card(1, 4)}, true);
    t.info->SetCurrentChair(2);
    t.view->OnCardsThrown(Thrown(2, 1, 20, Reading({Card(0, 4), Card(1, 4)}, CT_PAIR)).data(),
                          4 * ThrowRequest::kWords);
    ASSERT_EQ(t.OnTable(2).size(), 2u);
    // A record too short for the turn's seconds is refused.
    t.view->OnPass(Passed(1, 0, c.newRound).data(), 35);
    EXPECT_EQ(t.info->GetCurrentChair(), 1);
    const size_t before = t.Played("Snd_Pass");
    t.view->OnPass(Passed(1, 0, c.newRound).data(), nbx::rec::pass::kBytes);
    EXPECT_EQ(t.Played("Snd_Pass"), before + c.voices);
    auto* board = dynamic_cast<CLandlordPlayerBoard*>(t.view->GetBoard(t.view->SeatToView(1)));
    ASSERT_NE(board, nullptr);
    gametest::ViewProbe probe(t.h);
    engine::ImageRef shown;
    ASSERT_NE(board->GetEffectPicture(), nullptr);
    board->GetEffectPicture()->GetImageRef(&shown);
    EXPECT_TRUE(Table::Shown(board->GetEffectPicture()));
    EXPECT_TRUE(probe.IsImage(shown, "文字_不出"));
    EXPECT_EQ(t.OnTable(2).empty(), c.cleared);
    EXPECT_EQ(t.view->GetTableState()->lastChair, c.cleared ? -1 : 2);
    EXPECT_EQ(t.info->GetCurrentChair(), 0);
  }
}

// ---- The own turn.

TEST(LandlordTurn, NothingToBeatPassesByItselfAfterItsDelayOrPrompts) {
  struct Case {
    const char* what;
    std::vector<int32_t> hand;
    std::vector<int32_t> last;
    int32_t type;
    uint32_t passAtMs;  // 0: the prompt, no automatic pass
  };
  const Case cases[] = {
      {"one card against a pair", {Card(0, 1)}, {Card(0, 5), Card(1, 5)}, CT_PAIR, 1000},
      {"one card against the rocket", {Card(0, 1)}, {kSmallJoker, kBigJoker}, CT_ROCKET, 1000},
      {"one card against the big joker", {Card(0, 1)}, {kBigJoker}, CT_SINGLE, 1000},
      {"two cards against the rocket", {Card(0, 1), Card(0, 3)}, {kSmallJoker, kBigJoker}, CT_ROCKET, 2000},
      {"three cards against a bigger single", {Card(0, 1), Card(0, 3), Card(0, 5)}, {Card(0, 0)}, CT_SINGLE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.GiveOwn(c.hand);
    t.OwnTurn(2, Reading(c.last, c.type));
    EXPECT_TRUE(Table::Shown(t.view->GetPassButton()));
    EXPECT_TRUE(t.view->GetPassButton()->IsEnabled());
    if (c.passAtMs == 0) {
      EXPECT_TRUE(Table::Shown(t.view->GetPassPrompt()));
      EXPECT_EQ(t.view->GetAutoPassAction(), 0u);
      t.h.Advance(2500);
      EXPECT_EQ(t.Sent(ids::kReqPass), 0u);
      continue;
    }
    t.h.Advance(c.passAtMs - 20);
    EXPECT_EQ(t.Sent(ids::kReqPass), 0u);
    t.h.Advance(40);
    EXPECT_EQ(t.Sent(ids::kReqPass), 1u);
  }
}

TEST(LandlordTurn, ALookerOnGetsNoButtonsAndALeadHidesPassAndHint) {
  {
    gametest::HarnessOptions o = Options();
    o.lookOn = 1;
    Table t(o);
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.GiveOwn({Card(0, 1)});
    t.OwnTurn(2, Reading({Card(0, 5)}, CT_SINGLE));
    EXPECT_FALSE(Table::Shown(t.view->GetPlayButton()));
    EXPECT_FALSE(Table::Shown(t.view->GetPassButton()));
    t.h.Advance(1500);
    EXPECT_EQ(t.Sent(ids::kReqPass), 0u);
  }
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.GiveOwn({Card(0, 1), Card(0, 5)});
  t.OwnTurn(-1, {});
  EXPECT_TRUE(Table::Shown(t.view->GetPlayButton()));
  EXPECT_FALSE(Table::Shown(t.view->GetPassButton()));
  EXPECT_FALSE(Table::Shown(t.view->GetHintButton()));
}

TEST(LandlordTurn, APendingAutomaticPassDiesWithItsTurn) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.GiveOwn({Card(0, 1)});
  t.OwnTurn(1, Reading({Card(0, 5), Card(1, 5)}, CT_PAIR));
  ASSERT_NE(t.view->GetAutoPassAction(), 0u);
  // The player passes by hand; the server takes it, chair 2 passes too and chair 1 leads again.
  t.view->Pass();
  ASSERT_EQ(t.Sent(ids::kReqPass), 1u);
  t.view->OnPass(Passed(0, 2, 0).data(), nbx::rec::pass::kBytes);
  t.view->OnPass(Passed(2, 1, 1).data(), nbx::rec::pass::kBytes);
  // The turn is back 600 ms later with a play nothing beats: only the new turn's pass goes.
  t.h.Advance(600);
  t.view->OnCardsThrown(Thrown(1, 0, 20, Reading({Card(0, 7), Card(1, 7)}, CT_PAIR)).data(),
                        4 * ThrowRequest::kWords);
  t.h.Advance(500);
  EXPECT_EQ(t.Sent(ids::kReqPass), 1u);
  t.h.Advance(600);
  EXPECT_EQ(t.Sent(ids::kReqPass), 2u);
}

TEST(LandlordTurn, ThePlayButtonRowFollowsTheHintSetting) {
  for (const int like : {0, 1}) {
    SCOPED_TRACE(like);
    Table t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.h.App().Settings().likeReMaind = like;
    t.GiveOwn({Card(0, 1), Card(0, 9)});
    t.OwnTurn(2, Reading({Card(0, 5)}, CT_SINGLE));
    engine::Rect r{};
    t.view->GetLayoutRect(&r);
    const double x = r.left + r.Width() / 2;
    const double y = t.view->GetPlayButton()->GetY();
    EXPECT_DOUBLE_EQ(t.view->GetPassButton()->GetY(), y);
    if (like == 0) {
      EXPECT_DOUBLE_EQ(t.view->GetPassButton()->GetX(), x - 41);
      EXPECT_DOUBLE_EQ(t.view->GetPlayButton()->GetX(), x + 41);
      EXPECT_FALSE(Table::Shown(t.view->GetHintButton()));
    } else {
      EXPECT_DOUBLE_EQ(t.view->GetPassButton()->GetX(), x - 80);
      EXPECT_DOUBLE_EQ(t.view->GetHintButton()->GetX(), x);
      EXPECT_DOUBLE_EQ(t.view->GetHintButton()->GetY(), y);
      EXPECT_DOUBLE_EQ(t.view->GetPlayButton()->GetX(), x + 80);
    }
  }
}

TEST(LandlordTurn, ALookerOnOfARandomTableRoomGetsNoAskViewButton) {
  struct Case {
    uint32_t configs;
    bool shown;
  };
  for (const Case& c : {Case{0, true}, Case{kRoomConfigRandomTable, false}}) {
    SCOPED_TRACE(c.configs);
    gametest::HarnessOptions o = Options();
    o.lookOn = 1;
    o.roomConfigs = c.configs;
    Table t(o);
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.view->GetAskViewButton()->Hide();
    t.view->UpdateButtons(1);
    EXPECT_EQ(Table::Shown(t.view->GetAskViewButton()), c.shown);
  }
}

TEST(LandlordTurn, TheNewTurnClearsTheChairsPassedOver) {
  struct Case {
    int to;
    std::vector<int> cleared;
  };
  for (const Case& c : {Case{1, {1}}, Case{0, {1, 0}}}) {
    SCOPED_TRACE(c.to);
    Table t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    // Every chair has a card on the table; chair 2 holds the turn.
    for (int chair = 0; chair < 3; ++chair) {
      CCardSprite* s = t.view->GetSprite(30 + chair);
      s->chair = chair;
      s->card = Card(chair, 5);
      s->handState = kSpriteOnTable;
    }
    t.info->SetCurrentChair(2);
    t.view->SetActiveSeat(c.to, 20);
    for (int chair = 0; chair < 3; ++chair) {
      const bool gone = std::count(c.cleared.begin(), c.cleared.end(), chair) > 0;
      EXPECT_EQ(t.view->GetSprite(30 + chair)->handState, gone ? kSpriteOut : kSpriteOnTable) << chair;
    }
  }
}

// ---- Plays on the table.

TEST(LandlordTurn, LongPlaysShowHighFirstUnlessTheHandSortsLowFirst) {
  const std::vector<int32_t> run = {Card(0, 1), Card(1, 2), Card(2, 3), Card(3, 4), Card(0, 5)};
  const std::vector<int32_t> tripleOne = {Card(0, 9), Card(1, 9), Card(2, 9), Card(0, 1)};
  struct Case {
    const char* what;
    int sortMode;
    std::vector<int32_t> cards;
    int32_t type;
    bool highFirst;
  };
  const Case cases[] = {
      {"straight, mode 1", 1, run, CT_STRAIGHT, true},
      {"straight, mode 4", 4, run, CT_STRAIGHT, false},
      {"triple with one", 1, tripleOne, CT_TRIPLE_ONE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    // The rank button takes the hand from mode 1 to mode 4.
    if (c.sortMode == 4) t.view->SortByRank();
    ASSERT_EQ(t.view->GetSortMode(), c.sortMode);
    t.Give(2, 20, std::vector<int32_t>(c.cards.size(), -1), true);
    const CardTypeRecord play = Reading(c.cards, c.type);
    t.info->SetCurrentChair(2);
    t.view->OnCardsThrown(Thrown(2, 1, 20, play).data(), 4 * ThrowRequest::kWords);
    std::vector<int32_t> want(play.cards, play.cards + play.cardCount);
    if (c.highFirst) {
      std::sort(want.begin(), want.end(), [](int32_t a, int32_t b) {
        return GetCardRank(a, 0, 0) * 10 + GetCardSuit(a, 0) > GetCardRank(b, 0, 0) * 10 + GetCardSuit(b, 0);
      });
    }
    EXPECT_EQ(t.OnTable(2), want);
  }
}

TEST(LandlordTurn, TheLandlordsFirstPlayClearsTheBottomMarksAndLaterPlaysKeepThem) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // The landlord (chair 1) shows 20 cards, three of them from the bottom.
  std::vector<int32_t> hand;
  for (int f = 1; f <= 10; ++f) hand.push_back(Card(0, f));
  for (int f = 1; f <= 10; ++f) hand.push_back(Card(1, f));
  t.Give(1, 0, hand, true);
  for (int i = 17; i < 20; ++i) {
    auto* s = dynamic_cast<CLandlordCardSprite*>(t.view->GetSprite(i));
    ASSERT_NE(s, nullptr);
    s->bottomMark = 1;
  }
  auto marks = [&] {
    int n = 0;
    for (int i = 0; i < 20; ++i)
      if (auto* s = dynamic_cast<CLandlordCardSprite*>(t.view->GetSprite(i)))
        n += s->handState == kSpriteInHand && s->bottomMark == 1;
    return n;
  };
  t.info->SetCurrentChair(1);
  t.view->OnCardsThrown(Thrown(1, 0, 20, Reading({Card(0, 1)}, CT_SINGLE)).data(), 4 * ThrowRequest::kWords);
  EXPECT_EQ(marks(), 0);
  // A second play of 19 cards left: marks set again stay.
  for (int i = 17; i < 20; ++i) dynamic_cast<CLandlordCardSprite*>(t.view->GetSprite(i))->bottomMark = 1;
  t.view->OnCardsThrown(Thrown(1, 0, 20, Reading({Card(0, 2)}, CT_SINGLE)).data(), 4 * ThrowRequest::kWords);
  EXPECT_EQ(marks(), 3);
}

TEST(LandlordTurn, AnOwnPlayOfACardNotInTheHandSkipsThatCard) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.GiveOwn({Card(0, 3), Card(1, 3), Card(0, 9)});
  t.info->SetCurrentChair(0);
  // The server names a pair of 5s, of which the hand holds only one.
  t.view->OnCardsThrown(Thrown(0, 2, 20, Reading({Card(0, 3), Card(2, 3)}, CT_PAIR)).data(),
                        4 * ThrowRequest::kWords);
  EXPECT_EQ(t.OnTable(0), (std::vector<int32_t>{Card(0, 3)}));
  // The rest of the hand is unchanged: no other sprite stands in for the missing card.
  EXPECT_EQ(t.view->FindSeatSprite(0, Card(1, 3))->handState, kSpriteInHand);
  EXPECT_EQ(t.view->FindSeatSprite(0, Card(0, 9))->handState, kSpriteInHand);
  EXPECT_EQ(t.view->GetTableState()->lastChair, 0);
}

// ---- Time-out and trustee.

TEST(LandlordTurn, AuctionTimeOutsGiveUpByTheAuctionsKind) {
  // By points: no bid.
  {
    Table t;
    ASSERT_TRUE(t.Start(true)) << t.h.Error();
    t.info->SetTableStatus(kStatusAuction);
    t.info->SetCurrentChair(0);
    t.view->GetBidButton(3)->Show();
    t.view->OnTimeOut();
    const gametest::SentRequest* bid = t.LastSent(ids::kReqBid);
    ASSERT_NE(bid, nullptr);
    EXPECT_EQ(WordOf(bid->body, nbx::rec::bidReq::kGiveUp), 1);
    EXPECT_EQ(WordOf(bid->body, nbx::rec::bidReq::kPoints), 0);
    EXPECT_TRUE(t.probeView->robMoves.empty());
  }
  // Calling and robbing: no call while calling, no rob while robbing.
  struct Case {
    const char* what;
    int button;  // the call button shown and enabled
    ProbeView::RobMove move;
  };
  const Case cases[] = {{"call", 0, {1, 0, 0, 0}}, {"rob", 2, {0, 0, 1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t;
    ASSERT_TRUE(t.Start(true)) << t.h.Error();
    t.info->SetTableStatus(kStatusAuction);
    t.info->GetGameData()->header.crazyMode = 1;  // calling and robbing
    t.info->SetCurrentChair(0);
    for (int k = 0; k < CLandlordView::kCallButtons; ++k) t.view->GetCallButton(k)->Hide();
    t.view->GetCallButton(c.button)->Show();
    t.view->GetCallButton(c.button)->Enable(true);
    t.view->OnTimeOut();
    ASSERT_EQ(t.probeView->robMoves.size(), 1u);
    EXPECT_TRUE(t.probeView->robMoves[0] == c.move);
    EXPECT_EQ(t.Sent(ids::kReqBid), 0u);
  }
}

TEST(LandlordTurn, PlayTimeOutsLeadTheLowestFreeCardAndFollowByThePartnerRule) {
  struct Case {
    const char* what;
    std::vector<int32_t> hand;
    int lastChair;
    std::vector<int32_t> last;
    int32_t type;
    std::vector<int32_t> thrown;  // empty: a pass
  };
  const Case cases[] = {
      // The four 3s stay a bomb and the 2 ranks high: the 10 leads.
      {"lead", {Card(0, 1), Card(1, 1), Card(2, 1), Card(3, 1), Card(0, 0), Card(0, 8)}, -1, {}, 0, {Card(0, 8)}},
      {"the partner's beatable play", {Card(0, 9), Card(0, 11)}, 2, {Card(1, 3)}, CT_SINGLE, {}},
      {"a play that empties the hand over the partner", {Card(0, 9)}, 2, {Card(1, 3)}, CT_SINGLE, {Card(0, 9)}},
      {"the landlord's play", {Card(0, 9), Card(0, 11)}, 1, {Card(1, 3)}, CT_SINGLE, {Card(0, 9)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.GiveOwn(c.hand);
    t.OwnTurn(c.lastChair, c.lastChair < 0 ? CardTypeRecord{} : Reading(c.last, c.type));
    t.view->OnTimeOut();
    EXPECT_EQ(t.Sent(ids::kReqThrow), c.thrown.empty() ? 0u : 1u);
    EXPECT_EQ(t.Sent(ids::kReqPass), c.thrown.empty() ? 1u : 0u);
    if (!c.thrown.empty()) {
      EXPECT_EQ(t.ThrownCards(), c.thrown);
    }
    // Then the time-out asks for the trustee, once, after the play or pass went out.
    EXPECT_EQ(t.SentTableMessages(kTableMsgTrusteeOn), 1u);
    const auto& sent = t.h.Transport().sent;
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(WordOf(sent.back().body, nbx::rec::gameMsg::kInner), kTableMsgTrusteeOn);
  }
}

TEST(LandlordTurn, TheTrusteeActsOnTheSecondCountedTick) {
  struct Case {
    const char* what;
    bool auction;
    uint32_t request;
  };
  for (const Case& c : {Case{"auction", true, ids::kReqBid}, Case{"play", false, ids::kReqThrow}}) {
    SCOPED_TRACE(c.what);
    Table t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.GiveOwn({Card(0, 4), Card(0, 9)});
    t.view->SetTrustee(1);
    ASSERT_EQ(t.view->IsTrusteeOn(), 1);
    if (c.auction) {
      t.info->SetTableStatus(kStatusAuction);
      t.info->SetCurrentChair(0);
      t.view->GetBidButton(3)->Show();
    } else {
      t.OwnTurn(-1, {});
    }
    t.view->GetClock()->SetNumber(20);
    t.view->OnClockTick();
    EXPECT_EQ(t.Sent(c.request), 0u);
    t.view->OnClockTick();
    EXPECT_EQ(t.Sent(c.request), 1u);
  }
}

TEST(LandlordTurn, AnOfflineChairsClockIsReportedOnceAtTwenty) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.info->SetCurrentChair(1);
  t.view->GetBoard(t.view->SeatToView(1))->SetOffline(true);
  t.view->GetClock()->SetNumber(23);
  std::vector<int> reportsAt;
  for (int tick = 1; tick <= 6; ++tick) {
    const size_t before = t.SentTableMessages(kTableMsgOfflineClock);
    t.view->OnClockTick();
    if (t.SentTableMessages(kTableMsgOfflineClock) > before) reportsAt.push_back(t.view->GetClock()->GetNumber());
  }
  EXPECT_EQ(reportsAt, (std::vector<int>{20}));
}

// ---- Refused and withheld requests.

TEST(LandlordTurn, ARefusedPlayGivesTheTurnBackWithTheServersText) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.GiveOwn({Card(0, 4), Card(0, 9)});
  t.OwnTurn(2, Reading({Card(1, 3)}, CT_SINGLE));
  t.view->FindSeatSprite(0, Card(0, 9))->Raise();
  t.view->UpdatePlayButton();
  ASSERT_TRUE(t.view->GetPlayButton()->IsEnabled());
  t.h.Transport().script.push_back(Outcome::Text("not your turn"));
  t.view->ThrowSelected();
  EXPECT_EQ(t.Sent(ids::kReqThrow), 1u);
  EXPECT_TRUE(Table::Shown(t.view->GetPlayButton()));
  EXPECT_TRUE(Table::Shown(t.view->GetPassButton()));
  EXPECT_TRUE(t.h.Chat().Contains("not your turn"));
}

TEST(LandlordTurn, APlayTheChooserTakesOverLeavesTheButtonsHidden) {
  Table t;
  ASSERT_TRUE(t.Start(true)) << t.h.Error();
  t.info->GetGameData()->header.razzWord = CLandlordGameInfo::kRazzModeNibble | 5;
  t.GiveOwn({Card(0, 4), Card(0, 9)});
  t.OwnTurn(-1, {});
  t.probeView->chooserTakesPlay = true;
  t.view->FindSeatSprite(0, Card(0, 9))->Raise();
  t.view->UpdatePlayButton();
  ASSERT_TRUE(t.view->GetPlayButton()->IsEnabled());
  t.view->ThrowSelected();
  EXPECT_EQ(t.Sent(ids::kReqThrow), 0u);
  // Nothing went out yet: the turn's buttons stay away while the chooser is open.
  EXPECT_FALSE(Table::Shown(t.view->GetPlayButton()));
}

TEST(LandlordTurn, AFollowingTimeOutWhosePickThePlayButtonRefusesPasses) {
  Table t;
  ASSERT_TRUE(t.Start(true)) << t.h.Error();
  t.GiveOwn({Card(0, 9), Card(0, 11)});
  t.OwnTurn(1, Reading({Card(1, 3)}, CT_SINGLE));
  t.probeView->refusePlays = true;
  t.view->OnTimeOut();
  EXPECT_EQ(t.Sent(ids::kReqThrow), 0u);
  EXPECT_EQ(t.Sent(ids::kReqPass), 1u);
}

// ---- Voices and effects.

TEST(LandlordTurn, PlaysAreVoicedByTypeLeadAndGender) {
  const std::vector<int32_t> run = {Card(0, 1), Card(1, 2), Card(2, 3), Card(3, 4), Card(0, 5)};
  const std::vector<int32_t> higher = {Card(0, 2), Card(1, 3), Card(2, 4), Card(3, 5), Card(0, 6)};
  struct Case {
    const char* what;
    bool lead;
    int sex;
    int unLikeTip;
    std::vector<int32_t> cards;
    int32_t type;
    std::vector<const char*> sounds;
  };
  const Case cases[] = {
      {"lead straight, female", true, 1, 0, run, CT_STRAIGHT, {"female_Shunzi"}},
      {"over a straight, female", false, 1, 0, higher, CT_STRAIGHT, {"female_Da"}},
      {"pair of 2s", true, 0, 0, {Card(0, 0), Card(1, 0)}, CT_PAIR, {"22"}},
      {"rocket", false, 0, 0, {kSmallJoker, kBigJoker}, CT_ROCKET, {"Huojian", "Snd_rocket"}},
      {"bomb, voices off", false, 0, 1, {Card(0, 7), Card(1, 7), Card(2, 7), Card(3, 7)}, CT_BOMB, {"Snd_Bomb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.h.App().Settings().unLikeTip = c.unLikeTip;
    t.h.App().ChairRecord(2).SetSex(c.sex);
    t.Give(2, 20, std::vector<int32_t>(c.cards.size(), -1), true);
    if (c.lead) {
      t.SetLast(-1, {});
    } else {
      t.SetLast(1, Reading(run, CT_STRAIGHT));
    }
    t.info->SetCurrentChair(2);
    std::vector<size_t> before;
    for (const char* s : c.sounds) before.push_back(t.Played(s));
    t.view->OnCardsThrown(Thrown(2, 1, 20, Reading(c.cards, c.type)).data(), 4 * ThrowRequest::kWords);
    for (size_t i = 0; i < c.sounds.size(); ++i) EXPECT_EQ(t.Played(c.sounds[i]), before[i] + 1) << c.sounds[i];
    auto* board = dynamic_cast<CLandlordPlayerBoard*>(t.view->GetBoard(t.view->SeatToView(2)));
    ASSERT_NE(board, nullptr);
    if (c.unLikeTip != 0) {
      EXPECT_FALSE(Table::Shown(board->GetEffectPicture()));
    }
  }
}

TEST(LandlordTurn, AirplanesBombsAndRocketsShowTheirEffectOnTheBoard) {
  struct Case {
    std::vector<int32_t> cards;
    int32_t type;
    const char* picture;
    const char* sound;
  };
  const Case cases[] = {
      {{Card(0, 4), Card(1, 4), Card(2, 4), Card(0, 5), Card(1, 5), Card(2, 5)}, CT_AIRPLANE, "feiji", "Snd_feiji"},
      {{Card(0, 7), Card(1, 7), Card(2, 7), Card(3, 7)}, CT_BOMB, "bomb", "Snd_Bomb"},
      {{kSmallJoker, kBigJoker}, CT_ROCKET, "huojian", "Snd_rocket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    Table t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.Give(2, 20, std::vector<int32_t>(c.cards.size(), -1), true);
    t.SetLast(-1, {});
    t.info->SetCurrentChair(2);
    const size_t before = t.Played(c.sound);
    t.view->OnCardsThrown(Thrown(2, 1, 20, Reading(c.cards, c.type)).data(), 4 * ThrowRequest::kWords);
    EXPECT_EQ(t.Played(c.sound), before + 1);
    auto* board = dynamic_cast<CLandlordPlayerBoard*>(t.view->GetBoard(t.view->SeatToView(2)));
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->GetEffectPicture(), nullptr);
    EXPECT_TRUE(Table::Shown(board->GetEffectPicture()));
    engine::ImageRef shown;
    board->GetEffectPicture()->GetImageRef(&shown);
    gametest::ViewProbe probe(t.h);
    EXPECT_TRUE(probe.IsImage(shown, c.picture));
  }
}

// ---- Strengths.

TEST(LandlordTurn, ASingleTwoReadsFortyAfterTheFamilyRulesRan) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // The family's searches run on their own rules first.
  const int32_t family[] = {Card(0, 0)};
  CardTypeRecord familyRead = {};
  cardview::ReadPlay(0, family, 1, nullptr, &familyRead);
  int32_t out[20];
  CardTypeRecord found = {};
  ASSERT_TRUE(t.view->FindTypeInMask(family, 1, out, 20, {}, &found, CT_SINGLE, 0, 0));
  EXPECT_EQ(found.strength, 40);
}

TEST(LandlordTurn, NoWildcardBombIsSearchedWhileTheAuctionRuns) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // The 3s are wild: three 7s and a 3 are a soft bomb in the play, nothing in the auction.
  t.info->GetGameData()->header.razzWord = CLandlordGameInfo::kRazzModeNibble | 1;
  const int32_t cards[] = {Card(0, 5), Card(1, 5), Card(2, 5), Card(0, 1)};
  struct Case {
    int32_t status;
    int found;
  };
  for (const Case& c : {Case{kStatusPlaying, 1}, Case{kStatusAuction, 0}}) {
    SCOPED_TRACE(c.status);
    t.info->SetTableStatus(c.status);
    int32_t out[20];
    CardTypeRecord found = {};
    EXPECT_EQ(t.view->FindTypeInMask(cards, 4, out, 20, {}, &found, CT_SOFT_BOMB | CT_RAZZ_BOMB, 0, 0) != 0,
              c.found != 0);
  }
}

}  // namespace
