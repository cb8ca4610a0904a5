/*
 * Holds the card logic that works on plain card lists without sprites: seat arithmetic, sorting
 * and counting, and the choice of cards to play. Search is the core: it asks the rules'
 * recognisers, type by type, for a play that beats a previous one, and FindSmallestPlay and
 * FindLongestPlay differ only in the order they try run lengths. CompletePlay and PickDraggedPlay
 * build on those two to extend raised cards or to pick from dragged ones, while ReadPlay does the
 * reverse and names the type of given cards. The functions share no state; lists are cut to
 * kListCards, and a negative entry means no known card.
 */
#include "game/family/card_view_rules.h"

#include <algorithm>

#include "table/array_utils.h"
#include "table/autoplay.h"
#include "table/card_functions.h"
#include "table/card_rules.h"

namespace cardview {
namespace {

// A search never reads more than one list's worth of cards.
int Bounded(const int32_t* cards, int n) {
  // A null list counts as empty and a negative n as 0, so callers need only test for 0.
  return cards == nullptr ? 0 : std::clamp(n, 0, kListCards);
}

// Whether every type bit of the previous play lies within `allowed`; a free lead passes.
bool AnswerableBy(int32_t previousType, int32_t allowed) {
  // A previous type 6 against allowed 2 leaves bit 4 and fails. Type 0 leaves nothing and passes
  // even when allowed is 0.
  return (previousType & ~allowed) == 0;
}

// Tries the types in the fixed order below and stops at the first hit, so with several mask bits
// the earlier type wins. When nothing is found, record holds a copy of the previous play.
int Search(const int32_t* cards, int n, int32_t* out, int outSize, const CardTypeRecord& previous,
           CardTypeRecord* record, int32_t mask, bool longFirst) {
  if (record == nullptr) return 0;
  *record = previous;
  n = Bounded(cards, n);
  if (n == 0) return 0;
  cards::CardRules rules(cards::CardRules::GenericState());
  int counts[kValueCounts] = {};
  int wild = 0;
  rules.CountValues(cards, n, counts, kValueCounts, wild);
  const int32_t pt = previous.type;
  // A type is tried only if the caller asked for it and it may answer the previous play's type.
  auto want = [&](int32_t bit, int32_t allowed) {
    return (mask & bit) != 0 && AnswerableBy(pt, allowed);
  };
  // Each try starts again from the previous play, which is the threshold of every recogniser.
  auto attempt = [&](auto recognise) {
    // The recogniser works on a copy, so a failed try cannot leave a half-changed record behind.
    CardTypeRecord r = previous;
    if (!recognise(r)) return false;
    *record = r;
    return true;
  };
  auto runs = [&](int shortest, int longest, auto recognise) {
    for (int i = 0; i <= longest - shortest; ++i) {
      // Both ends are included: 5 to 12 runs 5, 6 up to 12, or 12, 11 down to 5 with longFirst.
      const int len = longFirst ? longest - i : shortest + i;
      if (attempt([&](CardTypeRecord& r) { return recognise(r, len) != 0; })) return true;
    }
    return false;
  };
  const int* c = cards;
  bool found = false;
  if (!found && want(CT_SINGLE, CT_SINGLE))
    found = attempt([&](CardTypeRecord& r) { return rules.IsSingle(c, n, r) != 0; });
  if (!found && want(CT_PAIR, CT_PAIR))
    found = attempt(
        [&](CardTypeRecord& r) { return rules.IsPair(c, n, counts, kValueCounts, wild, r) != 0; });
  if (!found && want(CT_TRIPLE, CT_TRIPLE))
    found = attempt([&](CardTypeRecord& r) {
      return rules.IsTriple(c, n, counts, kValueCounts, wild, r) != 0;
    });
  if (!found && want(CT_TRIPLE_PAIR, CT_TRIPLE_PAIR))
    found = attempt([&](CardTypeRecord& r) {
      return rules.IsTripleWithPair(c, n, counts, kValueCounts, wild, r) != 0;
    });
  if (!found && want(CT_STRAIGHT, CT_STRAIGHT))
    found = runs(5, 12, [&](CardTypeRecord& r, int len) {
      return rules.IsStraight(c, n, counts, kValueCounts, wild, r, len);
    });
  if (!found && want(CT_PAIR_STRAIGHT, CT_PAIR_STRAIGHT))
    found = runs(2, 12, [&](CardTypeRecord& r, int len) {
      return rules.IsPairStraight(c, n, counts, kValueCounts, wild, r, len);
    });
  if (!found && want(CT_AIRPLANE, CT_AIRPLANE))
    found = runs(2, 12, [&](CardTypeRecord& r, int len) {
      return rules.IsAirplane(c, n, counts, kValueCounts, wild, r, len);
    });
  if (!found && want(CT_AIRPLANE_PAIRS, CT_AIRPLANE_PAIRS))
    found = runs(2, 12, [&](CardTypeRecord& r, int len) {
      return rules.IsAirplaneWithPairs(c, n, counts, kValueCounts, wild, r, len);
    });
  if (!found && want(CT_BOMB, kGenericBombBeats))
    found = runs(4, 8, [&](CardTypeRecord& r, int len) {
      return rules.IsBomb(c, n, counts, kValueCounts, wild, r, len);
    });
  // Nothing is allowed as a previous type here, so this one is tried only on a free lead. The same
  // holds for the next type.
  if (!found && want(CT_STRAIGHT_FLUSH, 0))
    found = attempt([&](CardTypeRecord& r) {
      return rules.IsStraightFlush(c, n, counts, kValueCounts, wild, r, 5) != 0;
    });
  if (!found && want(CT_TYPE_8000, 0))
    found = attempt([&](CardTypeRecord& r) {
      return rules.IsType8000(c, n, counts, kValueCounts, wild, r, 0) != 0;
    });
  if (!found && want(CT_FOUR_JOKERS, kGenericTypesMask))
    found = attempt([&](CardTypeRecord& r) {
      return rules.IsFourJokers(c, n, counts, kValueCounts, wild, r) != 0;
    });
  if (!found) return 0;
  if (out != nullptr) {
    // The copy is cut to the caller's buffer, while record still carries the whole play. A null
    // out asks only whether a play exists.
    const int k = std::clamp(record->cardCount, 0, std::min(outSize, kReadingCards));
    std::copy(record->cards, record->cards + k, out);
  }
  return 1;
}

// The value counts of a play's cards.
void PlayCounts(const int32_t* cards, int n, int* counts) {
  CountValues(cards, n, counts);
}

// Whether the play holds at least as many cards of each value as the raised cards.
bool Covers(const int32_t* play, int playCount, const int* raisedCounts) {
  // Values are compared, not single cards, so a play using another card of the same value still
  // covers a raised one. KeepOwnChoice swaps in the raised card afterwards.
  int counts[kValueCounts];
  PlayCounts(play, playCount, counts);
  return CountsCover(counts, raisedCounts, kValueCounts) != 0;
}

// Puts the player's own raised cards into the play: each raised card the play lacks replaces
// the play's first card of the same value that is not raised itself.
void KeepOwnChoice(int32_t* play, int playCount, const int32_t* raised, int k) {
  auto isRaised = [&](int32_t card) {
    for (int i = 0; i < k; ++i)
      if (raised[i] == card) return true;
    return false;
  };
  for (int i = 0; i < k; ++i) {
    const int32_t card = raised[i];
    if (card < 0) continue;
    bool held = false;
    for (int j = 0; j < playCount && !held; ++j) held = play[j] == card;
    // Without this check a raised card already in the play would be written in a second time.
    if (held) continue;
    const int value = GetCardValue(card, 0);
    for (int j = 0; j < playCount; ++j) {
      // Skipping raised cards keeps one choice from pushing out another: with two 7s raised, the
      // second cannot take the place of the first.
      if (play[j] < 0 || GetCardValue(play[j], 0) != value || isRaised(play[j])) continue;
      play[j] = card;
      break;
    }
  }
}

}  // namespace

int SeatToView(int ownChair, int chair, int chairCount) {
  if (chairCount < 1 || chair < 0 || chair >= chairCount) return -1;
  // Walks upwards from the own chair and counts the steps: from own chair 2 of 3, chair 0 is at
  // position 1. ViewToSeat is the inverse.
  int current = ownChair;
  for (int steps = 0; steps < chairCount; ++steps) {
    if (current == chair) return steps;
    current = (current + 1) % chairCount;
  }
  return -1;
}

int ViewToSeat(int ownChair, int pos, int chairCount) {
  if (chairCount < 1 || pos < 0 || pos >= chairCount || ownChair < 0 || ownChair >= chairCount)
    return -1;
  return (ownChair + pos) % chairCount;
}

int NextChair(int chair, int chairCount) {
  if (chairCount < 1) return -1;
  // The turn passes to the lower chair number, so chair 0 of 3 is followed by 2. The second modulo
  // brings a negative remainder back into range.
  return ((chair + chairCount - 1) % chairCount + chairCount) % chairCount;
}

int PrevChair(int chair, int chairCount) {
  if (chairCount < 1) return -1;
  // Steps the opposite way to NextChair, so chair 2 of 3 gives 0. View position 1 is therefore the
  // previous chair, not the next one.
  return ((chair + 1) % chairCount + chairCount) % chairCount;
}

int SortCardsByRank(int32_t* cards, int n, int level) {
  if (cards == nullptr || n <= 0) return 0;
  n = std::min(n, kListCards);
  int32_t found[kListCards];
  int64_t keys[kListCards];
  int k = 0;
  for (int i = 0; i < n; ++i) {
    if (cards[i] < 0) continue;
    found[k] = cards[i];
    // The card index breaks ties in rank, as long as it stays below 1000: rank 12 gives 12037 for
    // card 37 and 12024 for card 24, so 37 comes first.
    keys[k] = static_cast<int64_t>(GetCardRank(cards[i], level, 0)) * 1000 + cards[i];
    ++k;
  }
  ExchangeSort(keys, found, k, true);
  // Closes the gaps: the valid cards move to the front and -1 fills the rest of the range.
  for (int i = 0; i < n; ++i) cards[i] = i < k ? found[i] : -1;
  return k;
}

int CountDistinctValues(const int32_t* cards, int n) {
  int counts[kValueCounts] = {};
  n = Bounded(cards, n);
  // The first negative entry ends the list here, while CountValues skips such entries and reads
  // on.
  for (int i = 0; i < n && cards[i] >= 0; ++i) {
    const int v = GetCardValue(cards[i], 0);
    if (v >= 0 && v < kValueCounts) ++counts[v];
  }
  int distinct = 0;
  for (int v : counts) distinct += v != 0;
  return distinct;
}

int CountValues(const int32_t* cards, int n, int* counts) {
  // The counts are cleared before the list is checked, so a null or empty list still leaves them
  // usable. The array must have kValueCounts entries.
  std::fill(counts, counts + kValueCounts, 0);
  n = Bounded(cards, n);
  int counted = 0;
  for (int i = 0; i < n; ++i) {
    if (cards[i] < 0) continue;
    const int v = GetCardValue(cards[i], 0);
    if (v <= 0 || v >= kValueCounts) continue;
    ++counts[v];
    ++counted;
  }
  return counted;
}

int LowestValueHeld(const int* counts, int size, int level) {
  // Value 0 doubles as the answer for "none". With equal ranks the lower value stays, since only a
  // strictly lower rank replaces it.
  int best = 0, bestRank = 100000;
  for (int v = 0; v < kValueCounts; ++v) {
    if (counts[v] != size) continue;
    // The value itself goes to the rank mapper; a value is not a card index.
    const int rank = MapRank(v, level, 0);
    if (rank < bestRank) {
      bestRank = rank;
      best = v;
    }
  }
  return best;
}

int FindSmallestPlay(const int32_t* cards, int n, int32_t* out, int outSize,
                     const CardTypeRecord& previous, CardTypeRecord* record, int32_t typeBits) {
  return Search(cards, n, out, outSize, previous, record, typeBits, false);
}

int FindLongestPlay(const int32_t* cards, int n, int32_t* out, int outSize,
                    const CardTypeRecord& previous, CardTypeRecord* record, int32_t typeBits) {
  return Search(cards, n, out, outSize, previous, record, typeBits, true);
}

// One set of cards may have several readings. Without a last play the strongest is taken,
// otherwise one that beats it; either way the choice is read from the front of the list. The
// caller's reading is written only on success.
int ReadPlay(int chair, const int32_t* cards, int n, const CardTypeRecord* last,
             CardTypeRecord* reading) {
  n = Bounded(cards, n);
  if (n == 0 || reading == nullptr) return 0;
  cards::CardRules rules(cards::CardRules::GenericState());
  CardTypeList list;
  ClearList(list);
  if (!rules.GetCardTypes(chair, cards, n, list, kFamilyTypesMask) || list.count < 1) return 0;
  if (last == nullptr)
    rules.PickStrongestType(list);
  else if (!rules.ChooseBeatingType(*last, list))
    return 0;
  *reading = list.readings[0];
  return 1;
}

// Extends the raised cards to a full play from the own hand. When leading, the first listed type
// whose longest play covers them is taken; when following, the result must be unambiguous. It
// returns the number of cards written, with 0 for no completion, and out may need kListCards
// entries.
int CompletePlay(const int32_t* own, int n, const int32_t* raised, int k, const CardTypeRecord& last,
                 bool leading, int32_t* out) {
  n = Bounded(own, n);
  k = Bounded(raised, k);
  if (k == 0 || n == 0 || out == nullptr) return 0;
  int raisedCounts[kValueCounts];
  CountValues(raised, k, raisedCounts);
  int32_t play[kListCards];
  CardTypeRecord record;
  if (leading) {
    CardTypeRecord none;
    ClearRecord(none);
    for (int32_t type : {CT_TRIPLE_PAIR, CT_AIRPLANE, CT_STRAIGHT, CT_AIRPLANE_PAIRS, CT_FOUR_JOKERS}) {
      if (!FindLongestPlay(own, n, play, kListCards, none, &record, type)) continue;
      const int count = std::clamp(record.cardCount, 0, kListCards);
      // Only the longest play of each type is tested, so a miss here moves on to the next type,
      // not to a shorter run.
      if (!Covers(play, count, raisedCounts)) continue;
      KeepOwnChoice(play, count, raised, k);
      std::copy(play, play + count, out);
      return count;
    }
    return 0;
  }
  int matches = 0, keptCount = 0;
  int32_t kept[kListCards];
  // Bit i + 4j of the family mask, i the inner step: 0x1, 0x100, 0x1000, 0x2, ...
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 8; ++j) {
      const int32_t type = int32_t{1} << (i + 4 * j);
      if ((kFamilyTypesMask & type) == 0) continue;
      // Each type starts again from the play to beat; carrying over another type's last find would
      // hide plays.
      CardTypeRecord threshold = last;
      // Each step finds the next play of the type that beats the one before; a hand of at most
      // 64 cards holds fewer plays of one type than this bound.
      for (int guard = 0; guard < 4 * kListCards; ++guard) {
        if (!FindSmallestPlay(own, n, play, kListCards, threshold, &record, type)) break;
        // Must happen before the cover test can skip the rest, or the next step would find the
        // same play again until the guard runs out.
        threshold = record;
        const int count = std::clamp(record.cardCount, 0, kListCards);
        if (!Covers(play, count, raisedCounts)) continue;
        ++matches;
        keptCount = count;
        std::copy(play, play + count, kept);
      }
    }
  // Several covering plays leave the choice to the player: if both a pair and a bomb cover the
  // raised cards, matches is 2 and nothing is completed.
  if (matches != 1) return 0;
  KeepOwnChoice(kept, keptCount, raised, k);
  std::copy(kept, kept + keptCount, out);
  return keptCount;
}

