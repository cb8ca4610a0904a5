/*
 * Turns the table's flat sprite array into hands: each function scans the pool, picks sprites by
 * card, chair or hand state, and reads or changes them in place. The sprites hold all the state,
 * so a const pool still lets a function change what the view shows. Where a hand is sorted,
 * SeatSprites collects it into a local array, ExchangeSort moves that array along with its keys,
 * and the new positions are written back as order; the pool's own array order stays as it was. A
 * drag takes two calls: MarkDragRange sets the marks, then ApplyDragMarks reads them to raise or
 * lower cards.
 */
#include "game/family/card_view_hands.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/family/card_view_rules.h"
#include "table/card_functions.h"

namespace cardview {
namespace {

// The chair's in-hand sprites in array order; returns how many (at most max).
int SeatSprites(const SpritePool& pool, int chair, CCardSprite** out, int max) {
  int k = 0;
  for (int i = 0; i < pool.count && k < max; ++i)
    if (pool.IsInHand(pool.at(i), chair)) out[k++] = pool.at(i);
  return k;
}

// Size of the stack arrays below. SeatSprites stops at this many sprites, so keys and cards filled
// from its result fit as well.
constexpr int kPoolMax = 256;

// Backs the own-hand lists: raisedOnly drops cards whose raised field is 0, and a groupSize above
// 0 keeps only values the hand holds exactly that often. With 7 7 7 9 9 and groupSize 2, only the
// two 9s pass.
int OwnList(const SpritePool& pool, int32_t* out, int outSize, bool raisedOnly, int groupSize) {
  if (out == nullptr || outSize <= 0) return 0;
  int counts[kValueCounts] = {};
  if (groupSize > 0) CountOwnValues(pool, counts, kValueCounts);
  CCardSprite* own[kPoolMax];
  const int n = SeatSprites(pool, pool.ownChair, own, kPoolMax);
  int32_t cards[kPoolMax];
  int64_t keys[kPoolMax];
  int k = 0;
  for (int i = 0; i < n; ++i) {
    const CCardSprite* s = own[i];
    if (raisedOnly && s->raised == 0) continue;
    if (groupSize > 0) {
      const int v = GetCardValue(s->card, 0);
      if (s->card < 0 || v <= 0 || v >= kValueCounts || counts[v] != groupSize) continue;
    }
    cards[k] = s->card;
    keys[k] = s->order;
    ++k;
  }
  // Sorting comes before the cut, so a short buffer gets the highest order indexes: cards at
  // orders 0 to 4 with outSize 2 give those at 4 and 3.
  ExchangeSort(keys, cards, k, true);
  k = std::min(k, outSize);
  std::copy(cards, cards + k, out);
  return k;
}

}  // namespace

CCardSprite* FindSpriteByCard(const SpritePool& pool, int card) {
  for (int i = 0; i < pool.count; ++i)
    if (pool.at(i) != nullptr && pool.at(i)->card == card) return pool.at(i);
  return nullptr;
}

CCardSprite* FindSeatSprite(const SpritePool& pool, int chair, int card) {
  CCardSprite* faceDown = nullptr;
  // An exact match ends the scan at once, while a face-down sprite is only remembered, because the
  // card itself may still come later in the array.
  for (int i = 0; i < pool.count; ++i) {
    CCardSprite* s = pool.at(i);
    if (!pool.IsInHand(s, chair)) continue;
    if (s->card == card) return s;
    if (faceDown == nullptr && s->faceShown == 0) faceDown = s;
  }
  // A seat whose cards nobody sees stands any of its cards for the one played; the own hand and
  // a shown hand know their cards, so another sprite would show the wrong card.
  if (chair != pool.ownChair && faceDown != nullptr) return faceDown;
  engine::EngineLog("card %d not in the hand of chair %d", card, chair);
  return nullptr;
}

CCardSprite* FindSeatSpriteAt(const SpritePool& pool, int chair, int index) {
  for (int i = 0; i < pool.count; ++i) {
    CCardSprite* s = pool.at(i);
    if (pool.IsInHand(s, chair) && s->order == index) return s;
  }
  return nullptr;
}

int CountSeatCards(const SpritePool& pool, int chair, int state) {
  int k = 0;
  for (int i = 0; i < pool.count; ++i) {
    const CCardSprite* s = pool.at(i);
    // IsInHand does not fit here, since the state is the caller's choice and chair -1 takes in all
    // seats.
    if (s != nullptr && s->handState == state && (chair == -1 || s->chair == chair)) ++k;
  }
  return k;
}

int GetOwnCards(const SpritePool& pool, int32_t* out, int outSize) {
  return OwnList(pool, out, outSize, false, 0);
}

int GetRaisedCards(const SpritePool& pool, int32_t* out, int outSize) {
  return OwnList(pool, out, outSize, true, 0);
}

int GetCardsInGroupsOf(const SpritePool& pool, int32_t* out, int outSize, int n) {
  if (n <= 0) return 0;
  return OwnList(pool, out, outSize, false, n);
}

int CountOwnValues(const SpritePool& pool, int* counts, int n) {
  if (counts == nullptr || n <= 0) return 0;
  std::fill(counts, counts + n, 0);
  int counted = 0;
  for (int i = 0; i < pool.count; ++i) {
    const CCardSprite* s = pool.at(i);
    if (!pool.IsOwnInHand(s) || s->card < 0) continue;
    const int v = GetCardValue(s->card, 0);
    // Values outside 1 to n - 1 are skipped, so counts[0] stays 0 and value 0 is free to mean
    // "none".
    if (v <= 0 || v >= n) continue;
    ++counts[v];
    ++counted;
  }
  return counted;
}

int CountRaisedCards(const SpritePool& pool) {
  int k = 0;
  for (int i = 0; i < pool.count; ++i)
    if (pool.IsOwnInHand(pool.at(i)) && pool.at(i)->raised == 1) ++k;
  return k;
}

int SetSeatCards(const SpritePool& pool, int chair, int32_t* cards, int n) {
  if (cards == nullptr) return 0;
  n = std::min(n, kListCards);
  // This sorts the caller's list in place, even when the count check below then refuses the seat.
  // Negative entries are not part of k.
  const int k = SortCardsByRank(cards, n, pool.level);
  CCardSprite* seat[kPoolMax];
  const int inHand = SeatSprites(pool, chair, seat, kPoolMax);
  if (k == 0 || k != inHand) return 0;
  for (int i = 0; i < k; ++i) {
    CCardSprite* s = seat[i];
    s->faceShown = 1;
    s->groupCount = k;
    s->order = i;
    s->card = cards[i];
    s->UpdateImage();
  }
  return 1;
}

int LayoutSeatCards(const SpritePool& pool, int chair) {
  CCardSprite* seat[kPoolMax];
  const int k = SeatSprites(pool, chair, seat, kPoolMax);
  for (int i = 0; i < k; ++i) {
    seat[i]->groupCount = k;
    // These numbers are provisional, in array order; SortSeatByRank below replaces them. Another
    // seat keeps the order it had.
    if (chair == pool.ownChair) seat[i]->order = i;
    seat[i]->UpdateImage();
  }
  if (chair == pool.ownChair) SortSeatByRank(pool, chair);
  return k;
}

void SortSeatByRank(const SpritePool& pool, int chair) {
  CCardSprite* seat[kPoolMax];
  const int k = SeatSprites(pool, chair, seat, kPoolMax);
  int64_t keys[kPoolMax];
  for (int i = 0; i < k; ++i) keys[i] = seat[i]->card < 0 ? 0 : GetCardRank(seat[i]->card, pool.level, 0);
  ExchangeSort(keys, seat, k, false);
  for (int i = 0; i < k; ++i) {
    seat[i]->order = i;
    seat[i]->UpdateImage();
  }
}

void SortOwnHand(const SpritePool& pool, int mode) {
  CCardSprite* own[kPoolMax];
  const int k = SeatSprites(pool, pool.ownChair, own, kPoolMax);
  // CountOwnValues clears this array before counting. It must run ahead of the key loop, because
  // modes 5 and 6 need the final count of a value for its first card.
  int counts[kValueCounts];
  CountOwnValues(pool, counts, kValueCounts);
  int64_t keys[kPoolMax];
  bool descending = true;
  for (int i = 0; i < k; ++i) {
    const int card = own[i]->card;
    const int64_t rank = card < 0 ? 0 : GetCardRank(card, pool.level, 0);
    const int64_t suit = card < 0 ? 0 : GetCardSuit(card, 0);
    const int v = card < 0 ? 0 : GetCardValue(card, 0);
    const int64_t count = v > 0 && v < kValueCounts ? counts[v] : 0;
    switch (mode) {
      case 1:
      case 4:
        keys[i] = card < 0 ? 0 : rank * 10 + suit;
        break;
      case 3:
        keys[i] = card < 0 ? 0 : rank + suit * 1000;
        break;
      case 5:
      case 6:
        // The count outweighs the rank and the rank outweighs the suit. Rank 5 held three times
        // with suit 2 gives 300052, and rank 12 held twice with suit 1 gives 200121, so mode 6
        // puts the triple first.
        keys[i] = (rank + count * 10000) * 10 + suit;
        break;
      default:
        keys[i] = own[i]->order;
        break;
    }
  }
  // Only modes 1, 3 and 6 stay descending. An unlisted mode sorts its order keys ascending, which
  // keeps the present sequence and closes gaps in the numbering.
  if (mode == 4 || mode == 5 || (mode != 1 && mode != 3 && mode != 6)) descending = false;
  ExchangeSort(keys, own, k, descending);
  // The row starts where its leftmost card is now.
  int x0 = 10000, y0 = 0;
  // Both coordinates come from the same leftmost card, and they must be read before the loop below
  // starts moving cards.
  for (int i = 0; i < k; ++i)
    if (own[i]->handX < x0) {
      x0 = own[i]->handX;
      y0 = own[i]->handY;
    }
  for (int i = 0; i < k; ++i) {
    own[i]->order = i;
    // With x0 at 100 and a spacing of 20, the card at order 3 lands at 160.
    own[i]->handX = x0 + i * own[i]->GetHandSpacing();
    own[i]->handY = y0;
    own[i]->UpdateImage();
  }
}

void ClearThrownSprites(const SpritePool& pool, int chair) {
  for (int i = 0; i < pool.count; ++i) {
    CCardSprite* s = pool.at(i);
    if (s == nullptr || s->handState != kSpriteOnTable || (chair != -1 && s->chair != chair))
      continue;
    s->handState = kSpriteOut;
    s->UpdateImage();
  }
}

void RaiseCards(const SpritePool& pool, const int32_t* cards, int n) {
  if (cards == nullptr) return;
  n = std::min(n, kListCards);
  for (int i = 0; i < n; ++i) {
    if (cards[i] == -1) continue;
    // For the own chair this lookup gives no face-down substitute, so a card that is not held is
    // logged and skipped. A card listed twice finds the same sprite again.
    CCardSprite* s = FindSeatSprite(pool, pool.ownChair, cards[i]);
    if (s == nullptr) continue;
    s->raised = 1;
    s->UpdateImage();
  }
}

int LowerRaisedCards(const SpritePool& pool) {
  int k = 0;
  for (int i = 0; i < pool.count; ++i) {
    CCardSprite* s = pool.at(i);
    if (!pool.IsOwnInHand(s) || s->raised != 1) continue;
    s->raised = 0;
    // The drag mark goes too, so a later ApplyDragMarks does not pick this card up again.
    s->dragMark = 0;
    s->UpdateImage();
    ++k;
  }
  return k;
}

// Adds to the present selection without lowering other cards. The result includes cards of the
// value that were already up.
int RaiseCardsOfValue(const SpritePool& pool, int value) {
  int k = 0;
  for (int i = 0; i < pool.count; ++i) {
    CCardSprite* s = pool.at(i);
    if (!pool.IsOwnInHand(s) || s->card < 0 || GetCardValue(s->card, 0) != value) continue;
    s->raised = 1;
    s->UpdateImage();
    ++k;
  }
  return k;
}

int RaiseGroupOfSize(const SpritePool& pool, int n) {
  int counts[kValueCounts];
  CountOwnValues(pool, counts, kValueCounts);
  const int value = LowestValueHeld(counts, n, pool.level);
  return value == 0 ? 0 : RaiseCardsOfValue(pool, value);
}

int RaiseValueGroups(const SpritePool& pool, int n) {
  int counts[kValueCounts];
  CountOwnValues(pool, counts, kValueCounts);
  int k = 0;
  for (int i = 0; i < pool.count; ++i) {
    CCardSprite* s = pool.at(i);
    if (!pool.IsOwnInHand(s) || s->card == -1) continue;
    const int v = GetCardValue(s->card, 0);
    if (v <= 0 || v >= kValueCounts || counts[v] != n) continue;
    s->raised = 1;
    s->UpdateImage();
    ++k;
  }
  return k;
}

int MarkDragRange(const SpritePool& pool, int anchor, int hit, int x, int draggedHandX) {
  int maxOrder = -1;
  for (int i = 0; i < pool.count; ++i)
    if (pool.IsOwnInHand(pool.at(i))) maxOrder = std::max(maxOrder, pool.at(i)->order);
  // With no cards in hand maxOrder is still -1, and the loop below then marks nothing.
  if (hit == -1) hit = x <= draggedHandX ? 0 : maxOrder;
  const int lo = std::min(anchor, hit), hi = std::max(anchor, hit);
  int marked = 0;
  for (int i = 0; i < pool.count; ++i) {
    CCardSprite* s = pool.at(i);
    if (!pool.IsOwnInHand(s)) continue;
    // The mark is rewritten for each own card, not just set, so a drag that shrinks also clears
    // cards. Anchor 6 and hit 3 mark orders 3 to 6.
    s->dragMark = lo <= s->order && s->order <= hi ? 1 : 0;
    marked += s->dragMark;
    s->UpdateImage();
  }
  return marked;
}

DragOutcome ApplyDragMarks(const SpritePool& pool) {
  DragOutcome out;
  int up = 0, down = 0;
  // The direction is settled before any card moves, because raising or lowering changes the field
  // being counted. Two raised and one flat marked card give up 2, down 1, so all three are raised.
  for (int i = 0; i < pool.count; ++i) {
    const CCardSprite* s = pool.at(i);
    if (!pool.IsOwnInHand(s) || s->dragMark != 1) continue;
    (s->raised != 0 ? up : down) += 1;
  }
  out.lowered = up > 0 && down == 0;
  for (int i = 0; i < pool.count; ++i) {
    CCardSprite* s = pool.at(i);
    if (!pool.IsOwnInHand(s) || s->dragMark != 1) continue;
    if (out.lowered) {
      s->Lower();
    } else {
      s->RaiseAndStamp();
      ++out.marked;
    }
  }
  out.raised = CountRaisedCards(pool);
  return out;
}

void OrderThrownCards(int32_t* cards, int n, int32_t type, int sortMode) {
  if (cards == nullptr) return;
  if (type != CT_STRAIGHT && type != CT_PAIR_STRAIGHT && type != CT_AIRPLANE &&
      type != CT_AIRPLANE_PAIRS)
    return;
  if (sortMode == 6 || sortMode == 4) return;
  n = std::clamp(n, 0, kListCards);
  int64_t keys[kListCards];
  // Rank 9 with suit 2 gives 92 and goes before rank 8 with suit 3 at 83. Unknown cards get key 0.
  // The rank is taken at level 0, not at the table's level.
  for (int i = 0; i < n; ++i)
    keys[i] = cards[i] < 0 ? 0
                           : static_cast<int64_t>(GetCardRank(cards[i], 0, 0)) * 10 +
                                 GetCardSuit(cards[i], 0);
  ExchangeSort(keys, cards, n, true);
}

}  // namespace cardview
