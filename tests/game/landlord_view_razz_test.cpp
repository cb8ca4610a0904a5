// The landlord view's wildcard play in the whole client: the reveal of the hand's wildcard
// rank, the faces of wildcard plays put back on the table, the hand's wildcards standing
// leftmost, and the reading chooser with what it sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/button.h"
#include "engine/objects/control_base.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/landlord_frame.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_view.h"
#include "game/landlord/razz_chooser.h"
#include "game/landlord/razz_play.h"
#include "net/game_ids.h"
#include "table/autoplay.h"
#include "table/card_functions.h"
#include "table/table_requests.h"
#include "tests/game/support/game_harness.h"
#include "tests/game/support/landlord_table.h"
#include "tests/game/support/seat_cards.h"

namespace {

using engine::EngineEvent;

// A card by face (3..13 for 3..K, 14 the ace, 15 the 2) and suit 0..3. The hands here are in
// wildcard mode with the queens wild (word 46 = 0x1A).
int32_t C(int face, int suit = 0) {
  return 13 * suit + (face == 15 ? 0 : face - 2);
}
int32_t Q(int suit) {
  return C(12, suit);
}
constexpr int32_t kRazzWord = 0x1A;

using gametest::WordOf;

CardTypeRecord Reading(int32_t type, const std::vector<int32_t>& cards) {
  CardTypeRecord r;
  StartRecord(r, type, 0, 0, static_cast<int32_t>(cards.size()));
  std::copy(cards.begin(), cards.end(), r.cards);
  return r;
}

// A wildcard hand in play with the own chair the landlord and on turn, queens wild.
class RazzTable : public gametest::LandlordTable {
 public:
  bool Start() {
    if (!LandlordTable::Start() || !LayOut()) return false;
    info = view->GetAppGameInfo();
    LandlordGameData* d = info->GetGameData();
    d->header.razzWord = kRazzWord;
    d->header.status = 0x101;  // a hand in play
    d->header.currentChair = 0;
    d->header.banker = 0;
    d->header.throwWait = 20;
    d->header.bottom[0] = C(3, 3);
    d->header.bottom[1] = C(14, 2);
    d->header.bottom[2] = Q(0);
    return true;
  }
  // The own hand: sprites 0.. hold the cards, in hand at the own seat, face up.
  void OwnHand(const std::vector<int32_t>& cards) {
    gametest::PlaceSeatCards(*view, 0, 0, cards, false);
  }