int PickDraggedPlay(const int32_t* dragged, int k, const CardTypeRecord& last, bool leading,
                    int32_t* out) {
  k = Bounded(dragged, k);
  if (k < 5 || out == nullptr) return 0;
  int32_t play[kListCards];
  CardTypeRecord record;
  if (leading) {
    CardTypeRecord none;
    ClearRecord(none);
    int bestScore = 0, bestCount = 0;
    for (int32_t type : {CT_AIRPLANE_PAIRS, CT_TRIPLE_PAIR, CT_AIRPLANE, CT_PAIR_STRAIGHT, CT_STRAIGHT}) {
      if (!FindLongestPlay(dragged, k, play, kListCards, none, &record, type)) continue;
      const int count = std::clamp(record.cardCount, 0, kListCards);
      // Variety of values comes first and the card count only splits ties, as it stays below 1000.
      // A five-card straight scores 5005 and beats a triple with a pair at 2005. On equal scores
      // the earlier type stays.
      const int score = CountDistinctValues(play, count) * 1000 + count;
      if (score <= bestScore) continue;
      bestScore = score;
      bestCount = count;
      std::copy(play, play + count, out);
    }
    return bestCount;
  }
  if (last.cardCount < 4) return 0;
  // When following, only the last play's own type is looked for, and out is written only after a
  // find.
  if (!FindSmallestPlay(dragged, k, play, kListCards, last, &record, last.type)) return 0;
  const int count = std::clamp(record.cardCount, 0, kListCards);
  std::copy(play, play + count, out);
  return count;
}

