// The card-table view's work on its pool of card sprites: lookups of a seat's cards, the own
// hand's lists and counts, giving a seat its cards and ordering a hand, raising and lowering own
// cards, and the drag marks. CCardGameView's members call these with its sprite array; every
// sprite they change is redrawn (CCardSprite::UpdateImage), which does nothing for a sprite that
// has no picture yet, so the functions can be checked on plain sprites.
#pragma once

#include <cstdint>

#include "game/family/card_sprite.h"
#include "table/card_types.h"

namespace cardview {

// The sprites in use (array order) and the facts of the table the lookups need.
struct SpritePool {
  CCardSprite* const* sprites = nullptr;
  int count = 0;
  int ownChair = 0;
  int level = 0;  // the rank mapper's level (GetCardRank (card, level, 0))

  CCardSprite* at(int i) const { return sprites[i]; }
  bool IsInHand(const CCardSprite* s, int chair) const {
    return s != nullptr && s->chair == chair && s->handState == kSpriteInHand;
  }
  bool IsOwnInHand(const CCardSprite* s) const { return IsInHand(s, ownChair); }
};

// ---- Lookups.
// The first sprite holding the card, whatever its chair and state.
CCardSprite* FindSpriteByCard(const SpritePool& pool, int card);
// The chair's in-hand sprite holding the card. When none holds it, a seat whose cards are face
// down (not the own chair) gives its first face-down in-hand sprite; for the own chair, or a seat
// whose cards are shown, the card is not there: null, and the miss is logged.
CCardSprite* FindSeatSprite(const SpritePool& pool, int chair, int card);
// The chair's in-hand sprite at an order index, else null.
CCardSprite* FindSeatSpriteAt(const SpritePool& pool, int chair, int index);
// Sprites in the state whose chair is the given one (every chair for -1).
int CountSeatCards(const SpritePool& pool, int chair, int state);

// ---- The own hand. Lists are written highest order index first; only the returned count of
// entries is written.
int GetOwnCards(const SpritePool& pool, int32_t* out, int outSize);
int GetRaisedCards(const SpritePool& pool, int32_t* out, int outSize);
// The own in-hand cards whose value the own hand holds exactly n times.
int GetCardsInGroupsOf(const SpritePool& pool, int32_t* out, int outSize, int n);
// Clears `n` counts (16 are used) and counts each own card at its value; returns the cards counted.
int CountOwnValues(const SpritePool& pool, int* counts, int n);
int CountRaisedCards(const SpritePool& pool);

// ---- Seat hands.
// Sorts the list (SortCardsByRank) and, when its k valid cards match the chair's in-hand sprites
// one for one, gives them the cards face up in that order with group count k and order 0 .. k-1.
// Returns 1 when the seat changed, else 0 (nothing changes).
int SetSeatCards(const SpritePool& pool, int chair, int32_t* cards, int n);
// Group count of the chair's in-hand sprites; the own seat is also renumbered and ordered by
// rank. Returns the seat's card count.
int LayoutSeatCards(const SpritePool& pool, int chair);
// The chair's in-hand sprites ordered by rank ascending (an unknown card counts 0).
void SortSeatByRank(const SpritePool& pool, int chair);
// Orders the own hand by a sort mode and lays it along the row of its leftmost card:
//   1 rank * 10 + suit, descending      4 the same ascending
//   3 rank + suit * 1000, descending
//   6 (rank + count * 10000) * 10 + suit, descending    5 the same ascending
//   others: the present order.
void SortOwnHand(const SpritePool& pool, int mode);
// Every sprite on the table (state 2) of the chair, of every chair for -1, goes out of play.
void ClearThrownSprites(const SpritePool& pool, int chair);

// ---- Raising and lowering own cards.
void RaiseCards(const SpritePool& pool, const int32_t* cards, int n);
// Lowers every raised own card; returns how many.
int LowerRaisedCards(const SpritePool& pool);
int RaiseCardsOfValue(const SpritePool& pool, int value);
// Raises the value held exactly n times that ranks lowest; returns the cards raised (0: none).
int RaiseGroupOfSize(const SpritePool& pool, int n);
// Raises every own card whose value is held exactly n times; returns how many.
int RaiseValueGroups(const SpritePool& pool, int n);

// ---- Drag selection over the own hand.
// Marks the own in-hand cards from the anchor's order index to the hit one (either end first);
// a hit of -1 (the pointer beyond the cards) reaches the first card when x is not right of the
// dragged card's hand x, else the last card. Returns the number marked.
int MarkDragRange(const SpritePool& pool, int anchor, int hit, int x, int draggedHandX);
struct DragOutcome {
  bool lowered = false;  // every marked card was raised: they were lowered
  int marked = 0;        // d: cards raised by the drag
  int raised = 0;        // r: own cards raised afterwards
};
// Turns the drag marks into a selection: all marked cards raised → lowered, else all raised.
DragOutcome ApplyDragMarks(const SpritePool& pool);

// Orders a thrown run (straight, pair straight, airplane, airplane with pairs) by rank * 10 +
// suit, highest first, unless the own hand is sorted in mode 4 or 6, which keep the server's
// order.
void OrderThrownCards(int32_t* cards, int n, int32_t type, int sortMode);

}  // namespace cardview
