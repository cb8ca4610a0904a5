// The pop-up list in a scene, driven by input injected into the input module on a manual clock:
// its size for its rows and where they go, finding rows, the rows' looks, hiding when the focus
// goes elsewhere, and rows destroyed with their list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/host/input_module.h"
#include "engine/objects/list_box.h"
#include "engine/objects/text_entity.h"
#include "objects_fixture.h"

namespace {

using namespace objtest;

// Keeps the command codes it receives.
class Receiver : public Sprite {
 public:
  int HandleEvent(const EngineEvent* ev) override {
    if (ev->code >= kFirstCommandCode) codes.push_back(ev->code);
    return Entity::HandleEvent(ev);
  }
  std::vector<uint32_t> codes;
};

class ListBoxTest : public InputScene {
 protected:
  void SetUp() override {
    InputScene::SetUp();
    receiver_ = Place<Receiver>(20, 280, 20, 20);
    receiver_->SetEnabled(true);
  }
  // A list of rows 100 x 30 centred on (200, 150), shown.
  ListBox* MakeList(int rows) {
    auto* list = objects_->Add(std::make_unique<ListBox>());
    list->Create(100, 30, 12, 0xffffff);
    list->MoveTo(200, 150);
    for (int i = 0; i < rows; ++i) AddRow(list, "row", 80000100 + i);
    list->Show();
    list->Refresh();
    return list;
  }
  ListItem* AddRow(ListBox* list, const char* text, uint32_t code) {
    EngineEvent click;
    MakeEvent(&click, receiver_->GetId(), code, 0, 0);
    return list->AddItem(text, &click, 0x000000, 0);
  }
  Receiver* receiver_ = nullptr;
};

TEST_F(ListBoxTest, SizesItselfToItsRows) {
  struct Case {
    int32_t itemWidth, itemHeight;
    int rows;
    int32_t width, height;
    int32_t firstX, firstY;  // the first row's centre from the list's top-left corner
  } cases[] = {
      {100, 30, 3, 104, 94, 52, 17},  // (100 + 1) / 2 + 2 and (30 + 1) / 2 + 2
      {100, 30, 1, 104, 34, 52, 17},
      {200, 20, 4, 204, 84, 102, 12},
      {8, 5, 2, 12, 14, 6, 5},  // an odd height: its half rounds up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.itemWidth << " x " << c.itemHeight << ", " << c.rows);
    auto* list = objects_->Add(std::make_unique<ListBox>());
    list->Create(c.itemWidth, c.itemHeight, 12, 0x2e7412);
    list->MoveTo(200, 150);
    for (int i = 0; i < c.rows; ++i) AddRow(list, "x", 80000100);
    EXPECT_DOUBLE_EQ(list->GetWidth(), c.width);
    EXPECT_DOUBLE_EQ(list->GetHeight(), c.height);
    EXPECT_EQ(list->GetCanvas()->GetCanvasWidth(), c.width);
    EXPECT_EQ(list->GetCanvas()->GetCanvasHeight(), c.height);
    EXPECT_DOUBLE_EQ(list->GetX(), 200);  // sized around its centre
    EXPECT_DOUBLE_EQ(list->GetY(), 150);
    EXPECT_EQ(list->GetCanvas()->GetPixelColor(0, 0), 0u);  // the black frame
    EXPECT_EQ(list->GetCanvas()->GetPixelColor(1, 1), 0x2e7412u);
    ASSERT_EQ(list->GetItemCount(), static_cast<size_t>(c.rows));
    for (int i = 0; i < c.rows; ++i) {
      ListItem* row = list->GetItem(i);
      ASSERT_NE(row, nullptr);
      EXPECT_DOUBLE_EQ(row->GetX() - list->GetLeft(), c.firstX) << i;
      EXPECT_DOUBLE_EQ(row->GetY() - list->GetTop(), c.firstY + i * c.itemHeight) << i;
      EXPECT_DOUBLE_EQ(row->GetWidth(), c.itemWidth);
      EXPECT_GT(row->GetZ(), list->GetZ());
    }
    EXPECT_FALSE(list->IsVisible());  // laying out never shows the list
    objects_->RemoveObject(list->GetId());
  }
}

TEST_F(ListBoxTest, WithoutRowsTheListHides) {
  auto* list = objects_->Add(std::make_unique<ListBox>());
  list->Create(100, 30, 12, 0xffffff);
  list->Show();
  EXPECT_TRUE(list->IsVisible());
  list->Layout();
  EXPECT_FALSE(list->IsVisible());
  EXPECT_EQ(list->GetItem(0), nullptr);
}

TEST_F(ListBoxTest, FindsRowsByIndexAndCaption) {
  auto* list = objects_->Add(std::make_unique<ListBox>());
  list->Create(100, 30, 12, 0xffffff);
  ListItem* a = AddRow(list, "出牌", 80000101);
  ListItem* b = AddRow(list, "不出", 80000102);
  ListItem* c = AddRow(list, "出牌", 80000103);
  EXPECT_EQ(list->GetItem(0), a);
  EXPECT_EQ(list->GetItem(2), c);
  EXPECT_EQ(list->GetItem(3), nullptr);
  EXPECT_EQ(list->GetItem(-1), nullptr);
  EXPECT_EQ(a->GetNext(), b);
  EXPECT_EQ(c->GetNext(), nullptr);
  EXPECT_EQ(list->FindItem("出牌"), a);  // the first of two
  EXPECT_EQ(list->FindItem("不出"), b);
  EXPECT_EQ(list->FindItem("出"), nullptr);
  EXPECT_EQ(list->FindItem(nullptr), nullptr);
}

TEST_F(ListBoxTest, RowLooksFollowThePointer) {
  ListBox* list = MakeList(3);
  ListItem* row = list->GetItem(1);  // centred on (200, 150)
  TextEntity* canvas = row->GetCanvas();
  // (0, 0) is on the frame, (2, 2) inside the row away from the caption.
  struct Look {
    uint32_t frame, inside;
  };
  auto expect = [&](const Look& look) {
    EXPECT_EQ(canvas->GetPixelColor(0, 0), look.frame);
    EXPECT_EQ(canvas->GetPixelColor(2, 2), look.inside);
  };
  const Look normal{0xffffff, 0xffffff};
  const Look hovered{0xbb5b6c, 0xfecbcb};  // white a fifth of the way toward blue
  const Look pressed{0x44a493, 0x013434};  // the hovered look inverted
  expect(normal);
  EXPECT_DOUBLE_EQ(canvas->GetOpacity(), 1.0);
  Move(200, 150);
  expect(hovered);
  EXPECT_EQ(canvas->Font().weight, 700);
  input_->OnLButtonDown(200, 150, 0);
  Deliver();
  expect(pressed);
  input_->OnLButtonUp(200, 150, 0);
  Deliver();
  expect(hovered);
  EXPECT_EQ(receiver_->codes, (std::vector<uint32_t>{80000101}));
  Move(200, 10);
  expect(normal);
  EXPECT_EQ(canvas->Font().weight, 400);
}

TEST_F(ListBoxTest, EnableItemsForTouchesOnlyRowsWithTheirOwnMatchingSubscription) {
  ListBox* list = MakeList(3);
  // Rows 0 and 1 subscribe the click themselves, to different codes; row 2 has none of its own.
  list->GetItem(0)->SubscribeEvent(kInputLClick, receiver_->GetId(), 80000200, 0, 0);
  list->GetItem(1)->SubscribeEvent(kInputLClick, receiver_->GetId(), 80000201, 0, 0);
  struct Case {
    uint32_t target, code;
    int32_t enable;
    bool enabled[3];
  } cases[] = {
      {receiver_->GetId(), 80000200, 0, {false, true, true}},
      {receiver_->GetId(), 80000201, 0, {false, false, true}},
      {receiver_->GetId() + 1, 80000200, 1, {false, false, true}},  // another target
      {receiver_->GetId(), 80000100 + 2, 0, {false, false, true}},  // row 2's own click event
      {receiver_->GetId(), 80000200, 1, {true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.enable);
    list->EnableItemsFor(c.target, c.code, c.enable);
    for (int i = 0; i < 3; ++i) {
      ListItem* row = list->GetItem(i);
      EXPECT_EQ(row->IsEnabled(), c.enabled[i]) << i;
      EXPECT_DOUBLE_EQ(row->GetCanvas()->GetOpacity(), c.enabled[i] ? 1.0 : 0.3) << i;
    }
  }
  // A disabled row neither reacts to the pointer nor sends its click.
  receiver_->codes.clear();
  Click(200, 150);
  EXPECT_TRUE(receiver_->codes.empty());
}

TEST_F(ListBoxTest, HidesWhenTheFocusGoesElsewhere) {
  ListBox* list = MakeList(3);
  struct Press {
    int x, y;
    bool visible;
    std::vector<uint32_t> codes;
  } presses[] = {
      {200, 120, true, {80000100}},  // a row: the list takes the focus
      {200, 180, true, {80000102}},  // another row: the focus stays on the list
      {200, 104, true, {}},          // the list's own margin
      {20, 280, false, {}},          // elsewhere: the list hides
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(testing::Message() << "press at " << p.x << ", " << p.y);
    receiver_->codes.clear();
    Click(p.x, p.y);
    EXPECT_EQ(list->IsVisible(), p.visible);
    EXPECT_EQ(list->GetItem(0)->IsVisible(), p.visible);
    EXPECT_EQ(receiver_->codes, p.codes);
    if (p.visible) {
      EXPECT_EQ(input_->State().focusId, list->GetId());
    }
  }
}

TEST_F(ListBoxTest, RowsGoWithTheList) {
  for (bool deferred : {false, true}) {
    SCOPED_TRACE(deferred ? "deferred" : "at once");
    const size_t before = objects_->GetObjectCount();
    ListBox* list = MakeList(3);
    std::vector<uint32_t> ids = {list->GetId(), list->GetCanvas()->GetId()};
    for (int i = 0; i < 3; ++i) {
      ids.push_back(list->GetItem(i)->GetId());
      ids.push_back(list->GetItem(i)->GetCanvas()->GetId());
    }
    ListItem* first = list->GetItem(0);
    list->DestroyObject(list, deferred);
    if (deferred) {
      EXPECT_FALSE(first->IsVisible());  // hidden at once with the list
      for (int i = 0; i < 5 && objects_->FindObjectById(ids[0]); ++i) Step();
    }
    for (uint32_t id : ids) EXPECT_EQ(objects_->FindObjectById(id), nullptr) << id;
    EXPECT_EQ(objects_->GetObjectCount(), before);
    Step();  // a render pass over what is left
  }
}

TEST_F(ListBoxTest, RemoveItemTakesOneRowOutAndLaysOutAgain) {
  struct Case {
    const char* remove;
    std::vector<std::string> left;
  } cases[] = {
      {"a", {"b", "c", "b"}},       // the first row
      {"b", {"a", "c", "b"}},       // a middle row: only the first of two with that caption
      {"c", {"a", "b", "b"}},       //
      {"missing", {"a", "b", "c", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remove);
    auto* list = objects_->Add(std::make_unique<ListBox>());
    list->Create(100, 30, 12, 0xffffff);
    list->MoveTo(200, 150);
    std::vector<uint32_t> ids;
    for (const char* text : {"a", "b", "c", "b"}) ids.push_back(AddRow(list, text, 80000100)->GetId());
    list->Show();
    const size_t before = objects_->GetObjectCount();
    ListItem* gone = list->FindItem(c.remove);
    const uint32_t goneId = gone ? gone->GetId() : 0;
    const uint32_t goneCanvas = gone ? gone->GetCanvas()->GetId() : 0;
    list->RemoveItem(c.remove);
    std::vector<std::string> left;
    for (int i = 0; list->GetItem(i); ++i) left.push_back(list->GetItem(i)->GetCaption());
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(list->GetItemCount(), c.left.size());
    EXPECT_DOUBLE_EQ(list->GetHeight(), 30.0 * c.left.size() + 4);
    // The rows that stay are stacked from the top again.
    for (size_t i = 0; i < c.left.size(); ++i)
      EXPECT_DOUBLE_EQ(list->GetItem(static_cast<int32_t>(i))->GetTop(),
                       list->GetTop() + 2 + 30.0 * i);
    if (gone) {
      // Destroyed at once, with its canvas, and no longer a child of the list.
      EXPECT_EQ(objects_->FindObjectById(goneId), nullptr);
      EXPECT_EQ(objects_->FindObjectById(goneCanvas), nullptr);
      EXPECT_FALSE(list->GetCanvas()->HasChild(goneId));
      EXPECT_EQ(objects_->GetObjectCount(), before - 2);
    } else {
      EXPECT_EQ(objects_->GetObjectCount(), before);
    }
    objects_->RemoveObject(list->GetId());
    Step();
  }
}

TEST_F(ListBoxTest, RemovingTheLastRowHidesTheList) {
  ListBox* list = MakeList(0);
  AddRow(list, "only", 80000100);
  list->Show();
  list->RemoveItem("only");
  EXPECT_EQ(list->GetItemCount(), 0u);
  EXPECT_EQ(list->GetItem(0), nullptr);
  EXPECT_FALSE(list->IsVisible());
}

}  // namespace
