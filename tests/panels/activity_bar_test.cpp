// The activity bar in the side-bar container: one icon per active activity in the server's
// order, wrapping at the bar's width; the highlight that follows the pointer; the pages opened
// one at a time in the web dialog by real clicks (closed first, reopened, sizes kept, nothing
// for an empty address); the list's own creation; and the operate bar's picture strip.
#include "panels/activity_bar.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/event_codes.h"
#include "engine/core/module_ids.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "framework/html_ctrl.h"
#include "framework/web_dialogs.h"
#include "panels/activity_icon.h"
#include "panels/activity_list.h"
#include "panels/operate_bar.h"
#include "tests/panels/system_bar_fixture.h"
#include "tests/support/http_test_server.h"

namespace {

using namespace bartest;
using qdzvtest::HttpReply;
using qdzvtest::HttpTestServer;

// Whether a canvas pixel (0x00BBGGRR) shows the 0xAARRGGBB picture colour, each channel within
// the rounding a stretch may give.
bool Shows(uint32_t pixel, uint32_t argb) {
  const uint32_t want = (argb & 0xFF) << 16 | (argb & 0xFF00) | (argb >> 16 & 0xFF);
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>(pixel >> shift & 0xFF), b = static_cast<int>(want >> shift & 0xFF);
    if (a - b > 2 || b - a > 2) return false;
  }
  return true;
}

// Records what reaches the engine's error listener.
class FaultProbe : public EngineModule {
 public:
  bool Load() override { return true; }
  bool Unload() override { return true; }
  bool OnTick() override { return true; }
  uint32_t GetID() const override { return kErrorListenerId; }
  const char* GetName() const override { return "FaultProbe"; }
  int32_t OnMessage(uint32_t code, uintptr_t w, uintptr_t) override {
    faults.push_back({code, w});
    return kEngineOk;
  }
  std::vector<std::pair<uint32_t, uintptr_t>> faults;
};

class ActivityBarTest : public SystemBarEngine {
 protected:
  static constexpr int kIconW = 44;
  static constexpr int kIconH = 30;
  static constexpr uint32_t kTopColour = 0xFF102030;
  static constexpr uint32_t kRepeatColour = 0xFF405060;

  void SetUp() override {
    SystemBarEngine::SetUp();
    app_.InitFrameButtonNames();
    const std::vector<std::string>& names = app_.GetFrameButtonNames();
    for (size_t i = 0; i < names.size(); ++i)
      AddImage(names[i].c_str(), kIconW, kIconH, {0xFF000010u + static_cast<uint32_t>(i)});
    AddImage(CActivityBar::kTopPiece, 8, 10, {kTopColour});
    AddImage(CActivityBar::kRepeatedPiece, 8, 7, {kRepeatColour});
  }

  std::string PageUrl(int id) const {
    return "http://127.0.0.1:" + std::to_string(server_.port()) + "/activity/" +
           std::to_string(id);
  }
  // Switches the activities on in this order; each gets a page of w x h (0 x 0 unless given)
  // unless it is listed in `withoutPage`.
  void Activate(const std::vector<int>& ids, std::map<int, std::pair<int, int>> sizes = {},
                std::set<int> withoutPage = {}) {
    app_.ActiveButtons() = ids;
    app_.ActiveConfig().clear();
    for (int id : ids) {
      const auto size = sizes.count(id) ? sizes[id] : std::pair{0, 0};
      app_.ActiveConfig()[id] =
          ActiveConfigEntry{size.first, size.second, withoutPage.count(id) ? "" : PageUrl(id)};
    }
  }
  CActivityBar* ActivityBarOf(CSystemBar* bar) {
    return dynamic_cast<CActivityBar*>(bar->FindObjectByName(CActivityBar::kName));
  }
  // Takes a container and every bar it made out of the scene, so that the next container's
  // bars are the ones found by name.
  void Discard(CSystemBar* bar) {
    for (const char* name : {CActivityBar::kName, CChatBox::kName, CInputBar::kName,
                             kAdvertBarName, kUserListBarName}) {
      for (int i = 0; i < 4; ++i) {
        Entity* e = objects_->FindObjectByName(name);
        if (!e) break;
        objects_->OnMessage(kMsgRemoveObject, e->GetId(), 0);
      }
    }
    objects_->OnMessage(kMsgRemoveObject, bar->GetId(), 0);
    Deliver();
  }
  void MovePointer(double x, double y) {
    input_->OnMouseMove(static_cast<int>(x), static_cast<int>(y), 0);
    Deliver();
  }
  void Click(CActivityIcon* icon) {
    ASSERT_TRUE(icon);
    const int x = static_cast<int>(icon->GetX()), y = static_cast<int>(icon->GetY());
    input_->OnMouseMove(x, y, 0);
    Deliver();
    input_->OnLButtonDown(x, y, 0);
    Deliver();
    input_->OnLButtonUp(x, y, 0);
    Deliver();
  }