  CLandlordGameInfo* info = nullptr;
};

TEST(RazzReveal, TheRankCardFlipsFliesIntoTheRowAndTheLandlordsTurnStarts) {
  RazzTable t;
  ASSERT_TRUE(t.Start());
  t.OwnHand({C(3), Q(1), C(5), Q(3), C(9)});
  t.view->SetTrustee(1);
  t.view->StartRazzRankFlip();
  CLandlordCardSprite* rank = t.view->GetRazzRankSprite();
  ASSERT_NE(rank, nullptr);
  // The trustee flag survives the clock's stop; the rank card is the queen of suit 2.
  EXPECT_EQ(t.view->IsTrusteeOn(), 1);
  EXPECT_EQ(rank->card, 26 + 10);
  EXPECT_NE(t.view->GetRazzRevealActions()[0], 0u);
  // The flip: 21 steps of 50 ms; then the rank card waits alone at the centre.
  t.h.Advance(1500);
  EXPECT_EQ(rank->handState, kSpriteWildCentre);
  EXPECT_EQ(rank->faceShown, 1);
  EXPECT_EQ(t.view->GetClockAction(), 0u);
  CLandlordCardSprite* first = t.view->GetBottomCard(0);
  const double startX = first->GetPicture()->GetX();
  const double rankX = rank->GetPicture()->GetX();
  // 490 ms after the flip the cards fly: the first bottom card in 2 steps of 30 ms, the rank
  // card in 10; the row is laid out 500 ms after the rank card's arrival.
  t.h.Advance(700);
  EXPECT_NE(first->GetPicture()->GetX(), startX);
  EXPECT_NE(rank->GetPicture()->GetX(), rankX);
  EXPECT_EQ(rank->handState, kSpriteWildCentre);
  t.h.Advance(600);
  EXPECT_EQ(rank->handState, kSpriteRevealRow);
  EXPECT_EQ(rank->order, 4);
  EXPECT_EQ(rank->groupCount, 5);
  EXPECT_NE(t.view->GetClockAction(), 0u);
  EXPECT_EQ(t.view->IsTrusteeOn(), 1);
  for (int k = 0; k < 3; ++k) {
    CLandlordCardSprite* b = t.view->GetBottomCard(k);
    EXPECT_EQ(b->handState, kSpriteRevealRow);
    EXPECT_EQ(b->order, k);
    EXPECT_EQ(b->groupCount, 5);
    EXPECT_EQ(b->faceShown, 1);
    EXPECT_EQ(b->card, t.info->GetGameData()->header.bottom[k]);
  }
  // Every wildcard of the hand is marked and stands leftmost.
  for (int i = 0; i < 5; ++i) {
    auto* s = static_cast<CLandlordCardSprite*>(t.view->GetSprite(i));
    const bool wild = s->card == Q(1) || s->card == Q(3);
    EXPECT_EQ(s->wildMark, wild ? 1 : 0) << i;
    if (wild) {
      EXPECT_LT(s->order, 2);
    }
  }
}

TEST(RazzReveal, ANewHandDuringTheRevealStopsIt) {
  RazzTable t;
  ASSERT_TRUE(t.Start());
  t.view->StartRazzRankFlip();
  t.h.Advance(1500);  // the rank card waits at the centre
  t.view->CancelRazzReveal();
  t.h.Advance(3000);
  EXPECT_EQ(t.view->GetRazzRankSprite()->handState, kSpriteWildCentre);
  EXPECT_EQ(t.view->GetClockAction(), 0u);
}

// Readings of 3 4 Q 6 7 with the queen read three ways (the cards do not change).
razz::RazzReadingSet ThreeReadings() {
  const std::vector<int32_t> cards = {C(3), C(4), Q(1), C(6), C(7)};
  razz::RazzReadingSet set;
  const int32_t types[3] = {CT_STRAIGHT, CT_AIRPLANE, CT_FOUR_TWO};
  for (int i = 0; i < 3; ++i) {
    set.list.readings[i] = Reading(types[i], cards);
    set.records[i * razz::kRecordInts] = 3 + i;
    set.records[i * razz::kRecordInts + 1] = 7;
  }
  set.list.count = 3;
  return set;
}

TEST(RazzChooserInView, AFreeLeadWithTwoReadingsOpensTheChooserAboveTheHand) {
  RazzTable t;
  ASSERT_TRUE(t.Start());
  t.OwnHand({C(3), C(4), Q(1), C(6), C(7), C(9), C(10)});
  razz::RazzReadingSet set = ThreeReadings();
  set.list.count = 2;
  CardTypeRecord play = {};
  int32_t sub[4] = {};
  EXPECT_EQ(t.view->ApplyRazzReadings(set, true, &play, sub), 1);
  CRazzChooser* ch = t.view->GetRazzChooser();
  ASSERT_NE(ch, nullptr);
  EXPECT_TRUE(ch->IsVisible());
  EXPECT_STREQ(ch->BackgroundName(), "bk");
  // Centred on the view, 92 pixels above the own hand's top edge.
  double top = 1e9;
  for (int i = 0; i < 7; ++i) top = std::min(top, t.view->GetSprite(i)->GetPicture()->GetTop());
  EXPECT_EQ(static_cast<int>(ch->GetY()), static_cast<int>(top) - 92);
  EXPECT_EQ(t.Sent(nbx::ids::kReqThrow), 0u);
  // The same cards following a play are sent at once with the first reading.
  EXPECT_EQ(t.view->ApplyRazzReadings(set, false, &play, sub), 0);
  EXPECT_EQ(play.type, CT_STRAIGHT);
  EXPECT_EQ(sub[0], 3);
  EXPECT_EQ(sub[1], 7);
}

// The chooser opened on the three readings of the own lead, the cards raised.
void OpenThree(RazzTable& t) {
  t.OwnHand({C(3), C(4), Q(1), C(6), C(7), C(9), C(10)});
  for (int i = 0; i < 5; ++i) t.view->GetSprite(i)->Raise();
  CardTypeRecord play = {};
  int32_t sub[4] = {};
  ASSERT_EQ(t.view->ApplyRazzReadings(ThreeReadings(), true, &play, sub), 1);
}

int RaisedCount(RazzTable& t) {
  int n = 0;
  for (int i = 0; i < 7; ++i) n += t.view->GetSprite(i)->raised;
  return n;
}

TEST(RazzChooserInView, AnOptionSendsItsReadingWithItsSubstitution) {
  RazzTable t;
  ASSERT_TRUE(t.Start());
  OpenThree(t);
  CRazzChooser* ch = t.view->GetRazzChooser();
  ASSERT_NE(ch, nullptr);
  EXPECT_STREQ(ch->BackgroundName(), "bk01");
  t.h.Click(ch->GetOption(1));
  ASSERT_EQ(t.Sent(nbx::ids::kReqThrow), 1u);
  const std::vector<uint8_t>& body = t.LastSent(nbx::ids::kReqThrow)->body;
  EXPECT_EQ(WordOf(body, 3), 0);  // the own chair
  EXPECT_EQ(WordOf(body, 5), 2);  // the chair after it
  EXPECT_EQ(WordOf(body, 8), 4);
  EXPECT_EQ(WordOf(body, 9), 7);
  EXPECT_EQ(WordOf(body, 10), 0);
  EXPECT_EQ(WordOf(body, 12), CT_AIRPLANE);
  EXPECT_EQ(WordOf(body, 15), 5);
  EXPECT_FALSE(ch->IsVisible());
  EXPECT_EQ(RaisedCount(t), 0);
}

TEST(RazzChooserInView, ClosingSendsNothingAndLeavesThePlayButtonDisabled) {
  RazzTable t;
  ASSERT_TRUE(t.Start());
  OpenThree(t);
  CRazzChooser* ch = t.view->GetRazzChooser();
  t.h.Click(ch->GetCloseButton());
  EXPECT_FALSE(ch->IsVisible());
  EXPECT_EQ(RaisedCount(t), 0);
  EXPECT_EQ(t.Sent(nbx::ids::kReqThrow), 0u);
  ASSERT_NE(t.view->GetPlayButton(), nullptr);
  EXPECT_TRUE(t.view->GetPlayButton()->IsVisible());
  EXPECT_FALSE(t.view->GetPlayButton()->IsEnabled());
}

TEST(RazzChooserInView, ASecondChooserReplacesTheFirstWhole) {
  RazzTable t;
  ASSERT_TRUE(t.Start());
  OpenThree(t);
  CRazzChooser* first = t.view->GetRazzChooser();
  const uint32_t firstId = first->GetId();
  const uint32_t firstCard = first->GetRowCards(2)[0]->GetId();
  const size_t objects = t.h.Objects()->GetObjectCount();
  CardTypeRecord play = {};
  int32_t sub[4] = {};
  ASSERT_EQ(t.view->ApplyRazzReadings(ThreeReadings(), true, &play, sub), 1);
  EXPECT_NE(t.view->GetRazzChooser(), nullptr);
  EXPECT_EQ(t.h.Objects()->FindObjectById(firstId), nullptr);
  EXPECT_EQ(t.h.Objects()->FindObjectById(firstCard), nullptr);
  EXPECT_EQ(t.h.Objects()->GetObjectCount(), objects);
}

TEST(RazzChooserInView, ARefusedChoiceGivesTheTurnBackWithTheServersText) {
  RazzTable t;
  ASSERT_TRUE(t.Start());
  OpenThree(t);
  t.h.Transport().script.push_back(gametest::Outcome::Text("not your turn"));
  EXPECT_NE(t.view->ChooseRazzReading(0), 10);
  EXPECT_TRUE(t.h.Chat().Contains("not your turn"));
  EXPECT_TRUE(t.view->GetPlayButton()->IsVisible());
}

TEST(RazzChooserInView, TheTurnsTimeOutHidesTheChooser) {
  RazzTable t;
  ASSERT_TRUE(t.Start());
  OpenThree(t);
  t.view->CloseRazzChooserOnTimeOut();
  EXPECT_FALSE(t.view->GetRazzChooser()->IsVisible());
  EXPECT_EQ(RaisedCount(t), 0);
  EXPECT_TRUE(t.view->GetPlayButton()->IsVisible());
}

TEST(RazzTablePlays, ARestoredPlayShowsItsFacesAndMarks) {
  RazzTable t;
  ASSERT_TRUE(t.Start());
  // 5 of suit 0 and a queen standing for a 5: packed value 3 in bits 0-3.
  for (int i = 0; i < 2; ++i) {
    CCardSprite* s = t.view->GetSprite(i);
    s->card = i == 0 ? C(5, 0) : Q(2);
    s->chair = 1;
  }
  const int32_t cards[2] = {C(5, 0), Q(2)};
  t.view->RestoreRazzPlay(1, CT_PAIR, cards, 2, 0x3);
  auto* a = static_cast<CLandlordCardSprite*>(t.view->FindSpriteByCard(C(5, 1)));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->handState, kSpriteOnTable);
  EXPECT_EQ(a->order, 0);
  EXPECT_EQ(a->wildMark, 1);
  EXPECT_EQ(a->viewPos, t.view->SeatToView(1));
  auto* b = static_cast<CLandlordCardSprite*>(t.view->FindSpriteByCard(C(5, 0)));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->order, 1);
  EXPECT_EQ(b->wildMark, 0);
}

