// The icon strip as an entity, driven by pointer input injected into the input module: icons
// dragged to a new place (the order read back with GetFirstObject and GetNextObject and the
// icons drawn there), the drag copy and the drop marker, and drags that end without a move.
#include "engine/objects/scroll_text_box.h"

#include <map>
#include <memory>
#include <string>

#include "engine/host/input_module.h"
#include "engine/objects/captioned_icon.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/scroll_bar.h"
#include "engine/objects/text_entity.h"
#include "gfx_fixtures.h"
#include "objects_fixture.h"
#include "rich_box_fixture.h"

namespace {

using namespace objtest;

class StripTest : public Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    core_.InitDefaults();  // icon cell 40, caption font 12
    auto input = std::make_unique<InputModule>();
    input_ = input.get();
    ASSERT_EQ(core_.LoadModule(std::move(input), true, true), kEngineOk);
    image_ = gfxtest::TrueColor(40, 40, {}, kImageAlpha);
    for (int i = 0; i < 40 * 40; ++i) gfxtest::PutArgb(&image_.pixels[i * 4], 0xFF0000FF);
    ref_.serial = image_.serial;
    ref_.image = &image_;
    ref_.width = 40;
    ref_.height = 40;
  }

  // A strip whose text area's top-left corner is the window's (0, 0), with three icons of
  // 70 x 62 (cell 40, one caption line): in a row 300 wide at x 0, 90 and 180 (bottom-aligned
  // at y 17), or in a column 100 wide at y 0, 74 and 148.
  void Make(bool horizontal) {
    box_ = objects_->Add(std::make_unique<ScrollTextBox>());
    const int w = horizontal ? 300 : 100, h = horizontal ? 80 : 300;
    box_->Create(w, h, horizontal);
    box_->MoveTo(w / 2, h / 2);
    box_->Show();
    box_->Refresh();
    for (char name : std::string("ABC")) {
      auto* icon = objects_->Add(std::make_unique<CaptionedIcon>());
      icon->CreateVertical(&ref_, std::string(1, name).c_str(), false, 1);
      names_[icon->GetId()] = name;
      EXPECT_EQ(box_->AddDraggable(icon, true), 1);
      icons_.push_back(icon);
    }
    Step();
  }
  // Takes the strip (and what is left of its icons) out of the scene.
  void Discard() {
    box_->Clear();
    objects_->OnMessage(kMsgRemoveObject, box_->GetId(), 0);
    box_ = nullptr;
    Step();
  }
  std::string Order() {
    std::string s;
    int n = 0;
    for (Entity* e = box_->GetFirstObject(); e && n < 10; e = box_->GetNextObject(e), ++n) {
      s += names_[e->GetId()];
    }
    return s;
  }
  // Where the icons are drawn, left to right (rows) or top to bottom (columns).
  std::string DrawnOrder(bool horizontal) {
    std::map<double, char> at;
    for (CaptionedIcon* icon : icons_) {
      at[horizontal ? icon->GetX() : icon->GetY()] = names_[icon->GetId()];
    }
    std::string s;
    for (const auto& [pos, name] : at) s += name;
    return s;
  }
  // Presses on (x0, y0), drags to (x1, y1) in two moves, and stops before the release.
  void Press(int x0, int y0, int x1, int y1) {
    input_->OnMouseMove(x0, y0, 0);
    Step();
    input_->OnLButtonDown(x0, y0, 0);
    Step();
    input_->OnMouseMove((x0 + x1) / 2, (y0 + y1) / 2 + 1, 0);
    Step();
    input_->OnMouseMove(x1, y1, 0);
    Step();
  }
  void Release(int x, int y) {
    input_->OnLButtonUp(x, y, 0);
    Step();
  }

  InputModule* input_ = nullptr;
  ImageData image_;
  ImageRef ref_;
  ScrollTextBox* box_ = nullptr;
  std::vector<CaptionedIcon*> icons_;
  std::map<uint32_t, char> names_;
};

