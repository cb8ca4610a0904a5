// The card-table view's records of the play: the bodies of the thrown-cards, pass and
// shown-hand notifications (read with every length checked against the bytes received), the
// play request the view sends, the replay feed of the card-game family and the chat texts of
// the trustee changes and a saved replay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "table/card_types.h"

class CReplayPanel;

namespace cardview {

// ---- Cards thrown (notification 221170) and the play request (221080): the seat head, the
// chair that plays (12), the next chair (20), the next chair's clock (28, notification only)
// and the play's CardTypeRecord from byte 48 (type, beats-mask, strength, count, cards).
inline constexpr size_t kThrowHeadBytes = 64;
inline constexpr size_t kThrowBodyMax = kThrowHeadBytes + 4 * kReadingCards;
struct ThrownPlay {
  int32_t chair = -1;
  int32_t nextChair = -1;
  int32_t seconds = 0;
  CardTypeRecord play = {};  // cardCount bounded by 64 and by the body; missing cards -1
};
// Reads a body; a body shorter than the head reads its missing words as 0. The card count is
// cut to the cards the body holds. 0 for a null body, else 1.
int ReadThrownPlay(const uint8_t* body, size_t length, ThrownPlay* out);

struct SeatHead {
  int32_t userId = 0;
  int32_t roomId = 0;
  int32_t tableNo = 0;
};
// Writes the 221080 body for the own chair's play: the head, the own chair, the next chair and
// the reading (every other word 0). Returns its length, 64 + 4 × cards (at most kThrowBodyMax).
size_t BuildThrowRequest(const SeatHead& head, int32_t ownChair, int32_t nextChair,
                         const CardTypeRecord& reading, uint8_t* out);

// ---- A pass (notification 223100).
struct PassNotice {
  int32_t chair = -1;
  int32_t nextChair = -1;
  int32_t newRound = 0;  // every other player passed: the next chair leads
  int32_t seconds = 0;
};
int ReadPassNotice(const uint8_t* body, size_t length, PassNotice* out);

// ---- A shown hand (notification 229580 and inner table message 19840337): the chair at byte 4,
// the count at 8 and the cards from 12.
struct ShownHand {
  int32_t chair = -1;
  int32_t count = 0;              // bounded by 64 and by the cards the body holds
  int32_t cards[kReadingCards];   // the count's cards, the rest -1
};
int ReadShownHand(const uint8_t* body, size_t length, ShownHand* out);

// ---- Replay feed. A table game starts a recording at each hand start (211040, 211028) and
// records plays, passes and table messages only while recording; the hand's result saves it.
// A match starts at 211150, records 211040, 211160, 229500 and saves at the result. beforeSave
// runs just before the file is written. Returns the saved file's path, or an empty text.
std::string FeedTableRecord(CReplayPanel& recorder, uint32_t id, const void* body,
                            uint32_t length, int switchValue,
                            const std::function<void()>& beforeSave);
std::string FeedMatchRecord(CReplayPanel& recorder, uint32_t id, const void* body,
                            uint32_t length, int switchValue,
                            const std::function<void()>& beforeSave);
// The chat line that links a saved replay's folder (the path before its last backslash).
std::string ReplaySavedLine(const std::string& path);

// ---- The match information box: a "定局淘汰" match shows the hand number as a title and its
// rows lower, with a wider second margin; other formats show no title.
struct MatchBoxLayout {
  std::string title;
  int rowY[3];
  int secondMargin;
};
MatchBoxLayout MatchInfoLayout(const std::string& formatName, int handNumber);
// The three rows of the match box.
std::string MatchBaseScoreRow(int baseScore);
std::string MatchFormatRow(const std::string& formatName);
std::string MatchFormatNoteRow(const std::string& description);

// ---- Chat texts of the own trustee mode.
const char* TrusteeOnText();
const char* TrusteeOffText();

}  // namespace cardview
