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
};

}  // namespace cards

// Counts the values of cards in order until the first negative entry or n entries; the caller
// clears counts (16 ints). Returns the number counted.
int CountCardValues(const int* cards, int n, int* counts, int x);
