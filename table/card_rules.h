// The card rules of a table: value counting, the value-count searches and the card picker, the
// card-type recognisers and collectors, and the reading and comparison of plays.
//
// CardRules is the generic layer (any number of 54-card packs); LandlordRules the landlord game
// with its wildcard ("razz") mode. Both ask a few facts of the table they serve through virtual
// accessors (card total, packs, level, options word, razz mode and rank). By default these read
// the RulesState given to the constructor, so a rules object works on its own; a table that keeps
// the facts in its own fields binds them by deriving and overriding the accessors.
//
// Cards are passed as an array and its length; entries that are not valid card indices (-1 marks
// an empty place) are skipped. A value-count table has 16 ints indexed by card value (entry 0
// unused); searches read at most 16 entries whatever length they are given.
#pragma once

#include <cstdint>

#include "table/card_types.h"

namespace cards {

constexpr int kValueSlots = 16;

struct RulesState {
  int totalCards = 54;  // a card index c is valid when 0 <= c < totalCards
  int packs = 1;        // 54-card packs; bombs are searched up to 4 * packs cards
  int level = 0;        // the value that the rank mapper lifts (0: none)
  int options = 0;      // bit 0x1: count wildcards apart
  int razzMode = 0;     // nonzero: wildcard rules on (landlord only)
  int razzRank = 0;     // 1-13 on the landlord rank scale; 0 when there is no wildcard
};

class CardRules {
 public:
  explicit CardRules(const RulesState& state = GenericState());
  virtual ~CardRules() = default;

  // The generic card view's table: 216 cards in 4 packs, level 0.
  static RulesState GenericState();

  RulesState& State() { return state_; }
  const RulesState& State() const { return state_; }

  // Table facts.
  virtual int TotalCards() const { return state_.totalCards; }
  virtual int Packs() const { return state_.packs; }
  virtual int GetLevel() const { return state_.level; }
  virtual int TableOptions() const { return state_.options; }
  // 1 when the card is a wildcard; never in the generic layer.
  virtual int IsRazzCard(int card) const;
  // Which value-count entries SumChairCounts adds up; none in either layer.
  virtual int ChairFilter(int index) const;

  // Strength rank of a value at the table's level.
  int Rank(int value) const;

  // Number of entries c with 0 <= c < TotalCards().
  int CountValidCards(const int* cards, int n) const;
  // Counts the valid cards by value into counts (cleared by the caller, countsLen entries; values
  // that do not fit are not counted). With option 0x1 wildcards are counted apart into wild;
  // when every valid card is a wildcard they are all counted as plain cards and wild is 0.
  // Returns the number of valid cards.
  virtual int CountValues(const int* cards, int n, int* counts, int countsLen, int& wild) const;

  // The lowest-ranked value with need cards (wildcards filling in) whose rank, plus 10000 per
  // card beyond four, exceeds threshold; -1 when none. A value with no natural card is never
  // chosen.
  virtual int FindValue(const int* counts, int n, int need, int wild, int threshold) const;
  // The weakest (a, b) with needA cards of a and needB of b, strength 10000 * rank(a) + rank(b)
  // above threshold. 1 and a, b set, or 0 with both -1.
  virtual int FindValuePair(const int* counts, int n, int needA, int needB, int wild, int threshold,
                            int& a, int& b);
  // The highest-ranked value with need cards; -1 when none.
  virtual int FindHighestValue(const int* counts, int n, int need, int wild) const;
  // As FindHighestValue, then removes need cards of it (wildcards making up a shortfall).
  virtual int TakeHighestValue(int* counts, int n, int need, int& wild) const;
  // The lowest-ranked present value whose rank exceeds threshold; -1 when none.
  virtual int FindLowestValueAbove(const int* counts, int n, int threshold) const;
  // Sum of the entries other than skip that ChairFilter accepts.
  virtual int SumChairCounts(const int* counts, int n, int skip) const;
  // Moves up to count cards of the value (and of the suit unless suit is -1) from cards into the
  // first free (-1) places of out, natural cards first, then wildcards of any suit; the taken
  // entries of cards become -1 and, when all count were taken, the appended ones are sorted
  // ascending. Never writes past outLen. Returns 1 when count cards were taken, else 0.
  virtual int PickCardsOfValue(int* out, int outLen, int* cards, int nCards, int value, int count,
                               int suit) const;

