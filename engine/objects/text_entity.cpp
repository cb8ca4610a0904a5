/*
 * Keeps a canvas of 32-bit pixels and draws fills, lines, frames, pictures and text on it. Pixels
 * are ARGB words in unpadded rows from the top, while colours arrive as 0x00BBGGRR, so red and
 * blue are swapped on the way in and out. Create comes first: it makes the image, points holder_
 * at it and stores the font engine. Drawing changes the pixel block directly and then marks the
 * holder changed; some methods also refresh, others leave that to the caller. The font engine is
 * shared, so its state is saved and put back around each use.
 */
#include "engine/objects/text_entity.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/game_core.h"
#include "engine/core/module_ids.h"
#include "engine/graphics/blitter.h"
#include "engine/graphics/paint_module.h"

namespace engine {

namespace {

// Whether a canvas of w x h pixels has a byte size that its picture's 32-bit field can hold.
bool FitsByteSize(int w, int h) {
  // Multiplied in 64 bits, since 65535 x 65535 x 4 is 17,179,344,900. Both callers have limited w
  // and h to 0..65535 before asking.
  return static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 <= UINT32_MAX;
}

}  // namespace

TextEntity::~TextEntity() {
  ReleaseCanvas();
}

void TextEntity::ReleaseCanvas() {
  if (!image_) return;
  // The paint module frees a canvas it may still hold in its draw lists; without one the
  // entity frees it itself.
  GameCore* core = GetCore();
  if (core && dynamic_cast<PaintModule*>(core->FindModule(kPaintModuleId)) != nullptr) {
    core->SendModuleMessage(kPaintModuleId, kMsgReleaseCanvas, reinterpret_cast<uintptr_t>(image_),
                            0);
  } else {
    FreeImageData(image_);
    delete image_;
  }
  // Cleared on both paths, so a later call finds nothing to free.
  image_ = nullptr;
}

// Get and Put check no bounds; callers must keep x and y inside the canvas. On a canvas 100 wide,
// pixel (3, 2) starts at byte (2 * 100 + 3) * 4 = 812.
uint32_t TextEntity::Get(int x, int y) const {
  uint32_t v;
  std::memcpy(&v, image_->pixels.get() + (static_cast<size_t>(y) * GetCanvasWidth() + x) * 4, 4);
  return v;
}

void TextEntity::Put(int x, int y, uint32_t v) {
  std::memcpy(image_->pixels.get() + (static_cast<size_t>(y) * GetCanvasWidth() + x) * 4, &v, 4);
}

void TextEntity::Create(int w, int h, uint32_t backColor, FontEngine* engine) {
  fontEngine_ = engine;
  backColor_ = backColor;
  // A second Create also resets the font, so SetFont, SetTextColor, SetSpacing and SetMargins
  // belong after it. The default size is half the requested height: 30 gives 15.
  font_ = FontState();
  font_.color = 0;
  font_.size = h / 2;
  font_.weight = 400;
  font_.wrap = 1;
  font_.opacity = 255;
  ReleaseCanvas();
  // The picture's width and height are 16-bit fields; without the clamp a width of 65537 would be
  // stored as 1.
  w = std::clamp(w, 0, 65535);
  h = std::clamp(h, 0, 65535);
  // The picture's byte size is a 32-bit field: a larger canvas would get a block smaller than
  // its pixels, so it is made empty instead.
  if (!FitsByteSize(w, h)) w = h = 0;
  image_ = new ImageData();
  image_->serial = 1;
  image_->width = static_cast<uint16_t>(w);
  image_->height = static_cast<uint16_t>(h);
  image_->byteSize = static_cast<uint32_t>(w) * h * 4;
  image_->pixels = std::make_unique<uint8_t[]>(image_->byteSize);
  image_->colorKey = kNoColor;
  image_->frameCount = 1;
  image_->flags = kImageTransparent | kImageAlpha;
  image_->frameColumns = 1;
  ImageRef ref;
  ref.serial = 1;
  ref.image = image_;
  ref.width = w;
  ref.height = h;
  ref.matteColor = kNoColor;
  // The holder has to refer to the new image before Clear marks it changed.
  holder_.SetRef(ref);
  SetSize(w, h);
  Clear();
  Refresh();
}

// Stretches the present picture to the new size by taking the nearest source pixel: going from 4
// to 8 columns, column 5 copies column 5 * 4 / 8 = 2. A size that is not positive or too large in
// bytes leaves the canvas as it was.
void TextEntity::ResizeCanvas(int w, int h) {
  if (w <= 0 || h <= 0 || !image_) return;
  w = std::min(w, 65535);
  h = std::min(h, 65535);
  if (!FitsByteSize(w, h)) return;
  const int ow = GetCanvasWidth();
  const int oh = GetCanvasHeight();
  // The new block is filled from the old one before replacing it. It starts zeroed, so growing an
  // empty canvas gives a fully transparent one.
  auto block = std::make_unique<uint8_t[]>(static_cast<size_t>(w) * h * 4);
  if (ow > 0 && oh > 0) {
    for (int y = 0; y < h; ++y) {
      const int sy = static_cast<int>(static_cast<int64_t>(y) * oh / h);
      for (int x = 0; x < w; ++x) {
        const int sx = static_cast<int>(static_cast<int64_t>(x) * ow / w);
        std::memcpy(&block[(static_cast<size_t>(y) * w + x) * 4],
                    &image_->pixels[(static_cast<size_t>(sy) * ow + sx) * 4], 4);
      }
    }
  }
  image_->pixels = std::move(block);
  image_->serial = 1;
  image_->byteSize = static_cast<uint32_t>(w) * h * 4;
  image_->width = static_cast<uint16_t>(w);
  image_->height = static_cast<uint16_t>(h);
  // The colour key does not survive a resize; a caller that needs one sets it again.
  image_->colorKey = kNoColor;
  image_->frameCount = 1;
  image_->flags = kImageTransparent | kImageAlpha;
  image_->frameColumns = 1;
  holder_.SetSize(w, h);
  holder_.MarkChanged();
  Refresh();
}

// Only sizes the canvas. The old pixels are stretched, so the caller still has to clear and draw
// the text.
void TextEntity::FitText(const char* text, int width) {
  const int h = MeasureText(text, width);
  Resize(width, h);
  ResizeCanvas(width, h);
}

// Pure red 0x0000FF becomes 0xFFFF0000. A colour equal to the key keeps its colour bits but gets
// alpha 0, so drawing in the key colour makes pixels transparent.
uint32_t TextEntity::ToArgb(uint32_t color, uint32_t key) {
  const uint32_t rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
  return color == key ? rgb : 0xFF000000u | rgb;
}

void TextEntity::Clear() {
  if (!image_) return;
  // A back colour equal to the key gives zeroed pixels, anything else an opaque fill.
  const uint32_t v = backColor_ != GetColorKey() ? ToArgb(backColor_, GetColorKey()) : 0;
  for (int y = 0; y < GetCanvasHeight(); ++y) {
    for (int x = 0; x < GetCanvasWidth(); ++x) Put(x, y, v);
  }
  holder_.MarkChanged();
}

// The right and bottom edges are exclusive, unlike in DrawRect and InvertRect: (0, 0, 10, 10)
// fills 100 pixels. A rectangle that is empty after clipping fills none.
void TextEntity::FillRect(int l, int t, int r, int b) {
  if (!image_) return;
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, GetCanvasWidth());
  b = std::min(b, GetCanvasHeight());
  const uint32_t v = ToArgb(backColor_, GetColorKey());
  for (int y = t; y < b; ++y) {
    for (int x = l; x < r; ++x) Put(x, y, v);
  }
  holder_.MarkChanged();
}

