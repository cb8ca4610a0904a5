// The landlord view's play in the whole client: hints and the time-out pick over the own hand,
// the play request's body, plays and passes on the table, the own turn's buttons and automatic
// pass, the active seat, the clock and the time-out, the sort toggle and the button row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "framework/game_app.h"
#include "game/family/card_sprite.h"
#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_frame.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_view.h"
#include "net/game_ids.h"
#include "net/game_records.h"
#include "table/autoplay.h"
#include "table/card_functions.h"
#include "table/table_requests.h"
#include "tests/game/support/landlord_table.h"
#include "tests/game/support/seat_cards.h"

namespace {

using engine::EngineEvent;

constexpr uint32_t kRequestThrow = nbx::ids::kReqThrow;
constexpr uint32_t kRequestPass = nbx::ids::kReqPass;
constexpr uint32_t kRequestTableMessage = nbx::ids::kReqGameMessage;
constexpr int32_t kStatusPlaying = 0x100;

// Face f (0 the 2, 1 the 3 ... 12 the ace) of suit s; 52 and 53 the jokers.
constexpr int32_t Card(int suit, int face) {
  return suit * 13 + face;
}

// The rules' reading of a play, as the server sends it.
CardTypeRecord Reading(std::vector<int32_t> cards, int32_t type) {
  CardTypeRecord r = {};
  autoplay::FindTypeInMaskLongFirst(cards.data(), static_cast<int>(cards.size()), {}, &r, type);
  return r;
}

using gametest::WordOf;

// The own chair is 0: chair 2 plays before it, chair 1 after it; chair 1 is the landlord.
class Table : public gametest::LandlordTable {
 public:
  bool Start() {
    if (!LandlordTable::Start()) return false;
    info = Info();
    info->SetTableStatus(kStatusPlaying);
    info->SetBankerChair(1);
    return true;
  }
  // The own hand, on the table.
  void GiveOwn(const std::vector<int32_t>& cards) { gametest::PlaceSeatCards(*view, 0, 0, cards, true); }
  // The faces of the own raised cards, lowest first.
  std::vector<int> RaisedFaces() {
    int32_t cards[64];
    const int k = view->GetRaisedCards(cards, 64);
    std::vector<int> faces;
    for (int i = 0; i < k; ++i) faces.push_back(cards[i] % 13);
    std::sort(faces.begin(), faces.end());
    return faces;
  }
  size_t SentTableMessages(int32_t inner) {
    size_t n = 0;
    for (const gametest::SentRequest& r : h.Transport().sent)
      n += r.id == kRequestTableMessage && WordOf(r.body, nbx::rec::gameMsg::kInner) == inner ? 1 : 0;
    return n;
  }

  CLandlordGameInfo* info = nullptr;
};

TEST(LandlordPlay, HintPressesCycleCleanPlaysThenEveryPlay) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.GiveOwn({Card(0, 2), Card(1, 2), Card(0, 4), Card(0, 6)});  // 4 4 6 8
  t.SetLast(2, Reading({Card(2, 1)}, CT_SINGLE));
  const size_t before = t.Played("Snd_HitCard");
  std::vector<std::vector<int>> seen;
  for (int press = 0; press < 6; ++press) {
    t.view->Hint();
    seen.push_back(t.RaisedFaces());
  }
  // Faces: 2 the 4, 4 the 6, 6 the 8.
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{4}, {6}, {2}, {4}, {6}, {4}}));
  EXPECT_EQ(t.Played("Snd_HitCard"), before + 6);
  // Leading: nothing is raised and nothing sent.
  t.view->LowerRaisedCards();
  t.SetLast(-1, {});
  t.view->Hint();
  EXPECT_TRUE(t.RaisedFaces().empty());
  EXPECT_EQ(t.Sent(kRequestPass), 0u);
}

TEST(LandlordPlay, TheTimeOutPickRaisesTheCleanPlaySilently) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.GiveOwn({Card(0, 2), Card(1, 2), Card(0, 4), Card(0, 6)});
  t.SetLast(2, Reading({Card(2, 1)}, CT_SINGLE));
  const size_t before = t.Played("Snd_HitCard");
  t.view->SelectHintCards();
  EXPECT_EQ(t.RaisedFaces(), (std::vector<int>{4}));
  EXPECT_EQ(t.Played("Snd_HitCard"), before);
  EXPECT_EQ(t.Sent(kRequestPass), 0u);
}

TEST(LandlordPlay, ThePlayRequestCarriesTheReadingAndTheNextChair) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  const std::vector<int32_t> run = {Card(0, 1), Card(1, 2), Card(0, 3), Card(2, 4), Card(0, 5)};
  t.GiveOwn(run);
  t.SetLast(-1, {});
  t.view->ThrowCards(run.data(), 5);
  ASSERT_EQ(t.Sent(kRequestThrow), 1u);
  const gametest::SentRequest* sent = nullptr;
  for (const auto& r : t.h.Transport().sent)
    if (r.id == kRequestThrow) sent = &r;
  ASSERT_NE(sent, nullptr);
  // The head of 16 words and the five cards.
  ASSERT_EQ(sent->body.size(), 4u * (ThrowRequest::kCards + 5));
  EXPECT_EQ(WordOf(sent->body, ThrowRequest::kChair), 0);
  EXPECT_EQ(WordOf(sent->body, 5), t.view->GetNextChair(0));
  EXPECT_EQ(WordOf(sent->body, ThrowRequest::kType), CT_STRAIGHT);
  EXPECT_EQ(WordOf(sent->body, ThrowRequest::kCount), 5);
  // No reading beats the standing play: 10100 and nothing sent.
  t.SetLast(2, Reading({Card(0, 12), Card(1, 12)}, CT_PAIR));
  const int32_t pair[] = {Card(2, 3), Card(3, 3)};
  EXPECT_EQ(t.view->ThrowCards(pair, 2), 10100);
  EXPECT_EQ(t.Sent(kRequestThrow), 1u);
}

