// The view's sprite-pool work on plain sprites (no pictures: UpdateImage leaves them alone), so
// each case states exactly which fields a seat operation changes.
#include "game/family/card_view_hands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "table/card_functions.h"

namespace {

// A card by face (3..13, 14 the ace, 15 the 2, 16/17 the jokers) and suit.
int32_t C(int face, int suit = 0) {
  if (face == 16) return 52;
  if (face == 17) return 53;
  return 13 * suit + (face == 15 ? 0 : face - 2);
}

std::vector<int> Faces(const int32_t* cards, int n) {
  std::vector<int> f;
  for (int i = 0; i < n; ++i) {
    const int v = GetCardValue(cards[i], 0);
    f.push_back(v == 14 ? 16 : v == 15 ? 17 : v == 1 ? 15 : v + 1);
  }
  return f;
}

constexpr int kOwn = 1;

class Pool : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultCardFunctions();
    for (size_t i = 0; i < sprites.size(); ++i) {
      sprites[i].Reset();
      sprites[i].order = static_cast<int>(i);
      ptrs[i] = &sprites[i];
    }
    pool.sprites = ptrs.data();
    pool.count = static_cast<int>(sprites.size());
    pool.ownChair = kOwn;
    pool.level = 1;
  }
  // Gives the chair in-hand sprites from `first` on, with these cards and order 0, 1, 2 ...
  void Deal(int chair, int first, const std::vector<int32_t>& cards, int faceShown = 1) {
    for (size_t i = 0; i < cards.size(); ++i) {
      CCardSprite& s = sprites[first + i];
      s.chair = chair;
      s.handState = kSpriteInHand;
      s.card = cards[i];
      s.order = static_cast<int>(i);
      s.faceShown = faceShown;
    }
  }
  // The own cards by order index, leftmost first.
  std::vector<int32_t> OwnRow() {
    std::vector<CCardSprite*> own;
    for (CCardSprite& s : sprites)
      if (s.chair == kOwn && s.handState == kSpriteInHand) own.push_back(&s);
    std::sort(own.begin(), own.end(),
              [](const CCardSprite* a, const CCardSprite* b) { return a->order < b->order; });
    std::vector<int32_t> row;
    for (const CCardSprite* s : own) row.push_back(s->card);
    return row;
  }

  std::array<CCardSprite, 24> sprites;
  std::array<CCardSprite*, 24> ptrs{};
  cardview::SpritePool pool;
};

TEST_F(Pool, SeatCardsAreGivenOnlyWhenTheCountsMatch) {
  Deal(0, 0, {-1, -1, -1}, 0);
  // Four cards for three in-hand sprites: nothing changes.
  int32_t four[] = {C(3), C(4), C(5), C(6)};
  EXPECT_EQ(cardview::SetSeatCards(pool, 0, four, 4), 0);
  EXPECT_EQ(sprites[0].card, -1);
  EXPECT_EQ(sprites[0].faceShown, 0);
  int32_t empty[] = {-1, -1, -1};
  EXPECT_EQ(cardview::SetSeatCards(pool, 0, empty, 3), 0);
  EXPECT_EQ(sprites[0].card, -1);
  // Three cards (and a -1 between them): sorted highest first, face up, numbered.
  int32_t three[] = {C(3), -1, C(15), C(9)};
  EXPECT_EQ(cardview::SetSeatCards(pool, 0, three, 4), 1);
  EXPECT_EQ(Faces(&sprites[0].card, 1), std::vector<int>{15});
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sprites[i].faceShown, 1);
    EXPECT_EQ(sprites[i].groupCount, 3);
    EXPECT_EQ(sprites[i].order, i);
  }
  EXPECT_EQ(sprites[1].card, C(9));
  EXPECT_EQ(sprites[2].card, C(3));
}

TEST_F(Pool, SeatLookupsFallBackOnlyForAFaceDownSeat) {
  Deal(kOwn, 0, {C(5), C(9)});
  Deal(2, 4, {-1, -1}, 0);
  Deal(0, 8, {C(7), C(8)}, 1);
  EXPECT_EQ(cardview::FindSeatSprite(pool, kOwn, C(9)), &sprites[1]);
  // The own hand lacks the card: skipped, never another own card.
  EXPECT_EQ(cardview::FindSeatSprite(pool, kOwn, C(13)), nullptr);
  // A face-down seat stands its first card for any card played.
  EXPECT_EQ(cardview::FindSeatSprite(pool, 2, C(13)), &sprites[4]);
  // A shown seat knows its cards too.
  EXPECT_EQ(cardview::FindSeatSprite(pool, 0, C(13)), nullptr);
  EXPECT_EQ(cardview::FindSeatSprite(pool, 3, C(13)), nullptr);
  EXPECT_EQ(cardview::FindSeatSpriteAt(pool, 2, 1), &sprites[5]);
  EXPECT_EQ(cardview::FindSeatSpriteAt(pool, 2, 2), nullptr);
  sprites[12].card = C(14);  // out of play, still found by card
  EXPECT_EQ(cardview::FindSpriteByCard(pool, C(14)), &sprites[12]);
  EXPECT_EQ(cardview::CountSeatCards(pool, 2, kSpriteInHand), 2);
  EXPECT_EQ(cardview::CountSeatCards(pool, -1, kSpriteInHand), 6);
}

