// The application's updates of players, table and hand results, on a recording root frame:
// the hand-score ring, the hand result in silver, score and match rooms, the table lists and
// their bounds, one player's values, avatar and member changes, names, and the prompts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/frame_commands.h"
#include "framework/game_app.h"
#include "tests/framework/body_builder.h"
#include "tests/framework/recording_frame.h"
#include "tests/framework/test_app.h"

namespace {

using fwtest::BodyBuilder;
using fwtest::CallLog;
using nbx::hall::ServerUserRecord;
using nbx::hall::StartupPlayerRecord;
using nbx::hall::UserRecord;

// The spelling of an event in the frame's call log: object name, a colon, then the code in
// decimal. The expected logs below are compared as whole strings, so this must match what the
// recording frame writes.
std::string Ev(const char* object, uint32_t code) {
  return std::string(object) + ":" + std::to_string(code);
}
const std::string kAdvert = Ev(kAdvertBarName, kCmdRefreshAdvertScores);
// Two events of the same bar that differ only in their code. RefreshUserListBar sends this one and
// RefreshUserListBar2 the next.
const std::string kRows = Ev(kUserListBarName, kCmdRefreshUserListRows);
const std::string kViewers = Ev(kUserListBarName, kCmdForgetCardViewers);
const std::string kDetail = "frame:RefreshShownPlayerDetail";

// A table entry as the server sends it. The silver follows from the id (1300 for user 300), so
// entries of different users differ in more than their name.
ServerUserRecord Server(int32_t id, int32_t chair, const char* name) {
  ServerUserRecord s;
  s.SetUserId(id);
  s.SetChair(chair);
  s.SetName(name);
  s.SetSilver(1000 + id);
  return s;
}

// A hand result: per chair score before, silver before, score change and silver change.
struct HandChair {
  // Filled by position in the tests, so the order of these four counts: {100, 2000, 5, 30} is
  // score 100 and silver 2000 before the hand, then +5 score and +30 silver.
  int32_t scoreBefore, silverBefore, scoreChange, silverChange;
};
// Builds the body by its byte offsets. Each value has its own array indexed by chair, with 32
// bytes or eight words per array: chair 1 has its score before at 100, its silver before at 132
// and its changes at 164 and 196. More than eight chairs would run into the next array.
BodyBuilder HandResult(const std::vector<HandChair>& chairs, uint32_t skipMask = 0,
                       int32_t count = 0) {
  BodyBuilder b(GameApp::kHandResultSize);
  b.Word(8, count);
  for (size_t c = 0; c < chairs.size(); ++c) {
    b.Word(96 + 4 * c, chairs[c].scoreBefore).Word(128 + 4 * c, chairs[c].silverBefore);
    b.Word(160 + 4 * c, chairs[c].scoreChange).Word(192 + 4 * c, chairs[c].silverChange);
    // The level id tells the chair (70 for chair 0, 71 for chair 1). The names start at 288 with
    // 16 bytes each, so eight of them end at 416, before the mask word.
    b.Word(256 + 4 * c, 70 + static_cast<int32_t>(c)).Text(288 + 16 * c, "新级别");
  }
  // One bit per chair: a set bit keeps that chair's record from being updated.
  b.Word(420, static_cast<int32_t>(skipMask));
  return b;
}

// Gives each test a fresh app that is connected to a recording frame. The tests count on the ids
// set here: user 100 is the own player and 7 the own game.
class Updates : public ::testing::Test {
 protected:
  void SetUp() override {
    app.CommandLine().userId = 100;
    app.CommandLine().gameId = 7;
    app.SetGameFrame(&frame);
  }
  // Writes the whole option word, so switching silver off clears every other option in it too.
  void SilverRoom(bool on) { app.Room().SetU32(16, on ? uint32_t{kRoomOptionSilver} : 0u); }

