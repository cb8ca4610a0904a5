// A headless driver that plays whole landlord hands on a LandlordTable with a simple policy:
// bid by the number of big cards, lead the lowest group of equal cards, follow with the lowest
// group of the same size that the table accepts (or a bomb, or the rocket), pass otherwise. It
// checks the hand's invariants as it goes and reports the first broken one. The flow soak test
// and the flow benchmark share it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "table/array_utils.h"
#include "table/card_functions.h"
#include "table/landlord_table.h"
#include "tests/table/seeded_random.h"

namespace flowdriver {

// Sums over the driver's lifetime. A hand counts once its result has passed the checks, while
// plays and passes count as they happen, so a failed hand leaves its turns in the sums.
struct Totals {
  int hands = 0;
  int plays = 0;
  int passes = 0;
  int bombs = 0;
  int springs = 0;
  int allPassed = 0;
};

// Plays all three chairs of its own table. The policy holds no chance of its own and proposes
// cards without judging them: the table decides what is legal. After a failure the table stays in
// the middle of the hand, because Reset is not reached, so a caller should stop there.
class Driver {
 public:
  // The clock, when given, moves one second per turn so that think time and play time count.
  explicit Driver(plat::ManualClock* clock = nullptr) : clock_(clock) {
    for (int c = 0; c < 3; ++c) {
      auto u = std::make_unique<TableUser>();
      u->userId = 1000 + c;
      u->chair = c;
      u->score = 100;
      u->deposit = 20000;
      u->seedWord1 = 17 * (c + 1);
      u->seedWord2 = 3;
      table_.AddUser(std::move(u));
      table_.SetChairOptions(c, kChairOptDeposit);
    }
    args_.feeMode = 6;
    args_.feeRate = 2;
  }

  LandlordTable& Table() { return table_; }
  const Totals& Stats() const { return totals_; }
  const std::string& Failure() const { return failure_; }

  // Plays one whole hand; false (and Failure()) when an invariant broke.
  bool PlayHand() {
    // Players who ran dry are topped up between hands, so money keeps changing hands.
    for (int c = 0; c < 3; ++c) {
      TableUser* u = table_.SeatUser(c);
      if (u->deposit < 1000) u->deposit = 20000;
    }
    int out = -1;
    const int started = table_.StartGame(&out, args_);
    if (started != kStartOk) return Fail("start refused: " + std::to_string(started));
    if (!CheckDealt()) return false;
    if (!Auction()) return false;
    // Summed after the top-up above, so that the added money does not look like money made by the
    // hand.
    int64_t moneyBefore = 0;
    for (int c = 0; c < 3; ++c) moneyBefore += table_.SeatUser(c)->deposit;
    played_.clear();
    bool over = false;
    // The bound catches a hand that never ends. With at most 54 plays of one card or more, and two
    // passes after each, a hand takes no more than 54 * 3 = 162 turns.
    for (int turn = 0; turn < 200 && !over; ++turn) {
      Tick();
      if (!Turn(&over)) return false;
    }
    if (!over) return Fail("hand did not end in 200 turns");
    HandResult result;
    // The order matters: CheckResult reads deposits that ApplyResult has settled, and it reads the
    // table before Reset prepares the next hand.
    table_.BuildHandResult(result, 0, table_.CurrentChair());
    table_.ApplyResult(result, 0);
    if (!CheckResult(result, moneyBefore)) return false;
    ++totals_.hands;
    totals_.springs += result[hr::kSpring];
    totals_.bombs += result[hr::kBombs];
    table_.Reset(0);
    return true;
  }

 private:
  bool Fail(const std::string& what) {
    // hands counts finished hands, so the current one is that number plus one.
    failure_ = "hand " + std::to_string(totals_.hands + 1) + ": " + what;
    return false;
  }

  void Tick() {
    if (clock_ != nullptr) clock_->Advance(1000);
  }

  std::vector<int32_t> Hand(int chair) {
    int32_t cards[20];
    const int n = table_.GetHandCards(chair, cards, 20);
    return std::vector<int32_t>(cards, cards + n);
  }

  bool CheckDealt() {
    if (!table_.CheckDeck()) return Fail("deck check");
    std::set<int32_t> all;
    for (int c = 0; c < 3; ++c) {
      const std::vector<int32_t> h = Hand(c);
      if (h.size() != 17) return Fail("hand size");
      all.insert(h.begin(), h.end());
    }
    for (int i = 0; i < 3; ++i) all.insert(table_.BottomCard(i));
    // 3 * 17 + 3 = 54 cards went in. The set drops duplicates, so 54 distinct whole numbers from 0
    // to 53 must be the full deck; one card dealt twice would leave 53.
    if (all.size() != 54 || *all.begin() != 0 || *all.rbegin() != 53) {
      return Fail("hands and bottom cards are not the deck");
    }
    return true;
  }

  static int Rank(int32_t card) { return MapRank(GetCardValue(card, 0), 1, 0); }

  bool Auction() {
    for (int step = 0; step < 3; ++step) {
      const int chair = table_.CurrentChair();
      int bigs = 0;
      for (int32_t c : Hand(chair)) bigs += Rank(c) >= 40;
      BidRequest b;
      b.w[BidRequest::kChair] = chair;
      // Five big cards still bid 3 points, and none gives up with 0.
      const int points = std::min(bigs, 3);
      b.w[BidRequest::kGiveUp] = points == 0;
      b.w[BidRequest::kPoints] = points;
      int finished = 0;
      if (!table_.OnBid(b, &finished)) return Fail("bid refused");
      if (finished) {
        table_.OnLandlordSet();
        // Counts auctions in which all three gave up; such a hand is still played. BidCount is
        // tested first, so that bids 1 and 2 are not read after a shorter auction.
        totals_.allPassed += table_.BidCount() == 3 && table_.Bid(0).gaveUp &&
                             table_.Bid(1).gaveUp && table_.Bid(2).gaveUp;
        if (table_.ChairCardTotal(table_.Banker()) != 20) return Fail("landlord without 20 cards");
        return true;
      }
    }
    return Fail("auction did not end");
  }

