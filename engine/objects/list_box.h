// The layout of the pop-up list: the list's size for its rows and where each row's centre goes,
// rows of equal size in a column inside a margin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

inline constexpr int32_t kListDefaultFontSize = 12;
inline constexpr int32_t kListDefaultMargin = 2;

struct ListBoxGeometry {
  int32_t width = 0;
  int32_t height = 0;
  struct Centre {
    int32_t x = 0;
    int32_t y = 0;
  };
  std::vector<Centre> rows;
};

// For `count` rows of itemWidth x itemHeight, with the list's canvas (already at the size
// returned) whose top-left corner is (left, top). No rows: an empty result, the list hides.
ListBoxGeometry LayoutListBox(int32_t itemWidth, int32_t itemHeight, int32_t margin, size_t count,
                              double left, double top);

}  // namespace engine
