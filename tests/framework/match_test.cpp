// The application's match state on a recording root frame: the ranking's sort and its bounds,
// the begin and end of the match, the elimination table, the countdown answer, the wait
// phases, the log-in answers' screens and the text shown before quitting.
#include <gtest/gtest.h>

#include <cstring>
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

// Gives the log line expected for a command sent to an object: the object's name, a colon and the
// code in decimal.
std::string Ev(const char* object, uint32_t code) {
  return std::string(object) + ":" + std::to_string(code);
}

// One ranking entry as a test states it; Ranking writes the fields at offsets 0, 4, 8 and 12 of
// the entry in this order, except that rank comes last.
struct Entry {
  int32_t user, score, silver, rank;
};
// Builds a ranking body: a 24-byte header, then 64 bytes for each entry, so entry 2 starts at 24 +
// 64 * 2 = 152. Header word 4 takes the entry count, which tests overwrite when they need a count
// that disagrees with the body.
BodyBuilder Ranking(const std::vector<Entry>& entries, int32_t qualifyingCount = 0,
                    int32_t qualifyingFlag = 0) {
  BodyBuilder b(24);
  b.Word(0, 77).Word(4, static_cast<int32_t>(entries.size())).Word(8, qualifyingCount);
  b.Word(12, 40).Word(16, 5).Word(20, qualifyingFlag);
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = 24 + 64 * i;
    b.Word(at, entries[i].user).Word(at + 4, entries[i].score).Word(at + 8, entries[i].silver);
    b.Word(at + 12, entries[i].rank).Text(at + 32, "选手");
  }
  // Fixes the length at whole entries, since the short name at offset 32 does not fill the last
  // entry's 64 bytes.
  return b.Resize(24 + 64 * entries.size());
}

// Counts closes of the main window instead of carrying them out, so a test can check both that it
// happened and when.
class MatchApp : public fwtest::TestApp {
 public:
  void CloseMainWindow() override { ++closes; }
  int closes = 0;
};

class Match : public ::testing::Test {
 protected:
  // User 100 becomes the own user, which is why rankings below treat entry 100 specially, and
  // every call to the frame goes into the recorder's log.
  void SetUp() override {
    app.CommandLine().userId = 100;
    app.SetMatchClient(1);
    app.SetGameFrame(&frame);
  }
  // The user ids of the ranking as it stands.
  std::vector<int32_t> RankedUsers() {
    std::vector<int32_t> out;
    const uint8_t* block = app.MatchRanking();
    for (int i = 0; i < app.GetMatchRankingCount(); ++i) {
      int32_t v;
      // The block is plain bytes, so the id, the first word of each entry, is copied out rather
      // than read through a cast pointer.
      std::memcpy(&v, block + 24 + 64 * i, 4);
      out.push_back(v);
    }
    return out;
  }

  // Members are built in this order and destroyed in reverse, so the scratch folders exist for the
  // whole life of the app.
  fwtest::ScratchFolders folders;
  MatchApp app;
  fwtest::RecordingFrame frame;
};

TEST_F(Match, RankingPutsTheOwnEntryFirstThenRanks) {
  app.StartupPlayer(0).SetUserId(100);
  app.StartupPlayer(1).SetUserId(30);
  // Ranks arrive as 1, 3, 7, 2. The own entry leads despite rank 7, and the rest follow as 10, 20,
  // 30. Each score equals the rank and each silver is eleven times it, so a value taken from the
  // wrong entry would show.
  const BodyBuilder body = Ranking({{10, 1, 11, 1}, {30, 3, 33, 3}, {100, 7, 77, 7}, {20, 2, 22, 2}});
  EXPECT_EQ(app.OnMatchRankingNotice(body.data(), body.size()), 1);
  EXPECT_EQ(RankedUsers(), (std::vector<int32_t>{100, 10, 20, 30}));
  // Players with a start-up record take their values from their entry.
  EXPECT_EQ(app.StartupPlayer(0).Rank(), 7);
  EXPECT_EQ(app.StartupPlayer(0).MatchScore(), 7);
  EXPECT_EQ(app.StartupPlayer(0).Silver(), 77);
  EXPECT_EQ(app.StartupPlayer(1).Rank(), 3);
  // Each entry moves whole, its name with it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(app.MatchRanking() + 24 + 64 + 32)), "选手");
  // The sorted ranking is announced to two objects, the subsystem before the main game; the log
  // compares order as well as content.
  EXPECT_EQ(frame.Take(), (CallLog{Ev(kSubSystemName, kCmdMatchRankingSorted),
                                   Ev(kMainGameName, kCmdMatchRankingSorted)}));
}

