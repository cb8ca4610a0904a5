// Word records the table model fills for its caller: the hand result, the per-user result rows
// with their header, and the user list record that robots are shown in. Each is a fixed array of
// little-endian 32-bit words; the word positions below are the record layouts.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

// Sizes in bytes of the hand result of each table layer.
constexpr int kGenericHandResultBytes = 432;
constexpr int kCardHandResultBytes = 456;
constexpr int kLandlordHandResultBytes = 820;

// Word positions of the hand result.
namespace hr {
constexpr int kKind = 0;
constexpr int kFlag = 1;
constexpr int kChairs = 2;
constexpr int kHandNumber = 3;
constexpr int kBanker = 4;
constexpr int kGroups = 5;  // 8 words
constexpr int kWinnerSide = 13;
constexpr int kUnits = 14;  // 8 words
constexpr int kBaseScore = 22;
constexpr int kBaseDeposit = 23;
constexpr int kScoresBefore = 24;    // 8 words
constexpr int kDepositsBefore = 32;  // 8 words
constexpr int kScoreChanges = 40;    // 8 words
constexpr int kDepositChanges = 48;  // 8 words
constexpr int kFees = 56;            // 8 words
constexpr int kLevels = 64;          // 8 words
constexpr int kLevelNames = 72;      // 8 x 16 bytes
constexpr int kNextBaseDeposit = 104;
constexpr int kEmptyMask = 105;
// Landlord words.
constexpr int kHands = 108;  // 3 x 20 slots
constexpr int kHandCounts = 168;
constexpr int kBottom = 171;
constexpr int kNextBaseScore = 174;
constexpr int kBombs = 175;
constexpr int kSpring = 176;
constexpr int kCopiedArea = 177;  // 24 words
constexpr int kCancelled = 201;
constexpr int kCancelWinner = 202;
constexpr int kSettleFlags = 203;
constexpr int kCrazyMode = 204;
constexpr int kWords = 205;
}  // namespace hr

// A hand result large enough for every table layer; a layer uses the first
// GetHandResultSize() bytes.
struct HandResult {
  std::array<int32_t, hr::kWords> w = {};
  int32_t& operator[](int i) { return w[i]; }
  int32_t operator[](int i) const { return w[i]; }
  int32_t* at(int i) { return w.data() + i; }
  const int32_t* at(int i) const { return w.data() + i; }
  void Clear() { w.fill(0); }
  // The 16-byte level name slot of a chair.
  char* LevelName(int chair) {
    return reinterpret_cast<char*>(w.data() + hr::kLevelNames + 4 * chair);
  }
  const char* LevelName(int chair) const {
    return reinterpret_cast<const char*>(w.data() + hr::kLevelNames + 4 * chair);
  }
};

// A user result row (29 words) and its word positions.
namespace rr {
constexpr int kUserId = 0;
constexpr int kRoomId = 1;
constexpr int kTable = 2;
constexpr int kChair = 3;
constexpr int kTag = 4;
constexpr int kBaseScore = 5;
constexpr int kBaseDeposit = 6;
constexpr int kScoreBefore = 7;
constexpr int kDepositBefore = 8;
constexpr int kMinutes = 9;
constexpr int kSeconds = 10;
constexpr int kOne = 11;
constexpr int kWin = 13;
constexpr int kLoss = 14;
constexpr int kDraw = 15;
constexpr int kScoreChange = 16;
constexpr int kDepositChange = 17;
constexpr int kLevel = 18;
constexpr int kLevelName = 19;  // 4 words
constexpr int kFee = 23;
constexpr int kWords = 29;
}  // namespace rr

struct ResultRow {
  std::array<int32_t, rr::kWords> w = {};
  int32_t& operator[](int i) { return w[i]; }
  int32_t operator[](int i) const { return w[i]; }
  char* LevelName() { return reinterpret_cast<char*>(w.data() + rr::kLevelName); }
  const char* LevelName() const { return reinterpret_cast<const char*>(w.data() + rr::kLevelName); }
};

// Header of a set of result rows (7 words).
namespace rh {
constexpr int kCount = 0;
constexpr int kRoomId = 1;
constexpr int kTag = 2;
constexpr int kFlags = 4;
constexpr int kResetTick = 6;
constexpr int kWords = 7;
constexpr int32_t kDepositMark = 0x1;
constexpr int32_t kBigWin = 0x2;
constexpr int32_t kLeaver = 0x100;
constexpr int32_t kRowFlag = 0x200;
}  // namespace rh

struct ResultRowHeader {
  std::array<int32_t, rh::kWords> w = {};
  int32_t& operator[](int i) { return w[i]; }
  int32_t operator[](int i) const { return w[i]; }
};

// The settlement of one leaving chair (the words that SettleLeavingChair fills).
namespace lv {
constexpr int kUserId = 0;
constexpr int kChair = 1;
constexpr int kHandNumber = 2;
constexpr int kUnits = 3;
constexpr int kBaseScore = 4;
constexpr int kBaseDeposit = 5;
constexpr int kScore = 6;
constexpr int kDeposit = 7;
constexpr int kScoreChange = 8;
constexpr int kDepositChange = 9;
constexpr int kFee = 10;
constexpr int kLevel = 11;
constexpr int kLevelName = 12;  // 4 words
}  // namespace lv

// The user list record sent to a viewer: word 2 the entry count n, words 3.. a presence flag
// per entry, from word 16 n entries of 34 words. At most 8 entries.
namespace ul {
constexpr int kCount = 2;
constexpr int kPresent = 3;
constexpr int kEntries = 16;
constexpr int kEntryWords = 34;
constexpr int kMaxEntries = 8;
constexpr int kWords = kEntries + kEntryWords * kMaxEntries;
// Entry words.
constexpr int kMark = 1;
constexpr int kChair = 4;
constexpr int kAttr5 = 5;
constexpr int kAttr6 = 6;
constexpr int kAttr7 = 7;
constexpr int kAttr8 = 8;
constexpr int kName = 9;  // 8 words
}  // namespace ul

struct UserListRecord {
  std::array<int32_t, ul::kWords> w = {};
  int Count() const {
    int n = w[ul::kCount];
    return n < 0 ? 0 : (n > ul::kMaxEntries ? ul::kMaxEntries : n);
  }
  int32_t* Entry(int i) { return w.data() + ul::kEntries + ul::kEntryWords * i; }
  const int32_t* Entry(int i) const { return w.data() + ul::kEntries + ul::kEntryWords * i; }
  bool Present(int i) const { return w[ul::kPresent + i] != 0; }
};

// Words in the chair list of BuildChairList: 5 header words, then 13 per chair.
constexpr int kChairListWords = 5 + 13 * 8;