int PickLeadCards(const int32_t* own, int n, int32_t* out) {
  n = Bounded(own, n);
  if (n == 0 || out == nullptr) return 0;
  // The server's rule reads one pack of a landlord-sized hand: each card goes in as its card of
  // the first pack, and the picked ones are mapped back to the hand's own cards.
  constexpr int kServerHand = 20;
  int32_t hand[kListCards];
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (own[i] >= 0) hand[k++] = own[i];
  int32_t reduced[kListCards];
  // Copies from different packs become equal here: cards 6 and 60 both turn into 6.
  for (int i = 0; i < k; ++i) reduced[i] = hand[i] % 54;
  int32_t picked[kListCards];
  int m = 0;
  if (k <= kServerHand) {
    autoplay::Turn turn;
    turn.hand = reduced;
    turn.handCount = k;
    m = autoplay::TimeOutPlay(turn, picked);
  } else {
    // A hand beyond the server's size: the same rule, read here.
    int lowest = 0;
    for (int i = 1; i < k; ++i) {
      const int a = CardRank(reduced[i]), b = CardRank(reduced[lowest]);
      // On equal rank the lower reduced card wins, so the choice does not depend on the order of
      // the hand.
      if (a < b || (a == b && reduced[i] < reduced[lowest])) lowest = i;
    }
    int counts[kValueCounts];
    CountValues(reduced, k, counts);
    int value = GetCardValue(reduced[lowest], 0);
    // Runs only if the lowest card's value is held four times or more, to avoid breaking up that
    // group. Four 3s and a single 9 lead the 9. If no smaller group exists, size 4 and up finds
    // the smallest large group, which is then led whole.
    for (int size = 1; counts[value] > 3 && size <= 8; ++size) {
      const int v = LowestValueHeld(counts, size, 1);
      if (v != 0) value = v;
      if (v != 0) break;
    }
    for (int i = 0; i < k; ++i)
      if (GetCardValue(reduced[i], 0) == value) picked[m++] = reduced[i];
  }
  // Each hand card is handed out once. With 6 and 60 in hand, picks 6 and 6 give back 6 and then
  // 60, not the first card twice.
  bool used[kListCards] = {};
  int written = 0;
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < k; ++i) {
      if (used[i] || reduced[i] != picked[j]) continue;
      used[i] = true;
      out[written++] = hand[i];
      break;
    }
  return written;
}

// The names are literals the caller does not own. A bomb count below 4 has no sound and gives
// null, so the result needs a check before use; counts of 7 and up share one name.
const char* ThrowSoundName(int32_t type, int count) {
  if (type == CT_BOMB) {
    if (count >= 7) return "Snd_Bomb78";
    if (count == 6) return "Snd_Bomb6";
    if (count == 5) return "Snd_Bomb5";
    if (count == 4) return "Snd_Bomb4";
    return nullptr;
  }
  if (type == CT_FOUR_JOKERS) return "Snd_4King";
  return "Snd_Throw";
}

}  // namespace cardview
