#include "server/game_bodies.h"

#include "net/nbx_message.h"

namespace server {
namespace {

int32_t Word(const uint8_t* p, size_t i) {
  return static_cast<int32_t>(NbxLoad32(p + 4 * i));
}

}  // namespace

std::optional<EnterBody> ParseEnter(const uint8_t* p, size_t n) {
  if (p == nullptr || (n != 108 && n != 244)) return std::nullopt;
  EnterBody e;
  e.user = Word(p, 0);
  e.room = Word(p, 3);
  e.table = Word(p, 4);
  e.chair = Word(p, 5);
  e.lookOn = Word(p, 14);
  return e;
}

std::optional<BidBody> ParseBid(const uint8_t* p, size_t n) {
  if (p == nullptr || n != 40) return std::nullopt;
  BidBody b;
  b.giveUp = Word(p, 4);
  b.points = Word(p, 5);
  if (b.giveUp != 0 && b.giveUp != 1) return std::nullopt;
  if (b.giveUp == 0 && (b.points < 1 || b.points > 3)) return std::nullopt;
  return b;
}

std::optional<CallRobBody> ParseCallRob(const uint8_t* p, size_t n) {
  if (p == nullptr || n != 48) return std::nullopt;
  int set = 0, which = -1;
  for (int i = 0; i < 4; ++i) {
    const int32_t f = Word(p, 4 + static_cast<size_t>(i));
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
  if (p == nullptr || n < 68 || n > 144) return std::nullopt;
  ThrowBody t;
  t.claimedType = Word(p, 12);
  const int32_t count = Word(p, 15);
  if (count < 1 || count > 20 || n != 64 + 4 * static_cast<size_t>(count)) return std::nullopt;
  bool seen[54] = {};
  for (int i = 0; i < count; ++i) {
    const int32_t c = Word(p, 16 + static_cast<size_t>(i));
    if (c < 0 || c >= 54 || seen[c]) return std::nullopt;
    seen[c] = true;
    t.cards[static_cast<size_t>(i)] = c;
  }
  t.count = count;
  return t;
}

bool ParsePass(const uint8_t* p, size_t n) {
  return p != nullptr && n == 56;
}

std::optional<GameMessageBody> ParseGameMessage(const uint8_t* p, size_t n) {
  if (p == nullptr || n < 20) return std::nullopt;
  const uint32_t length = NbxLoad32(p + 16);
  if (length != n - 20) return std::nullopt;
  GameMessageBody g;
  g.innerId = Word(p, 2);
  g.data.assign(p + 20, p + n);
  return g;
}

bool ParseSeatPart(const uint8_t* p, size_t n) {
  return p != nullptr && n == 32;
}

std::optional<ChatBody> ParseChat(const uint8_t* p, size_t n) {
  constexpr size_t kTextAt = 48, kSize = 128;
  if (p == nullptr || n != kSize) return std::nullopt;
  const uint8_t* text = p + kTextAt;
  size_t len = 0;
  while (len < kSize - kTextAt && text[len] != 0) ++len;
  ChatBody c;
  c.text.assign(text, text + len);
  return c;
}

std::optional<CallBody> ParseCall(const uint8_t* p, size_t n) {
  if (p == nullptr || n != 40) return std::nullopt;
  CallBody c;
  c.called = Word(p, 4);
  if (c.called <= 0) return std::nullopt;
  return c;
}

std::optional<CardViewAnswerBody> ParseCardViewAnswer(const uint8_t* p, size_t n) {
  if (p == nullptr || n != 40) return std::nullopt;
  CardViewAnswerBody a;
  a.asker = Word(p, 4);
  a.allow = Word(p, 5);
  if (a.asker <= 0 || (a.allow != 0 && a.allow != 1)) return std::nullopt;
  return a;
}

std::optional<SafeBoxMoveBody> ParseSafeBoxMove(const uint8_t* p, size_t n) {
  if (p == nullptr || n != 112) return std::nullopt;
  SafeBoxMoveBody b;
  b.amount = Word(p, 5);
  b.answer = Word(p, 6);
  if (b.amount <= 0) return std::nullopt;
  return b;
}

bool ParseSafeBoxQuery(const uint8_t* p, size_t n) {
  return p != nullptr && n == 76;
}

std::optional<WelfareClaimBody> ParseWelfareClaim(const uint8_t* p, size_t n) {
  if (p == nullptr || (n != 104 && n != 136)) return std::nullopt;
  WelfareClaimBody b;
  b.value = Word(p, 13);
  b.kind = Word(p, 14);
  if (b.kind != 0 && b.kind != 1) return std::nullopt;
  return b;
}

bool ParseWelfareInfo(const uint8_t* p, size_t n) {
  return p != nullptr && n == 432;
}

std::optional<SectionBody> ParseSection(const uint8_t* p, size_t n) {
  if (p == nullptr || n != 36) return std::nullopt;
  return SectionBody{Word(p, 4)};
}

Words& Words::Set(size_t word, int32_t v) {
  if (4 * word + 4 <= b_.size()) NbxStore32(b_.data() + 4 * word, static_cast<uint32_t>(v));
  return *this;
}

}  // namespace server
