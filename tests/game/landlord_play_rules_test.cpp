/*
 * Checks the rules for sorting, showing, voicing and timing card plays as plain functions, with no
 * view or server running. The fixture installs the landlord card functions before a test and puts
 * the defaults back after it, because the sorting helper looks up value, rank and suit through
 * them. Small helpers turn suit and face into card numbers, build play records and run the
 * key-then-sort steps on a hand. The tests then compare the rules' answers with expected ones,
 * mostly from tables of cases.
 */
#include "game/landlord/landlord_play_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/family/card_view_rules.h"
#include "table/card_functions.h"
#include "table/landlord_table.h"

namespace {

using namespace landlordplay;

// Face f (0 the 2, 1 the 3 ... 12 the ace) of suit s; 52 and 53 the jokers.
constexpr int32_t Card(int suit, int face) {
  // Thirteen faces a suit put Card(2, 1) at 27 and Card(3, 12) at 51, just below the jokers.
  // Nothing checks the ranges: face 13 would land on the next suit's 2.
  return suit * 13 + face;
}

// A play record of the given type over the given cards.
CardTypeRecord Play(int32_t type, std::vector<int32_t> cards) {
  CardTypeRecord r = {};
  r.type = type;
  r.cardCount = static_cast<int32_t>(cards.size());
  // Free slots hold -1 because 0 is a real card, the 2 of suit 0. The count comes from the whole
  // list, so a list longer than kReadingCards would claim more cards than were copied.
  for (int i = 0; i < kReadingCards; ++i)
    r.cards[i] = i < r.cardCount ? cards[static_cast<size_t>(i)] : -1;
  return r;
}

// The own hand sorted as the view sorts it: keys, then the exchange sort.
std::vector<int32_t> Sorted(int mode, std::vector<int32_t> hand) {
  // How many cards of each value the hand holds. The tally must be complete before the first key
  // is made, since modes 5 and 6 order by it.
  int counts[16] = {};
  for (int32_t c : hand)
    if (c >= 0) ++counts[GetCardValue(c, 0)];
  std::vector<int64_t> keys;
  for (size_t i = 0; i < hand.size(); ++i) {
    const int32_t c = hand[i];
    // A card of -1 has nothing to look up and no value to index the tally with, so its rank, suit
    // and count are 0.
    const int rank = c >= 0 ? GetCardRank(c, 1, 0) : 0;
    const int suit = c >= 0 ? GetCardSuit(c, 0) : 0;
    const int count = c >= 0 ? counts[GetCardValue(c, 0)] : 0;
    // The index goes in as the card's current position, which becomes the key itself in a mode
    // that does not sort.
    keys.push_back(SortKey(mode, c, rank, suit, count, static_cast<int>(i)));
  }
  // The sort moves the cards along with their keys, so the hand ends up in key order.
  cardview::ExchangeSort(keys.data(), hand.data(), static_cast<int>(hand.size()),
                         SortsHighFirst(mode));
  return hand;
}

class LandlordPlayRules : public ::testing::Test {
 protected:
  // The landlord card functions, as the client installs them.
  void SetUp() override { LandlordTable install; }
  // The installed functions outlive the table object, which is gone once SetUp returns, so they
  // must be replaced here or later tests would still run with them.
  void TearDown() override { InstallDefaultCardFunctions(); }
};

TEST_F(LandlordPlayRules, SortModesOrderTheHandAndKeepTies) {
  // As numbers these are 0, 14, 27, 51, 11 and 53, so a sort by card number alone would put the 2
  // last in mode 1 instead of second.
  const int32_t two = Card(0, 0), three = Card(1, 1), threeB = Card(2, 1), ace = Card(3, 12),
                king = Card(0, 11), big = 53;
  const std::vector<int32_t> hand = {three, two, king, threeB, ace, big};
  struct Case {
    int mode;
    std::vector<int32_t> expect;
  };
  const Case cases[] = {
      // Rank high first: the joker, the 2 above the ace, then the suit breaks the 3s' tie.
      {1, {big, two, ace, king, threeB, three}},
      {4, {three, threeB, king, ace, two, big}},
      // By suit first (jokers' suit 5 highest), rank inside a suit.
      {3, {big, ace, threeB, three, two, king}},
      // Many of a value first: the two 3s lead, the rest by rank.
      {6, {threeB, three, big, two, ace, king}},
      {5, {king, ace, two, big, three, threeB}},
      // Any other mode keeps the current order.
      {2, hand},
  };
  for (const Case& c : cases) EXPECT_EQ(Sorted(c.mode, hand), c.expect) << "mode " << c.mode;
  // Equal keys never swap: a card of -1 keys 0 in the rank modes.
  EXPECT_EQ(SortKey(1, -1, 9, 3, 1, 4), 0);
  EXPECT_EQ(SortKey(3, -1, 9, 3, 1, 4), 0);
  // Mode 9 gives back the position, 4, and ignores card, rank and suit. Such keys already rise, so
  // the sort finds nothing to swap.
  EXPECT_EQ(SortKey(9, 7, 9, 3, 1, 4), 4);
  EXPECT_TRUE(PutsWildcardsFirst(1));
  EXPECT_TRUE(PutsWildcardsFirst(6));
  EXPECT_TRUE(PutsWildcardsFirst(5));
  EXPECT_FALSE(PutsWildcardsFirst(7));
  EXPECT_FALSE(PutsWildcardsFirst(4));
}

TEST_F(LandlordPlayRules, LongPlaysShowHighFirstUnlessSortedLowOrByCount) {
  EXPECT_TRUE(ShowsHighFirst(CT_STRAIGHT, 1));
  EXPECT_TRUE(ShowsHighFirst(CT_AIRPLANE_PAIRS, 3));
  EXPECT_FALSE(ShowsHighFirst(CT_STRAIGHT, 4));
  EXPECT_FALSE(ShowsHighFirst(CT_PAIR_STRAIGHT, 6));
  EXPECT_FALSE(ShowsHighFirst(CT_TRIPLE_ONE, 1));
  EXPECT_FALSE(ShowsHighFirst(CT_BOMB, 1));
  // The mode alone does not decide: in mode 1 a straight is turned high first, but this type is
  // not.
  EXPECT_FALSE(ShowsHighFirst(CT_AIRPLANE_SINGLES, 1));
  // The faces rise while the card numbers run 1, 15, 3, 30, 5. The result starts with 5 and not
  // 30, so the order follows the face, and the empty slot stays at the end.
  std::vector<int32_t> run = {Card(0, 1), Card(1, 2), Card(0, 3), Card(2, 4), Card(0, 5), -1};
  OrderHighFirst(run.data(), static_cast<int>(run.size()));
  EXPECT_EQ(run, (std::vector<int32_t>{Card(0, 5), Card(2, 4), Card(0, 3), Card(1, 2), Card(0, 1),
                                       -1}));
  OrderHighFirst(nullptr, 3);  // no list: nothing happens
}

// The lead flag picks between a type's own name and the general Da, as the straight shows. Singles
// and pairs are named by their card whether they lead or not, and the soft bomb and the rocket
// keep their names when they follow.
TEST_F(LandlordPlayRules, VoiceNamesByTypeLeadAndGender) {
  struct Case {
    int32_t type;
    bool lead;
    int32_t card;
    bool female;
    std::string expect;
  };
  const Case cases[] = {
      {CT_STRAIGHT, true, Card(0, 1), true, "female_Shunzi"},
      {CT_STRAIGHT, false, Card(0, 1), true, "female_Da"},
      {CT_PAIR, true, Card(0, 0), false, "22"},
      {CT_PAIR, false, Card(1, 1), false, "33"},
      {CT_SINGLE, false, Card(0, 8), false, "10"},
      {CT_SINGLE, true, 52, false, "Joke_s"},
      {CT_SINGLE, true, 53, true, "female_Joke"},
      {CT_TRIPLE, true, -1, false, "D30"},
      {CT_TRIPLE_ONE, true, -1, false, "D31"},
      {CT_TRIPLE_PAIR, false, -1, false, "Da"},
      {CT_PAIR_STRAIGHT, true, -1, false, "liandui"},
      {CT_AIRPLANE_SINGLES, true, -1, false, "feiji"},
      {CT_FOUR_TWO_PAIRS, true, -1, false, "D42"},
      {CT_SOFT_BOMB, false, -1, false, "Boom"},
      {CT_ROCKET, false, -1, false, "Huojian"},
      // No voice: the plain throw sound is played instead.
      {CT_STRAIGHT_FLUSH, true, -1, false, ""},
      {CT_SINGLE, true, 54, false, ""},
      {CT_PAIR, true, -1, false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VoiceName(c.type, c.lead, c.card, c.female), c.expect) << std::hex << c.type;
  // Rank 13 still has a word while 0 and 16 give null, so a caller must test the result before
  // using it as text.
  EXPECT_STREQ(RankWord(13), "A");
  EXPECT_EQ(RankWord(0), nullptr);
  EXPECT_EQ(RankWord(16), nullptr);
}

TEST_F(LandlordPlayRules, PlainSoundsAndEffects) {
  EXPECT_STREQ(PlainThrowSound(CT_BOMB), "Snd_Bomb");
  EXPECT_STREQ(PlainThrowSound(CT_ROCKET), "Snd_Bomb");
  EXPECT_STREQ(PlainThrowSound(CT_RAZZ_BOMB), "Snd_Bomb");
  EXPECT_STREQ(PlainThrowSound(CT_STRAIGHT), "Snd_Throw");
  const PlayEffect plane = EffectOf(CT_AIRPLANE);
  EXPECT_EQ(plane.place, EffectPlace::kAirplanePath);
  EXPECT_STREQ(plane.picture, "feiji");
  EXPECT_STREQ(plane.sound, "Snd_feiji");
  const PlayEffect bomb = EffectOf(CT_SOFT_BOMB);
  EXPECT_EQ(bomb.place, EffectPlace::kBombPoint);
  EXPECT_STREQ(bomb.picture, "bomb");
  EXPECT_STREQ(bomb.sound, "Snd_Bomb");
  // The effect has a sound of its own here, while the rocket's plain throw sound is the bomb's.
  const PlayEffect rocket = EffectOf(CT_ROCKET);
  EXPECT_EQ(rocket.place, EffectPlace::kRocketPoint);
  EXPECT_STREQ(rocket.picture, "huojian");
  EXPECT_STREQ(rocket.sound, "Snd_rocket");
  const PlayEffect plain = EffectOf(CT_PAIR);
  EXPECT_EQ(plain.place, EffectPlace::kNone);
  EXPECT_STREQ(plain.sound, "Snd_Throw");
}

// The rule is given the size of the hand but not its cards, so a delay comes back where no hand of
// that size could win. One card cannot answer a pair, but against the small joker it might be the
// big one, so that answer is 0.
TEST_F(LandlordPlayRules, AutoPassDelayWhenNothingBeats) {
  struct Case {
    const char* what;
    int hand;
    CardTypeRecord last;
    uint32_t expect;
  };
  const Case cases[] = {
      {"one card against a pair", 1, Play(CT_PAIR, {Card(0, 5), Card(1, 5)}), 1000},
      {"one card against the rocket", 1, Play(CT_ROCKET, {52, 53}), 1000},
      {"one card against the big joker", 1, Play(CT_SINGLE, {53}), 1000},
      {"one card against the small joker", 1, Play(CT_SINGLE, {52}), 0},
      {"two cards against the rocket", 2, Play(CT_ROCKET, {52, 53}), 2000},
      {"three cards against a bigger play", 3, Play(CT_STRAIGHT, {1, 2, 3, 4, 5}), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(AutoPassDelayMs(c.hand, c.last), c.expect) << c.what;
}

TEST_F(LandlordPlayRules, PlayButtonRow) {
  // Positions are measured from the given centre: two buttons stand 41 to either side, 400 - 41 =
  // 359 and 400 + 41 = 441, while three stand 80 apart with the hint in the middle. A button left
  // out of the row is -1.
  const ButtonRow off = PlayButtonRow(400, true, false);
  EXPECT_EQ(off.pass, 359);
  EXPECT_EQ(off.play, 441);
  EXPECT_EQ(off.hint, -1);
  const ButtonRow on = PlayButtonRow(400, true, true);
  EXPECT_EQ(on.pass, 320);
  EXPECT_EQ(on.hint, 400);
  EXPECT_EQ(on.play, 480);
  // A leader has nothing to pass on, so play takes the centre and the hint setting changes
  // nothing.
  for (bool like : {false, true}) {
    const ButtonRow lead = PlayButtonRow(400, false, like);
    EXPECT_EQ(lead.play, 400);
    EXPECT_EQ(lead.pass, -1);
    EXPECT_EQ(lead.hint, -1);
  }
}

}  // namespace
