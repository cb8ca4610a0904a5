// The landlord view's hand flow in the whole client: the hand-start notice and its redeal
// case, the table's reset, the animated deal and its end, the hand's end and a seat's cards.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "game/family/card_sprite.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/landlord_frame.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_view.h"
#include "net/game_ids.h"
#include "table/landlord_game_data.h"
#include "tests/game/support/game_harness.h"
#include "tests/game/support/landlord_table.h"
#include "tests/game/support/pixel_probe.h"
#include "tests/game/support/view_probe.h"

namespace {

using gametest::HarnessOptions;
using gametest::ViewProbe;

// One round every 45 ms for 17 rounds, 765 ms in all. Tests that need the finished deal usually
// add 100 ms so that its last step has surely run.
constexpr uint32_t kDealMs = 17 * 45;
constexpr uint32_t kRequestTableState = 201140;

// The own 17 cards in deal order: the big joker, the highest, comes third.
const std::vector<int32_t> kOwnCards = {0, 13, 53, 1, 14, 2, 15, 3, 16, 4, 17, 5, 18, 6, 19, 7, 20};

// Hand-start words the cases change; the rest as the local server sends them.
struct Head {
  // These defaults describe an ordinary first hand with the own chair bidding first. A case
  // changes only the words it is about.
  int32_t hand = 1;
  int32_t baseSilver = 500;
  int32_t baseScore = 2;
  int32_t current = 0;
  // The number of cards per seat, which is also the number of deal rounds.
  int32_t rounds = 17;
  std::vector<int32_t> cards = kOwnCards;
  // A value of 1 turns the hand start into a redeal notice, and the decliner below then names the
  // chair that refused last. Neither word is asserted on in an ordinary hand.
  int32_t redeal = 0;
  int32_t decliner = 0;
  int32_t razz = 0;
  int32_t auctionKind = 0;
};

// The notice body is the memory image of a GameHeader. Value initialisation makes every word not
// set here zero, so a case never sends leftover bytes.
std::vector<uint8_t> HandStartBody(const Head& h) {
  GameHeader g{};
  g.handNumber = h.hand;
  g.baseDeposit = h.baseSilver;
  g.baseScore = h.baseScore;
  // No banker yet: the auction that follows the deal has still to find one.
  g.banker = -1;
  g.currentChair = h.current;
  g.status = 0x11;  // a hand, its auction running
  g.throwWait = 20;
  g.cardsPerHand = h.rounds;
  for (int i = 0; i < 20; ++i)
    g.cards[i] = i < static_cast<int>(h.cards.size()) ? h.cards[i] : -1;
  // From here the field names do not tell the use: in a hand start turnSeconds carries the redeal
  // word, word45 the declining chair and crazyMode the auction kind.
  g.turnSeconds = h.redeal;
  g.word45 = h.decliner;
  g.razzWord = h.razz;
  g.crazyMode = h.auctionKind;
  // The body is as long as the structure, so a change to GameHeader changes the message with it.
  std::vector<uint8_t> body(sizeof g);
  std::memcpy(body.data(), &g, sizeof g);
  return body;
}

class HandTable : public gametest::LandlordTable {
 public:
  using LandlordTable::LandlordTable;
  // The base start and a layout must both succeed before the game info is fetched. The info
  // pointer stays null until then, so tests assert this call before they use it.
  bool Start() {
    if (!LandlordTable::Start() || !LayOut()) return false;
    info = view->GetAppGameInfo();
    return info != nullptr;
  }
  // This only delivers the notice. The cards are dealt by timed steps, so a test has to advance
  // the clock before it looks at the hands.
  void HandStart(const Head& head = {}) { h.Inject(nbx::ids::kPushDeal, HandStartBody(head)); }
  size_t Played(const std::string& part) { return h.Music()->CountPlayed(part); }
  // A chair of -1 selects the hand cards of every seat, which the tests use to expect an empty
  // table or all 51 dealt cards.
  std::vector<gametest::SpriteInfo> InHand(int chair) const {
    return ViewProbe(h).Sprites(kSpriteInHand, chair);
  }
  // A missing object counts as not visible. Checks for something hidden therefore also pass for an
  // object that is not there.
  bool Visible(const engine::Entity* e) const { return e != nullptr && e->IsVisible(); }
  // The getter is passed as a member pointer, so the bid and the call buttons share one loop. The
  // caller must give the count that belongs to the getter.
  bool AnyVisible(engine::Button* (CLandlordView::*get)(int) const, int n) const {
    for (int k = 0; k < n; ++k)
      if (Visible((view->*get)(k))) return true;
    return false;
  }

