// The match list bar on generated rankings (the local hall has no match mode): the clock and
// sign-up lines, the name strip's fitting, the rows' styles and texts, the digits and their
// layouts by the own state, and the row menu's commands.
#include "panels/match_list_bar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/image_text.h"
#include "engine/objects/list_box.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "engine/text/rich_text_model.h"
#include "platform/clipboard.h"
#include "tests/panels/user_list_fixture.h"

namespace {

using namespace listtest;

// One entry as SetRanking writes it. An entry whose userId is kOwnId is the player's own, which
// decides its row style and the layout of the digits.
struct Ranked {
  int32_t userId;
  int32_t score;
  int32_t rank;
  int32_t state;
  int32_t eliminated;
  const char* name;
};

// Copies the four bytes in the machine's own order. Using memcpy lets p point anywhere in the byte
// block without regard to alignment.
void PutWord(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

class MatchListTest : public ListScene {
 protected:
  // The bar is built from these pictures when it is made, so they come first. The row picture has
  // five frames: 0 for hovering and 1 to 4 for the row styles.
  void SetUp() override {
    ListScene::SetUp();
    AddImage(CMatchListBar::kBarImage, paneltest::Picture(230, 300, [](int, int) {
               return 0x303030u;
             }));
    AddImage(CMatchListBlock::kRowImage, widgettest::FramePicture(200, 24, 5));
    AddImage(CMatchListBar::kRankDigits, widgettest::FramePicture(8, 12, 10));
    AddImage(CMatchListBar::kRestDigits, widgettest::FramePicture(8, 12, 10));
    AddImage(CMatchListBar::kDivisionImage, paneltest::Picture(6, 12, [](int, int) { return 0u; }));
    SeatPlayers();
  }
  // Writes the ranking block: entries in order, the rest count and the qualifying fields.
  void SetRanking(const std::vector<Ranked>& entries, int32_t rest, int32_t qualifying = 0,
                  int32_t qualifyingCount = 0) {
    uint8_t* block = app_.MatchRanking();
    // Clearing the whole block removes entries of an earlier call and leaves zero in the fields
    // that are not written below.
    std::memset(block, 0, GameApp::kRankingBlockSize);
    PutWord(block + 4, static_cast<int32_t>(entries.size()));
    PutWord(block + 8, qualifyingCount);
    PutWord(block + 12, rest);
    PutWord(block + 20, qualifying);
    for (size_t i = 0; i < entries.size(); ++i) {
      // Entries are 64 bytes apart behind the header, so entry 2 starts 128 bytes after it. The
      // numbers lie in the first half of an entry and the name starts at byte 32.
      uint8_t* e = block + GameApp::kRankingHeaderSize + 64 * i;
      PutWord(e + 0, entries[i].userId);
      PutWord(e + 4, entries[i].score);
      PutWord(e + 12, entries[i].rank);
      PutWord(e + 16, entries[i].state);
      PutWord(e + 20, entries[i].eliminated);
      // At most 31 bytes are copied into the cleared field, so its last byte stays zero and a long
      // name is still terminated.
      std::strncpy(reinterpret_cast<char*>(e + 32), entries[i].name, 31);
    }
  }
  CMatchListBar* MakeBar() {
    auto* bar = Make<CMatchListBar>();
    bar->MoveTo(115, 150);
    bar->Layout();
    Pump(20);
    return bar;
  }
  // The rows are objects embedded in the list's rich text, and an item's code is the id of its
  // object. Following the items gives the rows in text order, and the cast skips items that are
  // not match rows.
  std::vector<CMatchListBlock*> Rows(CMatchListBar* bar) {
    std::vector<CMatchListBlock*> rows;
    for (RichTextItem* it = bar->GetList()->Model().FirstItem(); it; it = it->next)
      if (auto* b = dynamic_cast<CMatchListBlock*>(bar->GetList()->FindObjectById(it->code)))
        rows.push_back(b);
    return rows;
  }
  // Hands the event straight to the list, so it has been dealt with on return. Menu commands pass
  // null and send id 0, because they act on the row selected before.
  void SendRow(CMatchPlayerList* list, uint32_t code, CMatchListBlock* block) {
    EngineEvent ev;
    MakeEvent(&ev, list->GetId(), code, block ? block->GetId() : 0, 0);
    list->HandleEvent(&ev);
  }
};

TEST_F(MatchListTest, ClockCountsFromTheResumedTimeAndShowsHoursMinutesSeconds) {
  CMatchListBar* bar = MakeBar();
  // No resumable time: the clock stays off.
  bar->ResumeClock();
  EXPECT_FALSE(bar->IsClockRunning());
  // The time to resume from is stored negative: -3724 means 3724 seconds have passed, which is 1
  // hour, 2 minutes and 4 seconds.
  app_.matchTime = -3724;
  bar->ResumeClock();
  ASSERT_TRUE(bar->IsClockRunning());
  EXPECT_EQ(bar->GetElapsed(), 3724);
  // The engine's tick after a second has passed.
  Pump(1020);
  // The 20 ms beyond the second leave room for the tick. 3725 = 3600 + 2 * 60 + 5, hence the text
  // 01, 02, 05 below.
  EXPECT_EQ(bar->GetElapsed(), 3725);
  const std::string text = bar->GetProgressText();
  EXPECT_NE(text.find("01小时02分05秒"), std::string::npos) << text;
  EXPECT_EQ(text.find("总第"), std::string::npos);
  // With the own start-up record the round is shown, one past the games played.
  app_.StartupPlayer(0).SetUserId(kOwnId);
  app_.StartupPlayer(0).SetGames(2);
  // Ticking by hand redraws the text at once. Two games played give round 03.
  bar->TickClock();
  EXPECT_NE(bar->GetProgressText().find("总第<rgb=198,255,10> 03 "), std::string::npos);
  bar->StopClock();
  EXPECT_FALSE(bar->IsClockRunning());
  const int32_t stopped = bar->GetElapsed();
  Pump(2000);
  EXPECT_EQ(bar->GetElapsed(), stopped);
  // StartClock begins again at zero, where ResumeClock picks up the stored time.
  bar->StartClock();
  EXPECT_EQ(bar->GetElapsed(), 0);
  for (int second = 1; second <= 3; ++second) {
    Pump(1020);
    EXPECT_EQ(bar->GetElapsed(), second);
  }
  bar->StopClock();
}

TEST_F(MatchListTest, SignUpCountShowsOnlyBeforeTheMatchRuns) {
  CMatchListBar* bar = MakeBar();
  bar->ShowSignUpCount(37);
  EXPECT_NE(bar->GetProgressText().find(" 37 "), std::string::npos);
  // With this status field set the match counts as running, so the call with 40 leaves the text
  // with 37 in place.
  app_.MatchStatus()[2] = 500;
  bar->ShowSignUpCount(40);
  EXPECT_NE(bar->GetProgressText().find(" 37 "), std::string::npos);
}

TEST_F(MatchListTest, LongMatchNameIsDrawnSmallerToFit) {
  CMatchListBar* bar = MakeBar();
  app_.Match().SetName("春季赛");
  bar->DrawMatchName();
  EXPECT_EQ(bar->GetNameHalfSize(), 16);
  // 20 bytes at 16 pixels would need 320 of the strip's 230 - 30.
  app_.Match().SetName("全国斗地主大奖赛决赛");
  bar->DrawMatchName();
  // At 10 pixels a byte the 20 bytes take exactly the 200 that are free. The short name before has
  // 6 bytes, needs 96 and keeps the full 16.
  EXPECT_EQ(bar->GetNameHalfSize(), 10);
}

// The rows follow the order of the entries in the block, not their ranks, which are 3, 1, 5, 6 and
// 7 here.
TEST_F(MatchListTest, RowsShowTheOwnEntryFirstInFrameOneAndOutOnlyUnlessStateMinusFour) {
  SetRanking({{kOwnId, 50, 3, 0, 0, "甲方"},
              {1002, 70, 1, 0, 0, "乙方"},
              {1003, 10, 5, 0, 1, "丙方"},
              {3001, 20, 6, -4, 1, "丁方"},
              {3002, 30, 7, 0, 0, "戊方"}},
             4, 1, 2);
  CMatchListBar* bar = MakeBar();
  bar->RebuildRanking();
  const std::vector<CMatchListBlock*> rows = Rows(bar);
  ASSERT_EQ(rows.size(), 5u);
  // Style and text are chosen separately. 1003 is eliminated and shows the word for out, while
  // 3001 is eliminated too but keeps its score because of state -4. 3002 shares style 3 with 1003
  // and still shows its score.
  struct Want {
    int32_t style;
    int32_t frame;
    const char* right;
  } want[] = {{5, 1, "50"}, {2, 2, "70"}, {3, 3, "出局"}, {4, 4, "20"}, {3, 3, "30"}};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]->GetRowStyle(), want[i].style);
    EXPECT_EQ(rows[i]->GetDrawnFrame(), want[i].frame);
    EXPECT_EQ(rows[i]->GetRightText(), want[i].right);
  }
  EXPECT_EQ(rows[0]->GetName(), "甲方");
  // Hovering highlights with frame 0; leaving gives the style's frame back.
  SendRow(bar->GetList(), kMatchRowEnter, rows[1]);
  // Entering changes the drawn frame, and leaving must bring back frame 2 from the row's style, so
  // the style has to outlast the hover.
  EXPECT_EQ(rows[1]->GetDrawnFrame(), 0);
  SendRow(bar->GetList(), kMatchRowLeave, rows[1]);
  EXPECT_EQ(rows[1]->GetDrawnFrame(), 2);
  // Rows are rebuilt from scratch.
  bar->RebuildRanking();
  EXPECT_EQ(Rows(bar).size(), 5u);
}

