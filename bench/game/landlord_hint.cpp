// Speed of the landlord client's play searches on hard hands: one search for a beating play, the
// slowest press of the hint cycle, one completion of a selection and one time-out choice, each
// with the sized kicker walk beside the same work on the walk over every subset, with the ratio.
// H1: five bombs, 10 to A, against four with two 9s. H2: triples 3 to 8 with a J and a Q against
// an airplane with singles. H3: four wildcards and eight pairs against four with two. Seeded:
// 10,000 dealt hands against plays found in other seeded hands, the mean per hand.
// The same presses, completion and time-out choice are then timed through the landlord view of the
// whole client (on the tests' headless harness), the own hand seated and the play standing on the
// table, with the cards raised, the play button updated and the table redrawn, each figure beside
// its bar.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/objects/object_module.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_view.h"
#include "table/autoplay.h"
#include "table/landlord_table.h"
#include "tests/game/support/landlord_table.h"
#include "tests/game/support/seat_cards.h"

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

// ---- Through the landlord view.

constexpr double kPressBarUs = 2000;  // a press or a completion
constexpr double kWalkRatioBar = 20;  // H1 and H2 over the walk over every subset

struct ViewFigures {
  double worstPress = 0, worstCleanPress = 0, completion = 0, timeOut = 0;
};

// The whole client on the headless back end, own chair 0 on turn in the card play, chair 1 the
// landlord.
class SeatedView {
 public:
  SeatedView() : table_(Options()) {}
  bool Start() {
    if (!table_.Start()) return false;
    view_ = table_.view;
    info_ = table_.Info();
    info_->SetTableStatus(0x100);
    info_->SetBankerChair(1);
    info_->SetCurrentChair(0);
    return true;
  }
  const std::string& Error() const { return table_.h.Error(); }

  // The own hand seated and `last` standing from chair 1, the turn's buttons shown (which also
  // starts a fresh hint cycle).
  void Seat(const std::vector<int32_t>& hand, const CardTypeRecord& last, const RazzSetup& razz) {
    info_->GetGameData()->header.razzWord =
        razz.razzMode != 0 ? CLandlordGameInfo::kRazzModeNibble | razz.razzRank : 0;
    gametest::PlaceSeatCards(*view_, 0, 0, hand, true);
    TableState* ts = view_->GetTableState();
    ts->lastChair = 1;
    ts->lastPlay = last;
    view_->ShowPlayButtons();
    Redraw();
  }

  // Nanoseconds of one call of `work` and the redraw of what it changed.
  template <class Work>
  double Timed(Work&& work) {
    const auto start = Clock::now();
    work();
    Redraw();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  }

  ViewFigures Run(const Fixture& f) {
    ViewFigures out;
    Seat(f.hand, f.last, f.razz);
    // Each press index of the cycle, the median over rounds that start the cycle afresh (a
    // median, so that a round the machine took the core away from does not count).
    constexpr int kPresses = 24;
    auto worst = [&](auto press) {
      std::vector<std::vector<double>> samples(kPresses);
      int rounds = 0;
      const auto start = Clock::now();
      do {
        view_->ShowPlayButtons();
        for (int p = 0; p < kPresses; ++p) samples[p].push_back(Timed(press));
        ++rounds;
      } while (rounds < 9 || (Clock::now() - start < std::chrono::milliseconds(200) && rounds < 1000));
      double out = 0;
      for (std::vector<double>& s : samples) {
        std::nth_element(s.begin(), s.begin() + s.size() / 2, s.end());
        out = std::max(out, s[s.size() / 2]);
      }
      return out;
    };
    out.worstPress = worst([&] { view_->Hint(); });
    out.worstCleanPress = worst([&] { view_->NextHint(); });
    out.completion = Mean([&] {
      view_->LowerRaisedCards();
      view_->RaiseCards(f.raised.data(), static_cast<int>(f.raised.size()));
      return Timed([&] { benchmark::DoNotOptimize(view_->CompleteSelection()); });
    });
    out.timeOut = Mean([&] { return Timed([&] { view_->SelectHintCards(); }); });
    view_->LowerRaisedCards();
    return out;
  }

  // The first press on each of `hands`, the mean (seating not counted).
  double FirstPressMean(const std::vector<std::pair<std::vector<int32_t>, CardTypeRecord>>& hands,
                        const std::vector<RazzSetup>& razz) {
    double sum = 0;
    for (size_t i = 0; i < hands.size(); ++i) {
      Seat(hands[i].first, hands[i].second, razz[i]);
      sum += Timed([&] { view_->Hint(); });
    }
    return hands.empty() ? 0 : sum / static_cast<double>(hands.size());
  }

