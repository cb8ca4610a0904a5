// Every request body parser of the server on arbitrary bytes: the first byte picks the
// parser, the rest is the body. Parsers must refuse or accept without reading past the body, and
// what they accept must hold the bounds they promise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/chat.h"
#include "server/game_bodies.h"

// The first byte modulo 15 selects a case, whose parsers get the remaining bytes, possibly none. A
// refused body simply ends the run; an accepted one has its fields checked, and a value out of
// bounds aborts. Where the result is discarded, the call can only reveal faults inside the parser
// itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* body = data + 1;
  const size_t n = size - 1;
  switch (data[0] % 15) {
    case 0:
      (void)server::ParseEnter(body, n);
      break;
    case 1:
      if (auto b = server::ParseBid(body, n)) {
        if (b->giveUp != 0 && b->giveUp != 1) std::abort();
        // Points matter only in a bid that does not give up; then they must be 1 to 3.
        if (!b->giveUp && (b->points < 1 || b->points > 3)) std::abort();
      }
      break;
    case 2:
      if (auto t = server::ParseThrow(body, n)) {
        if (t->count < 1 || t->count > 20) std::abort();
        bool seen[54] = {};
        for (int i = 0; i < t->count; ++i) {
          const int32_t c = t->cards[static_cast<size_t>(i)];
          // The range test comes first because c indexes seen; a repeated card aborts as well.
          if (c < 0 || c >= 54 || seen[c]) std::abort();
          seen[c] = true;
        }
      }
      break;
    case 3:
      (void)server::ParsePass(body, n);
      break;
    case 4:
      if (auto c = server::ParseCallRob(body, n)) {
        if (c->move < 0 || c->move > 3) std::abort();
      }
      break;
    case 5:
      if (auto g = server::ParseGameMessage(body, n)) {
        // The data must be all of the body but 20 bytes: with n = 25, exactly 5.
        if (g->data.size() + 20 != n) std::abort();
      }
      break;
    case 6:
      (void)server::ParseSeatPart(body, n);
      break;
    case 7:
      if (auto c = server::ParseChat(body, n)) {
        if (c->text.size() > 80) std::abort();
        for (uint8_t b : c->text)
          if (b == 0) std::abort();
        const std::string relayed = server::RelayedChatText(c->text.data(), c->text.size());
        for (char ch : relayed)
          if (ch == '<' || ch == '#') std::abort();
        // The push body has one fixed size, however short the relayed text is.
        if (server::ChatPushBody(1, relayed).size() != server::kChatPushBytes) std::abort();
      }
      break;
    case 8:
      if (auto c = server::ParseCall(body, n)) {
        if (c->called <= 0) std::abort();
      }
      break;
    case 9:
      if (auto a = server::ParseCardViewAnswer(body, n)) {
        if (a->asker <= 0 || (a->allow != 0 && a->allow != 1)) std::abort();
      }
      break;
    case 10:
      (void)server::ParseSection(body, n);
      break;
    case 11:
      if (auto m = server::ParseSafeBoxMove(body, n)) {
        if (m->amount <= 0) std::abort();
      }
      break;
    case 12:
      (void)server::ParseSafeBoxQuery(body, n);
      (void)server::ParseWelfareInfo(body, n);
      break;
    // Remainders 13 and 14 both land here: a first byte of 28 gives 28 % 15 = 13 and so picks the
    // welfare claim.
    default:
      if (auto w = server::ParseWelfareClaim(body, n)) {
        if (w->kind != 0 && w->kind != 1) std::abort();
      }
      break;
  }
  return 0;
}
