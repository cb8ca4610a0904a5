/*
 * Answers the view's questions about sorting, showing, voicing and timing a play from plain
 * values, with no state kept between calls. The view computes a card's rank, suit and count itself
 * and passes them to SortKey, then asks SortsHighFirst for the direction. For a play on the table
 * it takes the voice name, or the plain sound, and then the effect. Card ids count as cards from 0
 * to 53.
 */
#include "game/landlord/landlord_play_rules.h"

#include <utility>

#include "table/card_functions.h"

namespace landlordplay {

// Packs the sort criteria into one number, the strongest in the highest digits. With rank 5, suit
// 2 and three cards of the value, modes 1, 4 and 7 give 52, mode 3 gives 2005, and modes 5 and 6
// give 300052, above any pair. Modes 5 and 6 do not test for a negative card.
int64_t SortKey(int mode, int32_t card, int rank, int suit, int valueCount, int orderIndex) {
  switch (mode) {
    case 1:
    case 4:
    case 7:
      return card < 0 ? 0 : int64_t{rank} * 10 + suit;
    case 3:
      return card < 0 ? 0 : int64_t{rank} + int64_t{suit} * 1000;
    case 5:
    case 6:
      return (int64_t{rank} + int64_t{valueCount} * 10000) * 10 + suit;
    default:
      return orderIndex;
  }
}

// The modes left out, 4 and 5 among them, sort the lowest key first, so 1 and 4 share a key and
// differ only here.
bool SortsHighFirst(int mode) {
  return mode == 1 || mode == 3 || mode == 6 || mode == 7;
}

bool PutsWildcardsFirst(int mode) {
  return mode == 1 || mode == 5 || mode == 6;
}

// Airplanes with single cards are not in the list and give false.
bool ShowsHighFirst(int32_t type, int sortMode) {
  const bool longPlay = type == CT_STRAIGHT || type == CT_PAIR_STRAIGHT || type == CT_AIRPLANE ||
                        type == CT_AIRPLANE_PAIRS;
  return longPlay && sortMode != 4 && sortMode != 6;
}

void OrderHighFirst(int32_t* cards, int n) {
  if (cards == nullptr) return;
  // Suits reach 5 at most, so ten times the rank always outweighs them.
  auto key = [](int32_t c) { return GetCardRank(c, 0, 0) * 10 + GetCardSuit(c, 0); };
  for (int i = 0; i + 1 < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      // A pair with an invalid entry is never swapped: from -1, low, high comes -1, high, low.
      if (cards[i] < 0 || cards[i] >= 54 || cards[j] < 0 || cards[j] >= 54) continue;
      if (key(cards[i]) < key(cards[j])) std::swap(cards[i], cards[j]);
    }
}

// Values start at 1 and the table at 0: value 1 gives "2", value 13 gives "A".
const char* RankWord(int value) {
  static const char* const kWords[] = {"2", "3", "4",  "5", "6", "7", "8",      "9",
                                       "10", "J", "Q", "K", "A", "Joke_s", "Joke"};
  return value >= 1 && value <= 15 ? kWords[value - 1] : nullptr;
}

std::string VoiceName(int32_t type, bool lead, int32_t nameCard, bool female) {
  std::string name;
  switch (type) {
    case CT_SINGLE:
    case CT_PAIR: {
      const char* word =
          nameCard >= 0 && nameCard < 54 ? RankWord(GetCardValue(nameCard, 0)) : nullptr;
      // Returns before the prefix is added, so an empty result still means no voice.
      if (word == nullptr) return {};
      name = word;
      // A pair of value 2 becomes "33", or "female_33" for a female player.
      if (type == CT_PAIR) name += word;
      break;
    }
    case CT_TRIPLE:
      name = lead ? "D30" : "Da";
      break;
    case CT_TRIPLE_ONE:
      name = lead ? "D31" : "Da";
      break;
    case CT_TRIPLE_PAIR:
      name = lead ? "D32" : "Da";
      break;
    case CT_STRAIGHT:
      name = lead ? "Shunzi" : "Da";
      break;
    case CT_PAIR_STRAIGHT:
      name = lead ? "liandui" : "Da";
      break;
    case CT_AIRPLANE:
    case CT_AIRPLANE_PAIRS:
    case CT_AIRPLANE_SINGLES:
      name = lead ? "feiji" : "Da";
      break;
    case CT_FOUR_TWO:
    case CT_FOUR_TWO_PAIRS:
      name = lead ? "D42" : "Da";
      break;
    case CT_BOMB:
    case CT_SOFT_BOMB:
    case CT_RAZZ_BOMB:
      name = "Boom";
      break;
    case CT_ROCKET:
      name = "Huojian";
      break;
    default:
      return {};
  }
  return female ? "female_" + name : name;
}

const char* PlainThrowSound(int32_t type) {
  return (type == CT_BOMB || type == CT_SOFT_BOMB || type == CT_RAZZ_BOMB || type == CT_ROCKET)
             ? "Snd_Bomb"
             : "Snd_Throw";
}

PlayEffect EffectOf(int32_t type) {
  switch (type) {
    case CT_AIRPLANE:
    case CT_AIRPLANE_PAIRS:
    case CT_AIRPLANE_SINGLES:
      return {EffectPlace::kAirplanePath, "feiji", "Snd_feiji"};
    case CT_BOMB:
    case CT_SOFT_BOMB:
    case CT_RAZZ_BOMB:
      return {EffectPlace::kBombPoint, "bomb", "Snd_Bomb"};
    case CT_ROCKET:
      return {EffectPlace::kRocketPoint, "huojian", "Snd_rocket"};
    default:
      return {};
  }
}

uint32_t AutoPassDelayMs(int handCount, const CardTypeRecord& last) {
  // A single card can never beat a play of several, so there is nothing to ask the player.
  if (handCount == 1 && last.cardCount > 1) return 1000;
  // Value 15 is the highest joker, which no other single card beats.
  if (handCount == 1 && last.type == CT_SINGLE && last.cardCount >= 1 && last.cards[0] >= 0 &&
      last.cards[0] < 54 && GetCardValue(last.cards[0], 0) == 15)
    return 1000;
  // Reached by hands of two or more cards; with one card left the first test has already answered
  // 1000.
  if (last.type == CT_ROCKET) return 2000;
  return 0;
}

// Around 400 the full row is pass 320, hint 400 and play 480; without the hint it is 359 and 441.
// Without a pass, play stands alone in the centre.
ButtonRow PlayButtonRow(int centreX, bool passShown, bool likeReMaind) {
  ButtonRow row;
  if (!passShown) {
    row.play = centreX;
    return row;
  }
  if (likeReMaind) {
    row.pass = centreX - 80;
    row.hint = centreX;
    row.play = centreX + 80;
  } else {
    row.pass = centreX - 41;
    row.play = centreX + 41;
  }
  return row;
}

}  // namespace landlordplay
