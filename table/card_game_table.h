// CardGameTable: the card layer of the table model, between GameTable and LandlordTable. It adds
// the card settings (cards, packs, hand size), the bid settings and the bid list, the per-chair
// value counts, the bottom cards, the card function table, and the card rules. The rules are a
// rules object bound to this table (Rules()): it reads the table's card total, packs, level,
// options and wildcard state, so the rules always judge with the table's own facts.
#pragma once

#include <array>
#include <cstdint>

#include "table/card_functions.h"
#include "table/card_rules.h"
#include "table/card_types.h"
#include "table/game_table.h"
#include "table/landlord_game_data.h"
#include "table/table_requests.h"

// The 27 constructor arguments: the GameTable ones, the card settings, the bid settings and the
// six card functions. The defaults are the landlord table's.
struct CardTableSetup {
  int32_t roomId = -1;
  int32_t tableNumber = -1;
  int32_t levelKind = 1;
  int32_t chairs = 3;
  int32_t options = kOptAuctionEndsWhenAllSpoke;
  int32_t extra = 0;
  int32_t extra2 = 3;
  int32_t totalCards = 54;
  int32_t packs = 1;
  int32_t maxHandCards = 20;
  std::array<int32_t, 4> cardSettings = {0, 16, 13, 0};
  const int32_t* valueTable = nullptr;  // 16 ints, copied when given
  std::array<int32_t, 3> bidSettings = {30, 4, 2};
  int32_t topBid = 3;
  int32_t robbingBound = 0;
  int32_t baseBid = 1;
  CardFunctionGlobals functions = {DefaultCardValue, DefaultCardSuit, DefaultCardFace,
                                   DefaultCardScore, DefaultCardRank, LandlordRankMap};

  // The landlord table's arguments (room and table -1, 3 chairs, 54 cards).
  static CardTableSetup Landlord() { return CardTableSetup{}; }
  // The generic card view's arguments: 8 chairs, 216 cards in 4 packs, hands of 64.
  static CardTableSetup GenericView();
};

// One entry of the bid list (seven ints; the auction uses the first three).
struct BidEntry {
  int32_t chair = 0;
  int32_t gaveUp = 0;
  int32_t points = 0;
  int32_t unused[4] = {};
};

constexpr int kMaxBids = 32;
constexpr int kValueCountSlots = 16;

class CardGameTable : public GameTable {
 public:
  explicit CardGameTable(const CardTableSetup& setup);
  ~CardGameTable() override;

  // --- the card rules, bound to this table
  virtual cards::CardRules& Rules() { return rules_; }
  virtual const cards::CardRules& Rules() const { return rules_; }

  // --- operations added by this layer
  virtual int IsInCodeRanges(int32_t code) const;
  virtual void BuildHeader(int32_t* out, size_t size);
  virtual int DealOneCard(int chair);
  virtual int TransferCard(int fromChair, int toChair, int card);
  virtual void CardStub1() {}
  virtual int CardStub2() { return 0; }
  virtual int SetCardOwner(int card, int owner, int state);
  virtual void MarkChairPlayed(int chair);
  virtual void MarkAllPlayed();
  virtual int HighestCard(int chair);
  virtual CardRecord* FindCardRecord(int card);
  virtual int CollectHand(int chair, int32_t* out);
  virtual int CardsInChairHand(int chair, const int32_t* cards, int n);
  virtual int CheckPass(const PassRequest& request);
  virtual int CheckThrow(ThrowRequest& request);
  virtual int ApplyThrow(const ThrowRequest& request);
  virtual int UseThinkTime(int chair);
  virtual void CountBombPlay(const ThrowRequest& request);
  virtual void CardStub3() {}
  virtual int32_t OnPass(const PassRequest& request);
  virtual int AfterThrow(PlayResult& result);
  virtual int AfterPass(PlayResult& result);
  virtual void SetLevel(int32_t level);
  virtual int32_t GetLevel() const { return 0; }
  virtual int CountValidCards(const int32_t* cards, int n) const;
  virtual int ChairCardTotal(int chair) const;
  virtual int ChairAfterNext(int chair) const;
  virtual int OnBid(const BidRequest& request, int* finished);
  virtual int OnBankerSet();
  virtual int CardHook() { return 1; }
  virtual int CountValues(const int32_t* cards, int n, int32_t* counts, int countsLen,
                          int& wild) const;
  virtual int IsRazzCard(int) const { return 0; }
  virtual int ChairFilter(int) const { return 0; }
  // Readings and comparisons (through the bound rules object).
  virtual int GetCardTypes(int chair, const int32_t* cards, int n, CardTypeList& list, int mask);
  static int CanBeat(const CardTypeRecord& previous, const CardTypeRecord& candidate);