  HttpTestServer server_{HttpReply{200, "<html><body><p>活动</p></body></html>",
                                   "Content-Type: text/html\r\n"}};
};

TEST_F(ActivityBarTest, NoActivitiesMakeNoBarAndTheChatKeepsTheRoom) {
  TestSystemBar* bar = MakeBar();
  EXPECT_EQ(ActivityBarOf(bar), nullptr);
  EXPECT_EQ(bar->GetActivityBarHeight(), 0);
}

TEST_F(ActivityBarTest, IconsFollowTheServersOrderAndWrapAtTheBarsWidth) {
  const struct {
    std::vector<int> ids;
    bool fitted;
    int barHeight;
    size_t rows;
  } cases[] = {
      {{3, 0, 6}, true, 52, 1},
      {{3, 0, 6}, false, 100, 1},
      {{0, 1, 2, 3, 4, 5, 6}, true, 102, 2},  // 7 x 44 does not fit in 298
      {{6, 5, 4, 3, 2, 1}, false, 100, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.ids) + (c.fitted ? " fitted" : " not fitted"));
    Activate(c.ids);
    auto* bar = objects_->Add(std::make_unique<TestSystemBar>());
    bar->fitted = c.fitted;
    frame_.root = bar;
    Rect r{0, 0, 300, 900};
    bar->SetLayoutRect(&r);
    Deliver();
    CActivityBar* activities = ActivityBarOf(bar);
    ASSERT_TRUE(activities);
    EXPECT_EQ(activities->GetHeight(), c.barHeight);
    EXPECT_EQ(activities->GetWidth(), 300);
    // Below the advert bar (185) and the user list (40 + 30 + rows x 24), one pixel apart.
    const int userList = 40 + 30 + (c.fitted ? 4 : 3) * 24;
    EXPECT_EQ(activities->GetTop(), 185 + userList + 1);
    EXPECT_EQ(bar->GetChatBoxHeight(), 900 - 185 - userList - 60 - c.barHeight - 2);

    // Row by row, left to right, the icons stand in the server's order, inside the bar.
    std::map<std::pair<double, double>, int> placed;  // (top, left) -> id
    for (int id : c.ids) {
      CActivityIcon* icon = activities->GetIcon(id);
      ASSERT_TRUE(icon) << id;
      EXPECT_EQ(icon->GetWidth(), kIconW);  // no caption and no cell: the picture's size
      EXPECT_EQ(icon->GetHeight(), kIconH);
      EXPECT_GE(icon->GetLeft(), activities->GetLeft());
      EXPECT_LE(icon->GetRight(), activities->GetRight());
      EXPECT_GE(icon->GetTop(), activities->GetTop());
      EXPECT_LE(icon->GetBottom(), activities->GetBottom());
      EXPECT_TRUE(icon->IsVisible());
      placed[{icon->GetTop(), icon->GetLeft()}] = id;
    }
    std::vector<int> order;
    std::set<double> rows;
    for (const auto& [at, id] : placed) {
      order.push_back(id);
      rows.insert(at.first);
    }
    EXPECT_EQ(order, c.ids);
    EXPECT_EQ(rows.size(), c.rows);
    Discard(bar);
  }
}

