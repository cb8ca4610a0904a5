// The rules-only play search and the automatic-play policies of the landlord game: the search
// for a combination of given types that beats a play, the time-out rule (what a player does when
// its clock runs out or it is in trustee mode), and the robots' bids and leads. Plain functions
// over card arrays: the server's robots and time-outs and the client's hints call the same code.
#pragma once

#include <cstdint>

#include "table/card_types.h"

namespace autoplay {

// How the attachment searches (airplanes with singles or pairs, four with two) pick their
// kickers: kSized walks only the subsets of the needed size, kEveryMask every subset of the
// candidates (the plain walk, kept to measure and check the sized one against).
enum class SubsetWalk { kSized, kEveryMask };

// The wildcard facts of a hand that the search needs; razzMode 0 searches without wildcards.
// `walk` picks the attachment walk; both give the same plays.
struct RazzSetup {
  int razzMode = 0;
  int razzRank = 0;  // 1-13 on the landlord rank scale
  SubsetWalk walk = SubsetWalk::kSized;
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

// ---- The client's selection helpers. Each reads the landlord rules only; the view raises and
// lowers the cards they return.

// Reads a selection of n cards as the play the client would send: every reading of it into
// *readings, then the strongest one on a free lead (last null) or the strongest that beats *last
// (a run must keep the standing run's card count) as reading 0. 1 when such a reading exists,
// else 0 (the selection is no play, or none of its readings beats *last).
// When given, sides (room for kMaxReadings records) gets each reading's substitution, index for
// index: the landlord ranks (the 2 is 13) that its wildcards stand for, in the order the rules
// assigned them, the rest 0. Every record is zero outside wildcard mode, for readings that use
// no wildcard as a stand-in, and whenever the rules did not leave exactly one record per
// reading (they cannot be matched then, and the server reads such a play the same way).
int ReadPlay(const int32_t* cards, int n, const CardTypeRecord* last, const RazzSetup& razz,
             CardTypeList* readings, RazzSideRecord* sides = nullptr);

// Whether the play takes every card of each value it uses from the hand (n cards, -1 skipped).
bool UsesWholeGroups(const CardTypeRecord& play, const int32_t* hand, int n);

// The memory of the hint presses within one turn: the play last offered, and the last play
// offered that used whole value groups. A type of 0 means none.
struct HintState {
  CardTypeRecord hint = {};
  CardTypeRecord clean = {};
};

// The next play beating state->clean (or `last` when no clean play was offered yet) that takes
// whole value groups of the hand. On success it becomes state->clean, its cards go to out and
// their count is returned; 0 when there is none.
int NextCleanHint(const int32_t* hand, int n, const CardTypeRecord& last, HintState* state,
                  const RazzSetup& razz, int32_t* out);

// One press of the hint button while following `last`: clean plays first, from the smallest up;
// when they run out, every beating play from the smallest up; when those run out too, the clean
// plays again. Returns the count of the offered play's cards in out, 0 when nothing in the hand
// beats `last` (the press passes) or when `last` is no play (a free lead offers nothing).
int HintPress(const int32_t* hand, int n, const CardTypeRecord& last, HintState* state,
              const RazzSetup& razz, int32_t* out);

// Completes a partial selection while following: among the plays of the hand that beat `last`,
// of every landlord type, the one play holding at least the raised cards of each value. Its
// cards come back as the player chose them (a raised card replaces an unraised card of the same
// value). Returns the play's count in out, 0 when no play or more than one play qualifies.
int CompletePlay(const int32_t* own, int n, const int32_t* raised, int k, const CardTypeRecord& last,
                 const RazzSetup& razz, int32_t* out);

// The play kept out of five or more dragged cards. Leading, when the cards read as no play: the
// longest airplane with pairs, airplane with singles, airplane, triple with pair, pair straight
// or straight among them that shows the most values, then the most cards. Following a play of
// four or more cards: the smallest play of its type among them that beats it. Returns the play's
// count in out, 0 when nothing is picked.
int PickDraggedPlay(const int32_t* dragged, int k, const CardTypeRecord& last, bool leading,
                    const RazzSetup& razz, int32_t* out);

}  // namespace autoplay
