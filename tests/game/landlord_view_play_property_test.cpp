// Seeded own hands and standing plays, wildcard hands among them, on the landlord view in the
// whole client: every hint the view raises enables the play button (or the press passes because
// nothing beats), and the view's time-out choice is the shared automatic play's, one the play
// button takes or, following, the pass of a pick the button refuses. Every play the view would
// send of these (its play request's body) is one the server's own table takes in the same state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/objects/button.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_view.h"
#include "game/landlord/razz_chooser.h"
#include "net/game_ids.h"
#include "table/autoplay.h"
#include "table/card_rules.h"
#include "table/game_table.h"
#include "table/landlord_table.h"
#include "table/table_requests.h"
#include "tests/game/support/landlord_table.h"
#include "tests/game/support/seat_cards.h"

namespace {

constexpr int kHands = 5000;

struct Counts {
  int follows = 0;
  int hints = 0;
  int hintPasses = 0;
  int wildHands = 0;
  int timeOutPlays = 0;
  int refusedPicks = 0;
  int sentChecked = 0;  // play requests the server's table checked
  int chooserPlays = 0;  // of them, sent from the wildcard chooser's first option
};

// The server's own table, dealt and in the card play, its hands and standing play then set to
// each seeded hand's: chair 0 holds the own hand, chairs 1 and 2 the rest of the deck.
class ServerTable {
 public:
  bool Start() {
    for (int c = 0; c < 3; ++c) {
      auto u = std::make_unique<TableUser>();
      u->userId = 100 + c;
      u->chair = c;
      u->deposit = 10000;
      table_.AddUser(std::move(u));
      table_.SetChairOptions(c, kChairOptDeposit);
    }
    std::vector<int32_t> deck(54);
    for (int i = 0; i < 54; ++i) deck[static_cast<size_t>(i)] = i;
    if (!table_.SetNextDeck(deck.data(), 54)) return false;
    int started = -1;
    if (table_.StartGame(&started, StartGameArgs{}) != kStartOk) return false;
    table_.SetBanker(1);
    table_.SetRunningBid(1);
    table_.OnLandlordSet();
    return (table_.Status() & kStatusCardPlay) != 0;
  }

  // Chair 0 on turn holding `hand`, `last` standing from `lastChair` (-1: a lead).
  bool Set(const std::vector<int32_t>& hand, const CardTypeRecord& last, int lastChair,
           const autoplay::RazzSetup& razz) {
    for (int card = 0; card < 54; ++card) {
      const CardRecord* r = table_.FindCardRecord(card);
      if (r == nullptr) return false;
      const bool own = std::find(hand.begin(), hand.end(), card) != hand.end();
      const int owner = own ? 0 : 1 + card % 2;
      if (r->owner != owner && !table_.TransferCard(r->owner, owner, card)) return false;
      if (r->state != kCardInHand) return false;
    }
    TableState* ts = table_.GetTableData();
    ts->lastChair = lastChair;
    ts->lastPlay = lastChair >= 0 ? last : CardTypeRecord{};
    table_.SetCurrentChair(0);
    table_.SetTableOptions(0);
    table_.SetRazzMode(razz.razzMode);
    table_.SetRazzRank(razz.razzMode != 0 ? razz.razzRank : 0);
    return true;
  }

  // Whether the table takes a play request's body (a shorter body lists no more cards).
  bool Takes(const std::vector<uint8_t>& body) {
    if (body.size() < ThrowRequest::kCards * 4 || body.size() > ThrowRequest::kWords * 4 ||
        body.size() % 4 != 0)
      return false;
    ThrowRequest r;
    std::memcpy(r.w.data(), body.data(), body.size());
    return table_.CheckThrow(r) != 0;
  }

 private:
  LandlordTable table_;
};

class PlayProperty : public gametest::LandlordTable {
 public:
  PlayProperty() : LandlordTable(Options()) {}

  bool Start() {
    if (!LandlordTable::Start()) return false;
    info = Info();
    info->SetTableStatus(0x100);
    info->SetBankerChair(1);
    info->SetCurrentChair(0);
    return server.Start();
  }

