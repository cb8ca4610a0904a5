/*
 * Draws a captioned button on a text canvas and turns pointer input on that canvas into changes of
 * look and a click event. The current state is not stored: the handlers pass Draw the look they
 * want. Create subscribes the button to its canvas's pointer codes; HandleEvent then offers each
 * event to RouteButtonPointer, next to its own switch, and last to ControlBase.
 */
#include "engine/objects/text_button.h"

#include "engine/core/event_codes.h"
#include "engine/objects/button.h"
#include "engine/objects/text_entity.h"

namespace engine {

TextEntity* TextButton::Create(const char* caption, int width, int height, int fontSize,
                               uint32_t backColour, uint32_t frameColour,
                               const EngineEvent* click) {
  caption_ = caption ? caption : "";
  fontSize_ = fontSize;
  backColour_ = backColour;
  frameColour_ = frameColour;
  if (!canvas_) {
    canvas_ = CreateText(width, height, backColour);
    if (!canvas_) return nullptr;
  } else {
    // A second creation keeps the canvas and gives it the new size and colour.
    canvas_->SetBackColor(backColour);
    canvas_->ResizeCanvas(width, height);
    canvas_->Resize(width, height);
  }
  canvas_->DrawBorder(frameColour, 1);
  canvas_->MakeTopLayer();
  canvas_->SetEnabled(true);
  canvas_->Refresh();
  SetBody(canvas_, kLinkFollowAll);
  SubscribeButtonPointer(canvas_, GetId());
  // On a second creation a null click leaves the earlier click event in place.
  if (click) clickEvent_ = *click;
  // Draw clears the canvas, so this replaces the bare frame above with frame and caption.
  Draw(0);
  return canvas_;
}

// A disabled button keeps its disabled look and cursor while the pointer passes over it.
void TextButton::OnMouseEnter() {
  if (!IsEnabled()) return;
  Draw(1);
  if (GetHandCursor()) ShowHandCursor();
}

void TextButton::OnMouseLeave() {
  if (!IsEnabled()) return;
  Draw(0);
  if (GetHandCursor()) HideHandCursor();
}

void TextButton::OnMouseDown() {
  if (IsEnabled()) Draw(2);
}

// The look is drawn before the event goes out, so the button's members are not touched here once
// the receiver has run. Code 0 counts as no event.
void TextButton::OnClick() {
  Draw(1);
  if (clickEvent_.code != 0) SendEvent(&clickEvent_);
}

void TextButton::Draw(int state) {
  if (!canvas_) return;
  if (state >= 0 && state <= 3) {
    const uint32_t inverse = InverseFrameColour(frameColour_);
    const char* text = caption_.c_str();
    canvas_->Clear();
    switch (state) {
      case 0:
        canvas_->DrawBorder(frameColour_, 1);
        canvas_->DrawTextFitted(text, fontSize_, 0, 0);
        break;
      case 1:
        canvas_->DrawBorder(inverse, 1);
        canvas_->DrawTextFitted(text, fontSize_, 0, 0);
        break;
      case 2:
        canvas_->DrawTextFitted(text, fontSize_, 0, 0);
        // Tinting before the frame keeps the frame at full strength; the disabled look tints last,
        // so its frame dims too.
        canvas_->Tint(0, 0.5);
        canvas_->DrawBorder(inverse, 1);
        break;
      case 3:
        canvas_->DrawTextFitted(text, fontSize_, 0, 0);
        canvas_->DrawBorder(frameColour_, 1);
        canvas_->Tint(0, 0.2);
        break;
    }
  }
  canvas_->Refresh();
}

void TextButton::SetClickEvent(const EngineEvent* ev) {
  if (ev) clickEvent_ = *ev;
}

uint32_t TextButton::HitTestCanvas(int x, int y) {
  return canvas_ ? canvas_->HitTest(x, y) : 0;
}

void TextButton::SetTextColor(uint32_t colour) {
  if (canvas_) canvas_->SetTextColor(colour, 1.0);
  Draw(0);
}

void TextButton::SetCaption(const char* text) {
  caption_ = text ? text : "";
  Draw(0);
}

void TextButton::ShowHandCursor() {
  SwitchHandCursor(this, true);
}

void TextButton::HideHandCursor() {
  SwitchHandCursor(this, false);
}

int TextButton::HandleEvent(const EngineEvent* ev) {
  if (!ev) return ControlBase::HandleEvent(ev);
  if (RouteButtonPointer(*this, ev->code)) return 0;
  switch (ev->code) {
    case kInputLClick: {
      const auto* input = reinterpret_cast<const InputState*>(ev->lparam);
      if (input && HitTestCanvas(input->pointerX, input->pointerY) && IsEnabled()) OnClick();
      return 0;
    }
    case kEventEnabled: {
      InputState now;
      GetInputState(&now);
      // The pointer may already rest on the canvas when the button is enabled, so the look is
      // chosen from where it is now.
      Draw(canvas_ && now.hoveredId == canvas_->GetId() ? 1 : 0);
      if (canvas_) {
        canvas_->SetEnabled(true);
        canvas_->Refresh();
      }
      return 0;
    }
    case kEventDisabled:
      if (canvas_) canvas_->SetEnabled(false);
      Draw(3);
      if (canvas_) canvas_->Refresh();
      return 0;
    default:
      return ControlBase::HandleEvent(ev);
  }
}

}  // namespace engine
