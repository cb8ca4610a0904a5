/*
 * Composes the window's picture in memory from a static background and a list of draw records.
 * RenderDrawList sets the origin and the disjoint dirty pieces, restores those pieces from the
 * background, then sends each record through RenderRecord to DrawHolder, which blits it piece by
 * piece. DrawHolder depends on that shared state and draws nothing while there are no pieces or no
 * buffer. Both buffers have the same size and layout, so one byte offset names the same pixel in
 * each.
 */
#include "engine/graphics/paint_back_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/draw_list.h"
#include "engine/core/game_core.h"
#include "engine/core/log.h"
#include "platform/window.h"

namespace engine {
namespace {

// A buffer with both sides at this limit takes 16384 * 16384 * 4 bytes, which is 1 GiB, and two
// are kept.
constexpr int32_t kMaxSide = 16384;

// Setting 18 tells the widgets that a paint back end is loaded.
constexpr int32_t kPaintLoadedSetting = 18;

}  // namespace

// Adds the rectangles one at a time, keeping of each only what no earlier piece covers; a
// duplicate or fully covered rectangle adds nothing.
std::vector<Rect> DisjointPieces(const std::vector<Rect>& rects) {
  std::vector<Rect> pieces;
  std::vector<Rect> work;
  std::vector<Rect> next;
  for (const Rect& r : rects) {
    if (r.IsEmpty()) continue;
    work.assign(1, r);
    // What is left of r after every earlier piece is cut out of it.
    for (const Rect& p : pieces) {
      next.clear();
      for (const Rect& w : work) {
        if (!Meets(w, p)) {
          next.push_back(w);
          continue;
        }
        // Up to four strips of w remain around p. Cutting (4, 4, 6, 6) out of (0, 0, 10, 10)
        // leaves full-width strips for rows 0 to 4 and 6 to 10, and side strips for rows 4 to 6:
        // 40 + 40 + 8 + 8 = 96 pixels, the original 100 less the 4 of p.
        if (w.top < p.top) next.push_back({w.left, w.top, w.right, p.top});
        if (p.bottom < w.bottom) next.push_back({w.left, p.bottom, w.right, w.bottom});
        // The side strips span only the rows w shares with p; taller ones would overlap the strips
        // above and below.
        const int32_t top = std::max(w.top, p.top);
        const int32_t bottom = std::min(w.bottom, p.bottom);
        if (w.left < p.left) next.push_back({w.left, top, p.left, bottom});
        if (p.right < w.right) next.push_back({p.right, top, w.right, bottom});
      }
      work.swap(next);
      if (work.empty()) break;
    }
    // Appended only after the loop over pieces has ended, since growing the vector would
    // invalidate its iterators.
    pieces.insert(pieces.end(), work.begin(), work.end());
  }
  return pieces;
}

GdiPaintModule::GdiPaintModule() = default;

GdiPaintModule::~GdiPaintModule() = default;

bool GdiPaintModule::Load() {
  // When the base load fails, setting 18 is left untouched, so widgets are not told of a back end
  // that did not load.
  if (!PaintModule::Load()) return false;
  RunLog("GDI PaintModule Load!");
  if (GetCore()) GetCore()->SetInt(kPaintLoadedSetting, 1);
  return true;
}

bool GdiPaintModule::Unload() {
  background_.clear();
  background_.shrink_to_fit();
  composition_.clear();
  composition_.shrink_to_fit();
  // With the size back at zero, a later Resize to the former size allocates again instead of
  // returning early as unchanged.
  width_ = height_ = 0;
  return PaintModule::Unload();
}

int32_t GdiPaintModule::OnMessage(uint32_t code, uintptr_t w, uintptr_t l) {
  if (code == kMsgPaintWindow) {
    Present();
    return 0;
  }
  return PaintModule::OnMessage(code, w, l);
}

void GdiPaintModule::Resize(int32_t w, int32_t h) {
  // A negative side becomes 0, which makes both buffers empty; the drawing and presenting methods
  // test for that.
  w = std::clamp(w, 0, kMaxSide);
  h = std::clamp(h, 0, kMaxSide);
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  // The cast comes first so that the product is computed in size_t rather than in 32 bits.
  const size_t bytes = static_cast<size_t>(w) * h * 4;
  background_.assign(bytes, 0);
  composition_.assign(bytes, 0);
}

// Expects r to lie inside the buffer, which the clamping in RenderDrawList ensures; nothing is
// checked here.
void GdiPaintModule::RestoreRows(const Rect& r) {
  const size_t rowBytes = static_cast<size_t>(r.Width()) * 4;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const size_t at = (static_cast<size_t>(y) * width_ + r.left) * 4;
    std::memcpy(composition_.data() + at, background_.data() + at, rowBytes);
  }
}

