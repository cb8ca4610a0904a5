// The bodies of the table requests a client sends, read from raw bytes: each parser checks the
// exact length before it reads a field and never trusts a count it was given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace server {

// kReqEnterGame: the enter record (108 bytes, or 244 with the user's own record).
struct EnterBody {
  int32_t user = 0;
  int32_t room = 0;
  int32_t table = 0;
  int32_t chair = 0;
  int32_t lookOn = 0;
  // The seat secret: word 29 of the own record that the 244-byte form carries from byte 108,
  // which the hall's start-up data lets the client fill; 0 in the 108-byte form.
  int32_t seatSecret = 0;
};
std::optional<EnterBody> ParseEnter(const uint8_t* p, size_t n);

// kReqBid: a bid (40 bytes): word 4 the give-up flag, word 5 the points.
struct BidBody {
  int32_t giveUp = 0;
  int32_t points = 0;
};
std::optional<BidBody> ParseBid(const uint8_t* p, size_t n);

// kReqCallRob: a call-and-rob move (48 bytes): words 4..7 the no-call, call, no-rob and rob flags,
// exactly one of them 1 and the others 0. `move` is the index of the set flag (0..3).
struct CallRobBody {
  int move = 0;
};
std::optional<CallRobBody> ParseCallRob(const uint8_t* p, size_t n);

// kReqThrow: a play (64 + 4n bytes, 1 <= n <= 20): word 12 the claimed type, word 15 n, then n
// distinct cards 0..53.
struct ThrowBody {
  int32_t claimedType = 0;
  int count = 0;
  std::array<int32_t, 20> cards = {};
};
std::optional<ThrowBody> ParseThrow(const uint8_t* p, size_t n);

// kReqPass: a pass (56 bytes; nothing in it is read but its size).
bool ParsePass(const uint8_t* p, size_t n);

// kReqGameMessage: a game message: a 20-byte head (0 room, 4 user, 8 inner id, 12 zero, 16 data
// length) and its data; the length must match.
struct GameMessageBody {
  int32_t innerId = 0;
  std::vector<uint8_t> data;
};
std::optional<GameMessageBody> ParseGameMessage(const uint8_t* p, size_t n);

// A request whose body is the seat part alone (32 bytes: user, room, table, chair and zeros):
// the table-state request kReqTableState and a looker-on's card-view request kReqAskCardView.
bool ParseSeatPart(const uint8_t* p, size_t n);

// kReqChat2: a chat line (128 bytes): the seat part, the machine id at 16, the text in the slot
// from byte 48 to the end. `text` holds the slot's bytes up to its first NUL (at most 80).
struct ChatBody {
  std::vector<uint8_t> text;
};
std::optional<ChatBody> ParseChat(const uint8_t* p, size_t n);

// kReqCallPlayer: calling a user of the table (40 bytes): word 4 the called user, word 5 its chair.
struct CallBody {
  int32_t called = 0;
};
std::optional<CallBody> ParseCall(const uint8_t* p, size_t n);

// kReqCardViewAnswer: a player's answer to a looker-on's card-view request (40 bytes): word 4 the
// looker-on, word 5 the answer, 1 allowed or 0 refused.
struct CardViewAnswerBody {
  int32_t asker = 0;
  int32_t allow = 0;
};
std::optional<CardViewAnswerBody> ParseCardViewAnswer(const uint8_t* p, size_t n);

// kReqSafeBoxTake / kReqSafeBoxSave: a safe-box take or save (112 bytes): word 5 the amount (above
// 0), word 6 the key pad's answer (takes).
struct SafeBoxMoveBody {
  int32_t amount = 0;
  int32_t answer = 0;
};
std::optional<SafeBoxMoveBody> ParseSafeBoxMove(const uint8_t* p, size_t n);

// kReqSafeBoxOpen / kReqSafeBoxChallenge: opening the safe box and asking for the password
// challenge (76 bytes).
bool ParseSafeBoxQuery(const uint8_t* p, size_t n);

// kReqWelfareClaim (104 bytes) / kReqWelfareClaim2 (136 bytes): a welfare claim: word 13 the
// grant's value from the configuration, word 14 the kind (0 or 1).
struct WelfareClaimBody {
  int32_t value = 0;
  int32_t kind = 0;
};
std::optional<WelfareClaimBody> ParseWelfareClaim(const uint8_t* p, size_t n);

// kReqWelfareInfo: the welfare information request (432 bytes).
bool ParseWelfareInfo(const uint8_t* p, size_t n);

// kReqSelectSection: choosing a deposit section (36 bytes): word 4 the section.
struct SectionBody {
  int32_t section = 0;
};
std::optional<SectionBody> ParseSection(const uint8_t* p, size_t n);

// Little-endian words of a body under construction.
class Words {
 public:
  explicit Words(size_t bytes) : b_(bytes, 0) {}
  Words& Set(size_t word, int32_t v);
  std::vector<uint8_t>& Bytes() { return b_; }
  const uint8_t* data() const { return b_.data(); }
  size_t size() const { return b_.size(); }

 private:
  std::vector<uint8_t> b_;
};

}  // namespace server