TEST_F(ActivityBarTest, ListFillsTheBarOverTheStretchedChatPieces) {
  Activate({0, 2});
  TestSystemBar* bar = MakeBar();
  CActivityBar* activities = ActivityBarOf(bar);
  ASSERT_TRUE(activities);
  CActivityList* list = activities->GetList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetX(), activities->GetX());
  EXPECT_EQ(list->GetY(), activities->GetY());
  TextEntity* bg = list->GetBackgroundCanvas();
  ASSERT_EQ(bg->GetCanvasWidth(), 300);
  ASSERT_EQ(bg->GetCanvasHeight(), 52);
  // The 8-pixel pieces are stretched across: the top one over rows 0..9, then the repeated
  // one every 7 rows, the last one cut by the bottom.
  for (int x : {0, 150, 299}) {
    for (int y : {0, 9}) EXPECT_TRUE(Shows(bg->GetPixelColor(x, y), kTopColour)) << x << "," << y;
    for (int y : {10, 16, 17, 51})
      EXPECT_TRUE(Shows(bg->GetPixelColor(x, y), kRepeatColour)) << x << "," << y;
  }
  EXPECT_EQ(list->GetAreaWidth(), 298);
  EXPECT_EQ(list->GetAreaHeight(), 50);
  // The list's drag copy is one pixel larger than the size it was made with (60 x 60).
  ASSERT_TRUE(list->GetDragCanvas());
  EXPECT_EQ(list->GetDragCanvas()->GetCanvasWidth(), 61);
  EXPECT_EQ(list->GetDragCanvas()->GetCanvasHeight(), 61);
}

TEST_F(ActivityBarTest, TheIconUnderThePointerAloneIsHighlighted) {
  Activate({1, 4});
  TestSystemBar* bar = MakeBar();
  CActivityBar* activities = ActivityBarOf(bar);
  ASSERT_TRUE(activities);
  CActivityIcon* first = activities->GetIcon(1);
  CActivityIcon* second = activities->GetIcon(4);
  ASSERT_TRUE(first && second);
  for (CActivityIcon* icon : {first, second}) EXPECT_EQ(icon->GetHighlight(), 0u);

  MovePointer(first->GetX(), first->GetY());
  EXPECT_EQ(first->GetHighlight(), 1u);
  EXPECT_EQ(second->GetHighlight(), 0u);
  TextEntity* plate = first->GetIconCanvas();
  ASSERT_TRUE(plate);
  EXPECT_DOUBLE_EQ(plate->GetOpacity(), CActivityIcon::kPlateOpacity);
  // A 2-pixel orange frame round a white plate.
  for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {kIconW - 1, kIconH / 2}, {kIconW - 2, kIconH - 2}})
    EXPECT_EQ(plate->GetPixelColor(x, y), CActivityIcon::kFrameColour) << x << "," << y;
  for (auto [x, y] : {std::pair{2, 2}, {kIconW / 2, kIconH / 2}, {kIconW - 3, kIconH - 3}})
    EXPECT_EQ(plate->GetPixelColor(x, y), CActivityIcon::kPlateColour) << x << "," << y;
  // The picture stays opaque above the plate.
  EXPECT_DOUBLE_EQ(first->GetIconPicture()->GetOpacity(), 1.0);
  EXPECT_GT(first->GetIconPicture()->GetZ(), plate->GetZ());

  MovePointer(second->GetX(), second->GetY());
  EXPECT_EQ(first->GetHighlight(), 0u);
  EXPECT_EQ(second->GetHighlight(), 1u);
  EXPECT_DOUBLE_EQ(plate->GetOpacity(), 1.0);
  EXPECT_NE(plate->GetPixelColor(0, 0), CActivityIcon::kFrameColour);

  MovePointer(5, 5);  // over the advert bar
  EXPECT_EQ(second->GetHighlight(), 0u);
  EXPECT_DOUBLE_EQ(second->GetIconCanvas()->GetOpacity(), 1.0);
}