TEST_F(Match, QualifyingEntriesComeRightAfterTheOwnEntry) {
  // The count of 2 with the flag set covers users 10 and 11, the first two of the body. They go
  // ahead of 12 and 13 although their ranks 9 and 8 are worse, and rank still decides between
  // them, so 11 precedes 10.
  const BodyBuilder body =
      Ranking({{10, 0, 0, 9}, {11, 0, 0, 8}, {12, 0, 0, 1}, {100, 0, 0, 5}, {13, 0, 0, 2}}, 2, 1);
  app.OnMatchRankingNotice(body.data(), body.size());
  EXPECT_EQ(RankedUsers(), (std::vector<int32_t>{100, 11, 10, 12, 13}));
  // Without the flag the count means nothing.
  const BodyBuilder plain = Ranking({{10, 0, 0, 9}, {11, 0, 0, 8}, {12, 0, 0, 1}}, 2, 0);
  app.OnMatchRankingNotice(plain.data(), plain.size());
  EXPECT_EQ(RankedUsers(), (std::vector<int32_t>{12, 11, 10}));
}

TEST_F(Match, EmptyRankingReplacesTheHeaderAloneAndSendsNothing) {
  app.StartupPlayer(0).SetUserId(10);
  app.StartupPlayer(0).SetRank(4);
  const BodyBuilder body = Ranking({});
  EXPECT_EQ(app.OnMatchRankingNotice(body.data(), body.size()), 1);
  EXPECT_EQ(app.GetMatchRankingCount(), 0);
  // Word 12 was set to 40 by Ranking, so reading it back proves that the header was taken even
  // with no entries behind it.
  int32_t rest;
  std::memcpy(&rest, app.MatchRanking() + 12, 4);
  EXPECT_EQ(rest, 40);
  // No entry names user 10, so the rank set before the notice stays.
  EXPECT_EQ(app.StartupPlayer(0).Rank(), 4);
  EXPECT_TRUE(frame.Take().empty());
  // One byte short of the 24-byte header, the body is refused with 0.
  EXPECT_EQ(app.OnMatchRankingNotice(body.data(), 23), 0);
}

TEST_F(Match, RankingCountIsBoundedByTheBlockAndTheBody) {
  // A count of 500 with 120 entries: 100 are taken.
  std::vector<Entry> many;
  // Ranks fall as the index rises, so sorting reverses the entries. The twenty beyond the limit
  // hold ranks 1 to 20 and would lead the list if they had been taken.
  for (int i = 0; i < 120; ++i) many.push_back({1000 + i, 0, 0, 120 - i});
  BodyBuilder body = Ranking(many);
  body.Word(4, 500);
  app.OnMatchRankingNotice(body.data(), body.size());
  EXPECT_EQ(app.GetMatchRankingCount(), 100);
  EXPECT_EQ(RankedUsers().front(), 1099);  // rank 21, the lowest of the first hundred
  // A count of 5 with two and a half entries in the body: two.
  BodyBuilder cut = Ranking({{1, 0, 0, 2}, {2, 0, 0, 1}, {3, 0, 0, 3}});
  cut.Word(4, 5);
  // The length passed is 184 bytes; less the header that is 160, which holds two whole entries of
  // 64. User 3, only half present, is dropped although the header claims five.
  app.OnMatchRankingNotice(cut.data(), 24 + 64 * 2 + 32);
  EXPECT_EQ(RankedUsers(), (std::vector<int32_t>{2, 1}));
  // A negative count is none.
  cut.Word(4, -3);
  // The full body is passed here, so only the negative count can empty the ranking.
  app.OnMatchRankingNotice(cut.data(), cut.size());
  EXPECT_EQ(app.GetMatchRankingCount(), 0);
}

// The over notice comes first on purpose: a later begin notice moves the state back from 600 to
// 500, so neither handler depends on the other having run.
TEST_F(Match, StateFollowsBeginAndOverWhateverTheOrder) {
  BodyBuilder body(8);
  app.OnMatchOverNotice(body.data(), body.size());
  EXPECT_EQ(app.MatchStatus()[2], 600);
  EXPECT_EQ(app.IsMatchStateAtLeast600(), 1);
  EXPECT_EQ(frame.Take(), (CallLog{Ev(kSubSystemName, kCmdMatchListStopClock), "frame:OnMatchOver(8)"}));
  app.OnMatchBeginNotice(body.data(), body.size());
  EXPECT_EQ(app.MatchStatus()[2], 500);
  EXPECT_EQ(frame.Take(), (CallLog{"frame:OnMatchBegin(8)"}));
}

TEST_F(Match, EliminationTableSetsTheTableThenShowsItAndMakesBusy) {
  BodyBuilder body(244);
  // Word 8 becomes the table number and word 136 the round; one player record follows the 244-byte
  // head.
  body.Word(8, 3).Word(12, 1).Word(136, 2);
  nbx::hall::StartupPlayerRecord p;
  p.SetUserId(100);
  body.Put(244, p);
  EXPECT_EQ(app.OnMatchTableDataNotice(body.data(), body.size()), 1);
  EXPECT_EQ(app.GetTableNo(), 3);
  // The head names the round, which the round text shows.
  EXPECT_EQ(app.GetEliminationRound(), 2);
  EXPECT_EQ(app.GetBusyFlag(), 1);
  EXPECT_EQ(frame.Take(), (CallLog{"frame:ShowEliminationRound(532)"}));
  // Busy is cleared first so that the refused body, one byte short, would be caught if it set the
  // flag again.
  app.ClearBusy();
  EXPECT_EQ(app.OnMatchTableDataNotice(body.data(), body.size() - 1), 0);
  EXPECT_EQ(app.GetBusyFlag(), 0);
  EXPECT_TRUE(frame.Take().empty());
}