  CLandlordGameInfo* info = nullptr;
};

TEST(LandlordHandStart, TheRoundLineNamesTheBaseOfTheRoom) {
  struct Row {
    const char* name;
    uint32_t roomOptions;
    const char* line;
  };
  const Row rows[] = {
      {"score room", 0, "\r\n<size=12>【第1局】基础分：<c=255>2<>分\r\n"},
      {"silver room", kRoomOptionSilver, "\r\n<size=12>【第1局】基础银：<c=255>500<>两\r\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HarnessOptions o = gametest::LandlordOptions();
    o.roomOptions = r.roomOptions;
    HandTable t(o);
    ASSERT_TRUE(t.Start()) << t.h.Error();
    // The trustee is switched on beforehand so that finding it off afterwards proves the hand
    // start did it.
    t.view->SetTrustee(1);
    // The three bits make 0x52. The new hand takes 0x2 and 0x40 away and must leave 0x10, which
    // shows that the word is masked and not simply set to zero.
    for (int chair = 0; chair < 3; ++chair) t.info->SetChairStatusWord(chair, 0x2 | 0x40 | 0x10);
    t.HandStart();
    EXPECT_EQ(t.h.Chat().Count(r.line), 1u);
    EXPECT_FALSE(t.h.Chat().Contains("重新发牌"));
    EXPECT_EQ(t.view->IsTrusteeOn(), 0);
    ViewProbe probe(t.h);
    for (int chair = 0; chair < 3; ++chair) {
      // Boards are found by their place in the view, not by the chair, so the chair is translated
      // first.
      const auto board = probe.BoardAt(t.view->SeatToView(chair));
      ASSERT_TRUE(board.has_value());
      EXPECT_FALSE(board->figureShown);
      // The started and waiting bits go with the new hand; others stay.
      EXPECT_EQ(t.info->GetChairStatusWord(chair), 0x10);
    }
    // The table is reset at once: the bottom backs lie in their frame, the start button is gone.
    EXPECT_EQ(t.view->GetBottomCard(0)->handState, kSpriteBottomRow);
    EXPECT_TRUE(t.Visible(t.view->GetBottomCardFrame()));
    EXPECT_FALSE(t.Visible(t.view->GetStartButton()));
  }
}

TEST(LandlordHandStart, ARedealShowsTheDeclinerThenResetsTheTableHalfASecondLater) {
  struct Row {
    const char* name;
    int32_t decliner;
    bool declineLine;
  };
  // The chairs are 0 to 2, so a decliner of 3 names nobody. The redeal still happens, but without
  // the decline line, the voice and the picture.
  const Row rows[] = {{"chair 1 declined", 1, true}, {"no chair named", 3, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HandTable t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    Head head;
    head.redeal = 1;
    head.decliner = r.decliner;
    t.HandStart(head);
    // The line, voice and picture must come or stay away together, so one flag of the row decides
    // all three.
    EXPECT_EQ(t.h.Chat().Contains(" <z=vq系统通知><c=255> Lefty<>不叫\r\n"), r.declineLine);
    // The decliner's no-bid picture at its seat and its voice.
    EXPECT_EQ(t.Played("BuJiao"), r.declineLine ? 1u : 0u);
    const auto left = ViewProbe(t.h).BoardAt(t.view->SeatToView(1));
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->effectShown, r.declineLine);
    EXPECT_EQ(t.h.Chat().Count(" <z=vq系统通知> 本轮无人叫分，重新发牌！\r\n"), 1u);
    // A redeal notice has no round line, just as an ordinary hand start has no redeal line.
    EXPECT_FALSE(t.h.Chat().Contains("【第1局】"));
    // The table's reset is due at 500 ms. At 450 ms the old table still stands with no card dealt,
    // and at 550 ms the bottom cards are in place.
    t.h.Advance(450);
    EXPECT_NE(t.view->GetBottomCard(0)->handState, kSpriteBottomRow);
    EXPECT_TRUE(t.InHand(-1).empty());
    t.h.Advance(100);
    EXPECT_EQ(t.view->GetBottomCard(0)->handState, kSpriteBottomRow);
    // This brings the time to 550 + 765 = 1315 ms. A deal that begins with the reset at 500 ms
    // ends at about 1265 ms, which leaves some 50 ms to spare.
    t.h.Advance(kDealMs);
    EXPECT_EQ(t.InHand(0).size(), 17u);
    EXPECT_EQ(t.Played("Snd_DealOver"), 1u);
  }
}

TEST(LandlordDeal, SeventeenCardsToEachSeatTheOwnFaceUpHighestLeftAndTheBottomFaceDown) {
  HandTable t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.HandStart();
  t.h.Advance(kDealMs + 100);
  const auto own = t.InHand(0);
  ASSERT_EQ(own.size(), 17u);
  // Card 53 comes third in the deal order, so finding it leftmost shows that the own hand is
  // sorted and not left as it was dealt.
  EXPECT_EQ(own.front().card, 53);
  for (size_t i = 0; i < own.size(); ++i) {
    // Together with the growing x below, the face and visibility checks cover the whole hand, not
    // only its two ends.
    EXPECT_EQ(own[i].faceShown, 1);
    EXPECT_TRUE(own[i].visible);
    if (i > 0) {
      EXPECT_GT(own[i].x, own[i - 1].x);
    }
  }
  ViewProbe probe(t.h);
  for (int chair = 1; chair < 3; ++chair) {
    SCOPED_TRACE(chair);
    const auto side = t.InHand(chair);
    ASSERT_EQ(side.size(), 17u);
    // The other seats' cards must stay face down. Their number is read from the board as well as
    // from the sprites, since a player sees only the count there.
    for (const auto& s : side) EXPECT_EQ(s.faceShown, 0);
    const auto board = probe.BoardAt(t.view->SeatToView(chair));
    ASSERT_TRUE(board.has_value());
    EXPECT_TRUE(board->countShown);
    EXPECT_EQ(board->count, 17);
  }
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // The three bottom cards take no part in the rounds: they lie in their own row, in index order
    // and with their backs shown. Either back size is accepted, as this test does not fix the size
    // regime.
    const gametest::SpriteInfo bottom = ViewProbe::Read(t.view->GetBottomCard(k));
    EXPECT_EQ(bottom.state, kSpriteBottomRow);
    EXPECT_EQ(bottom.faceShown, 0);
    EXPECT_EQ(bottom.order, k);
    EXPECT_TRUE(probe.IsImage(bottom.image, "牌背面82x110") || probe.IsImage(bottom.image, "牌背面98x132"));
  }
  // The deal sounds once every four rounds and once at its end.
  EXPECT_EQ(t.Played("Snd_DealCard"), 5u);
  EXPECT_EQ(t.Played("Snd_DealOver"), 1u);
  EXPECT_EQ(t.view->GetDealCounter(), 17);
}

TEST(LandlordDeal, TheDealsEndStartsTheClockForTheFirstBidder) {
  struct Row {
    const char* name;
    int lookOn;
    int32_t current;
  };
  const Row rows[] = {
      {"own chair first", 0, 0},
      {"another chair first", 0, 1},
      {"looker-on", 1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HarnessOptions o = gametest::LandlordOptions();
    o.lookOn = r.lookOn;
    HandTable t(o);
    ASSERT_TRUE(t.Start()) << t.h.Error();
    Head head;
    head.current = r.current;
    // A looker-on is sent no card values, so all 20 slots are -1. The hand must still have 17
    // sprites.
    if (r.lookOn != 0) head.cards.assign(20, -1);
    t.HandStart(head);
    t.h.Advance(kDealMs + 100);
    // A clock action other than 0 means that the countdown has something to do when it runs out,
    // so the clock is running and not merely drawn.
    EXPECT_NE(t.view->GetClockAction(), 0u);
    EXPECT_TRUE(t.Visible(t.view->GetClock()));
    EXPECT_EQ(t.info->GetCurrentChair(), r.current);
    const auto own = t.InHand(0);
    ASSERT_EQ(own.size(), 17u);
    // A looker-on sees the watched seat's cards face down too.
    for (const auto& s : own) EXPECT_EQ(s.faceShown, r.lookOn != 0 ? 0 : 1);
    EXPECT_EQ(t.view->GetTrusteeTicks(), 0);
    // Bid and call buttons belong to a player whose own turn it is. The remaining case, the own
    // chair first, is left to the next test because its buttons depend on the auction kind.
    if (r.current != 0 || r.lookOn != 0) {
      EXPECT_FALSE(t.AnyVisible(&CLandlordView::GetBidButton, CLandlordView::kBidButtons));
      EXPECT_FALSE(t.AnyVisible(&CLandlordView::GetCallButton, CLandlordView::kCallButtons));
    }
  }
}

TEST(LandlordDeal, TheFirstBidderGetsTheButtonsOfTheAuctionKind) {
  struct Row {
    const char* name;
    int32_t auctionKind;
    bool bid;
  };
  const Row rows[] = {{"points", 0, true}, {"calling and robbing", 1, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HandTable t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    Head head;
    head.auctionKind = r.auctionKind;
    t.HandStart(head);
    t.h.Advance(kDealMs + 100);
    // Exactly one set may appear: kind 0 shows the bid buttons and no call button, kind 1 the
    // reverse.
    EXPECT_EQ(t.AnyVisible(&CLandlordView::GetBidButton, CLandlordView::kBidButtons), r.bid);
    EXPECT_EQ(t.AnyVisible(&CLandlordView::GetCallButton, CLandlordView::kCallButtons), !r.bid);
  }
}

TEST(LandlordDeal, ALookerOnInARandomTableRoomAsksForTheTableStateAtTheDealsEnd) {
  HarnessOptions o = gametest::LandlordOptions();
  o.lookOn = 1;
  o.roomConfigs = kRoomConfigRandomTable;
  HandTable t(o);
  ASSERT_TRUE(t.Start()) << t.h.Error();
  Head head;
  head.cards.assign(20, -1);
  t.HandStart(head);
  // Counted after the hand start and before the clock moves, so requests from entering the table
  // are left out and only the one at the deal's end adds to it.
  const size_t before = t.Sent(kRequestTableState);
  t.h.Advance(kDealMs + 100);
  EXPECT_EQ(t.Sent(kRequestTableState), before + 1);
}

TEST(LandlordDeal, AWildcardHandIsDealtInRankOrderWhateverTheSortModeAndEndsWithTheRankCard) {
  struct Row {
    const char* name;
    int32_t razz;
    bool jokerFirst;
  };
  // The count sort puts the pairs first; the wildcard deal's own order does not.
  const Row rows[] = {{"plain hand", 0, false}, {"wildcard hand", 0x1A, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HandTable t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    // One toggle leads from the starting order to mode 6, the count sort. The assertion keeps the
    // test honest if the modes are ever reordered.
    t.view->ToggleSortMode();
    ASSERT_EQ(t.view->GetSortMode(), 6);
    Head head;
    head.razz = r.razz;
    t.HandStart(head);
    t.h.Advance(kDealMs + 100);
    const auto own = t.InHand(0);
    ASSERT_EQ(own.size(), 17u);
    // Cards n and n + 13 share a rank, so the own hand is eight pairs, 0 and 13 up to 7 and 20,
    // plus the single joker. Sorted by count, the joker cannot come first; sorted by rank, it
    // must.
    EXPECT_EQ(own.front().card == 53, r.jokerFirst);
    const CLandlordCardSprite* rank = t.view->GetRazzRankSprite();
    // Only a wildcard hand puts the rank card in the centre. In both cases it still shows its back
    // at this point.
    EXPECT_EQ(rank->handState == kSpriteWildCentre, r.razz != 0);
    EXPECT_EQ(rank->faceShown, 0);
  }
}

TEST(LandlordDeal, ACardsPerSeatWordOutsideOneToSeventeenDealsNothing) {
  // The values just outside the range on both sides, and a negative one. Each must be refused
  // before the first round, so neither a sound nor a counter step may follow.
  for (const int32_t rounds : {0, 18, -1}) {
    SCOPED_TRACE(rounds);
    HandTable t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    Head head;
    head.rounds = rounds;
    t.HandStart(head);
    // Far longer than the 765 ms of a full deal, so a deal that had started by mistake would be
    // over and heard.
    t.h.Advance(2000);
    EXPECT_TRUE(t.InHand(-1).empty());
    EXPECT_EQ(t.Played("Snd_DealCard"), 0u);
    EXPECT_EQ(t.Played("Snd_DealOver"), 0u);
    EXPECT_EQ(t.view->GetDealCounter(), 0);
  }
}

TEST(LandlordDeal, ANewHandStartDuringADealGivesOneDealAndOneEnd) {
  struct Row {
    const char* name;
    int32_t redeal;
  };
  const Row rows[] = {{"a second hand start", 0}, {"a redeal notice", 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HandTable t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.HandStart();
    // At 45 ms a round, 300 ms is about a third of the way through the first deal, so the second
    // notice meets a running one.
    t.h.Advance(300);
    Head second;
    second.redeal = r.redeal;
    // Apart from the joker 53, the first hand's cards all lie below 30. A card left over from the
    // broken-off deal would therefore fail the check on the own hand.
    second.cards = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46};
    t.HandStart(second);
    t.h.Advance(2000);
    EXPECT_EQ(t.Played("Snd_DealOver"), 1u);
    // Three seats with 17 cards each. Cards of the first deal left in a hand would push the number
    // above 51.
    EXPECT_EQ(t.InHand(-1).size(), 51u);
    const auto own = t.InHand(0);
    ASSERT_EQ(own.size(), 17u);
    for (const auto& s : own) EXPECT_GE(s.card, 30);
    EXPECT_EQ(t.view->GetDealCounter(), 17);
  }
}

TEST(LandlordDeal, ATableRestoreDuringADealEndsIt) {
  HandTable t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.HandStart();
  t.h.Advance(300);
  // A zeroed state of the full structure size is enough here, as the test looks only at whether
  // the running deal stops.
  std::vector<uint8_t> data(sizeof(LandlordGameData), 0);
  t.h.Inject(nbx::ids::kPushGameData, data);
  t.h.Advance(2000);
  EXPECT_EQ(t.Played("Snd_DealOver"), 0u);
  // By now the deal would have finished long ago. A counter below 17 and no closing sound show
  // that its steps were stopped rather than merely delayed.
  EXPECT_LT(t.view->GetDealCounter(), 17);
}

TEST(LandlordDelayed, ANewHandCancelsTheLastHandsPendingSteps) {
  struct Row {
    const char* name;
    uint32_t command;
  };
  const Row rows[] = {
      {"result box", kCmdLandlordShowResultBox},
      {"ready again", kCmdLandlordReadyAgain},
      {"table reset of a redeal", kCmdLandlordTableReset},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HandTable t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    // Due at 1000 ms, while the new hand starts at 300 ms. Without the cancelling the step would
    // fire 700 ms into the new hand, shortly before its deal ends at 765 ms.
    t.view->PostLater(r.command, 1000);
    t.h.Advance(300);
    t.HandStart();
    // Runs to 1800 ms, past both the old step's time and the end of the new deal.
    t.h.Advance(1500);
    EXPECT_FALSE(t.Visible(t.view->GetStartButton()));
    EXPECT_FALSE(t.Visible(t.view->GetResultBox()));
    // A reset arriving late would deal the hand again.
    EXPECT_EQ(t.Played("Snd_DealCard"), 5u);
    EXPECT_EQ(t.Played("Snd_DealOver"), 1u);
  }
}

TEST(LandlordDelayed, AStepPostedTwiceRunsOnce) {
  HandTable t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.HandStart();
  t.h.Advance(kDealMs + 100);
  // The same command is posted with two delays while the first is still waiting. Each posting has
  // its own number, yet the command may run only once.
  const uint64_t first = t.view->PostLater(kCmdLandlordTableReset, 200);
  const uint64_t second = t.view->PostLater(kCmdLandlordTableReset, 300);
  EXPECT_NE(first, second);
  t.h.Advance(400 + kDealMs);
  EXPECT_EQ(t.Played("Snd_DealOver"), 2u);
  // A full deal of 17 rounds sounds in rounds 0, 4, 8, 12 and 16, so the first deal and one reset
  // give 5 + 5. A second reset would break off the deal begun by the first and add its sounds to
  // the ten.
  EXPECT_EQ(t.Played("Snd_DealCard"), 10u);
}

TEST(LandlordReadyAgain, TheStartButtonComesBackForAPlayerOnly) {
  for (const int lookOn : {0, 1}) {
    SCOPED_TRACE(lookOn);
    HarnessOptions o = gametest::LandlordOptions();
    o.lookOn = lookOn;
    HandTable t(o);
    ASSERT_TRUE(t.Start()) << t.h.Error();
    // The reset takes the start button away, so its return below can only come from the delayed
    // command.
    t.view->OnTableReset();
    ASSERT_FALSE(t.Visible(t.view->GetStartButton()));
    t.view->PostLater(kCmdLandlordReadyAgain, 1000);
    t.h.Advance(1100);
    EXPECT_EQ(t.Visible(t.view->GetStartButton()), lookOn == 0);
  }
}

TEST(LandlordHandEnd, NothingIsDrawnButTheCardsStayUntilTheNextReset) {
  HandTable t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.HandStart();
  t.h.Advance(kDealMs + 100);
  // Remembered before the hand ends, since the test must show that the card values survive while
  // nothing is drawn any more.
  const int32_t firstCard = t.view->GetSprite(0)->card;
  t.view->OnHandEnd();
  ViewProbe probe(t.h);
  for (const auto& s : probe.Sprites()) EXPECT_FALSE(s.visible) << "sprite of card " << s.card;
  // The hand-over state is what separates a finished hand from a cleared one: the sprites leave
  // the table but keep their chair, card and order until the reset.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(t.view->GetBottomCard(k)->handState, kSpriteHandOver);
  EXPECT_EQ(t.view->GetRazzRankSprite()->handState, kSpriteHandOver);
  EXPECT_FALSE(t.Visible(t.view->GetBottomCardFrame()));
  EXPECT_FALSE(t.Visible(t.view->GetPlayButton()));
  EXPECT_EQ(t.view->GetSprite(0)->chair, 0);
  EXPECT_EQ(t.view->GetSprite(0)->card, firstCard);
  // The pack goes round the chairs one card at a time, so sprite 0 belongs to chair 0 and sprite 1
  // to chair 1.
  EXPECT_EQ(t.view->GetSprite(1)->chair, 1);
  t.view->ResetHand();
  // After the reset -1 stands for no chair and no card, and each sprite's order is its index
  // again, up to 53 for the last of the 54.
  EXPECT_EQ(t.view->GetSprite(0)->chair, -1);
  EXPECT_EQ(t.view->GetSprite(0)->card, -1);
  EXPECT_EQ(t.view->GetSprite(0)->order, 0);
  EXPECT_EQ(t.view->GetSprite(53)->order, 53);
}

TEST(LandlordResetHand, ThePlayStateOfTheLastHandIsCleared) {
  HandTable t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // The test writes into the live game data and reads the result through the same pointer, so the
  // reset has to change the data in place.
  LandlordGameData* d = t.info->GetGameData();
  d->table.lastChair = 2;
  d->table.level = 0;
  d->table.bombs = 3;
  for (ChairRecord& c : d->chairs) {
    c.cardsLeft = 5;
    c.bombs = 1;
  }
  t.info->SetCardsShownFlag(1);
  // The bottom and wild marks exist only in the landlord's own sprite class, hence the cast from
  // the common type.
  auto* first = dynamic_cast<CLandlordCardSprite*>(t.view->GetSprite(4));
  ASSERT_NE(first, nullptr);
  first->bottomMark = 1;
  first->wildMark = 1;
  t.view->ResetHand();
  EXPECT_EQ(t.view->GetSeatCount(), 3);
  EXPECT_EQ(t.view->GetDragAnchor(), -1);
  EXPECT_EQ(d->table.lastChair, -1);
  // The level goes back to 1 and not to 0, unlike the counts around it. The last chair goes to -1,
  // because 0 would name a real chair.
  EXPECT_EQ(d->table.level, 1);
  EXPECT_EQ(d->table.bombs, 0);
  for (const ChairRecord& c : d->chairs) {
    EXPECT_EQ(c.cardsLeft, 0);
    EXPECT_EQ(c.bombs, 0);
  }
  EXPECT_EQ(t.info->GetCardsShownFlag(), 0);
  EXPECT_EQ(first->bottomMark, 0);
  EXPECT_EQ(first->wildMark, 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(t.view->GetBottomCard(k)->order, k);
}

TEST(LandlordSeatCards, ASeatShowsTheListOnlyWhenItMatchesItsCards) {
  struct Row {
    const char* name;
    std::vector<int32_t> cards;
    bool shown;
  };
  // Chair 1 holds 3 cards face down; queens are wild (word 46 = 0x1A).
  const Row rows[] = {
      {"three cards", {10, 4, 23}, true},
      {"four cards for three", {10, 4, 23, 5}, false},
      {"none", {}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HandTable t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.info->GetGameData()->header.razzWord = 0x1A;
    // The seat's hand is built directly, without a deal. A sprite counts for the seat through its
    // chair and in-hand state, and the order decides which card of the list it takes.
    for (int k = 0; k < 3; ++k) {
      CCardSprite* s = t.view->GetSprite(k);
      s->chair = 1;
      s->viewPos = t.view->SeatToView(1);
      s->handState = kSpriteInHand;
      s->order = k;
      s->UpdateImage();
    }
    std::vector<int32_t> list = r.cards;
    // The count must equal the seat's three cards. A list of four or an empty one changes nothing:
    // the cards stay face down with value -1 and no wild mark.
    t.view->SetSeatCards(1, list.data(), static_cast<int>(list.size()));
    int marks = 0;
    for (int k = 0; k < 3; ++k) {
      auto* s = dynamic_cast<CLandlordCardSprite*>(t.view->GetSprite(k));
      EXPECT_EQ(s->faceShown, r.shown ? 1 : 0);
      EXPECT_EQ(s->card != -1, r.shown);
      // The marks are 0 or 1, so their sum is the number of wild cards shown.
      marks += s->wildMark;
    }
    // Of 10 (the queen of suit 0), 4 and 23 (the queen of suit 1), two are wild.
    EXPECT_EQ(marks, r.shown ? 2 : 0);
  }
}

TEST(LandlordDeal, TheLastOwnCardShowsThePacksFaceOfThatCard) {
  HandTable t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.HandStart();
  t.h.Advance(kDealMs + 100);
  const auto own = t.InHand(0);
  ASSERT_EQ(own.size(), 17u);
  // The last card is the rightmost, so no later card of the hand covers its face.
  const gametest::SpriteInfo& last = own.back();
  // The screen must be drawn after the deal and before it is captured, or the comparison would
  // read an older picture.
  t.h.RedrawAll();
  gametest::PresentedScreen screen(*t.h.Window(), t.h.Objects());
  ASSERT_TRUE(screen.ok());
  int left = 0, top = 0;
  screen.DrawnTopLeft(*last.sprite->GetPicture(), &left, &top);
  ViewProbe probe(t.h);
  // The face images depend on the sprite's size class, so the expected picture is chosen by the
  // sprite itself and holds for either card size.
  const char* faces = CCardSprite::HandFaceName(last.sprite->sizeClass);
  const gametest::PixelCompare same =
      screen.Compare(probe.Image(faces, last.card), last.card, left, top, 2, 2);
  EXPECT_TRUE(same.Same()) << same.Describe();
  // Not blind: another card's face differs there.
  const int other = last.card == 0 ? 1 : 0;
  const gametest::PixelCompare wrong =
      screen.Compare(probe.Image(faces, other), other, left, top, 2, 2);
  EXPECT_GT(wrong.mismatched, 0);
}

}  // namespace