TEST_F(Pool, OwnListsRunFromTheHighestOrderIndex) {
  Deal(kOwn, 0, {C(3), C(3, 1), C(7), C(9), C(9, 1), C(9, 2)});
  Deal(0, 8, {C(10)});
  sprites[2].raised = 1;
  sprites[4].raised = 1;
  int32_t out[64];
  std::fill(out, out + 64, -1);
  ASSERT_EQ(cardview::GetOwnCards(pool, out, 64), 6);
  EXPECT_EQ(out[0], C(9, 2));
  EXPECT_EQ(out[5], C(3));
  EXPECT_EQ(out[6], -1);
  ASSERT_EQ(cardview::GetRaisedCards(pool, out, 64), 2);
  EXPECT_EQ(out[0], C(9, 1));
  EXPECT_EQ(out[1], C(7));
  EXPECT_EQ(cardview::CountRaisedCards(pool), 2);
  ASSERT_EQ(cardview::GetCardsInGroupsOf(pool, out, 64, 2), 2);
  EXPECT_EQ(Faces(out, 2), (std::vector<int>{3, 3}));
  EXPECT_EQ(cardview::GetOwnCards(pool, out, 3), 3);  // bounded by the list
  int counts[16];
  EXPECT_EQ(cardview::CountOwnValues(pool, counts, 16), 6);
  EXPECT_EQ(counts[GetCardValue(C(9), 0)], 3);
}

struct SortCase {
  int mode;
  std::vector<int> faces;  // own row, leftmost first
};

TEST_F(Pool, OwnHandSortModes) {
  // Level 1: the 2 ranks above the ace. Two 5s, so mode 5 and 6 put them together.
  const std::vector<int32_t> hand = {C(14), C(5), C(15), C(5, 1), C(9)};
  const std::vector<SortCase> cases = {
      {1, {15, 14, 9, 5, 5}}, {4, {5, 5, 9, 14, 15}}, {6, {5, 5, 15, 14, 9}},
      {5, {9, 14, 15, 5, 5}}, {0, {14, 5, 15, 5, 9}},
  };
  for (const SortCase& k : cases) {
    Deal(kOwn, 0, hand);
    for (int i = 0; i < 5; ++i) {
      sprites[i].handX = 300 - 10 * i;  // the last sprite is the leftmost
      sprites[i].handY = 500 + i;
    }
    cardview::SortOwnHand(pool, k.mode);
    const std::vector<int32_t> row = OwnRow();
    EXPECT_EQ(Faces(row.data(), 5), k.faces) << "mode " << k.mode;
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(sprites[i].handX, 260 + sprites[i].order * sprites[i].GetHandSpacing())
          << "mode " << k.mode;
      EXPECT_EQ(sprites[i].handY, 504) << "mode " << k.mode;
    }
  }
  // Mode 3 groups by suit first: suit 1 above suit 0.
  for (CCardSprite& s : sprites) s.Reset();
  Deal(kOwn, 0, {C(3, 1), C(14), C(4, 1)});
  cardview::SortOwnHand(pool, 3);
  const std::vector<int32_t> row = OwnRow();
  EXPECT_EQ(row, (std::vector<int32_t>{C(4, 1), C(3, 1), C(14)}));
}

TEST_F(Pool, LayoutRenumbersTheOwnSeatByRank) {
  Deal(kOwn, 0, {C(15), C(3), C(9)});
  sprites[0].order = 7;
  EXPECT_EQ(cardview::LayoutSeatCards(pool, kOwn), 3);
  EXPECT_EQ(OwnRow(), (std::vector<int32_t>{C(3), C(9), C(15)}));
  EXPECT_EQ(sprites[1].groupCount, 3);
  Deal(2, 8, {-1, -1});
  sprites[8].order = 5;
  EXPECT_EQ(cardview::LayoutSeatCards(pool, 2), 2);
  EXPECT_EQ(sprites[8].order, 5);  // another seat keeps its order
  EXPECT_EQ(sprites[9].groupCount, 2);
}

