// The advert bar: its score grid from the hand-score ring, sideways scrolling by columns, the
// tabs and the timed fall-back to the advert page, the page operations the frame and the game
// use, and its place in the side-bar container.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/objects/button.h"
#include "engine/objects/text_entity.h"
#include "framework/frame_commands.h"
#include "framework/html_ctrl.h"
#include "panels/advert_bar.h"
#include "panels/scroll_bar_widget.h"
#include "platform/ini.h"
#include "panels/system_bar_commands.h"
#include "tests/panels/system_bar_fixture.h"

namespace {

using namespace bartest;

class AdvertBarTest : public SystemBarEngine {
 protected:
  static constexpr int kBarW = 200;
  static constexpr int kTabW = 40;

  void SetUp() override {
    SystemBarEngine::SetUp();
    core_.SetInt(CAdvertBar::kSettingColumnWidth, 70);
    AddImage("btnAdvertTab", kTabW, 20, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF});
    AddImage("btnScoreTab", kTabW, 20, {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00});
    // The chair of the fixture's own user is emptied: tests seat whom they need.
    app_.ChairRecord(1) = nbx::hall::UserRecord{};
  }

  void Ini(const char* key, const char* value) {
    ASSERT_TRUE(plat::WriteIniString("GAMESET", key, value, app_.GetIniPath()));
  }

  CAdvertBar* MakeAdvertBar() {
    auto* bar = objects_->Add(std::make_unique<CAdvertBar>());
    bar->Resize(kBarW, 150);
    bar->MoveTo(kBarW / 2.0, 75);
    bar->Show();
    bar->Layout();
    return bar;
  }

  void SetHands(int n) {
    app_.RoundCount() = n;
    for (int chair = 0; chair < 3; ++chair) {
      app_.RoundTotals()[chair] = 1000 + chair;
      for (int k = 0; k < GameApp::kRoundHistory; ++k)
        app_.RoundScores()[chair][k] = chair * 100 + k;  // ring slot k of chair
    }
  }

  void RunSeconds(int seconds) {
    for (int i = 0; i < seconds * 100; ++i) {
      clock_.Advance(10);
      core_.Tick();
    }
  }

  bool PageVisible(CAdvertBar* bar) { return bar->GetView() && bar->GetView()->IsVisible(); }
};

TEST_F(AdvertBarTest, GridColumnsAndHeadersFollowTheHandCount) {
  app_.Seat(7, 0, "甲");
  const struct {
    int hands;
    int columns;
    int width;
    std::vector<std::string> firstHeaders;
    size_t headerCount;
  } cases[] = {
      {0, 2, 250, {}, 0},                              // one empty hand column
      {1, 2, 250, {"第1局"}, 1},
      {3, 4, 390, {"第3局", "第2局", "第1局"}, 3},
      {45, 31, 31 * 70 + 110, {"第45局", "第44局"}, 30},  // the newest 30 only
  };
  CAdvertBar* bar = MakeAdvertBar();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hands);
    SetHands(c.hands);
    const AdvertScoreGrid grid = bar->BuildScoreGrid();
    EXPECT_EQ(grid.columns, c.columns);
    EXPECT_EQ(grid.width, c.width);
    EXPECT_EQ(grid.height, 4 * 26 + 22);  // at least four rows
    ASSERT_EQ(grid.handHeaders.size(), c.headerCount);
    for (size_t k = 0; k < c.firstHeaders.size(); ++k)
      EXPECT_EQ(grid.handHeaders[k], c.firstHeaders[k]);
    if (c.hands == 45) {
      EXPECT_EQ(grid.handHeaders.back(), "第16局");
    }
    bar->RefreshScoreTable();
    EXPECT_EQ(bar->GetScoreCanvas()->GetCanvasWidth(), c.width);
  }
}

TEST_F(AdvertBarTest, NarrowGridIsWidenedToTheBar) {
  core_.SetInt(CAdvertBar::kSettingColumnWidth, 20);
  CAdvertBar* bar = MakeAdvertBar();
  EXPECT_EQ(bar->BuildScoreGrid().width, kBarW);  // 2 x 20 + 110 is narrower
}

