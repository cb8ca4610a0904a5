// Card encoding and the process-wide card function table.
//
// A card is an int: suit * 13 + face for the 52 suit cards (suit 0-3, face 0 the 2 up to face 12
// the ace), 52 the small joker and 53 the big joker. Tables with several packs number their
// cards 0 .. total-1, and every card function first reduces the index modulo 54. -1 marks an
// empty place in every card array.
//
// Three scales rank cards:
//   value          2..12 for 3..K, 13 the ace, 1 the 2, 14 and 15 the jokers (GetCardValue)
//   landlord rank  1..11 for 3..K, 12 the ace, 13 the 2, 14 and 15 the jokers (CardRank)
//   strength rank  what the rank mapper makes of a value at a level (MapRank, GetCardRank)
#pragma once

using CardIndex = int;

using CardValueFn = int (*)(int card, int level);
using CardSuitFn = int (*)(int card, int level);
using CardFaceFn = int (*)(int card, int level);
using CardScoreFn = int (*)(int card, int level);
using CardRankFn = int (*)(int card, int level, int x);
using RankMapFn = int (*)(int value, int level, int x);

// The six function slots in force for every table. Each table constructor installs its own set;
// the most recently installed set stays in force, also after that table is gone. The table is
// written and read on the UI thread only.
struct CardFunctionGlobals {
  CardValueFn value;
  CardSuitFn suit;
  CardFaceFn face;
  CardScoreFn score;
  CardRankFn rankOfCard;
  RankMapFn rankMap;
};

// The defaults, in force before any table has been constructed.
int DefaultCardValue(int card, int level);
int DefaultCardSuit(int card, int level);
int DefaultCardFace(int card, int level);
int DefaultCardScore(int card, int level);
int DefaultCardRank(int card, int level, int x);
int DefaultRankMap(int value, int level, int x);

// The landlord table's rank mapper: the jokers rank 41 and 42, a value equal to the level 40.
int LandlordRankMap(int value, int level, int x);

// Installs the six functions into the process-wide table, in slot order. A null slot keeps the
// default for that slot, so the table never holds a null function.
void InstallCardFunctions(CardValueFn value, CardSuitFn suit, CardFaceFn face, CardScoreFn score,
                          CardRankFn rankOfCard, RankMapFn rankMap);
void InstallCardFunctions(const CardFunctionGlobals& functions);
// Puts the six defaults back.
void InstallDefaultCardFunctions();
const CardFunctionGlobals& CurrentCardFunctions();

// Calls through the installed slots.
int GetCardValue(int card, int level);
int GetCardSuit(int card, int level);  // 0-3, 5 for a joker
int GetCardFace(int card, int level);  // face + 1; 1 and 2 for the jokers
int MapRank(int value, int level, int x);
int GetCardRank(int card, int level, int x);  // MapRank (GetCardValue (card, x), level, x)

// The landlord scale, independent of the installed functions.
int CardRank(int card);
int ValueToRank(int value);
