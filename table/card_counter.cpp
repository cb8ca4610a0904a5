/*
 * Follows one hand from a single seat's point of view by turning card indices into ranks and
 * moving counts between packed counters. OnDeal, OnLandlordSet, OnBottomCards and OnPlay are meant
 * to arrive in that order after Reset, because each reads the seats and slots the earlier ones
 * filled in. The counters answer how many of a rank are left, while the slot arrays beside them
 * remember the exact cards. Every play ends in ClassifyPlay, which works on rank counts alone.
 */
#include "table/card_counter.h"

#include "table/card_types.h"

namespace {

bool IsCard(int32_t card) {
  return card >= 0 && card < 54;
}
bool IsSeat(int seat) {
  return seat >= 0 && seat < 3;
}

// Puts the card into the first empty (-1) slot; nothing when there is none.
void PutInFirstEmpty(int32_t* slots, int n, int32_t card) {
  for (int i = 0; i < n; ++i) {
    if (slots[i] == -1) {
      slots[i] = card;
      return;
    }
  }
}

// Clears the slot holding the card; false when the card is not there.
bool TakeFromSlots(int32_t* slots, int n, int32_t card) {
  for (int i = 0; i < n; ++i) {
    if (slots[i] == card) {
      slots[i] = -1;
      return true;
    }
  }
  return false;
}

// Four each of ranks 0-12 plus two jokers: 54 cards.
RankCounters FullDeck() {
  RankCounters c = 0;
  for (int r = 0; r < 13; ++r) AddRankCount(c, r, 4);
  AddRankCount(c, 13, 1);
  AddRankCount(c, 14, 1);
  return c;
}

// The lowest start of `len` consecutive ranks, all with count k, inside ranks 0-11; -1 if none.
int FindRun(const int* counts, int len, int k) {
  // The bound of 11 keeps the 2 and the jokers out of runs: with len 5 the last start tried is 7,
  // covering ranks 7-11.
  for (int s = 0; s + len - 1 <= 11; ++s) {
    bool ok = true;
    for (int r = s; r < s + len && ok; ++r) ok = counts[r] == k;
    if (ok) return s;
  }
  return -1;
}

}  // namespace

int CounterRank(int card) {
  if (card == 52) return 13;
  if (card == 53) return 14;
  // The jokers must be gone by now, as 52 and 53 would come out as ranks 12 and 0. Card 0 gives
  // 12, card 1 gives 0 and card 12 gives 11.
  return ((card % 13) + 12) % 13;
}

int GetRankCount(RankCounters counters, int rank) {
  return static_cast<int>((counters >> (4 * rank)) & 0xF);
}

void AddRankCount(RankCounters& counters, int rank, int delta) {
  const int shift = 4 * rank;
  // The mask keeps a change inside its own counter: lowering 0 by one stores 15 and leaves the
  // neighbouring ranks alone.
  const uint64_t nibble = (static_cast<uint64_t>(GetRankCount(counters, rank) + delta)) & 0xF;
  counters = (counters & ~(uint64_t{0xF} << shift)) | (nibble << shift);
}

PlayClass ClassifyPlay(RankCounters counters) {
  PlayClass pc;
  pc.counters = counters;
  int counts[kCounterRanks];
  // g[k] is the number of ranks held exactly k times, and first[k] is the lowest of them.
  int total = 0, g[5] = {}, first[5] = {-1, -1, -1, -1, -1};
  for (int r = 0; r < kCounterRanks; ++r) {
    counts[r] = GetRankCount(counters, r);
    total += counts[r];
    // A nibble can hold up to 15, so larger counts must not index g and first.
    if (counts[r] <= 4) {
      ++g[counts[r]];
      if (first[counts[r]] < 0) first[counts[r]] = r;
    }
    if (counts[r] != 0 && pc.start < 0) pc.start = r;
  }
  // Decided before all other rules, so both jokers together with further cards are no type, not
  // even as the two extras of a four.
  if (counts[13] == 1 && counts[14] == 1) {
    pc.type = total == 2 ? CT_ROCKET : 0;
    return pc;
  }
  if (total == 0) return pc;
  if (total == 1) {
    pc.type = CT_SINGLE;
    return pc;
  }
  if (total == 2 && g[2] == 1) {
    pc.type = CT_PAIR;
    return pc;
  }
  if (total == 3 && g[3] == 1) {
    pc.type = CT_TRIPLE;
    return pc;
  }
  // With no four present, every rule below rests on the number of singles, pairs and triples.
  if (g[4] == 0) {
    if (total == 4 && g[3] == 1 && g[1] == 1) {
      pc.type = CT_TRIPLE_ONE;
      pc.start = first[3];
      return pc;
    }
    if (total == 5 && g[3] == 1 && g[2] == 1) {
      pc.type = CT_TRIPLE_PAIR;
      pc.start = first[3];
      return pc;
    }
    // Sequence rules: one whose run is missing gives no type and the later ones are tried.
    auto sequence = [&](bool holds, int len, int k, int32_t type) {
      if (!holds) return false;
      pc.length = len;
      pc.start = FindRun(counts, len, k);
      if (pc.start < 0) return false;
      pc.type = type;
      return true;
    };
    if (sequence(total == g[1] && g[1] > 4, g[1], 1, CT_STRAIGHT)) return pc;
    if (sequence(total == 2 * g[2] && g[2] > 2, g[2], 2, CT_PAIR_STRAIGHT)) return pc;
    if (sequence(total == 3 * g[3] && g[3] > 1, g[3], 3, CT_AIRPLANE)) return pc;
    // The extras are counted as cards, not ranks, so 33344455 passes with a pair as its two
    // singles.
    if (sequence(total == 4 * g[3] && g[3] > 1, g[3], 3, CT_AIRPLANE_SINGLES)) return pc;
    // Here one triple serves as the three extras: 333444555777 fails the run of four above, then
    // matches a run of three starting at rank 0.
    if (sequence(total == 12 && g[3] == 4, 3, 3, CT_AIRPLANE_SINGLES)) return pc;
    if (sequence(total == 5 * g[3] && g[3] > 1 && g[3] == g[2], g[3], 3, CT_AIRPLANE_PAIRS)) {
      return pc;
    }
    return pc;
  }
  pc.start = first[4];
  if (total == 4) {
    pc.type = CT_BOMB;
  } else if (total == 6 && (g[1] == 2 || g[2] == 1)) {
    pc.type = CT_FOUR_TWO;
  } else if (total == 8 && g[2] == 2) {
    pc.type = CT_FOUR_TWO_PAIRS;
  }
  return pc;
}

