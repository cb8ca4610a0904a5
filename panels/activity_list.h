// CActivityList: the activity bar's box of icons, an icon strip whose icons flow left to right
// and wrap at its width. Its drag copy canvas is as large as the box itself (one pixel more each
// way) and the icons stand closer together than in the plain strip.
#pragma once

#include <cstdint>

#include "engine/objects/scroll_text_box.h"

class CActivityList : public engine::ScrollTextBox {
 public:
  static constexpr int32_t kIconSpacing = 2;

  // horizontal keeps every icon on one line; the activity bar wraps them (false).
  void Create(int32_t width, int32_t height, bool horizontal) override;
};