// Points outside the canvas are dropped, which lets the line and frame loops run past the edges.
// The holder is not marked here; DrawRect and DrawBorder do that once after their loops.
void TextEntity::SetPixel(int x, int y, uint32_t color) {
  if (Inside(x, y)) Put(x, y, ToArgb(color, GetColorKey()));
}

// Alpha is the fourth byte of a pixel; the value is cut, not rounded, so 0.5 is stored as 127.
void TextEntity::SetPixelAlpha(int x, int y, double a) {
  if (!Inside(x, y)) return;
  const double v = std::clamp(a, 0.0, 1.0) * 255.0;
  image_->pixels[(static_cast<size_t>(y) * GetCanvasWidth() + x) * 4 + 3] = static_cast<uint8_t>(v);
}

// Outside the canvas the answer is 0, which is also black, so the result alone does not tell the
// two apart.
uint32_t TextEntity::GetPixelColor(int x, int y) const {
  if (!Inside(x, y)) return 0;
  const uint32_t v = Get(x, y);
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

uint32_t TextEntity::GetPixelAlpha(int x, int y) const {
  return Inside(x, y) ? Get(x, y) >> 24 : 0;
}

// Pixels made transparent by an earlier key stay so; a new key only takes alpha away.
void TextEntity::SetColorKey(uint32_t key) {
  if (!image_) return;
  image_->colorKey = key;
  ApplyColorKey();
}

void TextEntity::ApplyColorKey() {
  if (!image_) return;
  const uint32_t key = ToArgb(GetColorKey(), 0xFFFFFFFF) & 0x00FFFFFF;
  for (int y = 0; y < GetCanvasHeight(); ++y) {
    for (int x = 0; x < GetCanvasWidth(); ++x) {
      const uint32_t v = Get(x, y);
      // Alpha is left out of the comparison, so a half-transparent pixel in the key colour matches
      // too. Its colour bits stay and only its alpha is cleared.
      if ((v & 0x00FFFFFF) == key) Put(x, y, v & 0x00FFFFFF);
    }
  }
  holder_.MarkChanged();
  Refresh();
}

void TextEntity::Tint(uint32_t color, double amount) {
  if (!image_) return;
  const int a = static_cast<uint8_t>(static_cast<int>(amount * 255.0));
  const int ia = 255 - a;
  // A pixel's bytes lie blue, green, red in memory, so the colour's high byte comes first.
  const int channel[3] = {static_cast<int>((color >> 16) & 0xFF),
                          static_cast<int>((color >> 8) & 0xFF), static_cast<int>(color & 0xFF)};
  uint8_t* p = image_->pixels.get();
  const size_t n = static_cast<size_t>(GetCanvasWidth()) * GetCanvasHeight();
  for (size_t i = 0; i < n; ++i, p += 4) {
    if (p[3] == 0) continue;
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * ia + channel[c] * a) >> 8);
  }
  holder_.MarkChanged();
}

