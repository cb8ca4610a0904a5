// The face picker in a running engine with pointer input: pages of columns x rows - 2 faces,
// the page buttons, the highlight and the animated preview with its placement, and the clicks
// that hand a face to the side bar.
#include "panels/face_picker.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/objects/button.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "panels/system_bar_commands.h"
#include "tests/panels/chat_fixture.h"

namespace {

using namespace chattest;

class FacePickerTest : public ChatEngine {
 protected:
  static constexpr int kW = 400;
  static constexpr int kH = 320;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartEngine(kW, kH, kWithObjects | kWithInput));
    input_->SetWindow(window_.get());
    bar_ = AddBar({0, 0, kW, kH});
    AddImage(CFacePicker::kPreviousPageImage, 20, 20, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF});
    AddImage(CFacePicker::kNextPageImage, 20, 20, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF});
    // Pictures for the first twelve faces: small ones and animations of two frames.
    for (int i = 0; i < 12; ++i) {
      const std::string name = Name(i);
      AddImage(Prefixed("qjfs", name).c_str(), 32, 32, {0xFF00FF00});
      AddImage(Prefixed("qjf", name).c_str(), 40, 40, {0xFF00FF00, 0xFF00C000});
    }
  }
  // "f000", "f001", ... (4 bytes, as face names are).
  static std::string Name(int i) {
    std::string name = "f";
    name += static_cast<char>('0' + i / 100 % 10);
    name += static_cast<char>('0' + i / 10 % 10);
    name += static_cast<char>('0' + i % 10);
    return name;
  }
  static std::string Prefixed(const char* prefix, const std::string& name) {
    std::string s = prefix;
    s.append(name);
    return s;
  }
  // n faces "f000", "f001", ...
  CFacePicker* MakePicker(int faces) {
    auto* p = objects_->Add(std::make_unique<CFacePicker>());
    p->Create(10, 8, 32, 2);
    for (int i = 0; i < faces; ++i) p->AddFace(Name(i).c_str(), Prefixed("#", Name(i)).c_str(), i);
    // The grid's top-left corner at the window's (0, 0).
    p->MoveTo(p->GetWidth() / 2, p->GetHeight() / 2);
    p->Show();
    p->DrawPage();
    p->Refresh();
    return p;
  }
  // The centre of cell (c, r).
  static int Cx(int c) { return c * 36 + 18; }
  static int Cy(int r) { return r * 36 + 18; }
  void Move(int x, int y) {
    input_->OnMouseMove(x, y, 0);
    Deliver();
  }
  void Press(int x, int y, bool right) {
    input_->OnMouseMove(x, y, 0);
    if (right) {
      input_->OnRButtonDown(x, y, 0);
      input_->OnRButtonUp(x, y, 0);
    } else {
      input_->OnLButtonDown(x, y, 0);
      input_->OnLButtonUp(x, y, 0);
    }
    Deliver();
  }
  void Page(CFacePicker* p, uint32_t code) {
    EngineEvent ev{p->GetId(), code, 0, 0};
    p->HandleEvent(&ev);
  }

  RecordingBar* bar_ = nullptr;
};

TEST_F(FacePickerTest, PagesAndPageButtons) {
  struct Case {
    int faces;
    int pages;
  } cases[] = {{0, 1}, {77, 1}, {78, 2}, {79, 2}, {157, 3}};
  for (const Case& c : cases) {
    CFacePicker* p = MakePicker(c.faces);
    EXPECT_EQ(p->GetPageCount(), c.pages) << c.faces;
    EXPECT_EQ(p->GetWidth(), 360);
    EXPECT_EQ(p->GetHeight(), 288);
    objects_->OnMessage(kMsgRemoveObject, p->GetId(), 0);
  }
  CFacePicker* p = MakePicker(78);
  EXPECT_FALSE(p->GetPreviousButton()->IsEnabled());
  EXPECT_TRUE(p->GetNextButton()->IsEnabled());
  // The page buttons sit in the last two cells.
  EXPECT_EQ(p->GetPreviousButton()->GetX(), 8 * 36 + 18 + 2);
  EXPECT_EQ(p->GetNextButton()->GetY(), 7 * 36 + 18 + 2);
  Page(p, kEventFacePageNext);
  EXPECT_EQ(p->GetPage(), 1);
  EXPECT_EQ(p->FaceInCell(0), nullptr);  // the second page of 78 is empty
  EXPECT_TRUE(p->GetPreviousButton()->IsEnabled());
  EXPECT_FALSE(p->GetNextButton()->IsEnabled());
  Page(p, kEventFacePageNext);  // stays on the last page
  EXPECT_EQ(p->GetPage(), 1);
  Page(p, kEventFacePagePrevious);
  Page(p, kEventFacePagePrevious);
  EXPECT_EQ(p->GetPage(), 0);

  CFacePicker* q = MakePicker(79);
  Page(q, kEventFacePageNext);
  ASSERT_NE(q->FaceInCell(0), nullptr);
  EXPECT_EQ(q->FaceInCell(0)->name, "f078");
  EXPECT_EQ(q->FaceInCell(1), nullptr);
}