void GdiPaintModule::RenderDrawList(std::unique_ptr<DrawList> list) {
  if (!list) return;
  originX_ = list->centreX;
  originY_ = list->centreY;
  // Dirty rectangles clamped to the buffer.
  std::vector<Rect> rects;
  rects.reserve(list->rects.size());
  for (Rect r : list->rects) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, width_);
    r.bottom = std::min(r.bottom, height_);
    // A rectangle wholly outside ends up with left beyond right. With width 100, (120 to 150)
    // becomes 120 to 100, and this pulls left back to 100, giving zero width.
    r.left = std::min(r.left, r.right);
    r.top = std::min(r.top, r.bottom);
    if (!r.IsEmpty()) rects.push_back(r);
  }
  pieces_ = DisjointPieces(rects);
  // All pieces are restored before the first record is drawn, because one record can reach several
  // pieces and a later restore would erase it.
  for (const Rect& r : pieces_) RestoreRows(r);
  for (const DrawRecord* record = list->first; record; record = record->next) {
    RenderRecord(record, record->image);
  }
  if (window_ && !rects.empty()) {
    std::vector<plat::Rect> shown;
    shown.reserve(rects.size());
    // The clamped rectangles are passed on rather than the pieces; they cover the same pixels, and
    // overlap does not matter once blending is done.
    for (const Rect& r : rects) shown.push_back({r.left, r.top, r.right, r.bottom});
    window_->Present(composition_.data(), width_, height_, width_ * 4, shown.data(), shown.size());
  }
  // The list gives its records back to their pool as it goes.
}

void GdiPaintModule::RenderRecord(const DrawRecord* record, ImageHolder* holder) {
  if (!record || !holder) return;
  // A stale holder gets one refresh; if that yields 0, the record is left out of this pass.
  if (!IsHolderCurrent(*holder) && RefreshHolder(holder) == 0) return;
  if (holder->IsHidden()) return;
  DrawHolder(record, holder);
}

