/*
 * Checks the binary records a landlord table writes for its clients and who may see which cards in
 * them. DealtTable supplies a table with a started hand, and the Build calls copy its state into a
 * caller's buffer viewed as 32-bit words, limited by a size in bytes. What a view reveals depends
 * on the receiving chair, on whether the receiver is a looker-on, on the show-cards flag and on
 * whether the landlord has taken the bottom cards. The remaining tests cover the default values of
 * the game data block and the resets that restore them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "model_fixture.h"
#include "table/landlord_table.h"

namespace {

using modeltest::DealtTable;
using modeltest::SettingsFolder;

TEST(ModelGameData, InitGameData) {
  LandlordTable::InitGameData(nullptr);  // nothing happens
  LandlordGameData block;
  // The block is filled with a nonzero pattern first, so a zero found afterwards was really
  // written by InitGameData.
  std::memset(&block, 0x7F, sizeof(block));
  LandlordTable::InitGameData(&block);
  EXPECT_EQ(block.table.lastChair, -1);
  EXPECT_EQ(block.table.level, 1);
  for (int32_t c : block.header.cards) EXPECT_EQ(c, -1);
  for (const ChairRecord& r : block.chairs) {
    EXPECT_EQ(r.word0, 0);
    EXPECT_EQ(r.throwWait, 25);
  }
  EXPECT_EQ(block.table.bombs, 0);
  EXPECT_EQ(block.tail[3], 0);
}

TEST(ModelGameData, ResetsOfTheTable) {
  LandlordTable t;
  t.AllocGameData();
  EXPECT_EQ(t.GetChairRecord(1)->word0, 0);
  // The two resets leave different values in word0: 25 after Reset(1) and 0 after Reset(0), the
  // same as after allocation. throwWait is 25 in either case checked.
  t.Reset(1);
  EXPECT_EQ(t.GetChairRecord(1)->word0, 25);
  EXPECT_EQ(t.GetChairRecord(1)->throwWait, 25);
  t.Reset(0);
  EXPECT_EQ(t.GetChairRecord(1)->word0, 0);
  // The table has chairs 0 to 2, so index 3 gives null and not a pointer past the last record.
  EXPECT_EQ(t.GetChairRecord(3), nullptr);
  EXPECT_EQ(t.GetGameDataSize(), 3412);
  EXPECT_EQ(t.GetHeaderSize(), 192);
  EXPECT_EQ(t.GetHandResultSize(), 820);
}

// Counts the card records of a view that show a card, by owner; -1 for the undealt.
std::vector<int> VisibleByOwner(const LandlordGameData& v) {
  // Slots 0 to 2 count the cards of the chairs. Slot 3 collects the records with a negative owner,
  // which are the cards not dealt to anyone.
  std::vector<int> n(4, 0);
  for (const CardRecord& r : v.table.cards) {
    if (r.card == -1) {
      EXPECT_EQ(r.value, -1);  // every word that tells the card is blanked
      EXPECT_EQ(r.suit, -1);
      EXPECT_EQ(r.face, -1);
      continue;
    }
    n[r.owner >= 0 ? r.owner : 3]++;
  }
  return n;
}

// In the auction a player sees its own 17 cards, with or without the show-cards flag. A looker-on
// sees nothing without the flag and all three hands with it. The undealt cards stay hidden in all
// six cases.
TEST(ModelGameData, ChairViewsDuringTheAuction) {
  SettingsFolder folder;
  DealtTable d;
  ASSERT_EQ(d.started, kStartOk);
  LandlordTable& t = d.table;
  ASSERT_EQ(t.Status() & kStatusAuction, kStatusAuction);
  // Three hands of 17 cards make 51, and the cards from that position on are the bottom cards.
  EXPECT_EQ(t.DealPosition(), 51);
  struct Case {
    int chair, looker, showCards;
    std::vector<int> want;  // visible cards of chairs 0, 1, 2 and undealt
  } cases[] = {
      {0, 0, 0, {17, 0, 0, 0}}, {1, 0, 0, {0, 17, 0, 0}},   {2, 0, 0, {0, 0, 17, 0}},
      {0, 1, 0, {0, 0, 0, 0}},  {0, 1, 1, {17, 17, 17, 0}}, {1, 0, 1, {0, 17, 0, 0}},
  };
  for (const Case& c : cases) {
    // The cases share one table, so the flag is written for each of them, and cleared when it is
    // not wanted, to keep an earlier case from leaking into a later one.
    t.SetChairModeFlags(2, c.showCards ? kFlagShowCards : 0);
    LandlordGameData v;
    t.BuildChairView(reinterpret_cast<int32_t*>(&v), sizeof(v), c.chair, c.looker);
    EXPECT_EQ(VisibleByOwner(v), c.want) << c.chair << " " << c.looker << " " << c.showCards;
    // Hidden bottom cards are sent as 0 in the header, while a hidden card record uses -1. A
    // reader of the records has to know both forms.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v.header.bottom[i], 0);
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(v.chairs[ch].cardsLeft, 17);
    EXPECT_EQ(v.header.cardsPerHand, 0);
    EXPECT_EQ(v.header.const90, 90);
    EXPECT_EQ(v.header.const3, 3);
    EXPECT_EQ(v.header.status, t.Status());
    // A hidden card in a hand still says how many cards its owner holds.
    for (const CardRecord& r : v.table.cards) {
      if (r.state == kCardInHand) {
        EXPECT_EQ(r.playWord, 17);
      }
    }
  }
}

TEST(ModelGameData, ChairViewAfterTheAuctionShowsTheBottomCards) {
  SettingsFolder folder;
  DealtTable d;
  LandlordTable& t = d.table;
  t.SetChairViewValue(1, 77);
  // Before the landlord takes them, the bottom cards stay hidden even outside the auction bit.
  t.RemoveStatus(kStatusAuction);
  LandlordGameData v;
  t.BuildChairView(reinterpret_cast<int32_t*>(&v), sizeof(v), 0, 1);
  EXPECT_EQ(v.header.bottom[0], 0);
  EXPECT_EQ(VisibleByOwner(v)[3], 0);
  t.AddStatus(kStatusAuction);
  // The banker is named before OnLandlordSet, which gives that chair the three bottom cards: 17 +
  // 3 = 20. From then on the header shows them too.
  t.SetBanker(1);
  t.OnLandlordSet();
  t.BuildChairView(reinterpret_cast<int32_t*>(&v), sizeof(v), 1, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v.header.bottom[i], t.BottomCard(i));
  EXPECT_EQ(VisibleByOwner(v), (std::vector<int>{0, 20, 0, 0}));
  EXPECT_EQ(v.chairs[1].viewValue, 77);
  EXPECT_EQ(v.chairs[0].viewValue, 0);  // only in the chair's own view
  EXPECT_EQ(v.chairs[1].cardsLeft, 20);
  t.BuildChairView(reinterpret_cast<int32_t*>(&v), sizeof(v), 1, 1);
  EXPECT_EQ(v.chairs[1].viewValue, 0);  // a looker-on does not get it
}

// The header reports whole seconds since the turn began, rounded down and held at 20: 7999 ms
// gives 7, and 600000 ms gives 20.
TEST(ModelGameData, TurnSecondsAreCapped) {
  SettingsFolder folder;
  DealtTable d;
  LandlordGameData v;
  struct Case {
    uint64_t advanceMs;
    int32_t want;
  } cases[] = {{0, 0}, {7999, 7}, {13000, 13}, {20999, 20}, {600000, 20}};
  uint64_t done = 0;
  for (const Case& c : cases) {
    // The table lists times since the start, so the clock moves by the difference to the previous
    // case. The values are unsigned, which means the cases must stay in ascending order or the
    // subtraction would wrap.
    d.clock.Advance(c.advanceMs - done);
    done = c.advanceMs;
    d.table.BuildChairView(reinterpret_cast<int32_t*>(&v), sizeof(v), 0, 0);
    EXPECT_EQ(v.header.turnSeconds, c.want) << c.advanceMs;
  }
}

TEST(ModelGameData, RecordsNeverPassTheGivenSize) {
  SettingsFolder folder;
  DealtTable d;
  struct Case {
    const char* what;
    size_t bytes;
  } cases[] = {{"view", 100}, {"deal", 60}, {"info", 1000}};
  for (const Case& c : cases) {
    // 900 words are 3600 bytes, more than the full block of 3412, so an overrun lands inside the
    // vector where it can be seen. For 100 bytes, word 24 must have changed and word 25 must still
    // hold the pattern.
    std::vector<int32_t> buf(900, 0x5A5A5A5A);
    const std::string what = c.what;
    if (what == "view") d.table.BuildChairView(buf.data(), c.bytes, 0, 0);
    if (what == "deal") d.table.BuildDealData(buf.data(), c.bytes, 0, 0);
    if (what == "info") d.table.BuildTableInfo(buf.data(), c.bytes);
    EXPECT_NE(buf[c.bytes / 4 - 1], 0x5A5A5A5A) << c.what;
    EXPECT_EQ(buf[c.bytes / 4], 0x5A5A5A5A) << c.what;
  }
}

TEST(ModelGameData, DealRecordCarriesTheChairsHand) {
  SettingsFolder folder;
  DealtTable d;
  LandlordGameData v;
  d.table.BuildDealData(reinterpret_cast<int32_t*>(&v), sizeof(GameHeader), 2, 0);
  EXPECT_EQ(v.header.cardsPerHand, 17);
  const std::vector<int32_t> hand = d.Hand(2);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(v.header.cards[i], hand[i]);
  // The header has 20 card slots because the landlord ends up with 20 cards. At the deal 17 are
  // filled and the other three are marked -1.
  for (int i = 17; i < 20; ++i) EXPECT_EQ(v.header.cards[i], -1);
  EXPECT_EQ(v.header.handNumber, 1);
  EXPECT_EQ(v.header.banker, d.table.Banker());
  EXPECT_EQ(v.header.allDepositGame, 1);
  // The same buffer is used again, so the hand of the previous call would still be visible if the
  // looker-on form did not overwrite it.
  d.table.BuildDealData(reinterpret_cast<int32_t*>(&v), sizeof(GameHeader), 2, 1);
  for (int32_t c : v.header.cards) EXPECT_EQ(c, 0);  // a looker-on gets no hand
}

TEST(ModelGameData, HeaderWildcardWordAndTableInfoTail) {
  LandlordTable t;
  t.SetRazzMode(1);
  t.SetRazzRank(13);
  GameHeader h{};
  t.BuildHeader(reinterpret_cast<int32_t*>(&h), sizeof(h));
  // The word joins mode and rank: 1 x 16 + 13 = 29 = 0x1D.
  EXPECT_EQ(h.razzWord, 0x1D);
  EXPECT_EQ(h.currentChair, -1);
  std::vector<int32_t> info(274, 0);
  modeltest::SettingsFolder folder;
  EXPECT_EQ(t.BuildTableInfo(info.data(), info.size() * 4), 120);
  EXPECT_EQ(info[2], 3);
  EXPECT_EQ(info[22], 0);
}

TEST(ModelGameData, HandResultRecord) {
  SettingsFolder folder;
  DealtTable d;
  LandlordTable& t = d.table;
  t.SetBanker(0);
  t.OnLandlordSet();
  HandResult r;
  t.BuildHandResult(r, 0, 0);
  EXPECT_EQ(r[hr::kHandCounts + 0], 20);
  EXPECT_EQ(r[hr::kHandCounts + 1], 17);
  // Hands are stored in blocks of 20 slots, so chair 1's block begins at offset 20. It holds 17
  // cards in slots 0 to 16, and slot 17 is the first one marked -1.
  EXPECT_EQ(r[hr::kHands + 20 + 17], -1);
  EXPECT_EQ(r[hr::kBottom + 2], t.BottomCard(2));
  EXPECT_EQ(r[hr::kChairs], 3);
  EXPECT_EQ(r[hr::kHandNumber], 1);
}

}  // namespace
