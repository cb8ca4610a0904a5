// The popup menu and its items in a scene with injected pointer input: the frame's size and the
// items' stacking, what a disabled item does, the icon boxes, the pressed looks and the centred
// captions.
#include "panels/popup_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/event_codes.h"
#include "engine/objects/text_entity.h"
#include "tests/engine/gfx_fixtures.h"
#include "tests/engine/objects_fixture.h"

namespace {

using namespace objtest;

// The code the menu items send to the owner. Picks() filters on it, so other events that reach the
// listener do not count as clicks.
constexpr uint32_t kPick = 80000081;

class PopupMenuTest : public InputScene {
 protected:
  void SetUp() override {
    InputScene::SetUp();
    // The owner stands clear of the menu. The tallest one, eight items around (200, 150), covers x
    // 117 to 283 and y 28 to 272, so a click on an item cannot land on the listener.
    owner_ = Place<Listener>(390, 290, 4, 4);
  }
  // A menu of `count` items of 162 x 30 around (200, 150); item i sends kPick with wparam i.
  CPopupMenu* MakeMenu(int count) {
    auto* menu = objects_->Add(std::make_unique<CPopupMenu>());
    menu->Create(162, 30, 12, 0xBEDCD2);
    for (int i = 0; i < count; ++i) {
      EngineEvent click;
      // The index travels as wparam, which is how Picks() tells the items apart.
      MakeEvent(&click, owner_->GetId(), kPick, static_cast<uintptr_t>(i), 0);
      const std::string caption = "item " + std::to_string(i);
      menu->AddItem(caption.c_str(), &click, 0, 0);
    }
    menu->MoveTo(200, 150);
    menu->Show();
    menu->Refresh();
    return menu;
  }
  // Gives the wparams in order of arrival. The list is not cleared between clicks, so a test that
  // clicks twice sees both: first {2}, then {2, 1}.
  std::vector<uintptr_t> Picks() const {
    std::vector<uintptr_t> out;
    for (const EngineEvent& ev : owner_->seen)
      if (ev.code == kPick) out.push_back(ev.wparam);
    return out;
  }
  Listener* owner_ = nullptr;
};

TEST_F(PopupMenuTest, EightItemsStackInsideATwoPixelFrame) {
  CPopupMenu* menu = MakeMenu(8);
  // The frame adds two pixels on each side: 162 + 2 * 2 = 166 wide and 8 * 30 + 2 * 2 = 244 high.
  // The canvas has to have the same size as the object.
  EXPECT_DOUBLE_EQ(menu->GetWidth(), 166);
  EXPECT_DOUBLE_EQ(menu->GetHeight(), 244);
  EXPECT_EQ(menu->GetCanvas()->GetCanvasWidth(), 166);
  EXPECT_EQ(menu->GetCanvas()->GetCanvasHeight(), 244);
  EXPECT_EQ(menu->GetItemCount(), 8);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    CMenuList* item = menu->GetItem(i);
    ASSERT_NE(item, nullptr);
    // Items follow each other without a gap. Item 7 starts at 2 + 210 = 212 and ends at 242, which
    // leaves the two pixels of the lower frame.
    EXPECT_DOUBLE_EQ(item->GetTop(), menu->GetTop() + 2 + 30 * i);
    EXPECT_DOUBLE_EQ(item->GetLeft(), menu->GetLeft() + 2);
    EXPECT_DOUBLE_EQ(item->GetWidth(), 162);
    EXPECT_DOUBLE_EQ(item->GetHeight(), 30);
  }
  // An index outside 0 to 7 gives null on either side, as does a caption that no item has.
  EXPECT_EQ(menu->GetItem(8), nullptr);
  EXPECT_EQ(menu->GetItem(-1), nullptr);
  EXPECT_EQ(menu->FindItem("item 3"), menu->GetItem(3));
  EXPECT_EQ(menu->FindItem("item 9"), nullptr);
  // The frame: a black border.
  EXPECT_EQ(menu->GetCanvas()->GetPixelColor(0, 0), 0u);
  // Black is the value 0, which a pixel that was never painted could hold as well. The alpha of
  // 255 shows that the border was really drawn.
  EXPECT_EQ(menu->GetCanvas()->GetPixelAlpha(0, 0), 255u);
}

// Without items the menu ends up hidden after Layout, even though Show came first.
// MarkLastSeparator returns 0 because there is no item to mark; with two items it returns 1.
TEST_F(PopupMenuTest, EmptyMenuHidesAndMarksNoSeparator) {
  auto* menu = objects_->Add(std::make_unique<CPopupMenu>());
  menu->Create(100, 20, 12, 0xBEDCD2);
  menu->Show();
  menu->Layout();
  EXPECT_FALSE(menu->IsVisible());
  EXPECT_EQ(menu->MarkLastSeparator(), 0);
}