TEST(RazzTablePlays, PackedSubstitutionsReadBitsZeroToElevenAndSixteenToNineteen) {
  EXPECT_EQ(CLandlordView::UnpackRazz(0x50321), (std::array<int32_t, 4>{1, 2, 3, 5}));
  EXPECT_EQ(CLandlordView::UnpackRazz(0x7000), (std::array<int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(CLandlordView::UnpackRazz(-1), (std::array<int32_t, 4>{15, 15, 15, 15}));
}

TEST(RazzTablePlays, APairWithAWildcardFirstIsNamedByTheOtherCard) {
  RazzTable t;
  ASSERT_TRUE(t.Start());
  EXPECT_EQ(t.view->RazzPairVoiceCard(Reading(CT_PAIR, {Q(0), C(7, 1)})), C(7, 1));
  EXPECT_EQ(t.view->RazzPairVoiceCard(Reading(CT_PAIR, {C(7, 1), Q(0)})), C(7, 1));
  EXPECT_EQ(t.view->RazzPairVoiceCard(Reading(CT_PAIR, {Q(0), Q(1)})), Q(0));
  // The voice of a play shown on the table names the pair the same way.
  struct Case {
    std::vector<int32_t> cards;
    const char* voice;
  };
  const Case cases[] = {
      {{Q(0), C(7, 1)}, "77"},
      {{C(7, 1), Q(0)}, "77"},
      {{Q(0), Q(1)}, "QQ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.voice);
    ThrowRequest play;
    play.w[ThrowRequest::kChair] = 2;
    play.SetPlay(Reading(CT_PAIR, c.cards));
    const size_t before = t.h.Music()->CountPlayed(c.voice);
    t.view->PlayCardTypeVoice(1, play.w.data());
    EXPECT_EQ(t.h.Music()->CountPlayed(c.voice), before + 1);
  }
}

// The own hand's order by sort mode, in and out of the auction of a wildcard hand: the cards
// left to right.
TEST(RazzHandOrder, ModesOneFiveAndSixPutTheWildcardsLeftmostOutsideTheAuction) {
  const std::vector<int32_t> hand = {C(3), Q(1), C(9), C(9, 1), Q(3), C(14)};
  struct Case {
    int mode;
    bool auction;
    std::vector<int32_t> row;
  };
  const Case cases[] = {
      {1, false, {Q(3), Q(1), C(14), C(9, 1), C(9), C(3)}},
      {6, false, {Q(3), Q(1), C(9, 1), C(9), C(14), C(3)}},
      {5, false, {Q(1), Q(3), C(3), C(14), C(9), C(9, 1)}},
      {7, false, {C(14), Q(3), Q(1), C(9, 1), C(9), C(3)}},
      {4, false, {C(3), C(9), C(9, 1), Q(1), Q(3), C(14)}},
      {1, true, {C(14), Q(3), Q(1), C(9, 1), C(9), C(3)}},
      {5, true, {C(3), C(14), C(9), C(9, 1), Q(1), Q(3)}},
  };
  RazzTable t;
  ASSERT_TRUE(t.Start());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.auction ? " in the auction" : ""));
    t.info->GetGameData()->header.status = c.auction ? 0x111 : 0x101;
    t.OwnHand(hand);
    t.view->SortSeatCards(c.mode);
    std::vector<std::pair<int, int32_t>> placed;
    for (size_t i = 0; i < hand.size(); ++i) {
      const CCardSprite* s = t.view->GetSprite(static_cast<int>(i));
      placed.push_back({s->order, s->card});
    }
    std::sort(placed.begin(), placed.end());
    std::vector<int32_t> row;
    for (const auto& p : placed) row.push_back(p.second);
    EXPECT_EQ(row, c.row);
  }
}

}  // namespace

