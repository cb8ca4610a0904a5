/*
 * Translates card indices into values, suits, faces, scores and ranks. The getters and MapRank
 * call through one shared table of function pointers, which starts with the defaults and is
 * replaced as a whole on installation. CardRank and ValueToRank do their own arithmetic and ignore
 * that table.
 */
#include "table/card_functions.h"

namespace {

constexpr int kPackCards = 54;
constexpr int kSmallJoker = 52;
constexpr int kBigJoker = 53;

// Every negative index is an empty place and is reduced like -1, so that no card function ever
// produces a negative suit or a value outside 0..15.
int Reduce(int card) {
  return card < 0 ? -1 : card % kPackCards;
}

constexpr CardFunctionGlobals kDefaults = {DefaultCardValue, DefaultCardSuit, DefaultCardFace,
                                           DefaultCardScore, DefaultCardRank, DefaultRankMap};

// Initialised from a constant, so the slots are filled before any global object's constructor can
// call through them.
CardFunctionGlobals g_functions = kDefaults;

}  // namespace

int DefaultCardValue(int card, int /*level*/) {
  const int c = Reduce(card);
  if (c == kSmallJoker) return 14;
  if (c == kBigJoker) return 15;
  // An empty place gives -1 % 13 + 1 = 0, a value no card has.
  return c % 13 + 1;
}

int DefaultCardSuit(int card, int /*level*/) {
  const int c = Reduce(card);
  // Without this test a joker would get suit 52 / 13 = 4.
  if (c >= kSmallJoker) return 5;
  return c / 13;
}

int DefaultCardFace(int card, int /*level*/) {
  return Reduce(card) % 13 + 1;
}

int DefaultCardScore(int card, int level) {
  switch (DefaultCardValue(card, level)) {
    case 4:  // a 5
      return 5;
    case 9:   // a 10
    case 12:  // a king
      return 10;
    default:
      return 0;
  }
}

int DefaultCardRank(int card, int level, int x) {
  // Goes through the installed slots, so replacing the value function or the mapper alone also
  // changes this rank. The value function receives x as its level; the real level goes to the
  // mapper.
  return g_functions.rankMap(g_functions.value(card, x), level, x);
}

int DefaultRankMap(int value, int level, int /*x*/) {
  if (value == 14) return 21;
  if (value == 15) return 22;
  if (value == level) return 20;
  return value;
}

int LandlordRankMap(int value, int level, int /*x*/) {
  if (value == 14) return 41;
  if (value == 15) return 42;
  // At level 1 the 2, whose value is 1, ranks 40 and beats the ace's 13; at other levels it stays
  // at 1.
  if (value == level) return 40;
  return value;
}

void InstallCardFunctions(CardValueFn value, CardSuitFn suit, CardFaceFn face, CardScoreFn score,
                          CardRankFn rankOfCard, RankMapFn rankMap) {
  // A null argument also discards what an earlier installation put in the slot.
  g_functions.value = value ? value : kDefaults.value;
  g_functions.suit = suit ? suit : kDefaults.suit;
  g_functions.face = face ? face : kDefaults.face;
  g_functions.score = score ? score : kDefaults.score;
  g_functions.rankOfCard = rankOfCard ? rankOfCard : kDefaults.rankOfCard;
  g_functions.rankMap = rankMap ? rankMap : kDefaults.rankMap;
}

void InstallCardFunctions(const CardFunctionGlobals& f) {
  InstallCardFunctions(f.value, f.suit, f.face, f.score, f.rankOfCard, f.rankMap);
}

void InstallDefaultCardFunctions() {
  g_functions = kDefaults;
}

const CardFunctionGlobals& CurrentCardFunctions() {
  return g_functions;
}

int GetCardValue(int card, int level) {
  return g_functions.value(card, level);
}
int GetCardSuit(int card, int level) {
  return g_functions.suit(card, level);
}
int GetCardFace(int card, int level) {
  return g_functions.face(card, level);
}
int MapRank(int value, int level, int x) {
  return g_functions.rankMap(value, level, x);
}
int GetCardRank(int card, int level, int x) {
  return g_functions.rankOfCard(card, level, x);
}

int CardRank(int card) {
  const int c = Reduce(card);
  if (c == kSmallJoker) return 14;
  if (c == kBigJoker) return 15;
  // Remainder 0 is the 2, lifted above the ace's 12. An empty place stays -1.
  if (c % 13 == 0) return 13;
  return c % 13;
}

int ValueToRank(int value) {
  if (value == 1) return 13;
  if (value == 14 || value == 15) return value;
  // The ace's 13 becomes 12, and value 0 becomes -1, matching CardRank for an empty place.
  return value - 1;
}