TEST_F(PopupMenuTest, ClicksSendOnlyFromEnabledItems) {
  CPopupMenu* menu = MakeMenu(3);
  CMenuList* second = menu->GetItem(1);
  second->Enable(false);
  EXPECT_DOUBLE_EQ(second->GetCanvas()->GetOpacity(), 0.3);
  // GetY is the item's vertical centre and 200 the menu's horizontal one, so both clicks land in
  // the middle of an item. The click on the disabled item must leave no trace, hence the single
  // pick 2.
  Click(200, static_cast<int>(second->GetY()));
  Click(200, static_cast<int>(menu->GetItem(2)->GetY()));
  EXPECT_EQ(Picks(), (std::vector<uintptr_t>{2}));
  EXPECT_TRUE(menu->IsVisible());  // a click does not close the menu

  second->Enable(true);
  EXPECT_DOUBLE_EQ(second->GetCanvas()->GetOpacity(), 1.0);
  Click(200, static_cast<int>(second->GetY()));
  EXPECT_EQ(Picks(), (std::vector<uintptr_t>{2, 1}));
}

TEST_F(PopupMenuTest, PressedLooks) {
  struct Case {
    uint32_t pressed;
    // The complement also sets the top byte, which is not part of a colour value. The mask with
    // 0xFFFFFF drops it so that the result can be compared with GetPixelColor.
    uint32_t seen;  // at a pixel of the background while the button is down
  } cases[] = {
      {0, ~kMenuNormalBack & 0xFFFFFF},  // 0: the hovered picture inverted
      {0x6000, 0x6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pressed);
    CPopupMenu* menu = MakeMenu(2);
    // Normal and hover backgrounds are made equal, so that a change at (2, 2) can come from the
    // press alone and the inverted value can be worked out from kMenuNormalBack.
    menu->SetItemColors(kMenuNormalBack, kMenuNormalBack, c.pressed);
    TextEntity* canvas = menu->GetItem(0)->GetCanvas();
    const int y = static_cast<int>(menu->GetItem(0)->GetY());
    EXPECT_EQ(canvas->GetPixelColor(2, 2), kMenuNormalBack);
    Press(200, y);
    EXPECT_EQ(canvas->GetPixelColor(2, 2), c.seen);
    Release(200, y);
    EXPECT_EQ(canvas->GetPixelColor(2, 2), kMenuNormalBack);  // hovered after the click
    Press(200, y);
    // (380, 10) lies outside the menu, so the item gets the leave while the button is still down.
    // Without handling that, it would keep its pressed look.
    Move(380, 10);
    Release(380, 10);  // let go elsewhere: the pressed look ends with the leave
    EXPECT_EQ(canvas->GetPixelColor(2, 2), kMenuNormalBack);
    // The next case builds its menu at the same place, so the old one has to go first or both
    // would lie under the pointer.
    objects_->RemoveObject(menu->GetId());
    Pause();
  }
}

// Uses the default colours, unlike the test of the pressed looks, since here the hover background
// has to differ from the normal one. Leaving the item must bring the normal one back.
TEST_F(PopupMenuTest, HoverRepaintsWithTheHoverBackground) {
  CPopupMenu* menu = MakeMenu(2);
  TextEntity* canvas = menu->GetItem(1)->GetCanvas();
  Move(200, static_cast<int>(menu->GetItem(1)->GetY()));
  EXPECT_EQ(canvas->GetPixelColor(2, 2), kMenuHoverBack);
  Move(380, 10);
  EXPECT_EQ(canvas->GetPixelColor(2, 2), kMenuNormalBack);
}

TEST_F(PopupMenuTest, IconsAreScaledIntoTheirBoxLeftOfTheCaption) {
  struct Case {
    int height;
    // An icon above 24 pixels shrinks to 24, and a smaller one keeps its own size instead of being
    // enlarged. The 1 pixel icon checks the rounding: (40 - 1) / 2 = 19 and (30 - 1) / 2 = 14.
    int box;
  } cases[] = {{30, 24}, {16, 16}, {24, 24}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    CPopupMenu* menu = MakeMenu(1);
    CMenuList* item = menu->GetItem(0);
    EXPECT_EQ(item->GetIconBox(), 24);                            // no icon yet
    ImageData icon = gfxtest::TrueColor(c.height, c.height, {});  // opaque: no alpha channel
    for (int i = 0; i < c.height * c.height; ++i)
      gfxtest::PutArgb(icon.pixels.get() + i * 4, 0xFF0000FF);  // 0xFF0000 as a colour value
    item->SetIcon(gfxtest::WholeRef(&icon));
    item->Draw(0);
    EXPECT_EQ(item->GetIconBox(), c.box);
    // The box is centred in the 40 pixels left of the caption, and in the item's height.
    const int left = (40 - c.box) / 2, top = (30 - c.box) / 2;
    TextEntity* canvas = item->GetCanvas();
    // For the box of 24 the corners are (8, 3) and (31, 26); for 16 they are (12, 7) and (27, 22).
    EXPECT_EQ(canvas->GetPixelColor(left, top), 0xFF0000u);
    EXPECT_EQ(canvas->GetPixelColor(left + c.box - 1, top + c.box - 1), 0xFF0000u);
    // The neighbours just left of, right of and below the box must not have the icon's colour,
    // which catches a box that is shifted or one pixel too large.
    EXPECT_NE(canvas->GetPixelColor(left - 1, top), 0xFF0000u);
    EXPECT_NE(canvas->GetPixelColor(left + c.box, top + c.box - 1), 0xFF0000u);
    EXPECT_NE(canvas->GetPixelColor(left, top + c.box), 0xFF0000u);
    objects_->RemoveObject(menu->GetId());
  }
}