TEST_F(Pool, ThrownSpritesGoOutOfPlay) {
  sprites[0].handState = kSpriteOnTable;
  sprites[0].chair = 0;
  sprites[1].handState = kSpriteOnTable;
  sprites[1].chair = 2;
  cardview::ClearThrownSprites(pool, 2);
  EXPECT_EQ(sprites[0].handState, kSpriteOnTable);
  EXPECT_EQ(sprites[1].handState, kSpriteOut);
  cardview::ClearThrownSprites(pool, -1);
  EXPECT_EQ(sprites[0].handState, kSpriteOut);
}

TEST_F(Pool, RaisingValuesAndGroups) {
  // Level 1: the lone 2 ranks above the lone ten, so the ten is the lowest single.
  Deal(kOwn, 0, {C(3), C(3, 1), C(3, 2), C(3, 3), C(10), C(15), C(16)});
  EXPECT_EQ(cardview::RaiseGroupOfSize(pool, 1), 1);
  EXPECT_EQ(sprites[4].raised, 1);
  EXPECT_EQ(cardview::RaiseGroupOfSize(pool, 3), 0);
  EXPECT_EQ(cardview::LowerRaisedCards(pool), 1);
  EXPECT_EQ(cardview::RaiseValueGroups(pool, 4), 4);
  EXPECT_EQ(cardview::CountRaisedCards(pool), 4);
  cardview::LowerRaisedCards(pool);
  const int32_t list[] = {C(15), -1, C(13)};  // the king is not held
  cardview::RaiseCards(pool, list, 3);
  EXPECT_EQ(cardview::CountRaisedCards(pool), 1);
  EXPECT_EQ(sprites[5].raised, 1);
}

TEST_F(Pool, DragMarksReachTheEndsOfTheHand) {
  Deal(kOwn, 0, {C(3), C(4), C(5), C(6), C(7)});
  for (int i = 0; i < 5; ++i) sprites[i].handX = 100 + 20 * i;
  // From the card at order 2 to beyond the right end: up to the last card.
  EXPECT_EQ(cardview::MarkDragRange(pool, 2, -1, 400, sprites[2].handX), 3);
  EXPECT_EQ(sprites[1].dragMark, 0);
  EXPECT_EQ(sprites[4].dragMark, 1);
  // Beyond the left end: from the first card.
  EXPECT_EQ(cardview::MarkDragRange(pool, 2, -1, 50, sprites[2].handX), 3);
  EXPECT_EQ(sprites[0].dragMark, 1);
  EXPECT_EQ(sprites[3].dragMark, 0);
  // A drag over a mix raises all, over raised cards lowers exactly them.
  sprites[0].raised = 1;
  cardview::DragOutcome d = cardview::ApplyDragMarks(pool);
  EXPECT_FALSE(d.lowered);
  EXPECT_EQ(d.marked, 3);
  EXPECT_EQ(d.raised, 3);
  sprites[4].raised = 1;
  cardview::MarkDragRange(pool, 0, 1, 0, 0);
  d = cardview::ApplyDragMarks(pool);
  EXPECT_TRUE(d.lowered);
  EXPECT_EQ(sprites[0].raised, 0);
  EXPECT_EQ(sprites[1].raised, 0);
  EXPECT_EQ(sprites[2].raised, 1);
  EXPECT_EQ(sprites[4].raised, 1);
  EXPECT_EQ(d.raised, 2);
}

TEST_F(Pool, ThrownRunsShowHighestFirstUnlessTheHandKeepsServerOrder) {
  const std::vector<int32_t> straight = {C(3), C(4), C(5), C(6), C(7)};
  for (int mode : {1, 3, 5}) {
    std::vector<int32_t> cards = straight;
    cardview::OrderThrownCards(cards.data(), 5, CT_STRAIGHT, mode);
    EXPECT_EQ(Faces(cards.data(), 5), (std::vector<int>{7, 6, 5, 4, 3})) << mode;
  }
  for (int mode : {4, 6}) {
    std::vector<int32_t> cards = straight;
    cardview::OrderThrownCards(cards.data(), 5, CT_STRAIGHT, mode);
    EXPECT_EQ(cards, straight) << mode;
  }
  std::vector<int32_t> pair = {C(3), C(3, 1)};
  cardview::OrderThrownCards(pair.data(), 2, CT_PAIR, 1);
  EXPECT_EQ(pair, (std::vector<int32_t>{C(3), C(3, 1)}));
}

}  // namespace
