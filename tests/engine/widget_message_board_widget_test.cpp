// The message-board widget on the headless engine: its countdown on the manual clock (capped at
// 99, cancelling N + 1 seconds after creation), OK and Cancel clicked through the input module,
// closing once with one event, the fade-out that ends in destruction, the places of the buttons
// and the countdown, and dragging by the canvas with everything on it.
#include <vector>

#include "engine/objects/message_board.h"
#include "engine/objects/text_button.h"
#include "engine/objects/text_entity.h"
#include "widget_overlay_fixture.h"

namespace {

using namespace boardtest;

class MessageBoardTest : public BoardScene {
 protected:
  MessageBoard* Show(int seconds, bool ok = true, bool cancel = true) {
    EngineEvent okEv, cancelEv;
    board_ = rx_->ShowMessageBoard("Continue?", ok ? Ev(&okEv, kOk) : nullptr,
                                   cancel ? Ev(&cancelEv, kCancel) : nullptr, seconds);
    start_ = core_.Now();
    return board_;
  }
  void Send(uint32_t code) {
    EngineEvent ev{board_->GetId(), code, 0, 0};
    rx_->SendEvent(&ev);
  }
  MessageBoard* board_ = nullptr;
  uint64_t start_ = 0;
};

TEST_F(MessageBoardTest, CountdownShowsEverySecondAndCancelsAfterZero) {
  struct Case {
    int seconds;
    int first;  // value shown at creation
  } cases[] = {{3, 3}, {1, 1}, {150, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    rx_->got.clear();
    Show(c.seconds);
    const uint32_t id = board_->GetId();
    ASSERT_NE(board_->GetCountdownCanvas(), nullptr);
    EXPECT_EQ(board_->GetCountdown(), c.first);
    std::vector<int> shown{board_->GetCountdown()};
    for (int i = 0; i < 200000 && Alive(id) && rx_->got.empty(); ++i) {
      Step();
      if (Alive(id) && board_->GetCountdown() != shown.back())
        shown.push_back(board_->GetCountdown());
    }
    ASSERT_EQ(rx_->Codes(), (std::vector<uint32_t>{kCancel}));
    EXPECT_EQ(shown.size(), static_cast<size_t>(c.first + 1));  // first, ..., 1, 0
    EXPECT_EQ(shown.back(), 0);
    // N + 1 seconds after creation, each second late by at most a couple of ticks.
    const uint64_t after = rx_->got[0].at - start_;
    EXPECT_GE(after, (c.first + 1) * 1000u);
    EXPECT_LE(after, (c.first + 1) * 1025u);
    RunFor(1000);
    EXPECT_FALSE(Alive(id));  // faded out and destroyed
    EXPECT_EQ(rx_->got.size(), 1u);
  }
}

TEST_F(MessageBoardTest, ClosingStopsTheCountdown) {
  // OK while 0 is shown, just before the tick that would run out: that tick arrives during the
  // fade-out and must neither cancel nor close again.
  Show(1);
  RunFor(1880);
  ASSERT_EQ(board_->GetCountdown(), 0);
  Send(kEventBoardOk);
  EXPECT_TRUE(board_->IsClosing());
  RunFor(3000);
  EXPECT_EQ(rx_->Codes(), (std::vector<uint32_t>{kOk}));
}

TEST_F(MessageBoardTest, ClosesOnceWithOneEvent) {
  struct Case {
    std::vector<uint32_t> presses;
    uint32_t posted;
  } cases[] = {
      {{kEventBoardOk, kEventBoardOk}, kOk},
      {{kEventBoardOk, kEventBoardCancel}, kOk},
      {{kEventBoardCancel, kEventBoardOk}, kCancel},
  };
  for (const Case& c : cases) {
    rx_->got.clear();
    Show(0);
    const uint32_t id = board_->GetId();
    RunFor(500);
    for (uint32_t code : c.presses) {
      Send(code);
      Step();
    }
    RunFor(1000);
    EXPECT_EQ(rx_->Codes(), (std::vector<uint32_t>{c.posted}));
    EXPECT_FALSE(Alive(id));
  }
}

TEST_F(MessageBoardTest, FadesOutWhileStillFadingIn) {
  // Closed at once: the fade-in must not hold the board up for ever.
  Show(0);
  const uint32_t id = board_->GetId();
  Step();
  Send(kEventBoardCancel);
  RunFor(1000);
  EXPECT_FALSE(Alive(id));
  EXPECT_EQ(rx_->Codes(), (std::vector<uint32_t>{kCancel}));
}

TEST_F(MessageBoardTest, WithoutButtonsOnlyTheCountdownEndsIt) {
  Show(2, false, false);
  const uint32_t id = board_->GetId();
  EXPECT_EQ(board_->GetOkButton(), nullptr);
  EXPECT_EQ(board_->GetCancelButton(), nullptr);
  // Alone on its line, the countdown is centred on the board.
  TextEntity* cd = board_->GetCountdownCanvas();
  EXPECT_DOUBLE_EQ(cd->GetX(), kW / 2 + cd->GetHeight() / 2);
  RunFor(2900);
  EXPECT_TRUE(Alive(id));
  RunFor(1000);
  EXPECT_FALSE(Alive(id));
  EXPECT_TRUE(rx_->got.empty());  // its cancel event has no receiver
}

TEST_F(MessageBoardTest, DraggingTheCanvasMovesEverything) {
  Show(5);
  RunFor(400);
  TextEntity* canvas = board_->GetCanvas();
  TextEntity* cd = board_->GetCountdownCanvas();
  TextButton* ok = board_->GetOkButton();
  TextButton* cancel = board_->GetCancelButton();
  const double cdX = cd->GetX(), cdY = cd->GetY();
  const double okX = ok->GetX(), okY = ok->GetY(), cancelX = cancel->GetX();
  Drag(kW / 2 - 50, kH / 2 - 10, 24, 16);  // on the canvas, away from the buttons
  EXPECT_DOUBLE_EQ(canvas->GetX(), kW / 2 + 24);
  EXPECT_DOUBLE_EQ(canvas->GetY(), kH / 2 + 16);
  EXPECT_DOUBLE_EQ(board_->GetX(), kW / 2 + 24);
  EXPECT_DOUBLE_EQ(cd->GetX(), cdX + 24);
  EXPECT_DOUBLE_EQ(cd->GetY(), cdY + 16);
  EXPECT_DOUBLE_EQ(ok->GetX(), okX + 24);
  EXPECT_DOUBLE_EQ(ok->GetY(), okY + 16);
  EXPECT_DOUBLE_EQ(ok->GetCanvas()->GetX(), okX + 24);
  EXPECT_DOUBLE_EQ(cancel->GetX(), cancelX + 24);
  EXPECT_TRUE(rx_->got.empty());  // a drag is no click
}

TEST_F(MessageBoardTest, ButtonsOnTheBottomLineAndTheCountdownBesideThem) {
  struct Case {
    bool ok, cancel;
    double okX, cancelX;  // cancelX < 0: not checked
    double cdX, cdDy;     // the countdown's x (from the board's right edge when negative) and
                          // its height above the buttons' line
  } cases[] = {
      {true, true, kW / 2 - 40 - 10, kW / 2 + 40 + 10, -10, 15 + 10},
      {true, false, kW / 2, -1, -10, 0},
      {false, true, 0, -1, kW / 2 + 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ok << c.cancel);
    Show(9, c.ok, c.cancel);
    TextEntity* canvas = board_->GetCanvas();
    const double line = kH / 2 + canvas->GetCanvasHeight() / 2 - 20;
    EXPECT_EQ(board_->GetOkButton() != nullptr, c.ok);
    EXPECT_EQ(board_->GetCancelButton() != nullptr, c.cancel);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(board_->GetOkButton()->GetX(), c.okX);
      EXPECT_DOUBLE_EQ(board_->GetOkButton()->GetY(), line);
      EXPECT_DOUBLE_EQ(board_->GetOkButton()->GetWidth(), 80);
      EXPECT_DOUBLE_EQ(board_->GetOkButton()->GetHeight(), 30);
    }
    if (c.cancelX >= 0) {
      EXPECT_DOUBLE_EQ(board_->GetCancelButton()->GetX(), c.cancelX);
      EXPECT_DOUBLE_EQ(board_->GetCancelButton()->GetY(), line);
    }
    TextEntity* cd = board_->GetCountdownCanvas();
    EXPECT_DOUBLE_EQ(cd->GetX(), c.cdX < 0 ? canvas->GetRight() + c.cdX : c.cdX);
    EXPECT_DOUBLE_EQ(cd->GetY(), line - c.cdDy);
    // Drawn over the canvas, like the buttons.
    EXPECT_GT(cd->GetZ(), canvas->GetZ());
    for (TextButton* b : {board_->GetOkButton(), board_->GetCancelButton()}) {
      if (b) {
        EXPECT_GT(b->GetCanvas()->GetZ(), canvas->GetZ());
      }
    }
    rx_->DestroyObject(board_, false);
  }
}

TEST_F(MessageBoardTest, ButtonBackgroundIsTheEngineSetting) {
  struct Case {
    int setting;  // -1: the default
    uint32_t colour;
  } cases[] = {{-1, 0xFF0080}, {0x123456, 0x123456}};
  for (const Case& c : cases) {
    if (c.setting >= 0) core_.SetInt(11, c.setting);
    Show(0);
    for (TextButton* b : {board_->GetOkButton(), board_->GetCancelButton()}) {
      EXPECT_EQ(b->GetCanvas()->GetPixelColor(2, 2), c.colour) << c.setting;
      EXPECT_EQ(b->GetCanvas()->GetPixelColor(0, 0), 0u);  // black frame
    }
    rx_->DestroyObject(board_, false);
  }
}

TEST_F(MessageBoardTest, ClickingAButtonPostsItsEventOnceAndCloses) {
  struct Case {
    bool ok;  // which button is clicked, twice
    uint32_t posted;
  } cases[] = {{true, kOk}, {false, kCancel}};
  for (const Case& c : cases) {
    rx_->got.clear();
    Show(30);
    const uint32_t id = board_->GetId();
    RunFor(400);
    TextButton* b = c.ok ? board_->GetOkButton() : board_->GetCancelButton();
    const int x = static_cast<int>(b->GetX()), y = static_cast<int>(b->GetY());
    Click(x, y);
    EXPECT_TRUE(board_->IsClosing());
    Click(x, y);  // again while it fades
    RunFor(1000);
    EXPECT_EQ(rx_->Codes(), (std::vector<uint32_t>{c.posted}));
    EXPECT_FALSE(Alive(id));
    input_->OnMouseMove(0, 0, 0);
    RunFor(600);  // a new press must not pair with the last one as a double click
  }
}

}  // namespace
