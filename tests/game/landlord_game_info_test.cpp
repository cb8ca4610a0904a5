/*
 * Feeds the landlord game store with raw byte records and reads the outcome through its getters,
 * or straight from its memory where the exact layout matters. Start records set flags for single
 * chairs, a hand start fills the head of the game data and wipes the previous result, and a hand
 * result ends play by clearing the table status. Deposit sections and the forced-quit words are
 * kept apart from these. Many cases use records that are short, long or out of range, since the
 * store has to take what fits and zero or refuse the rest.
 */
#include "game/landlord/landlord_game_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/game_connect.h"
#include "net/game_records.h"
#include "table/landlord_table.h"
#include "tests/framework/test_app.h"

namespace {

// Places word i at byte 4 * i, so Words({7001, 1, 4, 2}) is a 16-byte record with the 2 at byte
// 12.
std::vector<uint8_t> Words(std::initializer_list<int32_t> words) {
  std::vector<uint8_t> b(4 * words.size(), 0);
  size_t i = 0;
  for (int32_t w : words) PutWord(b, 4 * i++, w);
  return b;
}

// A 240009 body: current index, header word, count, then one 36-byte record per entry.
std::vector<uint8_t> SectionsBody(int32_t current, int32_t header, int32_t count,
                                  const std::vector<std::array<int32_t, 9>>& records) {
  // The size follows the records and not the count argument, so a body can claim more or fewer
  // entries than it carries.
  std::vector<uint8_t> b(CLandlordGameInfo::kSectionsFirstRecordByte +
                             CLandlordGameInfo::kSectionRecordBytes * records.size(),
                         0);
  PutWord(b, 0, current);
  PutWord(b, 4, header);
  PutWord(b, 8, count);
  for (size_t r = 0; r < records.size(); ++r)
    for (size_t w = 0; w < 9; ++w)
      PutWord(b, CLandlordGameInfo::kSectionsFirstRecordByte + 36 * r + 4 * w, records[r][w]);
  return b;
}

TEST(LandlordGameInfo, StartedFlagsFollowTheStartRecordsAndClearAtHandStart) {
  CLandlordGameInfo info;
  // 201160: the seat head with the chair in word 3.
  std::vector<uint8_t> start = Words({7001, 1, 4, 2});
  EXPECT_EQ(info.MarkPlayerStarted(start.data(), start.size()), 2);
  // All chairs are checked, not just chair 2, so a flag set for a neighbour would be noticed.
  for (int c = 0; c < CLandlordGameInfo::kStatusChairs; ++c)
    EXPECT_EQ(info.IsPlayerStarted(c), c == 2 ? 1 : 0) << "chair " << c;
  // The bit sits in the table block's chair status word and leaves its other bits alone.
  int32_t word;
  // The chair status words begin at byte 20 of the table block, which puts chair 2 at byte 28.
  std::memcpy(&word, info.TableBlockBytes() + 20 + 4 * 2, 4);
  EXPECT_EQ(word, CLandlordGameInfo::kChairStarted);

  std::vector<uint8_t> hand(CLandlordGameInfo::kHandStartBytes, 0);
  // A hand start ends the period in which the flags count: those set before it are gone for every
  // chair.
  EXPECT_EQ(info.StartHand(hand.data(), hand.size()), 0);
  for (int c = 0; c < CLandlordGameInfo::kStatusChairs; ++c) EXPECT_EQ(info.IsPlayerStarted(c), 0);
}

TEST(LandlordGameInfo, StartRecordsOutsideTheChairsOrTooShortChangeNothing) {
  CLandlordGameInfo info;
  // One value below the range, one above it, and one whose byte offset, 4 * 2^30, no longer fits
  // in 32 bits.
  for (int32_t chair : {-1, 8, 1 << 30}) {
    std::vector<uint8_t> start = Words({1, 2, 3, chair});
    // The chair is returned as it stood in the record even when no flag was set, so the return
    // value alone does not prove that the chair is valid.
    EXPECT_EQ(info.MarkPlayerStarted(start.data(), start.size()), chair);
  }
  std::vector<uint8_t> shortRecord = Words({1, 2, 3});
  // Three words end before the chair word, so there is no chair to return and the result is -1,
  // the same as for null data.
  EXPECT_EQ(info.MarkPlayerStarted(shortRecord.data(), shortRecord.size()), -1);
  EXPECT_EQ(info.MarkPlayerStarted(nullptr, 16), -1);
  // Runs from one below the first chair to one past the last, so the getter's own range check is
  // tested as well.
  for (int c = -1; c <= CLandlordGameInfo::kStatusChairs; ++c) EXPECT_EQ(info.IsPlayerStarted(c), 0);
}

TEST(LandlordGameInfo, ResetClearsTheForcedQuitWordsAndNothingElse) {
  fwtest::ScratchFolders folders;
  fwtest::TestApp app;
  CLandlordGameInfo info;
  info.SetWord(1, 2);
  info.SetWord(2, 123456);
  info.SetWord(0, 9);  // not a word of the interface
  info.SetWord(3, 9);
  EXPECT_EQ(info.GetWord(0), 0);
  EXPECT_EQ(info.GetWord(3), 0);
  std::vector<uint8_t> start = Words({1, 2, 3, 1});
  info.MarkPlayerStarted(start.data(), start.size());

  // The two ways of clearing are independent: this one drops the chair flags and keeps the
  // forced-quit words, while Reset does the opposite.
  info.ClearStartedFlags();
  EXPECT_EQ(info.GetWord(1), 2);
  EXPECT_EQ(info.GetWord(2), 123456);

  // Marked again because the flag was just cleared. Otherwise the last check could not tell
  // whether Reset leaves it alone.
  info.MarkPlayerStarted(start.data(), start.size());
  info.Reset();
  EXPECT_EQ(info.GetWord(1), 0);
  EXPECT_EQ(info.GetWord(2), 0);
  EXPECT_EQ(info.IsPlayerStarted(1), 1);
}

TEST(LandlordGameInfo, HandStartTakesWordsZeroTo47AndZeroesTheResult) {
  CLandlordGameInfo info;
  LandlordGameData* data = info.GetGameData();
  data->table.lastChair = 2;  // word 48 lies past the hand start
  // Filled with 0x5A so that the zeroing by StartHand can be seen.
  std::vector<uint8_t> result(CLandlordGameInfo::kHandResultBytes, 0x5A);
  info.SetHandResult(result.data(), result.size());

  // Two words longer than the head, which makes room for a word 48 that must not be taken over.
  std::vector<uint8_t> hand(CLandlordGameInfo::kHandStartBytes + 8, 0);
  PutWord(hand, 4 * 8, 12);      // hand number
  PutWord(hand, 4 * 9, 500);     // base silver
  PutWord(hand, 4 * 10, 3);      // base score
  PutWord(hand, 4 * 13, 1);      // landlord
  PutWord(hand, 4 * 14, 2);      // chair on turn
  PutWord(hand, 4 * 15, 0x11);   // playing, auction
  PutWord(hand, 4 * 16, 25);     // seconds a turn
  PutWord(hand, 4 * 40, 2);      // bid points
  PutWord(hand, 4 * 47, 1);      // calling and robbing
  PutWord(hand, 4 * 48, 77);     // beyond the head: not taken
  info.StartHand(hand.data(), hand.size());

  EXPECT_EQ(info.GetHandNumber(), 12);
  EXPECT_EQ(info.GetBaseSilver(), 500);
  EXPECT_EQ(info.GetBaseScore(), 3);
  EXPECT_EQ(info.GetBankerChair(), 1);
  EXPECT_EQ(info.GetCurrentChair(), 2);
  EXPECT_EQ(info.GetTableStatus(), 0x11);
  EXPECT_EQ(info.IsPlaying(), 1);
  EXPECT_EQ(info.GetTurnSeconds(), 25);
  EXPECT_EQ(info.GetBidPoints(), 2);
  EXPECT_EQ(info.GetAuctionKind(), 1);
  // Still the 2 set at the beginning and not the 77 from the record, so the copy stopped after
  // word 47.
  EXPECT_EQ(data->table.lastChair, 2);
  for (size_t i = 0; i < CLandlordGameInfo::kHandResultBytes; ++i)
    ASSERT_EQ(info.GetHandResult()[i], 0) << "byte " << i;

  // A short hand start fills what it holds and zeroes the rest of the head.
  std::vector<uint8_t> shortHand = Words({0, 0, 0, 0, 0, 0, 0, 0, 13});
  info.StartHand(shortHand.data(), shortHand.size());
  EXPECT_EQ(info.GetHandNumber(), 13);
  EXPECT_EQ(info.GetTableStatus(), 0);
  EXPECT_EQ(data->table.lastChair, 2);
}

TEST(LandlordGameInfo, HandResultClearsTheWholeStatusWord) {
  CLandlordGameInfo info;
  // Several bits are set, so clearing just one of them would leave a status other than zero.
  info.SetTableStatus(0x111);
  std::vector<uint8_t> result(CLandlordGameInfo::kHandResultBytes + 40, 0);
  // The hand is marked as cancelled, and the status is cleared for it too.
  PutWord(result, 4 * hr::kCancelled, 1);
  PutWord(result, CLandlordGameInfo::kHandResultBytes, 99);  // past the block
  info.SetHandResult(result.data(), result.size());
  EXPECT_EQ(info.GetTableStatus(), 0);
  EXPECT_EQ(info.IsPlaying(), 0);
  int32_t cancelled;
  std::memcpy(&cancelled, info.GetHandResult() + 4 * hr::kCancelled, 4);
  EXPECT_EQ(cancelled, 1);
}

TEST(LandlordGameInfo, SettersWriteTheirWords) {
  CLandlordGameInfo info;
  info.SetCurrentChair(1);
  info.SetBankerChair(2);
  info.SetBidPoints(3);
  info.SetTableStatus(0x101);
  // Read from the header directly, so a setter and getter that shared the same wrong word would
  // not pass.
  const GameHeader& h = info.GetGameData()->header;
  EXPECT_EQ(h.currentChair, 1);
  EXPECT_EQ(h.banker, 2);
  EXPECT_EQ(h.bid, 3);
  EXPECT_EQ(h.status, 0x101);
  EXPECT_EQ(info.GetLevelValue(), 1);
}

TEST(LandlordGameInfo, ResetGameDataGivesTheTablesDefaults) {
  CLandlordGameInfo info;
  LandlordGameData fresh{};
  LandlordTable::InitGameData(&fresh);
  EXPECT_EQ(std::memcmp(info.GetGameData(), &fresh, sizeof fresh), 0);

  // Every byte is spoiled first, so a byte that ResetGameData failed to write would differ from
  // the fresh block.
  std::memset(info.GetGameData(), 0x33, sizeof(LandlordGameData));
  info.ResetGameData();
  EXPECT_EQ(std::memcmp(info.GetGameData(), &fresh, sizeof fresh), 0);

  GameDataBlock bytes = info.GameDataBytes();
  // The block points into the store itself and is no copy: whoever writes through it changes the
  // game data.
  EXPECT_EQ(bytes.data, reinterpret_cast<uint8_t*>(info.GetGameData()));
  // Both capacities are given as plain numbers, so a change to either one shows up here.
  EXPECT_EQ(bytes.capacity, 3412u);
  EXPECT_EQ(info.TableBlock().capacity, 1096u);
}

TEST(LandlordGameInfo, WildcardWordGivesModeAndRank) {
  struct Case {
    int32_t word46;
    int mode;
    int rank;
  };
  // The lowest hex digit is the rank, and the mode is 1 where the next digit is 1. 0x1A gives mode
  // 1 and rank 10, 0x2A gives mode 0 with the same rank, and in 0x11D the higher digit has no
  // influence on mode 1 and rank 13.
  for (const Case& c : {Case{0x1A, 1, 10}, Case{0x0A, 0, 10}, Case{0x11D, 1, 13},
                        Case{0x2A, 0, 10}, Case{0, 0, 0}}) {
    CLandlordGameInfo info;
    info.GetGameData()->header.razzWord = c.word46;
    EXPECT_EQ(info.IsRazzMode(), c.mode) << std::hex << c.word46;
    EXPECT_EQ(info.GetRazzRank(), c.rank) << std::hex << c.word46;
  }
}

TEST(LandlordGameInfo, OneSectionMakesRecordOneAndTheRoomRecord) {
  CLandlordGameInfo info;
  EXPECT_EQ(info.AreSectionsEnabled(), 0);
  std::vector<uint8_t> body =
      SectionsBody(1, 0x55, 1, {{11, 5000, 20000, 4, 3, 6, 7, 8, 9}});
  // The last argument is the room's minimum silver, which becomes word 1 of record 0.
  info.SetDepositSections(body.data(), body.size(), 1200);

  EXPECT_EQ(info.AreSectionsEnabled(), 1);
  EXPECT_EQ(info.GetCurrentSection(), 1);
  EXPECT_EQ(info.GetSectionHeader(), 0x55);
  EXPECT_EQ(info.GetSectionCount(), 1);
  // Only the first seven words of an entry are kept; the 8 and 9 at its end come back as zeros.
  EXPECT_EQ(info.GetSection(1), (CLandlordGameInfo::SectionRecord{11, 5000, 20000, 4, 3, 6, 7, 0, 0}));
  // Record 0 stands for the room and is not sent: its word 4 is seven times the weight of the only
  // section, 7 * 3 = 21.
  EXPECT_EQ(info.GetSection(0), (CLandlordGameInfo::SectionRecord{0, 1200, 0, 0, 21, 0, 0, 0, 0}));
  // An index beyond the count or outside the table gives an all-zero record, so callers need no
  // range check of their own.
  EXPECT_EQ(info.GetSection(2), CLandlordGameInfo::SectionRecord{});
  EXPECT_EQ(info.GetSection(-1), CLandlordGameInfo::SectionRecord{});
  EXPECT_EQ(info.GetSection(4), CLandlordGameInfo::SectionRecord{});
}

TEST(LandlordGameInfo, SectionCountsAreHeldToThreeAndToTheRecordsTheBodyHolds) {
  // Section i has 100 * i in word 1 and weight i in word 4, so both the order and the sum can be
  // checked.
  std::vector<std::array<int32_t, 9>> four = {{0, 100, 0, 0, 1}, {0, 200, 0, 0, 2},
                                              {0, 300, 0, 0, 3}, {0, 400, 0, 0, 4}};
  struct Case {
    int32_t count;
    size_t recordsInBody;
    int32_t sectionCount;
    int32_t roomWeight;
  };
  // A count of 5 is held to three sections, with a room weight of 7 * (1 + 2 + 3) = 42. A count of
  // 3 with only two records gives two sections and 7 * (1 + 2) = 21. A negative count gives none,
  // and a count of 2 ignores the surplus records.
  for (const Case& c : {Case{5, 4, 3, 42}, Case{3, 2, 2, 21}, Case{-2, 4, 0, 0}, Case{2, 4, 2, 21}}) {
    CLandlordGameInfo info;
    std::vector<std::array<int32_t, 9>> records(four.begin(), four.begin() + c.recordsInBody);
    std::vector<uint8_t> body = SectionsBody(0, 0, c.count, records);
    info.SetDepositSections(body.data(), body.size(), 0);
    EXPECT_EQ(info.GetSectionCount(), c.sectionCount) << c.count;
    EXPECT_EQ(info.GetSection(0)[4], c.roomWeight) << c.count;
    // Covers the unused places too, which must read 0.
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(info.GetSection(i)[1], i <= c.sectionCount ? 100 * i : 0) << c.count << " " << i;
  }
}

TEST(LandlordGameInfo, SectionsTakeTheRoomMinimumAndOldRecordsGo) {
  fwtest::ScratchFolders folders;
  fwtest::TestApp app;
  app.Room().SetMinSilver(3000);
  CLandlordGameInfo info;
  std::vector<uint8_t> two = SectionsBody(0, 0, 2, {{0, 5000}, {0, 9000}});
  // Without a third argument the minimum is taken from the current app's room, here 3000.
  info.SetDepositSections(two.data(), two.size());
  EXPECT_EQ(info.GetSection(0)[1], 3000);
  EXPECT_EQ(info.GetSection(2)[1], 9000);

  // One section after two: record 2 has to lose its 9000 and must not survive from the longer
  // list.
  std::vector<uint8_t> one = SectionsBody(0, 0, 1, {{0, 6000}});
  info.SetDepositSections(one.data(), one.size());
  EXPECT_EQ(info.GetSection(1)[1], 6000);
  EXPECT_EQ(info.GetSection(2)[1], 0);

  // Weights whose sevenfold sum leaves 32 bits are held at the limit.
  std::vector<uint8_t> heavy = SectionsBody(0, 0, 1, {{0, 1, 0, 0, INT32_MAX}});
  info.SetDepositSections(heavy.data(), heavy.size());
  EXPECT_EQ(info.GetSection(0)[4], INT32_MAX);

  // A body too short for its head reads zeros.
  std::vector<uint8_t> stub = Words({2});
  // Four bytes hold the current index but not the count, so the index 2 is taken and the number of
  // sections is 0.
  info.SetDepositSections(stub.data(), stub.size());
  EXPECT_EQ(info.GetCurrentSection(), 2);
  EXPECT_EQ(info.GetSectionCount(), 0);
  // Null data counts as empty whatever length is given, and the current index falls from 2 back to
  // 0.
  info.SetDepositSections(nullptr, 100);
  EXPECT_EQ(info.GetCurrentSection(), 0);
}

TEST(LandlordGameInfo, ForcedQuitRuleReadsWordOne) {
  // The framework counts forced-quit requests in word 1 of the store.
  fwtest::ScratchFolders folders;
  // Overrides the app's game data with this store, so the framework's rule reads the same words
  // that the test sets.
  struct StoreApp : fwtest::TestApp {
    IGameData* GetGameInfo() override { return &store; }
    CLandlordGameInfo store;
  } app;
  EXPECT_EQ(app.CanRequestForcedQuit(), 1);
  // With the word at 0 a request was allowed; at 2 it is refused.
  app.store.SetWord(1, 2);
  EXPECT_EQ(app.CanRequestForcedQuit(), 0);
}

}  // namespace
