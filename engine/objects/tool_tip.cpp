#include "engine/objects/tool_tip.h"

namespace engine {

int32_t ToolTipTextWidth(int32_t fontSize, uint32_t byteLength, int32_t maxWidth) {
  const uint64_t size = fontSize > 0 ? static_cast<uint64_t>(fontSize) : 0;
  const uint64_t w = size * byteLength / 2;
  if (maxWidth < 0 || w >= static_cast<uint64_t>(maxWidth)) return maxWidth < 0 ? 0 : maxWidth;
  return static_cast<int32_t>(w);
}

ToolTipSpot PlaceToolTip(double targetX, double targetTop, int32_t width, int32_t height,
                         int32_t screenWidth) {
  const int32_t halfW = width / 2;
  const int32_t halfH = height / 2;
  int32_t x = static_cast<int32_t>(targetX + halfW);
  int32_t y = static_cast<int32_t>(targetTop - halfH);
  if (screenWidth < x + halfW) x = screenWidth - halfW;
  if (x - halfW < 0) x = halfW;
  if (y - halfH < 0) y = halfH;
  return {x, y};
}

}  // namespace engine
