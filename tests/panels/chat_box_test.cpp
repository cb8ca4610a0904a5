// The chat box in a running engine: its background pieces, notices, the links it opens (local
// folders only when our own line named one inside the program folder), the face index and the
// face picker's toggle and focus rule.
#include "panels/chat_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/event_codes.h"
#include "engine/objects/button.h"
#include "engine/objects/text_entity.h"
#include "panels/face_picker.h"
#include "panels/system_bar_commands.h"
#include "platform/fs.h"
#include "tests/panels/chat_fixture.h"
#include "tests/temp_dir.h"

namespace {

using namespace chattest;

uint32_t ColorRef(uint32_t argb) {
  return (argb & 0xFF) << 16 | (argb & 0xFF00) | (argb >> 16 & 0xFF);
}

class ChatBoxTest : public ChatEngine {
 protected:
  void SetUp() override {
    ChatEngine::SetUp();
    opened_ = SetChatLinkOpeners({[this](const std::string& u) {
                                    web.push_back(u);
                                    return true;
                                  },
                                  [this](const std::string& f) {
                                    folders.push_back(f);
                                    return true;
                                  }});
  }
  void TearDown() override {
    SetChatLinkOpeners(opened_);
    plat::OverrideExeDirectory("");
    ChatEngine::TearDown();
  }
  CChatBox* MakeBox(int w, int h) {
    auto* box = objects_->Add(std::make_unique<CChatBox>());
    box->Resize(w, h);
    box->MoveTo(w / 2.0, h / 2.0);
    box->Show();
    box->Layout();
    return box;
  }

  std::vector<std::string> web;
  std::vector<std::string> folders;
  ChatLinkOpeners opened_;
};

TEST_F(ChatBoxTest, BackgroundPiecesAreSlicedAndRepeated) {
  // Top piece: 4 columns A B C D, 3 rows; repeated piece: one colour E, 5 rows.
  const uint32_t A = 0xFF100000, B = 0xFF200000, C = 0xFF300000, D = 0xFF400000;
  const uint32_t E = 0xFF00FF10;
  AddColumns(CChatBox::kTopPiece, 4, 3, {A, B, C, D});
  AddColumns(CChatBox::kRepeatedPiece, 2, 5, {E});
  CChatBox* box = MakeBox(100, 21);
  ASSERT_EQ(box->GetName(), std::string("ChatBox"));
  TextEntity* bg = box->GetScrollBox()->GetBackgroundCanvas();
  ASSERT_EQ(bg->GetCanvasWidth(), 100);
  ASSERT_EQ(bg->GetCanvasHeight(), 21);
  // Left half (A B) at 0..1, the two middle columns (C D) stretched, the right half (C D) at
  // 98..99.
  EXPECT_EQ(bg->GetPixelColor(0, 1), ColorRef(A));
  EXPECT_EQ(bg->GetPixelColor(1, 1), ColorRef(B));
  EXPECT_EQ(bg->GetPixelColor(2, 1), ColorRef(C));
  EXPECT_EQ(bg->GetPixelColor(97, 1), ColorRef(D));
  EXPECT_EQ(bg->GetPixelColor(98, 1), ColorRef(C));
  EXPECT_EQ(bg->GetPixelColor(99, 1), ColorRef(D));
  // Rows 3..20: the repeated piece at 3, 8, 13 and 18 (the last one cut by the bottom).
  for (int y : {3, 7, 8, 17, 18, 20}) EXPECT_EQ(bg->GetPixelColor(50, y), ColorRef(E)) << y;
  // The text area: 12 narrower and 7 lower than the box.
  EXPECT_EQ(box->GetScrollBox()->GetAreaWidth(), 88);
  EXPECT_EQ(box->GetScrollBox()->GetAreaHeight(), 14);
}

TEST_F(ChatBoxTest, MissingPiecesDrawNothing) {
  CChatBox* box = MakeBox(60, 30);
  TextEntity* bg = box->GetScrollBox()->GetBackgroundCanvas();
  for (int y : {0, 15, 29}) EXPECT_EQ(bg->GetPixelAlpha(30, y), 0u) << y;  // see-through
}

TEST_F(ChatBoxTest, NoticesTakeLinksAndRaiseTheLimit) {
  CChatBox* box = MakeBox(200, 80);
  CChatScrollBox* scroll = box->GetScrollBox();
  scroll->EnableLinks(false);
  box->AppendNotice("<url_text=http://n.example/,n><size=2000>N");
  EXPECT_FALSE(scroll->GetBoxStyle() & RTB_LINKS);
  const RichTextItem* last = scroll->Model().LastItem();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->height, 2000);  // up to 3000 inside the notice
  EXPECT_TRUE(scroll->Model().FirstItem()->flags & ITEM_LINK_START);
  box->Append("<size=2000>M");
  EXPECT_EQ(scroll->Model().LastItem()->height, ChatMarkup::kNoticeSizeLimit);
  // Append resets the style first: a box left red draws the next line black at 12.
  scroll->SetTextColor(255);
  box->Append("K");
  EXPECT_EQ(scroll->Model().LastItem()->colour, 0u);
  EXPECT_EQ(scroll->Model().LastItem()->height, 12);
}