  // Declared before the app, so the scratch folders are in place when the app is constructed and
  // are taken away only after it is destroyed.
  fwtest::ScratchFolders folders;
  fwtest::TestApp app;
  fwtest::RecordingFrame frame;
};

TEST_F(Updates, TheThirtyFirstHandOverwritesTheFirstEntryAndTheTotalsKeepBoth) {
  // Hand n scores n for chair 0 and -n for chair 1, so a stored value tells which hand wrote it.
  // The ring holds 30 hands, and the 31st goes to index 30 % 30 = 0.
  for (int hand = 0; hand < 31; ++hand) {
    const int32_t scores[3] = {hand + 1, -(hand + 1), 0};
    app.AddRoundScores(scores);
  }
  // The count keeps running past the size of the ring; it is not wrapped.
  EXPECT_EQ(app.RoundCount(), 31);
  EXPECT_EQ(app.RoundScores()[0][0], 31);  // the first hand's 1 is gone
  EXPECT_EQ(app.RoundScores()[0][1], 2);
  EXPECT_EQ(app.RoundScores()[0][29], 30);
  // 496 in all. Summing the ring instead would give 495, because the first hand is no longer in
  // it, so the totals have to be kept separately.
  EXPECT_EQ(app.RoundTotals()[0], 31 * 32 / 2);  // 1 + ... + 31
  EXPECT_EQ(app.RoundTotals()[1], -(31 * 32 / 2));
  // The array passed in has just three values. The app must take its chair count from the game, or
  // it would read past the array's end.
  EXPECT_EQ(app.RoundScores()[3][0], 0);  // beyond the game's three chairs
  app.ResetRoundScores();
  EXPECT_EQ(app.RoundCount(), 0);
  EXPECT_EQ(app.RoundTotals()[0], 0);
  EXPECT_EQ(app.RoundScores()[0][0], 0);
}

// Every case sends both a score and a silver change, and the room's option decides which one
// counts as win, loss or draw and enters the ring. In the second case score -5 and silver +30 make
// a win of 30 in a silver room; the same numbers are a loss of -5 in a score room.
TEST_F(Updates, HandResultCountsSilverInASilverRoomAndScoreInAScoreRoom) {
  struct Case {
    bool silverRoom;
    int32_t scoreChange, silverChange;
    int wins, losses, draws, ring;
  } cases[] = {
      {true, 5, 0, 0, 0, 1, 0},     // silver 0: a draw although the score rose
      {true, -5, 30, 1, 0, 0, 30},
      {false, 0, 30, 0, 0, 1, 0},   // score room: the score decides
      {false, -5, 30, 0, 1, 0, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.silverRoom << " " << c.scoreChange << " " << c.silverChange);
    // Puts the next hand back at ring index 0, where the check at the end of the loop reads it.
    app.ResetRoundScores();
    SilverRoom(c.silverRoom);
    UserRecord& r = app.Seat(100, 0, "我");
    // The record outlives the case, so its counters are set back each time. Games starts at 4 to
    // show that the hand adds one and does not overwrite the number.
    r.SetWins(0), r.SetLosses(0), r.SetDraws(0), r.SetGames(4);
    const BodyBuilder body = HandResult({{100, 2000, c.scoreChange, c.silverChange}});
    app.UpdateTableData(body.data(), body.size());
    EXPECT_EQ(r.Wins(), c.wins);
    EXPECT_EQ(r.Losses(), c.losses);
    EXPECT_EQ(r.Draws(), c.draws);
    EXPECT_EQ(r.Games(), 5);
    // Score and silver both move whatever the room counts. The seat was given neither, so the 100
    // and 2000 come from the body: before plus change, not the record plus change.
    EXPECT_EQ(r.Score(), 100 + c.scoreChange);
    EXPECT_EQ(r.Silver(), 2000 + c.silverChange);
    EXPECT_EQ(r.LevelId(), 70);
    EXPECT_EQ(r.LevelName(), "新级别");
    EXPECT_EQ(app.RoundScores()[0][0], c.ring);
  }
}

TEST_F(Updates, HandResultKeepsItsBytesSkipsMaskedChairsAndRefreshesInOrder) {
  app.Seat(100, 0, "我");
  UserRecord& skipped = app.Seat(101, 1, "乙");
  skipped.SetScore(55);
  // The mask has the bit of chair 1 alone. Unmasked, that chair would end at 20 - 3 = 17 instead
  // of keeping its 55.
  BodyBuilder body = HandResult({{10, 0, 3, 0}, {20, 0, -3, 0}}, 1u << 1);
  body.Word(424, 0x12345678);  // a byte of the game's, kept
  // Take hands over the log and empties it, so the comparison at the end sees only what the update
  // itself caused.
  frame.Take();
  app.UpdateTableData(body.data(), body.size());
  EXPECT_EQ(app.ChairRecord(0).Score(), 13);
  EXPECT_EQ(skipped.Score(), 55);
  EXPECT_EQ(skipped.Games(), 0);
  // The skipped chair's change still enters the ring and the totals.
  EXPECT_EQ(app.RoundScores()[1][0], -3);
  EXPECT_EQ(app.RoundTotals()[1], -3);
  EXPECT_EQ(std::vector<uint8_t>(app.HandResult().begin(), app.HandResult().end()), body.bytes());
  // The comparison covers order as well as content: advert scores, user list rows, card viewers,
  // then the detail popup.
  EXPECT_EQ(frame.Take(), (CallLog{kAdvert, kRows, kViewers, kDetail}));
}

TEST_F(Updates, HandResultInMatchModeWritesTheStartupRecordsOnly) {
  app.SetMatchClient(1);
  app.Seat(100, 0, "我").SetScore(1);
  // Three chairs have values but the count says two, so the third must stay untouched.
  const BodyBuilder body = HandResult({{100, 9, 7, 40}, {200, 9, -7, -40}, {300, 9, 0, 0}}, 0, 2);
  app.UpdateTableData(body.data(), body.size());
  EXPECT_EQ(app.StartupPlayer(0).MatchScore(), 107);
  // 100 + 40. The silver before of 9 is chosen so that the other sum, 49, could not be mistaken
  // for it.
  EXPECT_EQ(app.StartupPlayer(0).Silver(), 140);  // score before + silver change
  EXPECT_EQ(app.StartupPlayer(1).MatchScore(), 193);
  EXPECT_EQ(app.StartupPlayer(2).MatchScore(), 0);  // beyond the count
  EXPECT_EQ(app.ChairRecord(0).Score(), 1);
  EXPECT_EQ(app.ChairRecord(0).Games(), 0);
  // The ring is fed in match mode too, here with the score change.
  EXPECT_EQ(app.RoundScores()[0][0], 7);
}

TEST_F(Updates, HandResultBoundsItsCountAndIgnoresAShortBody) {
  app.SetMatchClient(1);
  const BodyBuilder huge = HandResult({{1, 0, 1, 0}}, 0, 1000);
  app.UpdateTableData(huge.data(), huge.size());  // the 8 records, no more
  EXPECT_EQ(app.StartupPlayer(0).MatchScore(), 2);
  // One byte less than a whole hand result. Were it applied, the match score would become 51 and
  // the round count 2.
  const BodyBuilder shortBody = HandResult({{50, 0, 1, 0}}, 0, 1).Resize(431);
  frame.Take();
  app.UpdateTableData(shortBody.data(), shortBody.size());
  EXPECT_EQ(app.StartupPlayer(0).MatchScore(), 2);
  EXPECT_EQ(app.RoundCount(), 1);
  EXPECT_TRUE(frame.Take().empty());
}

TEST_F(Updates, RefreshEventsGoToTheirBarsAndNowhereWithoutThem) {
  app.RefreshAdvertBar();
  app.RefreshUserListBar();
  app.RefreshUserListBar2();
  EXPECT_EQ(frame.Take(), (CallLog{kAdvert, kRows, kViewers}));
  frame.Remove(kAdvertBarName);
  app.RefreshAdvertBar();
  frame.Remove(kSubSystemName);  // the bars are inside the side bars
  app.RefreshUserListBar();
  EXPECT_TRUE(frame.Take().empty());
  app.SetGameFrame(nullptr);
  // Nothing is checked afterwards: the call only has to return without a frame to send to.
  app.RefreshUserListBar();
}

TEST_F(Updates, TablePlayersRebuildTheChairsInListOrder) {
  // A leftover user on a chair that the two-entry list does not reach; it must be gone afterwards.
  app.Seat(555, 2, "旧");
  app.SetChairNo(0);
  BodyBuilder body(64);
  // Table 12 and two players, then the user ids from offset 12 on. The own id 100 is second among
  // them, which gives chair 1. The entries follow the 64-byte head at 136 bytes each.
  body.Word(4, 12).Word(8, 2).Word(12, 300).Word(16, 100);
  body.Put(64, Server(300, 2, "甲")).Put(64 + 136, Server(100, 0, "我"));
  app.OnTablePlayers(body.data(), body.size());
  EXPECT_EQ(app.GetChairNo(), 1);  // the own id's place in the list
  EXPECT_EQ(app.GetTableNo(), 12);
  EXPECT_EQ(app.GetPlayerCount(), 2);
  EXPECT_EQ(app.ChairRecord(0).Name(), "甲");  // by position, not by its chair field
  EXPECT_EQ(app.ChairRecord(1).UserId(), 100);
  EXPECT_EQ(app.ChairRecord(2).UserId(), 0);  // cleared

  // Without the own id, the own chair stays.
  body.Word(16, 101);
  app.OnTablePlayers(body.data(), body.size());
  EXPECT_EQ(app.GetChairNo(), 1);
}

TEST_F(Updates, TablePlayersAreBoundedByTheChairsAndTheBody) {
  // A count of 50 with three whole entries in the body: three chairs filled, nothing beyond.
  BodyBuilder body(64);
  body.Word(8, 50);
  for (int i = 0; i < 3; ++i) body.Put(64 + 136 * i, Server(10 + i, i, "x"));
  // The 100 bytes after the third entry are less than the 136 of a whole one, so they must not be
  // read as a fourth player.
  body.Resize(64 + 136 * 3 + 100);
  app.OnTablePlayers(body.data(), body.size());
  EXPECT_EQ(app.GetPlayerCount(), 3);
  EXPECT_EQ(app.ChairRecord(2).UserId(), 12);
  // Nine whole entries: eight chairs.
  BodyBuilder nine(64);
  nine.Word(8, 9);
  for (int i = 0; i < 9; ++i) nine.Put(64 + 136 * i, Server(20 + i, i, "y"));
  app.OnTablePlayers(nine.data(), nine.size());
  // The limit is the eight chair records, not the three chairs of the test game. The ninth user,
  // 28, is dropped and the count is cut along with the list.
  EXPECT_EQ(app.GetPlayerCount(), 8);
  EXPECT_EQ(app.ChairRecord(7).UserId(), 27);
  // A body shorter than the head changes nothing.
  app.OnTablePlayers(nine.data(), 63);
  EXPECT_EQ(app.GetPlayerCount(), 8);
}

TEST_F(Updates, OtherPlayersOfAnEnterAnswerSkipTheOwnChairAndAWrongCount) {
  // The own chair number, set before the call, tells the update which entry to leave out.
  app.SetChairNo(1);
  app.Seat(100, 1, "我");
  BodyBuilder body(60);
  // The head is 60 bytes here, not 64 as in the table list. The own entry carries a new name so
  // that a wrongful overwrite would show.
  body.Word(8, 2).Put(60, Server(300, 0, "甲")).Put(60 + 136, Server(100, 1, "新名"));
  app.UpdateOtherPlayers(body.data(), body.size());
  EXPECT_EQ(app.ChairRecord(0).Name(), "甲");
  EXPECT_EQ(app.ChairRecord(1).Name(), "我");
  // A count above 8, or one whose entries pass the body's end, skips the players part.
  for (int32_t count : {9, 3, -1}) {
    BodyBuilder bad = body;
    // The entry gets another name, so even a partly applied list would be noticed. A count of 3
    // needs 60 + 3 * 136 = 468 bytes and the body has 332.
    bad.Word(8, count).Put(60, Server(400, 0, "乙"));
    app.UpdateOtherPlayers(bad.data(), bad.size());
    EXPECT_EQ(app.ChairRecord(0).Name(), "甲") << count;
  }
}

// Unlike the table list above, the chair field of each entry decides the place here. Chair 8 is
// just past the last record, 7, and must not be written.
TEST_F(Updates, TableChangePlacesPlayersByTheirChairAndDropsChairsOutOfRange) {
  BodyBuilder body(68);
  body.Word(8, 33).Word(12, 2).Word(16, 3);
  body.Put(68, Server(300, 1, "甲")).Put(68 + 136, Server(301, 8, "坏")).Put(68 + 272, Server(100, 2, "我"));
  app.Seat(999, 0, "旧");
  app.OnTableChangedPlayers(body.data(), body.size());
  EXPECT_EQ(app.GetChairNo(), 2);
  EXPECT_EQ(app.GetTableNo(), 33);
  // The count is taken from the body as it stands, so it includes the player who was dropped for a
  // bad chair.
  EXPECT_EQ(app.GetPlayerCount(), 3);
  EXPECT_EQ(app.ChairRecord(0).UserId(), 0);
  EXPECT_EQ(app.ChairRecord(1).UserId(), 300);
  EXPECT_EQ(app.ChairRecord(2).UserId(), 100);
  EXPECT_EQ(app.FindUser(301), nullptr);
}

TEST_F(Updates, TableDataNeedsTheHeadAndEveryRecordItNames) {
  BodyBuilder body(244);
  body.Word(0, 61).Word(4, 62).Word(8, 5).Word(12, 2);
  StartupPlayerRecord a, b;
  a.SetUserId(100), a.SetName("我"), a.SetSilver(77);
  b.SetUserId(200), b.SetName("乙");
  body.Put(244, a).Put(244 + 288, b);
  // One byte short of the second record. The room id is still 0 afterwards, so the size is checked
  // before anything is stored.
  EXPECT_EQ(app.SetTableData(body.data(), body.size() - 1), 0);
  EXPECT_EQ(app.GetRoomId(), 0);
  BodyBuilder nine = body;
  // The body is made long enough for all nine records, which leaves the count above eight as the
  // reason for the refusal.
  nine.Word(12, 9).Resize(244 + 288 * 9);
  EXPECT_EQ(app.SetTableData(nine.data(), nine.size()), 0);
  EXPECT_EQ(app.SetTableData(body.data(), body.size()), 1);
  EXPECT_EQ(app.GetRoomId(), 61);
  EXPECT_EQ(app.GetStartupField1(), 62);
  EXPECT_EQ(app.GetTableNo(), 5);
  EXPECT_EQ(app.GetPlayerCount(), 2);
  EXPECT_EQ(app.ChairRecord(0).Silver(), 77);
  // The startup records were given neither table nor chair. Table 5 comes from the head, and the
  // chair from the record's place in the list.
  EXPECT_EQ(app.ChairRecord(1).Table(), 5);
  EXPECT_EQ(app.ChairRecord(1).Chair(), 1);
  EXPECT_EQ(app.GetChairNo(), 0);
}

TEST_F(Updates, PlayerResultAddsTheTwoPartsOnAnOccupiedChair) {
  UserRecord& r = app.Seat(101, 1, "乙");
  BodyBuilder body(64);
  // Score is 10 + 5 = 15 and silver 300 - 100 = 200, each from two words that lie eight bytes
  // apart.
  body.Word(4, 1).Word(24, 10).Word(28, 300).Word(32, 5).Word(36, -100).Word(44, 3).Text(48, "高手");
  frame.Take();
  app.OnPlayerResult(body.data(), body.size());
  EXPECT_EQ(r.Score(), 15);
  EXPECT_EQ(r.Silver(), 200);
  EXPECT_EQ(r.Games(), 1);
  // Counted as a loss although the second score part is +5; the negative part is the silver's
  // -100.
  EXPECT_EQ(r.Losses(), 1);
  EXPECT_EQ(r.LevelName(), "高手");
  EXPECT_EQ(frame.Take(), (CallLog{kRows, kDetail}));
  for (int32_t chair : {2, -1, 8}) {  // empty chair, out of range
    body.Word(4, chair);
    app.OnPlayerResult(body.data(), body.size());
  }
  EXPECT_TRUE(frame.Take().empty());
  EXPECT_EQ(r.Games(), 1);
}

TEST_F(Updates, SilverAndScoreChangesInGameAndMatchMode) {
  UserRecord& r = app.Seat(101, 1, "乙");
  BodyBuilder change(20);
  // User, chair, kind, and the value at 16. The value replaces the old one and is not added to it,
  // for silver as for score.
  change.Word(0, 101).Word(4, 1).Word(8, 1).Word(16, 4321);
  frame.Take();
  app.SetChairSilver(change.data(), change.size());
  EXPECT_EQ(r.Silver(), 4321);
  // A silver change also passes its 20-byte body on as a deposit notice; the score change below
  // sends only the two refreshes.
  EXPECT_EQ(frame.Take(), (CallLog{kRows, kDetail, "frame:OnDepositNotice(20)"}));
  app.SetChairScore(change.data(), change.size());
  EXPECT_EQ(r.Score(), 4321);
  EXPECT_EQ(frame.Take(), (CallLog{kRows, kDetail}));

  // Kind 0 is no silver change; a negative kind no score change; an empty chair nothing.
  BodyBuilder none = change;
  none.Word(8, 0).Word(16, 1);
  app.SetChairSilver(none.data(), none.size());
  none.Word(8, -1);
  app.SetChairScore(none.data(), none.size());
  BodyBuilder empty = change;
  empty.Word(4, 2);
  app.SetChairSilver(empty.data(), empty.size());
  // A byte short of the 20, so it is ignored like the others; the empty log covers all four calls.
  app.SetChairSilver(change.data(), 19);
  EXPECT_TRUE(frame.Take().empty());
  EXPECT_EQ(r.Silver(), 4321);

  // From here the same bodies reach the startup record of chair 1, and the chair record keeps its
  // 4321.
  app.SetMatchClient(1);
  change.Word(16, 9);
  app.SetChairSilver(change.data(), change.size());
  app.SetChairScore(change.data(), change.size());
  EXPECT_EQ(app.StartupPlayer(1).Silver(), 9);
  EXPECT_EQ(app.StartupPlayer(1).MatchScore(), 9);
  EXPECT_EQ(r.Silver(), 4321);
}

// The amount of 500 reaches the record only when destination is 2 and the game is the own one, 7;
// currency 0 then adds to silver and 1 to score. The rows refresh only when a value changed, while
// the charge notice goes out in each of these cases.
TEST_F(Updates, BalanceChangesByDestinationGameAndCurrency) {
  UserRecord& r = app.Seat(101, 2, "丙");
  struct Case {
    int32_t destination, currency, gameId;
    int32_t silver, score;
    CallLog log;
  } cases[] = {
      {2, 0, 7, 500, 0, {kRows, "frame:OnChargeNotice(116)"}},
      {2, 1, 7, 0, 500, {kRows, "frame:OnChargeNotice(116)"}},
      {2, 5, 7, 0, 0, {"frame:OnChargeNotice(116)"}},   // neither currency
      {1, 0, 7, 0, 0, {"frame:OnChargeNotice(116)"}},   // the reserve box: notice only
      {2, 0, 8, 0, 0, {"frame:OnChargeNotice(116)"}},   // another game
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.destination << "/" << c.currency << "/" << c.gameId);
    // The cases share one record, so a 500 left by an earlier case would otherwise spoil the next.
    r.SetSilver(0), r.SetScore(0);
    BodyBuilder body(116);
    body.Word(0, 101).Word(4, c.destination).Word(8, c.currency).Word(12, c.gameId).Word(24, 500);
    body.Word(112, 2);
    frame.Take();
    app.OnPlayerValueChanged(body.data(), body.size());
    EXPECT_EQ(r.Silver(), c.silver);
    EXPECT_EQ(r.Score(), c.score);
    EXPECT_EQ(frame.Take(), c.log);
  }
  // The first check: the chair's record must hold the change's user, the chair be in range and
  // the body reach the chair word.
  BodyBuilder other(116);
  other.Word(0, 999).Word(4, 2).Word(12, 7).Word(112, 2);
  app.OnPlayerValueChanged(other.data(), other.size());
  other.Word(0, 101).Word(112, 8);
  app.OnPlayerValueChanged(other.data(), other.size());
  other.Word(112, 2);
  // The chair is the last word, at 112 to 115, so 115 bytes cut off its final byte.
  app.OnPlayerValueChanged(other.data(), 115);
  EXPECT_TRUE(frame.Take().empty());