// Must run before the first event: the member initialisers leave the slots at 0, which is a card,
// so nothing could be stored in them.
void CardCounterModel::Reset() {
  bottomHidden = 0;
  bottomCards = 0;
  ownHand = 0;
  unseen = FullDeck();
  othersStart = FullDeck();
  lastPlay = 0;
  for (auto& p : playedBySeat) p = 0;
  for (auto& c : cardsLeft) c = 0;
  ownSeat = 0;
  landlordSeat = -1;
  bid = 0;
  lastPlayer = -1;
  for (auto& c : ownCards) c = -1;
  for (auto& c : bottomWatch) c = -1;
  for (auto& c : bottomList) c = -1;
  for (auto& seat : playedCards) {
    for (auto& c : seat) c = -1;
  }
  for (auto& t : lastPlayTypes) t = 0;
}

void CardCounterModel::OnDeal(int seat, const int32_t* cards, int n) {
  if (!IsSeat(seat)) return;
  ownSeat = seat;
  for (int i = 0; i < n; ++i) {
    if (!IsCard(cards[i])) continue;
    const int r = CounterRank(cards[i]);
    AddRankCount(unseen, r, -1);
    // othersStart loses the own and the bottom cards but no plays, so it ends at 54 - 17 - 3 = 34
    // after a full deal, the two other seats' dealt hands.
    AddRankCount(othersStart, r, -1);
    AddRankCount(ownHand, r, 1);
    PutInFirstEmpty(ownCards, 20, cards[i]);
  }
  cardsLeft[seat] = 17;
  cardsLeft[PrevSeat(seat)] = 17;
  cardsLeft[NextSeat(seat)] = 17;
}

void CardCounterModel::OnBid(int, int points) {
  if (points > bid) bid = points;
}

// Needed before OnBottomCards, which compares ownSeat with landlordSeat. The given bid replaces
// the highest one collected by OnBid, even when it is lower.
void CardCounterModel::OnLandlordSet(int landlord, int newBid) {
  landlordSeat = landlord;
  bid = newBid;
  for (auto& c : cardsLeft) c = 17;
  if (IsSeat(landlord)) cardsLeft[landlord] = 20;
}

void CardCounterModel::OnBottomCards(const int32_t* cards, int n) {
  for (int i = 0; i < n; ++i) {
    if (!IsCard(cards[i])) continue;
    const int r = CounterRank(cards[i]);
    AddRankCount(othersStart, r, -1);
    // When another seat is landlord the bottom cards stay unseen, since that seat may still hold
    // them: 37 unseen cards for hands of 20 and 17. For an own landlord hand 34 remain.
    if (ownSeat == landlordSeat) {
      AddRankCount(ownHand, r, 1);
      AddRankCount(unseen, r, -1);
      PutInFirstEmpty(ownCards, 20, cards[i]);
    }
    AddRankCount(bottomHidden, r, 1);
    // bottomWatch and bottomHidden shrink as the landlord plays these cards; bottomList and
    // bottomCards keep the full set.
    PutInFirstEmpty(bottomWatch, 3, cards[i]);
    AddRankCount(bottomCards, r, 1);
    PutInFirstEmpty(bottomList, 3, cards[i]);
  }
}

// A play without valid cards still makes the seat the last player and stores type 0 for it.
void CardCounterModel::OnPlay(int seat, const int32_t* cards, int n) {
  if (!IsSeat(seat)) return;
  lastPlay = 0;
  lastPlayer = seat;
  for (int i = 0; i < n; ++i) {
    if (!IsCard(cards[i])) continue;
    const int r = CounterRank(cards[i]);
    --cardsLeft[seat];
    AddRankCount(lastPlay, r, 1);
    if (seat == ownSeat) {
      // The counter drops only when the card was in a slot, which keeps ownHand and ownCards in
      // step.
      if (TakeFromSlots(ownCards, 20, cards[i])) AddRankCount(ownHand, r, -1);
    } else {
      AddRankCount(unseen, r, -1);
    }
    if (seat == landlordSeat && TakeFromSlots(bottomWatch, 3, cards[i])) {
      AddRankCount(bottomHidden, r, -1);
    }
    AddRankCount(playedBySeat[seat], r, 1);
    PutInFirstEmpty(playedCards[seat], 20, cards[i]);
  }
  lastPlayTypes[seat] = ClassifyPlay(lastPlay).type;
}
