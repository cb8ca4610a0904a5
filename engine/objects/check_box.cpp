#include "engine/objects/check_box.h"

namespace engine {

CheckBoxState::Change CheckBoxState::Set(int32_t value) {
  checked_ = value;
  return value != 0 ? Change{true, 1, true} : Change{true, 0, false};
}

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

}  // namespace engine
