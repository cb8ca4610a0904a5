// The words of a request or push body, and the bodies a client sends most: for the server's
// tests and for the clients of its benchmark.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "net/game_ids.h"
#include "net/game_records.h"
#include "net/nbx_message.h"
#include "table/landlord_game_data.h"

namespace servertest {

using namespace nbx::ids;
namespace rec = nbx::rec;

// The room number the tests' servers serve.
constexpr int kRoom = 1025;

// Word i of a body; INT32_MIN when the body is too short to hold it.
inline int32_t W(const std::vector<uint8_t>& b, size_t i) {
  return i * 4 + 4 <= b.size() ? static_cast<int32_t>(NbxLoad32(b.data() + 4 * i)) : INT32_MIN;
}

// The first word of card record i in the game-data block (a chair view, the table state reply).
inline size_t CardRecordWord(size_t i) {
  return (offsetof(LandlordGameData, table.cards) + sizeof(CardRecord) * i) / 4;
}
// Word w of section record i of the sections push.
inline size_t SectionWord(size_t i, size_t w) {
  return nbx::rec::sections::kRecordsByte / 4 + nbx::rec::sections::kRecordWords * i + w;
}
// Word w of the i-th player record after the table-change head.
inline size_t PlayerWord(size_t i, size_t w) {
  return (nbx::rec::tableChanged::kHeadBytes + nbx::rec::user::kBytes * i) / 4 + w;
}

// A zeroed body of `bytes` with the given words set.
inline std::vector<uint8_t> Body(size_t bytes,
                                 std::initializer_list<std::pair<size_t, int32_t>> set) {
  std::vector<uint8_t> b(bytes, 0);
  for (auto [i, v] : set) NbxStore32(b.data() + 4 * i, static_cast<uint32_t>(v));
  return b;
}

// The entry request of a player: user, room, table and chair.
inline std::vector<uint8_t> EnterBody(int32_t user, int32_t chair, int32_t table = 0) {
  return Body(108, {{0, user}, {3, kRoom}, {4, table}, {5, chair}});
}

// A play body: the cards, the claimed type and the four substitution words as a client sends.
inline std::vector<uint8_t> ThrowBody(const std::vector<int32_t>& cards, int32_t type = 0,
                                      std::array<int32_t, 4> razz = {}) {
  std::vector<uint8_t> b(64 + 4 * cards.size(), 0);
  for (size_t i = 0; i < 4; ++i) NbxStore32(b.data() + 32 + 4 * i, static_cast<uint32_t>(razz[i]));
  NbxStore32(b.data() + 48, static_cast<uint32_t>(type));
  NbxStore32(b.data() + 60, static_cast<uint32_t>(cards.size()));
  for (size_t i = 0; i < cards.size(); ++i)
    NbxStore32(b.data() + 64 + 4 * i, static_cast<uint32_t>(cards[i]));
  return b;
}

}  // namespace servertest
