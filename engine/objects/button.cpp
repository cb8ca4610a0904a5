#include "engine/objects/button.h"

namespace engine {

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
  r.fire = (flags_ & kButtonFireOnPress) && clickCode_ != 0;
  return r;
}

ButtonReaction ButtonState::Click() const {
  ButtonReaction r;
  r.frame = 1;  // also on a locked button
  r.fire = !(flags_ & kButtonFireOnPress) && clickCode_ != 0;
  return r;
}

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

}  // namespace engine
