// LandlordTable: the three-player landlord layer of the table model (GameTable -> CardGameTable
// -> LandlordTable). It keeps the state of one hand (deal, auction, plays, the wildcard mode,
// the per-chair card memories), publishes it as the LandlordGameData block, and runs the hand:
// dealing and configured deals (deal.cpp), the auction (auction.cpp), scoring and settlement
// (scoring.cpp) and the play flow (play_flow.cpp).
//
// Rules-only objects (the client builds them on the stack to read and compare plays) never
// allocate the game-data block: it is made on the first operation that needs it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "table/card_counter.h"
#include "table/card_game_table.h"
#include "table/landlord_game_data.h"

// Bomb-like play types (they count as bombs of the hand).
constexpr int32_t kBombTypes = CT_BOMB | CT_ROCKET | CT_SOFT_BOMB | CT_RAZZ_BOMB;

class LandlordTable : public CardGameTable {
 public:
  static constexpr int kHistoryHands = 30;
  static constexpr int kChairs = 3;

  explicit LandlordTable(const CardTableSetup& setup = CardTableSetup::Landlord());
  ~LandlordTable() override;

  // The landlord rank scale and the landlord rank mapper.
  static int CardRank(int card) { return ::CardRank(card); }
  static int ValueToRank(int value) { return ::ValueToRank(value); }
  static int RankMap(int value, int level, int x) { return LandlordRankMap(value, level, x); }

  // Zeroes a block and sets its defaults; nothing for a null pointer.
  static void InitGameData(LandlordGameData* block);

  cards::CardRules& Rules() override { return landlordRules_; }
  const cards::CardRules& Rules() const override { return landlordRules_; }
  cards::LandlordRules& LandlordRulesObject() { return landlordRules_; }

  // --- state and records
  int Reset(int full) override;
  void ResetRound() override;
  int GetGameDataSize() const override { return kGameDataBytes; }
  int GetHeaderSize() const override { return kGameHeaderBytes; }
  int GetHandResultSize() const override { return kLandlordHandResultBytes; }
  void AllocGameData();
  LandlordGameData* GetGameData();
  TableState* GetTableData();
  ChairRecord* GetChairRecord(int chair);
  bool HasGameData() const { return gameData_ != nullptr; }
  void BuildHeader(int32_t* out, size_t size) override;
  void BuildChairView(int32_t* out, size_t size, int chair, int lookerOn) override;
  void BuildDealData(int32_t* out, size_t size, int chair, int lookerOn) override;
  int BuildTableInfo(int32_t* out, size_t size) override;
  void BuildHandResult(HandResult& out, int reason, int winner);
  void PrepareStartHook() override { AllocGameData(); }
  void MarkPlaying() override;
  int32_t GetLevel() const override;
  void SetLevel(int32_t level) override;
  int IsRazzCard(int card) const override { return landlordRules_.IsRazzCard(card); }

  // --- dealing (deal.cpp)
  void ChooseBankerOrDeal() override { Deal(); }
  void Deal();
  int DealOneCard(int chair) override;
  int GetHandCards(int chair, int32_t* out, int n);
  int CollectHand(int chair, int32_t* out) override;
  int PickRazzValue();
  void MakeDeal(int32_t* deck, int n);
  int CheckDeck();
  void ReadMakeDealInfo(int32_t out[7]);

  // --- auction (auction.cpp)
  int ChooseBanker() override;
  int StartAuction() override;
  int OnBid(const BidRequest& request, int* finished) override;
  int OnLandlordSet();

  // --- scoring and money (scoring.cpp)
  int Settle(HandResult& result, int reason, int winner, int32_t* units) override;
  int ScaleUnits(HandResult& result, int reason, int32_t* scoreChanges,
                 int32_t* depositChanges) override;
  void LimitDepositChanges(const int32_t* deposits, int32_t* changes) override;
  void ApplyResult(HandResult& result, int reason) override;
  void CancelResult(HandResult& result, int reason) override;
  int CountBombsInHands() const;
  int32_t ScoreBetween(int a, int b, int32_t amount) override;
  int32_t DepositBetween(int chair, int32_t amount, int32_t* out) override;
  int32_t BaseDepositRule(const int32_t* deposits, int32_t tag) override;
  void NextBaseValues(HandResult& result, int reason, int winner) override;
  int32_t TakeDepositFee(const int32_t* deposits, int32_t* after, int32_t* fees) override;

