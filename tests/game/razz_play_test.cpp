/*
 * Checks how a wildcard play is turned into the faces shown on the table and how the list of
 * possible readings is shortened to what the chooser can offer. ArrangeRazzPlay reorders the
 * record's real cards in place and writes the faces beside them, so the tests compare both arrays
 * index by index. The filter and cut tests tag each reading's substitution record with its
 * starting position, which shows whether type and record moved together. The log fixture points
 * the program folder at a scratch directory so that the cut's message can be read back.
 */
#include "game/landlord/razz_play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "net/nbx_log.h"
#include "platform/fs.h"
#include "table/card_functions.h"
#include "tests/temp_dir.h"

namespace {

using razz::kFaceSlots;

// A card by face (3..13 for 3..K, 14 the ace, 15 the 2, 16/17 the jokers) and suit 0..3.
int32_t C(int face, int suit = 0) {
  // The jokers follow the four suits of 13 and must be caught before the formula, which would turn
  // face 16 into 14, the 3 of suit 1.
  if (face == 16) return 52;
  if (face == 17) return 53;
  return 13 * suit + (face == 15 ? 0 : face - 2);
}

// The hand's wildcard rank in these tests: the queen (landlord rank 10).
constexpr int kRank = 10;
int32_t W(int suit) {
  return C(12, suit);
}

CardTypeRecord Record(int32_t type, const std::vector<int32_t>& cards) {
  CardTypeRecord r;
  StartRecord(r, type, 0, 0, static_cast<int32_t>(cards.size()));
  std::copy(cards.begin(), cards.end(), r.cards);
  return r;
}

// Both lists share one order: faces[i] is what is shown for the card real[i].
struct Arranged {
  std::vector<int32_t> faces;
  std::vector<int32_t> real;
};

Arranged Arrange(int32_t type, const std::vector<int32_t>& cards, std::vector<int32_t> sub) {
  // Short lists are padded with zeros, because the function gets a bare pointer and cannot tell
  // how many values stand behind it. Zero is outside the ranks, so a padded value replaces
  // nothing.
  sub.resize(razz::kSubstitutionValues, 0);
  CardTypeRecord r = Record(type, cards);
  int32_t faces[kFaceSlots];
  // Filled with -1 and not 0, since 0 is a real card, the 2 of suit 0.
  std::fill(faces, faces + kFaceSlots, -1);
  const int n = razz::ArrangeRazzPlay(r, faces, sub.data(), kRank);
  EXPECT_EQ(n, static_cast<int>(cards.size()));
  return {std::vector<int32_t>(faces, faces + cards.size()),
          std::vector<int32_t>(r.cards, r.cards + cards.size())};
}

struct ArrangeCase {
  const char* name;
  int32_t type;
  std::vector<int32_t> cards;
  std::vector<int32_t> sub;
  std::vector<int32_t> faces;
  std::vector<int32_t> real;
};

TEST(ArrangeRazzPlay, ShowsEachWildcardAsTheFaceItStandsFor) {
  // Values are ranks, handed to the wildcards in the order they stand in the play. In the straight
  // with {1, 3}, W(0) takes rank 1 and shows a 3, and W(1) takes rank 3 and shows a 5. The result
  // then runs from high to low, the higher suit first among equal ranks, and the real cards are
  // sorted along with their faces.
  const std::vector<ArrangeCase> cases = {
      // Same rank: the wildcard takes a suit the natural card does not use.
      {"pair", CT_PAIR, {C(5, 0), W(2)}, {3}, {C(5, 1), C(5, 0)}, {W(2), C(5, 0)}},
      {"one wildcard", CT_SINGLE, {W(3)}, {10}, {W(3)}, {W(3)}},
      {"four wildcards", CT_RAZZ_BOMB, {W(0), W(2), W(1), W(3)}, {10, 10, 10, 10},
       {W(0), W(2), W(1), W(3)}, {W(0), W(2), W(1), W(3)}},
      // A soft bomb of five: one free suit, so the second wildcard shows itself.
      {"soft bomb of five", CT_SOFT_BOMB, {C(9, 0), C(9, 1), C(9, 2), W(0), W(1)}, {7},
       {W(1), C(9, 3), C(9, 2), C(9, 1), C(9, 0)}, {W(1), W(0), C(9, 2), C(9, 1), C(9, 0)}},
      {"rocket", CT_ROCKET, {C(16), C(17)}, {}, {C(17), C(16)}, {C(17), C(16)}},
      // Straight: the wildcard keeps its own suit.
      {"straight", CT_STRAIGHT, {C(3), C(4), W(1), C(6), C(7)}, {3},
       {C(7), C(6), C(5, 1), C(4), C(3)}, {C(7), C(6), W(1), C(4), C(3)}},
      {"straight, two wildcards", CT_STRAIGHT, {W(0), C(4), W(1), C(6), C(7)}, {1, 3},
       {C(7), C(6), C(5, 1), C(4), C(3, 0)}, {C(7), C(6), W(1), C(4), W(0)}},
      // Attached: the first suit not shown yet.
      {"triple with one", CT_TRIPLE_ONE, {C(9, 0), C(9, 1), W(0), C(3)}, {7},
       {C(9, 2), C(9, 1), C(9, 0), C(3)}, {W(0), C(9, 1), C(9, 0), C(3)}},
      {"all four shown", CT_FOUR_TWO, {C(9, 0), C(9, 1), C(9, 2), C(9, 3), W(0), C(3)}, {7},
       {W(0), C(9, 3), C(9, 2), C(9, 1), C(9, 0), C(3)},
       {W(0), C(9, 3), C(9, 2), C(9, 1), C(9, 0), C(3)}},
      {"two substitutes of one rank", CT_AIRPLANE, {C(5, 0), C(5, 1), W(0), C(6, 0), C(6, 1), W(1)},
       {3, 4}, {C(6, 2), C(6, 1), C(6, 0), C(5, 2), C(5, 1), C(5, 0)},
       {W(1), C(6, 1), C(6, 0), W(0), C(5, 1), C(5, 0)}},
      // No rule for the type: the cards as they are.
      {"other type", CT_STRAIGHT_FLUSH, {C(3), W(0)}, {3}, {C(3), W(0)}, {C(3), W(0)}},
  };
  for (const ArrangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Arranged a = Arrange(c.type, c.cards, c.sub);
    EXPECT_EQ(a.faces, c.faces);
    EXPECT_EQ(a.real, c.real);
  }
}

TEST(ArrangeRazzPlay, AValueOutsideTheRanksShowsTheWildcardItself) {
  // Ranks run from 1 to 13, so 0 and 14 are the nearest values outside on either side. The
  // wildcard then stays a queen and sorts ahead of the lower cards.
  for (int32_t v : {0, -1, 14, 99}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(Arrange(CT_PAIR, {C(5, 0), W(2)}, {v}).faces, (std::vector<int32_t>{W(2), C(5, 0)}));
    EXPECT_EQ(Arrange(CT_STRAIGHT, {C(3), C(4), W(1), C(6), C(7)}, {v}).faces,
              (std::vector<int32_t>{W(1), C(7), C(6), C(4), C(3)}));
    EXPECT_EQ(Arrange(CT_TRIPLE_ONE, {C(9, 0), C(9, 1), W(0), C(3)}, {v}).faces,
              (std::vector<int32_t>{W(0), C(9, 1), C(9, 0), C(3)}));
  }
  // The attached rule leaves an unusable value for nothing: the next wildcard cannot use it.
  EXPECT_EQ(Arrange(CT_TRIPLE_ONE, {C(9, 0), W(0), W(1), C(3)}, {0, 7}).faces,
            (std::vector<int32_t>{W(1), W(0), C(9, 0), C(3)}));
}

TEST(ArrangeRazzPlay, RefusesCountsOutsideAPlayAndKeepsUnknownCardsLast) {
  // The array is longer than needed and filled with -7, so a write past kFaceSlots shows up.
  int32_t faces[kFaceSlots + 4];
  std::fill(std::begin(faces), std::end(faces), -7);
  const int32_t sub[4] = {3, 0, 0, 0};
  for (int32_t count : {0, -1, 21, 64}) {
    CardTypeRecord r = Record(CT_PAIR, {C(5), W(1)});
    // The count is overwritten after the record is built. A refused count must return 0 and leave
    // both the faces and the record's cards untouched.
    r.cardCount = count;
    EXPECT_EQ(razz::ArrangeRazzPlay(r, faces, sub, kRank), 0);
    EXPECT_EQ(faces[0], -7);
    EXPECT_EQ(r.cards[0], C(5));
  }
  // A hole or a card from outside the pack stays as it is and goes to the end.
  const int32_t nine[4] = {7, 0, 0, 0};
  // Suits 0 and 1 of the 9 are taken, so the wildcard becomes C(9, 2) and comes first. The two odd
  // values keep their order from the input, -1 before 99.
  CardTypeRecord r = Record(CT_TRIPLE_ONE, {-1, C(9, 0), C(9, 1), W(0), 99});
  ASSERT_EQ(razz::ArrangeRazzPlay(r, faces, nine, kRank), 5);
  EXPECT_EQ(faces[0], C(9, 2));
  EXPECT_EQ(std::vector<int32_t>(faces + 3, faces + 5), (std::vector<int32_t>{-1, 99}));
  EXPECT_EQ(faces[kFaceSlots], -7);
}

// Every type, 1 to 20 cards with 0 to 4 wildcards, values -5 to 20: the arrangement writes n
// faces of the pack and the real cards stay the same cards.
TEST(ArrangeRazzPlay, PropertyFacesInThePackRealCardsAPermutation) {
  // Type and cards are drawn independently, so the cards need not form the type. The checks below
  // must hold even for such a mismatch.
  const int32_t types[] = {CT_SINGLE,     CT_PAIR,          CT_TRIPLE,          CT_TRIPLE_ONE,
                           CT_TRIPLE_PAIR, CT_STRAIGHT,     CT_PAIR_STRAIGHT,   CT_AIRPLANE,
                           CT_AIRPLANE_PAIRS, CT_BOMB,      CT_STRAIGHT_FLUSH,  CT_AIRPLANE_SINGLES,
                           CT_FOUR_TWO,   CT_FOUR_TWO_PAIRS, CT_ROCKET,         CT_SOFT_BOMB,
                           CT_RAZZ_BOMB,  CT_ANY};
  // The fixed seed lets a failing round be repeated.
  std::mt19937 rng(20261227);
  for (int round = 0; round < 3000; ++round) {
    const int rank = 1 + static_cast<int>(rng() % 13);
    std::vector<int32_t> wild, others;
    for (int c = 0; c < 54; ++c) {
      // Jokers go straight to the other cards, without asking for their rank.
      if (c < 52 && CardRank(c) == rank) {
        wild.push_back(c);
      } else {
        others.push_back(c);
      }
    }
    std::shuffle(wild.begin(), wild.end(), rng);
    std::shuffle(others.begin(), others.end(), rng);
    const int n = 1 + static_cast<int>(rng() % 20);
    // A rank has four cards, and at most four are asked for, so the range taken from wild stays
    // inside it. The 50 other cards are likewise enough for a play of 20.
    const int nw = std::min(n, static_cast<int>(rng() % 5));
    std::vector<int32_t> cards(wild.begin(), wild.begin() + nw);
    cards.insert(cards.end(), others.begin(), others.begin() + (n - nw));
    std::shuffle(cards.begin(), cards.end(), rng);
    CardTypeRecord r = Record(types[rng() % std::size(types)], cards);
    int32_t sub[4];
    // 26 possible draws starting at -5 give -5 to 20, which covers the valid ranks and values on
    // both sides of them.
    for (int32_t& v : sub) v = -5 + static_cast<int32_t>(rng() % 26);
    int32_t faces[kFaceSlots + 1];
    std::fill(std::begin(faces), std::end(faces), -9);
    ASSERT_EQ(razz::ArrangeRazzPlay(r, faces, sub, rank), n);
    for (int i = 0; i < n; ++i) {
      ASSERT_GE(faces[i], 0);
      ASSERT_LT(faces[i], 54);
    }
    // The slot right after the last face must still hold the filler, which shows that no more than
    // n faces were written.
    if (n < kFaceSlots) {
      ASSERT_EQ(faces[n], -9);
    }
    // Sorting both sides compares them as sets of cards: the arrangement may change the order but
    // must not lose, double or replace a card.
    std::vector<int32_t> real(r.cards, r.cards + n);
    std::sort(real.begin(), real.end());
    std::sort(cards.begin(), cards.end());
    ASSERT_EQ(real, cards);
  }
}

CardTypeRecord Typed(int32_t type) {
  CardTypeRecord r;
  StartRecord(r, type, 0, 0, 1);
  // The card is just a tag made from the low six bits of the type. It can reach 63, so it need not
  // be a card of the pack.
  r.cards[0] = static_cast<int32_t>(type & 0x3F);
  return r;
}

razz::RazzReadingSet Readings(const std::vector<int32_t>& types) {
  razz::RazzReadingSet set;
  // Tags start at 1, so the first reading cannot be mistaken for a record filled with zeros.
  for (size_t i = 0; i < types.size(); ++i) {
    set.list.readings[i] = Typed(types[i]);
    // Each reading's record names its index, so that a test sees which one went where.
    set.records[i * razz::kRecordInts] = static_cast<int32_t>(i + 1);
  }
  set.list.count = static_cast<int32_t>(types.size());
  return set;
}

std::vector<int32_t> Types(const razz::RazzReadingSet& set) {
  std::vector<int32_t> t;
  for (int i = 0; i < set.list.count; ++i) t.push_back(set.list.readings[i].type);
  return t;
}
// Reads back the tags, which would no longer match the types if a reading were moved without its
// substitution record.
std::vector<int32_t> Origins(const razz::RazzReadingSet& set) {
  std::vector<int32_t> o;
  for (int i = 0; i < set.list.count; ++i) o.push_back(set.records[i * razz::kRecordInts]);
  return o;
}

TEST(FilterRazzReadings, DropsTheAirplanesThatAnotherAirplaneCovers) {
  struct Case {
    std::vector<int32_t> in;
    std::vector<int32_t> kept;
    std::vector<int32_t> origins;
    int last;
  };
  // A plain airplane covers both kinds with attachments, and the one with singles covers the one
  // with pairs, whichever comes first in the list. The value returned is the input index of the
  // last reading kept: in the second case inputs 0 and 2 stay, so it is 2 although just two
  // readings remain.
  const std::vector<Case> cases = {
      {{CT_AIRPLANE_SINGLES, CT_AIRPLANE_PAIRS}, {CT_AIRPLANE_SINGLES}, {1}, 0},
      {{CT_AIRPLANE, CT_AIRPLANE_SINGLES, CT_STRAIGHT}, {CT_AIRPLANE, CT_STRAIGHT}, {1, 3}, 2},
      {{CT_AIRPLANE_PAIRS, CT_AIRPLANE}, {CT_AIRPLANE}, {2}, 1},
      {{CT_AIRPLANE_PAIRS, CT_FOUR_TWO_PAIRS}, {CT_AIRPLANE_PAIRS, CT_FOUR_TWO_PAIRS}, {1, 2}, 1},
      {{CT_STRAIGHT, CT_PAIR_STRAIGHT, CT_TRIPLE_PAIR},
       {CT_STRAIGHT, CT_PAIR_STRAIGHT, CT_TRIPLE_PAIR}, {1, 2, 3}, 2},
  };
  for (const Case& c : cases) {
    razz::RazzReadingSet kept;
    const int last = razz::FilterRazzReadings(Readings(c.in), kept);
    EXPECT_EQ(Types(kept), c.kept);
    EXPECT_EQ(Origins(kept), c.origins);
    EXPECT_EQ(last, c.last);
  }
  // The count claims 99 readings where one was filled in. The kept list must still end within
  // kMaxReadings.
  razz::RazzReadingSet bad = Readings({CT_STRAIGHT});
  bad.list.count = 99;
  razz::RazzReadingSet kept;
  razz::FilterRazzReadings(bad, kept);
  EXPECT_LE(kept.list.count, kMaxReadings);
}

// The log of a scratch program folder, read back whole.
class RazzLogTest : public ::testing::Test {
 protected:
  RazzLogTest() {
    // The folder must be redirected before the log is opened, or the log would not land in the
    // scratch directory.
    plat::OverrideExeDirectory(dir.path());
    NbxLogInit("RazzTest", 0);
  }
  ~RazzLogTest() override {
    // The log is closed in the destructor body, before the dir member is destroyed.
    NbxLogClose();
    plat::OverrideExeDirectory("");
  }
  // Joins the files of the folder in whatever order the directory lists them, so look for a piece
  // of text in the result and not for a position.
  std::string LogText() const {
    std::string all;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      std::ifstream in(e.path(), std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
  }
  qdzvtest::TempDir dir{"qdzv-razz-log"};
};

TEST_F(RazzLogTest, CutKeepsOneReadingOfEachOfTheFirstThreeGroups) {
  struct Case {
    std::vector<int32_t> in;
    std::vector<int32_t> out;
    std::vector<int32_t> origins;
    bool logged;
  };
  // With more than three readings the output follows the order of the groups, not of the input. In
  // the second case the fourth reading comes first, then the second, then the first, and the plain
  // airplane is dropped because its group already has a reading. Exactly three readings are left
  // in their order, as the third case shows.
  const std::vector<Case> cases = {
      {{CT_FOUR_TWO, CT_PAIR_STRAIGHT, CT_STRAIGHT, CT_TRIPLE_ONE},
       {CT_FOUR_TWO, CT_PAIR_STRAIGHT, CT_STRAIGHT}, {1, 2, 3}, false},
      {{CT_STRAIGHT, CT_AIRPLANE_SINGLES, CT_TRIPLE_PAIR, CT_FOUR_TWO_PAIRS, CT_AIRPLANE},
       {CT_FOUR_TWO_PAIRS, CT_AIRPLANE_SINGLES, CT_STRAIGHT}, {4, 2, 1}, false},
      {{CT_STRAIGHT, CT_PAIR_STRAIGHT, CT_AIRPLANE}, {CT_STRAIGHT, CT_PAIR_STRAIGHT, CT_AIRPLANE},
       {1, 2, 3}, false},
      // Two groups only: the first three readings stay.
      {{CT_TRIPLE_PAIR, CT_STRAIGHT, CT_TRIPLE_ONE, CT_PAIR_STRAIGHT},
       {CT_TRIPLE_PAIR, CT_STRAIGHT, CT_TRIPLE_ONE}, {1, 2, 3}, true},
  };
  for (const Case& c : cases) {
    razz::RazzReadingSet set = Readings(c.in);
    razz::CutRazzReadings(set);
    EXPECT_EQ(Types(set), c.out);
    EXPECT_EQ(Origins(set), c.origins);
    // The log is still open here, so the message has to have reached the file by the time the cut
    // returns.
    const bool logged =
        LogText().find("Game::addEachCardTypeWithRazz:cardType num is less than 3") !=
        std::string::npos;
    EXPECT_EQ(logged, c.logged);
    // Clearing the folder keeps a message from one case from counting as logged in the next.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove(e.path());
  }
}

TEST(RazzOptionImage, NamesTheButtonOfEachOfferedType) {
  EXPECT_STREQ(razz::RazzOptionImage(CT_STRAIGHT), "btn_sunzi");
  EXPECT_STREQ(razz::RazzOptionImage(CT_TRIPLE_PAIR), "btn_sandaier");
  EXPECT_STREQ(razz::RazzOptionImage(CT_PAIR_STRAIGHT), "btn_liandui");
  // The variants of one family share a button, so the picture alone does not tell which of them a
  // row offers.
  for (int32_t t : {CT_AIRPLANE, CT_AIRPLANE_PAIRS, CT_AIRPLANE_SINGLES})
    EXPECT_STREQ(razz::RazzOptionImage(t), "btn_feiji");
  for (int32_t t : {CT_FOUR_TWO, CT_FOUR_TWO_PAIRS})
    EXPECT_STREQ(razz::RazzOptionImage(t), "btn_sidaier");
  // A type without a button gives null, so a caller has to check before using the result as a
  // picture name.
  EXPECT_EQ(razz::RazzOptionImage(CT_BOMB), nullptr);
}

}  // namespace