  // 211931: the chair at 152, and the game's hook in place of the charge notice.
  BodyBuilder ex(156);
  // The same leading fields in a longer body. Only the row refresh shows in the frame's log, as no
  // charge notice is sent.
  ex.Word(0, 101).Word(4, 2).Word(8, 0).Word(12, 7).Word(24, 800).Word(152, 2);
  app.OnPlayerValueChangedEx(ex.data(), ex.size());
  EXPECT_EQ(r.Silver(), 800);
  EXPECT_EQ(frame.Take(), (CallLog{kRows}));
}

TEST_F(Updates, NamesFillOccupiedChairsAndAreCutToTheirField) {
  app.Seat(100, 0, "我");
  app.Seat(102, 2, "丙");
  // Eight chairs of 52 bytes each, 416 in all, which is also the size in the forwarded event.
  BodyBuilder body(8 * 52);
  body.Text(0, "新甲").Text(52, "空椅").Fill(104, 52, 0xB0);  // chair 2: 52 GBK lead bytes, no NUL
  frame.Take();
  app.OnNotify211910(body.data(), body.size());
  EXPECT_EQ(app.ChairRecord(0).Name(), "新甲");
  EXPECT_EQ(app.ChairRecord(1).UserId(), 0);
  EXPECT_EQ(app.ChairRecord(2).Name(), std::string(30, '\xB0'));  // 31 bytes, whole characters
  EXPECT_EQ(frame.Take(), (CallLog{"frame:ForwardEvent80000062(416)"}));
  // A body that ends inside chair 0's entry reaches only what it holds.
  app.OnNotify211910(body.data(), 3);
  EXPECT_EQ(app.ChairRecord(0).Name(), "新");
  // An empty body forwards no event: the log below has only the one of the 3-byte body.
  app.OnNotify211910(nullptr, 0);
  EXPECT_EQ(frame.Take(), (CallLog{"frame:ForwardEvent80000062(3)"}));
}

