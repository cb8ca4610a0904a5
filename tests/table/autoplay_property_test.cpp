// Whole seeded hands, plain and with wildcards, in which every chair acts by the automatic play:
// each time-out play and each hint offer must be a play the table takes, and the rules reading
// the client makes of it (the strongest reading on a lead, a beating one when following) must
// exist, so that the play button would be enabled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_fixture.h"
#include "table/autoplay.h"
#include "table/card_rules.h"
#include "table/landlord_table.h"

namespace {

// Totals over a whole run. The tests compare them with minimums, so that a run in which few turns
// or hints came up cannot pass unnoticed.
struct Counts {
  int turns = 0;
  int follows = 0;
  int hints = 0;
  int hands = 0;
  int wildHands = 0;
  int refusedFollows = 0;  // automatic follows the table refused: the chair passes
};

// Drives one table through hand after hand, playing all three chairs itself. PlayHand runs the
// auction, then lets the current chair throw or pass until a throw ends the hand, and settles it.
class AutoplayHands {
 public:
  AutoplayHands() {
    for (int c = 0; c < 3; ++c) {
      auto u = modeltest::MakeUser(500 + c, c, 100, 50000);
      u->seedWord1 = 31 * (c + 1);
      t_.AddUser(std::move(u));
      t_.SetChairOptions(c, kChairOptDeposit);
    }
  }

  // Plays one hand; an empty string when every check held, else the first broken one.
  std::string PlayHand(Counts* counts) {
    // The same users stay seated between hands, so a deposit that has fallen below 1000 is
    // refilled before the next start.
    for (int c = 0; c < 3; ++c)
      if (t_.SeatUser(c)->deposit < 1000) t_.SeatUser(c)->deposit = 50000;
    int started = -1;
    if (t_.StartGame(&started, StartGameArgs{}) != kStartOk) return "start refused";
    if (!Auction()) return "auction did not end";
    counts->wildHands += t_.RazzMode() != 0;
    // The bound keeps a hand that never finishes from hanging the test.
    for (int turn = 0; turn < 300; ++turn) {
      const int chair = t_.CurrentChair();
      int32_t hand[20];
      autoplay::Turn at;
      at.handCount = t_.GetHandCards(chair, hand, 20);
      at.hand = hand;
      const TableState* ts = t_.GetTableData();
      at.lastChair = ts->lastChair;
      // A negative lastChair means there is no play to beat; the chair leads and the last play is
      // not read.
      if (ts->lastChair >= 0) at.last = ts->lastPlay;
      at.ownChair = chair;
      at.landlord = t_.Banker();
      if (t_.RazzMode()) at.razz = {1, t_.RazzRank()};
      ++counts->turns;
      const bool leading = at.lastChair < 0;
      if (!leading) {
        ++counts->follows;
        // The state is new on every turn, so what gets checked is the offer of the first hint
        // press.
        autoplay::HintState state;
        int32_t offer[20];
        const int h = autoplay::HintPress(hand, at.handCount, at.last, &state, at.razz, offer);
        if (h > 0) {
          ++counts->hints;
          if (!Readable(chair, offer, h, &at.last)) return "a hint the play button refuses";
          // With wildcards a hint need only be readable; in plain hands the table must accept it
          // as well. Takes only asks, so the hint does not use up the turn.
          if (!Takes(chair, offer, h) && !t_.RazzMode()) return "a plain hint the table refuses";
        }
      }
      int32_t cards[20];
      // The count of cards chosen; 0 means pass, which is valid only when following.
      const int k = autoplay::TimeOutPlay(at, cards);
      if (leading && k == 0) return "a lead with nothing to play";
      if (k > 0 && !Readable(chair, cards, k, leading ? nullptr : &at.last))
        return "a time-out play the play button refuses";
      bool over = false;
      if (k > 0 && Throw(chair, cards, k, &over)) {
        if (over) break;
        continue;
      }
      // Getting here means nothing was thrown. A leader may not pass, so that is a failure; a
      // follower goes on to the pass below.
      if (leading) return "a time-out lead the table refuses";
      if (k > 0) {
        // Only a wildcard follow may be refused by the table. It is counted, and the chair passes
        // instead.
        if (!t_.RazzMode()) return "a plain time-out follow the table refuses";
        ++counts->refusedFollows;
      }
      PassRequest p;
      p.w[PassRequest::kChair] = chair;
      if (!t_.CheckPass(p)) return "pass refused";
      t_.OnPass(p);
      PlayResult res;
      t_.AfterPass(res);
    }
    HandResult result;
    // The result is built and applied before Reset, so the finished hand is settled before the
    // table is readied for the next one.
    t_.BuildHandResult(result, 0, t_.CurrentChair());
    t_.ApplyResult(result, 0);
    t_.Reset(0);
    ++counts->hands;
    return {};
  }

