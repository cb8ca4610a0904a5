/*
 * Reads the window's presented pixels once into a buffer, then holds them against pixels the
 * engine decodes for a picture. For a scene picture the path is DrawnTopLeft for the place, then
 * the ImageRef overload of Compare, which converts colours and tallies into a PixelCompare.
 * Nothing here reports failure on its own: a screen that could not be read, or a picture wholly
 * outside it, ends with no pixels compared, which Same() counts as not the same.
 */
#include "tests/game/support/pixel_probe.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace gametest {

namespace {

// Looks at the low three bytes only, so alpha never decides. With tolerance 2, channels 0x10 and
// 0x12 match while 0x10 and 0x13 do not.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(d) > tolerance) return false;
  }
  return true;
}

}  // namespace

std::string PixelCompare::Describe() const {
  char text[160];
  std::snprintf(text, sizeof text, "%d of %d pixels differ; first at (%d, %d): want %08X, got %08X",
                mismatched, compared, firstX, firstY, want, got);
  return text;
}

PresentedScreen::PresentedScreen(plat::Window& window, const engine::ObjectModule* objects) {
  // A failed read sets the size to 0 by 0, which makes ok() false and keeps At from indexing the
  // buffer.
  if (!window.ReadPresented(pixels_, width_, height_)) width_ = height_ = 0;
  view_ = objects != nullptr ? objects->GetViewRect() : engine::Rect{0, 0, width_, height_};
}

PresentedScreen::PresentedScreen(std::vector<uint32_t> argb, int width, int height,
                                 const engine::ObjectModule* objects)
    : pixels_(std::move(argb)) {
  // A buffer that does not hold exactly width * height pixels leaves the size at zero, so no row
  // is read past its end.
  if (width > 0 && height > 0 && pixels_.size() == static_cast<size_t>(width) * height) {
    width_ = width;
    height_ = height;
  }
  view_ = objects != nullptr ? objects->GetViewRect() : engine::Rect{0, 0, width_, height_};
}

void PresentedScreen::DrawnTopLeft(const engine::Entity& picture, int* left, int* top) const {
  // The object module hands the paint module places relative to its view's top-left corner;
  // the paint module then moves them by its buffer's half size less the view's centre.
  const int w = static_cast<int>(picture.GetWidth()), h = static_cast<int>(picture.GetHeight());
  const int viewW = view_.right - view_.left, viewH = view_.bottom - view_.top;
  const int centreX = view_.left + (viewW + 1) / 2, centreY = view_.top + (viewH + 1) / 2;
  // The two centres round differently: for a view and screen 1401 wide, the view's centre is 701
  // but the buffer's half is 700, so a picture at x 100 lands at 99. At 1280 both are 640 and it
  // stays at 100.
  const int x = static_cast<int>((picture.GetX() - view_.left) - centreX + width_ / 2);
  const int y = static_cast<int>((picture.GetY() - view_.top) - centreY + height_ / 2);
  *left = x - (w + 1) / 2;
  *top = y - (h + 1) / 2;
}

uint32_t PresentedScreen::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

PixelCompare PresentedScreen::Compare(const engine::ImageRef& ref, int frame, int left, int top,
                                      int tolerance, int step) const {
  PixelCompare r;
  if (ref.image == nullptr || step < 1) return r;
  engine::ImageRef at = ref;
  at.frame = frame;
  engine::ImageHolder holder;
  holder.SetRef(at);
  for (int y = 0; y < ref.height; y += step) {
    for (int x = 0; x < ref.width; x += step) {
      const int sx = left + x, sy = top + y;
      if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_) continue;
      if (holder.GetPixelAlpha(ref.srcX + x, ref.srcY + y) != 255) continue;
      // The holder gives 0x00BBGGRR; the screen 0xAARRGGBB.
      const uint32_t bgr = holder.GetPixelColor(ref.srcX + x, ref.srcY + y);
      // Swaps red and blue and forces full alpha: 0x00112233 becomes 0xFF332211.
      const uint32_t want = 0xFF000000u | (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
      const uint32_t got = At(sx, sy);
      ++r.compared;
      if (Near(want, got, tolerance)) continue;
      // The old count is tested, so only the first mismatch in row order keeps its place and
      // colours.
      if (r.mismatched++ == 0) {
        r.firstX = sx;
        r.firstY = sy;
        r.want = want;
        r.got = got;
      }
    }
  }
  return r;
}

PixelCompare PresentedScreen::Compare(const engine::PictureEntity& picture, int tolerance,
                                      int step) const {
  engine::ImageRef ref;
  picture.GetImageRef(&ref);
  int left = 0, top = 0;
  DrawnTopLeft(picture, &left, &top);
  return Compare(ref, picture.GetFrame(), left, top, tolerance, step);
}

}  // namespace gametest