  // --- play flow (play_flow.cpp)
  int IsTableRequestCode(int32_t code) const;
  int CheckThrow(ThrowRequest& request) override;
  int ApplyThrow(const ThrowRequest& request) override;
  int AfterThrow(PlayResult& result) override;
  int CheckPass(const PassRequest& request) override;
  int32_t OnPass(const PassRequest& request) override;
  int AfterPass(PlayResult& result) override;
  CardRecord* FindCardRecord(int card) override;
  int SetCardOwner(int card, int owner, int state) override;
  int TransferCard(int fromChair, int toChair, int card) override;
  void MarkChairPlayed(int chair) override;
  void MarkAllPlayed() override;
  int HighestCard(int chair) override;
  void CountBombPlay(const ThrowRequest& request) override;
  int UseThinkTime(int chair) override;

  // --- fields for the caller and the tests
  int32_t ThrowWait() const { return throwWait_; }
  int32_t CrazyMode() const { return crazyMode_; }
  int32_t RazzRank() const { return razzRank_; }
  void SetRazzRank(int32_t rank) { razzRank_ = rank; }
  int32_t RazzMode() const { return razzMode_; }
  void SetRazzMode(int32_t on) { razzMode_ = on; }
  int32_t CardMemorySwitch() const { return cardMemorySwitch_; }
  void SetCardMemorySwitch(int32_t on) { cardMemorySwitch_ = on; }
  int32_t RobotAuctionMode() const { return robotAuctionMode_; }
  void SetRobotAuctionMode(int32_t mode) { robotAuctionMode_ = mode; }
  const CardCounterModel& CardMemory(int chair) const { return memories_[chair]; }
  int32_t SettlementFlags() const { return settlementFlags_; }
  int32_t History(int chair, int i) const { return history_[chair][i]; }
  int32_t ChairTotal(int chair) const { return totals_[chair]; }
  const std::array<int32_t, 4>& RazzSubstitution() const { return razzSubstitution_; }
  const std::array<int32_t, 4>& PreviousRazzSubstitution() const { return prevRazzSubstitution_; }
  int32_t DealPosition() const { return gameData_ ? gameData_->table.dealPosition : 0; }
  // A fixed shuffle seed for every later deal (the local server's seeded rooms); 0 goes back to
  // the tick-count seed.
  void SetShuffleSeed(uint32_t seed) { shuffleSeed_ = seed; }
  // The deck order of the next deal only (54 card indices, each once); false when it is not a
  // whole deck, and nothing is kept.
  bool SetNextDeck(const int32_t* deck, int n);

 protected:
  class BoundLandlordRules : public cards::LandlordRules {
   public:
    explicit BoundLandlordRules(const LandlordTable& t)
        : cards::LandlordRules(cards::LandlordRules::LandlordState()), t_(t) {}
    int TotalCards() const override { return t_.totalCards_; }
    int Packs() const override { return t_.packs_; }
    int GetLevel() const override { return t_.GetLevel(); }
    int TableOptions() const override { return t_.options_; }
    int RazzMode() const override { return t_.razzMode_; }
    int RazzRank() const override { return t_.razzRank_; }

   private:
    const LandlordTable& t_;
  };
  friend class BoundLandlordRules;

  // The scale of ScoreBetween and DepositBetween: 2^(bombs + landlord + bombs in hands) x 3.
  int64_t BetweenScale(int chair) const;
  int32_t PackRazz(const std::array<int32_t, 4>& s) const;
  void FeedMemoriesPlay(int chair, const int32_t* cards, int n);
  // The configured-deal steps (deal.cpp).
  bool DealConfiguredRounds(int n, int32_t hands[3][17], int32_t counts[3][16],
                            const int32_t est[3][3], int32_t* pool, int poolSize,
                            const int32_t info[7]);

  std::unique_ptr<LandlordGameData> gameData_;
  std::array<std::array<int32_t, kHistoryHands>, kMaxChairs> history_ = {};
  std::array<int32_t, kMaxChairs> totals_ = {};
  int32_t throwWait_ = 25;
  int32_t crazyMode_ = 0;
  int32_t razzRank_ = 0;
  int32_t razzMode_ = 0;
  std::array<int32_t, 4> razzSubstitution_ = {};
  int32_t cardMemorySwitch_ = 0;
  int32_t robotAuctionMode_ = 0;
  CardCounterModel memories_[kChairs] = {};
  std::array<int32_t, 4> prevRazzSubstitution_ = {};
  // previous play's chair, current play's chair, previous play's type, current play's type
  std::array<int32_t, 4> razzPlays_ = {-1, -1, -1, -1};
  int32_t settlementFlags_ = 0;
  std::array<int32_t, 24> copiedArea_ = {};
  uint32_t shuffleSeed_ = 0;
  bool hasNextDeck_ = false;
  std::array<int32_t, 54> nextDeck_ = {};

 private:
  BoundLandlordRules landlordRules_;
};
