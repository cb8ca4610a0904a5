/*
 * Decides what a play with wildcards looks like on screen and trims the list of readings offered
 * for it. ArrangeRazzPlay picks an arranger by the record's type; the arrangers give each shown
 * face a key and sort with SortByKey, which moves the record's real cards along with the faces.
 * Substitutes go only into the face list, so the record still holds the wildcards themselves.
 * FilterRazzReadings and CutRazzReadings copy each reading together with its eight-int record, so
 * that reading k and the ints from 8k stay matched.
 */
#include "game/landlord/razz_play.h"

#include <utility>

#include "net/nbx_log.h"
#include "table/card_functions.h"

namespace razz {
namespace {

constexpr int kPackCards = 54;
constexpr int kSuitCards = 52;

bool InPack(int card) {
  return card >= 0 && card < kPackCards;
}

// 0-3 for a suit card, 5 for a joker (as the card functions count it), -1 outside the pack.
int SuitOf(int card) {
  if (!InPack(card)) return -1;
  return card < kSuitCards ? card / 13 : 5;
}

// The landlord rank (1-15); 0 outside the pack.
int RankOf(int card) {
  return InPack(card) ? CardRank(card) : 0;
}

// 13 is inside the range: v % 13 then gives 0, the first card of a suit, so value 13 in suit 1
// becomes card 13.
bool UsableValue(int32_t v) {
  return v >= 1 && v <= 13;
}

// The exchange sort the table uses for every play: highest key first, the faces and the real
// cards swapped together so that both lists keep the same order.
void SortByKey(int* key, int32_t* faces, int32_t* real, int n) {
  // The sort is not stable: keys 3a, 3b, 5 end as 5, 3b, 3a, because the 5 trades places with the
  // first 3. Cards with equal keys may therefore change their order.
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (key[i] < key[j]) {
        std::swap(key[i], key[j]);
        std::swap(faces[i], faces[j]);
        std::swap(real[i], real[j]);
      }
    }
  }
}

// A key for a face: cards outside the pack sort after every card.
int FaceKey(int face, int rankWeight) {
  // The weight must exceed 5, the largest suit number, so that rank decides before suit. With
  // weight 10, rank 7 in suit 3 gives 73 and rank 8 in suit 0 gives 80.
  return InPack(face) ? RankOf(face) * rankWeight + SuitOf(face) : -1;
}

// Splits the play into naturals and wildcards, gives the wildcards faces from the suits no natural
// occupies, then sorts everything and writes the real cards back. With naturals 5 and 18 and
// substitution[0] = 5, suits 0 and 1 are taken, so the wildcard's face is 2 * 13 + 5 = 31.
int ArrangeSameRank(int32_t* cards, int n, int32_t* faces, const int32_t* substitution,
                    int razzRank) {
  int32_t naturals[kFaceSlots];
  int32_t wilds[kFaceSlots];
  int nn = 0;
  int nw = 0;
  bool suitUsed[4] = {};
  for (int i = 0; i < n; ++i) {
    if (IsRazzCard(cards[i], razzRank)) {
      wilds[nw++] = cards[i];
    } else {
      naturals[nn++] = cards[i];
      const int s = SuitOf(cards[i]);
      if (s >= 0 && s < 4) suitUsed[s] = true;
    }
  }
  // Leaves before the substitution is read, so wildcards alone keep their own faces and are not
  // sorted either.
  if (nn == 0) {
    for (int i = 0; i < n; ++i) faces[i] = cards[i];
    return n;
  }
  // One substitute per wildcard from the free suits; past them (a soft bomb of five or more)
  // and without a usable value a wildcard shows itself.
  int32_t substitutes[kFaceSlots];
  int ns = 0;
  const int32_t v = substitution[0];
  if (UsableValue(v)) {
    for (int s = 0; s < 4 && ns < nw; ++s) {
      if (!suitUsed[s]) substitutes[ns++] = s * 13 + v % 13;
    }
  }
  int32_t real[kFaceSlots];
  int key[kFaceSlots];
  for (int i = 0; i < nn; ++i) {
    faces[i] = naturals[i];
    real[i] = naturals[i];
  }
  for (int k = 0; k < nw; ++k) {
    // With two free suits and three wildcards, k = 0 and 1 get substitutes and k = 2 falls back to
    // its own card.
    faces[nn + k] = k < ns ? substitutes[k] : wilds[k];
    real[nn + k] = wilds[k];
  }
  for (int i = 0; i < n; ++i) key[i] = FaceKey(faces[i], 10);
  SortByKey(key, faces, real, n);
  for (int i = 0; i < n; ++i) cards[i] = real[i];
  return n;
}

