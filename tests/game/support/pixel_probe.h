// The pixel probe: what the window presented, against the picture the engine decoded from a
// skin pack. Only the picture's opaque pixels are compared (edges that blend with what lies
// below are left out), each channel within a tolerance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/image.h"
#include "engine/objects/object_module.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "platform/window.h"

namespace gametest {

struct PixelCompare {
  int compared = 0;
  int mismatched = 0;
  // The first pixel that differed, window coordinates, with both colours as 0xAARRGGBB.
  int firstX = -1;
  int firstY = -1;
  uint32_t want = 0;
  uint32_t got = 0;
  bool Same() const { return compared > 0 && mismatched == 0; }
  std::string Describe() const;
};

// The presented screen, read once. With the engine's object module, scene pictures are placed
// on it as the engine draws them (its view rectangle and the paint module's centre).
class PresentedScreen {
 public:
  explicit PresentedScreen(plat::Window& window, const engine::ObjectModule* objects = nullptr);
  // Pixels read elsewhere (0xAARRGGBB rows of the window's client area, such as the display's
  // own pixels under the window), placed as the engine draws with `objects`.
  PresentedScreen(std::vector<uint32_t> argb, int width, int height,
                  const engine::ObjectModule* objects = nullptr);
  bool ok() const { return width_ > 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // 0xAARRGGBB; 0 outside the screen.
  uint32_t At(int x, int y) const;

  // Frame `frame` of the picture `ref` names, placed with its top-left at (left, top), against
  // the screen; every `step`-th pixel in each direction is looked at.
  PixelCompare Compare(const engine::ImageRef& ref, int frame, int left, int top, int tolerance = 2,
                       int step = 1) const;
  // The same for a scene picture as it stands (its picture, frame and place).
  PixelCompare Compare(const engine::PictureEntity& picture, int tolerance = 2, int step = 1) const;
  // Where the engine draws the top-left pixel of an unturned picture of that place and size.
  void DrawnTopLeft(const engine::Entity& picture, int* left, int* top) const;

 private:
  std::vector<uint32_t> pixels_;
  engine::Rect view_{};
  int width_ = 0;
  int height_ = 0;
};

// Whether anything is drawn into a canvas inside the box (x0, y0)-(x1, y1): a pixel other than
// its bottom-right one, which the drawing leaves in the back colour. false without a canvas.
inline bool CanvasInked(const engine::TextEntity* canvas, int x0, int y0, int x1, int y1) {
  if (canvas == nullptr) return false;
  const uint32_t blank = canvas->GetPixelColor(canvas->GetCanvasWidth() - 1, canvas->GetCanvasHeight() - 1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (canvas->GetPixelColor(x, y) != blank) return true;
  return false;
}

}  // namespace gametest
