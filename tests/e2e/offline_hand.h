// A hand played offline on a fixed deck with the shared automatic-play rules, to hold a
// journalled hand against: chair 0 (the person at the client, who touches nothing) gives up its
// bid and plays as the time-out rule says; chairs 1 and 2 are robots. The moves come out as the
// server journals them, so a hand the programs played can be compared move by move.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "table/autoplay.h"
#include "table/card_types.h"

namespace e2etest {

struct OfflineMove {
  int chair = -1;
  std::string note;  // the journal's note of the move: "bid: ...", "landlord: bid N", "play: ..."
  bool operator==(const OfflineMove&) const = default;
};

inline void PrintTo(const OfflineMove& m, std::ostream* os) {
  *os << "chair " << m.chair << ": " << m.note;
}

// The chair after c: turns go from a chair to the one on its right, chair c - 1.
constexpr int NextChair(int c) { return (c + 2) % 3; }

// The reading of exactly these cards: the first type bit, in the order of the bits, under which
// the search (runs from the longest down) finds a combination that uses every card. False when
// no type reads them.
inline bool ReadWhole(const std::vector<int32_t>& cards, CardTypeRecord* out) {
  const CardTypeRecord lead{};
  for (int bit = 0; bit < 31; ++bit) {
    const int32_t type = int32_t{1} << bit;
    if ((kLandlordTypesMask & type) == 0) continue;
    CardTypeRecord r{};
    if (autoplay::FindTypeInMaskLongFirst(cards.data(), static_cast<int>(cards.size()), lead, &r,
                                          type) &&
        r.cardCount == static_cast<int32_t>(cards.size())) {
      *out = r;
      return true;
    }
  }
  return false;
}

// The cards of a "play: type T, cards a b c" note, sorted.
inline std::vector<int32_t> NoteCards(const std::string& note) {
  std::vector<int32_t> out;
  const size_t at = note.find("cards");
  if (at == std::string::npos) return out;
  size_t i = at + 5;
  while (i < note.size()) {
    while (i < note.size() && note[i] == ' ') ++i;
    size_t j = i;
    while (j < note.size() && note[j] >= '0' && note[j] <= '9') ++j;
    if (j == i) break;
    out.push_back(std::stoi(note.substr(i, j - i)));
    i = j;
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The hand from the deal to its end: the auction from firstBidder (a bid of 3 ends it, else the
// highest of three bids wins), then the plays from the landlord. Plays are written as
// "play: cards ..." with the cards sorted (the journal's type and card order are the server's
// reading, compared apart); passes as "pass". Empty when everybody gave up (a redeal).
inline std::vector<OfflineMove> PlayOffline(const std::array<int32_t, 54>& deck, int firstBidder) {
  std::array<std::vector<int32_t>, 3> hands;
  for (int r = 0; r < 17; ++r)
    for (int c = 0; c < 3; ++c) hands[c].push_back(deck[3 * r + c]);
  std::vector<OfflineMove> moves;
  int running = 0, landlord = -1;
  for (int i = 0, c = firstBidder; i < 3; ++i, c = NextChair(c)) {
    const int points =
        c == 0 ? 0
               : autoplay::RobotBid(hands[c].data(), static_cast<int>(hands[c].size()), running);
    if (points > running) {
      running = points;
      landlord = c;
    }
    if (points == 3 || i == 2) break;
    std::string note = "bid: give-up, points ";
    note.append(points == 0 ? "1 " : "0 ").append(std::to_string(points));
    moves.push_back({c, note});
  }
  if (landlord < 0) return {};
  moves.push_back({landlord, std::string("landlord: bid ").append(std::to_string(running))});
  for (int i = 51; i < 54; ++i) hands[landlord].push_back(deck[i]);

  CardTypeRecord last{};
  int lastChair = -1, passes = 0;
  // A hand has at most 54 plays and passes between two plays; the bound only stops a fault.
  for (int turnNo = 0, c = landlord; turnNo < 200; ++turnNo, c = NextChair(c)) {
    autoplay::Turn turn;
    turn.hand = hands[c].data();
    turn.handCount = static_cast<int>(hands[c].size());
    turn.lastChair = lastChair;
    if (lastChair >= 0) turn.last = last;
    turn.ownChair = c;
    turn.landlord = landlord;
    int32_t out[20];
    const int k = c == 0 ? autoplay::TimeOutPlay(turn, out) : autoplay::RobotPlay(turn, out);
    if (k == 0) {
      moves.push_back({c, "pass"});
      if (++passes == 2) {
        lastChair = -1;
        passes = 0;
      }
      continue;
    }
    std::vector<int32_t> played(out, out + k);
    std::sort(played.begin(), played.end());
    std::string note = "play: cards";
    for (int32_t card : played) note.append(" ").append(std::to_string(card));
    moves.push_back({c, note});
    for (int32_t card : played) hands[c].erase(std::find(hands[c].begin(), hands[c].end(), card));
    if (hands[c].empty()) break;
    if (!ReadWhole(played, &last)) break;  // an unreadable play: the comparison shows it
    lastChair = c;
    passes = 0;
  }
  return moves;
}

}  // namespace e2etest