 private:
  static gametest::HarnessOptions Options() {
    gametest::HarnessOptions o = gametest::LandlordOptions();
    o.layOutRoot = true;
    return o;
  }
  void Redraw() {
    if (engine::ObjectModule* objects = table_.h.Objects()) objects->Render();
  }
  // The mean of `sample` (nanoseconds it returns), sampled until about 40 ms have gone.
  template <class Sample>
  static double Mean(Sample&& sample) {
    double sum = 0;
    int reps = 0;
    const auto start = Clock::now();
    do {
      sum += sample();
      ++reps;
    } while (reps < 3 || (Clock::now() - start < std::chrono::milliseconds(40) && reps < 100000));
    return sum / reps;
  }

  gametest::LandlordTable table_;
  CLandlordView* view_ = nullptr;
  CLandlordGameInfo* info_ = nullptr;
};

void PrintView(const std::string& name, const Figures& shared, const Figures& literal,
               const ViewFigures& view, bool ratioBar) {
  std::printf("%s, through the view\n", name.c_str());
  auto row = [](const char* what, double ns, double sharedNs, bool barred) {
    std::printf("  %-34s %10.1f us  (shared search alone %10.1f us)", what, ns / 1000,
                sharedNs / 1000);
    if (barred)
      std::printf("  bar <= %.0f us: %s", kPressBarUs, ns / 1000 <= kPressBarUs ? "met" : "MISSED");
    std::printf("\n");
  };
  row("worst press (Hint)", view.worstPress, shared.worstPress, true);
  row("worst clean press (NextHint)", view.worstCleanPress, shared.worstPress, true);
  row("one completion (CompleteSelection)", view.completion, shared.completion, true);
  row("one time-out choice (SelectHintCards)", view.timeOut, shared.timeOut, false);
  if (ratioBar) {
    const double ratio = shared.worstPress > 0 ? literal.worstPress / shared.worstPress : 0;
    std::printf("  press over the walk over every subset %.1fx  bar >= %.0fx: %s\n", ratio,
                kWalkRatioBar, ratio >= kWalkRatioBar ? "met" : "MISSED");
  }
}

// The seeded hands the view's first press runs on: the benchmark's seeded deals again.
void SeededHands(std::vector<std::pair<std::vector<int32_t>, CardTypeRecord>>* hands,
                 std::vector<RazzSetup>* razz, int count) {
  std::mt19937 rng(97);
  const int32_t kinds[] = {CT_SINGLE,   CT_PAIR,       CT_TRIPLE_ONE,       CT_STRAIGHT,
                           CT_FOUR_TWO, CT_AIRPLANE_SINGLES, CT_AIRPLANE_PAIRS, CT_TRIPLE_PAIR};
  for (int i = 0; i < count; ++i) {
    std::vector<int32_t> deck(54);
    for (int k = 0; k < 54; ++k) deck[k] = k;
    std::shuffle(deck.begin(), deck.end(), rng);
    RazzSetup r;
    if (i % 4 == 3) r = {1, static_cast<int>(rng() % 13) + 1};
    CardTypeRecord last = {};
    autoplay::FindTypeInMask(deck.data() + 17, 20, {}, &last, kinds[i % 8], {});
    if (last.type == 0) continue;  // a lead: the hint has nothing to beat
    hands->push_back({std::vector<int32_t>(deck.begin(), deck.begin() + 17), last});
    razz->push_back(r);
  }
}

}  // namespace

int main() {
  // The landlord card functions, as the client installs them before its first rules call.
  { LandlordTable install; }
  std::printf("Landlord play searches (bar: a press or a completion at most 2000 us; H1 and H2 "
              "at least 20x the walk over every subset)\n");
  const std::vector<Fixture> fixtures = Fixtures();
  std::vector<Figures> shared, literal;
  for (const Fixture& f : fixtures) {
    shared.push_back(Run(f, SubsetWalk::kSized));
    literal.push_back(Run(f, SubsetWalk::kEveryMask));
    Print(f.name, shared.back(), literal.back());
  }
  Print("Seeded 10,000 hands (mean per hand; press = the first press)",
        RunSeeded(SubsetWalk::kSized), RunSeeded(SubsetWalk::kEveryMask));

  SeatedView view;
  if (!view.Start()) {
    std::fprintf(stderr, "the client did not start: %s\n", view.Error().c_str());
    return 1;
  }
  for (size_t i = 0; i < fixtures.size(); ++i)
    PrintView(fixtures[i].name, shared[i], literal[i], view.Run(fixtures[i]), i < 2);
  std::vector<std::pair<std::vector<int32_t>, CardTypeRecord>> hands;
  std::vector<RazzSetup> razz;
  SeededHands(&hands, &razz, 10000);
  std::printf("Seeded hands with a play to beat (%zu), through the view: first press %.1f us mean\n",
              hands.size(), view.FirstPressMean(hands, razz) / 1000);
  return 0;
}