namespace {

// The own play request in a wildcard hand: a free lead whose cards read several ways worth
// offering opens the chooser and sends nothing yet; cards that read one way go out at once, with
// the ranks the wildcards stand for in words 8 to 11 and the reading in words 12 on.
TEST(RazzChooserInView, ThePlayRequestOpensTheChooserOnAFreeLeadWithReadingsToChoose) {
  struct Case {
    const char* name;
    std::vector<int32_t> play;
    std::vector<int32_t> last;  // the standing play of chair 1; empty: a free lead
    int32_t lastType;
    int readings;
    bool chooser;
    std::vector<int32_t> words;  // words 8 to 12 of the play sent
  };
  const std::vector<int32_t> pairsAndQueens = {C(3), C(3, 1), C(4), C(4, 1), C(5), C(5, 1),
                                               Q(1), Q(2)};
  const Case cases[] = {
      {"two pairs and two queens, read three ways", {C(3), C(3, 1), C(4), C(4, 1), Q(1), Q(2)},
       {}, 0, 3, true, {}},
      {"three pairs and two queens on a lead", pairsAndQueens, {}, 0, 3, true, {}},
      {"the same cards following four 3s with two pairs",
       pairsAndQueens,
       {C(3, 2), C(3, 3), C(3), C(3, 1), C(9), C(9, 1), C(10), C(10, 1)},
       CT_FOUR_TWO_PAIRS,
       1,
       false,
       {3, 3, 0, 0, CT_FOUR_TWO_PAIRS}},
      {"a plain pair", {C(9), C(9, 1)}, {}, 0, 1, false, {0, 0, 0, 0, CT_PAIR}},
      {"a queen beside a 5: a pair of 5s", {C(5), Q(1)}, {}, 0, 1, false, {3, 0, 0, 0, CT_PAIR}},
      {"3 4 5 6 and two queens: a straight to the 8",
       {C(3), C(4), C(5), C(6), Q(1), Q(2)},
       {},
       0,
       1,
       false,
       {5, 6, 0, 0, CT_STRAIGHT}},
      {"three 5s and a queen: a soft bomb", {C(5), C(5, 1), C(5, 2), Q(1)}, {}, 0, 1, false,
       {3, 0, 0, 0, CT_SOFT_BOMB}},
      {"two queens alone stand for nothing", {Q(1), Q(2)}, {}, 0, 1, false,
       {0, 0, 0, 0, CT_PAIR}},
  };
  // One client for every case: a play request keeps nothing of the one before but what the
  // next one overwrites.
  RazzTable t;
  ASSERT_TRUE(t.Start());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (CRazzChooser* open = t.view->GetRazzChooser()) open->Hide();
    const size_t sentBefore = t.Sent(nbx::ids::kReqThrow);
    TableState& table = t.info->GetGameData()->table;
    table.lastChair = -1;
    std::vector<int32_t> hand = c.play;
    hand.push_back(C(14, 3));
    gametest::PlaceSeatCards(*t.view, 0, 0, hand, true);  // the last case's cards leave play
    for (size_t i = 0; i < c.play.size(); ++i) t.view->GetSprite(static_cast<int>(i))->Raise();
    autoplay::RazzSetup razz{1, t.info->GetRazzRank()};
    CardTypeRecord last = {};
    if (c.lastType != 0) {
      ASSERT_EQ(autoplay::FindTypeInMask(c.last.data(), static_cast<int>(c.last.size()), {},
                                         &last, c.lastType),
                1);
      table.lastChair = 1;
      table.lastPlay = last;
    }
    CardTypeList readings;
    ASSERT_EQ(autoplay::ReadPlay(c.play.data(), static_cast<int>(c.play.size()),
                                 c.lastType != 0 ? &last : nullptr, razz, &readings),
              1);
    EXPECT_EQ(readings.count, c.readings);
    const int result = t.view->ThrowCards(c.play.data(), static_cast<int>(c.play.size()));
    CRazzChooser* ch = t.view->GetRazzChooser();
    const bool open = ch != nullptr && ch->IsVisible();
    EXPECT_EQ(open, c.chooser) << result;
    ASSERT_EQ(t.Sent(nbx::ids::kReqThrow) - sentBefore, c.chooser ? 0u : 1u);
    if (!c.chooser) {
      const gametest::SentRequest* sent = t.LastSent(nbx::ids::kReqThrow);
      std::vector<int32_t> words;
      for (size_t w = 8; w <= 12; ++w) words.push_back(WordOf(sent->body, w));
      EXPECT_EQ(words, c.words);
    }
  }
}

