/*
 * Draws the dividing bar and its arrow, and folds or unfolds the side bars on a click. The arrow
 * canvas's pointer events come back to HandleEvent as the bar's own commands, which redraw the
 * arrow and, for a click, flip collapsed_ and set the frame's side bar width. The drawing picks
 * the arrow's picture from collapsed_, so the flag changes before the redraw.
 */
#include "panels/splitter_bar.h"

#include <cmath>

#include "engine/objects/entity.h"
#include "engine/objects/text_entity.h"
#include "panels/game_frame.h"

using engine::EngineEvent;
using engine::ImageRef;

void CSplitterBar::OnCreate() {
  SetName(kSplitterName);
  ImageRef arrow;
  GetImageRef(&arrow, kSplitterArrowRightImage, 0);
  const int w = arrow.width > 0 ? arrow.width : kDefaultArrowWidth;
  const int h = arrow.height > 0 ? arrow.height : kDefaultArrowHeight;

  // The height of 10 is provisional; Relayout resizes the canvas to the bar.
  engine::TextEntity* body = CreateText(w, 10, kFrameCanvasKey);
  if (body == nullptr) return;
  SetBody(body, engine::kLinkFollowAll);
  body->Show();

  arrow_ = CreateText(w, h, kFrameCanvasKey);
  if (arrow_ == nullptr) return;
  arrow_->SetEnabled(true);
  // Each pointer event is sent to this control's id under its own command code, which HandleEvent
  // switches on.
  arrow_->SubscribeEvent(engine::kInputEnter, GetId(), kCmdSplitterArrowEnter, 0, 0);
  arrow_->SubscribeEvent(engine::kInputLeave, GetId(), kCmdSplitterArrowLeave, 0, 0);
  arrow_->SubscribeEvent(engine::kInputLDown, GetId(), kCmdSplitterArrowClick, 0, 0);
  arrow_->Show();
}

void CSplitterBar::Relayout() {
  // Canvas sizes are whole pixels, so the size is rounded, not cut: 5.6 becomes 6.
  const int w = static_cast<int>(std::lround(GetWidth()));
  const int h = static_cast<int>(std::lround(GetHeight()));
  if (auto* body = dynamic_cast<engine::TextEntity*>(GetBody())) {
    body->ResizeCanvas(w, h);
    body->SetSize(w, h);
    body->MoveTo(GetX(), GetY());
  }
  if (arrow_ != nullptr) {
    // Keeps the arrow just above the bar.
    arrow_->SetZ(GetZ() + 0.001);
    arrow_->MoveTo(GetX(), GetY());
  }
  Redraw();
}

void CSplitterBar::Redraw() {
  if (auto* body = dynamic_cast<engine::TextEntity*>(GetBody())) {
    body->Clear();
    ImageRef back;
    GetImageRef(&back, kSplitterBackImage, 0);
    if (back.image != nullptr) body->DrawImage(&back, 0, 0, 0, 0, 0.0, 1.0);
    body->Refresh();
  }
  DrawArrow(0);
}

// Frame 0 is the arrow at rest and frame 1 the arrow under the pointer. Without a picture the
// canvas is left cleared.
void CSplitterBar::DrawArrow(int frame) {
  if (arrow_ == nullptr) return;
  arrow_->Clear();
  ImageRef ref;
  GetImageRef(&ref, collapsed_ ? kSplitterArrowLeftImage : kSplitterArrowRightImage, frame);
  if (ref.image != nullptr) arrow_->DrawImage(&ref, 0, 0, 0, 0, 0.0, 1.0);
  arrow_->Refresh();
}

// ev must not be null, as its code is read at once.
int CSplitterBar::HandleEvent(const EngineEvent* ev) {
  switch (ev->code) {
    case kCmdSplitterArrowEnter:
      if (arrow_ != nullptr) {
        DrawArrow(1);
        PlaySound(kSoundTouchButton, 1, nullptr);
      }
      return 1;
    case kCmdSplitterArrowLeave:
      if (arrow_ != nullptr) DrawArrow(0);
      return 1;
    case kCmdSplitterArrowClick: {
      if (arrow_ == nullptr) return 1;
      PlaySound(kSoundHitButton, 1, nullptr);
      CGameFrame* frame = FindGameFrame();
      // The flag flips even when no frame is found; only the resizing is skipped then.
      if (collapsed_ == 0) {
        collapsed_ = 1;
        if (frame != nullptr) frame->SetSideBarWidth(0);
      } else {
        collapsed_ = 0;
        // Freshly computed: the window may have been fitted or restored since the bars were
        // collapsed.
        if (frame != nullptr) frame->SetSideBarWidth(frame->GetSideBarWidth());
      }
      // Runs after the new width is set, so that the layout uses it.
      if (frame != nullptr) frame->Layout();
      DrawArrow(0);
      return 1;
    }
    default:
      return ControlBase::HandleEvent(ev);
  }
}
