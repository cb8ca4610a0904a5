/*
 * Runs the image button in two layers. The ButtonState methods decide what an input should do and
 * return it as a ButtonReaction; Button::Apply then carries that out on the picture, the sounds,
 * the cursor and the click event. Pointer codes raised on the picture reach HandleEvent through
 * subscriptions, and from there go to the OnMouse handlers or, once checked, to OnClick. Enabling
 * and disabling set the picture's frame directly instead of going through Apply. Create has to
 * succeed before frames can change, because the frame methods do nothing without a picture.
 */
#include "engine/objects/button.h"

#include "engine/core/event_codes.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"

namespace engine {

// A disabled or locked button gets the default reaction: frame -1, no sound, no cursor change. A
// locked button therefore stays on frame 2 while the pointer passes over it.
ButtonReaction ButtonState::OnEnter(bool enabled) const {
  ButtonReaction r;
  if (!enabled || IsLocked()) return r;
  r.frame = 1;
  r.sound = kButtonSoundEnter;
  if (hand_) r.cursor = CursorChange::Hand;
  return r;
}

ButtonReaction ButtonState::OnLeave(bool enabled) const {
  ButtonReaction r;
  if (!enabled || IsLocked()) return r;
  r.frame = 0;
  r.sound = kButtonSoundLeave;
  if (hand_) r.cursor = CursorChange::Arrow;
  return r;
}

ButtonReaction ButtonState::OnPress(bool enabled) const {
  ButtonReaction r;
  if (!enabled) return r;  // a locked button still shows the press
  r.frame = 2;
  r.sound = kButtonSoundPress;
  // This test and the one in Click() read the same flag in opposite senses, so a mouse press and
  // its release fire the event at one of the two moments, not at both.
  r.fire = (flags_ & kButtonFireOnPress) && clickCode_ != 0;
  return r;
}

ButtonReaction ButtonState::Click() const {
  ButtonReaction r;
  r.frame = 1;  // also on a locked button
  r.fire = !(flags_ & kButtonFireOnPress) && clickCode_ != 0;
  return r;
}

// Failing either check returns the default reaction, which leaves the frame alone and fires
// nothing.
ButtonReaction ButtonState::OnClick(bool enabled, bool overPicture) const {
  if (!enabled || !overPicture) return {};
  return Click();
}

ButtonReaction ButtonState::OnKey(bool enabled, uint32_t key) const {
  if (!(flags_ & kButtonKeyboard) || !enabled || key != kKeyEnter) return {};
  return Click();
}

ButtonReaction ButtonState::OnEnabled(bool hovered) const {
  ButtonReaction r;
  r.frame = hovered ? 1 : 0;
  return r;
}

ButtonReaction ButtonState::OnDisabled() const {
  ButtonReaction r;
  r.frame = 3;
  return r;
}

// Unlike the other reactions this one changes state: the flag is updated along with choosing the
// frame. Locking gives 2; unlocking gives 1 if the pointer is on the picture, otherwise 0.
ButtonReaction ButtonState::SetLocked(bool on, bool pointerOver) {
  ButtonReaction r;
  if (on) {
    flags_ |= kButtonLocked;
    r.frame = 2;
  } else {
    flags_ &= ~kButtonLocked;
    r.frame = pointerOver ? 1 : 0;
  }
  return r;
}

// --- the widget

void SwitchHandCursor(EngineObject* self, bool hand) {
  // When the cursor object exists it alone is told, and the early return leaves the system cursor
  // untouched.
  if (Entity* obj = self->FindObjectByName(kCursorObjectName)) {
    EngineEvent ev;
    self->SendEvent(
        MakeEvent(&ev, obj->GetId(), hand ? kEventCursorHand : kEventCursorArrow, 0, 0));
    return;
  }
  self->SetCursor(
      EngineObject::StockCursor(hand ? plat::CursorShape::Hand : plat::CursorShape::Arrow));
}

// Each code is subscribed with itself as the code to deliver, so the button's HandleEvent can
// switch on the same input codes that were raised on the body.
void SubscribeButtonPointer(Entity* body, uint32_t buttonId) {
  for (uint32_t code : {kInputEnter, kInputLeave, kInputLDown, kInputLClick}) {
    body->SubscribeEvent(code, buttonId, code, 0, 0);
  }
}

// If the picture cannot be made, the method returns before the flags and the click event are
// stored, so nothing of the call is kept.
void Button::Create(const ImageRef* image, const EngineEvent* click, uint32_t flags,
                    uint32_t pictureStyle) {
  if (!picture_) {
    picture_ = CreatePicture(image);
    if (!picture_) return;
  } else {
    picture_->SetImage(image, true);
  }
  picture_->SetFrame(0);
  picture_->MakeTopLayer();
  picture_->AddStyle(pictureStyle);
  SetBody(picture_, kLinkFollowAll);
  const uint32_t id = GetId();
  SubscribeButtonPointer(picture_, id);
  if (flags & kButtonKeyboard) {
    SetFocusable(true);
    SubscribeEvent(kInputKeyDown, id, kInputKeyDown, 0, 0);  // the body link copies it
  }
  state_.AddFlags(flags);
  if (click) SetClickEvent(click);
}

// Keeps a copy of the event and passes its code to state_, which decides whether to fire without
// seeing the event itself. The two must change together, so set clickEvent_ through here.
void Button::SetClickEvent(const EngineEvent* ev) {
  if (!ev) return;
  clickEvent_ = *ev;
  state_.SetClickCode(clickEvent_.code);
}

void Button::SetImage(const ImageRef* image, int resize) {
  if (picture_) picture_->SetImage(image, resize != 0);
}

// Returns the cached canvas, or null while there is no picture. captionCanvas_ is assigned last,
// so after a failed CreateText the next call tries again.
TextEntity* Button::GetCaptionCanvas() {
  if (captionCanvas_ || !picture_) return captionCanvas_;
  TextEntity* canvas = CreateText(static_cast<int>(picture_->GetWidth()),
                                  static_cast<int>(picture_->GetHeight()), kNoColor);
  if (!canvas) return nullptr;
  canvas->MakeTopLayer();
  canvas->MoveTo(picture_->GetX(), picture_->GetY());
  // The small step in z keeps the caption in front of the picture.
  canvas->SetZ(picture_->GetZ() + 0.01);
  // A canvas made for a button already on screen is shown with it, not only at its next Show.
  if (picture_->IsVisible()) canvas->Show();
  picture_->AddChild(canvas, kLinkFollowAll);
  captionCanvas_ = canvas;
  return canvas;
}

// A null name stores an empty string, which Apply treats as no sound.
void Button::SetSound(int index, const char* name) {
  if (index < 0 || index > 3) return;
  sounds_[index] = name ? name : "";
}

const std::string& Button::GetSound(int index) const {
  // Gives an out-of-range index a string that outlives the call, since the result is a reference.
  static const std::string none;
  return index >= 0 && index <= 3 ? sounds_[index] : none;
}

// The checks against 0 skip the -1 defaults, which for the sound would otherwise index outside
// sounds_. The event goes last: it is sent synchronously, so its receiver finds the frame and
// cursor already updated.
void Button::Apply(const ButtonReaction& r) {
  if (r.frame >= 0) SetFrame(r.frame);
  if (r.sound >= 0 && !sounds_[r.sound].empty()) PlaySound(sounds_[r.sound].c_str(), 1, nullptr);
  if (r.cursor == CursorChange::Hand) ShowHandCursor();
  if (r.cursor == CursorChange::Arrow) HideHandCursor();
  if (r.fire) SendEvent(&clickEvent_);
}

void Button::OnMouseEnter() {
  Apply(state_.OnEnter(IsEnabled()));
}

void Button::OnMouseLeave() {
  Apply(state_.OnLeave(IsEnabled()));
}

void Button::OnMouseDown() {
  Apply(state_.OnPress(IsEnabled()));
}

// Both a mouse click and the Enter key end here. Enter has no pointer position to test, which is
// why the checks belong to the caller.
void Button::OnClick() {
  // Reached only once the click has been checked (over the picture, enabled).
  Apply(state_.OnClick(true, true));
}

void Button::ShowPressed() {
  SetFrame(2);
}

void Button::ShowNormal() {
  SetFrame(0);
}

uint32_t Button::HitTestPicture(int x, int y) {
  return picture_ ? picture_->HitTest(x, y) : 0;
}

void Button::SetFrame(int n) {
  if (!picture_) return;
  picture_->SetFrame(n);
  picture_->Refresh();
}

int Button::GetFrame() const {
  return picture_ ? picture_->GetFrame() : 0;
}

void Button::FireClick() {
  SendEvent(&clickEvent_);
}

// The canvas is fetched before the text is checked, so a null text draws nothing but can still
// create the canvas.
void Button::SetCaption(const char* text, uint32_t colour, int size) {
  TextEntity* canvas = GetCaptionCanvas();
  if (!canvas || !text) return;
  canvas->SetTextColor(colour, 1.0);
  canvas->SetFont(size, 400, "宋体");
  canvas->DrawTextCentred(canvas->GetCanvasWidth() / 2, canvas->GetCanvasHeight() / 2, text);
}

void Button::SetFireOnPress() {
  state_.SetFireOnPress(true);
}

void Button::ClearFireOnPress() {
  state_.SetFireOnPress(false);
}

// Asks for the current input state, since callers such as SetLocked have no event carrying a
// position.
bool Button::PointerOverPicture() {
  InputState input;
  GetInputState(&input);
  return HitTestPicture(input.pointerX, input.pointerY) != 0;
}

void Button::SetLocked(bool on) {
  // The hit test runs only when unlocking; the locked frame does not depend on the pointer.
  Apply(state_.SetLocked(on, !on && PointerOverPicture()));
}

// The caller's value is kept as given for GetHandCursor, while state_ needs just on or off: 5
// reads back as 5 and counts as on.
void Button::SetHandCursor(uint32_t on) {
  handCursor_ = on;
  state_.SetHandCursor(on != 0);
}

void Button::ShowHandCursor() {
  SwitchHandCursor(this, true);
}

void Button::HideHandCursor() {
  SwitchHandCursor(this, false);
}

// Returns 0 for the codes handled here and leaves the others, and a null event, to ControlBase.
int Button::HandleEvent(const EngineEvent* ev) {
  if (!ev) return ControlBase::HandleEvent(ev);
  if (RouteButtonPointer(*this, ev->code)) return 0;
  // lparam is an InputState for the input codes alone, so the pointer is dereferenced only in the
  // click and key cases, after a null check.
  const auto* input = reinterpret_cast<const InputState*>(ev->lparam);
  switch (ev->code) {
    case kInputLClick:
      // Tests the position stored with the event, not the current one, because the pointer may
      // have moved by the time the event is delivered.
      if (input && HitTestPicture(input->pointerX, input->pointerY) && IsEnabled()) OnClick();
      return 0;
    case kInputKeyDown:
      if (input && input->keyDown == kKeyEnter && IsEnabled()) OnClick();
      return 0;
    case kEventEnabled: {
      InputState now;
      GetInputState(&now);
      // The hovered id is compared with the picture's, not the button's, because the picture is
      // the object the pointer hits.
      const bool hovered = picture_ && now.hoveredId == picture_->GetId();
      if (!picture_) return 0;
      picture_->SetFrame(state_.OnEnabled(hovered).frame);
      picture_->SetEnabled(true);
      picture_->Refresh();
      return 0;
    }
    // Frame and enabled state are both set before the one Refresh, so the picture is redrawn with
    // the two in step.
    case kEventDisabled:
      if (!picture_) return 0;
      picture_->SetEnabled(false);
      picture_->SetFrame(state_.OnDisabled().frame);
      picture_->Refresh();
      return 0;
    default:
      return ControlBase::HandleEvent(ev);
  }
}

}  // namespace engine