// The cases run on the same records, so their order matters. User 101 must still have avatar 4
// when the "a player" case sets 5; had an earlier refused case been applied, that one would be
// refused as the same avatar.
TEST_F(Updates, AvatarChangeCases) {
  app.Seat(100, 0, "我");
  app.Seat(101, 1, "乙").SetAvatar(4);
  app.Seat(102, 1, "看", "", 0);  // a looker-on watching chair 1
  struct Case {
    const char* what;
    int32_t user, chair, avatar;
    bool randomRoom;
    int result;
  } cases[] = {
      {"same avatar", 101, 1, 4, false, 0},
      {"chair out of range", 101, 8, 5, false, 0},
      {"negative avatar", 101, 1, -1, false, 0},
      {"not at the table", 555, 1, 5, false, 0},
      {"chair differs", 101, 2, 5, false, 0},
      {"random room, another player", 101, 1, 5, true, 0},
      {"random room, the own player", 100, 0, 6, true, 1},
      {"a player", 101, 1, 5, false, 1},
      {"a looker-on", 102, 1, 9, false, 1},
  };
  frame.shownDetailUser = 101;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.Room().SetU32(292, c.randomRoom ? uint32_t{kRoomConfigRandomTable} : 0u);
    BodyBuilder body(12);
    body.Word(0, c.user).Word(4, c.chair).Word(8, c.avatar);
    frame.Take();
    EXPECT_EQ(app.OnNotify211430(body.data(), body.size()), c.result);
    if (c.result == 0) {
      EXPECT_TRUE(frame.Take().empty());
      continue;
    }
    // The lookup must find lookers-on as well, since the last case changes one of them.
    EXPECT_EQ(app.FindUser(c.user)->Avatar(), c.avatar);
    // The detail popup refreshes only for a player it shows.
    CallLog expected{kRows};
    if (c.user == 101) expected.push_back(kDetail);
    EXPECT_EQ(frame.Take(), expected);
  }
  EXPECT_EQ(app.OnNotify211430(nullptr, 0), 0);
}

