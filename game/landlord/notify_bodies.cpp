/*
 * Decides whether a notification body may be used and reads fields out of it. A constexpr table
 * holds one row per handled id; CheckNotifyBody finds the row by binary search, then tests length,
 * chairs and counted part in that order, stopping at the first failure. The order matters, as the
 * later steps rely on the minimum length being present. DescribeRefusal puts the result into
 * words, and no state is kept between calls.
 */
#include "game/landlord/notify_bodies.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "net/game_ids.h"

namespace notify_bodies {

using namespace nbx::ids;

namespace {

constexpr ChairField kNoField{0, false};

// Unused chair slots get kNoField, which on its own would mean a required seat at byte 0. The
// chair count stored beside the slots keeps CheckNotifyBody from testing them, so it must match
// the fields given.
constexpr BodyRule Rule(uint32_t id, size_t minLength, CountKind count = CountKind::kNone) {
  return {id, static_cast<uint32_t>(minLength), 0, {kNoField, kNoField, kNoField}, count};
}
constexpr BodyRule Rule(uint32_t id, size_t minLength, ChairField a,
                        CountKind count = CountKind::kNone) {
  return {id, static_cast<uint32_t>(minLength), 1, {a, kNoField, kNoField}, count};
}
constexpr BodyRule Rule(uint32_t id, size_t minLength, ChairField a, ChairField b,
                        CountKind count = CountKind::kNone) {
  return {id, static_cast<uint32_t>(minLength), 2, {a, b, kNoField}, count};
}
constexpr BodyRule Rule(uint32_t id, size_t minLength, ChairField a, ChairField b, ChairField c) {
  return {id, static_cast<uint32_t>(minLength), 3, {a, b, c}, CountKind::kNone};
}
// A required seat: -1 is refused here but accepted with SeatOrNone. The offset is narrowed to 16
// bits, so it must stay below 65536.
constexpr ChairField Seat(size_t byte) { return {static_cast<uint16_t>(byte), false}; }
constexpr ChairField SeatOrNone(size_t byte) { return {static_cast<uint16_t>(byte), true}; }

// Ordered by id.
constexpr BodyRule kRules[] = {
    Rule(kPushReady, kStartedBytes, Seat(kStartedChairByte)),
    Rule(kPushForcedLeave, kLeftBytes, Seat(kLeftChairByte)),
    Rule(kPushDeal, kHandStartBytes, SeatOrNone(kBankerByte), SeatOrNone(kCurrentChairByte)),
    Rule(kPushResult, kHandResultBytes),
    Rule(kPushGameData, kGameDataBytes, SeatOrNone(kBankerByte), SeatOrNone(kCurrentChairByte),
         SeatOrNone(kLastPlayChairByte)),
    Rule(kPushChat, kChatTextByte),
    Rule(kPushOffline, kOfflineBytes),
    Rule(kPushTableStatus, 0),
    Rule(kPushBid, kBidBytes, SeatOrNone(kBidChairByte)),
    Rule(kPushLandlord, kAuctionEndBytes, SeatOrNone(kAuctionLandlordByte),
         Seat(kAuctionLastChairByte)),
    Rule(kPushThrow, kThrowCardsByte, SeatOrNone(kThrowChairByte), SeatOrNone(kThrowNextChairByte),
         CountKind::kThrownCards),
    Rule(kPushPass, kPassBytes, SeatOrNone(kPassChairByte), SeatOrNone(kPassNextChairByte)),
    Rule(kPushGameMessage, kMessageDataByte, CountKind::kMessageData),
    Rule(kPushCardViewRequest, kCardViewAskBytes),
    Rule(kPushCardViewAnswer, kCardViewAnswerBytes, Seat(kCardViewAnswerChairByte)),
    Rule(kPushCardsShown, kShownCardsByte, Seat(kShownChairByte), CountKind::kShownCards),
    Rule(kPushWelfareBroadcast, kWelfareBroadcastBytes),
    Rule(kPushChargeUrl, 1),
    Rule(kPushSections, kSectionsRecordsByte, CountKind::kSections),
    Rule(kPushSectionResult, kSectionResultBytes),
    Rule(kPushSectionUpdate, kSectionUpdateBytes),
    Rule(kPushNoMatchFound, 0),
    Rule(kPushCallRob, kCallRobBytes, SeatOrNone(kCallRobChairByte), SeatOrNone(kCallRobNextByte)),
    Rule(kPushCallRobEnd, kCallRobEndBytes, SeatOrNone(kAuctionLandlordByte),
         Seat(kAuctionLastChairByte)),
};

// Ids must rise strictly, so a duplicate id breaks the build just as a row out of order does.
constexpr bool Ordered() {
  for (size_t i = 1; i < std::size(kRules); ++i)
    if (kRules[i - 1].id >= kRules[i].id) return false;
  return true;
}
static_assert(Ordered(), "the body rules are looked up by a binary search");

BodyCheck Short(size_t needed, size_t received) {
  return {Refusal::kShort, needed, static_cast<int64_t>(received)};
}

// A word of 3 is refused for either kind of field. The result carries the field's byte offset and
// the value found there, which end up in the log line.
BodyCheck CheckChair(const BodyView& body, ChairField f) {
  const int32_t chair = body.Word(f.byte);
  if ((chair >= 0 && chair < kChairs) || (f.mayBeNone && chair == kNoChair)) return {};
  return {Refusal::kBadChair, f.byte, chair};
}

// A count at `countByte` of `unit`-byte entries from `firstByte`: within 0..max, and all of the
// entries inside the body.
BodyCheck CheckCounted(const BodyView& body, size_t countByte, size_t firstByte, size_t unit,
                       int32_t max) {
  const int32_t n = body.Word(countByte);
  // The range test has to come before the cast below, since a negative count turned into size_t
  // would be huge. For thrown cards, 20 cards of 4 bytes from byte 64 need 144 bytes at most.
  if (n < 0 || n > max) return {Refusal::kBadCount, countByte, n};
  const size_t needed = firstByte + unit * static_cast<size_t>(n);
  if (body.length < needed) return Short(needed, body.length);
  return {};
}

BodyCheck CheckSections(const BodyView& body) {
  // A count above 3 is read as 3 (the table holds three); a negative count is refused. The
  // records that are read must all be in the body.
  const int32_t n = body.Word(kSectionsCountByte);
  if (n < 0) return {Refusal::kBadCount, kSectionsCountByte, n};
  // A count of 5 is treated as 3 and needs 28 + 3 * 36 = 136 bytes; a count of 2 needs 100.
  const size_t read = static_cast<size_t>(std::min(n, kMaxSections));
  const size_t needed = kSectionsRecordsByte + kSectionRecordBytes * read;
  if (body.length < needed) return Short(needed, body.length);
  return {};
}

}  // namespace

std::span<const BodyRule> BodyRules() { return kRules; }

const BodyRule* FindBodyRule(uint32_t id) {
  const auto* end = std::end(kRules);
  const auto* it = std::lower_bound(std::begin(kRules), end, id,
                                    [](const BodyRule& r, uint32_t v) { return r.id < v; });
  // lower_bound stops at the first row whose id is not below the one sought, so an id without a
  // row lands on a later row or on the end; both give null.
  return it != end && it->id == id ? it : nullptr;
}

// Works on the data part alone, so offsets in the result count from the data's first byte and
// CheckNotifyBody shifts them. An inner id without a case is accepted whatever its data, unlike a
// notification id without a row.
BodyCheck CheckTableMessageData(int32_t innerId, const uint8_t* data, uint32_t length) {
  const BodyView body(data, length);
  switch (innerId) {
    case kInnerComeBack:
    case kInnerTrusteeOn:
    case kInnerTrusteeOff:
      if (body.length < 4) return Short(4, body.length);
      return CheckChair(body, Seat(0));
    case kInnerCardsShown: {
      if (body.length < kShownCardsByte) return Short(kShownCardsByte, body.length);
      if (BodyCheck c = CheckChair(body, Seat(kShownChairByte)); !c.ok()) return c;
      return CheckCounted(body, kShownCountByte, kShownCardsByte, 4, kMaxHandCards);
    }
    default:
      return {};
  }
}

BodyCheck CheckNotifyBody(uint32_t id, const uint8_t* data, uint32_t length) {
  const BodyRule* rule = FindBodyRule(id);
  if (rule == nullptr) return {Refusal::kUnknownId, 0, 0};
  const BodyView body(data, length);
  if (body.length < rule->minLength) return Short(rule->minLength, body.length);
  for (uint8_t i = 0; i < rule->chairCount; ++i)
    if (BodyCheck c = CheckChair(body, rule->chairs[i]); !c.ok()) return c;
  switch (rule->count) {
    case CountKind::kNone:
      return {};
    case CountKind::kThrownCards:
      return CheckCounted(body, kThrowCountByte, kThrowCardsByte, 4, kMaxHandCards);
    case CountKind::kShownCards:
      return CheckCounted(body, kShownCountByte, kShownCardsByte, 4, kMaxHandCards);
    case CountKind::kSections:
      return CheckSections(body);
    case CountKind::kMessageData: {
      const int32_t n = body.Word(kMessageLengthByte);
      // Cannot wrap below zero: the row with this count kind has kMessageDataByte as its minimum
      // length, which was tested above.
      const size_t room = body.length - kMessageDataByte;
      if (n < 0) return {Refusal::kBadCount, kMessageLengthByte, n};
      if (static_cast<size_t>(n) > room)
        return Short(kMessageDataByte + static_cast<size_t>(n), body.length);
      BodyCheck inner = CheckTableMessageData(ReadInnerId(body), body.At(kMessageDataByte),
                                              static_cast<uint32_t>(n));
      // Offsets inside the data are told from the start of the whole body.
      if (!inner.ok()) {
        // A bad chair at inner byte 0 is reported at byte 20. For a short refusal offset is a
        // needed length and shifts the same way, 4 becoming 24, so value must switch to the whole
        // body's length too.
        inner.offset += kMessageDataByte;
        if (inner.refusal == Refusal::kShort) inner.value = static_cast<int64_t>(body.length);
      }
      return inner;
    }
  }
  return {};
}

// The meaning of offset depends on the refusal: a needed length for kShort, a byte position for a
// bad chair or count. snprintf cuts a line that outgrows the buffer instead of overrunning it.
std::string DescribeRefusal(uint32_t id, uint32_t length, const BodyCheck& check) {
  char line[160];
  switch (check.refusal) {
    case Refusal::kNone:
      std::snprintf(line, sizeof line, "notification %u: body of %u bytes taken", id, length);
      break;
    case Refusal::kShort:
      std::snprintf(line, sizeof line,
                    "notification %u refused: body of %u bytes, its layout needs %zu", id, length,
                    check.offset);
      break;
    case Refusal::kBadChair:
      std::snprintf(line, sizeof line, "notification %u refused: chair %lld at byte %zu", id,
                    static_cast<long long>(check.value), check.offset);
      break;
    case Refusal::kBadCount:
      std::snprintf(line, sizeof line, "notification %u refused: count %lld at byte %zu", id,
                    static_cast<long long>(check.value), check.offset);
      break;
    case Refusal::kUnknownId:
      std::snprintf(line, sizeof line, "notification %u: no body layout", id);
      break;
  }
  return line;
}

PlayerLeftBody ReadPlayerLeft(const BodyView& body) {
  PlayerLeftBody r;
  r.chair = body.Word(kLeftChairByte);
  r.forced = body.Word(kLeftForcedByte);
  r.scoreChange = body.Word(kLeftScoreChangeByte);
  r.silverChange = body.Word(kLeftSilverChangeByte);
  return r;
}

AuctionEndBody ReadAuctionEnd(const BodyView& body) {
  AuctionEndBody r;
  r.landlord = body.Word(kAuctionLandlordByte);
  r.points = body.Word(kAuctionPointsByte);
  // The bottom cards are the words at bytes 8, 12 and 16.
  for (size_t i = 0; i < r.bottom.size(); ++i) r.bottom[i] = body.Word(kAuctionBottomByte + 4 * i);
  return r;
}

bool IsSpacerChatLine(const BodyView& body) {
  char spacer[32];
  // Writes 13 characters, well within the buffer; n leaves the terminating zero out of the
  // comparison, which must match the whole text.
  const int n = std::snprintf(spacer, sizeof spacer, "<c=%d>\r\n", static_cast<int>(kSpacerLineColour));
  return body.Text(kChatTextByte, kChatTextField) == std::string(spacer, static_cast<size_t>(n));
}

std::string ReadChargeUrl(const BodyView& body) { return body.Text(0, body.length); }

ThrownCardsRecord MakeThrownCardsRecord(const uint8_t* data, uint32_t length) {
  ThrownCardsRecord r{};
  // Words 16-79 are card places: all bytes 0xFF make each of them -1.
  std::fill(r.begin() + 4 * kThrownHeadWords, r.end(), uint8_t{0xFF});
  // A 76-byte body with three cards overwrites words 0 to 18 and leaves words 19 to 79 at -1.
  // Bytes past 320 are dropped, and null data gives a record without cards.
  if (data != nullptr) std::memcpy(r.data(), data, std::min<size_t>(length, r.size()));
  return r;
}

}  // namespace notify_bodies
