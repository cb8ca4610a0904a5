/*
 * Turns the raw bytes of client requests into small value structs, or into a plain yes or no where
 * only the size matters. Each parser rejects a null pointer or wrong size first, then reads 32-bit
 * words by index, and hands back nothing when a field breaks its rule. The parsers share no state
 * and can be called in any order. Words works the other way: it fills a zeroed buffer word by word
 * for outgoing bodies.
 */
#include "server/game_bodies.h"

#include "net/game_records.h"
#include "net/nbx_message.h"

namespace server {
namespace {

namespace rec = nbx::rec;

// The index counts 32-bit words, so word 5 is read at byte 20. There is no bounds check here:
// callers compare n with the record's size before the first read.
int32_t Word(const uint8_t* p, size_t i) {
  return static_cast<int32_t>(NbxLoad32(p + 4 * i));
}

}  // namespace

std::optional<EnterBody> ParseEnter(const uint8_t* p, size_t n) {
  if (p == nullptr || (n != rec::enter::kBytes && n != rec::enter::kBytesWithUser))
    return std::nullopt;
  EnterBody e;
  e.user = Word(p, rec::enter::kUser);
  e.room = Word(p, rec::enter::kRoom);
  e.table = Word(p, rec::enter::kTable);
  e.chair = Word(p, rec::enter::kChair);
  e.lookOn = Word(p, rec::enter::kLookOn);
  // Reading this word from the short form would run past the end of the body.
  if (n == rec::enter::kBytesWithUser) e.seatSecret = Word(p, rec::enter::kSeatSecret);
  return e;
}

std::optional<BidBody> ParseBid(const uint8_t* p, size_t n) {
  if (p == nullptr || n != rec::bidReq::kBytes) return std::nullopt;
  BidBody b;
  b.giveUp = Word(p, rec::bidReq::kGiveUp);
  b.points = Word(p, rec::bidReq::kPoints);
  if (b.giveUp != 0 && b.giveUp != 1) return std::nullopt;
  // The points are checked only for a real bid. With giveUp 1 they are returned as sent, so a
  // caller must look at giveUp first.
  if (b.giveUp == 0 && (b.points < 1 || b.points > 3)) return std::nullopt;
  return b;
}

std::optional<CallRobBody> ParseCallRob(const uint8_t* p, size_t n) {
  if (p == nullptr || n != rec::callRobReq::kBytes) return std::nullopt;
  // Flags 0,0,1,0 give set 1 and move 2. Flags 0,1,1,0 end with set 2 and all zeros with set 0,
  // and both are refused.
  int set = 0, which = -1;
  for (int i = 0; i < 4; ++i) {
    const int32_t f = Word(p, rec::callRobReq::kFlags + static_cast<size_t>(i));
    if (f != 0 && f != 1) return std::nullopt;
    if (f == 1) {
      ++set;
      which = i;
    }
  }
  if (set != 1) return std::nullopt;
  return CallRobBody{which};
}

std::optional<ThrowBody> ParseThrow(const uint8_t* p, size_t n) {
  // 68 is the 64-byte head with one card and 144 the head with twenty. This rough check makes the
  // count word readable before the exact length can be known.
  if (p == nullptr || n < 68 || n > 144) return std::nullopt;
  ThrowBody t;
  t.claimedType = Word(p, rec::throwReq::kType);
  const int32_t count = Word(p, rec::throwReq::kCount);
  // The range test comes first because a negative count would turn into a huge size_t in the
  // length sum. A count of 3 needs exactly 64 + 12 = 76 bytes.
  if (count < 1 || count > 20 || n != rec::throwReq::kHeadBytes + 4 * static_cast<size_t>(count))
    return std::nullopt;
  bool seen[54] = {};
  for (int i = 0; i < count; ++i) {
    const int32_t c = Word(p, rec::throwReq::kCards + static_cast<size_t>(i));
    // The range must be tested before seen[c], which would otherwise be indexed out of bounds.
    if (c < 0 || c >= 54 || seen[c]) return std::nullopt;
    seen[c] = true;
    t.cards[static_cast<size_t>(i)] = c;
  }
  // Slots past count stay 0, which is also a valid card, so readers must stop at count.
  t.count = count;
  return t;
}

bool ParsePass(const uint8_t* p, size_t n) {
  return p != nullptr && n == rec::kPassBytes;
}

std::optional<GameMessageBody> ParseGameMessage(const uint8_t* p, size_t n) {
  namespace r = rec::gameMsg;
  if (p == nullptr || n < r::kHeadBytes) return std::nullopt;
  const uint32_t length = NbxLoad32(p + 4 * r::kLength);
  // The subtraction cannot wrap, since n is at least the head size here. A length of 0 is accepted
  // and gives empty data.
  if (length != n - r::kHeadBytes) return std::nullopt;
  GameMessageBody g;
  g.innerId = Word(p, r::kInner);
  g.data.assign(p + r::kHeadBytes, p + n);
  return g;
}

bool ParseSeatPart(const uint8_t* p, size_t n) {
  return p != nullptr && n == rec::seat::kBytes;
}

std::optional<ChatBody> ParseChat(const uint8_t* p, size_t n) {
  constexpr size_t kTextAt = rec::chatReq::kTextByte, kSize = rec::chatReq::kBytes;
  if (p == nullptr || n != kSize) return std::nullopt;
  const uint8_t* text = p + kTextAt;
  // The scan stops at the slot's end, so a text without a NUL takes the whole slot. An empty text
  // is still a valid body.
  size_t len = 0;
  while (len < kSize - kTextAt && text[len] != 0) ++len;
  ChatBody c;
  c.text.assign(text, text + len);
  return c;
}

std::optional<CallBody> ParseCall(const uint8_t* p, size_t n) {
  if (p == nullptr || n != rec::callReq::kBytes) return std::nullopt;
  CallBody c;
  c.called = Word(p, rec::callReq::kCalled);
  if (c.called <= 0) return std::nullopt;
  return c;
}

std::optional<CardViewAnswerBody> ParseCardViewAnswer(const uint8_t* p, size_t n) {
  if (p == nullptr || n != rec::cardViewAnswer::kBytes) return std::nullopt;
  CardViewAnswerBody a;
  a.asker = Word(p, rec::cardViewAnswer::kAsker);
  a.allow = Word(p, rec::cardViewAnswer::kAllow);
  if (a.asker <= 0 || (a.allow != 0 && a.allow != 1)) return std::nullopt;
  return a;
}

std::optional<SafeBoxMoveBody> ParseSafeBoxMove(const uint8_t* p, size_t n) {
  if (p == nullptr || n != rec::safeBoxMove::kBytes) return std::nullopt;
  SafeBoxMoveBody b;
  b.amount = Word(p, rec::safeBoxMove::kAmount);
  // The answer is passed on unjudged, for takes and saves alike; only the amount is checked here.
  b.answer = Word(p, rec::safeBoxMove::kAnswer);
  if (b.amount <= 0) return std::nullopt;
  return b;
}

bool ParseSafeBoxQuery(const uint8_t* p, size_t n) {
  return p != nullptr && n == rec::kSafeBoxQueryBytes;
}

std::optional<WelfareClaimBody> ParseWelfareClaim(const uint8_t* p, size_t n) {
  // Both sizes keep the value and the kind at the same word positions, so one read serves either
  // form.
  if (p == nullptr || (n != rec::welfareClaim::kBytes && n != rec::welfareClaim::kBytes2))
    return std::nullopt;
  WelfareClaimBody b;
  b.value = Word(p, rec::welfareClaim::kValue);
  b.kind = Word(p, rec::welfareClaim::kKind);
  if (b.kind != 0 && b.kind != 1) return std::nullopt;
  return b;
}

bool ParseWelfareInfo(const uint8_t* p, size_t n) {
  return p != nullptr && n == rec::kWelfareInfoBytes;
}

std::optional<SectionBody> ParseSection(const uint8_t* p, size_t n) {
  if (p == nullptr || n != rec::sectionReq::kBytes) return std::nullopt;
  return SectionBody{Word(p, rec::sectionReq::kSection)};
}

Words& Words::Set(size_t word, int32_t v) {
  // A word past the end is dropped silently: a 40-byte body has words 0 to 9, and Set(10, v)
  // changes nothing.
  if (4 * word + 4 <= b_.size()) NbxStore32(b_.data() + 4 * word, static_cast<uint32_t>(v));
  return *this;
}

}  // namespace server
