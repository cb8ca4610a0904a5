// Every table request body parser of the server on arbitrary bytes: the first byte picks the
// parser, the rest is the body. Parsers must refuse or accept without reading past the body, and
// what they accept must hold the bounds they promise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "server/game_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* body = data + 1;
  const size_t n = size - 1;
  switch (data[0] % 6) {
    case 0:
      (void)server::ParseEnter(body, n);
      break;
    case 1:
      if (auto b = server::ParseBid(body, n)) {
        if (b->giveUp != 0 && b->giveUp != 1) std::abort();
        if (!b->giveUp && (b->points < 1 || b->points > 3)) std::abort();
      }
      break;
    case 2:
      if (auto t = server::ParseThrow(body, n)) {
        if (t->count < 1 || t->count > 20) std::abort();
        bool seen[54] = {};
        for (int i = 0; i < t->count; ++i) {
          const int32_t c = t->cards[static_cast<size_t>(i)];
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
    default:
      if (auto g = server::ParseGameMessage(body, n)) {
        if (g->data.size() + 20 != n) std::abort();
      }
      break;
  }
  return 0;
}
