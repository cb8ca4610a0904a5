// Seat hands put straight onto a card view's sprites, for tests whose deal is not the point:
// a run of sprites becomes a chair's cards in hand, in order, face up where the card is known.
#pragma once

#include <cstdint>
#include <vector>

#include "game/family/card_game_view.h"

namespace gametest {

// Sprites first, first + 1, ... become `chair`'s cards in hand (a card of -1: face down), not
// raised, in that order; with clearOthers every other sprite leaves play. The chair's hand is
// laid out again.
void PlaceSeatCards(CCardGameView& view, int chair, int first, const std::vector<int32_t>& cards,
                    bool clearOthers);

}  // namespace gametest