TEST_F(AdvertBarTest, OccupiedChairsFillTheRowsWithTheirRingScores) {
  app_.Seat(7, 0, "甲");
  app_.Seat(9, 2, "丙");
  SetHands(45);
  CAdvertBar* bar = MakeAdvertBar();
  const AdvertScoreGrid grid = bar->BuildScoreGrid();
  ASSERT_EQ(grid.rows.size(), 2u);
  EXPECT_EQ(grid.rows[0].chair, 0);
  EXPECT_EQ(grid.rows[0].name, "甲");
  EXPECT_EQ(grid.rows[1].chair, 2);
  EXPECT_EQ(grid.rows[1].name, "丙");
  EXPECT_EQ(grid.rows[1].total, 1002);
  ASSERT_EQ(grid.rows[1].scores.size(), 30u);
  // Hand 45 is ring slot 44 mod 30 = 14, hand 16 is slot 15, hand 31 is slot 0.
  EXPECT_EQ(grid.rows[1].scores.front(), 200 + 14);
  EXPECT_EQ(grid.rows[1].scores.back(), 200 + 15);
  EXPECT_EQ(grid.rows[1].scores[14], 200 + 0);
}

TEST_F(AdvertBarTest, ArrowsScrollByColumnsAndSnapNearTheEdge) {
  app_.Seat(7, 0, "甲");
  SetHands(45);
  CAdvertBar* bar = MakeAdvertBar();
  ASSERT_NE(bar->GetScrollBar(), nullptr);
  EXPECT_EQ(bar->GetScrollOffset(), 0);
  bar->ScrollScoreRight();
  EXPECT_EQ(bar->GetScrollOffset(), 100);  // 70 snaps to 100
  bar->ScrollScoreRight();
  EXPECT_EQ(bar->GetScrollOffset(), 170);
  const engine::ScrollNumbers at150{150, kBarW, 2280};
  bar->OnScoreScroll(&at150);
  EXPECT_EQ(bar->GetScrollOffset(), 150);
  bar->ScrollScoreLeft();
  EXPECT_EQ(bar->GetScrollOffset(), 0);  // 80 is below 100
  // The right end stops at canvas width - bar width.
  for (int i = 0; i < 40; ++i) bar->ScrollScoreRight();
  EXPECT_EQ(bar->GetScrollOffset(), 2280 - kBarW);
  // A redraw starts at the left again.
  EngineEvent refresh{bar->GetId(), kCmdRefreshAdvertScores, 0, 0};
  bar->HandleEvent(&refresh);
  EXPECT_EQ(bar->GetScrollOffset(), 0);
}

TEST_F(AdvertBarTest, StartsOnTheScoreTabAndFallsBackAfterTheIniDelay) {
  Ini("AdvertACSencond", "2");
  Ini("AdvertACMaxCount", "2");
  CAdvertBar* bar = MakeAdvertBar();
  EXPECT_EQ(bar->GetFallbackSeconds(), 2);
  EXPECT_EQ(bar->GetScoreShown(), 1);
  EXPECT_TRUE(bar->GetSecondTab()->IsLocked());
  EXPECT_FALSE(bar->GetAdvertTab()->IsLocked());
  EXPECT_FALSE(PageVisible(bar));
  EXPECT_TRUE(bar->GetScoreCanvas()->IsVisible());

  input_->OnMouseMove(kBarW + 50, 400, 0);
  RunSeconds(1);
  EXPECT_EQ(bar->GetScoreShown(), 1);
  RunSeconds(2);
  EXPECT_EQ(bar->GetScoreShown(), 0);
  EXPECT_TRUE(bar->GetAdvertTab()->IsLocked());
  EXPECT_FALSE(bar->GetSecondTab()->IsLocked());
  EXPECT_TRUE(PageVisible(bar));
  EXPECT_FALSE(bar->GetScoreCanvas()->IsVisible());

  // The user's return to the score tab arms the last fallback; the next return arms none.
  EngineEvent score{bar->GetId(), CAdvertBar::kCmdShowScoreTab, 0, 0};
  bar->HandleEvent(&score);
  EXPECT_EQ(bar->GetFallbacksLeft(), 0);
  RunSeconds(3);
  EXPECT_EQ(bar->GetScoreShown(), 0);
  bar->HandleEvent(&score);
  RunSeconds(3);
  EXPECT_EQ(bar->GetScoreShown(), 1);
}

TEST_F(AdvertBarTest, FallbackWaitsWhileTheMouseRestsOnTheBar) {
  Ini("AdvertACSencond", "1");
  CAdvertBar* bar = MakeAdvertBar();
  input_->OnMouseMove(kBarW / 2, 75, 0);
  RunSeconds(3);
  EXPECT_EQ(bar->GetScoreShown(), 1);
  input_->OnMouseMove(kBarW + 50, 400, 0);
  RunSeconds(2);
  EXPECT_EQ(bar->GetScoreShown(), 0);
}

