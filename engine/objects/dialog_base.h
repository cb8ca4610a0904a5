// The geometry of the framed dialog: the nine slices of a frame image, found from the frame's
// transparent hole (so a skin needs no slice coordinates), and the nine destination rectangles
// of a dialog whose client area has a given size. The dialog widget draws each border slice of
// the frame scaled into its destination and fills or paints the centre, the client rectangle.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/rect.h"
#include "engine/graphics/image.h"

namespace engine {

// Index 0 is the whole rectangle; then top-left, top, top-right, left, centre, right,
// bottom-left, bottom, bottom-right.
using NineSlices = std::array<Rect, 10>;

enum NineSliceIndex {
  kSliceWhole = 0,
  kSliceTopLeft,
  kSliceTop,
  kSliceTopRight,
  kSliceLeft,
  kSliceCentre,
  kSliceRight,
  kSliceBottomLeft,
  kSliceBottom,
  kSliceBottomRight,
};

// Cuts the frame image of `frame` (its source rectangle, current frame) into nine slices in
// image coordinates. The hole is grown from a transparent pixel of the centre column; a frame
// without a transparent interior gives a hole of no size and four quarter corners.
NineSlices FindNineSlices(const ImageRef& frame);

// The destination rectangles, in dialog coordinates (origin at the top-left corner), of a
// dialog whose client area is clientWidth x clientHeight under the borders of `source`.
// Index kSliceCentre is the client rectangle.
NineSlices LayoutNineSlices(const NineSlices& source, int32_t clientWidth, int32_t clientHeight);

// The client size that keeps a dialog of outerWidth x outerHeight at its outer size under the
// borders of `source` (used when the frame image is replaced).
void ClientSizeForOuter(const NineSlices& source, int32_t outerWidth, int32_t outerHeight,
                        int32_t* clientWidth, int32_t* clientHeight);

}  // namespace engine