  // ---- Recognisers: the record passed in is the threshold; on success the weakest combination
  // of the type above it is written and 1 returned; on failure 0 and the record is untouched.
  virtual int IsSingle(const int* cards, int n, CardTypeRecord& record);
  virtual int IsPair(const int* cards, int n, const int* counts, int countsLen, int wild,
                     CardTypeRecord& record);
  virtual int IsTriple(const int* cards, int n, const int* counts, int countsLen, int wild,
                       CardTypeRecord& record);
  virtual int IsBomb(const int* cards, int n, const int* counts, int countsLen, int wild,
                     CardTypeRecord& record, int size);
  virtual int IsType8000(const int* cards, int n, const int* counts, int countsLen, int wild,
                         CardTypeRecord& record, int size);
  virtual int IsTripleWithPair(const int* cards, int n, const int* counts, int countsLen, int wild,
                               CardTypeRecord& record);
  virtual int IsStraight(const int* cards, int n, const int* counts, int countsLen, int wild,
                         CardTypeRecord& record, int length);
  virtual int IsPairStraight(const int* cards, int n, const int* counts, int countsLen, int wild,
                             CardTypeRecord& record, int pairs);
  virtual int IsAirplane(const int* cards, int n, const int* counts, int countsLen, int wild,
                         CardTypeRecord& record, int triples);
  virtual int IsAirplaneWithPairs(const int* cards, int n, const int* counts, int countsLen,
                                  int wild, CardTypeRecord& record, int triples);
  virtual int IsStraightFlush(const int* cards, int n, const int* counts, int countsLen, int wild,
                              CardTypeRecord& record, int length);
  virtual int IsFourJokers(const int* cards, int n, const int* counts, int countsLen, int wild,
                           CardTypeRecord& record);

  // ---- Collectors: append one reading of the whole set to list (1) or nothing (0). valid is
  // CountValidCards (cards, n).
  virtual int AddSingleReadings(const int* cards, int n, int valid, CardTypeList& list);
  virtual int AddPairReadings(const int* cards, int n, int valid, CardTypeList& list);
  virtual int AddTripleReadings(const int* cards, int n, int valid, CardTypeList& list);
  virtual int AddBombReadings(const int* cards, int n, int valid, CardTypeList& list);
  virtual int AddType8000Readings(const int* cards, int n, int valid, CardTypeList& list);
  virtual int AddTripleWithPairReadings(const int* cards, int n, int valid, CardTypeList& list);
  virtual int AddStraightReadings(const int* cards, int n, int valid, CardTypeList& list);
  virtual int AddPairStraightReadings(const int* cards, int n, int valid, CardTypeList& list);
  virtual int AddAirplaneReadings(const int* cards, int n, int valid, CardTypeList& list);
  virtual int AddAirplaneWithPairsReadings(const int* cards, int n, int valid, CardTypeList& list);
  virtual int AddStraightFlushReadings(const int* cards, int n, int valid, CardTypeList& list);
  virtual int AddFourJokersReadings(const int* cards, int n, int valid, CardTypeList& list);

  // ---- Reading and comparing plays.
  // Appends every reading of the set whose type is in mask, in the table's fixed order, to a
  // list the caller cleared. 1 when the list then holds a reading. chair is not used.
  virtual int GetCardTypes(int chair, const int* cards, int n, CardTypeList& list, int mask);
  // 1 when previous's type is in candidate's beats-mask and the types differ or candidate is
  // stronger (unsigned).
  static int CanBeat(const CardTypeRecord& previous, const CardTypeRecord& candidate);
  // Chooses the reading that beats previous, each later reading having to beat the one chosen so
  // far; 1 and the list reduced to it, or 0 and the list unchanged.
  virtual int ChooseBeatingType(const CardTypeRecord& previous, CardTypeList& list);
  // Reduces the list to a reading that beats reading 0 when there is one; always 1.
  virtual int PickStrongestType(CardTypeList& list);

  // Strength rank without the level, used by the sequence types.
  static int SeqRank(int value);