// States -1, -2 and -4 show the rank alone, while -3 keeps the full layout like 0. A test for
// negative states in general would therefore be wrong.
TEST_F(MatchListTest, DigitsCountToTheRankAndRestAndTheLayoutFollowsTheOwnState) {
  struct Case {
    int32_t state;
    bool rankOnly;
  } cases[] = {{0, false}, {-1, true}, {-2, true}, {-4, true}, {-3, false}};
  // One bar serves all the cases, so the layout has to switch both ways: the last case must bring
  // back the division and rest digits that -4 hid.
  CMatchListBar* bar = MakeBar();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    SetRanking({{kOwnId, 50, 12, c.state, 0, "甲方"}, {1002, 70, 1, 0, 0, "乙方"}}, 40);
    bar->RebuildRanking();
    // The digits count towards their target over time, so the numbers are read after two seconds.
    // The rest digits reach 40 even while hidden.
    Pump(2000);
    EXPECT_EQ(bar->GetRankDigits()->GetNumber(), 12);
    EXPECT_EQ(bar->GetRestDigits()->GetNumber(), 40);
    EXPECT_TRUE(bar->GetRankDigits()->IsVisible());
    EXPECT_EQ(bar->GetDivision()->IsVisible(), !c.rankOnly);
    EXPECT_EQ(bar->GetRestDigits()->IsVisible(), !c.rankOnly);
    // Without the other two parts the rank digits sit ten pixels lower, at 125 instead of 115.
    EXPECT_DOUBLE_EQ(bar->GetRankDigits()->GetY(), bar->GetTop() + (c.rankOnly ? 125 : 115));
  }
  // Nobody left in the match: the digits go.
  SetRanking({{kOwnId, 50, 12, 0, 0, "甲方"}}, 0);
  bar->RebuildRanking();
  EXPECT_FALSE(bar->GetRankDigits()->IsVisible());
  EXPECT_FALSE(bar->GetRestDigits()->IsVisible());
}

