/*
 * Builds a message board, reacts to its buttons and countdown, and takes it down again; free
 * functions split, measure and place its contents without touching the widget. Create wires the
 * button clicks and the first tick to the board's own id, so they come back through HandleEvent.
 * From there Finish posts the stored event and calls Close. The closing_ flag and the stopped
 * countdown together keep later clicks and ticks from finishing the board again.
 */
#include "engine/objects/message_board.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/objects/text_button.h"
#include "engine/objects/text_entity.h"

namespace engine {

// Start(150) stores 99 and returns true; Start(-5) stores 0 and returns false, so the caller knows
// not to schedule a tick.
bool BoardCountdown::Start(int32_t seconds) {
  running_ = seconds > 0;
  seconds_ = !running_ ? 0 : (seconds > kBoardMaxCountdown ? kBoardMaxCountdown : seconds);
  return running_;
}

// After Start(2) the ticks give Shown with 1, Shown with 0, then RanOut: N seconds take N + 1
// ticks, because 0 is displayed for a full tick.
BoardCountdown::Tick BoardCountdown::OnTick() {
  if (!running_) return Tick::Ignored;
  if (seconds_ == 0) {
    running_ = false;
    return Tick::RanOut;
  }
  --seconds_;
  return Tick::Shown;
}

// Null and "" both give an empty list. "a\n\nb\n" gives "a", "" and "b": the loop stops at the
// terminator, before a final newline could open another line.
std::vector<std::string> SplitMessageLines(const char* text) {
  std::vector<std::string> lines;
  if (!text) return lines;
  const char* p = text;
  while (*p) {
    const char* nl = std::strchr(p, '\n');
    if (!nl) {
      lines.emplace_back(p);
      break;
    }
    lines.emplace_back(p, nl);
    p = nl + 1;
  }
  return lines;
}

BoardSize MeasureMessageBoard(const std::vector<std::string>& lines, const MeasureLine& measure) {
  static const std::string kBlank = " ";
  auto heightAt = [&](int32_t w) {
    int32_t h = 70;
    for (const std::string& line : lines) h += measure(line.empty() ? kBlank : line, w);
    return h;
  };
  BoardSize s{200, heightAt(200)};
  // The cast avoids integer division and the height test avoids dividing by zero. If the height
  // stays 300, 200/300 is about 0.67, so the width becomes 250, and 250/300 is about 0.83, which
  // ends the loop.
  while (s.height > 0 && static_cast<double>(s.width) / s.height < 0.8 && s.width < 500) {
    s.width += 50;
    s.height = heightAt(s.width);
  }
  return s;
}

BoardPlacement PlaceBoardParts(double cx, double cy, int32_t height, double right,
                               const BoardParts& parts) {
  BoardPlacement out;
  const double yB = cy + height / 2 - 20;
  if (parts.ok && parts.cancel) {
    // With cx 400 and both buttons 80 wide, OK is centred at 350 and Cancel at 450, leaving 20
    // between their edges.
    out.ok = {cx - parts.okWidth / 2 - 10, yB};
    out.cancel = {cx + parts.cancelWidth / 2 + 10, yB};
    out.placeCancel = true;
    out.countdown = {right - 10, out.ok.y - parts.okHeight / 2 - parts.countdownHeight / 2};
  } else if (parts.ok) {
    out.ok = {cx, yB};
    out.countdown = {right - 10, yB};
  } else {
    out.countdown = {cx + parts.countdownHeight / 2, yB};
  }
  out.placeCountdown = parts.countdown;
  return out;
}

namespace {
constexpr int32_t kButtonWidth = 80;
constexpr int32_t kButtonHeight = 30;
constexpr int32_t kButtonFontSize = 18;
constexpr int32_t kCountdownWidth = 40;
constexpr int32_t kCountdownHeight = 20;
}  // namespace

TextEntity* MessageBoard::Create(int32_t width, int32_t height, const EngineEvent* ok,
                                 const EngineEvent* cancel, int32_t seconds) {
  buttonBack_ = static_cast<uint32_t>(GetInt(11));
  canvas_ = CreateText(width, height, 0xFF00FF);
  if (!canvas_) return nullptr;
  SetBody(canvas_, kLinkFollowAll);
  if (ok) {
    // The events are copied, so the caller's may go away after the call. Without a cancel event
    // the stored one stays zeroed.
    okEvent_ = *ok;
    okButton_ = MakeButton("确定", kEventBoardOk);
  }
  if (cancel) {
    cancelEvent_ = *cancel;
    cancelButton_ = MakeButton("取消", kEventBoardCancel);
  }
  // Dragging the canvas moves the board with everything on it.
  canvas_->SubscribeEvent(kInputLDrag, GetId(), kEventDragStep, 0, 0);
  canvas_->SetEnabled(true);

  if (countdown_.Start(seconds)) {
    countdownCanvas_ = CreateText(kCountdownWidth, kCountdownHeight, 0xFF00FF);
    if (countdownCanvas_) {
      // Just above the canvas and the buttons. (A new object does not start at depth 0, so
      // moving it by the board's depth would leave it far below the canvas.)
      countdownCanvas_->SetZ(GetZ() + 0.002);
      countdownCanvas_->Show();
      countdownCanvas_->Refresh();
      if (okButton_ && okButton_->GetCanvas()) {
        // On OK's line, 5 pixels right of it.
        const int32_t okWidth = static_cast<int32_t>(okButton_->GetCanvas()->GetWidth());
        // With OK 80 wide at x 100 and a countdown 40 wide, the centre is 100 + 20 + 40 + 5 = 165.
        countdownCanvas_->MoveTo(
            okButton_->GetX() + countdownCanvas_->GetWidth() / 2 + okWidth / 2 + 5.0,
            okButton_->GetY());
      }
      AddChild(countdownCanvas_, kLinkFollowAllButScale);
      DrawCountdown();
    }
    // This is outside the canvas check, so the countdown still runs and closes the board when its
    // canvas could not be made.
    ScheduleTick();
  }
  MakeTopLayer();
  BringToTop();
  Refresh();
  return canvas_;
}

TextButton* MessageBoard::MakeButton(const char* caption, uint32_t code) {
  auto owned = std::make_unique<TextButton>();
  TextButton* button = owned.get();
  if (!Register(std::move(owned))) return nullptr;
  EngineEvent click;
  MakeEvent(&click, GetId(), code, 0, 0);
  button->Create(caption, kButtonWidth, kButtonHeight, kButtonFontSize, buttonBack_, 0, &click);
  button->SetZ(GetZ() + 0.001);
  AddChild(button, kLinkFollowAllButScale);
  return button;
}

// Asks for one tick only; HandleEvent asks for the next after a Shown result, so the chain ends by
// itself on RanOut or Ignored.
void MessageBoard::ScheduleTick() {
  EngineEvent tick;
  MakeEvent(&tick, GetId(), kEventBoardCountdownTick, 0, 0);
  Wait(kBoardTickMs, &tick);
}

void MessageBoard::DrawCountdown() {
  if (!countdownCanvas_) return;
  countdownCanvas_->SetFont(20, 400, "宋体");
  countdownCanvas_->SetTextColor(0xFFFFFF, 1.0);
  // Old digits must go first, or "9" would be drawn over "10".
  countdownCanvas_->Clear();
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(countdown_.Seconds()));
  countdownCanvas_->DrawText(0, 0, text);
  countdownCanvas_->Refresh();
}