// Halves each colour channel of the visible pixels and leaves alpha alone. Repeated calls add up:
// 200, 100, 50.
void TextEntity::Darken() {
  if (!image_) return;
  uint8_t* p = image_->pixels.get();
  const size_t n = static_cast<size_t>(GetCanvasWidth()) * GetCanvasHeight();
  for (size_t i = 0; i < n; ++i, p += 4) {
    if (p[3] == 0) continue;
    p[0] >>= 1;
    p[1] >>= 1;
    p[2] >>= 1;
  }
  holder_.MarkChanged();
}

// Sorts the corners and pulls them onto the canvas, both ends inclusive. A rectangle wholly
// outside collapses onto the edge: x from 150 to 200 on a canvas 100 wide becomes 99 to 99. On an
// empty canvas the result is 0, which is not a pixel, so callers using Get must rule that case out
// first.
void TextEntity::Order(int* x1, int* y1, int* x2, int* y2) const {
  if (*x1 > *x2) std::swap(*x1, *x2);
  if (*y1 > *y2) std::swap(*y1, *y2);
  const int mx = std::max(0, GetCanvasWidth() - 1);
  const int my = std::max(0, GetCanvasHeight() - 1);
  *x1 = std::clamp(*x1, 0, mx);
  *x2 = std::clamp(*x2, 0, mx);
  *y1 = std::clamp(*y1, 0, my);
  *y2 = std::clamp(*y2, 0, my);
}

void TextEntity::InvertRect(int x1, int y1, int x2, int y2) {
  if (!image_ || GetCanvasWidth() == 0 || GetCanvasHeight() == 0) return;
  Order(&x1, &y1, &x2, &y2);
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      const uint32_t v = Get(x, y);
      // Transparent pixels are skipped. A pixel whose inverse equals the key turns transparent in
      // ApplyColorKey below, so a second inversion does not bring it back.
      if ((v >> 24) != 0) Put(x, y, (v & 0xFF000000u) | (~v & 0x00FFFFFF));
    }
  }
  ApplyColorKey();
}