 protected:
  // Side-record bookkeeping around one collector; nothing in the generic layer.
  struct SideSnapshot {
    RazzSideRecord record;
    int count;
  };
  virtual SideSnapshot SaveSide(int slot) const;
  virtual void PrepareSide(int slot);
  virtual void RestoreSide(int slot, const SideSnapshot& snapshot);
  virtual void FinishSide(int slot, const SideSnapshot& kept);
  // Called by ChooseBeatingType and PickStrongestType when reading `chosen` became reading 0.
  virtual void MoveSideToFront(int chosen);
  // ChooseBeatingType; with equalRuns a run of another card count than previous's is refused.
  int ChooseBeating(const CardTypeRecord& previous, CardTypeList& list, bool equalRuns);

  enum class Calls { kOnce, kRepeated };
  // The collector scheme: checks n and room, counts the values, clears the record at index count
  // (unless clear is false), runs the recogniser once or until it fails, then appends; with
  // needCount >= 0 the reading must hold that many cards.
  template <class Recognise>
  int Collect(const int* cards, int n, CardTypeList& list, Calls calls, bool clear, int needCount,
              Recognise&& recognise);

  // Builds a reading: the type words, then the cards group by group, taken from a private copy
  // of the given cards.
  class Builder {
   public:
    Builder(const CardRules& rules, const int* cards, int n, int type, int beatsMask, int strength,
            int cardCount);
    // Appends count cards of the value (of the suit unless -1); false on a short pick.
    bool Take(int value, int count, int suit = -1);
    const CardTypeRecord& record() const { return record_; }

   private:
    static constexpr int kCopyMax = 256;
    const CardRules& rules_;
    CardTypeRecord record_;
    int copy_[kCopyMax];
    int n_;
    bool ok_ = true;
  };

  // Runs `build` on a Builder and copies its record into out when every pick succeeded.
  template <class Build>
  int Emit(const int* cards, int n, CardTypeRecord& out, int type, int beatsMask, int strength,
           int cardCount, Build&& build) const;

  // While GetCardTypes runs, the value counts of its cards, which every collector would count
  // again: collectors called with the same cards take them from here.
  struct CountsCache {
    const int* cards = nullptr;
    int n = 0;
    int counts[kValueSlots] = {};
    int wild = 0;
    int valid = 0;
  };
  // The valid cards among the first n entries, from the cache when it holds these cards.
  int ValidOf(const int* cards, int n) const {
    return cache_.cards == cards && cache_.n == n && cards ? cache_.valid
                                                           : CountValidCards(cards, n);
  }
  class CountOnce {
   public:
    CountOnce(CardRules& rules, const int* cards, int n);
    ~CountOnce() { rules_.cache_.cards = nullptr; }
    CountOnce(const CountOnce&) = delete;
    CountOnce& operator=(const CountOnce&) = delete;

   private:
    CardRules& rules_;
  };
  CountsCache cache_;

  // Bomb-like groups shared by IsBomb and IsType8000.
  int FindGroup(const int* counts, int countsLen, int wild, int threshold, int size, int minSize,
                int maxSize, int& value, int& chosenSize) const;

 private:
  RulesState state_;
};

class LandlordRules : public CardRules {
 public:
  explicit LandlordRules(const RulesState& state = LandlordState());

  // The landlord table: one pack of 54 cards, level 1 (the 2 ranks 40), wildcards off.
  static RulesState LandlordState();

  virtual int RazzMode() const { return State().razzMode; }
  virtual int RazzRank() const { return State().razzRank; }

  // Cards of the razz rank, jokers never; the index is not reduced (one pack).
  int IsRazzCard(int card) const override;

  // Wildcard-aware pair search: jokers never form the main group; in wildcard mode the strongest
  // main value is kept and the attachment's rank does not count.
  int FindValuePair(const int* counts, int n, int needA, int needB, int wild, int threshold, int& a,
                    int& b) override;

