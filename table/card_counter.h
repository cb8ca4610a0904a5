// CardCounterModel: one seat's memory of a landlord hand (what it holds, what the other seats
// may still hold, the bottom cards, what each seat played and each seat's last play type) in
// 4-bit counters per rank, and ClassifyPlay, which reads a set of ranks as a landlord card type.
#pragma once

#include <cstdint>

// 15 four-bit counters in one word: counter r at bits 4r..4r+3 (r 0-14).
using RankCounters = uint64_t;

constexpr int kCounterRanks = 15;

// The counter rank of a card: 3 -> 0 ... A -> 11, 2 -> 12, small joker 13, big joker 14.
int CounterRank(int card);
int GetRankCount(RankCounters counters, int rank);
// Raises or lowers one counter by reading its nibble, adding and writing it back (no
// wrap-around check, as the counters are 4 bits).
void AddRankCount(RankCounters& counters, int rank, int delta);

struct PlayClass {
  RankCounters counters = 0;
  int32_t type = 0;    // a CardTypeBits bit; 0 when the set is no card type
  int32_t length = 1;  // run length of a sequence type
  int32_t start = -1;  // first rank of the sequence or of the main group
};

PlayClass ClassifyPlay(RankCounters counters);

class CardCounterModel {
 public:
  static int PrevSeat(int s) { return (s + 2) % 3; }
  static int NextSeat(int s) { return (s + 1) % 3; }

  void Reset();
  void OnDeal(int ownSeat, const int32_t* cards, int n);
  void OnBid(int seat, int points);
  void OnLandlordSet(int landlord, int bid);
  void OnBottomCards(const int32_t* cards, int n);
  void OnPlay(int seat, const int32_t* cards, int n);

  RankCounters bottomHidden = 0;
  RankCounters bottomCards = 0;
  RankCounters ownHand = 0;
  RankCounters unseen = 0;
  RankCounters othersStart = 0;
  RankCounters lastPlay = 0;
  RankCounters playedBySeat[3] = {};
  int32_t cardsLeft[3] = {};
  int32_t ownSeat = 0;
  int32_t landlordSeat = 0;
  int32_t bid = 0;
  int32_t lastPlayer = 0;
  int32_t ownCards[20] = {};
  int32_t bottomWatch[3] = {};
  int32_t bottomList[3] = {};
  int32_t playedCards[3][20] = {};
  int32_t lastPlayTypes[3] = {};
};
