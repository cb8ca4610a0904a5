// The geometry of hover tips: how wide a tip's text runs before it wraps, and where the tip
// sits above its target without leaving the drawing area.
#pragma once

#include <cstdint>

namespace engine {

// The tip's look.
inline constexpr uint32_t kToolTipBackColour = 0xffffff;
inline constexpr uint32_t kToolTipFrameColour = 0xe7bfc8;
inline constexpr int32_t kToolTipFontSize = 12;
inline constexpr int32_t kToolTipMargin = 3;
// Codes a target's enter and leave are mapped to on the tip.
inline constexpr uint32_t kToolTipShow = 19840375;
inline constexpr uint32_t kToolTipHide = 19840376;
inline constexpr double kToolTipFadeRate = 0.2;

// The text width of a tip: half the font size per byte of text, at most maxWidth. The canvas
// is this plus a margin on each side.
int32_t ToolTipTextWidth(int32_t fontSize, uint32_t byteLength, int32_t maxWidth);

struct ToolTipSpot {
  int32_t x = 0;
  int32_t y = 0;
};

// The centre of a width x height tip for a target centred at targetX whose top edge is at
// targetTop: its left edge on the target's centre and its bottom edge on the target's top, then
// kept inside the drawing area's right edge, and (winning over that) its left and top edges.
ToolTipSpot PlaceToolTip(double targetX, double targetTop, int32_t width, int32_t height,
                         int32_t screenWidth);

}  // namespace engine
