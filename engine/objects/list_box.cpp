#include "engine/objects/list_box.h"

namespace engine {

ListBoxGeometry LayoutListBox(int32_t itemWidth, int32_t itemHeight, int32_t margin, size_t count,
                              double left, double top) {
  ListBoxGeometry g;
  if (count == 0) return g;
  g.width = itemWidth + 2 * margin;
  g.height = static_cast<int32_t>(itemHeight * static_cast<int64_t>(count) + 2 * margin);
  const int32_t x = static_cast<int32_t>(left + (itemWidth + 1) / 2 + margin);
  int32_t y = static_cast<int32_t>(top + (itemHeight + 1) / 2 + margin);
  g.rows.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    g.rows.push_back({x, y});
    y += itemHeight;
  }
  return g;
}

}  // namespace engine