TEST_F(ActivityBarTest, ClicksOpenOnePageAtATime) {
  Activate({0, 4, 6}, {{4, {500, 300}}}, {6});
  TestSystemBar* bar = MakeBar();
  CActivityBar* activities = ActivityBarOf(bar);
  ASSERT_TRUE(activities);
  CWebDialog* dialog = activities->GetWebDialog();
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->IsOpen());

  // Without a size of its own the dialog keeps its first one.
  Click(activities->GetIcon(0));
  ASSERT_TRUE(dialog->IsOpen());
  EXPECT_EQ(dialog->GetTitle(), "签到");
  EXPECT_EQ(dialog->PageWidth(), CWebDialog::kDefaultPageWidth);
  EXPECT_EQ(dialog->PageHeight(), CWebDialog::kDefaultPageHeight);
  EXPECT_EQ(dialog->PageAddress().rfind(PageUrl(0) + "?", 0), 0u) << dialog->PageAddress();
  EXPECT_NE(dialog->PageAddress().find("game_id=5"), std::string::npos);
  const uint32_t firstView = dialog->View()->GetId();

  // Another activity replaces the page, at its configured size.
  Click(activities->GetIcon(4));
  ASSERT_TRUE(dialog->IsOpen());
  EXPECT_EQ(dialog->GetTitle(), "任务");
  EXPECT_EQ(dialog->PageWidth(), 500);
  EXPECT_EQ(dialog->PageHeight(), 300);
  EXPECT_EQ(dialog->PageAddress().rfind(PageUrl(4) + "?", 0), 0u);
  EXPECT_EQ(objects_->FindObjectById(firstView), nullptr);

  // The same icon again: the page is opened afresh, in a new view.
  const uint32_t secondView = dialog->View()->GetId();
  Click(activities->GetIcon(4));
  ASSERT_TRUE(dialog->IsOpen());
  EXPECT_EQ(dialog->GetTitle(), "任务");
  EXPECT_NE(dialog->View()->GetId(), secondView);
  EXPECT_EQ(objects_->FindObjectById(secondView), nullptr);

  // Back to one without a size: the last size stays.
  Click(activities->GetIcon(0));
  EXPECT_EQ(dialog->PageWidth(), 500);
  EXPECT_EQ(dialog->PageHeight(), 300);

  // An activity without a page closes the open one and opens nothing.
  Click(activities->GetIcon(6));
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_EQ(dialog->View(), nullptr);
}

TEST_F(ActivityBarTest, CommandsForActivitiesWithoutAPageOpenNothing) {
  Activate({2});
  TestSystemBar* bar = MakeBar();
  CActivityBar* activities = ActivityBarOf(bar);
  ASSERT_TRUE(activities);
  CWebDialog* dialog = activities->GetWebDialog();
  ASSERT_TRUE(dialog);
  // Ids never switched on, outside 0 to 6, or far beyond any int.
  for (uintptr_t id : {uintptr_t{3}, uintptr_t{7}, uintptr_t{1000}, ~uintptr_t{0}}) {
    EngineEvent click{activities->GetId(), kInputLClick, id, 0};
    EXPECT_EQ(activities->HandleEvent(&click), 1) << id;
    EXPECT_FALSE(dialog->IsOpen()) << id;
  }
  EXPECT_EQ(activities->OpenActivity(-1), 1);
  EXPECT_EQ(activities->OpenActivity(2), 1);
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_EQ(dialog->GetTitle(), "充值");
}

TEST_F(ActivityBarTest, TheDialogGoesWithTheBar) {
  Activate({5});
  TestSystemBar* bar = MakeBar();
  CActivityBar* activities = ActivityBarOf(bar);
  ASSERT_TRUE(activities);
  Click(activities->GetIcon(5));
  CWebDialog* dialog = activities->GetWebDialog();
  ASSERT_TRUE(dialog && dialog->IsOpen());
  EXPECT_EQ(dialog->GetTitle(), "抽奖");
  const uint32_t dialogId = dialog->GetId();
  const uint32_t viewId = dialog->View()->GetId();
  objects_->OnMessage(kMsgRemoveObject, activities->GetId(), 0);
  EXPECT_EQ(objects_->FindObjectById(dialogId), nullptr);
  EXPECT_EQ(objects_->FindObjectById(viewId), nullptr);
}