TEST_F(AdvertBarTest, NoFallbackWithMaxCountZeroOrAfterAGridPress) {
  {
    Ini("AdvertACSencond", "1");
    Ini("AdvertACMaxCount", "0");
    CAdvertBar* bar = MakeAdvertBar();
    input_->OnMouseMove(kBarW + 50, 400, 0);
    RunSeconds(2);
    EXPECT_EQ(bar->GetScoreShown(), 1);
    EngineEvent advert{bar->GetId(), CAdvertBar::kCmdShowAdvertTab, 0, 0};
    bar->HandleEvent(&advert);
    EXPECT_EQ(bar->GetScoreShown(), 0);
    objects_->RemoveObject(bar->GetId());
  }
  {
    Ini("AdvertACMaxCount", "3");
    CAdvertBar* bar = MakeAdvertBar();
    EngineEvent press{bar->GetId(), CAdvertBar::kCmdGridPressed, 0, 0};
    bar->HandleEvent(&press);
    EXPECT_EQ(bar->GetFallbacksLeft(), 0);
    // The fallback armed at creation still runs once.
    input_->OnMouseMove(kBarW + 50, 400, 0);
    RunSeconds(2);
    EXPECT_EQ(bar->GetScoreShown(), 0);
    EngineEvent score{bar->GetId(), CAdvertBar::kCmdShowScoreTab, 0, 0};
    bar->HandleEvent(&score);
    RunSeconds(2);
    EXPECT_EQ(bar->GetScoreShown(), 1);
  }
}

TEST_F(AdvertBarTest, MissingIniKeysGiveTheDefaults) {
  CAdvertBar* bar = MakeAdvertBar();
  EXPECT_EQ(bar->GetFallbackSeconds(), 10);
  EXPECT_EQ(bar->GetFallbacksLeft(), 2);  // 3, one used by the opening score tab
}

TEST_F(AdvertBarTest, PlayersOfARandomTableRoomHaveOnlyTheAdvertPage) {
  app_.Room().SetU32(292, kRoomConfigRandomTable);
  CAdvertBar* bar = MakeAdvertBar();
  EXPECT_EQ(bar->GetSecondTab(), nullptr);
  EXPECT_EQ(bar->GetScoreCanvas(), nullptr);
  EXPECT_TRUE(PageVisible(bar));
  EXPECT_EQ(bar->IsPageShown(), 1);
  bar->ShowScoreTab();  // nothing to switch to; the page stays
  bar->ShowAdvertTab();
  bar->RefreshScoreTable();
  bar->ScrollScoreRight();
  EXPECT_EQ(bar->GetScrollOffset(), 0);
}

TEST_F(AdvertBarTest, PageHidesAndComesBackOnlyOnTheAdvertTab) {
  CAdvertBar* bar = MakeAdvertBar();
  EXPECT_EQ(bar->IsPageShown(), 0);
  bar->RestorePage();
  EXPECT_FALSE(PageVisible(bar));  // the score tab keeps it hidden
  bar->ShowAdvertTab();
  EXPECT_EQ(bar->IsPageShown(), 1);
  bar->HidePage();
  EXPECT_FALSE(PageVisible(bar));
  EXPECT_EQ(bar->IsPageShown(), 1);  // hidden for the frame's layout, still the advert tab
  bar->RestorePage();
  EXPECT_TRUE(PageVisible(bar));
}

TEST_F(AdvertBarTest, TabsSitSideBySideOnTheTabStrip) {
  CAdvertBar* bar = MakeAdvertBar();
  // H = 4 x 26 + 22 = 126 is even: the tabs' bottom is at top + 28.
  EXPECT_DOUBLE_EQ(bar->GetAdvertTab()->GetLeft(), 0);
  EXPECT_DOUBLE_EQ(bar->GetSecondTab()->GetLeft(), kTabW + 1);
  EXPECT_DOUBLE_EQ(bar->GetAdvertTab()->GetBottom(), 28);
  EXPECT_DOUBLE_EQ(bar->GetScoreCanvas()->GetTop(), 28);
  EXPECT_DOUBLE_EQ(bar->GetView()->GetTop(), 28);
}