TEST_F(Updates, MemberChangeSetsOrClearsTheBitOnce) {
  UserRecord& r = app.Seat(101, 1, "乙");
  // Another bit is set beforehand to show that only the member bit, 1, is touched: 0x1000 becomes
  // 0x1001 and then 0x1000 again.
  r.SetStatus(0x1000);
  BodyBuilder body(12);
  body.Word(0, 101).Word(4, 1).Word(8, 1);
  EXPECT_EQ(app.OnNotify211440(body.data(), body.size()), 1);
  EXPECT_EQ(r.Status(), 0x1001u);
  EXPECT_EQ(app.OnNotify211440(body.data(), body.size()), 0);  // already a member
  body.Word(8, 0);
  EXPECT_EQ(app.OnNotify211440(body.data(), body.size()), 1);
  EXPECT_EQ(r.Status(), 0x1000u);
  body.Word(8, 1).Word(4, -1);
  EXPECT_EQ(app.OnNotify211440(body.data(), body.size()), 0);
  // Chair 2 is in range but empty, so user 101 is not found on it.
  body.Word(4, 2);
  EXPECT_EQ(app.OnNotify211440(body.data(), body.size()), 0);
  EXPECT_EQ(app.OnNotify211440(body.data(), 11), 0);
}

TEST_F(Updates, SilverRangePromptsLeaveWithoutTheSafeBoxAndAskWithIt) {
  BodyBuilder answer(16);
  // The silver carried, then the room's limit. The same two words serve both prompts: the minimum
  // lacks 5000 - 3000 = 2000, and the maximum is later passed by 9000 - 5000 = 4000.
  answer.Word(8, 3000).Word(12, 5000);
  app.PromptSilverBelowMin(answer.data(), static_cast<uint32_t>(answer.size()));
  ASSERT_EQ(frame.boxes.size(), 1u);
  EXPECT_TRUE(frame.boxes[0].quits);
  EXPECT_EQ(frame.boxes[0].text, "对不起，您的银子不够啦！");
  EXPECT_EQ(frame.boxes[0].seconds, 10);
  EXPECT_EQ(frame.boxes[0].flags, 0x30);
  EXPECT_EQ(frame.boxes[0].face, "qjf没钱");

  SilverRoom(true);
  app.Room().SetU32(292, kRoomConfigSafeBox);
  app.PromptSilverBelowMin(answer.data(), static_cast<uint32_t>(answer.size()));
  ASSERT_EQ(frame.boxes.size(), 2u);
  EXPECT_EQ(frame.boxes[1].text,
            "本房间最少需携带银子5000两\r\n您只携带了3000两\r\n仍少了2000两,是否从保险箱划银？");
  ASSERT_TRUE(frame.boxes[1].hasOk);
  EXPECT_EQ(frame.boxes[1].ok.code, kCmdInputBarTakeFromSafeBox);
  EXPECT_EQ(frame.boxes[1].ok.target, frame.Object(kSideInputBarName)->GetId());
  // The command carries the room's limit, not the missing 2000.
  EXPECT_EQ(frame.boxes[1].ok.wparam, 5000u);
  EXPECT_EQ(frame.boxes[1].flags, 0x35);
  EXPECT_EQ(frame.boxes[1].face, "qjf财神");

  answer.Word(8, 9000);
  app.PromptSilverAboveMax(answer.data(), static_cast<uint32_t>(answer.size()));
  EXPECT_EQ(frame.boxes.back().text,
            "本房间最多可携带银子5000两\r\n您携带了9000两\r\n仍超了4000两,是否将银子存入保险箱？");
  // Without the input bar no question is asked; a short answer asks nothing.
  frame.Remove(kSideInputBarName);
  app.PromptSilverAboveMax(answer.data(), static_cast<uint32_t>(answer.size()));
  // The bar is put back so that the 15-byte answer alone explains why no box appears. The total of
  // 3 then covers both silent calls.
  frame.Add(kSideInputBarName);
  app.PromptSilverAboveMax(answer.data(), 15);
  EXPECT_EQ(frame.boxes.size(), 3u);

  // The silver option stays on; clearing the safe-box bit alone turns the question back into the
  // plain message.
  app.Room().SetU32(292, 0);
  app.PromptSilverAboveMax(answer.data(), static_cast<uint32_t>(answer.size()));
  EXPECT_EQ(frame.boxes.back().text, "客官，您的银子也太多了，快去存起来吧！");
  EXPECT_EQ(frame.boxes.back().face, "qjf财神");
}