  // Landlord recognisers (the others are the generic ones).
  int IsPair(const int* cards, int n, const int* counts, int countsLen, int wild,
             CardTypeRecord& record) override;
  int IsTriple(const int* cards, int n, const int* counts, int countsLen, int wild,
               CardTypeRecord& record) override;
  virtual int IsTripleWithOne(const int* cards, int n, const int* counts, int countsLen, int wild,
                              CardTypeRecord& record);
  int IsTripleWithPair(const int* cards, int n, const int* counts, int countsLen, int wild,
                       CardTypeRecord& record) override;
  int IsStraight(const int* cards, int n, const int* counts, int countsLen, int wild,
                 CardTypeRecord& record, int length) override;
  int IsPairStraight(const int* cards, int n, const int* counts, int countsLen, int wild,
                     CardTypeRecord& record, int pairs) override;
  int IsAirplane(const int* cards, int n, const int* counts, int countsLen, int wild,
                 CardTypeRecord& record, int triples) override;
  int IsBomb(const int* cards, int n, const int* counts, int countsLen, int wild,
             CardTypeRecord& record, int size) override;
  virtual int IsRocket(const int* cards, int n, const int* counts, int countsLen, int wild,
                       CardTypeRecord& record);
  virtual int IsSoftBomb(const int* cards, int n, const int* counts, int countsLen, int wild,
                         CardTypeRecord& record, int size);
  virtual int IsRazzBomb(const int* cards, int n, const int* counts, int countsLen, int wild,
                         CardTypeRecord& record, int size);
  // Types with attachments.
  virtual int IsAirplaneWithSingles(const int* cards, int n, const int* counts, int countsLen,
                                    int wild, CardTypeRecord& record, int triples);
  int IsAirplaneWithPairs(const int* cards, int n, const int* counts, int countsLen, int wild,
                          CardTypeRecord& record, int triples) override;
  virtual int IsFourWithTwo(const int* cards, int n, const int* counts, int countsLen, int wild,
                            CardTypeRecord& record);
  virtual int IsFourWithTwoPairs(const int* cards, int n, const int* counts, int countsLen,
                                 int wild, CardTypeRecord& record);

  // Landlord collectors.
  virtual int AddTripleWithOneReadings(const int* cards, int n, int valid, CardTypeList& list);
  int AddStraightReadings(const int* cards, int n, int valid, CardTypeList& list) override;
  int AddPairStraightReadings(const int* cards, int n, int valid, CardTypeList& list) override;
  int AddBombReadings(const int* cards, int n, int valid, CardTypeList& list) override;
  virtual int AddRocketReadings(const int* cards, int n, int valid, CardTypeList& list);
  virtual int AddSoftBombReadings(const int* cards, int n, int valid, CardTypeList& list);
  virtual int AddRazzBombReadings(const int* cards, int n, int valid, CardTypeList& list);
  virtual int AddAirplaneWithSinglesReadings(const int* cards, int n, int valid,
                                             CardTypeList& list);
  virtual int AddFourWithTwoReadings(const int* cards, int n, int valid, CardTypeList& list);
  virtual int AddFourWithTwoPairsReadings(const int* cards, int n, int valid, CardTypeList& list);

  int GetCardTypes(int chair, const int* cards, int n, CardTypeList& list, int mask) override;
  // Also refuses a run of another card count than previous's, and moves the chosen reading's
  // side record to the front.
  int ChooseBeatingType(const CardTypeRecord& previous, CardTypeList& list) override;

  // ---- Wildcard side records: one per reading of a list, saying which landlord ranks the
  // wildcards stand for. Builders write the record at index sideRecordCount and raise the count
  // on success; a failing builder writes nothing. Past the fifth record the last one is
  // overwritten.
  const RazzSideRecord& SideRecord(int index) const { return sideRecords_[index]; }
  int SideRecordCount() const { return sideRecordCount_; }
  // Clears every side record and the count (part of the table's reset).
  void ResetSideRecords();

  int AddRazzSideRecord(int count, int value);
  int AddGroupSideRecord(const int* counts, int wild, int needA, int needB, int a, int b);
  int AddRunSideRecord(const int* counts, int wild, int start, int length);
  int AddPairRunSideRecord(const int* counts, int wild, int start, int length);
  int AddAirplaneSideRecord(const int* counts, int tripleWild, int kickerWild, int freeWild,
                            int start, int length, const int* notes);
  int AddFourSideRecord(const int* counts, int wild, int needA, int needB1, int needB2, int a,
                        int b1, int b2);

  // The value of the razz rank's cards (the ranks 1-13 map back to values 2..13 and 1).
  int RazzValue() const;

  // How the attachment recognisers walk kicker subsets; the sized walk is the default and the
  // mask walk exists for comparison.
  enum class SubsetWalk { kSized, kEveryMask };
  void SetSubsetWalk(SubsetWalk walk) { walk_ = walk; }