TEST_F(FacePickerTest, DrawsSmallFacesAndGridLines) {
  CFacePicker* p = MakePicker(3);
  TextEntity* grid = p->GetGrid();
  EXPECT_EQ(grid->GetPixelColor(2 + 16, 2 + 16) & 0xF0F0F0, 0x00F000u);  // face 0 in cell 0
  EXPECT_EQ(grid->GetPixelColor(36 * 3 + 18, 18), 0xFFFFFFu);       // empty cell 3
  EXPECT_EQ(grid->GetPixelColor(36, 100), 0xE1E1E1u);               // a grid line
  EXPECT_EQ(grid->GetPixelColor(0, 100), 0u);                       // the black frame
}

TEST_F(FacePickerTest, HoverShowsTheHighlightAndAPreviewClearOfTheCell) {
  CFacePicker* p = MakePicker(12);
  Move(Cx(1), Cy(0));
  ASSERT_TRUE(p->GetHighlight()->IsVisible());
  EXPECT_EQ(p->GetHighlight()->GetX(), Cx(1));
  ASSERT_TRUE(p->GetPreviewFrame());
  EXPECT_TRUE(p->GetPreviewFrame()->IsVisible());
  // Columns 0 to 2: top right; further right: top left.
  EXPECT_EQ(p->GetPreviewFrame()->GetX(), 360 - 36);
  EXPECT_EQ(p->GetPreviewFrame()->GetY(), 36);
  EXPECT_EQ(p->GetPreviewPicture()->GetWidth(), 48);
  Move(Cx(5), Cy(0));
  EXPECT_EQ(p->GetPreviewFrame()->GetX(), 36);
  EXPECT_EQ(p->GetHighlight()->GetX(), Cx(5));
  // A page-button cell or an empty cell: no highlight and no preview.
  Move(Cx(8), Cy(7));
  EXPECT_FALSE(p->GetHighlight()->IsVisible());
  EXPECT_FALSE(p->GetPreviewFrame()->IsVisible());
  Move(Cx(5), Cy(3));
  EXPECT_FALSE(p->GetPreviewFrame()->IsVisible());
}

TEST_F(FacePickerTest, ClicksHandTheFaceToTheSideBar) {
  CFacePicker* p = MakePicker(12);
  Press(Cx(3), Cy(1), true);  // face 13 does not exist: nothing
  Press(Cx(9), Cy(7), false);  // the next-page button's cell: no face
  EXPECT_TRUE(bar_->codes.empty());
  Press(Cx(2), Cy(0), false);
  // A chosen face hides the grid; the chat box keeps its face button latched until it closes
  // the picker.
  EXPECT_FALSE(p->GetGrid()->IsVisible());
  p->GetGrid()->Show();
  p->Refresh();
  Press(Cx(1), Cy(1), true);
  ASSERT_EQ(bar_->codes.size(), 2u);
  EXPECT_EQ(bar_->codes[0], kCmdFaceLeftClick);
  EXPECT_EQ(bar_->texts[0], "#f002");
  EXPECT_EQ(bar_->codes[1], kCmdFaceRightClick);
  EXPECT_EQ(bar_->texts[1], "#f011");
}

}  // namespace
