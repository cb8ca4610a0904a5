#include "engine/objects/dialog_base.h"

namespace engine {

NineSlices FindNineSlices(const ImageRef& frame) {
  ImageHolder holder;
  holder.SetRef(frame);
  const int32_t x0 = frame.srcX;
  const int32_t y0 = frame.srcY;
  const int32_t w = frame.width > 0 ? frame.width : 0;
  const int32_t h = frame.height > 0 ? frame.height : 0;
  const int32_t L = x0, T = y0, R = x0 + w, B = y0 + h;
  const int32_t cx = x0 + w / 2;
  auto clear = [&](int32_t x, int32_t y) {
    return x >= L && x < R && y >= T && y < B && holder.GetPixelAlpha(x, y) == 0;
  };

  // The first opaque row of the centre column from the top, and the row after the last one.
  int32_t top = B;
  for (int32_t y = T; y < B; ++y) {
    if (!clear(cx, y)) {
      top = y;
      break;
    }
  }
  int32_t bottomEnd;
  if (top >= B - 1) {
    bottomEnd = B;
  } else {
    bottomEnd = top + 1;
    for (int32_t y = B - 1; y > top; --y) {
      if (!clear(cx, y)) {
        bottomEnd = y + 1;
        break;
      }
    }
  }
  // The first transparent row between them marks the hole.
  int32_t markerY = y0 + h / 2;
  for (int32_t y = top; y < bottomEnd; ++y) {
    if (clear(cx, y)) {
      markerY = y;
      break;
    }
  }
  int32_t pl = cx, pr = cx, pt = markerY, pb = markerY;
  while (clear(pl - 1, markerY)) --pl;
  while (clear(pr, markerY)) ++pr;
  while (clear(cx, pt - 1)) --pt;
  while (clear(cx, pb)) ++pb;

  return NineSlices{Rect{L, T, R, B},    Rect{L, T, pl, pt},  Rect{pl, T, pr, pt},
                    Rect{pr, T, R, pt},  Rect{L, pt, pl, pb}, Rect{pl, pt, pr, pb},
                    Rect{pr, pt, R, pb}, Rect{L, pb, pl, B},  Rect{pl, pb, pr, B},
                    Rect{pr, pb, R, B}};
}

NineSlices LayoutNineSlices(const NineSlices& source, int32_t clientWidth, int32_t clientHeight) {
  const Rect& whole = source[kSliceWhole];
  const Rect& hole = source[kSliceCentre];
  const int32_t left = hole.left - whole.left;
  const int32_t right = whole.right - hole.right;
  const int32_t top = hole.top - whole.top;
  const int32_t bottom = whole.bottom - hole.bottom;
  const int32_t W = left + right + clientWidth;
  const int32_t H = top + bottom + clientHeight;
  return NineSlices{Rect{0, 0, W, H},
                    Rect{0, 0, left, top},
                    Rect{left, 0, W - right, top},
                    Rect{W - right, 0, W, top},
                    Rect{0, top, left, H - bottom},
                    Rect{left, top, W - right, H - bottom},
                    Rect{W - right, top, W, H - bottom},
                    Rect{0, H - bottom, left, H},
                    Rect{left, H - bottom, W - right, H},
                    Rect{W - right, H - bottom, W, H}};
}

void ClientSizeForOuter(const NineSlices& source, int32_t outerWidth, int32_t outerHeight,
                        int32_t* clientWidth, int32_t* clientHeight) {
  const Rect& whole = source[kSliceWhole];
  const Rect& hole = source[kSliceCentre];
  *clientWidth = outerWidth - (hole.left - whole.left) - (whole.right - hole.right);
  *clientHeight = outerHeight - (hole.top - whole.top) - (whole.bottom - hole.bottom);
}

}  // namespace engine
