// The digit edit, the input box and the combo input in a headless window with typed text and
// pointer input injected: what may be typed, the length limit, appending setters, the
// backgrounds drawn from the skin picture, the combo's six remembered entries and its list.
#include "panels/input_widgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/objects/button.h"
#include "engine/objects/text_entity.h"
#include "tests/panels/panel_fixture.h"

namespace {

using namespace paneltest;

// Windows virtual-key code of Backspace. It is sent with Key(), since an editing key is tested
// apart from the characters that go through Type().
constexpr uint32_t kVkBack = 0x08;

// The nine regions of the 30 x 24 background picture (slices of 10 x 8), told apart by red.
uint32_t Region(int x, int y) {
  const int col = x < 10 ? 0 : (x < 20 ? 1 : 2);
  const int row = y < 8 ? 0 : (y < 16 ? 1 : 2);
  // The + 1 keeps the first region off zero, so the nine values run from 0x10 to 0x90. The point
  // (29, 12) has col 2 and row 1, which gives 0x10 * 6 = 0x60.
  return static_cast<uint32_t>(0x10 * (row * 3 + col + 1));
}
constexpr uint32_t kLeftHalf = 0x00AA00;
constexpr uint32_t kRightHalf = 0xBB0000;

class InputWidgetsTest : public PanelScene {
 protected:
  // The pictures are registered before a test makes its widgets, because a box created with zero
  // sizes takes its measures from the 30 x 24 picture.
  void SetUp() override {
    PanelScene::SetUp();
    AddImage(kInputBoxImage, Picture(30, 24, Region));
    AddImage(kComboButtonImage, Picture(16, 16, [](int, int) { return 0x123456u; }));
  }
  // Zero for w or h asks Create for the picture's own size. The refresh after Show lets a test
  // probe the background's pixels straight away.
  CInputBox* MakeBox(int w = 0, int h = 0) {
    auto* box = Make<CInputBox>();
    box->Create(w, h);
    box->MoveTo(160, 60);
    box->Show();
    box->Refresh();
    return box;
  }
  CComboInput* MakeCombo(int w = 0) {
    auto* combo = Make<CComboInput>();
    combo->Create(w);
    combo->MoveTo(160, 60);
    combo->Show();
    combo->Refresh();
    return combo;
  }
};

// The corners keep their 10 x 8 pixels, so on a 60 x 40 box the top edge runs from x 10 to 49 and
// the right corner starts at 50. The probes sit on both sides of these borders, where a slice that
// is off by one pixel would show.
TEST_F(InputWidgetsTest, InputBoxBackgroundIsNineSlicedWithTheTextColourInside) {
  CInputBox* box = MakeBox(60, 40);
  TextEntity* bg = box->GetBackground();
  ASSERT_EQ(bg->GetCanvasWidth(), 60);
  ASSERT_EQ(bg->GetCanvasHeight(), 40);
  EXPECT_DOUBLE_EQ(box->GetWidth(), 60);
  struct Probe {
    int x, y;
    uint32_t colour;
  } probes[] = {
      {0, 0, Region(0, 0)},     {9, 1, Region(0, 0)},      // the corner, unscaled
      {10, 0, Region(10, 0)},   {49, 1, Region(10, 0)},    // the top edge, stretched
      {50, 0, Region(29, 0)},   {59, 1, Region(29, 0)},    //
      {0, 20, Region(0, 12)},   {59, 20, Region(29, 12)},  // the sides
      {0, 39, Region(0, 23)},   {30, 38, Region(15, 23)},  // the bottom
      {59, 39, Region(29, 23)}, {2, 2, kInputTextBack},    // inside the frame: the text colour
      {57, 37, kInputTextBack}, {30, 20, kInputTextBack},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(bg->GetPixelColor(p.x, p.y), p.colour) << p.x << ", " << p.y;
  // The edit fills the inside.
  EXPECT_DOUBLE_EQ(box->GetEdit()->GetWidth(), 56);
  // The frame takes two pixels on each side: 40 - 4 = 36 here and 60 - 4 = 56 for the width. That
  // is why (2, 2) and (57, 37) above already have the text colour.
  EXPECT_DOUBLE_EQ(box->GetEdit()->GetHeight(), 36);
}

TEST_F(InputWidgetsTest, InputBoxTakesTheImageSizeForZero) {
  CInputBox* box = MakeBox();
  EXPECT_EQ(box->GetBoxWidth(), 30);
  EXPECT_EQ(box->GetBoxHeight(), 24);
  box->SetWidth(-5);  // ignored
  EXPECT_EQ(box->GetBoxWidth(), 30);
  // A new width takes effect at once: the canvas is 45 wide without another call to Refresh.
  box->SetWidth(45);
  EXPECT_EQ(box->GetBackground()->GetCanvasWidth(), 45);
}

TEST_F(InputWidgetsTest, FillRectPaintsHalfOpenRectanglesButNotTheColourKey) {
  CInputBox* box = MakeBox(60, 40);
  TextEntity* bg = box->GetBackground();
  // Filling the whole canvas with the colour key must leave both the frame and the inside as they
  // were.
  box->FillRect(0, 0, 60, 40, kColourKey);
  EXPECT_EQ(bg->GetPixelColor(0, 0), Region(0, 0));
  EXPECT_EQ(bg->GetPixelColor(30, 20), kInputTextBack);
  // The rectangle 0, 0, 3, 2 covers x 0 to 2 and y 0 to 1, so (2, 1) is its last painted pixel.
  box->FillRect(0, 0, 3, 2, 0x0000FF);
  EXPECT_EQ(bg->GetPixelColor(0, 0), 0x0000FFu);
  EXPECT_EQ(bg->GetPixelColor(2, 1), 0x0000FFu);
  EXPECT_EQ(bg->GetPixelColor(3, 0), Region(0, 0));  // right and bottom edges excluded
  EXPECT_EQ(bg->GetPixelColor(0, 2), Region(0, 0));
}

// SetText adds to what is there, so a caller who wants to replace the text has to call Clear
// first. The combo keeps the same rule.
TEST_F(InputWidgetsTest, SettersAppendAndClearReplaces) {
  CInputBox* box = MakeBox();
  box->SetText("12");
  box->SetText("34");
  EXPECT_EQ(box->GetText(), "1234");
  box->Clear();
  box->SetText("56");
  EXPECT_EQ(box->GetText(), "56");

  CComboInput* combo = MakeCombo();
  combo->SetText("7");
  combo->SetText("8");
  EXPECT_EQ(combo->GetText(), "78");
  combo->Clear();
  EXPECT_EQ(combo->GetText(), "");
}

TEST_F(InputWidgetsTest, MaximumLengthCutsTypedAndSetText) {
  CInputBox* box = MakeBox();
  box->SetMaxLength(8);
  box->Activate();
  Type("123456789");
  EXPECT_EQ(box->GetText(), "12345678");
  box->Clear();
  // Clear empties the text but leaves the limit of 8 in force, so the ten characters are cut to
  // the first eight.
  box->SetText("9876543210");
  EXPECT_EQ(box->GetText(), "98765432");
  box->SetText("1");  // already full
  EXPECT_EQ(box->GetText(), "98765432");

  CComboInput* combo = MakeCombo();
  combo->SetMaxLength(3);
  combo->SetText("12345");
  EXPECT_EQ(combo->GetText(), "123");
}

// The typing flag gates the keyboard and not SetText: the cases without it still hold the "12"
// that was set. With typing off Backspace is refused too, so that case ends with "12" and not "1".
TEST_F(InputWidgetsTest, OnlyDigitsAreTypedAndOnlyWhileTypingIsOn) {
  struct Case {
    int32_t flags;
    const char* typed;
    bool backspace;
    std::string text;  // after "12" was set and the input arrived
  } cases[] = {
      {kDigitEditDefaultFlags, "3a4-5", false, "12345"},  // letters and signs are dropped
      {kDigitEditDefaultFlags, "游9", false, "129"},      // so are double-byte characters
      {kDigitEditDefaultFlags, "", true, "1"},            // editing keys work
      {kDigitEditDefaultFlags & ~kDigitEditTyping, "34", true, "12"},  // nothing gets in
      {kDigitEditBold, "", false, "12"},                               //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << " " << c.typed);
    CInputBox* box = MakeBox();
    box->SetInputFlags(c.flags);
    EXPECT_EQ(box->GetInputFlags(), c.flags);
    box->SetText("12");
    box->Activate();
    if (*c.typed) Type(c.typed);
    if (c.backspace) Key(kVkBack);
    EXPECT_EQ(box->GetText(), c.text);
    // The boxes of the cases share one position, so this one is removed before the next is made
    // and activated.
    panel_->DestroyObject(box, false);
  }
}

// Runs the same steps with the default flags and with typing alone. Set and typed text must join
// to "427" either way, whatever markup the flags put around it.
TEST_F(InputWidgetsTest, BoldFlagWrapsTheTextNotTheCharacters) {
  for (int32_t flags : {kDigitEditDefaultFlags, kDigitEditTyping}) {
    SCOPED_TRACE(flags);
    CInputBox* box = MakeBox();
    box->SetInputFlags(flags);
    box->SetText("42");
    box->Activate();
    Type("7");
    // The markup is read, never kept as text.
    EXPECT_EQ(box->GetText(), "427");
    // The length counts the three digits, so markup takes up none of the room that a maximum
    // length allows.
    EXPECT_EQ(box->GetEdit()->GetLength(), 3);
    panel_->DestroyObject(box, false);
  }
}

TEST_F(InputWidgetsTest, ComboKeepsItsSixNewestEntriesInOrder) {
  CComboInput* combo = MakeCombo();
  EXPECT_EQ(combo->GetDropList(), nullptr);  // made by the first entry
  for (const char* text : {"100", "200", "300", "400", "500", "600", "700"}) combo->AddItem(text);
  const std::vector<std::string> want = {"200", "300", "400", "500", "600", "700"};
  EXPECT_EQ(combo->GetItems(), want);
  // The list made by the first entry stays the same object: this pointer is used again below,
  // after two more entries.
  CDropList* list = combo->GetDropList();
  ASSERT_NE(list, nullptr);
  std::vector<std::string> rows;
  // GetItem gives null past the last row, which ends the loop. The captions are compared with the
  // combo's own entries because the two must stay in step.
  for (int i = 0; list->GetItem(i); ++i) rows.push_back(list->GetItem(i)->GetCaption());
  EXPECT_EQ(rows, want);
  // A repeated entry is an entry of its own; the oldest of two equal ones goes first.
  combo->AddItem("300");
  // Adding 300 has already pushed out 200. Now 800 pushes out the older 300, and the newer copy
  // stays in fifth place.
  combo->AddItem("800");
  EXPECT_EQ(combo->GetItems(),
            (std::vector<std::string>{"400", "500", "600", "700", "300", "800"}));
  EXPECT_EQ(list->GetItemCount(), 6u);
}

TEST_F(InputWidgetsTest, ComboBackgroundShowsBothEndsOfTheImage) {
  // Takes the place of the picture from SetUp under the same name, before a combo is made, so that
  // the colour at either end tells which half of the picture it came from.
  AddImage(kInputBoxImage,
           Picture(30, 24, [](int x, int) { return x < 15 ? kLeftHalf : kRightHalf; }));
  struct Case {
    int width;
  } cases[] = {{20}, {7}, {30}, {80}};
  // The widths 7 and 20 are below the picture's 30, 30 matches it and 80 is beyond it. Even at 7
  // pixels, x 0 must show the left half and x 6 the right half, so a narrow combo may not simply
  // cut the picture off.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    CComboInput* combo = MakeCombo(c.width);
    TextEntity* bg = combo->GetBackground();
    ASSERT_EQ(bg->GetCanvasWidth(), c.width);
    EXPECT_EQ(bg->GetCanvasHeight(), 24);
    EXPECT_EQ(bg->GetPixelColor(0, 12), kLeftHalf);
    EXPECT_EQ(bg->GetPixelColor(c.width - 1, 12), kRightHalf);
    panel_->DestroyObject(combo, false);
  }
}

TEST_F(InputWidgetsTest, DropButtonOpensTheListAndARowReplacesTheText) {
  CComboInput* combo = MakeCombo(100);
  combo->AddItem("1000");
  combo->AddItem("2000");
  combo->SetText("5");
  Button* button = combo->GetDropButton();
  ASSERT_NE(button, nullptr);
  // The button stands two pixels inside the background's right edge, and the list opened below
  // lines up with the button, not with the background.
  EXPECT_DOUBLE_EQ(button->GetRight(), combo->GetBackground()->GetRight() - 2);
  CDropList* list = combo->GetDropList();
  EXPECT_FALSE(list->IsVisible());

  // The button fires on the press.
  MoveTo(static_cast<int>(button->GetX()), static_cast<int>(button->GetY()));
  Press(static_cast<int>(button->GetX()), static_cast<int>(button->GetY()));
  EXPECT_TRUE(list->IsVisible());
  EXPECT_DOUBLE_EQ(list->GetRight(), button->GetRight());
  EXPECT_DOUBLE_EQ(list->GetTop(), button->GetBottom());
  // The press has done the toggling, so the release must not toggle again and close the list.
  Release(static_cast<int>(button->GetX()), static_cast<int>(button->GetY()));
  EXPECT_TRUE(list->IsVisible());

  ListItem* second = list->GetItem(1);
  MoveTo(static_cast<int>(second->GetX()), static_cast<int>(second->GetY()));
  Press(static_cast<int>(second->GetX()), static_cast<int>(second->GetY()));
  Release(static_cast<int>(second->GetX()), static_cast<int>(second->GetY()));
  // Choosing a row replaces the "5", unlike SetText, which would have made "52000".
  EXPECT_EQ(combo->GetText(), "2000");
  EXPECT_FALSE(list->IsVisible());
}

TEST_F(InputWidgetsTest, DropButtonPressedAgainClosesTheList) {
  CComboInput* combo = MakeCombo(100);
  combo->AddItem("1000");
  Button* button = combo->GetDropButton();
  const int x = static_cast<int>(button->GetX()), y = static_cast<int>(button->GetY());
  MoveTo(x, y);
  Press(x, y);
  Release(x, y);
  // The pause makes the next press a new click instead of the second half of a double click.
  Pump(500);
  ASSERT_TRUE(combo->GetDropList()->IsVisible());
  // The list is open, so this press must leave it closed. Closing it and opening it again within
  // the same click would fail here.
  Press(x, y);
  Release(x, y);
  EXPECT_FALSE(combo->GetDropList()->IsVisible());
}

// The list does not exist until the first AddItem, so toggling has to cope with a null list and
// must not create an empty one.
TEST_F(InputWidgetsTest, AFreshComboWithoutEntriesHasNothingToOpen) {
  CComboInput* combo = MakeCombo();
  combo->ToggleDropList();
  EXPECT_EQ(combo->GetDropList(), nullptr);
}

}  // namespace
