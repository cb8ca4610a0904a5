// COperateBar: a picture strip for the top of the side bar, named "OpereateBar" (the container
// finds it under that spelling). Its body is the skin picture "SystemOperateBar"; without that
// picture it reports the missing resource to the engine's error listener and stays empty.
#pragma once

#include "engine/objects/control_base.h"

class COperateBar : public engine::ControlBase {
 public:
  static constexpr const char* kName = "OpereateBar";
  static constexpr const char* kPicture = "SystemOperateBar";

  void OnCreate() override;
  // The strip has nothing of its own to place.
  virtual void Layout() {}
};