// No suit is checked for being taken, and the key is the rank alone, so faces of equal rank come
// in no fixed suit order.
int ArrangeStraight(int32_t* cards, int n, int32_t* faces, const int32_t* substitution,
                    int razzRank) {
  int key[kFaceSlots];
  int k = 0;
  for (int i = 0; i < n; ++i) {
    faces[i] = cards[i];
    if (IsRazzCard(cards[i], razzRank)) {
      const int32_t v = k < kSubstitutionValues ? substitution[k] : 0;
      // The counter moves on even when the value is unusable, because values are matched by
      // position: with {0, 6} the first wildcard shows itself and the second shows the 6.
      ++k;
      if (UsableValue(v)) faces[i] = SuitOf(cards[i]) * 13 + v % 13;
    }
    key[i] = InPack(faces[i]) ? RankOf(faces[i]) : -1;
  }
  // Passing the record's own array as the real cards reorders the record in place.
  SortByKey(key, faces, cards, n);
  return n;
}

int ArrangeAttached(int32_t* cards, int n, int32_t* faces, const int32_t* substitution,
                    int razzRank) {
  // Cards already shown: the naturals, then each substitute as it is placed.
  int32_t used[kFaceSlots];
  // The naturals are gathered in a pass of their own so that a wildcard early in the list cannot
  // take a face that a natural further on already shows.
  int nu = 0;
  for (int i = 0; i < n; ++i) {
    if (!IsRazzCard(cards[i], razzRank)) used[nu++] = cards[i];
  }
  auto isUsed = [&](int face) {
    for (int u = 0; u < nu; ++u) {
      if (used[u] == face) return true;
    }
    return false;
  };
  int key[kFaceSlots];
  int next = 0;
  for (int i = 0; i < n; ++i) {
    faces[i] = cards[i];
    key[i] = FaceKey(cards[i], 1000);
    // The face and key set just above already describe the card itself, so skipping here leaves a
    // complete entry for the sort.
    if (!IsRazzCard(cards[i], razzRank) || next >= kSubstitutionValues) continue;
    const int32_t v = substitution[next];
    // A wildcard standing for nothing shows itself and leaves the value for the next one.
    if (!UsableValue(v)) continue;
    // The value is used up before a suit is looked for, so it is spent even if all four suits are
    // shown.
    ++next;
    // Each suit once: with all four cards of the rank shown the wildcard shows itself.
    for (int s = 0; s < 4; ++s) {
      const int face = s * 13 + v % 13;
      if (isUsed(face)) continue;
      faces[i] = face;
      if (nu < kFaceSlots) used[nu++] = face;
      key[i] = FaceKey(face, 1000);
      break;
    }
  }
  SortByKey(key, faces, cards, n);
  return n;
}

}  // namespace

// The range tests come first, so CardRank is called here only for a suit card; jokers are never
// wildcards.
bool IsRazzCard(int card, int razzRank) {
  return razzRank >= 1 && razzRank <= 13 && InPack(card) && card < kSuitCards &&
         CardRank(card) == razzRank;
}

// Arrange a record only once per substitution: a straight whose wildcards A and B stand for 6 and
// 9 ends with B ahead of A, and a second call would give B the 6.
int ArrangeRazzPlay(CardTypeRecord& record, int32_t faces[kFaceSlots],
                    const int32_t substitution[kSubstitutionValues], int razzRank) {
  const int n = record.cardCount;
  // This bound protects the arrangers' local arrays, which have 20 places and no checks of their
  // own.
  if (n < 1 || n > kFaceSlots || faces == nullptr) return 0;
  // A null substitution is replaced by zeros, which are unusable values, so every wildcard shows
  // itself.
  const int32_t none[kSubstitutionValues] = {};
  const int32_t* sub = substitution != nullptr ? substitution : none;
  int32_t* cards = record.cards;
  switch (record.type) {
    case CT_SINGLE:
    case CT_PAIR:
    case CT_TRIPLE:
    case CT_BOMB:
    case CT_ROCKET:
    case CT_SOFT_BOMB:
    case CT_RAZZ_BOMB:
      return ArrangeSameRank(cards, n, faces, sub, razzRank);
    case CT_STRAIGHT:
      return ArrangeStraight(cards, n, faces, sub, razzRank);
    case CT_TRIPLE_ONE:
    case CT_TRIPLE_PAIR:
    case CT_PAIR_STRAIGHT:
    case CT_AIRPLANE:
    case CT_AIRPLANE_PAIRS:
    case CT_AIRPLANE_SINGLES:
    case CT_FOUR_TWO:
    case CT_FOUR_TWO_PAIRS:
      return ArrangeAttached(cards, n, faces, sub, razzRank);
    default:
      for (int i = 0; i < n; ++i) faces[i] = cards[i];
      return n;
  }
}

