/*
 * Turns a run of a card view's sprites into one chair's hand by writing their fields directly,
 * then lays the hand out.
 */
#include "tests/game/support/seat_cards.h"

#include "game/family/card_sprite.h"

namespace gametest {

void PlaceSeatCards(CCardGameView& view, int chair, int first, const std::vector<int32_t>& cards,
                    bool clearOthers) {
  for (int i = 0; i < CCardGameView::kMaxSprites; ++i) {
    CCardSprite* s = view.GetSprite(i);
    if (s == nullptr) continue;
    // With first 17, sprite 19 has k 2 and takes cards[2]; cards that would fall past the last
    // sprite are dropped silently.
    const int k = i - first;
    const bool placed = k >= 0 && static_cast<size_t>(k) < cards.size();
    if (!placed && !clearOthers) continue;
    const int32_t card = placed ? cards[static_cast<size_t>(k)] : -1;
    s->chair = placed ? chair : -1;
    s->viewPos = placed ? view.SeatToView(chair) : -1;
    s->handState = placed ? kSpriteInHand : kSpriteOut;
    s->card = card;
    s->order = placed ? k : 0;
    s->raised = 0;
    s->faceShown = placed && card >= 0 ? 1 : 0;
    s->UpdateImage();
  }
  view.LayoutSeatCards(chair);
}

}  // namespace gametest