TEST_F(PopupMenuTest, SeparatorDrawsTwoLinesInsideTheIndent) {
  CPopupMenu* menu = MakeMenu(2);
  EXPECT_EQ(menu->MarkLastSeparator(), 1);
  menu->SetItemLineColors(0x112233, 0x445566);
  // No Refresh follows the setters, so the new colours and the indent have to reach the pixels
  // without one.
  menu->SetItemIndent(5);
  CMenuList* last = menu->GetItem(1);
  EXPECT_EQ(last->GetSeparator(), 1);
  EXPECT_EQ(menu->GetItem(0)->GetSeparator(), 0);
  TextEntity* canvas = last->GetCanvas();
  // The lines take the last two rows of the 30 pixel item, 28 and 29, with the first colour on the
  // upper one. They begin at x = 5, the indent, so x = 4 still shows the background.
  EXPECT_EQ(canvas->GetPixelColor(80, 28), 0x112233u);
  EXPECT_EQ(canvas->GetPixelColor(80, 29), 0x445566u);
  EXPECT_EQ(canvas->GetPixelColor(5, 28), 0x112233u);
  EXPECT_EQ(canvas->GetPixelColor(4, 28), kMenuNormalBack);  // inside the indent
  EXPECT_EQ(menu->GetItem(0)->GetCanvas()->GetPixelColor(80, 28), kMenuNormalBack);
}

TEST_F(PopupMenuTest, CentreCaptionsUsesTheHalfWidthEstimate) {
  auto* menu = objects_->Add(std::make_unique<CPopupMenu>());
  // The estimate is half the font size for each byte: 12 / 2 = 6, so 8 bytes give 48 and a text x
  // of 57. It counts on GBK literals with two bytes to a Chinese character; another encoding would
  // change the results.
  menu->Create(162, 30, 12, 0xBEDCD2);
  menu->AddItem("保 险 箱", nullptr, 0, 0);                             // 8 bytes: (162 - 48) / 2
  menu->AddItem("快速设银", nullptr, 0, 1);                             // 8 bytes as well
  menu->AddItem("a caption far too long for the item", nullptr, 0, 0);  // estimate below 0
  menu->AddItem("1 两", nullptr, 0, 0);                                 // 4 bytes: (162 - 24) / 2
  menu->CentreCaptions();
  EXPECT_EQ(menu->GetItem(0)->GetTextX(), 57);
  EXPECT_EQ(menu->GetItem(1)->GetTextX(), 57);
  // The caption has 35 bytes, estimated at 210 pixels. (162 - 210) / 2 = -24 would start left of
  // the item, so the default position stays.
  EXPECT_EQ(menu->GetItem(2)->GetTextX(), kMenuDefaultTextX);
  EXPECT_EQ(menu->GetItem(3)->GetTextX(), 69);
  EXPECT_EQ(menu->GetItem(1)->GetBold(), 1);
  // The last argument of AddItem makes the caption bold, which shows as font weight 600 against
  // 400.
  EXPECT_EQ(menu->GetItem(1)->GetCanvas()->Font().weight, 600);
  EXPECT_EQ(menu->GetItem(0)->GetCanvas()->Font().weight, 400);
}

TEST_F(PopupMenuTest, PressingElsewhereHidesTheMenu) {
  CPopupMenu* menu = MakeMenu(2);
  Sprite* elsewhere = Place<Sprite>(20, 280, 20, 20);
  elsewhere->SetEnabled(true);
  // Without this first click the menu would not hold the focus, and the click elsewhere could not
  // take it away. It also shows that a press on an item, although it moves the focus, does not
  // hide the menu.
  Click(200, static_cast<int>(menu->GetItem(1)->GetY()));  // an item: the menu has the focus
  EXPECT_TRUE(menu->IsVisible());
  EXPECT_EQ(Picks(), (std::vector<uintptr_t>{1}));
  Click(20, 280);
  EXPECT_FALSE(menu->IsVisible());
  // The items have to disappear together with their menu.
  EXPECT_FALSE(menu->GetItem(0)->IsVisible());
}

}  // namespace
