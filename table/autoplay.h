// The rules-only play search and the automatic-play policies of the landlord game: the search
// for a combination of given types that beats a play, the time-out rule (what a player does when
// its clock runs out or it is in trustee mode), and the robots' bids and leads. Plain functions
// over card arrays: the server's robots and time-outs and the client's hints call the same code.
#pragma once

#include <cstdint>

#include "table/card_types.h"

namespace autoplay {

// The wildcard facts of a hand that the search needs; razzMode 0 searches without wildcards.
struct RazzSetup {
  int razzMode = 0;
  int razzRank = 0;  // 1-13 on the landlord rank scale
};

// Searches `cards` (n entries, -1 = empty) for a combination whose type is in typeMask and that
// beats `last` (type 0: a free lead). The types are tried in a fixed order (single, pair, triple,
// triple with one, triple with pair, straight, pair straight, airplane, airplane with singles,
// airplane with pairs, four with two, four with two pairs, soft bomb, bomb, razz bomb, rocket);
// the first that succeeds wins. Runs are tried from the shortest length up. On success *out
// holds the reading and 1 is returned; outCards (when given) gets out->cardCount cards.
int FindTypeInMask(const int32_t* cards, int n, const CardTypeRecord& last, CardTypeRecord* out,
                   int32_t typeMask, const RazzSetup& razz = {}, int32_t* outCards = nullptr);
// The same search with runs tried from the longest length down.
int FindTypeInMaskLongFirst(const int32_t* cards, int n, const CardTypeRecord& last,
                            CardTypeRecord* out, int32_t typeMask, const RazzSetup& razz = {},
                            int32_t* outCards = nullptr);

// The situation of a turn for the policies below.
struct Turn {
  const int32_t* hand = nullptr;  // the chair's cards (-1 entries skipped)
  int handCount = 0;              // entries in hand
  CardTypeRecord last = {};       // the standing play; type 0 on a free lead
  int lastChair = -1;             // chair of the standing play, -1 on a free lead
  int ownChair = 0;
  int landlord = -1;
  RazzSetup razz;
};

// The cards an automatic play throws; 0 cards (a pass) is returned only when following. On a
// free lead: the lowest card with every card of its value when that value is held at most three
// times, else the lowest value held once, twice, ... (a bomb is not broken up). Following: the
// smallest play that beats the standing one and uses whole value groups, else the smallest that
// beats it at all; nothing when none beats it, and nothing against the partner's play unless the
// play empties the hand. Returns the number of cards written to out (room for 20).
int TimeOutPlay(const Turn& turn, int32_t* out);

// A robot's play: a following robot plays TimeOutPlay; a leading robot plays its longest run
// (straight, pair straight, airplane, airplane with singles) when it has one, else the time-out
// lead.
int RobotPlay(const Turn& turn, int32_t* out);

// A robot's bid from its 17 cards: 0 (give up) or 1..3 points, never a bid not above `running`.
int RobotBid(const int32_t* hand, int n, int running);

}  // namespace autoplay
