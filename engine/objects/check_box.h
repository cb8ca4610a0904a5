// CheckBox: a two-state picture, 0 unchecked (frame 0), 1 checked (frame 1). A press on the
// picture toggles it and posts the check or uncheck event its creator stored; any other stored
// value makes a press do nothing. CheckBoxState is the value logic the widget runs.
#pragma once

#include <cstdint>

#include "engine/core/event.h"
#include "engine/graphics/image.h"
#include "engine/objects/control_base.h"

namespace engine {

class CheckBoxState {
 public:
  // What a change asks the widget to do: show `frame` and post the check (true) or uncheck
  // (false) event.
  struct Change {
    bool happened = false;
    int32_t frame = 0;
    bool checkEvent = false;
  };

  explicit CheckBoxState(int32_t checked = 0) : checked_(checked) {}
  int32_t IsChecked() const { return checked_; }
  // The frame shown for the stored value (its low 16 bits), as at creation.
  int32_t Frame() const { return checked_ & 0xFFFF; }
  // Sets the value and reports the event even when the value does not change.
  Change Set(int32_t value);
  Change Toggle();

 private:
  int32_t checked_;
};

class PictureEntity;

class CheckBox : public ControlBase {
 public:
  int GetKind() const override { return 6; }
  int HandleEvent(const EngineEvent* ev) override;

  // Builds the picture body from the two-frame image and shows frame `checked`; posts nothing.
  // Returns `checked`.
  virtual int32_t Create(const ImageRef* image, int32_t checked);
  virtual int32_t IsChecked() const { return state_.IsChecked(); }
  // Posts the event of the new value even when it does not change.
  virtual void SetChecked(int32_t value);
  virtual void SetCheckEvent(const EngineEvent* ev);
  virtual void SetUncheckEvent(const EngineEvent* ev);
  virtual void Toggle();

  PictureEntity* GetPicture() const { return picture_; }

 private:
  void Apply(const CheckBoxState::Change& change);

  CheckBoxState state_;
  EngineEvent checkEvent_{};
  EngineEvent uncheckEvent_{};
  PictureEntity* picture_ = nullptr;
};

}  // namespace engine