// Draws in the text colour. The upright and level cases come first; they include both ends, and a
// single point is drawn as an upright line of one pixel.
void TextEntity::DrawLine(int x1, int y1, int x2, int y2) {
  const uint32_t c = font_.color;
  if (x1 == x2) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) SetPixel(x1, y, c);
    Refresh();
    return;
  }
  if (y1 == y2) {
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) SetPixel(x, y1, c);
    Refresh();
    return;
  }
  const int dx = x2 - x1;
  const int dy = y2 - y1;
  // Stepping along the longer axis leaves no gaps. From (0, 0) to (4, 2) the slope is 0.5 and x
  // runs 0 to 3 with y 0, 0, 1, 1; the end with the larger coordinate on that axis is not drawn.
  if (std::abs(dx) >= std::abs(dy)) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const double slope = static_cast<double>(y2 - y1) / (x2 - x1);
    for (int i = 0; i < x2 - x1; ++i) SetPixel(x1 + i, y1 + static_cast<int>(i * slope), c);
  } else {
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const double slope = static_cast<double>(x2 - x1) / (y2 - y1);
    for (int i = 0; i < y2 - y1; ++i) SetPixel(x1 + static_cast<int>(i * slope), y1 + i, c);
  }
  holder_.MarkChanged();
  Refresh();
}

// Uses the text colour, where FillRect uses the back colour. Both corners are included, and a
// rectangle without width or height, also after clipping, draws nothing.
void TextEntity::DrawRect(int x1, int y1, int x2, int y2, bool filled) {
  if (!image_) return;
  Order(&x1, &y1, &x2, &y2);
  if (x1 == x2 || y1 == y2) return;
  const uint32_t c = font_.color;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (filled || y == y1 || y == y2 || x == x1 || x == x2) SetPixel(x, y, c);
    }
  }
  holder_.MarkChanged();
  Refresh();
}

void TextEntity::DrawDottedRect(int x1, int y1, int x2, int y2) {
  if (!image_) return;
  Order(&x1, &y1, &x2, &y2);
  if (x1 == x2 || y1 == y2) return;
  const uint32_t c = font_.color;
  // Dots start at the ordered top-left corner: from 0 to 5 they fall on 0, 2 and 4.
  for (int x = x1; x <= x2; x += 2) {
    SetPixel(x, y1, c);
    SetPixel(x, y2, c);
  }
  for (int y = y1; y <= y2; y += 2) {
    SetPixel(x1, y, c);
    SetPixel(x2, y, c);
  }
  holder_.MarkChanged();
  Refresh();
}

// Paints rings inwards from the canvas edge; a canvas no wider or higher than twice the thickness
// is filled completely. It does not refresh, so frames can be layered before one Refresh.
void TextEntity::DrawBorder(uint32_t color, int thickness) {
  const int w = GetCanvasWidth();
  const int h = GetCanvasHeight();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (x < thickness || y < thickness || x >= w - thickness || y >= h - thickness) {
        SetPixel(x, y, color);
      }
    }
  }
  holder_.MarkChanged();
}

void TextEntity::DrawDottedBorder(uint32_t color) {
  const int w = GetCanvasWidth();
  const int h = GetCanvasHeight();
  for (int x = 0; x < w; x += 2) {
    SetPixel(x, 0, color);
    SetPixel(x, h - 1, color);
  }
  for (int y = 0; y < h; y += 2) {
    SetPixel(0, y, color);
    SetPixel(w - 1, y, color);
  }
  holder_.MarkChanged();
}