TEST_F(ActivityBarTest, AnIconWithoutItsPictureStaysEmpty) {
  auto* icon = objects_->Add(std::make_unique<CActivityIcon>());
  ImageRef none;
  icon->CreateVertical(&none, "", true, 2);
  EXPECT_EQ(icon->GetIconCanvas(), nullptr);
  EXPECT_EQ(icon->GetBody(), nullptr);
  icon->SetHighlight(1);  // nothing to draw
  EXPECT_EQ(icon->GetHighlight(), 1u);
  icon->DrawDragImage(nullptr);
}

TEST_F(ActivityBarTest, TheDragCopyIsTheIconsPicture) {
  Activate({3});
  TestSystemBar* bar = MakeBar();
  CActivityBar* activities = ActivityBarOf(bar);
  ASSERT_TRUE(activities);
  CActivityIcon* icon = activities->GetIcon(3);
  ASSERT_TRUE(icon);
  TextEntity* copy = activities->GetList()->GetDragCanvas();
  icon->DrawDragImage(copy);
  ASSERT_EQ(copy->GetCanvasWidth(), kIconW);
  ASSERT_EQ(copy->GetCanvasHeight(), kIconH);
  EXPECT_DOUBLE_EQ(copy->GetOpacity(), 0.75);
  for (auto [x, y] : {std::pair{0, 0}, {kIconW / 2, kIconH / 2}, {kIconW - 1, kIconH - 1}})
    EXPECT_TRUE(Shows(copy->GetPixelColor(x, y), 0xFF000013)) << x << "," << y;
}

TEST_F(ActivityBarTest, InAMatchTheBarStandsRightBelowTheMatchList) {
  app_.match = 1;
  Activate({0, 1});
  TestSystemBar* bar = MakeBar({0, 0, 300, 700});
  CActivityBar* activities = ActivityBarOf(bar);
  ASSERT_TRUE(activities);
  EXPECT_EQ(activities->GetHeight(), 52);
  EXPECT_EQ(activities->GetTop(), 200);  // the match list bar is 200 high
  CChatBox* chat = bar->GetChatBox();
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->GetTop(), activities->GetBottom());
  EXPECT_EQ(chat->GetHeight(), 700 - 200 - 60 - 52);
}

TEST_F(ActivityBarTest, OperateBarShowsItsPictureAtTheTop) {
  AddImage(COperateBar::kPicture, 60, 20, {0xFF203040});
  TestSystemBar* bar = MakeBar({0, 0, 300, 700});
  EXPECT_EQ(bar->GetOperateBarHeight(), 0);  // the container never makes it by itself
  bar->CreateOperateBar();
  auto* strip = dynamic_cast<COperateBar*>(bar->FindObjectByName(COperateBar::kName));
  ASSERT_TRUE(strip);
  ASSERT_TRUE(strip->GetBody());
  EXPECT_TRUE(strip->IsVisible());
  Rect r{0, 0, 300, 700};
  bar->SetLayoutRect(&r);
  EXPECT_EQ(bar->GetOperateBarHeight(), 20);
  EXPECT_EQ(strip->GetWidth(), 300);
  EXPECT_EQ(strip->GetHeight(), 20);
  EXPECT_EQ(strip->GetTop(), 0);
  // The user list comes down by the strip's height; the advert bar keeps its top.
  auto* advert = bar->FindObjectByName(kAdvertBarName);
  ASSERT_TRUE(advert);
  EXPECT_NEAR(advert->GetTop(), 0, 0.5);
  auto* users = bar->FindObjectByName(kUserListBarName);
  ASSERT_TRUE(users);
  EXPECT_NEAR(users->GetTop(), 20 + 185, 0.5);
}

TEST_F(ActivityBarTest, OperateBarWithoutItsPictureReportsItAndStaysEmpty) {
  auto probe = std::make_unique<FaultProbe>();
  FaultProbe* faults = probe.get();
  ASSERT_EQ(core_.LoadModule(std::move(probe), true, false), kEngineOk);
  auto* strip = objects_->Add(std::make_unique<COperateBar>());
  EXPECT_STREQ(strip->GetName(), "OpereateBar");
  EXPECT_EQ(strip->GetBody(), nullptr);
  ASSERT_EQ(faults->faults.size(), 1u);
  EXPECT_EQ(faults->faults[0].first, kMsgModuleFault);
  EXPECT_EQ(faults->faults[0].second, 0u);
}

}  // namespace
