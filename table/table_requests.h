// Request and result records of the table's play operations: 32-bit word records whose word
// positions are the layouts the caller fills from the players' requests.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "table/card_types.h"

// A play: word 3 the chair, words 8-11 the wildcard substitution the player chose, words 12-79
// the play as a CardTypeRecord (12 type, 13 beats-mask, 14 strength, 15 card count, 16-79 cards).
struct ThrowRequest {
  static constexpr int kChair = 3;
  static constexpr int kRazz = 8;
  static constexpr int kPlay = 12;
  static constexpr int kType = 12;
  static constexpr int kBeats = 13;
  static constexpr int kStrength = 14;
  static constexpr int kCount = 15;
  static constexpr int kCards = 16;
  static constexpr int kWords = 80;
  std::array<int32_t, kWords> w = {};

  ThrowRequest() { std::fill(w.begin() + kCards, w.end(), -1); }
  int32_t Chair() const { return w[kChair]; }
  const int32_t* Cards() const { return w.data() + kCards; }
  int32_t* Cards() { return w.data() + kCards; }
  CardTypeRecord Play() const {
    CardTypeRecord r;
    std::memcpy(&r, w.data() + kPlay, sizeof(r));
    return r;
  }
  void SetPlay(const CardTypeRecord& r) { std::memcpy(w.data() + kPlay, &r, sizeof(r)); }
};
static_assert(ThrowRequest::kPlay + sizeof(CardTypeRecord) / 4 == ThrowRequest::kWords);

// A pass: word 2 the passing chair.
struct PassRequest {
  static constexpr int kChair = 2;
  std::array<int32_t, 4> w = {};
};

// A bid: word 3 the chair, word 4 the give-up flag, word 5 the points.
struct BidRequest {
  static constexpr int kChair = 3;
  static constexpr int kGiveUp = 4;
  static constexpr int kPoints = 5;
  std::array<int32_t, 6> w = {};
};

// The result words of the play operations: 3 the chair, 4 the next chair, 5 the hand-over or
// new-round word, 6 the chair that won the round.
struct PlayResult {
  static constexpr int kChair = 3;
  static constexpr int kNext = 4;
  static constexpr int kWord5 = 5;
  static constexpr int kRoundWinner = 6;
  std::array<int32_t, 8> w = {};
};
