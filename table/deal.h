// The configured-deal rules of the landlord deal, exposed for their tests.
#pragma once

#include <cstdint>

namespace dealrules {

// The estimate of a hand from its value counts (16 entries): est[0] the plays it needs (may end
// below 0), est[1] its bombs (four of a kind, the rocket), est[2] its big cards (2s and jokers).
void EstimateHand(const int32_t counts[16], int32_t est[3]);

// The pool card the configured deal gives a chair with these value counts: big cards first,
// then a card making a bomb, a triple, filling a straight, a pair straight, a pair. Returns the
// pool index, or -1 when no rule finds a card (the fill-in deals the slot later).
int ChoosePoolCard(const int32_t counts[16], const int32_t* pool, int poolSize);

}  // namespace dealrules
