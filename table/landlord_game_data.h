// LandlordGameData: the 3412-byte game-data block of a landlord table (853 little-endian 32-bit
// words). The server builds it for each viewer and the client keeps a copy of the same layout,
// so the layout below is a wire format; every offset is pinned by a static_assert.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "table/card_types.h"

static_assert(std::endian::native == std::endian::little,
              "the game-data block is used as a little-endian byte image");

// Card states in the card records.
constexpr int32_t kCardNotDealt = 0;
constexpr int32_t kCardInHand = 1;
constexpr int32_t kCardOnTable = 2;
constexpr int32_t kCardPlayedBefore = 3;

// One card of the deck as the table tracks it.
struct CardRecord {
  int32_t card;      // CardIndex; -1 when hidden from the viewer
  int32_t value;     // GetCardValue
  int32_t suit;      // GetCardSuit
  int32_t face;      // GetCardFace
  int32_t state;     // kCardNotDealt .. kCardPlayedBefore
  int32_t owner;     // chair, -1 before the deal
  int32_t order;     // shuffle position before the deal, 0 once dealt, index inside its play
  int32_t playWord;  // cards in the play that took it; in a view, the owner's cards in hand
};
static_assert(sizeof(CardRecord) == 32);

// The per-chair record (12 words).
struct ChairRecord {
  int32_t word0;         // 25 after a full table reset
  int32_t throwWait;     // seconds a turn may last
  int32_t thinkSeconds;  // thinking time used so far
  int32_t cardsLeft;     // filled in a chair view
  int32_t autoPlays;     // plays made in automatic play
  int32_t bombs;         // bombs played by the chair
  int32_t plays;         // plays made by the chair
  int32_t viewValue;     // the table's chair view value, only in that chair's own view
  int32_t reserved[4];
};
static_assert(sizeof(ChairRecord) == 48);

// Words 0-47.
struct GameHeader {
  char gameId[32];
  int32_t handNumber;
  int32_t baseDeposit;
  int32_t baseScore;
  int32_t allDepositGame;
  int32_t all4000;
  int32_t banker;
  int32_t currentChair;
  int32_t status;
  int32_t throwWait;
  int32_t const90;
  int32_t const3;
  int32_t cardsPerHand;
  int32_t cards[20];
  int32_t bid;
  int32_t bottom[3];
  int32_t turnSeconds;
  int32_t word45;
  int32_t razzWord;
  int32_t crazyMode;
};
static_assert(sizeof(GameHeader) == 192);

// Words 48-812 (table word i is game-data word 48 + i).
struct TableState {
  int32_t lastChair;        // chair of the standing play, -1 when the round is open
  CardTypeRecord lastPlay;  // zero when the round is open
  int32_t dealPosition;
  int32_t level;  // the level given to the rank mapper
  int32_t chairStatus[8];
  CardRecord cards[54];
  int32_t counter511;
  int32_t bombs;
  int32_t history[8][30];
  int32_t totals[8];
  int32_t razzPacked;
  int32_t prevRazzPacked;
  int32_t prevRazzChair;
  int32_t prevRazzType;
};

struct LandlordGameData {
  GameHeader header;
  TableState table;
  ChairRecord chairs[3];
  int32_t tail[4];
};

static_assert(sizeof(LandlordGameData) == 3412);
// Header words.
static_assert(offsetof(LandlordGameData, header.gameId) == 4 * 0);
static_assert(offsetof(LandlordGameData, header.handNumber) == 4 * 8);
static_assert(offsetof(LandlordGameData, header.baseDeposit) == 4 * 9);
static_assert(offsetof(LandlordGameData, header.baseScore) == 4 * 10);
static_assert(offsetof(LandlordGameData, header.allDepositGame) == 4 * 11);
static_assert(offsetof(LandlordGameData, header.all4000) == 4 * 12);
static_assert(offsetof(LandlordGameData, header.banker) == 4 * 13);
static_assert(offsetof(LandlordGameData, header.currentChair) == 4 * 14);
static_assert(offsetof(LandlordGameData, header.status) == 4 * 15);
static_assert(offsetof(LandlordGameData, header.throwWait) == 4 * 16);
static_assert(offsetof(LandlordGameData, header.const90) == 4 * 17);
static_assert(offsetof(LandlordGameData, header.const3) == 4 * 18);
static_assert(offsetof(LandlordGameData, header.cardsPerHand) == 4 * 19);
static_assert(offsetof(LandlordGameData, header.cards) == 4 * 20);
static_assert(offsetof(LandlordGameData, header.bid) == 4 * 40);
static_assert(offsetof(LandlordGameData, header.bottom) == 4 * 41);
static_assert(offsetof(LandlordGameData, header.turnSeconds) == 4 * 44);
static_assert(offsetof(LandlordGameData, header.word45) == 4 * 45);
static_assert(offsetof(LandlordGameData, header.razzWord) == 4 * 46);
static_assert(offsetof(LandlordGameData, header.crazyMode) == 4 * 47);
// Table part.
static_assert(offsetof(LandlordGameData, table.lastChair) == 4 * 48);
static_assert(offsetof(LandlordGameData, table.lastPlay) == 4 * 49);
static_assert(offsetof(LandlordGameData, table.dealPosition) == 4 * 117);
static_assert(offsetof(LandlordGameData, table.level) == 4 * 118);
static_assert(offsetof(LandlordGameData, table.chairStatus) == 4 * 119);
static_assert(offsetof(LandlordGameData, table.cards) == 4 * 127);
static_assert(offsetof(LandlordGameData, table.counter511) == 4 * 559);
static_assert(offsetof(LandlordGameData, table.bombs) == 4 * 560);
static_assert(offsetof(LandlordGameData, table.history) == 4 * 561);
static_assert(offsetof(LandlordGameData, table.totals) == 4 * 801);
static_assert(offsetof(LandlordGameData, table.razzPacked) == 4 * 809);
static_assert(offsetof(LandlordGameData, table.prevRazzPacked) == 4 * 810);
static_assert(offsetof(LandlordGameData, table.prevRazzChair) == 4 * 811);
static_assert(offsetof(LandlordGameData, table.prevRazzType) == 4 * 812);
// Chair records and the tail.
static_assert(offsetof(LandlordGameData, chairs) == 4 * 813);
static_assert(offsetof(LandlordGameData, tail) == 4 * 849);

constexpr int kGameDataBytes = static_cast<int>(sizeof(LandlordGameData));
constexpr int kGameHeaderBytes = static_cast<int>(sizeof(GameHeader));