  // One seeded hand; "" when every check held, else the first that broke.
  std::string Check(uint32_t seed, Counts* counts) {
    std::mt19937 rng(seed);
    std::vector<int32_t> deck(54);
    for (int i = 0; i < 54; ++i) deck[static_cast<size_t>(i)] = i;
    std::shuffle(deck.begin(), deck.end(), rng);
    const int n = 1 + static_cast<int>(rng() % 20);
    const std::vector<int32_t> hand(deck.begin(), deck.begin() + n);
    const bool wild = rng() % 3 == 0;
    const int rank = static_cast<int>(rng() % 13);
    autoplay::RazzSetup razz;
    if (wild) razz = {1, rank};
    info->GetGameData()->header.razzWord = wild ? CLandlordGameInfo::kRazzModeNibble | rank : 0;
    counts->wildHands += wild;
    // The standing play: another hand's automatic lead from the rest of the deck, or a lead.
    CardTypeRecord last = {};
    int lastChair = -1;
    if (rng() % 4 != 0) {
      const int m = 1 + static_cast<int>(rng() % 17);
      std::vector<int32_t> other(deck.begin() + n, deck.begin() + std::min(54, n + m));
      autoplay::Turn lead;
      lead.hand = other.data();
      lead.handCount = static_cast<int>(other.size());
      lead.razz = razz;
      int32_t led[20];
      const int k = autoplay::TimeOutPlay(lead, led);
      CardTypeList readings;
      if (k > 0 && autoplay::ReadPlay(led, k, nullptr, razz, &readings)) {
        last = readings.readings[0];
        lastChair = 1 + static_cast<int>(rng() % 2);
      }
    }
    gametest::PlaceSeatCards(*view, 0, 0, hand, true);
    TableState* ts = view->GetTableState();
    ts->lastChair = lastChair;
    ts->lastPlay = last;
    if (!server.Set(hand, last, lastChair, razz)) return "the server's table did not take the hand";

    ShowTurnButtons();
    // The hint press.
    if (lastChair >= 0) {
      ++counts->follows;
      const size_t passes = Sent(nbx::ids::kReqPass);
      view->Hint();
      const std::vector<int32_t> raised = Raised();
      if (raised.empty()) {
        if (Sent(nbx::ids::kReqPass) != passes + 1) return "a hint that raised nothing and did not pass";
        ++counts->hintPasses;
      } else {
        ++counts->hints;
        if (!view->GetPlayButton()->IsEnabled()) return "a hint the play button refuses";
        const std::string sent = SendRaised(counts);
        if (!sent.empty()) return "the hint " + List(raised) + ": " + sent;
      }
    }

    // The time-out choice.
    view->LowerRaisedCards();
    // The shared choice over the hand as the view lists it (ties go by the list's order).
    int32_t listed[20];
    const int count = view->GetOwnCards(listed, 20);
    if (count != n) return "the view lists another hand";
    autoplay::Turn turn;
    turn.hand = listed;
    turn.handCount = count;
    turn.lastChair = lastChair;
    if (lastChair >= 0) turn.last = last;
    turn.ownChair = 0;
    turn.landlord = lastChair < 0 ? 1 : -1;  // the view's pick leaves the partner rule to the time-out
    turn.razz = razz;
    int32_t expect[20];
    const int k = autoplay::TimeOutPlay(turn, expect);
    std::vector<int32_t> want(expect, expect + k);
    std::sort(want.begin(), want.end());
    if (lastChair < 0) {
      ShowTurnButtons();
      view->PickTimeOutCards();
      view->UpdatePlayButton();
    } else {
      view->SelectHintCards();
    }
    if (Raised() != want)
      return "the view's time-out choice differs from the shared one: hand " + List(hand) +
             ", last " + List(std::vector<int32_t>(last.cards, last.cards + std::clamp(last.cardCount, 0, 20))) +
             ", view " + List(Raised()) + ", shared " + List(want);
    if (k > 0) {
      ++counts->timeOutPlays;
      if (!view->GetPlayButton()->IsEnabled()) {
        // A lead always plays; following, a pick the button refuses is passed.
        if (lastChair < 0) return "a time-out lead the play button refuses";
        ++counts->refusedPicks;
      } else {
        const std::string sent = SendRaised(counts);
        if (!sent.empty()) return "the time-out choice " + List(want) + ": " + sent;
      }
    }
    view->LowerRaisedCards();
    return {};
  }

  CLandlordGameInfo* info = nullptr;
  ServerTable server;

 private:
  static gametest::HarnessOptions Options() {
    gametest::HarnessOptions o = gametest::LandlordOptions();
    o.layOutRoot = true;
    return o;
  }
  // The raised cards go out as the play button sends them (a wildcard play whose readings open
  // the chooser goes out with its first option), and the server's table checks the request;
  // "" when it takes it.
  std::string SendRaised(Counts* counts) {
    int32_t cards[64];
    const int k = view->GetRaisedCards(cards, 64);
    const size_t before = SentCount();
    view->ThrowCards(cards, k);
    if (SentCount() == before && view->GetRazzChooser() != nullptr &&
        view->GetRazzChooser()->IsVisible()) {
      view->ChooseRazzReading(0);
      ++counts->chooserPlays;
    }
    const gametest::SentRequest* r = LastSent(nbx::ids::kReqThrow);
    if (SentCount() != before + 1 || r == nullptr) return "no play request went out";
    ++counts->sentChecked;
    return server.Takes(r->body) ? "" : "the server's table refuses the play request";
  }
  // The own turn's buttons, and a fresh hint cycle, as the turn starts them.
  void ShowTurnButtons() { view->ShowPlayButtons(); }
  std::vector<int32_t> Raised() {
    int32_t cards[64];
    const int k = view->GetRaisedCards(cards, 64);
    std::vector<int32_t> out(cards, cards + k);
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string List(const std::vector<int32_t>& cards) {
    std::string out;
    for (int32_t c : cards) out += std::to_string(c) + " ";
    return out;
  }
};

TEST(LandlordPlayProperty, HintsAndTimeOutChoicesOfSeededHandsArePlaysTheButtonTakes) {
  PlayProperty p;
  ASSERT_TRUE(p.Start()) << p.h.Error();
  Counts counts;
  for (uint32_t seed = 1; seed <= kHands; ++seed) {
    const std::string failure = p.Check(seed, &counts);
    ASSERT_EQ(failure, "") << "seed " << seed;
  }
  // The seeds reach every branch the checks take.
  EXPECT_GT(counts.follows, kHands / 2);
  EXPECT_GT(counts.hints, 0);
  EXPECT_GT(counts.hintPasses, 0);
  EXPECT_GT(counts.wildHands, kHands / 4);
  EXPECT_GT(counts.timeOutPlays, kHands / 2);
  EXPECT_GT(counts.sentChecked, kHands / 2);
}

}  // namespace