TEST_F(ChatBoxTest, LocalFoldersOpenOnlyFromOurOwnLinesInsideTheProgramFolder) {
  qdzvtest::TempDir dir("qdzv-chat");
  dir.Put("game/Screenshot/x.jpg", "x");
  dir.Put("elsewhere/y", "x");
  plat::OverrideExeDirectory(dir.File("game"));
  const std::string shots = "C:" + dir.program() + "game\\Screenshot\\";
  const std::string outside = "C:" + dir.program() + "elsewhere\\";
  CChatBox* box = MakeBox(300, 80);
  CChatScrollBox* scroll = box->GetScrollBox();

  // A server text naming the screenshot folder: not ours, so it goes to the web opener.
  box->Append(("<e=l>" + shots + "<>").c_str());
  EXPECT_TRUE(scroll->OpenLink(shots.c_str()));
  EXPECT_TRUE(folders.empty());
  EXPECT_EQ(web, std::vector<std::string>{shots});

  box->AppendSystemLine(("游戏截图已保存到<e=l>" + shots + "<>").c_str());
  box->AppendSystemLine(("<e=l>" + outside + "<>").c_str());
  web.clear();
  scroll->OpenLink(shots.c_str());
  scroll->OpenLink(outside.c_str());
  scroll->OpenLink("http://a.example/");
  EXPECT_EQ(folders, std::vector<std::string>{shots});
  EXPECT_EQ(web, (std::vector<std::string>{outside, "http://a.example/"}));
}

TEST_F(ChatBoxTest, FacesComeFromTheIndex) {
  AddText(CChatBox::kFaceIndex, "aa=1|bb|cc=3|");
  AddBar({0, 0, 400, 300});
  CChatBox* box = MakeBox(300, 200);
  box->ToggleFacePicker();
  CFacePicker* picker = box->GetFacePicker();
  ASSERT_TRUE(picker);
  ASSERT_EQ(picker->Faces().size(), 2u);
  EXPECT_EQ(picker->Faces()[0].name, "aa");
  EXPECT_EQ(picker->Faces()[0].tag, "#aa");
  EXPECT_EQ(picker->Faces()[1].name, "cc");
  EXPECT_EQ(picker->Faces()[1].code, 3);
}

TEST_F(ChatBoxTest, TheFaceButtonTogglesThePickerAndALostFocusClosesIt) {
  AddImage("facebtn", 20, 20, {0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080});
  AddBar({0, 0, 400, 300});
  CChatBox* box = MakeBox(300, 200);
  auto* button = objects_->Add(std::make_unique<Button>());
  ImageRef ref;
  box->GetImageRef(&ref, "facebtn", 0);
  button->Create(&ref, nullptr, 0, 0);
  button->SetName(CChatBox::kFaceButtonName);
  button->MoveTo(390, 290);
  button->Show();

  box->ToggleFacePicker();  // made with no face index: an empty picker
  CFacePicker* picker = box->GetFacePicker();
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->IsVisible());
  EXPECT_TRUE(button->IsLocked());
  EXPECT_EQ(picker->GetPageCount(), 1);
  // 360 x 288, its lower right corner 50 left of the bar's right edge, on the bar's bottom.
  EXPECT_EQ(picker->GetRight(), 350);
  EXPECT_EQ(picker->GetBottom(), 300);

  box->ToggleFacePicker();
  EXPECT_FALSE(picker->IsVisible());
  EXPECT_FALSE(button->IsLocked());
  box->ToggleFacePicker();
  EXPECT_TRUE(picker->IsVisible());
  EXPECT_TRUE(button->IsLocked());

  // Focus taken by a click on the face button: left to the button's own toggle.
  InputState onButton;
  onButton.pointerX = 390;
  onButton.pointerY = 290;
  EngineEvent lost{box->GetId(), kCmdFacePickerLostFocus, 0,
                   reinterpret_cast<uintptr_t>(&onButton)};
  EXPECT_EQ(box->HandleEvent(&lost), 1);
  EXPECT_TRUE(picker->IsVisible());
  EXPECT_TRUE(button->IsLocked());
  // Anywhere else: closed.
  InputState elsewhere;
  elsewhere.pointerX = 5;
  elsewhere.pointerY = 5;
  lost.lparam = reinterpret_cast<uintptr_t>(&elsewhere);
  box->HandleEvent(&lost);
  EXPECT_FALSE(picker->IsVisible());
  EXPECT_FALSE(button->IsLocked());
}

}  // namespace