namespace {

// Copies frame f (taken modulo the frame count) of a picture whose frames lie in a grid of
// frameColumns columns into a new one-frame true-colour picture with the same key and flags but
// no frame delays. False when the cell does not lie inside the pixel block.
bool ExtractGridFrame(const ImageData& src, int f, ImageData* out) {
  const int count = std::max<int>(1, src.frameCount);
  // The remainder of a negative number is negative in C++, hence the correction: frame -1 of 4
  // becomes 3.
  f %= count;
  if (f < 0) f += count;
  const uint64_t w = src.width;
  const uint64_t h = src.height;
  // Must be at least 1, as it divides below; BlitPart comes here only with more than one column.
  const uint64_t cols = static_cast<uint64_t>(src.frameColumns);
  if (w == 0 || h == 0 || !src.pixels) return false;
  const uint64_t row = static_cast<uint64_t>(f) / cols;
  const uint64_t col = static_cast<uint64_t>(f) % cols;
  const uint64_t stride = cols * w * 4;  // bytes of one pixel row of the whole grid
  // End of the cell's last pixel row in bytes. For 10 x 10 frames in 2 columns, frame 3 lies in
  // row 1, column 1: ((10 + 9) * 2 + 1) * 40 + 40 = 1600, exactly the size of a 20 x 20 grid.
  const uint64_t last = ((row * h + h - 1) * cols + col) * w * 4 + w * 4;
  if (last > src.byteSize) return false;
  out->serial = src.serial;
  out->width = src.width;
  out->height = src.height;
  out->colorKey = src.colorKey;
  out->frameCount = 1;
  // The grid layout always holds 4-byte pixels, so the copy is read as true colour.
  out->flags = src.flags & ~(kImageDelays | kImagePalette | kImagePaletteBlock);
  out->hotX = src.hotX;
  out->hotY = src.hotY;
  out->frameColumns = 1;
  out->byteSize = static_cast<uint32_t>(w * h * 4);
  out->pixels = std::make_unique_for_overwrite<uint8_t[]>(out->byteSize);
  for (uint64_t y = 0; y < h; ++y) {
    const uint64_t from = (row * h + y) * stride + col * w * 4;
    std::memcpy(out->pixels.get() + y * w * 4, src.pixels.get() + from, w * 4);
  }
  return true;
}

}  // namespace

