/*
 * Each value change runs through CheckBoxState, which returns a Change, and Apply turns that into
 * a picture frame and a posted event. The picture's press events are addressed to the control, so
 * a press reaches HandleEvent, then Toggle, then Apply. Until Create has made the picture, changes
 * still update the value and post events, but no frame is shown.
 */
#include "engine/objects/check_box.h"

#include "engine/objects/picture_entity.h"

namespace engine {

CheckBoxState::Change CheckBoxState::Set(int32_t value) {
  checked_ = value;
  return value != 0 ? Change{true, 1, true} : Change{true, 0, false};
}

// A stored 5 matches neither test, so the default Change has happened false and Apply stops at
// once.
CheckBoxState::Change CheckBoxState::Toggle() {
  if (checked_ == 1) {
    checked_ = 0;
    return {true, 0, false};
  }
  if (checked_ == 0) {
    checked_ = 1;
    return {true, 1, true};
  }
  return {};
}

int32_t CheckBox::Create(const ImageRef* image, int32_t checked) {
  state_ = CheckBoxState(checked);
  picture_ = CreatePicture(image);
  if (!picture_) return checked;
  picture_->MakeTopLayer();
  picture_->SetEnabled(true);
  picture_->Refresh();
  SetBody(picture_, kLinkFollowAll);
  picture_->SubscribeEvent(kInputLDown, GetId(), kInputLDown, 0, 0);
  // Creating with 2 shows frame 2, whereas SetChecked(2) shows frame 1.
  picture_->SetFrame(state_.Frame());
  return checked;
}

void CheckBox::SetCheckEvent(const EngineEvent* ev) {
  if (ev) checkEvent_ = *ev;
}

void CheckBox::SetUncheckEvent(const EngineEvent* ev) {
  if (ev) uncheckEvent_ = *ev;
}

void CheckBox::Apply(const CheckBoxState::Change& change) {
  if (!change.happened) return;
  if (picture_) {
    picture_->SetFrame(change.frame);
    picture_->Refresh();
  }
  // PostEvent drops an event whose target or code is 0.
  PostEvent(change.checkEvent ? &checkEvent_ : &uncheckEvent_);
}

void CheckBox::SetChecked(int32_t value) {
  Apply(state_.Set(value));
}

void CheckBox::Toggle() {
  Apply(state_.Toggle());
}

int CheckBox::HandleEvent(const EngineEvent* ev) {
  if (ev && ev->code == kInputLDown) {
    Toggle();
    return 1;
  }
  return ControlBase::HandleEvent(ev);
}

}  // namespace engine
