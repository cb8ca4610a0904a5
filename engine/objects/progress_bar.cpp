/*
 * Keeps a value between 0 and 1 and draws it as the visible part of a fill image over an empty
 * bar. ProgressBarState holds the value, the drag flag and the animation's generation; ProgressBar
 * turns events into calls on it and then redraws. An animation is a chain of delayed events the
 * bar sends to itself, each one queued by the step before it. Create has to come first, then
 * SetThumb, then EnableDrag, as each needs the entities of the one before.
 */
#include "engine/objects/progress_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"

namespace engine {

bool ProgressBarState::SetValue(double v) {
  if (dragging_) return false;
  value_ = v;
  Clamp();
  reportEnd_ = false;
  return true;
}

uint32_t ProgressBarState::AnimateTo(double target, double step, int32_t delayMs, bool reportEnd) {
  reportEnd_ = reportEnd;
  step_ = std::fabs(step);
  if (step_ == 0 || std::isnan(step_)) step_ = kDefaultStep;
  // A target outside the bar could never be reached by a clamped value: the steps would run
  // for ever without reporting the end.
  target_ = std::isnan(target) || target < 0 ? 0 : (target > 1 ? 1 : target);
  stepDelay_ = delayMs;
  // A step still on its way carries the old generation, so raising it here makes OnStep ignore
  // that step and the old chain ends.
  generation_ += 100;
  return static_cast<uint32_t>(generation_);
}

ProgressBarState::StepResult ProgressBarState::OnStep(uint32_t word) {
  if (static_cast<uint64_t>(word) != generation_) return StepResult::Ignored;
  // Less than one step away the value lands on the target instead of overshooting it. From 0.25 to
  // 0.5 with step 0.125 it goes to 0.375, then 0.5, and the third step returns Reached.
  if (std::fabs(value_ - target_) < step_) {
    value_ = target_;
    Clamp();
    return StepResult::Reached;
  }
  value_ += value_ < target_ ? step_ : -step_;
  Clamp();
  ++generation_;
  return StepResult::Moved;
}

bool ProgressBarState::TakeReportEnd() {
  const bool r = reportEnd_;
  reportEnd_ = false;
  return r;
}

void ProgressBarState::DragTo(double value) {
  dragging_ = true;
  value_ = value;
  Clamp();
}

void ProgressBarState::Clamp() {
  // NaN fails both comparisons, so it needs a test of its own.
  if (std::isnan(value_) || value_ < 0) value_ = 0;
  if (value_ > 1) value_ = 1;
}

int32_t ProgressFillWidth(int32_t fullWidth, double value) {
  if (std::isnan(value) || value < 0) value = 0;
  if (value > 1) value = 1;
  // Truncation means the last column appears only at the full value: 200 columns at 0.999 give
  // 199.
  return static_cast<int32_t>(fullWidth * value);
}

double ProgressValueAt(double x, double left, double right) {
  const double width = right - left;
  // Written as a negation so that a NaN width also ends here rather than in the division.
  if (!(width > 0)) return 0;
  if (x < left) x = left;
  if (x > right) x = right;
  return (x - left) / width;
}

namespace {
constexpr const char* kLabelFace = "宋体";
// The left button released, raised on the entity it went down on wherever the pointer is. A
// drag often ends off the thumb (past the bar's end, or a little above or below it), where no
// click is raised: the release must still end the drag and report the value once.
constexpr uint32_t kEventThumbReleased = kInputLUp;
}  // namespace

void ProgressBar::Create(ImageRef bar, ImageRef fill, double initialValue) {
  PictureEntity* body = CreatePicture(&bar);
  if (!body) return;
  SetBody(body, kLinkFollowAll);
  // The fill image is kept because Redraw cuts a new part from it for every value.
  fillRef_ = fill;
  fillCanvas_ = CreateText(fill.width, fill.height, 0xFF00FF);
  if (fillCanvas_) {
    fillCanvas_->MoveTo(body->GetX(), body->GetY());
    fillCanvas_->SetZ(body->GetZAbove());
    body->AddChild(fillCanvas_, kLinkFollowAll);
  }
  SetValue(initialValue);
}

void ProgressBar::SetThumb(ImageRef image, uint32_t ownerId) {
  if (!fillCanvas_ || !GetBody()) return;
  if (!thumb_) {
    thumb_ = CreatePicture(&image);
    if (!thumb_) return;
  } else {
    // A second call swaps the picture of the existing thumb, so its id and subscriptions stay.
    thumb_->SetImage(&image, true);
  }
  thumb_->SetZ(fillCanvas_->GetZ() + 0.01);
  if (IsVisible()) {
    thumb_->Show();
    PlayFrames(thumb_, 0, -1, 0, 0, nullptr);
  }
  thumb_->Refresh();
  GetBody()->AddChild(thumb_, kLinkFollowAll);
  ownerId_ = ownerId;
  Redraw();
}

void ProgressBar::SetValue(double v) {
  if (state_.SetValue(v)) Redraw();
}

void ProgressBar::AnimateTo(double target, double step, int32_t delayMs,
                            const EngineEvent* doneEvent) {
  // The event is copied, so the caller's may go out of scope while the animation runs.
  doneEvent_ = doneEvent ? *doneEvent : EngineEvent{};
  StartStep(state_.AnimateTo(target, step, delayMs, doneEvent != nullptr));
}

// The step event goes to the bar's own id and comes back through HandleEvent; a negative delay is
// sent as 0.
void ProgressBar::StartStep(uint32_t word) {
  EngineEvent ev;
  MakeEvent(&ev, GetId(), kProgressAnimationStep, word, 0);
  WaitClock(static_cast<uint32_t>(state_.StepDelayMs() > 0 ? state_.StepDelayMs() : 0), &ev);
}

double ProgressBar::FillLeft() const {
  return fillCanvas_ ? fillCanvas_->GetLeft() : 0;
}
double ProgressBar::FillRight() const {
  return fillCanvas_ ? fillCanvas_->GetRight() : 0;
}

void ProgressBar::Redraw() {
  // PressAt stores its value unclamped, so the range is restored here before anything is drawn.
  state_.Clamp();
  if (!fillCanvas_) return;
  fillCanvas_->Clear();
  const int32_t w = ProgressFillWidth(fillRef_.width, state_.Value());
  if (w > 0) {
    ImageRef part = fillRef_;
    part.width = w;
    fillCanvas_->DrawImage(&part, 0, 0, w, fillRef_.height, 0.0, 1.0);
  }
  fillCanvas_->Refresh();
  if (thumb_) {
    // The thumb sits at the end of the fill: with the canvas's left edge at 40, a 200 wide fill
    // and value 0.25, w is 50 and the thumb goes to 90.
    thumb_->MoveTo(fillCanvas_->GetLeft() + w, fillCanvas_->GetY());
    thumb_->Refresh();
  }
}

void ProgressBar::EnableDrag(bool on) {
  if (!thumb_ || !fillCanvas_) return;
  Entity* body = GetBody();
  if (on) {
    thumb_->Subscribe(kInputLDrag, {GetId(), kProgressThumbDragged, 0, 0});
    thumb_->Subscribe(kEventThumbReleased, {GetId(), kProgressThumbReleased, 0, 0});
    // Both the fill canvas and the body forward presses, so one counts whichever of them receives
    // it.
    fillCanvas_->Subscribe(kInputLDown, {GetId(), kProgressBarPressed, 0, 0});
    if (body) body->Subscribe(kInputLDown, {GetId(), kProgressBarPressed, 0, 0});
  } else {
    thumb_->Unsubscribe(kInputLDrag);
    thumb_->Unsubscribe(kEventThumbReleased);
    fillCanvas_->Unsubscribe(kInputLDown);
    if (body) body->Unsubscribe(kInputLDown);
  }
}

// HandleEvent passes pointers to its own locals as wparam, so a receiver must copy the numbers and
// not keep the pointer.
void ProgressBar::Report(uint32_t code, uintptr_t wparam) {
  EngineEvent ev;
  MakeEvent(&ev, ownerId_, code, wparam, 0);
  SendEvent(&ev);
}

TextEntity* ProgressBar::GetLabelCanvas() {
  if (!labelCanvas_) CreateLabelCanvas();
  return labelCanvas_;
}

void ProgressBar::CreateLabelCanvas() {
  if (!fillCanvas_) return;
  labelCanvas_ =
      CreateText(fillCanvas_->GetCanvasWidth(), fillCanvas_->GetCanvasHeight(), 0xFF00FF);
  if (!labelCanvas_) return;
  labelCanvas_->SetSize(fillCanvas_->GetWidth(), fillCanvas_->GetHeight());
  labelCanvas_->SetZ(fillCanvas_->GetZAbove());
  labelCanvas_->MoveTo(GetX(), GetY());
  // The size of rich text, but small enough for two thirds of the caption's height.
  const int most = labelCanvas_->GetCanvasHeight() * 2 / 3;
  // A canvas 20 high allows 20 * 2 / 3 = 13, so a setting of 16 gives 13 and one of 12 stays 12.
  labelCanvas_->SetFont(std::min(GetInt(5), most), 400, kLabelFace);
  if (fillCanvas_->IsVisible()) labelCanvas_->Show();
  fillCanvas_->AddChild(labelCanvas_, kLinkFollowAll);
}

void ProgressBar::SetLabel(const char* text, uint32_t colour, int size) {
  TextEntity* label = GetLabelCanvas();
  if (!label) return;
  // Remembered so that the size asked for here does not carry over to later captions.
  const int usual = label->Font().size;
  if (size != 0) label->SetFont(size, 400, kLabelFace);
  label->SetTextColor(colour, 1.0);
  label->Clear();
  if (text) label->DrawTextCentred(label->GetCanvasWidth() / 2, label->GetCanvasHeight() / 2, text);
  label->SetFont(usual, 400, kLabelFace);
  // Shown now, not only with the next change of the value.
  label->Refresh();
}

void ProgressBar::Show() {
  ControlBase::Show();
  if (thumb_) PlayFrames(thumb_, 0, -1, 0, 0, nullptr);
}

void ProgressBar::Hide() {
  ControlBase::Hide();
  // Ends the frame loop that Show or SetThumb started; Show starts it afresh.
  if (thumb_) CancelActionsOf(thumb_->GetId());
}

int ProgressBar::HandleEvent(const EngineEvent* ev) {
  if (!ev) return ControlBase::HandleEvent(ev);
  const auto* input = reinterpret_cast<const InputState*>(ev->lparam);
  switch (ev->code) {
    case kProgressThumbDragged: {
      if (!thumb_ || !input) return 1;
      const double left = FillLeft(), right = FillRight();
      double x = thumb_->GetX() + input->dx;
      // The thumb stops at the bar's ends however far the pointer goes on.
      x = x < left ? left : (x > right ? right : x);
      state_.DragTo(ProgressValueAt(x, left, right));
      Redraw();
      double record[3] = {x - left, 0.0, right - left};
      Report(kEventScrollMoved, reinterpret_cast<uintptr_t>(record));
      return 1;
    }
    case kProgressAnimationStep:
      switch (state_.OnStep(static_cast<uint32_t>(ev->wparam))) {
        case ProgressBarState::StepResult::Ignored:
          break;
        case ProgressBarState::StepResult::Reached:
          Redraw();
          if (state_.TakeReportEnd()) {
            // Copied and cleared before sending: a receiver that starts another animation sets
            // doneEvent_ anew, and clearing it afterwards would lose that event.
            const EngineEvent done = doneEvent_;
            doneEvent_ = {};
            SendEvent(&done);
          }
          break;
        case ProgressBarState::StepResult::Moved:
          Redraw();
          // Only a step that moved queues the next one, so an ignored or final step ends the
          // chain.
          StartStep(state_.NextStepWord());
          break;
      }
      return 1;
    case kProgressThumbReleased: {
      // The drag ends before the report, so that a SetValue made in answer to it is accepted.
      state_.EndDrag();
      double v = state_.Value();
      Report(kEventProgressChanged, reinterpret_cast<uintptr_t>(&v));
      return 1;
    }
    case kProgressBarPressed: {
      if (!input) return 1;
      state_.PressAt(ProgressValueAt(input->pointerX, FillLeft(), FillRight()));
      Redraw();
      double v = state_.Value();
      Report(kEventProgressChanged, reinterpret_cast<uintptr_t>(&v));
      return 1;
    }
    default:
      return ControlBase::HandleEvent(ev);
  }
}

}  // namespace engine