void MessageBoard::Close() {
  if (closing_) return;
  closing_ = true;
  // A tick still on its way finds the countdown stopped.
  countdown_.Stop();
  if (countdownCanvas_) CancelActionsOf(countdownCanvas_->GetId());
  // A fade-in still running would undo the fade-out step for step and keep the board forever.
  CancelActionsOf(GetId());
  BeginGroup();
  FadeTo(this, -0.1, 0.0, 0, nullptr);
  NextGroup();
  DestroyLater(this, nullptr);
  EndGroup();
}

void MessageBoard::Finish(const EngineEvent& ev) {
  Entity::PostEvent(&ev);
  Close();
}

int MessageBoard::HandleEvent(const EngineEvent* ev) {
  if (!ev) return ControlBase::HandleEvent(ev);
  switch (ev->code) {
    case kEventBoardOk:
      if (!closing_) Finish(okEvent_);
      return 0;
    case kEventBoardCancel:
      if (!closing_) Finish(cancelEvent_);
      return 0;
    case kInputLDrag:
      if (ev->lparam) {
        const auto* input = reinterpret_cast<const InputState*>(ev->lparam);
        MoveBy(input->dx, input->dy);
        Refresh();
      }
      return 0;
    case kEventBoardCountdownTick:
      switch (countdown_.OnTick()) {
        case BoardCountdown::Tick::Ignored:
          return 0;
        case BoardCountdown::Tick::RanOut:
          // No closing_ test is needed here: Close stops the countdown, and a stopped countdown
          // reports Ignored, not RanOut.
          Finish(cancelEvent_);
          return 1;
        case BoardCountdown::Tick::Shown:
          DrawCountdown();
          ScheduleTick();
          return 0;
      }
      return 0;
    default:
      return ControlBase::HandleEvent(ev);
  }
}

}  // namespace engine