TEST_F(Match, CountdownAnswerFillsTheOwnRecordsAndTheStatus) {
  BodyBuilder body(328);
  body.Word(0, 100).Text(20, "我").Word(96, 3).Word(192, 1500);
  // The status block is 17 words from offset 260, ending at 260 + 68 = 328, the exact body size.
  // Word w holds 1000 + w, so each value read back tells which index it came from.
  for (int w = 0; w < 17; ++w) body.Word(260 + 4 * w, 1000 + w);
  app.SetTableNo(6);
  // One byte too few leaves everything untouched: the chair is still -1 and the frame is not
  // called.
  app.OnMatchCountdown(body.data(), 327);
  EXPECT_EQ(app.GetChairNo(), -1);
  EXPECT_TRUE(frame.Take().empty());
  app.OnMatchCountdown(body.data(), body.size());
  EXPECT_EQ(app.GetChairNo(), 0);
  EXPECT_EQ(app.MatchStatus()[2], 1002);
  EXPECT_EQ(app.MatchStatus()[16], 1016);
  EXPECT_EQ(app.StartupPlayer(0).Grade(), 3);
  EXPECT_EQ(app.StartupPlayer(0).I32(264), 1009);  // the next grade's score, status word 9
  EXPECT_EQ(app.ChairRecord(0).Name(), "我");
  EXPECT_EQ(app.ChairRecord(0).Silver(), 1500);
  // The table is the one set on the app before the call; the test puts no table number into the
  // body.
  EXPECT_EQ(app.ChairRecord(0).Table(), 6);
  EXPECT_EQ(frame.Take(), (CallLog{"frame:StartMatchCountdown"}));
}

TEST_F(Match, WaitPhasesFixTheChairAndTheLaterTwoMakeBusy) {
  struct Case {
    void (GameApp::*phase)(const uint8_t*, size_t);
    const char* shown;
    int busy;
  } cases[] = {{&GameApp::OnMatchWaitPhase1, "frame:ShowMatchWaitPhase1", 0},
               {&GameApp::OnMatchWaitPhase2, "frame:ShowMatchWaitPhase2", 1},
               {&GameApp::OnMatchWaitPhase3, "frame:ShowMatchWaitPhase3", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // The chair and the flag are reset before each phase, as the previous one leaves chair 0 and
    // perhaps busy behind. The handlers are called with a null body of size 0, so they must work
    // without reading it.
    app.SetChairNo(-1);
    app.ClearBusy();
    (app.*c.phase)(nullptr, 0);
    EXPECT_EQ(app.GetChairNo(), 0);
    EXPECT_EQ(app.GetBusyFlag(), c.busy);
    EXPECT_EQ(frame.Take(), (CallLog{c.shown}));
  }
  // A chair that is already known is kept; only -1 was replaced by 0 above.
  app.SetChairNo(2);
  app.OnMatchWaitPhase2(nullptr, 0);
  EXPECT_EQ(app.GetChairNo(), 2);
}

TEST_F(Match, LogInAnswerScreensShowTheirPictures) {
  struct Case {
    void (GameApp::*screen)(const uint8_t*, size_t);
    const char* picture;
  } cases[] = {
      {&GameApp::ShowMatchNotSignedUp, "animation_NoSignUp"},
      {&GameApp::ShowMatchWashout, "bit_Washout"},
      {&GameApp::ShowMatchEnded, "bit_MatchEnd"},
      {&GameApp::ShowMatchLate, "bit_MatchLate"},
      {&GameApp::ShowMatchStarted, "bit_MatchStarted"},
      {&GameApp::ShowMatchSystemCancel, "bit_SystemCancel"},
      {&GameApp::ShowMatchSelfCancel, "bit_SelfCancel"},
      {&GameApp::ShowMatchWaitSignUpCheck, "bit_WaitSignUpCheck"},
      {&GameApp::ShowMatchSystemRejected, "bit_SystemRejected"},
  };
  for (const Case& c : cases) {
    (app.*c.screen)(nullptr, 0);
    EXPECT_EQ(frame.Take(), (CallLog{std::string("frame:") + c.picture}));
  }
  // With no frame to show the picture on, the call must still return normally.
  app.SetGameFrame(nullptr);
  app.ShowMatchEnded(nullptr, 0);
}

TEST_F(Match, TextAndQuitWaitsFiveSecondsThenClosesTheMainWindow) {
  std::vector<std::string> steps;
  // The hook takes the place of the real wait, so the test does not pause. It notes the number of
  // closes at that moment, and 0 proves that the wait comes before the close.
  app.SetUiWait([&](uint32_t ms) {
    steps.push_back("wait " + std::to_string(ms) + " closes " + std::to_string(app.closes));
  });
  app.ShowTextAndQuit("比赛已结束");
  EXPECT_EQ(steps, (std::vector<std::string>{"wait 5000 closes 0"}));
  EXPECT_EQ(app.closes, 1);
}

}  // namespace
