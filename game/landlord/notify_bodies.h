// The bodies of the notifications the card game and the landlord game handle themselves, as
// the handlers read them. Every body comes from the server (or a replay file), so before any
// handler writes the store or calls the view, CheckNotifyBody holds it against its layout: the
// shortest body the handler and the view read, the chairs in it (0 to 2, or -1 where the layout
// says "none"), and the counts it carries (at most 20 cards, records it really holds). A body
// that fails is refused as a whole. The readers below then take their fields through BodyView,
// so even a body that passed is never read past its end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "framework/body_reader.h"

namespace notify_bodies {

// Chairs at a landlord table.
constexpr int32_t kChairs = 3;
constexpr int32_t kNoChair = -1;
// A hand holds at most 20 cards (17 and the three bottom cards).
constexpr int32_t kMaxHandCards = 20;

// ---- Layouts (byte offsets of 32-bit little-endian words) ----

// 201160: the seat head of the chair that got ready.
constexpr size_t kStartedChairByte = 12;
constexpr size_t kStartedBytes = 16;

// 211000: a player left the table.
constexpr size_t kLeftChairByte = 4;
constexpr size_t kLeftForcedByte = 8;
constexpr size_t kLeftScoreChangeByte = 20;
constexpr size_t kLeftSilverChangeByte = 24;
constexpr size_t kLeftBytes = 28;

// 211040 (the hand-start head, game-data words 0-47) and 211160 (the whole game-data block):
// the landlord, the chair to act and the chair whose play stands.
constexpr size_t kHandStartBytes = 192;
constexpr size_t kGameDataBytes = 3412;
constexpr size_t kBankerByte = 4 * 13;
constexpr size_t kCurrentChairByte = 4 * 14;
constexpr size_t kLastPlayChairByte = 4 * 48;

// 211080: the hand result; word 201 is set when the hand ended without a winner.
constexpr size_t kHandResultBytes = 820;
constexpr size_t kStandoffByte = 4 * 201;

// 211200: a chat record, the text in a 128-byte field from byte 36.
constexpr size_t kChatTextByte = 36;
constexpr size_t kChatTextField = 128;
// The empty line in the colour 0x808040 that the server sends as a spacer; it is not shown.
constexpr uint32_t kSpacerLineColour = 8421440;

// 211240: the user who went offline.
constexpr size_t kOfflineBytes = 4;

// 221165: a points bid.
constexpr size_t kBidChairByte = 4;
constexpr size_t kBidBytes = 16;

// 221168 (points auction over) and 19840342 (calling and robbing over): landlord, points (or
// the multiple), the three bottom cards; further on the last move, which the view reads.
constexpr size_t kAuctionLandlordByte = 0;
constexpr size_t kAuctionPointsByte = 4;
constexpr size_t kAuctionBottomByte = 8;
constexpr size_t kAuctionLastChairByte = 136;
constexpr size_t kAuctionEndBytes = 148;
constexpr size_t kCallRobEndBytes = 156;

// 221170: the seat head, then the play: card count at byte 60, the cards from byte 64.
constexpr size_t kThrowChairByte = 12;
constexpr size_t kThrowNextChairByte = 20;
constexpr size_t kThrowCountByte = 60;
constexpr size_t kThrowCardsByte = 64;
// The record the view gets: 16 head words, then 64 card places (-1 where no card).
constexpr size_t kThrownRecordWords = 80;
constexpr size_t kThrownRecordBytes = 4 * kThrownRecordWords;
constexpr size_t kThrownHeadWords = 16;

// 223100: a pass.
constexpr size_t kPassChairByte = 8;
constexpr size_t kPassNextChairByte = 16;
constexpr size_t kPassBytes = 56;

// 229500: a table message: the inner id at byte 8, the data length at 16, the data from 20.
constexpr size_t kMessageInnerByte = 8;
constexpr size_t kMessageLengthByte = 16;
constexpr size_t kMessageDataByte = 20;

// 229550: the looker-on who asks to see cards.
constexpr size_t kAskerByte = 0;
constexpr size_t kCardViewAskBytes = 4;

// 229570: the card-view answer (the answering chair at byte 12).
constexpr size_t kCardViewAnswerChairByte = 12;
constexpr size_t kCardViewAnswerBytes = 40;

// 229580 (and inner message 19840337): a shown hand: chair at 4, count at 8, cards from 12.
constexpr size_t kShownChairByte = 4;
constexpr size_t kShownCountByte = 8;
constexpr size_t kShownCardsByte = 12;

// 240004: user id and amount of a welfare grant.
constexpr size_t kWelfareBroadcastBytes = 8;

// 240009: the deposit sections: count at byte 8, 36-byte records from byte 28 (at most 3 read).
constexpr size_t kSectionsCountByte = 8;
constexpr size_t kSectionsRecordsByte = 28;
constexpr size_t kSectionRecordBytes = 36;
constexpr int32_t kMaxSections = 3;

// 240011 (seven words) and 240012 (six words).
constexpr size_t kSectionResultBytes = 28;
constexpr size_t kSectionUpdateBytes = 24;

// 19840341: a call or rob move: the chair that acted and the chair that follows.
constexpr size_t kCallRobChairByte = 4;
constexpr size_t kCallRobNextByte = 8;
constexpr size_t kCallRobBytes = 28;

// ---- The check ----

enum class Refusal {
  kNone,
  kShort,        // the body is shorter than its layout
  kBadChair,     // a chair outside 0-2 (or -1 where the layout allows it)
  kBadCount,     // a card or record count outside its bound
  kUnknownId,    // not an id of these layers (CheckNotifyBody passes these on)
};

struct BodyCheck {
  Refusal refusal = Refusal::kNone;
  size_t offset = 0;    // the byte of the failing field (the needed length for kShort)
  int64_t value = 0;    // the value found there (the length received for kShort)
  bool ok() const { return refusal == Refusal::kNone; }
};

// One chair field of a layout.
struct ChairField {
  uint16_t byte;
  bool mayBeNone;  // -1 is allowed
};

// The counted part of a layout.
enum class CountKind : uint8_t {
  kNone,
  kThrownCards,   // 221170
  kShownCards,    // 229580
  kMessageData,   // 229500 (and its inner messages)
  kSections,      // 240009
};

// One row: the id, the shortest body, up to three chair fields, the counted part.
struct BodyRule {
  uint32_t id;
  uint32_t minLength;
  uint8_t chairCount;
  std::array<ChairField, 3> chairs;
  CountKind count;
};

// The rows, ordered by id.
std::span<const BodyRule> BodyRules();
// The row of an id, or null when the card game leaves the id to the framework.
const BodyRule* FindBodyRule(uint32_t id);

// Holds a body against its id's row (kUnknownId for an id without one). data may be null only
// when length is 0.
BodyCheck CheckNotifyBody(uint32_t id, const uint8_t* data, uint32_t length);
// The inner message of a 229500 against its own layout (the data as the message carries it).
BodyCheck CheckTableMessageData(int32_t innerId, const uint8_t* data, uint32_t length);
// One line for the log: the id, the length and what was wrong.
std::string DescribeRefusal(uint32_t id, uint32_t length, const BodyCheck& check);

// ---- Readers of the fields the notification handlers use themselves ----

struct PlayerLeftBody {
  int32_t chair = 0;
  int32_t forced = 0;
  int32_t scoreChange = 0;
  int32_t silverChange = 0;
};
PlayerLeftBody ReadPlayerLeft(const BodyView& body);

struct AuctionEndBody {
  int32_t landlord = 0;
  int32_t points = 0;
  std::array<int32_t, 3> bottom{};
};
AuctionEndBody ReadAuctionEnd(const BodyView& body);

// The chair of a 201160.
inline int32_t ReadStartedChair(const BodyView& body) { return body.Word(kStartedChairByte); }
// Whether a 211080 ended the hand without a winner.
inline bool IsStandoff(const BodyView& body) { return body.Word(kStandoffByte) != 0; }
// The looker-on of a 229550.
inline int32_t ReadAsker(const BodyView& body) { return body.Word(kAskerByte); }
// The inner id of a 229500 (0 when the body does not hold it).
inline int32_t ReadInnerId(const BodyView& body) { return body.Word(kMessageInnerByte); }

// Whether a 211200's text is exactly the spacer line "<c=8421440>\r\n".
bool IsSpacerChatLine(const BodyView& body);
// The address of a 240005: the text up to its NUL or the body's end.
std::string ReadChargeUrl(const BodyView& body);

// The 320-byte record of a 221170 for the view: 16 zero words and 64 card places of -1, with
// (at most 320 bytes of) the body copied over its start.
using ThrownCardsRecord = std::array<uint8_t, kThrownRecordBytes>;
ThrownCardsRecord MakeThrownCardsRecord(const uint8_t* data, uint32_t length);

}  // namespace notify_bodies