  // --- GameTable operations replaced here
  int Reset(int full) override;
  int GetTableInfoSize() const override { return 1096; }
  void BuildChairView(int32_t* out, size_t size, int chair, int lookerOn) override;
  void BuildDealData(int32_t* out, size_t size, int chair, int lookerOn) override;
  int GetHandResultSize() const override { return kCardHandResultBytes; }
  int RandomChair() override;
  int RandomChairFor(int32_t a, int32_t b) override;
  void MarkPlaying() override;
  int32_t TouchStatus() override;

  // --- accessors
  int32_t TotalCards() const { return totalCards_; }
  int32_t Packs() const { return packs_; }
  int32_t MaxHandCards() const { return maxHandCards_; }
  int32_t TopBid() const { return topBid_; }
  int32_t RobbingBound() const { return robbingBound_; }
  int32_t BaseBid() const { return baseBid_; }
  int32_t RunningBid() const { return runningBid_; }
  void SetRunningBid(int32_t v) { runningBid_ = v; }
  int BidCount() const { return bidCount_; }
  const BidEntry& Bid(int i) const { return bids_[i]; }
  int32_t ValueCount(int chair, int value) const;
  const int32_t* ValueCounts(int chair) const;
  int32_t BottomCard(int i) const { return bottom_[i]; }

 protected:
  // The rules object of this layer, reading the table's facts.
  class BoundRules : public cards::CardRules {
   public:
    explicit BoundRules(const CardGameTable& t)
        : cards::CardRules(cards::CardRules::GenericState()), t_(t) {}
    int TotalCards() const override { return t_.totalCards_; }
    int Packs() const override { return t_.packs_; }
    int GetLevel() const override { return t_.GetLevel(); }
    int TableOptions() const override { return t_.options_; }
    int ChairFilter(int index) const override { return t_.ChairFilter(index); }

   private:
    const CardGameTable& t_;
  };
  friend class BoundRules;

  // The bid list scan shared by both auction forms; sets the landlord and running bid.
  void AppendBidAndDecide(int chair, int gaveUp, int points, int* finished);
  // Whether a chair index fits the per-chair arrays.
  bool CardChairOk(int chair) const { return chair >= 0 && chair < chairs_; }
  void TakeValue(int chair, int card, int delta);

  int32_t totalCards_;
  int32_t packs_;
  int32_t maxHandCards_;
  std::array<int32_t, 4> cardSettings_;
  std::array<int32_t, kValueCountSlots> valueTable_ = {};
  std::array<int32_t, 3> bidSettings_;
  int32_t topBid_;
  int32_t robbingBound_;
  int32_t baseBid_;
  int32_t bidCount_ = 0;
  std::array<BidEntry, kMaxBids> bids_ = {};
  int32_t runningBid_ = 0;
  std::array<std::array<int32_t, kValueCountSlots>, kMaxChairs> valueCounts_ = {};
  std::array<int32_t, 32> bottom_ = {};
  int32_t extra2_;

 private:
  BoundRules rules_;
};
