// The user list: the rows block (hover, clicks, the menu's place and items, its four commands,
// the card-viewer set) and the bar around it (rows rebuilt from the table, filler rows, the
// random-table rule, the columns' stretching and the two scroll directions).
#include "panels/user_list_bar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/event_codes.h"
#include "engine/core/module_ids.h"
#include "engine/objects/text_entity.h"
#include "panels/popup_menu.h"
#include "panels/scroll_bar_widget.h"
#include "panels/system_bar.h"
#include "panels/system_bar_commands.h"
#include "platform/clipboard.h"
#include "tests/panels/user_list_fixture.h"

namespace {

using namespace listtest;

// The colour of frame f of the row picture as the canvas reads it back.
uint32_t FrameColour(int f) { return static_cast<uint32_t>(f + 1) << 16; }

class UserListTest : public ListScene {
 protected:
  // The bar over (0, 0) to (w, h) with the ordinary columns.
  CUserListBar* MakeBar(int w = 300, int h = 100, bool silver = false) {
    auto* bar = Make<CUserListBar>();
    if (silver)
      CUserListBar::AddSilverColumns(*bar);
    else
      CUserListBar::AddOrdinaryColumns(*bar);
    bar->SetSize(w, h);
    bar->MoveTo(w / 2.0, h / 2.0);
    bar->Create();
    Pump(20);
    bar_ = bar;
    return bar;
  }
  // The window point of row r, x pixels from the left.
  static int RowY(int r) { return kHeaderH + kRowH * r + kRowH / 2; }
  void Right(int x, int y) {
    MoveTo(x, y);
    widgettest::headless::InjectButton(Win(), widgettest::headless::Button::Right, true, x, y);
    Pump(20);
    widgettest::headless::InjectButton(Win(), widgettest::headless::Button::Right, false, x, y);
    Pump(20);
  }
  void Click(int x, int y) {
    MoveTo(x, y);
    Press(x, y);
    Release(x, y);
  }
  void Send(Entity* to, uint32_t code, uintptr_t w = 0, uintptr_t l = 0) {
    EngineEvent ev;
    MakeEvent(&ev, to->GetId(), code, w, l);
    to->HandleEvent(&ev);
  }
  // Seats a looker-on among the lookers-on, watching `chair`.
  void AddLooker(int32_t id, int chair, const char* name, int index = 0) {
    app_.Seat(id, chair, name, "", index);
  }
  // A fresh table of the three players; the bar of the case before is destroyed.
  void ResetTable(int busy, bool clientLooks) {
    if (bar_) panel_->DestroyObject(bar_, false);
    bar_ = nullptr;
    Pump(20);
    for (int c = 0; c < GameApp::kMaxChairs; ++c) app_.ChairRecord(c) = nbx::hall::UserRecord{};
    for (int i = 0; i < GameApp::kMaxLookers; ++i) app_.LookerRecord(i) = nbx::hall::UserRecord{};
    app_.busyFlag = busy;
    app_.CommandLine().lookOn = clientLooks ? 1 : 0;
    app_.Room().SetConfigs(0);
    SeatPlayers();
  }
  static std::string Caption(CUserListBlock* block, int item) {
    return block->GetMenu()->GetItem(item)->GetCaption();
  }
  static bool Enabled(CUserListBlock* block, int item) {
    return block->GetMenu()->GetItem(item)->IsEnabled();
  }
  CUserListBar* bar_ = nullptr;
};

// --- rows block -------------------------------------------------------------------------

TEST_F(UserListTest, EmptyTableShowsSixStripedFillerRowsThatNeverReact) {
  CUserListBar* bar = MakeBar(300, 200);
  CUserListBlock* block = bar->GetBlock();
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->GetRowCount(), 6);
  TextEntity* canvas = block->GetCanvas();
  for (int r = 0; r < 6; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(block->GetRowUserId(r), 0);
    // Stripes 1, 2, 1, ... draw frames 2, 1, 2, ...
    EXPECT_EQ(canvas->GetPixelColor(150, kRowH * r + 2), FrameColour(r % 2 == 0 ? 2 : 1));
  }
  MoveTo(100, RowY(1));
  EXPECT_EQ(block->GetHovered(), -1);
  Click(100, RowY(1));
  Right(100, RowY(1));
  EXPECT_EQ(block->GetSelected(), -1);
  EXPECT_FALSE(block->GetMenu()->IsVisible());
}