 protected:
  SideSnapshot SaveSide(int slot) const override;
  void PrepareSide(int slot) override;
  void RestoreSide(int slot, const SideSnapshot& snapshot) override;
  void FinishSide(int slot, const SideSnapshot& kept) override;
  void MoveSideToFront(int chosen) override;

 private:
  // A side record being built; committed only when its reading succeeds.
  struct PendingSide {
    RazzSideRecord record{};
    int entries = 0;
    bool Add(int rank);
  };
  bool BuildRazzSide(PendingSide& side, int count, int value) const;
  bool BuildGroupSide(PendingSide& side, const int* counts, int wild, int needA, int needB, int a,
                      int b) const;
  bool BuildRunSide(PendingSide& side, const int* counts, int wild, int start, int length,
                    int perValue) const;
  bool BuildAirplaneSide(PendingSide& side, bool& write, const int* counts, int tripleWild,
                         int kickerWild, int freeWild, int start, int length,
                         const int* notes) const;
  bool BuildFourSide(PendingSide& side, const int* counts, int wild, int needA, int needB1,
                     int needB2, int a, int b1, int b2) const;
  void CommitSide(const PendingSide& side);

  // The attachment candidates a main group leaves, in the order the choice numbers them (single
  // cards one entry per card, pairs one entry per value), with what the side record needs.
  struct Attachments {
    int values[20];
    int count = 0;
    int freeWild = 0;       // single attachments that are wildcards standing for themselves
    int pairWild = 0;       // wildcards spent on pairs
    int notes[4] = {};      // values where wildcards went or a value was used up (airplanes)
    int first[2] = {0, 0};  // the first two pairs marked (four with two pairs)
  };
  void BuildKickers(const int* c, int countsLen, int wanted, int wild, int mainWild, bool airplane,
                    Attachments& out) const;
  // What one attachment recogniser reads: a main group of runLength values of mainWidth cards,
  // starting at a value from firstStart to lastStart, and attachCount attachments of
  // attachWidth cards. The strength is baseStrength + 100 x the rank of the start, plus the
  // attachments' ranks outside wildcard mode.
  struct AttachedShape {
    int type;
    int typeBits;
    int cardCount;
    int firstStart;
    int lastStart;
    bool mainNeedsCard;  // a main value without cards only as the wildcards' own rank
    int runLength;
    int mainWidth;
    int attachCount;
    int attachWidth;
    int baseStrength;
  };
  // The main group and attachments kept by a search.
  struct AttachedPick {
    int start = -1;
    int strength = 0;
    int mainWild = 0;
    Attachments candidates;
    uint32_t mask = 0;
  };
  // The search the four attachment recognisers share: for every main group start, `list`
  // (mainWild, counts left, out) lists the candidates; the best choice of them is kept; then
  // `side` (kept, pending, write) builds the side record, and the record is emitted.
  template <class List, class Side>
  int ReadAttached(const AttachedShape& shape, const int* cards, int n, const int* counts,
                   int countsLen, int wild, CardTypeRecord& record, List&& list, Side&& side);
  // Chooses `pick` of m weighted candidates: the lowest total above threshold outside wildcard
  // mode, the highest in it; ties keep the lower mask. 1 with mask and strength set.
  int ChooseSubset(const int* weights, int m, int pick, int base, int threshold, bool highest,
                   uint32_t& mask, int& strength) const;

  RazzSideRecord sideRecords_[kMaxReadings] = {};
  int sideRecordCount_ = 0;
  SubsetWalk walk_ = SubsetWalk::kSized;
};

}  // namespace cards

// Small functions of the attachment searches.
// Index of the j-th (from 1) entry with arr[i] > 0, or -1.
int NthPositive(const int* arr, int n, int j);
int PopCount(uint32_t x);
// Sum of the strength ranks (at the level of the rules) of the i with counts[i] > 0, and of the
// entries v >= 0 of values.
int SumRanksOfPresent(const cards::CardRules& rules, const int* counts, int n);
int SumRanksOfValues(const cards::CardRules& rules, const int* values, int n);

// Counts the values of cards in order until the first negative entry or n entries; the caller
// clears counts (16 ints). Returns the number counted.
int CountCardValues(const int* cards, int n, int* counts, int x);