TEST_F(Updates, WelfareResultsWriteBoundedChatLinesOrAGiftBox) {
  fwtest::RecordingObject* bars = frame.Object(kSubSystemName);
  app.OnWelfareConfigResult(1, "x", 0, nullptr);
  EXPECT_TRUE(bars->chat.empty());
  // A failure without a text gets a default line, while the next call's own text is shown as it
  // is.
  app.OnWelfareConfigResult(0, "", 0, nullptr);
  app.OnSilverRewardResult(0, "已领过", 0, 0, 0);
  ASSERT_EQ(bars->chat.size(), 2u);
  EXPECT_EQ(bars->chat[0], " <z=vq系统通知> <c=255>获取低保活动配置失败!\r\n");
  EXPECT_EQ(bars->chat[1], " <z=vq系统通知> <c=255>已领过\r\n");
  // A 400-byte text of two-byte characters: the line stays within 255 bytes and ends whole.
  const std::string longText(400, '\xC4');
  app.OnSilverRewardResult(0, longText.c_str(), 0, 0, 0);
  const std::string& line = bars->chat.back();
  EXPECT_LE(line.size(), GameApp::kMaxChatLine);
  EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
  const std::string head = " <z=vq系统通知> <c=255>";
  // What remains between head and line end must be an even number of bytes, or the cut would have
  // split a character. The head takes 23 bytes and the line end 2, so at most 230 bytes or 115
  // characters of the text fit in 255.
  EXPECT_EQ((line.size() - head.size() - 2) % 2, 0u);

  // Success opens a box with the amount from the last argument instead of writing a chat line. It
  // has no command behind an OK, as there is nothing to decide.
  app.OnSilverRewardResult(1, "", 0, 0, 3000);
  ASSERT_EQ(frame.boxes.size(), 1u);
  EXPECT_EQ(frame.boxes[0].text, "已赠送银子3000两到游戏中!");
  EXPECT_FALSE(frame.boxes[0].hasOk);
  EXPECT_EQ(frame.boxes[0].flags, 0x34);
}

}  // namespace
