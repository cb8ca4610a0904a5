// Seeded own hands and standing plays, wildcard hands among them, on the landlord view in the
// whole client: every hint the view raises enables the play button (or the press passes because
// nothing beats), and the view's time-out choice is the shared automatic play's, one the play
// button takes or, following, the pass of a pick the button refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/objects/button.h"
#include "game/landlord/landlord_frame.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_view.h"
#include "net/game_ids.h"
#include "table/autoplay.h"
#include "table/card_rules.h"
#include "tests/game/support/game_harness.h"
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
};

class PlayProperty {
 public:
  PlayProperty() : h(Options()) {}

  bool Start() {
    if (!h.Start()) return false;
    view = dynamic_cast<CLandlordView*>(h.View());
    if (view == nullptr) return false;
    info = h.App().GetGameInfo();
    info->SetTableStatus(0x100);
    info->SetBankerChair(1);
    info->SetCurrentChair(0);
    return true;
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
      }
    }
    view->LowerRaisedCards();
    return {};
  }

  gametest::GameHarness h;
  CLandlordView* view = nullptr;
  CLandlordGameInfo* info = nullptr;

 private:
  static gametest::HarnessOptions Options() {
    gametest::HarnessOptions o;
    o.others = {{2002, 1, "Lefty"}, {2003, 2, "Righty"}};
    o.frameFactory = [] { return std::unique_ptr<engine::Entity>(new CLandlordFrame()); };
    o.layOutRoot = true;
    return o;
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
  size_t Sent(uint32_t id) {
    size_t n = 0;
    for (const gametest::SentRequest& r : h.Transport().sent) n += r.id == id ? 1 : 0;
    return n;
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
}

}  // namespace
