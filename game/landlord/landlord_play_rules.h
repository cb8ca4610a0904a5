// The landlord view's play rules that need no sprite, board or engine object: the keys the own
// hand is sorted by, the order a long play is shown in, the spoken name and the sounds and effect
// of a play, the delay of the automatic pass, and the places of the play-button row. The view's
// play, turn and sound operations call these, so each is checked with a plain table of cases.
#pragma once

#include <cstdint>
#include <string>

#include "table/card_types.h"

namespace landlordplay {

// ---- Own-hand order. Sort modes: 1 rank high to low, 4 rank low to high, 3 by suit, 6 and 5 by
// the number of cards of a value (many first, few first), 7 the deal's rank order.
// The key of a card: rank on the landlord scale (the 2 above the ace), suit 0..3 (5 the jokers),
// valueCount the own cards of its value, orderIndex its current place (the key of modes not
// listed). A card of -1 keys 0 in modes 1, 3, 4 and 7.
int64_t SortKey(int mode, int32_t card, int rank, int suit, int valueCount, int orderIndex);
// Whether a mode sorts the highest key first.
bool SortsHighFirst(int mode);
// Whether a mode puts the wildcards leftmost (in a wildcard hand outside the auction).
bool PutsWildcardsFirst(int mode);

// ---- A play on the table.
// Whether a play of `type` is shown from its highest card (straights, pair straights, airplanes
// and airplanes with pairs, unless the own hand is sorted low first or by count).
bool ShowsHighFirst(int32_t type, int sortMode);
// Puts the valid cards of a play (n entries) highest first by rank * 10 + suit at level 0, with
// the exchange sort, equal keys keeping their order. Out-of-range entries stay where they are.
void OrderHighFirst(int32_t* cards, int n);

// ---- Voices. The name of card value v (1 the 2 ... 13 the ace, 14 and 15 the jokers); null for
// any other value.
const char* RankWord(int value);
// The spoken name of a play of `type`: the rank word of nameCard (once for a single, twice for a
// pair), the lead names of the combinations when the play opens a round, "Da" for them when it
// follows, "Boom" for every bomb and "Huojian" for the rocket, with "female_" before it for a
// female player. Empty when the type has no voice (the plain throw sound is played instead) or
// nameCard is not a card.
std::string VoiceName(int32_t type, bool lead, int32_t nameCard, bool female);
// With the voices off: the bomb sound for bombs and the rocket, the throw sound otherwise.
const char* PlainThrowSound(int32_t type);

// The effect that follows the voice: where it is shown, its picture and its sound.
enum class EffectPlace { kNone, kAirplanePath, kBombPoint, kRocketPoint };
struct PlayEffect {
  EffectPlace place = EffectPlace::kNone;
  const char* picture = nullptr;
  const char* sound = "Snd_Throw";
};
PlayEffect EffectOf(int32_t type);

// ---- The own turn. When nothing in the hand (handCount cards) beats `last`: the delay in ms
// after which the view passes by itself, or 0 when it shows the pass prompt instead.
uint32_t AutoPassDelayMs(int handCount, const CardTypeRecord& last);

// ---- The play-button row around centre x: the x of the pass, hint and play buttons (-1: the
// button is not placed; the hint is hidden when the row has no place for it).
struct ButtonRow {
  int pass = -1;
  int hint = -1;
  int play = -1;
};
ButtonRow PlayButtonRow(int centreX, bool passShown, bool likeReMaind);

}  // namespace landlordplay