void GdiPaintModule::DrawHolder(const DrawRecord* record, ImageHolder* holder) {
  if (pieces_.empty() || composition_.empty()) return;
  BlitSurface surface;
  surface.pixels = composition_.data();
  surface.width = width_;
  surface.height = height_;
  surface.bytesPerPixel = colorDepth_ / 8;
  surface.color = kNoColor;
  ImageRef ref;
  holder->GetRef(&ref);
  const ImageData* picture = holder->GetImageData();
  if (!picture) return;
  const DrawState& s = record->state;
  BlitParams base;
  base.angle = s.angle;
  // Maps scene to buffer coordinates with the list's centre at mid-buffer: x 500, origin 400 and
  // width 800 give 100 + 400 = 500.
  base.centerX = static_cast<int32_t>((s.x - originX_) + width_ / 2);
  base.centerY = static_cast<int32_t>((s.y - originY_) + height_ / 2);
  base.worldX = static_cast<int32_t>(s.x);
  base.worldY = static_cast<int32_t>(s.y);
  base.width = static_cast<int32_t>(s.width);
  base.height = static_cast<int32_t>(s.height);
  // Half the diagonal, so a 30 by 40 picture gets sqrt(15 * 15 + 20 * 20) = 25.
  base.radius = (s.width <= 0 || s.height <= 0)
                    ? 0
                    : static_cast<int32_t>(std::sqrt((s.width * 0.5) * (s.width * 0.5) +
                                                     (s.height * 0.5) * (s.height * 0.5)));
  base.style = s.style;
  base.clip = {s.rect.left, s.rect.top, s.rect.right, s.rect.bottom};
  // Steps down to the current frame: srcY 5, frame 3 and height 32 give 101.
  const int srcY = ref.srcY + ref.frame * picture->height;

  // The record is drawn once per dirty piece it reaches, clipped to that piece (and to its own
  // clip rectangle), so nothing outside the dirty area changes.
  BlitParams probe = base;
  // ComputeDestRect may store a radius back into its argument, so it works on a copy and base
  // stays as built.
  const BlitRect dest = ComputeDestRect(probe);
  BlitRect own{0, 0, width_, height_};
  if (s.style & blit::STYLE_RECT) own = ComputeClipRect(surface, base);
  // Offset from scene to buffer coordinates, taken in 64 bits so that the subtraction cannot
  // overflow.
  const int64_t dx = static_cast<int64_t>(base.centerX) - base.worldX;
  const int64_t dy = static_cast<int64_t>(base.centerY) - base.worldY;
  for (const Rect& piece : pieces_) {
    BlitRect c{std::max({piece.left, dest.left, own.left}),
               std::max({piece.top, dest.top, own.top}),
               std::min({piece.right, dest.right, own.right}),
               std::min({piece.bottom, dest.bottom, own.bottom})};
    if (c.IsEmpty()) continue;
    BlitParams p = base;
    // Forces clipping even for records without the style; the record's own clip rectangle is not
    // lost, as c already includes it.
    p.style |= blit::STYLE_RECT;
    // The blitter expects the clip in scene coordinates, so the offset is taken off again: with dx
    // 40, a buffer left of 120 becomes 80.
    p.clip = {static_cast<int32_t>(c.left - dx), static_cast<int32_t>(c.top - dy),
              static_cast<int32_t>(c.right - dx), static_cast<int32_t>(c.bottom - dy)};
    BlitImage(surface, p, *picture, ref.srcX, srcY, ref.width, ref.height, s.opacity,
              ref.matteColor);
  }
}

void GdiPaintModule::DrawImageRect(const ImageRef& ref, int32_t x, int32_t y, int32_t w, int32_t h,
                                   double angle) {
  // Paints the background only; the picture reaches the composition when a later pass restores a
  // dirty rectangle over it.
  if (!ref.image || background_.empty()) return;
  BlitSurface surface;
  surface.pixels = background_.data();
  surface.width = width_;
  surface.height = height_;
  surface.bytesPerPixel = colorDepth_ / 8;
  BlitParams p;
  p.angle = angle;
  p.centerX = x + w / 2;
  p.centerY = y + h / 2;
  p.width = w;
  p.height = h;
  p.style = 0;
  BlitImage(surface, p, *ref.image, ref.srcX, ref.srcY + ref.frame * ref.image->height, ref.width,
            ref.height, 1.0, ref.matteColor);
}

void GdiPaintModule::Clear(uint32_t colour) {
  // The colour carries blue in its third byte, so 0x102030 is written as 10 20 30 FF (hex), fully
  // opaque.
  const uint8_t px[4] = {static_cast<uint8_t>((colour >> 16) & 255),
                         static_cast<uint8_t>((colour >> 8) & 255),
                         static_cast<uint8_t>(colour & 255), 255};
  for (size_t i = 0; i + 4 <= background_.size(); i += 4) std::memcpy(&background_[i], px, 4);
}

BlitSurface* GdiPaintModule::GetSurface(BlitSurface* out) {
  // Hands out the background, not the composition; the pointer holds only until Resize or Unload
  // replaces or releases the buffer.
  out->pixels = background_.empty() ? nullptr : background_.data();
  out->width = width_;
  out->height = height_;
  out->bytesPerPixel = colorDepth_;
  out->color = kNoColor;
  return out;
}

void GdiPaintModule::CopyImage(const ImageData* src, ImageData* dst) {
  CopyImageData(src, dst, true);
}

void GdiPaintModule::FreeImage(ImageData* image) {
  FreeImageData(image);
}

void GdiPaintModule::Present() {
  if (!window_ || composition_.empty()) return;
  const plat::Rect all{0, 0, width_, height_};
  window_->Present(composition_.data(), width_, height_, width_ * 4, &all, 1);
}

}  // namespace engine