void TextEntity::BlitPart(const ImageRef& ref, int sx, int sy, int sw, int sh, int x, int y, int w,
                          int h, double angle, double opacity) {
  // Empty source or target parts draw nothing; the slice methods rely on this when an edge band
  // has no thickness.
  if (!image_ || !ref.image || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  const ImageData* img = ref.image;
  int frame = ref.frame;
  // The blitter reads frames as a vertical strip only. A frame of a picture laid out in several
  // frame columns is copied out of its grid cell into a one-frame picture of its own first.
  ImageData single;
  if (img->frameColumns > 1) {
    if (!ExtractGridFrame(*img, ref.frame, &single)) return;
    // The copy lives until the method returns, so the pointer stays valid through the blit. It
    // holds one frame, hence frame 0.
    img = &single;
    frame = 0;
  }
  BlitSurface surface;
  surface.pixels = image_->pixels.get();
  surface.width = GetCanvasWidth();
  surface.height = GetCanvasHeight();
  surface.color = GetColorKey();
  BlitParams p;
  p.angle = angle;
  // Callers give the target's top-left corner, the blitter wants its centre: x 10 with width 5
  // gives 13, with width 4 gives 12.
  p.centerX = (w + 1) / 2 + x;
  p.centerY = (h + 1) / 2 + y;
  p.width = w;
  p.height = h;
  // Frames are stacked downwards, so frame 2 of a picture 32 high starts 64 rows further down.
  BlitImage(surface, p, *img, sx, sy + frame * img->height, sw, sh, opacity, ref.matteColor);
}

// A width or height of 0 means the canvas's own, a negative one the picture's.
void TextEntity::DrawImage(const ImageRef* ref, int x, int y, int w, int h, double angle,
                           double opacity) {
  if (!ref || !ref->image || !image_) return;
  if (w == 0) w = GetCanvasWidth();
  if (w < 0) w = ref->width;
  if (h == 0) h = GetCanvasHeight();
  if (h < 0) h = ref->height;
  BlitPart(*ref, ref->srcX, ref->srcY, ref->width, ref->height, x, y, w, h, angle, opacity);
  // Blitted pixels in the key colour turn transparent here. This call also marks the holder
  // changed and refreshes, which BlitPart does not do.
  ApplyColorKey();
}

void TextEntity::DrawVertical3(const ImageRef* top, const ImageRef* middle,
                               const ImageRef* bottom) {
  if (!top || !middle || !bottom) return;
  const int H = static_cast<int>(GetHeight());
  const int tH = top->height;
  const int bH = bottom->height;
  // The comparison is strict because a middle part of height 0 would be taken by DrawImage as the
  // whole canvas height; the test on half below has the same reason. With H 100 and ends of 20 and
  // 30, the middle is 50 high at y 20 and the bottom starts at 70.
  if (H > tH + bH) {
    DrawImage(top, 0, 0, 0, tH, 0.0, 1.0);
    DrawImage(middle, 0, tH, 0, H - bH - tH, 0.0, 1.0);
    DrawImage(bottom, 0, H - bH, 0, bH, 0.0, 1.0);
  } else {
    const int half = H / 2;
    if (half <= 0) return;
    DrawImage(top, 0, 0, 0, half, 0.0, 1.0);
    DrawImage(bottom, 0, H - half, 0, half, 0.0, 1.0);
  }
}

// Keeps the top and bottom bands of one picture unscaled in height and stretches the part between
// them. The hot spot shifts the cut from the middle: height 20 with hotY -6 gives bands of 10 - 6
// = 4, so on an entity 50 high the 12 middle rows are stretched to 42.
void TextEntity::DrawVerticalSlices(ImageRef ref) {
  if (!ref.image || !image_) return;
  const int S = ref.height;
  const int H = static_cast<int>(GetHeight());
  const int W = GetCanvasWidth();
  // A hot spot that would put the edge bands past each other is held at the middle.
  const int t = std::clamp((S + 1) / 2 + ref.image->hotY, 0, S / 2);
  if (H > 2 * t) {
    BlitPart(ref, ref.srcX, ref.srcY, ref.width, t, 0, 0, W, t, 0.0, 1.0);
    // With bands that meet in the middle no rows are left between them, so at least one row is
    // taken to stretch.
    BlitPart(ref, ref.srcX, ref.srcY + t, ref.width, std::max(1, S - 2 * t), 0, t, W, H - 2 * t,
             0.0, 1.0);
    BlitPart(ref, ref.srcX, ref.srcY + S - t, ref.width, t, 0, H - t, W, t, 0.0, 1.0);
  } else {
    // Too low for both bands: the upper half comes from the picture's top and the rest from its
    // bottom, unscaled in height. H 7 takes 4 rows and 3.
    const int half = (H + 1) / 2;
    BlitPart(ref, ref.srcX, ref.srcY, ref.width, half, 0, 0, W, half, 0.0, 1.0);
    BlitPart(ref, ref.srcX, ref.srcY + S - (H - half), ref.width, H - half, 0, half, W, H - half,
             0.0, 1.0);
  }
  ApplyColorKey();
}

// The same scheme across the width, with hotX shifting the cut: a picture 30 wide with hotX -5 has
// bands of 10, and an entity 100 wide stretches the 10 columns between them to 80.
void TextEntity::DrawHorizontalSlices(ImageRef ref) {
  if (!ref.image || !image_) return;
  const int S = ref.width;
  const int Wd = static_cast<int>(GetWidth());
  const int H = GetCanvasHeight();
  const int t = std::clamp((S + 1) / 2 + ref.image->hotX, 0, S / 2);
  if (Wd > 2 * t) {
    BlitPart(ref, ref.srcX, ref.srcY, t, ref.height, 0, 0, t, H, 0.0, 1.0);
    BlitPart(ref, ref.srcX + t, ref.srcY, std::max(1, S - 2 * t), ref.height, t, 0, Wd - 2 * t, H,
             0.0, 1.0);
    BlitPart(ref, ref.srcX + S - t, ref.srcY, t, ref.height, Wd - t, 0, t, H, 0.0, 1.0);
  } else {
    const int half = (Wd + 1) / 2;
    BlitPart(ref, ref.srcX, ref.srcY, half, ref.height, 0, 0, half, H, 0.0, 1.0);
    BlitPart(ref, ref.srcX + S - (Wd - half), ref.srcY, Wd - half, ref.height, half, 0, Wd - half,
             H, 0.0, 1.0);
  }
  ApplyColorKey();
}

// Does nothing unless the picture's size equals the canvas's. Only fully transparent mask pixels
// count; partly transparent ones leave the canvas pixel as it is, and colour bytes are not
// changed.
void TextEntity::MaskByFrame(const ImageRef* ref) {
  if (!ref || !ref->image || !image_) return;
  const ImageData& img = *ref->image;
  if (img.width != GetCanvasWidth() || img.height != GetCanvasHeight()) return;
  // Palette pictures without an alpha channel carry no transparency to mask with.
  if (img.IsPaletteImage() && !img.HasAlpha()) return;
  ImageHolder source;
  source.SetRef(*ref);
  for (int y = 0; y < GetCanvasHeight(); ++y) {
    for (int x = 0; x < GetCanvasWidth(); ++x) {
      if (source.GetPixelAlpha(x, y) == 0) {
        image_->pixels[(static_cast<size_t>(y) * GetCanvasWidth() + x) * 4 + 3] = 0;
      }
    }
  }
  holder_.MarkChanged();
}

// Affects later drawing only. Lines and rectangles use this colour too, but not the opacity.
void TextEntity::SetTextColor(uint32_t color, double opacity) {
  font_.color = color;
  font_.opacity = static_cast<int32_t>(std::clamp(opacity, 0.0, 1.0) * 255.0);
}

void TextEntity::SetFont(int size, int weight, const char* face) {
  font_.size = size;
  font_.weight = weight;
  // Cut to the 31-byte field without leaving half a two-byte character.
  const size_t n = face ? strnlen(face, 31) : 0;
  size_t keep = 0;
  // A name of 16 two-byte characters is seen as 31 bytes; the loop stops at 30 because the next
  // step would need 32. A null face leaves the name empty.
  while (keep < n) {
    const size_t step = static_cast<unsigned char>(face[keep]) > 0x80 ? 2 : 1;
    if (keep + step > n) break;
    keep += step;
  }
  std::memset(font_.face, 0, sizeof font_.face);
  if (keep) std::memcpy(font_.face, face, keep);
}

// A negative value leaves that setting alone, so (-1, 4) changes only the row spacing.
void TextEntity::SetSpacing(int pitch, int rowSpace) {
  if (pitch >= 0) font_.pitch = pitch;
  if (rowSpace >= 0) font_.rowSpace = rowSpace;
}

void TextEntity::SetMargins(int left, int right) {
  font_.leftMargin = left;
  font_.rightMargin = right;
}

void TextEntity::SetFontState(const FontState* state) {
  if (!state) return;
  font_ = *state;
  // The caller's state may fill the whole field, so the end of the string is forced.
  font_.face[31] = 0;
}

FontState* TextEntity::GetFontState(FontState* out) const {
  *out = font_;
  return out;
}

// Locks the shared engine while it carries this entity's font, then puts the earlier state back so
// that the next user does not draw with it. The canvas is not refreshed here.
void TextEntity::DrawText(int x, int y, const char* text) {
  if (!fontEngine_ || !image_ || !text) return;
  fontEngine_->Lock();
  FontState saved;
  fontEngine_->GetState(saved);
  fontEngine_->SetState(font_);
  fontEngine_->DrawText(image_->pixels.get(), GetCanvasWidth(), GetCanvasHeight(), x, y, text);
  fontEngine_->SetState(saved);
  fontEngine_->Unlock();
  holder_.MarkChanged();
}

// Returns 0 for a null text or without a font engine, so callers sizing a canvas from it may get
// no height.
int TextEntity::MeasureText(const char* text, int width) {
  if (!fontEngine_ || !text) return 0;
  FontState saved;
  fontEngine_->GetState(saved);
  fontEngine_->SetState(font_);
  const int h = fontEngine_->MeasureText(width, text);
  fontEngine_->SetState(saved);
  return h;
}

void TextEntity::DrawTextCentred(int cx, int cy, const char* text) {
  if (!text) return;
  int width = 0;
  for (const char* p = text; *p; ++p) {
    if (static_cast<unsigned char>(*p) > 0x80) {
      // A two-byte character is as wide as the font size, a single byte half of it rounded up. At
      // size 15 without pitch "OK" is 16 wide, so centred on 100 it starts at 92.
      width += font_.size + 2 * font_.pitch;
      // A lead byte at the very end has no partner; stepping over it would skip the terminator.
      if (p[1] == 0) break;
      ++p;
    } else {
      width += (font_.size + 1) / 2 + font_.pitch;
    }
  }
  DrawText(cx - width / 2, cy - font_.size / 2, text);
}

void TextEntity::DrawWrappedText(const char* text, int y) {
  if (!text || !image_) return;
  const size_t len = std::strlen(text);
  const int size = font_.size;
  const int pitch = font_.pitch;
  const int rowSpace = font_.rowSpace;
  const int canvasW = GetCanvasWidth();
  const int canvasH = GetCanvasHeight();
  int maxX = canvasW - font_.rightMargin;
  // The caller passes the top of the first line while DrawTextCentred takes the middle: at size
  // 15, y 10 becomes 17 and is turned back into 10 there.
  y += size / 2;
  int x = font_.leftMargin;
  std::string line;
  size_t lastDouble = std::string::npos;  // where the line's last two-byte character starts
  size_t pos = 0;
  auto emit = [&](bool more) {
    if (line.empty()) return;
    // Text remains but the next line would not fit, so this one ends in dots. With size 15, no row
    // space and a canvas 60 high, a line at 40 gets them, while one at 30 does not, as the next
    // fits exactly at 45.
    if (more && y - size / 2 > canvasH - 2 * size - rowSpace && line.size() >= 3) {
      const size_t end = line.size();
      // Replacing three bytes here would cut a two-byte character in half, so only two are
      // replaced.
      if (lastDouble != std::string::npos && (end - lastDouble == 2 || end - lastDouble == 4)) {
        line.replace(end - 2, 2, "..");
      } else {
        line.replace(end - 3, 3, "...");
      }
    }
    DrawTextCentred(canvasW / 2, y, line.c_str());
  };
  // Each round adds one character or tag; a character that does not fit starts a new line.
  while (pos < len) {
    const bool twoByte = static_cast<unsigned char>(text[pos]) > 0x80 && pos + 1 < len;
    const size_t n = twoByte ? 2 : 1;
    // These widths must match those in DrawTextCentred, or lines would be broken at one width and
    // centred by another.
    x += twoByte ? size + 2 * pitch : (size + 1) / 2 + pitch;
    if (x <= maxX) {
      if (text[pos] == '<' && fontEngine_) {
        size_t close = 0;
        for (size_t k = pos + 1; k < len && k <= pos + 255; ++k) {
          if (text[k] == '>') {
            close = k;
            break;
          }
        }
        // Rejects an empty pair of brackets and a missing close, which leaves close at 0; the
        // bracket is then ordinary text.
        if (close > pos + 1) {
          FontState saved;
          fontEngine_->GetState(saved);
          // Parsing only tests whether this is a tag, so the engine's state is put back at once.
          // The tag is copied into the line and its width is taken off x again.
          const int ok = fontEngine_->ParseTag(text + pos + 1, static_cast<int>(close - pos - 1));
          fontEngine_->SetState(saved);
          if (ok) {
            x -= (size + 1) / 2 + pitch;
            line.append(text + pos, close - pos + 1);
            pos = close + 1;
            continue;
          }
        }
      }
      if (twoByte) lastDouble = line.size();
      line.append(text + pos, n);
      pos += n;
      continue;
    }
    // The character that did not fit is not consumed, so the next round tries it on the new line.
    // If it is too wide even for an empty line, nothing is drawn and y moves down until the bottom
    // check ends the loop.
    emit(true);
    line.clear();
    lastDouble = std::string::npos;
    x = font_.leftMargin;
    maxX = canvasW - font_.rightMargin;
    // Lines that do not move down would never reach the bottom.
    if (rowSpace + size <= 0) return;
    y += rowSpace + size;
    if (y - size / 2 > canvasH - size) return;
  }
  emit(false);
}

void TextEntity::DrawTextFitted(const char* text, int fixedSize, int hMargin, int vMargin) {
  if (!text || !fontEngine_ || !image_) return;
  std::string work = text;  // any length: the work copy grows as needed
  const TextPoint at = fontEngine_->FitTextToBox(GetCanvasWidth(), GetCanvasHeight(), work, font_,
                                                 hMargin, vMargin, fixedSize);
  // The fitted copy is drawn, not the caller's text. Nothing is cleared first; TextButton::Draw
  // does that itself.
  DrawText(at.x, at.y, work.c_str());
}

}  // namespace engine