TEST_F(StripTest, DraggingAnIconMovesItToTheMarkedPlace) {
  struct {
    const char* name;
    bool horizontal;
    int from;  // index of the dragged icon
    int x, y;  // release point
    const char* order;
  } cases[] = {
      {"row: right of the last icon goes to the end", true, 0, 280, 48, "BCA"},
      {"row: before an icon whose centre the copy's left edge has not passed", true, 2, 100, 48,
       "ACB"},
      {"row: after an icon whose centre the copy's left edge has passed", true, 0, 170, 48, "BAC"},
      {"row: back to the front", true, 2, 5, 48, "CAB"},
      {"row: onto itself changes nothing", true, 0, 10, 48, "ABC"},
      {"column: below the last line goes to the end", false, 0, 30, 240, "BCA"},
      {"column: onto the first icon", false, 2, 30, 20, "CAB"},
      {"column: beside an icon, neither below nor right of the last", false, 0, 95, 80, "ABC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    icons_.clear();
    Make(c.horizontal);
    ASSERT_EQ(Order(), "ABC");
    const CaptionedIcon* dragged = icons_[c.from];
    const int x0 = static_cast<int>(dragged->GetX()), y0 = static_cast<int>(dragged->GetY());
    Press(x0, y0, c.x, c.y);
    EXPECT_TRUE(box_->IsDragging());
    Release(c.x, c.y);
    EXPECT_FALSE(box_->IsDragging());
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(DrawnOrder(c.horizontal), c.order);
    EXPECT_FALSE(box_->GetDragCanvas()->IsVisible());
    EXPECT_FALSE(box_->GetDropMarker()->IsVisible());
    // The icons stand where the layout puts them: 90 apart in a row, 74 in a column.
    Entity* e = box_->GetFirstObject();
    Entity* next = box_->GetNextObject(e);
    if (c.horizontal) {
      EXPECT_EQ(next->GetX() - e->GetX(), 90);
    } else {
      EXPECT_EQ(next->GetY() - e->GetY(), 74);
    }
    Discard();
  }
}

TEST_F(StripTest, TheCopyFollowsThePointerAndTheMarkerShowsTheDropPlace) {
  Make(true);
  CaptionedIcon* a = icons_[0];
  input_->OnMouseMove(35, 48, 0);
  Step();
  EXPECT_EQ(box_->GetHoverObject(), a);
  EXPECT_EQ(a->GetHighlight(), 1u);

  Press(35, 48, 130, 50);  // the copy's left edge (95) is left of B's centre (125)
  TextEntity* copy = box_->GetDragCanvas();
  EXPECT_TRUE(copy->IsVisible());
  EXPECT_EQ(copy->GetX(), 130);
  EXPECT_EQ(copy->GetY(), 50);
  EXPECT_EQ(copy->GetWidth(), 70);
  EXPECT_EQ(copy->GetHeight(), 62);
  EXPECT_DOUBLE_EQ(copy->GetOpacity(), 0.75);
  EXPECT_EQ(TextEntity::ToArgb(copy->GetPixelColor(35, 25), 1) & 0xFFFFFF, 0x0000FFu);
  Rect clip;
  copy->GetRect(&clip);
  EXPECT_EQ(clip, (Rect{0, 0, 300, 80}));  // where the box stands, not where it was made

  TextEntity* marker = box_->GetDropMarker();
  EXPECT_TRUE(marker->IsVisible());
  EXPECT_EQ(marker->GetX(), 90);  // against B's left edge
  EXPECT_EQ(marker->GetY(), 48);
  EXPECT_EQ(marker->GetHeight(), 62);
  EXPECT_EQ(marker->GetCanvasWidth(), 4);
  EXPECT_EQ(marker->GetPixelColor(0, 0), kDropMarkerColour);
  EXPECT_EQ(marker->GetPixelAlpha(0, 1), 0u);  // dotted
  EXPECT_DOUBLE_EQ(marker->GetZ(), copy->GetZ() - 0.001);

  input_->OnMouseMove(285, 50, 0);  // right of the last icon: the end of the row
  Step();
  EXPECT_EQ(copy->GetX(), 285);
  EXPECT_EQ(marker->GetX(), 270);  // after C and its spacing
  EXPECT_EQ(marker->GetY(), 48);
  EXPECT_EQ(marker->GetHeight(), 62);
  Release(285, 50);
  EXPECT_EQ(Order(), "BCA");
  EXPECT_EQ(a->GetHighlight(), 0u);
}

TEST_F(StripTest, DragsThatEndWithoutAMoveLeaveTheOrder) {
  struct {
    const char* name;
    int end;  // 0 the pointer leaves the icon, 1 CancelDrag, 2 release onto the icon itself
  } cases[] = {{"pointer left the icon", 0}, {"cancelled", 1}, {"released onto itself", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    icons_.clear();
    Make(true);
    CaptionedIcon* b = icons_[1];
    Press(125, 48, 280, 48);
    ASSERT_TRUE(box_->IsDragging());
    if (c.end == 0) {
      // The input module holds the hover while the button is down; the icon's leave code
      // still cancels a drag when it comes.
      EngineEvent leave{box_->GetId(), kStripPointerLeave, b->GetId(), 0};
      box_->SendEvent(&leave);
    } else if (c.end == 1) {
      box_->CancelDrag();
    } else {
      input_->OnMouseMove(130, 48, 0);
      Step();
      Release(130, 48);
    }
    EXPECT_FALSE(box_->IsDragging());
    EXPECT_EQ(Order(), "ABC");
    EXPECT_EQ(DrawnOrder(true), "ABC");
    EXPECT_FALSE(box_->GetDragCanvas()->IsVisible());
    EXPECT_FALSE(box_->GetDropMarker()->IsVisible());
    // Released onto itself the icon stays hovered and highlighted; otherwise the hover ended.
    EXPECT_EQ(b->GetHighlight(), c.end == 2 ? 1u : 0u);
    Release(280, 48);  // a late release moves nothing
    EXPECT_EQ(Order(), "ABC");
    Discard();
  }
}

TEST_F(StripTest, TakingTheDraggedIconAwayEndsTheDragAndItsFeedback) {
  struct {
    const char* name;
    int way;  // 0 RemoveObject, 1 Clear, 2 DeleteRange of its item
    const char* order;
  } cases[] = {{"removed", 0, "BC"}, {"cleared", 1, ""}, {"its item deleted", 2, "BC"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    icons_.clear();
    Make(true);
    Press(35, 48, 280, 48);
    ASSERT_TRUE(box_->IsDragging());
    if (c.way == 0) {
      box_->RemoveObject(icons_[0]);
    } else if (c.way == 1) {
      box_->Clear();
    } else {
      RichTextItem* item = box_->FindItemOfObject(icons_[0]);
      box_->DeleteRange(item, item);
    }
    EXPECT_FALSE(box_->IsDragging());
    EXPECT_EQ(box_->GetHoverObject(), nullptr);
    EXPECT_EQ(Order(), c.order);
    if (Entity* first = box_->GetFirstObject()) {
      EXPECT_EQ(first->GetX(), 35);  // laid out again
    }
    TextEntity* copy = box_->GetDragCanvas();
    EXPECT_FALSE(copy->IsVisible());
    // Showing the box again shows no leftover copy.
    box_->Show();
    EXPECT_EQ(copy->GetPixelAlpha(35, 25), 0u);
    Release(280, 48);
    EXPECT_EQ(Order(), c.order);
    Discard();
  }
}

TEST_F(StripTest, InAScrolledRowThePointerIsTakenInContentCoordinates) {
  // A row 200 wide holding 270 pixels of icons, scrolled to its end: A is cut off at the left,
  // B is drawn at 20 and C at 110.
  box_ = objects_->Add(std::make_unique<ScrollTextBox>());
  box_->Create(200, 80, true);
  box_->MoveTo(100, 40);
  box_->Show();
  for (char name : std::string("ABC")) {
    auto* icon = objects_->Add(std::make_unique<CaptionedIcon>());
    icon->CreateVertical(&ref_, std::string(1, name).c_str(), false, 1);
    names_[icon->GetId()] = name;
    box_->AddDraggable(icon, true);
    icons_.push_back(icon);
  }
  box_->ScrollTo(70);
  Step();
  ASSERT_EQ(icons_[1]->GetX(), 55);
  Press(55, 48, 195, 48);  // content x 265: past C's centre, the end of the row
  TextEntity* marker = box_->GetDropMarker();
  EXPECT_TRUE(marker->IsVisible());
  EXPECT_EQ(marker->GetX(), 200);  // content 270, less the scroll
  Release(195, 48);
  EXPECT_EQ(Order(), "ACB");
}

}  // namespace

namespace {

// The strip's scroll bar, with the skin's bar pictures in the image cache.
class StripBarTest : public richtest::Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    core_.InitDefaults();
    AddImage("ScrollBar_VertBack", 10, 30, {0xFF404040});
    AddImage("OtherBack", 10, 30, {0xFF00FF00});
    AddImage("ScrollBar_VertBtn", 10, 12, {0xFF808080, 0xFF909090, 0xFFA0A0A0});
    AddImage("ScrollBar_VertPattern", 6, 4, {0xFF202020});
    AddImage("ScrollBar_VertUpBtn", 10, 8, {0xFF0000A0, 0xFF0000A1, 0xFF0000A2, 0xFF0000A3});
    AddImage("ScrollBar_VertDownBtn", 10, 8, {0xFF0000B0, 0xFF0000B1, 0xFF0000B2, 0xFF0000B3});
    AddImage("icon", 40, 40, {0xFFFF0000});
  }
};

TEST_F(StripBarTest, AColumnThatOverflowsShowsTheSkinBarWithItsArrows) {
  // The plain box would take its track picture from this setting; the strip does not.
  core_.SetString(22, "OtherBack");
  auto* box = objects_->Add(std::make_unique<ScrollTextBox>());
  box->Create(100, 120, false);
  box->MoveTo(50, 60);
  box->Show();
  ScrollBar* bar = box->GetVerticalBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(box->GetHorizontalBar(), nullptr);
  Button* up = bar->GetArrowA();
  Button* down = bar->GetArrowB();
  EXPECT_NE(up, nullptr);
  EXPECT_NE(down, nullptr);
  box->CreateScrollBar();  // made once: the arrows stay the ones there are
  EXPECT_EQ(bar->GetArrowA(), up);
  EXPECT_EQ(bar->GetArrowB(), down);
  TextEntity* track = bar->GetTrack();
  EXPECT_EQ(track->GetPixelColor(5, 15), 0x404040u);

  ImageRef ref;
  box->GetImageRef(&ref, "icon", 0);
  for (int i = 0; i < 3; ++i) {  // three lines of 74: more than the box's 120
    auto* icon = objects_->Add(std::make_unique<CaptionedIcon>());
    icon->CreateVertical(&ref, "x", false, 1);
    box->AddDraggable(icon, true);
  }
  Deliver();
  EXPECT_TRUE(box->IsVerticalBarShown());
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_EQ(box->GetAreaWidth(), 90);  // narrowed by the bar
}

}  // namespace
