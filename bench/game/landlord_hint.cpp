// Speed of the landlord client's play searches on hard hands: one search for a beating play, the
// slowest press of the hint cycle, one completion of a selection and one time-out choice, each
// with the sized kicker walk beside the same work on the walk over every subset, with the ratio.
// H1: five bombs, 10 to A, against four with two 9s. H2: triples 3 to 8 with a J and a Q against
// an airplane with singles. H3: four wildcards and eight pairs against four with two. Seeded:
// 10,000 dealt hands against plays found in other seeded hands, the mean per hand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "table/autoplay.h"
#include "table/landlord_table.h"

namespace {

using autoplay::RazzSetup;
using autoplay::SubsetWalk;
using Clock = std::chrono::steady_clock;

// Face f (0 the 2, 1 the 3 ... 12 the ace) of suit s.
constexpr int32_t Card(int suit, int face) {
  return suit * 13 + face;
}

struct Fixture {
  std::string name;
  std::vector<int32_t> hand;
  CardTypeRecord last = {};
  RazzSetup razz;
  std::vector<int32_t> raised;  // the partial selection the completion starts from
};

CardTypeRecord Reading(const std::vector<int32_t>& cards, int32_t type, const RazzSetup& razz) {
  CardTypeRecord r = {};
  autoplay::FindTypeInMaskLongFirst(cards.data(), static_cast<int>(cards.size()), {}, &r, type,
                                    razz);
  return r;
}

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> f(3);
  f[0].name = "H1 five bombs vs four with two";
  for (int face = 8; face <= 12; ++face)
    for (int s = 0; s < 4; ++s) f[0].hand.push_back(Card(s, face));
  f[0].last = Reading({Card(0, 7), Card(1, 7), Card(2, 7), Card(3, 7), Card(0, 1), Card(0, 2)},
                      CT_FOUR_TWO, {});
  f[0].raised = {Card(0, 12)};

  f[1].name = "H2 triples vs airplane with singles";
  for (int face = 1; face <= 6; ++face)
    for (int s = 0; s < 3; ++s) f[1].hand.push_back(Card(s, face));
  f[1].hand.push_back(Card(3, 9));
  f[1].hand.push_back(Card(3, 10));
  // An airplane of 3s and 4s with a K and an A: a record to beat, whoever held its cards.
  f[1].last = Reading({Card(0, 1), Card(1, 1), Card(2, 1), Card(0, 2), Card(1, 2), Card(2, 2),
                       Card(0, 11), Card(0, 12)},
                      CT_AIRPLANE_SINGLES, {});
  f[1].raised = {Card(0, 6)};

  f[2].name = "H3 four wildcards, eight pairs vs four with two";
  f[2].razz = {1, 1};  // the 3s are wild
  for (int s = 0; s < 4; ++s) f[2].hand.push_back(Card(s, 1));
  for (int face = 2; face <= 9; ++face)
    for (int s = 0; s < 2; ++s) f[2].hand.push_back(Card(s, face));
  f[2].last = Reading({Card(0, 5), Card(1, 5), Card(2, 5), Card(3, 5), Card(2, 2), Card(2, 3)},
                      CT_FOUR_TWO, {});
  f[2].raised = {Card(0, 9)};
  return f;
}

RazzSetup Walked(RazzSetup r, SubsetWalk walk) {
  r.walk = walk;
  return r;
}

// Mean nanoseconds of `work`, repeated until about 40 ms have gone (at least three times).
template <class Work>
double Measure(Work&& work) {
  int reps = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  do {
    work();
    ++reps;
    elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  } while (reps < 3 || (elapsed < 4e7 && reps < 100000));
  return elapsed / reps;
}

struct Figures {
  double search = 0, worstPress = 0, completion = 0, timeOut = 0;
};

Figures Run(const Fixture& f, SubsetWalk walk) {
  const RazzSetup razz = Walked(f.razz, walk);
  const int n = static_cast<int>(f.hand.size());
  Figures out;
  out.search = Measure([&] {
    CardTypeRecord r;
    benchmark::DoNotOptimize(
        autoplay::FindTypeInMask(f.hand.data(), n, f.last, &r, kLandlordTypesMask, razz));
  });
  // The press cycle: each press index timed alone from the state the presses before it leave.
  std::vector<autoplay::HintState> states(1);
  int32_t cards[20];
  for (int press = 0; press < 24; ++press) {
    autoplay::HintState next = states.back();
    autoplay::HintPress(f.hand.data(), n, f.last, &next, razz, cards);
    states.push_back(next);
  }
  for (int press = 0; press < 24; ++press) {
    const double t = Measure([&] {
      autoplay::HintState s = states[press];
      benchmark::DoNotOptimize(autoplay::HintPress(f.hand.data(), n, f.last, &s, razz, cards));
    });
    out.worstPress = std::max(out.worstPress, t);
  }
  out.completion = Measure([&] {
    benchmark::DoNotOptimize(autoplay::CompletePlay(f.hand.data(), n, f.raised.data(),
                                                    static_cast<int>(f.raised.size()), f.last,
                                                    razz, cards));
  });
  autoplay::Turn turn;
  turn.hand = f.hand.data();
  turn.handCount = n;
  turn.last = f.last;
  turn.lastChair = 1;
  turn.razz = razz;
  out.timeOut = Measure([&] { benchmark::DoNotOptimize(autoplay::TimeOutPlay(turn, cards)); });
  return out;
}

