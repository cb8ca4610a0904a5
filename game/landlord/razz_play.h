// Wildcard plays on screen: which face each card of a play shows and in which order, and the
// choice among the readings of an own lead that holds wildcards.
//
// A substitution record says, for one reading, which landlord rank (1-13, the 2 is 13) each
// wildcard of the play stands for, in the order of the reading's cards; 0 or a value outside
// 1-13 stands for nothing, and such a wildcard is shown as its own card. The wildcard face of a
// rank v is v mod 13 in some suit.
//
// Everything here is plain data in and out, so it runs without a view.
#pragma once

#include <cstdint>

#include "table/card_types.h"

namespace razz {

// Places of a face list: a landlord play has at most 20 cards.
constexpr int kFaceSlots = 20;
// Values of a substitution record that a play uses, and the ints kept per reading.
constexpr int kSubstitutionValues = 4;
constexpr int kRecordInts = 8;
// Readings the chooser offers.
constexpr int kChooserRows = 3;

// Whether the card is a wildcard of the rank: a suit card whose landlord rank is razzRank (1-13).
bool IsRazzCard(int card, int razzRank);

// Orders the record's cards for display and writes, for card i of the reordered list, the face
// it is shown with into faces[i]. A card is a wildcard when its landlord rank is razzRank
// (1-13; any other rank: no wildcards). By the record's type:
//  - single, pair, triple, bomb, rocket, soft bomb, razz bomb: natural cards keep their faces,
//    each wildcard takes the rank of substitution[0] in a suit no natural card uses (suits 0 to
//    3 in turn), highest rank and suit first; a play of wildcards alone is left as it is;
//  - straight: the k-th wildcard shows substitution[k] in its own suit, highest rank first;
//  - the types with attachments: each wildcard takes the next usable value of the record in
//    the first suit not yet shown, highest rank and suit first;
//  - any other type: the cards as they are.
// A wildcard with no usable value or no free suit shows its own card. Writes n faces (n the
// record's card count) and returns n; a count outside 1 to 20 writes nothing and returns 0.
// Cards outside 0 to 53 keep their places' values as faces and sort last.
int ArrangeRazzPlay(CardTypeRecord& record, int32_t faces[kFaceSlots],
                    const int32_t substitution[kSubstitutionValues], int razzRank);

// The readings of an own lead and the substitution record of each (reading k at ints 8k).
struct RazzReadingSet {
  CardTypeList list{};
  int32_t records[kMaxReadings * kRecordInts] = {};
};

// Keeps the readings worth offering, in order: an airplane with pairs is dropped when an
// airplane or an airplane with singles is present, an airplane with singles when an airplane
// is. The kept readings go to `kept` with their records at their kept positions. Returns the
// index (in `readings`) of the last reading kept, -1 when none.
int FilterRazzReadings(const RazzReadingSet& readings, RazzReadingSet& kept);

// The index of the first reading whose type bit lies inside the mask; -1 when none.
int FindReadingInMask(const CardTypeList& list, int32_t mask);

// Four or five readings are cut to one each of the first three groups found of: four with two,
// airplane, pair straight, straight, in that order. When fewer than three groups are found the
// log line "Game::addEachCardTypeWithRazz:cardType num is less than 3" is written and the first
// three readings are kept, since the chooser has three rows. Three or fewer: unchanged.
void CutRazzReadings(RazzReadingSet& readings);

// The chooser's option image for a reading's type; null for a type with none.
const char* RazzOptionImage(int32_t type);

}  // namespace razz