// The faces' ranks of a chooser row, 3 for the 3 up to 15 for the 2, sorted.
std::vector<int> RowRanks(const CRazzChooser& ch, int row) {
  std::vector<int> ranks;
  for (const CLandlordCardSprite* s : ch.GetRowCards(row)) ranks.push_back(CardRank(s->card) + 2);
  std::sort(ranks.begin(), ranks.end());
  return ranks;
}

// 3 3 4 4 and two queens read as a pair straight to the 5, an airplane of 3s and 4s, and four 4s
// with two 3s: each row shows its own stand-ins, and the option sends the reading it shows.
TEST(RazzChooserInView, EachRowShowsItsReadingsStandInsAndTheOptionSendsThem) {
  RazzTable t;
  ASSERT_TRUE(t.Start());
  const std::vector<int32_t> play = {C(3), C(3, 1), C(4), C(4, 1), Q(1), Q(2)};
  std::vector<int32_t> hand = play;
  hand.push_back(C(14, 3));
  t.OwnHand(hand);
  for (size_t i = 0; i < play.size(); ++i) t.view->GetSprite(static_cast<int>(i))->Raise();
  EXPECT_EQ(t.view->ThrowCards(play.data(), static_cast<int>(play.size())), 0);
  CRazzChooser* ch = t.view->GetRazzChooser();
  ASSERT_NE(ch, nullptr);
  ASSERT_EQ(ch->Rows(), 3);
  EXPECT_EQ(RowRanks(*ch, 0), (std::vector<int>{3, 3, 4, 4, 5, 5}));
  EXPECT_EQ(RowRanks(*ch, 1), (std::vector<int>{3, 3, 3, 4, 4, 4}));
  EXPECT_EQ(RowRanks(*ch, 2), (std::vector<int>{3, 3, 4, 4, 4, 4}));
  // The wildcards keep their marks under the faces they show.
  int marked = 0;
  for (const CLandlordCardSprite* s : ch->GetRowCards(1)) marked += s->wildMark;
  EXPECT_EQ(marked, 2);
  t.h.Click(ch->GetOption(1));
  ASSERT_EQ(t.Sent(nbx::ids::kReqThrow), 1u);
  const std::vector<uint8_t>& body = t.LastSent(nbx::ids::kReqThrow)->body;
  std::vector<int32_t> words;
  for (size_t w = 8; w <= 12; ++w) words.push_back(WordOf(body, w));
  EXPECT_EQ(words, (std::vector<int32_t>{1, 2, 0, 0, CT_AIRPLANE}));
}

}  // namespace