 private:
  // Allows three bids at most, rereading the current chair before each. It fails when a bid is
  // refused or when the third leaves the auction open.
  bool Auction() {
    for (int step = 0; step < 3; ++step) {
      const int chair = t_.CurrentChair();
      int32_t hand[20];
      const int n = t_.GetHandCards(chair, hand, 20);
      const int points = autoplay::RobotBid(hand, n, t_.RunningBid());
      BidRequest b;
      b.w[BidRequest::kChair] = chair;
      // A robot bid of 0 points is sent as giving up.
      b.w[BidRequest::kGiveUp] = points == 0;
      b.w[BidRequest::kPoints] = points;
      int finished = 0;
      if (!t_.OnBid(b, &finished)) return false;
      if (finished) {
        t_.OnLandlordSet();
        return true;
      }
    }
    return false;
  }

  static ThrowRequest Request(int chair, const int32_t* cards, int k) {
    ThrowRequest r;
    r.w[ThrowRequest::kChair] = chair;
    for (int i = 0; i < k; ++i) r.Cards()[i] = cards[i];
    r.w[ThrowRequest::kCount] = k;
    // The request names every landlord type, the same mask Readable uses, instead of one chosen
    // reading.
    r.w[ThrowRequest::kType] = kLandlordTypesMask;
    return r;
  }

  // The client's reading of its selection: some reading on a lead, a beating one otherwise.
  bool Readable(int chair, const int32_t* cards, int k, const CardTypeRecord* last) {
    // The reading is made on a separate table given only the wildcard settings, so it neither
    // depends on nor disturbs the hand in play.
    LandlordTable rules;
    if (t_.RazzMode()) {
      rules.SetTableOptions(1);
      rules.SetRazzMode(1);
      rules.SetRazzRank(t_.RazzRank());
    }
    CardTypeList list;
    list.count = 0;
    rules.GetCardTypes(chair, cards, k, list, kLandlordTypesMask);
    if (list.count == 0) return false;
    // On a lead any reading will do; when following, one of them must beat the last play.
    return last == nullptr || rules.Rules().ChooseBeatingType(*last, list) != 0;
  }

  bool Takes(int chair, const int32_t* cards, int k) {
    ThrowRequest r = Request(chair, cards, k);
    return t_.CheckThrow(r) != 0;
  }

  // Checks and applies one play. On a refusal it returns before ApplyThrow and leaves *over unset,
  // so the caller can still pass for that chair.
  bool Throw(int chair, const int32_t* cards, int k, bool* over) {
    ThrowRequest r = Request(chair, cards, k);
    if (!t_.CheckThrow(r)) return false;
    t_.ApplyThrow(r);
    PlayResult res;
    res.w[PlayResult::kChair] = chair;
    *over = t_.AfterThrow(res) != 0;
    return true;
  }

  LandlordTable t_;
};

Counts PlayHands(const std::string& ini, int hands) {
  // Settings, clock and random source are in place before the table is constructed, and as locals
  // they are destroyed after it. The manual clock and seeded generator keep the hands repeatable.
  modeltest::SettingsFolder folder;
  folder.WriteIni(ini);
  plat::ManualClock clock{2000000};
  plat::ScopedClock cs(clock);
  SeededRandom random;
  ScopedRandomSource rs(random);
  AutoplayHands h;
  Counts counts;
  for (int i = 0; i < hands; ++i) {
    const std::string failure = h.PlayHand(&counts);
    EXPECT_EQ(failure, "") << "hand " << i;
    // The first failure ends the run, since the table may be left in the middle of a hand; the
    // hand totals checked by the tests then fall short too.
    if (!failure.empty()) break;
  }
  return counts;
}

TEST(AutoplayProperty, PlainHandsTakeEveryAutomaticPlayAndHint) {
  const Counts c = PlayHands("", 80);
  EXPECT_EQ(c.hands, 80);
  EXPECT_EQ(c.refusedFollows, 0);
  // Over 80 hands this asks for more than 31 turns a hand on average.
  EXPECT_GT(c.turns, 2500);
  EXPECT_GT(c.hints, 300);
}

TEST(AutoplayProperty, WildcardHandsTakeEveryAutomaticPlayAndHint) {
  // This setting turns wildcards on, and the wildHands check proves that it took effect in all 80
  // hands. Refused follows are not checked here, since PlayHand tolerates them in this mode.
  const Counts c = PlayHands("[RazzMode]\n-1=1\n", 80);
  EXPECT_EQ(c.hands, 80);
  EXPECT_EQ(c.wildHands, 80);
  EXPECT_GT(c.turns, 2500);
}

}  // namespace
