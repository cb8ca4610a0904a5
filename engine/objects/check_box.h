// The state of a two-state check box: 0 unchecked (frame 0), 1 checked (frame 1). A press
// toggles it; any other stored value makes a press do nothing.
#pragma once

#include <cstdint>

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

}  // namespace engine