// The advert tab's page covers the whole area under the tabs, on the screen as in its size, at
// the width it was first laid out with and after the bar is laid out again wider. (The page is
// made 10 x 10 at creation; the layout must bring its shown size along, not only its pixels.)
TEST_F(AdvertBarTest, AdvertPageFillsThePanelUnderTheTabs) {
  constexpr int kPageH = 4 * 26 + 30 + 22;  // rows x R + S + T
  CAdvertBar* bar = MakeAdvertBar();
  input_->OnMouseMove(kW - 5, kH - 5, 0);  // off the tabs: a released tab shows no hover
  for (int width : {kBarW, kBarW + 120}) {
    SCOPED_TRACE(width);
    bar->Resize(width, 150);
    bar->MoveTo(width / 2.0, 75);
    bar->Layout();
    bar->ShowAdvertTab();
    Run(60);
    CAdvertHtmlView* view = bar->GetView();
    ASSERT_TRUE(PageVisible(bar));
    ASSERT_NE(view->Canvas(), nullptr);
    EXPECT_EQ(view->ViewWidth(), width);
    EXPECT_EQ(view->ViewHeight(), kPageH);
    EXPECT_DOUBLE_EQ(view->GetWidth(), width);
    EXPECT_DOUBLE_EQ(view->GetHeight(), kPageH);
    EXPECT_DOUBLE_EQ(view->GetLeft(), 0);
    EXPECT_DOUBLE_EQ(view->GetTop(), 28);
    // An empty page is white from corner to corner (blending may round a channel down by one);
    // the window around it is not.
    auto white = [this](int x, int y) {
      const uint32_t c = Pixel(x, y);
      return (c & 0xFF) >= 0xFE && (c >> 8 & 0xFF) >= 0xFE && (c >> 16 & 0xFF) >= 0xFE;
    };
    for (auto [x, y] : {std::pair{1, 29}, {width / 2, 28 + kPageH / 2}, {width - 2, 28 + kPageH - 2}})
      EXPECT_TRUE(white(x, y)) << x << "," << y << ": " << std::hex << Pixel(x, y);
    EXPECT_FALSE(white(width + 20, 28 + kPageH / 2));
    EXPECT_FALSE(white(width / 2, 28 + kPageH + 20));
    // The latched advert tab shows its pressed picture, the released score tab its plain one.
    EXPECT_EQ(bar->GetAdvertTab()->GetFrame(), 2);
    EXPECT_EQ(bar->GetSecondTab()->GetFrame(), 0);
    bar->ShowScoreTab();
    Run(60);
    EXPECT_FALSE(PageVisible(bar));
    EXPECT_EQ(bar->GetAdvertTab()->GetFrame(), 0);
    EXPECT_EQ(bar->GetSecondTab()->GetFrame(), 2);
  }
}

TEST_F(AdvertBarTest, AdvertAddressByModeAndLength) {
  CAdvertBar* bar = MakeAdvertBar();
  ASSERT_TRUE(plat::WriteIniString("ADVERT", "WWW3", "http://ad.test/a.htm", app_.GetIniPath()));
  EXPECT_EQ(bar->AdvertAddress(), "http://ad.test/a.htm");
  const std::string longest = "http://ad.test/" + std::string(259 - 15, 'a');
  ASSERT_TRUE(plat::WriteIniString("ADVERT", "WWW3", longest, app_.GetIniPath()));
  EXPECT_EQ(bar->AdvertAddress(), longest);
  ASSERT_TRUE(plat::WriteIniString("ADVERT", "WWW3", longest + "b", app_.GetIniPath()));
  EXPECT_EQ(bar->AdvertAddress(), "");  // not opened cut short
  app_.SetStandalone(1);
  EXPECT_EQ(bar->AdvertAddress(), "http://" + app_.GetShopHost() + "/");
}

TEST_F(AdvertBarTest, TheContainerMakesTheBarOutsideMatchesAndLaysItOut) {
  app_.match = 1;
  TestSystemBar* matchSub = MakeBar();
  EXPECT_EQ(matchSub->FindObjectByName(kAdvertBarName), nullptr);
  objects_->RemoveObject(matchSub->GetId());
  Run(60);

  app_.match = 0;
  TestSystemBar* sub = MakeBar();
  auto* bar = dynamic_cast<CAdvertBar*>(sub->FindObjectByName(kAdvertBarName));
  ASSERT_NE(bar, nullptr);
  sub->Layout();
  EXPECT_DOUBLE_EQ(bar->GetAdvertTab()->GetLeft(), bar->GetLeft());
  EXPECT_EQ(bar->GetScoreCanvas()->GetCanvasWidth(),
            std::max(250, static_cast<int>(bar->GetWidth())));
  // The notice's address block is taken and freed (LSan) whether or not it is opened.
  Send(sub, kCmdAdvertText, HeapText("javascript:void(0)"));
}

}  // namespace
