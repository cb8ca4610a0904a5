// The board services of engine objects on the headless engine: the message board's size from
// its lines, its place and fade-in; the system board that hides itself, keeps its text and is
// closed; the system note's live counters; the details board.
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/message_board.h"
#include "engine/objects/system_overlay.h"
#include "engine/objects/text_entity.h"
#include "widget_overlay_fixture.h"

namespace {

using namespace boardtest;

class OverlayTest : public BoardScene {
 protected:
  // Height of one line of board text at a width, as the board measures it.
  int LineHeight(const char* line, int width) {
    TextEntity* probe = rx_->CreateText(10, 10, 0xFF00FF);
    probe->SetFont(kBoardFontSize, 400, kBoardFace);
    probe->SetMargins(10, 10);
    const int h = probe->MeasureText(line, width);
    rx_->DestroyObject(probe, false);
    return h;
  }
  std::vector<uint8_t> Pixels(TextEntity* t) {
    const uint8_t* p = t->GetPixels();
    return {p, p + static_cast<size_t>(t->GetCanvasWidth()) * t->GetCanvasHeight() * 4};
  }
  static bool AnyOpaque(TextEntity* t) {
    const uint8_t* p = t->GetPixels();
    for (int i = 0; i < t->GetCanvasWidth() * t->GetCanvasHeight(); ++i)
      if (p[i * 4 + 3] != 0) return true;
    return false;
  }
};

TEST_F(OverlayTest, MessageBoardSizeFollowsItsLines) {
  const int line = LineHeight("short", 200);
  ASSERT_GT(line, 0);
  std::string tall;
  for (int i = 0; i < 60; ++i) tall += "x\n";
  struct Case {
    const char* text;
    int width;
    int height;  // -1: not checked
  } cases[] = {
      {"short", 200, 70 + line},
      {"a\n\nb", 200, 70 + 3 * line},  // the empty line keeps a line's height
      {"\nlead", 200, 70 + 2 * line},
      {tall.c_str(), 500, 70 + 60 * line},  // widened in steps of 50, no further than 500
  };
  for (const Case& c : cases) {
    MessageBoard* board = rx_->ShowMessageBoard(c.text, nullptr, nullptr, 0);
    ASSERT_NE(board, nullptr);
    TextEntity* canvas = board->GetCanvas();
    EXPECT_EQ(canvas->GetCanvasWidth(), c.width) << c.text;
    EXPECT_EQ(canvas->GetCanvasHeight(), c.height) << c.text;
    EXPECT_DOUBLE_EQ(board->GetWidth(), c.width);
    rx_->DestroyObject(board, false);
  }
}

TEST_F(OverlayTest, MessageBoardFadesInAtTheScreenCentreOnTop) {
  MessageBoard* board = rx_->ShowMessageBoard("hello", nullptr, nullptr, 0);
  TextEntity* canvas = board->GetCanvas();
  EXPECT_DOUBLE_EQ(canvas->GetX(), kW / 2);
  EXPECT_DOUBLE_EQ(canvas->GetY(), kH / 2);
  EXPECT_GE(canvas->GetZ(), 100000.0);
  EXPECT_EQ(canvas->GetLayer(), kTopLayer);
  EXPECT_TRUE(canvas->IsVisible());
  EXPECT_DOUBLE_EQ(canvas->GetOpacity(), 0.0);
  // The frame: two black pixels, the inner one in the inner border colour (black by default),
  // then the green background.
  EXPECT_EQ(canvas->GetPixelColor(0, 40), 0u);
  EXPECT_EQ(canvas->GetPixelColor(2, 40), 0x8000u);
  RunFor(150);
  EXPECT_GT(canvas->GetOpacity(), 0.2);
  EXPECT_LT(canvas->GetOpacity(), 0.9);
  RunFor(300);
  EXPECT_DOUBLE_EQ(canvas->GetOpacity(), 1.0);
  RunFor(5000);
  EXPECT_TRUE(Alive(board->GetId()));  // no countdown: it stays until a button closes it
}

TEST_F(OverlayTest, SystemBoardHidesItselfAfterItsSecondsAndIsKept) {
  EXPECT_EQ(rx_->GetSystemBoard(), nullptr);
  rx_->ShowSystemBoard("hello", 3);
  TextEntity* board = rx_->GetSystemBoard();
  ASSERT_NE(board, nullptr);
  EXPECT_STREQ(board->GetName(), kSystemBoardName);
  EXPECT_EQ(board->GetLayer(), kTopLayer);
  EXPECT_DOUBLE_EQ(board->GetX(), kW / 2);
  // 15 / 2 pixels a byte plus a margin of 10 on each side.
  EXPECT_EQ(board->GetCanvasWidth(), 15 * 5 / 2 + 20);
  RunFor(2900);
  EXPECT_TRUE(board->IsVisible());
  EXPECT_DOUBLE_EQ(board->GetOpacity(), 1.0);
  RunFor(200);
  EXPECT_FALSE(board->IsVisible());
  EXPECT_TRUE(Alive(board->GetId()));

  // Long texts are no wider than half the screen.
  rx_->ShowSystemBoard(std::string(200, 'w').c_str(), 0);
  EXPECT_EQ(rx_->GetSystemBoard(), board);
  EXPECT_EQ(board->GetCanvasWidth(), kW / 2 + 20);
  EXPECT_TRUE(board->IsVisible());
}

TEST_F(OverlayTest, OnlyClosingDropsAPendingSelfHide) {
  struct Case {
    bool close;  // close the board between the two shows
    bool visibleAfter;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    rx_->ShowSystemBoard("first", 3);
    RunFor(1000);
    if (c.close) {
      rx_->CloseSystemBoard();
      Step();
      EXPECT_FALSE(rx_->GetSystemBoard()->IsVisible());
    }
    rx_->ShowSystemBoard("second", 0);
    RunFor(3000);
    EXPECT_EQ(rx_->GetSystemBoard()->IsVisible(), c.visibleAfter) << c.close;
    rx_->CloseSystemBoard();
    RunFor(3000);  // nothing left over for the next case
  }
}

TEST_F(OverlayTest, SystemBoardWithoutTextShowsItsPreviousContent) {
  rx_->ShowSystemBoard("keep me", 0);
  RunFor(500);
  TextEntity* board = rx_->GetSystemBoard();
  const std::vector<uint8_t> before = Pixels(board);
  const int w = board->GetCanvasWidth();
  rx_->CloseSystemBoard();
  Step();
  rx_->ShowSystemBoard(nullptr, 0);
  EXPECT_TRUE(board->IsVisible());
  EXPECT_EQ(board->GetCanvasWidth(), w);
  EXPECT_EQ(Pixels(board), before);
  RunFor(500);
  EXPECT_DOUBLE_EQ(board->GetOpacity(), 1.0);  // faded in again
}

TEST_F(OverlayTest, SystemBoardCanBeDragged) {
  rx_->ShowSystemBoard("drag me around", 0);
  RunFor(400);
  TextEntity* board = rx_->GetSystemBoard();
  Drag(kW / 2, kH / 2, 30, -20);
  EXPECT_DOUBLE_EQ(board->GetX(), kW / 2 + 30);
  EXPECT_DOUBLE_EQ(board->GetY(), kH / 2 - 20);
}

TEST_F(OverlayTest, SystemNoteCountsLiveUntilHidden) {
  rx_->ShowSystemNote(false);  // created hidden
  auto* note = dynamic_cast<TextEntity*>(objects_->FindObjectByName(kSystemNoteName));
  ASSERT_NE(note, nullptr);
  EXPECT_FALSE(note->IsVisible());
  EXPECT_DOUBLE_EQ(note->GetX(), 50.0);
  EXPECT_EQ(note->GetLayer(), kTopLayer);
  RunFor(100);
  const uint32_t idle = objects_->GetActionCount();

  rx_->ShowSystemNote(true);
  EXPECT_TRUE(note->IsVisible());
  EXPECT_TRUE(AnyOpaque(note));  // drawn at once
  Step();
  EXPECT_EQ(objects_->GetActionCount(), idle + 1);
  const std::vector<uint8_t> first = Pixels(note);
  for (int i = 0; i < 20; ++i) rx_->CreateEntity();  // the object count changes
  RunFor(1100);
  EXPECT_NE(Pixels(note), first);  // redrawn with the new count

  rx_->ShowSystemNote(true);  // a second show keeps one redraw going
  RunFor(100);
  EXPECT_EQ(objects_->GetActionCount(), idle + 1);
  rx_->ShowSystemNote(false);
  RunFor(100);
  EXPECT_FALSE(note->IsVisible());
  EXPECT_EQ(objects_->GetActionCount(), idle);
  EXPECT_EQ(objects_->FindObjectByName(kSystemNoteName), note);
}

TEST_F(OverlayTest, DetailsBoardHasNoButtonsAndStays) {
  MessageBoard* board = rx_->ShowSystemDetails();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->GetOkButton(), nullptr);
  EXPECT_EQ(board->GetCancelButton(), nullptr);
  EXPECT_EQ(board->GetCountdownCanvas(), nullptr);
  TextEntity* canvas = board->GetCanvas();
  EXPECT_EQ(canvas->GetCanvasWidth(), 300);
  EXPECT_EQ(canvas->GetCanvasHeight(), 200);
  EXPECT_DOUBLE_EQ(canvas->GetX(), kW / 2);
  EXPECT_EQ(canvas->GetPixelColor(0, 100), 0u);       // one black line round it
  EXPECT_EQ(canvas->GetPixelColor(1, 198), 0x8000u);  // green below the lines of text
  RunFor(10000);
  EXPECT_TRUE(Alive(board->GetId()));
  EXPECT_DOUBLE_EQ(canvas->GetOpacity(), 1.0);
  Drag(kW / 2, kH / 2, -40, 10);
  EXPECT_DOUBLE_EQ(canvas->GetX(), kW / 2 - 40);
}

}  // namespace
