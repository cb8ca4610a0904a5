/*
 * Drives a dealt landlord table through card play and checks what it accepts, refuses and records.
 * PlayTable skips the auction by naming chair 0 landlord, moves cards to build the hands a test
 * needs, and turns short card lists into request words. A turn runs as CheckThrow, ApplyThrow,
 * AfterThrow, or as CheckPass, OnPass, AfterPass, and stops when the check refuses. Turns go from
 * chair 0 to 2 to 1, which decides who must hold the answering cards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "model_fixture.h"
#include "table/landlord_table.h"

namespace {

using modeltest::DealtTable;
using modeltest::SettingsFolder;

// Cards by face: face f of suit s is s * 13 + f (face 1 the 3 ... face 12 the ace, face 0 the 2).
constexpr int32_t C(int suit, int face) {
  return suit * 13 + face;
}

// A dealt table in card play with landlord 0 and chosen cards moved to chosen chairs.
struct PlayTable {
  // Declared before the table because members are built in order: the settings folder has to be in
  // place when DealtTable starts its game.
  SettingsFolder folder;
  DealtTable d;
  LandlordTable& t = d.table;

  // DealtTable returns with the auction running. Setting banker and bid directly and then calling
  // OnLandlordSet enters card play with chair 0 to lead, without any bids.
  PlayTable() {
    t.SetBanker(0);
    t.SetRunningBid(1);
    t.OnLandlordSet();
  }
  void Give(int chair, std::initializer_list<int32_t> cards) {
    for (int32_t card : cards) {
      const CardRecord* r = t.FindCardRecord(card);
      ASSERT_NE(r, nullptr);
      if (r->owner != chair) {
        ASSERT_EQ(t.TransferCard(r->owner, chair, card), 1);
      }
    }
  }
  // Moves every card of `from` except `keep` to `to`.
  void Empty(int from, int to, std::initializer_list<int32_t> keep) {
    for (int32_t card : d.Hand(from)) {
      if (std::find(keep.begin(), keep.end(), card) == keep.end()) t.TransferCard(from, to, card);
    }
  }
  // A -1 keeps its slot but is not counted: {a, -1, -1, b} fills four slots with kCount 2. A count
  // of 0 or more overrides this, which lets a test send a count that disagrees with the cards.
  static ThrowRequest Play(int chair, std::initializer_list<int32_t> cards, int32_t count = -1,
                           int32_t mask = kLandlordTypesMask) {
    ThrowRequest r;
    r.w[ThrowRequest::kChair] = chair;
    int i = 0, valid = 0;
    for (int32_t c : cards) {
      r.Cards()[i++] = c;
      valid += c != -1;
    }
    r.w[ThrowRequest::kCount] = count >= 0 ? count : valid;
    r.w[ThrowRequest::kType] = mask;
    return r;
  }
  // Checks and, when accepted, applies a play; returns CheckThrow's answer.
  int Throw(ThrowRequest r, PlayResult* out = nullptr) {
    // One request object goes through check and apply, so whatever the check leaves in it reaches
    // ApplyThrow. A refusal returns early and leaves out untouched.
    if (!t.CheckThrow(r)) return 0;
    t.ApplyThrow(r);
    PlayResult res;
    t.AfterThrow(res);
    if (out) *out = res;
    return 1;
  }
  int Pass(int chair, PlayResult* out = nullptr) {
    PassRequest p;
    p.w[PassRequest::kChair] = chair;
    if (!t.CheckPass(p)) return 0;
    t.OnPass(p);
    PlayResult res;
    t.AfterPass(res);
    if (out) *out = res;
    return 1;
  }
  // Everything a refused request must leave alone.
  struct State {
    std::vector<uint8_t> block;
    int32_t status, current, options;
    std::array<int32_t, 4> razz, prevRazz;
    int32_t counts[3];
  };
  State Snapshot() {
    State s;
    const auto* p = reinterpret_cast<const uint8_t*>(t.GetGameData());
    s.block.assign(p, p + sizeof(LandlordGameData));
    s.status = t.Status();
    s.current = t.CurrentChair();
    s.options = t.TableOptions();
    s.razz = t.RazzSubstitution();
    s.prevRazz = t.PreviousRazzSubstitution();
    for (int c = 0; c < 3; ++c) s.counts[c] = t.ChairCardTotal(c);
    return s;
  }
  static bool Same(const State& a, const State& b) {
    return a.block == b.block && a.status == b.status && a.current == b.current &&
           a.razz == b.razz && a.prevRazz == b.prevRazz &&
           std::memcmp(a.counts, b.counts, sizeof(a.counts)) == 0;
  }
};

TEST(FlowPlay, RefusedPlaysChangeNothing) {
  struct Case {
    const char* what;
    ThrowRequest request;
  };
  PlayTable p;
  p.Give(0, {C(0, 3), C(1, 3), C(0, 5)});
  p.Give(1, {C(2, 3), C(0, 9)});
  // {C(0, 3), -1, C(2, 3)} would read as a pair of 5s, but the second 5 was given to chair 1, so
  // it is ownership that must refuse it. Index 54 is one past the big joker.
  const Case cases[] = {
      {"out of turn", PlayTable::Play(1, {C(2, 3)})},
      {"another chair's card", PlayTable::Play(0, {C(0, 9)})},
      {"count word disagrees", PlayTable::Play(0, {C(0, 3)}, 2)},
      {"one card listed twice", PlayTable::Play(0, {C(0, 3), C(0, 3)})},
      {"a card after a gap that is not held", PlayTable::Play(0, {C(0, 3), -1, C(2, 3)})},
      {"a card index out of range", PlayTable::Play(0, {C(0, 3), 54})},
      {"no card at all", PlayTable::Play(0, {})},
      {"not a card type", PlayTable::Play(0, {C(0, 3), C(0, 5)})},
      {"a type the mask leaves out", PlayTable::Play(0, {C(0, 3)}, -1, CT_PAIR)},
      {"chair outside the table", PlayTable::Play(5, {C(0, 3)})},
  };
  for (const Case& c : cases) {
    // Taken anew for each case, so a change made by one case is not blamed on the next.
    const PlayTable::State before = p.Snapshot();
    ThrowRequest r = c.request;
    EXPECT_EQ(p.t.CheckThrow(r), 0) << c.what;
    EXPECT_TRUE(PlayTable::Same(before, p.Snapshot())) << c.what;
  }
}

TEST(FlowPlay, RefusedPlayLeavesTheWildcardBookkeeping) {
  PlayTable p;
  p.t.SetRazzMode(1);
  p.t.SetRazzRank(5);
  p.Give(0, {C(0, 3)});
  // Chair 1 is out of turn and does not hold the 5, so the kRazz word of this request must not
  // reach the table.
  ThrowRequest bad = PlayTable::Play(1, {C(0, 3)});
  bad.w[ThrowRequest::kRazz] = 7;
  const PlayTable::State before = p.Snapshot();
  EXPECT_EQ(p.t.CheckThrow(bad), 0);
  EXPECT_TRUE(PlayTable::Same(before, p.Snapshot()));
  ThrowRequest good = PlayTable::Play(0, {C(0, 3)});
  good.w[ThrowRequest::kRazz] = 7;
  // An accepted CheckThrow already stores the substitution and sets the option bit, with no
  // ApplyThrow. That is why the refused request above is compared with a snapshot.
  EXPECT_EQ(p.t.CheckThrow(good), 1);
  EXPECT_EQ(p.t.RazzSubstitution()[0], 7);
  EXPECT_EQ(p.t.TableOptions() & kOptCountWildApart, kOptCountWildApart);
}

TEST(FlowPlay, StoredPlayIsTheTablesReading) {
  PlayTable p;
  p.Give(0, {C(0, 3), C(1, 3)});
  ThrowRequest r = PlayTable::Play(0, {C(1, 3), C(0, 3)}, -1, CT_PAIR);
  r.w[ThrowRequest::kBeats] = -1;       // forged: beats everything
  r.w[ThrowRequest::kStrength] = 9999;  // forged strength
  EXPECT_EQ(p.Throw(r), 1);
  const CardTypeRecord& stored = p.t.GetTableData()->lastPlay;
  EXPECT_EQ(stored.type, CT_PAIR);
  EXPECT_EQ(stored.beatsMask, CT_PAIR);
  EXPECT_EQ(stored.strength, 4);  // the rank of the 5s
  EXPECT_EQ(stored.cardCount, 2);
  EXPECT_EQ(stored.cards[0], C(0, 3));  // canonical order
  EXPECT_EQ(p.t.GetTableData()->lastChair, 0);
  // The forged mask earns nothing: a pair of 4s does not beat the standing pair of 5s.
  p.Give(2, {C(0, 2), C(1, 2)});
  // Chair 2 is next after chair 0, so the turn is right and the refusal rests on the lower rank.
  ThrowRequest low = PlayTable::Play(2, {C(0, 2), C(1, 2)});
  low.w[ThrowRequest::kBeats] = -1;
  low.w[ThrowRequest::kStrength] = 100000;
  EXPECT_EQ(p.t.CheckThrow(low), 0);
}

TEST(FlowPlay, CardsAfterAGapAreAppliedWithTheRest) {
  PlayTable p;
  p.Give(0, {C(0, 7), C(2, 7)});
  const int before = p.t.ChairCardTotal(0);
  // kCount is 2 while the second 9 sits in slot 3, so a loop that stopped after kCount slots would
  // leave it in the hand.
  EXPECT_EQ(p.Throw(PlayTable::Play(0, {C(0, 7), -1, -1, C(2, 7)})), 1);
  EXPECT_EQ(p.t.ChairCardTotal(0), before - 2);
  EXPECT_EQ(p.t.FindCardRecord(C(2, 7))->state, kCardOnTable);
  EXPECT_EQ(p.t.FindCardRecord(C(2, 7))->playWord, 2);
  EXPECT_EQ(p.t.GetChairRecord(0)->plays, 1);
}

TEST(FlowPlay, RunsNeedTheSameLengthButBombsBeatThem) {
  PlayTable p;
  p.Give(0, {C(0, 1), C(0, 2), C(0, 3), C(0, 4), C(0, 5)});           // 3-7
  p.Give(2, {C(1, 2), C(1, 3), C(1, 4), C(1, 5), C(1, 6), C(1, 7)});  // 4-9
  p.Give(1, {C(0, 8), C(1, 8), C(2, 8), C(3, 8)});                    // four 10s
  ASSERT_EQ(p.Throw(PlayTable::Play(0, {C(0, 1), C(0, 2), C(0, 3), C(0, 4), C(0, 5)})), 1);
  EXPECT_EQ(p.t.CurrentChair(), 2);
  // 4-9 is higher than 3-7 but has six cards against five. Without the 9 it is 4-8, which is
  // accepted next; the refused check did not use up the turn.
  ThrowRequest longer = PlayTable::Play(2, {C(1, 2), C(1, 3), C(1, 4), C(1, 5), C(1, 6), C(1, 7)});
  EXPECT_EQ(p.t.CheckThrow(longer), 0);  // a higher straight of another length
  EXPECT_EQ(p.Throw(PlayTable::Play(2, {C(1, 2), C(1, 3), C(1, 4), C(1, 5), C(1, 6)})), 1);
  EXPECT_EQ(p.t.CurrentChair(), 1);
  EXPECT_EQ(p.Throw(PlayTable::Play(1, {C(0, 8), C(1, 8), C(2, 8), C(3, 8)})), 1);
  EXPECT_EQ(p.t.GetTableData()->lastPlay.type, CT_BOMB);
  EXPECT_EQ(p.t.GetTableData()->bombs, 1);
  EXPECT_EQ(p.t.GetChairRecord(1)->bombs, 1);
}

TEST(FlowPlay, PassesAndTheEndOfARound) {
  PlayTable p;
  p.Give(0, {C(0, 4)});
  PassRequest lead;
  lead.w[PassRequest::kChair] = 0;
  EXPECT_EQ(p.t.CheckPass(lead), 0);  // the leader must play
  PlayResult res;
  ASSERT_EQ(p.Throw(PlayTable::Play(0, {C(0, 4)}), &res), 1);
  EXPECT_EQ(res.w[PlayResult::kWord5], 2);
  EXPECT_EQ(p.Pass(1), 0);  // not chair 1's turn
  EXPECT_EQ(p.Pass(2, &res), 1);
  EXPECT_EQ(res.w[PlayResult::kNext], 1);
  EXPECT_EQ(res.w[PlayResult::kWord5], 0);
  // Second pass in a row: both other chairs have declined, so chair 0 wins the round and leads
  // again.
  EXPECT_EQ(p.Pass(1, &res), 1);
  EXPECT_EQ(res.w[PlayResult::kWord5], 1);  // a new round
  EXPECT_EQ(res.w[PlayResult::kRoundWinner], 0);
  EXPECT_EQ(res.w[PlayResult::kNext], 0);
  EXPECT_EQ(p.t.CurrentChair(), 0);
  const TableState& ts = *p.t.GetTableData();
  // With lastChair and lastPlay cleared, the new leader has nothing to beat.
  EXPECT_EQ(ts.lastChair, -1);
  CardTypeRecord zero;
  // memcmp also compares padding, so the record is cleared as bytes.
  std::memset(&zero, 0, sizeof(zero));
  EXPECT_EQ(std::memcmp(&ts.lastPlay, &zero, sizeof(zero)), 0);
  EXPECT_EQ(p.t.FindCardRecord(C(0, 4))->state, kCardPlayedBefore);
  EXPECT_EQ(p.t.Status(), kStatusPlaying | kStatusCardPlay);
}

TEST(FlowPlay, LastCardEndsTheHand) {
  PlayTable p;
  p.Give(0, {C(0, 6)});
  p.Empty(0, 1, {C(0, 6)});
  ASSERT_EQ(p.t.ChairCardTotal(0), 1);
  PlayResult res;
  // Preset to a value AfterThrow has to overwrite, so the 0 expected below shows that it wrote the
  // word.
  res.w[PlayResult::kWord5] = -7;
  ThrowRequest r = PlayTable::Play(0, {C(0, 6)});
  // The steps are called one by one because Throw drops the return value of AfterThrow, which is 1
  // here as the hand is over.
  ASSERT_EQ(p.t.CheckThrow(r), 1);
  p.t.ApplyThrow(r);
  EXPECT_EQ(p.t.AfterThrow(res), 1);
  EXPECT_EQ(p.t.ResultKind(), 1);
  EXPECT_EQ(res.w[PlayResult::kWord5], 0);
}

TEST(FlowPlay, ThinkTimeAndCardHelpers) {
  PlayTable p;
  // 4500 ms is booked as 4 whole seconds; the half second is dropped.
  p.d.clock.Advance(4500);
  EXPECT_EQ(p.t.UseThinkTime(0), 25);
  EXPECT_EQ(p.t.GetChairRecord(0)->thinkSeconds, 4);
  EXPECT_EQ(p.t.HighestCard(3), -1);
  p.Give(1, {53});
  EXPECT_EQ(p.t.HighestCard(1), 53);
  EXPECT_EQ(p.t.SetCardOwner(99, 0, 1), 0);
  EXPECT_EQ(p.t.TransferCard(2, 0, 53), 0);  // not chair 2's card
}

}  // namespace