  // Groups of equal values in rising rank, each group's cards in hand order.
  std::vector<std::vector<int32_t>> Groups(int chair) {
    std::vector<int32_t> cards = Hand(chair);
    std::stable_sort(cards.begin(), cards.end(),
                     [](int32_t a, int32_t b) { return Rank(a) < Rank(b); });
    std::vector<std::vector<int32_t>> groups;
    for (int32_t c : cards) {
      // Comparing with the last group is enough, as the sort has put equal values side by side:
      // values 4, 3, 3 become {3, 3} and {4}.
      if (groups.empty() || GetCardValue(groups.back()[0], 0) != GetCardValue(c, 0)) {
        groups.push_back({});
      }
      groups.back().push_back(c);
    }
    return groups;
  }

  // The return value and accepted mean different things: a refused play returns true with accepted
  // false, and false means a broken invariant. over is written only for an accepted play.
  bool TryPlay(int chair, const std::vector<int32_t>& cards, bool* accepted, bool* over) {
    ThrowRequest r;
    r.w[ThrowRequest::kChair] = chair;
    for (size_t i = 0; i < cards.size(); ++i) r.Cards()[i] = cards[i];
    r.w[ThrowRequest::kCount] = static_cast<int32_t>(cards.size());
    r.w[ThrowRequest::kType] = kLandlordTypesMask;
    *accepted = table_.CheckThrow(r) != 0;
    if (!*accepted) return true;
    for (int32_t c : cards) {
      if (!played_.insert(c).second) return Fail("card played twice");
    }
    table_.ApplyThrow(r);
    PlayResult res;
    res.w[PlayResult::kChair] = chair;
    *over = table_.AfterThrow(res) != 0;
    ++totals_.plays;
    return true;
  }

  bool Turn(bool* over) {
    const int chair = table_.CurrentChair();
    const TableState& ts = *table_.GetTableData();
    const std::vector<std::vector<int32_t>> groups = Groups(chair);
    if (groups.empty()) return Fail("current chair has no cards");
    bool accepted = false;
    if (ts.lastChair == -1) {
      if (!TryPlay(chair, groups[0], &accepted, over)) return false;
      // One to four equal cards are a legal lead, so a refusal here is a failure and not a reason
      // to try something else.
      return accepted ? true : Fail("lead refused");
    }
    const int need = ts.lastPlay.cardCount;
    std::vector<std::vector<int32_t>> tries;
    // Larger groups are split to fit. Against a pair of eights, a hand with 5 5 and 9 9 9 offers 5
    // 5, which is refused, then 9 9. Bombs and the two jokers come later in the list, so they are
    // spent only when nothing cheaper was accepted.
    for (const auto& g : groups) {
      if (static_cast<int>(g.size()) >= need && need <= 3) {
        tries.emplace_back(g.begin(), g.begin() + need);
      }
    }
    for (const auto& g : groups) {
      if (g.size() == 4) tries.push_back(g);
    }
    std::vector<int32_t> jokers;
    for (int32_t c : Hand(chair)) {
      if (c >= 52) jokers.push_back(c);
    }
    if (jokers.size() == 2) tries.push_back(jokers);
    for (const auto& t : tries) {
      if (!TryPlay(chair, t, &accepted, over)) return false;
      if (accepted) return true;
    }
    PassRequest p;
    p.w[PassRequest::kChair] = chair;
    if (!table_.CheckPass(p)) return Fail("pass refused");
    table_.OnPass(p);
    PlayResult res;
    table_.AfterPass(res);
    ++totals_.passes;
    return true;
  }

  bool CheckResult(const HandResult& r, int64_t moneyBefore) {
    int64_t scores = 0, money = 0, fees = 0, moneyAfter = 0;
    for (int c = 0; c < 3; ++c) {
      scores += r[hr::kScoreChanges + c];
      money += r[hr::kDepositChanges + c];
      fees += r[hr::kFees + c];
      if (r[hr::kFees + c] < 0) return Fail("negative fee");
      const TableUser* u = table_.SeatUser(c);
      if (u->deposit < 0) return Fail("negative deposit");
      moneyAfter += u->deposit;
    }
    if (scores != 0) return Fail("score changes do not sum to zero");
    // Deposit changes are taken as net of fees: +96, -50, -50 with fees of 4 in all gives 0 and
    // passes, while +97 gives 1 and fails. A loss is allowed. The next check repeats the test on
    // the real deposits.
    if (money + fees > 0) return Fail("money made by the hand");
    if (moneyAfter > moneyBefore) return Fail("deposits grew");
    if (table_.ResultKind() != 1) return Fail("hand ended without a winner");
    return true;
  }

  // Not owned and may be null; it must outlive the driver.
  plat::ManualClock* clock_;
  LandlordTable table_;
  StartGameArgs args_;
  Totals totals_;
  // Cards played in the current hand, cleared before its first turn.
  std::set<int32_t> played_;
  std::string failure_;
};

}  // namespace flowdriver