TEST(LandlordPlay, ActiveSeatClearsThePassedChairsAndRefusesAChairOutsideTheTable) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.info->SetCurrentChair(2);
  t.view->SetActiveSeat(1, 15);
  EXPECT_EQ(t.info->GetCurrentChair(), 1);
  EXPECT_EQ(t.view->GetClock()->GetNumber(), 15);
  EXPECT_EQ(t.view->GetChairRecord(1)->word0, 15);
  t.view->SetActiveSeat(3, 9);
  EXPECT_EQ(t.info->GetCurrentChair(), 1);
  EXPECT_EQ(t.view->GetClock()->GetNumber(), 15);
  t.view->SetActiveSeat(-1, 9);
  EXPECT_EQ(t.info->GetCurrentChair(), 1);
  EXPECT_EQ(t.view->GetChairRecord(3), nullptr);
}

TEST(LandlordPlay, PartnerChairs) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.info->SetBankerChair(1);
  EXPECT_EQ(t.view->IsPartnerChair(2), 1);
  EXPECT_EQ(t.view->IsPartnerChair(1), 0);
  t.info->SetBankerChair(0);
  EXPECT_EQ(t.view->IsPartnerChair(2), 0);
}

TEST(LandlordPlay, TheOwnClockAtZeroTimesOutOnceAndReportsEveryTenTicks) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.info->SetCurrentChair(1);  // not the own turn: the time-out does nothing
  t.view->GetClock()->SetNumber(0);
  std::vector<int> reportsAt;
  for (int tick = 1; tick <= 25; ++tick) {
    const size_t before = t.SentTableMessages(kTableMsgOverTime);
    t.view->OnClockTick();
    if (t.SentTableMessages(kTableMsgOverTime) > before) reportsAt.push_back(tick);
  }
  EXPECT_EQ(reportsAt, (std::vector<int>{3, 13, 23}));
  EXPECT_EQ(t.view->GetOverTimeTicks(), 25);
}

TEST(LandlordPlay, SortToggleAlternatesOneAndSix) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.GiveOwn({Card(0, 1), Card(1, 1), Card(0, 12)});
  const size_t before = t.Played("snd_sort");
  t.view->ToggleSortMode();
  EXPECT_EQ(t.view->GetSortMode(), 6);
  EXPECT_EQ(t.view->GetSavedSortMode(), 1);
  t.view->ToggleSortMode();
  EXPECT_EQ(t.view->GetSortMode(), 1);
  EXPECT_EQ(t.Played("snd_sort"), before + 2);
  EXPECT_EQ(t.view->GetLastTypeSelect(), 0u);
}

TEST(LandlordPlay, TimeOutSparesThePartnerAndBeatsTheLandlord) {
  struct Case {
    const char* what;
    int lastChair;
    size_t throws, passes;
  };
  const Case cases[] = {
      {"the partner's beatable play is passed", 2, 0, 1},
      {"the landlord's play is beaten", 1, 1, 0},
  };
  for (const Case& c : cases) {
    Table t;
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.GiveOwn({Card(0, 2), Card(1, 2), Card(0, 4), Card(0, 6)});
    t.info->SetBankerChair(1);
    t.info->SetCurrentChair(0);
    t.SetLast(c.lastChair, Reading({Card(2, 1)}, CT_SINGLE));
    // The own turn's buttons, as the turn shows them.
    t.view->GetPlayButton()->Show();
    t.view->GetPassButton()->Show();
    t.view->GetPassButton()->Enable(true);
    t.view->OnTimeOut();
    EXPECT_EQ(t.Sent(kRequestThrow), c.throws) << c.what;
    EXPECT_EQ(t.Sent(kRequestPass), c.passes) << c.what;
  }
}

TEST(LandlordPlay, APlayOnTheTableIsAnnouncedAndPassesTheTurn) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.info->SetCurrentChair(2);
  t.SetLast(-1, {});
  ThrowRequest r;
  r.w[ThrowRequest::kChair] = 2;
  r.w[5] = 1;
  r.w[7] = 20;
  r.SetPlay(Reading({Card(0, 1), Card(1, 2), Card(0, 3), Card(2, 4), Card(0, 5)}, CT_STRAIGHT));
  std::vector<uint8_t> body(4 * ThrowRequest::kWords);
  for (int i = 0; i < ThrowRequest::kWords; ++i)
    for (int b = 0; b < 4; ++b)
      body[static_cast<size_t>(i) * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(r.w[i]) >> (8 * b));
  const size_t shunzi = t.Played("Shunzi");
  t.view->OnCardsThrown(body.data(), body.size());
  EXPECT_EQ(t.Played("Shunzi"), shunzi + 1);
  EXPECT_EQ(t.view->GetTableState()->lastChair, 2);
  EXPECT_EQ(t.info->GetCurrentChair(), 1);
  EXPECT_EQ(t.view->GetClock()->GetNumber(), 20);
  // More than a hand of cards is refused: nothing changes.
  body[4 * ThrowRequest::kCount] = 21;
  body[4 * ThrowRequest::kChair] = 1;
  t.view->OnCardsThrown(body.data(), body.size());
  EXPECT_EQ(t.view->GetTableState()->lastChair, 2);
  // A short record is refused too.
  t.view->OnCardsThrown(body.data(), 20);
  EXPECT_EQ(t.view->GetTableState()->lastChair, 2);
}

}  // namespace