// 10,000 seeded hands, each against a play found in the rest of its deck: the mean per hand.
Figures RunSeeded(SubsetWalk walk) {
  std::mt19937 rng(97);
  constexpr int kHands = 10000;
  const int32_t kinds[] = {CT_SINGLE,   CT_PAIR,       CT_TRIPLE_ONE,       CT_STRAIGHT,
                           CT_FOUR_TWO, CT_AIRPLANE_SINGLES, CT_AIRPLANE_PAIRS, CT_TRIPLE_PAIR};
  struct Hand {
    std::vector<int32_t> cards;
    CardTypeRecord last;
    RazzSetup razz;
  };
  std::vector<Hand> hands(kHands);
  for (int i = 0; i < kHands; ++i) {
    std::vector<int32_t> deck(54);
    for (int k = 0; k < 54; ++k) deck[k] = k;
    std::shuffle(deck.begin(), deck.end(), rng);
    Hand& h = hands[i];
    h.cards.assign(deck.begin(), deck.begin() + 17);
    if (i % 4 == 3) h.razz = {1, static_cast<int>(rng() % 13) + 1};
    h.razz.walk = walk;
    h.last = {};
    autoplay::FindTypeInMask(deck.data() + 17, 20, {}, &h.last, kinds[i % 8], {});
  }
  Figures out;
  int32_t cards[20];
  Clock::time_point mark = Clock::now();
  auto lap = [&] {
    const auto now = Clock::now();
    const double ns = std::chrono::duration<double, std::nano>(now - mark).count();
    mark = now;
    return ns / kHands;
  };
  for (const Hand& h : hands) {
    CardTypeRecord r;
    benchmark::DoNotOptimize(autoplay::FindTypeInMask(h.cards.data(), 17, h.last, &r,
                                                      kLandlordTypesMask, h.razz));
  }
  out.search = lap();
  for (const Hand& h : hands) {
    autoplay::HintState s;
    benchmark::DoNotOptimize(autoplay::HintPress(h.cards.data(), 17, h.last, &s, h.razz, cards));
  }
  out.worstPress = lap();
  for (const Hand& h : hands) {
    benchmark::DoNotOptimize(
        autoplay::CompletePlay(h.cards.data(), 17, h.cards.data(), 1, h.last, h.razz, cards));
  }
  out.completion = lap();
  for (const Hand& h : hands) {
    autoplay::Turn t;
    t.hand = h.cards.data();
    t.handCount = 17;
    t.last = h.last;
    t.lastChair = h.last.type == 0 ? -1 : 1;
    t.razz = h.razz;
    benchmark::DoNotOptimize(autoplay::TimeOutPlay(t, cards));
  }
  out.timeOut = lap();
  return out;
}

void Print(const std::string& name, const Figures& ours, const Figures& literal) {
  std::printf("%s\n", name.c_str());
  auto row = [](const char* what, double a, double b) {
    std::printf("  %-26s ours %10.1f us  every subset %12.1f us  %8.1fx\n", what, a / 1000,
                b / 1000, a > 0 ? b / a : 0.0);
  };
  row("one search", ours.search, literal.search);
  row("worst press", ours.worstPress, literal.worstPress);
  row("one completion", ours.completion, literal.completion);
  row("one time-out choice", ours.timeOut, literal.timeOut);
}

}  // namespace

int main() {
  // The landlord card functions, as the client installs them before its first rules call.
  { LandlordTable install; }
  std::printf("Landlord play searches (bar: a press or a completion at most 2000 us; H1 and H2 "
              "at least 20x the walk over every subset)\n");
  for (const Fixture& f : Fixtures())
    Print(f.name, Run(f, SubsetWalk::kSized), Run(f, SubsetWalk::kEveryMask));
  Print("Seeded 10,000 hands (mean per hand; press = the first press)",
        RunSeeded(SubsetWalk::kSized), RunSeeded(SubsetWalk::kEveryMask));
  return 0;
}