// `kept` must be a different object from `readings`, since it is emptied before the copying
// starts.
int FilterRazzReadings(const RazzReadingSet& readings, RazzReadingSet& kept) {
  const int count = readings.list.count < 0            ? 0
                    : readings.list.count > kMaxReadings ? kMaxReadings
                                                         : readings.list.count;
  // Presence is settled over the whole list first, so a reading is dropped even when the one that
  // displaces it comes later.
  bool airplane = false;
  bool airplaneSingles = false;
  for (int i = 0; i < count; ++i) {
    const int32_t t = readings.list.readings[i].type;
    airplane = airplane || t == CT_AIRPLANE;
    airplaneSingles = airplaneSingles || t == CT_AIRPLANE_SINGLES;
  }
  kept = RazzReadingSet{};
  int last = -1;
  for (int i = 0; i < count; ++i) {
    const int32_t t = readings.list.readings[i].type;
    if (t == CT_AIRPLANE_PAIRS && (airplane || airplaneSingles)) continue;
    if (t == CT_AIRPLANE_SINGLES && airplane) continue;
    const int k = kept.list.count++;
    kept.list.readings[k] = readings.list.readings[i];
    for (int w = 0; w < kRecordInts; ++w)
      kept.records[k * kRecordInts + w] = readings.records[i * kRecordInts + w];
    // This is a source index: for airplane with pairs followed by airplane, the second lands at
    // kept position 0 and 1 is returned.
    last = i;
  }
  return last;
}

// The test relies on each type being a bit; a type of 0 matches no mask, and an empty or negative
// count gives -1.
int FindReadingInMask(const CardTypeList& list, int32_t mask) {
  const int count = list.count > kMaxReadings ? kMaxReadings : list.count;
  for (int i = 0; i < count; ++i) {
    if ((list.readings[i].type & mask) != 0) return i;
  }
  return -1;
}

// For straight, pair straight, airplane and four with two, in that order, the picks are 3, 2 and
// 1, so the straight goes and the rows follow the group order.
void CutRazzReadings(RazzReadingSet& readings) {
  if (readings.list.count <= kChooserRows) return;
  static constexpr int32_t kGroups[] = {CT_FOUR_TWO | CT_FOUR_TWO_PAIRS,
                                        CT_AIRPLANE | CT_AIRPLANE_PAIRS | CT_AIRPLANE_SINGLES,
                                        CT_PAIR_STRAIGHT, CT_STRAIGHT};
  int picked[kChooserRows];
  int found = 0;
  for (int32_t mask : kGroups) {
    if (found == kChooserRows) break;
    const int i = FindReadingInMask(readings.list, mask);
    if (i >= 0) picked[found++] = i;
  }
  // Overwrites any partial picks. Indices 0 to 2 exist because the early return left more than
  // three readings.
  if (found < kChooserRows) {
    NbxLogPrintf("Game::addEachCardTypeWithRazz:cardType num is less than 3");
    for (int i = 0; i < kChooserRows; ++i) picked[i] = i;
  }
  // Built apart from the source: with picks 3, 2, 1, writing in place would overwrite reading 1
  // before it was copied to row 2.
  RazzReadingSet cut;
  for (int k = 0; k < kChooserRows; ++k) {
    cut.list.readings[k] = readings.list.readings[picked[k]];
    for (int w = 0; w < kRecordInts; ++w)
      cut.records[k * kRecordInts + w] = readings.records[picked[k] * kRecordInts + w];
  }
  cut.list.count = kChooserRows;
  readings = cut;
}

const char* RazzOptionImage(int32_t type) {
  switch (type) {
    case CT_STRAIGHT:
      return "btn_sunzi";
    case CT_TRIPLE_PAIR:
      return "btn_sandaier";
    case CT_PAIR_STRAIGHT:
      return "btn_liandui";
    case CT_AIRPLANE:
    case CT_AIRPLANE_PAIRS:
    case CT_AIRPLANE_SINGLES:
      return "btn_feiji";
    case CT_FOUR_TWO:
    case CT_FOUR_TWO_PAIRS:
      return "btn_sidaier";
    default:
      return nullptr;
  }
}

}  // namespace razz