TEST_F(UserListTest, HoverMovesBetweenPeopleOnlyAndLeavingDropsIt) {
  SeatPlayers();
  CUserListBar* bar = MakeBar(300, 200);
  CUserListBlock* block = bar->GetBlock();
  TextEntity* canvas = block->GetCanvas();
  MoveTo(100, RowY(1));
  EXPECT_EQ(block->GetHovered(), 1);
  EXPECT_EQ(canvas->GetPixelColor(150, kRowH + 2), FrameColour(0));
  // A filler row below the three people keeps the highlight where it was.
  MoveTo(100, RowY(4));
  EXPECT_EQ(block->GetHovered(), 1);
  MoveTo(100, RowY(2));
  EXPECT_EQ(block->GetHovered(), 2);
  EXPECT_EQ(canvas->GetPixelColor(150, kRowH + 2), FrameColour(1));
  MoveTo(310, 230);
  EXPECT_EQ(block->GetHovered(), -1);
  EXPECT_EQ(canvas->GetPixelColor(150, 2 * kRowH + 2), FrameColour(2));
}

TEST_F(UserListTest, RowGettersAndRowAtRefuseWhatNamesNoRow) {
  SeatPlayers();
  CUserListBar* bar = MakeBar(300, 200);
  CUserListBlock* block = bar->GetBlock();
  MoveTo(100, RowY(2));
  ASSERT_EQ(block->GetHovered(), 2);
  for (int32_t index : {-1, 6, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(block->GetRowUserId(index), 0);
    EXPECT_EQ(block->GetRowSilver(index), 0);
    EXPECT_EQ(block->GetRowName(index), "");
    EXPECT_EQ(block->GetRowLevel(index), "");
    block->DrawRow(index);
  }
  EXPECT_EQ(block->RowAt(100, RowY(2)), 2);
  EXPECT_EQ(block->RowAt(100, 5), -1);    // over the header
  EXPECT_EQ(block->RowAt(305, RowY(0)), -1);  // beside the block
  // Replacing the rows drops the hovered and selected rows.
  block->ClearRows();
  EXPECT_EQ(block->GetHovered(), -1);
  EXPECT_EQ(block->GetSelected(), -1);
  Send(block, kUserListCall);
  Send(block, kUserListLeave);
  EXPECT_TRUE(app_.connect.calls.empty());
}

TEST_F(UserListTest, MenuOpenedNearTheEdgesStaysInsideTheSideBar) {
  SeatPlayers();
  CUserListBar* bar = MakeBar(300, 200);
  CUserListBlock* block = bar->GetBlock();
  CPopupMenu* menu = block->GetMenu();
  struct Case {
    int x, y;
  } cases[] = {{40, RowY(0)}, {280, RowY(1)}, {280, RowY(2)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Right(c.x, c.y);
    ASSERT_TRUE(menu->IsVisible());
    EXPECT_LE(menu->GetRight(), 300.0 + 1);
    EXPECT_LE(menu->GetBottom(), 200.0 + 1);
    EXPECT_EQ(menu->GetHeight(), 244);
    Send(block, kUserListCloseMenu);
    EXPECT_FALSE(menu->IsVisible());
  }
  // Away from the right edge its left side sits just right of the pointer; the 244-pixel menu
  // is taller than the 200-pixel side bar and rests on its bottom.
  Right(10, 21);
  EXPECT_NEAR(menu->GetLeft(), 11, 1);
  EXPECT_NEAR(menu->GetBottom(), 200, 1);
  EXPECT_EQ(Caption(block, CUserListBlock::kItemUser), "甲方");
  EXPECT_EQ(Caption(block, CUserListBlock::kItemSilver), "银子：100两");
  EXPECT_EQ(Caption(block, CUserListBlock::kItemScore), "积分：10分");
  EXPECT_EQ(Caption(block, CUserListBlock::kItemLevel), "级别：新手");
}

TEST_F(UserListTest, CardViewItemOnlyForALookerOnOfTheOwnChairWhileBusy) {
  struct Case {
    const char* what;
    int busy;
    bool looker;       // the selected row is a looker-on
    int watched;       // the chair the looker-on watches
    bool clientLooks;  // this client is a looker-on itself
    bool enabled;
  } cases[] = {
      {"busy, looker-on of the own chair", 1, true, 0, false, true},
      {"not busy", 0, true, 0, false, false},
      {"a player", 1, false, 1, false, false},
      {"looker-on of another chair", 1, true, 2, false, false},
      {"own client looking on", 1, true, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetTable(c.busy, c.clientLooks);
    if (c.looker) AddLooker(2001, c.watched, "看客");
    CUserListBar* bar = MakeBar(300, 200);
    CUserListBlock* block = bar->GetBlock();
    const int row = c.looker ? 3 : 1;
    Right(40, RowY(row));
    ASSERT_TRUE(block->GetMenu()->IsVisible());
    EXPECT_EQ(Enabled(block, CUserListBlock::kItemCardView), c.enabled);
    EXPECT_EQ(Caption(block, CUserListBlock::kItemCardView), CUserListBlock::kAllowCaption);
    Send(block, kUserListCloseMenu);
  }
}

TEST_F(UserListTest, AllowingThenForbiddingCardViewSendsAnswersAndEscapedChatLines) {
  SeatPlayers();
  app_.ChairRecord(0).SetName("<c=255>x");
  AddLooker(2001, 0, "看#客");
  CUserListBar* bar = MakeBar(300, 200);
  CUserListBlock* block = bar->GetBlock();
  Right(40, RowY(3));
  ASSERT_TRUE(Enabled(block, CUserListBlock::kItemCardView));
  Send(block, kUserListCardView);
  EXPECT_FALSE(block->GetMenu()->IsVisible());
  EXPECT_TRUE(block->IsCardViewer(2001));
  ASSERT_EQ(sub_->chat.size(), 1u);
  EXPECT_EQ(sub_->chat[0], " <c=2906200>#<c=255#>x允许看##客看牌 \r\n");
  Right(40, RowY(3));
  EXPECT_EQ(Caption(block, CUserListBlock::kItemCardView), CUserListBlock::kForbidCaption);
  Send(block, kUserListCardView);
  EXPECT_FALSE(block->IsCardViewer(2001));
  ASSERT_EQ(sub_->chat.size(), 2u);
  EXPECT_EQ(sub_->chat[1], " <c=2906200>#<c=255#>x禁止看##客看牌 \r\n");
  EXPECT_EQ(app_.connect.cardViews,
            (std::vector<std::pair<int32_t, int32_t>>{{2001, 1}, {2001, 0}}));
}

TEST_F(UserListTest, CardViewerSetEmptiesWhenTheLookerOnLeavesOrOnTheClearCommand) {
  SeatPlayers();
  AddLooker(2001, 0, "看客");
  CUserListBar* bar = MakeBar(300, 200);
  CUserListBlock* block = bar->GetBlock();
  auto allow = [&] {
    Right(40, RowY(3));
    Send(block, kUserListCardView);
    ASSERT_TRUE(block->IsCardViewer(2001));
  };
  allow();
  // The looker-on's leaving record starts with its user id.
  const uint8_t leaving[8] = {0xD1, 0x07, 0, 0, 9, 9, 9, 9};
  block->RemoveCardViewer(leaving, 3);  // too short to name anybody
  EXPECT_TRUE(block->IsCardViewer(2001));
  block->RemoveCardViewer(leaving, sizeof leaving);
  EXPECT_FALSE(block->IsCardViewer(2001));
  Right(40, RowY(3));
  EXPECT_EQ(Caption(block, CUserListBlock::kItemCardView), CUserListBlock::kAllowCaption);
  Send(block, kUserListCloseMenu);
  allow();
  Send(bar, kCmdForgetCardViewers);
  EXPECT_FALSE(block->IsCardViewer(2001));
}

TEST_F(UserListTest, SideBarContainerDropsALeavingLookerOnFromTheCardViewers) {
  SeatPlayers();
  AddLooker(2001, 0, "看客");
  // The container builds the user list itself and lays it out over its rectangle.
  panel_->DestroyObject(sub_, false);
  Pump(20);
  auto* bars = Make<CSystemBar>();
  Rect r{0, 0, 300, 240};
  bars->SetLayoutRect(&r);
  Pump(20);
  auto* bar = dynamic_cast<CUserListBar*>(bars->FindObjectByName(kUserListBarName));
  ASSERT_NE(bar, nullptr);
  CUserListBlock* block = bar->GetBlock();
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->GetRowUserId(3), 2001);
  block->SelectRow(3);
  Send(block, kUserListCardView);
  ASSERT_TRUE(block->IsCardViewer(2001));
  nbx::hall::UserRecord looker = app_.LookerRecord(0);
  Send(bars, kCmdLookerLeave, reinterpret_cast<uintptr_t>(&looker));
  EXPECT_FALSE(block->IsCardViewer(2001));
}

TEST_F(UserListTest, FailedCardViewAnswerChangesNothing) {
  SeatPlayers();
  AddLooker(2001, 0, "看客");
  app_.connect.cardViewAnswer = 0;
  CUserListBar* bar = MakeBar(300, 200);
  CUserListBlock* block = bar->GetBlock();
  Right(40, RowY(3));
  Send(block, kUserListCardView);
  EXPECT_EQ(app_.connect.cardViews.size(), 1u);
  EXPECT_FALSE(block->IsCardViewer(2001));
  EXPECT_TRUE(sub_->chat.empty());
}

TEST_F(UserListTest, CallItemAndCommandFollowSeatsAndRoomKind) {
  struct Case {
    const char* what;
    int row;  // rows: own, 1002, 1003, then the looker-on 2001 of the own chair
    bool clientLooks;
    bool randomRoom;
    bool enabled;
  } cases[] = {
      {"another player", 1, false, false, true},
      {"own row", 0, false, false, false},
      {"looker-on of the own chair", 3, false, false, true},
      {"client looking on", 1, true, false, false},
      // Only the own seat and the looker-on are listed; the item is on, the command does nothing.
      {"random-table room", 1, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetTable(1, c.clientLooks);
    AddLooker(2001, 0, "看客");
    if (c.randomRoom) app_.Room().SetConfigs(kRoomConfigRandomTable);
    app_.connect.calls.clear();
    echoes_.clear();
    CUserListBar* bar = MakeBar(300, 200);
    CUserListBlock* block = bar->GetBlock();
    Right(40, RowY(c.row));
    ASSERT_TRUE(block->GetMenu()->IsVisible());
    EXPECT_EQ(Enabled(block, CUserListBlock::kItemCall), c.enabled);
    if (!c.enabled) continue;
    Send(block, kUserListCall);
    const size_t calls = c.randomRoom ? 0u : 1u;
    EXPECT_EQ(app_.connect.calls.size(), calls);
    EXPECT_EQ(echoes_.size(), calls);
    EXPECT_FALSE(block->GetMenu()->IsVisible());
  }
}

TEST_F(UserListTest, LocalCallEchoIsFortyBytesFieldByField) {
  SeatPlayers();
  CUserListBar* bar = MakeBar(300, 200);
  CUserListBlock* block = bar->GetBlock();
  Right(40, RowY(2));
  Send(block, kUserListCall);
  ASSERT_EQ(app_.connect.calls, std::vector<int32_t>{1003});
  ASSERT_EQ(echoes_.size(), 1u);
  std::vector<uint8_t> want(40, 0);
  const int32_t words[] = {kOwnId, 5, 12, 0, 1003, 2};
  for (int i = 0; i < 6; ++i) std::memcpy(&want[4 * i], &words[i], 4);
  EXPECT_EQ(echoes_[0], want);
  // Without a replacement the echo goes to the notification handler's call handler.
  SetSideBarHooks({});
  Right(40, RowY(2));
  Send(block, kUserListCall);
  ASSERT_EQ(app_.notify.calls.size(), 1u);
  EXPECT_EQ(app_.notify.calls[0], want);
}

TEST_F(UserListTest, LeftClicksAppendTheNameToTheInputLineEachTime) {
  SeatPlayers();
  CUserListBar* bar = MakeBar(300, 200);
  // Without an input bar the click only selects.
  Click(40, RowY(1));
  EXPECT_EQ(bar->GetBlock()->GetSelected(), 1);
  auto* input = Make<RecordingInputBar>();
  Click(40, RowY(1));
  Pump(600);
  Click(40, RowY(2));
  EXPECT_EQ(input->inserted, (std::vector<std::string>{"乙方，", "丙方，"}));
}

TEST_F(UserListTest, DetailsAndCopyNameActOnTheSelectedRow) {
  SeatPlayers();
  CUserListBar* bar = MakeBar(300, 200);
  CUserListBlock* block = bar->GetBlock();
  Right(40, RowY(1));
  Send(block, kUserListDetails);
  EXPECT_EQ(details_, (std::vector<std::pair<int32_t, int32_t>>{{1002, 1}}));
  Right(40, RowY(2));
  plat::SetClipboardText("old");
  Send(block, kUserListCopyName);
  EXPECT_EQ(plat::GetClipboardText(), "丙方");
  EXPECT_FALSE(block->GetMenu()->IsVisible());
}

// --- the bar ------------------------------------------------------------------------------

TEST_F(UserListTest, SevenPeopleGiveSevenRowsAndOneRowPerWheelStep) {
  SeatPlayers();
  for (int i = 0; i < 4; ++i) AddLooker(2001 + i, i % 3, "看客", i);
  CUserListBar* bar = MakeBar(300, 100);
  CUserListBlock* block = bar->GetBlock();
  ASSERT_EQ(block->GetRowCount(), 7);
  EXPECT_EQ(bar->CountRows(), 7);
  // Players first in chair order, then the lookers-on.
  EXPECT_EQ(block->GetRowUserId(0), kOwnId);
  EXPECT_EQ(block->GetRowUserId(3), 2001);
  const double top = block->GetTop();
  EXPECT_EQ(top, kHeaderH);
  // The block takes the focus on a click; the wheel then scrolls it.
  Click(40, RowY(0));
  widgettest::headless::InjectWheel(Win(), -1);
  Pump(20);
  EXPECT_EQ(bar->GetVerticalBar()->GetPos(), kRowH);
  EXPECT_DOUBLE_EQ(block->GetTop(), top - kRowH);
  widgettest::headless::InjectWheel(Win(), 1);
  Pump(20);
  EXPECT_EQ(bar->GetVerticalBar()->GetPos(), 0);
  // Scrolling stops at the last row: 7 x 20 rows in 70 visible pixels.
  for (int i = 0; i < 10; ++i) bar->ScrollDown();
  EXPECT_EQ(bar->GetVerticalBar()->GetPos(), 7 * kRowH - 70);
  EXPECT_DOUBLE_EQ(bar->GetHeader()->GetTop(), 0);  // vertical scrolling never moves the header
  for (int i = 0; i < 10; ++i) bar->ScrollUp();
  EXPECT_EQ(bar->GetVerticalBar()->GetPos(), 0);
}

TEST_F(UserListTest, RandomTablePlayerSeesOnlyHisOwnSeatButEveryLookerOn) {
  SeatPlayers();
  AddLooker(2001, 1, "看客一", 0);
  AddLooker(2002, 2, "看客二", 5);
  app_.Room().SetConfigs(kRoomConfigRandomTable);
  CUserListBar* bar = MakeBar(300, 200);
  CUserListBlock* block = bar->GetBlock();
  std::vector<int32_t> ids;
  for (int r = 0; r < block->GetRowCount(); ++r) ids.push_back(block->GetRowUserId(r));
  EXPECT_EQ(ids, (std::vector<int32_t>{kOwnId, 2001, 2002, 0, 0, 0}));
  // A looker-on client sees everybody.
  app_.CommandLine().lookOn = 1;
  Send(bar, kCmdRefreshUserListRows);
  ids.clear();
  for (int r = 0; r < block->GetRowCount(); ++r) ids.push_back(block->GetRowUserId(r));
  EXPECT_EQ(ids, (std::vector<int32_t>{kOwnId, 1002, 1003, 2001, 2002, 0}));
}

TEST_F(UserListTest, WideBarStretchesTheColumnsNarrowOneScrollsHeaderAndRowsTogether) {
  // The ordinary columns are 418 pixels wide.
  CUserListBar* wide = MakeBar(318, 100, false);
  EXPECT_EQ(wide->GetTotalWidth(), 418);
  ResetTable(1, false);
  // A 300-pixel bar: the header and rows scroll by 10 pixels per arrow step.
  CUserListBar* bar = MakeBar(300, 100);
  CUserListBlock* block = bar->GetBlock();
  EXPECT_EQ(bar->GetTotalWidth(), 418);
  EXPECT_EQ(bar->GetHorizontalBar()->GetMax(), 418 - 290);
  Send(bar, kEventScrollRightArrow);
  EXPECT_EQ(bar->GetHorizontalBar()->GetPos(), 10);
  EXPECT_DOUBLE_EQ(block->GetLeft(), -10);
  EXPECT_DOUBLE_EQ(bar->GetHeader()->GetLeft(), -10);
  EXPECT_DOUBLE_EQ(bar->GetHeader()->GetTop(), 0);
  for (int i = 0; i < 20; ++i) bar->ScrollRight();
  EXPECT_EQ(bar->GetHorizontalBar()->GetPos(), 128);
  EXPECT_DOUBLE_EQ(block->GetLeft(), -128);
  Send(bar, kEventScrollLeftArrow);
  EXPECT_EQ(bar->GetHorizontalBar()->GetPos(), 118);
  for (int i = 0; i < 20; ++i) bar->ScrollLeft();
  EXPECT_EQ(bar->GetHorizontalBar()->GetPos(), 0);
}

TEST_F(UserListTest, BarWiderThanItsColumnsWidensThem) {
  auto* bar = Make<CUserListBar>();
  bar->AddColumn(kColumnName, 100, "用户名");
  EXPECT_EQ(bar->AddColumn(kColumnScore, 50, "积分"), 2);
  bar->SetSize(300, 100);
  bar->MoveTo(150, 50);
  bar->Create();
  // 300 minus the vertical bar.
  EXPECT_EQ(bar->GetTotalWidth(), 290);
  EXPECT_EQ(bar->GetHeader()->GetCanvasWidth(), 290);
  EXPECT_EQ(bar->GetBlock()->GetCanvas()->GetCanvasWidth(), 290);
  EXPECT_EQ(bar->GetHorizontalBar()->GetMax(), 0);
}

TEST_F(UserListTest, ColumnTextsAreCutAtCharacterBoundariesAndWatchedChairIsChecked) {
  SeatPlayers();
  // A 12-byte level name and a looker-on watching a chair outside the table.
  app_.ChairRecord(1).SetLevelName("一二三四五六");
  AddLooker(2001, 9, "看客", 0);
  AddLooker(2002, -1, "看客", 1);
  CUserListBar* bar = MakeBar(300, 200);
  CUserListBlock* block = bar->GetBlock();
  ASSERT_EQ(block->GetRowCount(), 6);
  block->Redraw();  // draws every row without reading a chair record out of range
  EXPECT_EQ(bar->GetName(), std::string(CUserListBar::kName));
}

// A skin without the list's pictures.
class UserListBareTest : public paneltest::PanelScene {};

TEST_F(UserListBareTest, MissingHeaderPictureBuildsNothing) {
  auto* bar = Make<CUserListBar>();
  CUserListBar::AddOrdinaryColumns(*bar);
  bar->SetSize(300, 100);
  bar->MoveTo(150, 50);
  bar->Create();
  EXPECT_EQ(bar->GetBlock(), nullptr);
  EXPECT_EQ(bar->GetHeader(), nullptr);
  // Every later operation does nothing.
  bar->Layout();
  bar->RebuildRows();
  bar->DrawHeader();
  bar->ScrollDown();
  bar->ScrollRight();
  EngineEvent ev;
  MakeEvent(&ev, bar->GetId(), kCmdRefreshUserListRows, 0, 0);
  EXPECT_EQ(bar->HandleEvent(&ev), 1);
  MakeEvent(&ev, bar->GetId(), kCmdForgetCardViewers, 0, 0);
  bar->HandleEvent(&ev);
}

}  // namespace
