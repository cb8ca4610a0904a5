// GdiPaintModule: the back end of PaintModule that GameCore loads as module 1003. It keeps two
// 32-bit buffers of the window's size: the background (the static layer that Clear and
// DrawImageRect paint) and the composition (where each render pass restores its dirty
// rectangles from the background and blits the draw records). Each render pass draws only
// inside its dirty rectangles, so outside them the composition still holds what the window
// shows: it is the output itself, and only the dirty rectangles are presented to the platform
// window. A paint request presents the whole output.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/rect.h"
#include "engine/graphics/paint_module.h"

namespace plat {
class Window;
}

namespace engine {

class GdiPaintModule : public PaintModule {
 public:
  GdiPaintModule();
  ~GdiPaintModule() override;

  // PaintModule's Load, then the load line in the run log and setting 18 = 1.
  bool Load() override;
  bool Unload() override;
  // 1034: Present; the other codes go to PaintModule.
  int32_t OnMessage(uint32_t code, uintptr_t w, uintptr_t l) override;

  // New zero-filled buffers of w × h; the same size keeps the buffers and their contents.
  void Resize(int32_t w, int32_t h) override;
  void RenderDrawList(std::unique_ptr<DrawList> list) override;
  void RenderRecord(const DrawRecord* record, ImageHolder* holder) override;
  bool LoadImage(const ResKey& key) override { return LoadFromResources(key); }
  void DrawImageRect(const ImageRef& ref, int32_t x, int32_t y, int32_t w, int32_t h,
                     double angle) override;
  void Clear(uint32_t colour) override;
  BlitSurface* GetSurface(BlitSurface* out) override;
  void CopyImage(const ImageData* src, ImageData* dst) override;
  void FreeImage(ImageData* image) override;

  virtual void DrawHolder(const DrawRecord* record, ImageHolder* holder);
  // Shows the whole output buffer in the window.
  virtual void Present();

  // The window the output goes to (the host window sets it; none: nothing is shown).
  void SetOutputWindow(plat::Window* window) { window_ = window; }

  // The buffers, width × height pixels of blue, green, red, alpha each (tests read them).
  const uint8_t* Background() const { return background_.data(); }
  const uint8_t* Composition() const { return composition_.data(); }
  const uint8_t* Output() const { return composition_.data(); }
  // The rectangles the last pass drew in: the dirty rectangles clamped to the buffer and cut
  // into pieces that do not overlap, so that no pixel is blended twice.
  const std::vector<Rect>& LastPieces() const { return pieces_; }

 private:
  void RestoreRows(const Rect& r);

  std::vector<uint8_t> background_;
  std::vector<uint8_t> composition_;
  std::vector<Rect> pieces_;
  plat::Window* window_ = nullptr;
};

// Cuts rectangles into pieces that cover the same pixels without overlapping.
std::vector<Rect> DisjointPieces(const std::vector<Rect>& rects);

}  // namespace engine