TEST_F(MatchListTest, RowMenuRequestsCallsAndCopiesForTheSelectedRow) {
  SetRanking({{kOwnId, 50, 3, 0, 0, "甲方"}, {1002, 70, 1, 0, 0, "乙方"}, {3001, 9, 4, 0, 0, "远方"}},
             3);
  CMatchListBar* bar = MakeBar();
  bar->RebuildRanking();
  CMatchPlayerList* list = bar->GetList();
  const std::vector<CMatchListBlock*> rows = Rows(bar);
  ASSERT_EQ(rows.size(), 3u);
  // A left click both selects the row and asks for the player's details. A right click selects and
  // opens the menu without asking, as the request counts below show.
  SendRow(list, kMatchRowLeftClick, rows[1]);
  EXPECT_EQ(list->GetSelected(), rows[1]);
  EXPECT_EQ(rows[1]->GetHighlight(), 1);
  EXPECT_EQ(app_.connect.matchPlayers, std::vector<int32_t>{1002});
  // A right click opens the menu; calling needs a seat.
  SendRow(list, kMatchRowRightClick, rows[2]);
  EXPECT_EQ(rows[1]->GetHighlight(), 0);
  ASSERT_TRUE(list->GetMenu()->IsVisible());
  EXPECT_FALSE(list->GetMenuItem(1)->IsEnabled());
  // The command is sent although its menu item is disabled, so the handler has to check for the
  // seat itself. It makes no call but still closes the menu.
  SendRow(list, kMatchMenuCall, nullptr);
  EXPECT_TRUE(app_.connect.calls.empty());
  EXPECT_FALSE(list->GetMenu()->IsVisible());
  SendRow(list, kMatchRowRightClick, rows[1]);
  EXPECT_TRUE(list->GetMenuItem(1)->IsEnabled());
  SendRow(list, kMatchMenuCall, nullptr);
  EXPECT_EQ(app_.connect.calls, std::vector<int32_t>{1002});
  // One echo belongs to the one call that went out; the refused call left none.
  EXPECT_EQ(echoes_.size(), 1u);
  SendRow(list, kMatchRowRightClick, rows[1]);
  SendRow(list, kMatchMenuDetails, nullptr);
  EXPECT_EQ(app_.connect.matchPlayers, (std::vector<int32_t>{1002, 1002}));
  SendRow(list, kMatchRowRightClick, rows[2]);
  SendRow(list, kMatchMenuCopyName, nullptr);
  EXPECT_EQ(plat::GetClipboardText(), "远方");
  // A row id that names no row does nothing.
  EngineEvent ev;
  MakeEvent(&ev, list->GetId(), kMatchRowLeftClick, 999999, 0);
  list->HandleEvent(&ev);
  EXPECT_EQ(app_.connect.matchPlayers.size(), 2u);
}

// A skin without the match list's pictures.
class MatchListBareTest : public paneltest::PanelScene {};

// Without the bar picture the object exists but has no list or strip. The public calls below must
// therefore return without touching those null parts.
TEST_F(MatchListBareTest, MissingBarPictureBuildsNothing) {
  auto* bar = Make<CMatchListBar>();
  EXPECT_EQ(bar->GetList(), nullptr);
  EXPECT_EQ(bar->GetStrip(), nullptr);
  bar->Layout();
  bar->RebuildRanking();
  bar->DrawMatchName();
  bar->TickClock();
  bar->ShowSignUpCount(3);
}

}  // namespace
