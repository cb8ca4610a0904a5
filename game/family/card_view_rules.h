// The card-table view's rules-only helpers: the seat geometry between chairs and view positions,
// the exchange sort every hand ordering uses, the own-hand counts, and the rule searches of the
// card-game family (each on its own stack rules object with the generic state, so that no search
// reinstalls the process-wide card functions). CCardGameView's members call these; they touch no
// sprite, board or engine object, so each can be checked with a plain table of cases.
#pragma once

#include <cstdint>

#include "table/card_types.h"

namespace cardview {

// The type bits the family view reads and searches: single, pair, triple, triple with pair,
// straight, pair straight, airplane, airplane with pairs, bomb and four jokers.
inline constexpr int32_t kFamilyTypesMask = kGenericTypesMask;
// Room for one card list or play.
inline constexpr int kListCards = kReadingCards;
inline constexpr int kValueCounts = 16;

// ---- Seats. chairCount is the table's N; every result outside the table is -1.
// Steps from the own chair to `chair`, stepping chair + 1 mod N: 0 the own seat.
int SeatToView(int ownChair, int chair, int chairCount);
// The chair `pos` steps after the own chair; -1 for a position outside 0 .. N - 1.
int ViewToSeat(int ownChair, int pos, int chairCount);
// Turn order: the chair after c is (c + N - 1) mod N, the one before (c + 1) mod N. -1 when N < 1.
int NextChair(int chair, int chairCount);
int PrevChair(int chair, int chairCount);

// ---- The exchange sort: for i < j, entries i and j (and the items beside them) swap when key j
// is greater than key i (descending) or smaller (ascending). Equal keys never swap.
template <class Item>
void ExchangeSort(int64_t* keys, Item* items, int k, bool descending) {
  for (int i = 0; i + 1 < k; ++i)
    for (int j = i + 1; j < k; ++j) {
      const bool swap = descending ? keys[j] > keys[i] : keys[j] < keys[i];
      if (!swap) continue;
      const int64_t key = keys[i];
      keys[i] = keys[j];
      keys[j] = key;
      const Item item = items[i];
      items[i] = items[j];
      items[j] = item;
    }
}

// ---- Card lists (arrays of card indices; -1 marks an empty place).
// Moves the valid cards (not negative) of the first n entries to the front, sorted highest first
// by GetCardRank (card, level) * 1000 + card, and fills the rest of the n entries with -1.
// Returns the number of valid cards.
int SortCardsByRank(int32_t* cards, int n, int level);
// Counts up to n cards per value into 16 counts (stopping at the first negative card) and
// returns how many values occur.
int CountDistinctValues(const int32_t* cards, int n);
// Clears 16 counts and counts each valid card with a value above 0; returns the cards counted.
int CountValues(const int32_t* cards, int n, int* counts);
// Among the values held exactly `size` times, the one that MapRank (value, level, 0) ranks lowest
// (the first on a tie); 0 when no value is held that often.
int LowestValueHeld(const int* counts, int size, int level);

// ---- Rule searches on the family rules. `previous` is the play to beat (type 0: a free lead);
// on success *record holds the found play, its cards (at most outSize) go to out and 1 is
// returned; else 0 with *record set to previous. The rows run single, pair, triple, triple with
// pair, straight, pair straight, airplane, airplane with pairs, bomb, type 0x4000, type 0x8000,
// four jokers; a row runs when its bit is in typeBits and previous's type may be answered by it.
// Runs are tried from the shortest length up (FindSmallestPlay) or the longest down.
int FindSmallestPlay(const int32_t* cards, int n, int32_t* out, int outSize,
                     const CardTypeRecord& previous, CardTypeRecord* record, int32_t typeBits);
int FindLongestPlay(const int32_t* cards, int n, int32_t* out, int outSize,
                    const CardTypeRecord& previous, CardTypeRecord* record, int32_t typeBits);

// Reads `cards` as the play to send: the strongest reading on a lead (last == nullptr), else the
// reading that beats *last. 1 with *reading set, 0 when the cards form no play (or none that
// beats the last one).
int ReadPlay(int chair, const int32_t* cards, int n, const CardTypeRecord* last,
             CardTypeRecord* reading);

// The one play that contains the raised cards. own (n) is the own hand, raised (k) the raised
// cards. On a lead the longest triple with pair, airplane, straight, airplane with pairs or four
// jokers of the hand that covers them; following, the single play beating `last` that covers
// them (two or more such plays: none). The play's cards are given as the player chose them (a
// raised card replaces an unraised card of the same value). Returns the play's card count in out,
// 0 when there is none.
int CompletePlay(const int32_t* own, int n, const int32_t* raised, int k, const CardTypeRecord& last,
                 bool leading, int32_t* out);

// The play kept out of five or more dragged cards: on a lead the longest airplane with pairs,
// triple with pair, airplane, pair straight or straight among them that shows the most values
// (then the most cards); following a play of four or more cards, the smallest play of its type
// that beats it. Returns the play's card count in out, 0 when nothing is picked.
int PickDraggedPlay(const int32_t* dragged, int k, const CardTypeRecord& last, bool leading,
                    int32_t* out);

// The cards a time-out leads with, as the server's automatic play leads (autoplay::TimeOutPlay on
// a free lead): the lowest card with every card of its value when that value is held at most
// three times, else the lowest value held once, twice, ... up to eight times, the 2 ranking
// above the ace. The cards are the hand's own (any pack). Returns how many went to out.
int PickLeadCards(const int32_t* own, int n, int32_t* out);

// The sound of a play, or nullptr (a bomb of fewer than four cards).
const char* ThrowSoundName(int32_t type, int count);

}  // namespace cardview
