// The software blitter: copies a picture, or a part of it, into a 32-bit blue-green-red-alpha
// surface, with colour key, matte colour, opacity, inversion, nearest or smooth scaling and
// nearest or smooth rotation. All per-pixel arithmetic is integer fixed point; channel mixes
// shift by 8 rather than divide by 255, so edges match the engine's established look.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/image.h"

namespace engine {

// The scene-object style bits that the blitter reads. They live in their own namespace so that
// the scene objects' full style set can use the same names without a clash.
namespace blit {
inline constexpr uint32_t STYLE_RECT = 0x02;            // clip to the object's rectangle
inline constexpr uint32_t STYLE_INSIDE = 0x08;          // draw only over opaque destination
inline constexpr uint32_t STYLE_SMOOTH_ROTATE = 0x20;   // bilinear rotation
inline constexpr uint32_t STYLE_INVERT = 0x800;         // invert the destination under the picture
inline constexpr uint32_t STYLE_SMOOTH_SCALE = 0x4000;  // bilinear scaling
}  // namespace blit

// Destination: always addressed as 4 bytes per pixel (blue, green, red, alpha), rows of width.
struct BlitSurface {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPerPixel = 4;  // not read by the loops
  uint32_t color = kNoColor;  // not read by the loops
};

struct BlitRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  friend bool operator==(const BlitRect&, const BlitRect&) = default;
};

// Placement of one picture, built per draw record.
struct BlitParams {
  double angle = 0;  // degrees, counter-clockwise on screen
  int32_t centerX = 0;
  int32_t centerY = 0;
  int32_t worldX = 0;  // the object's position, for translating the clip rectangle
  int32_t worldY = 0;
  int32_t width = 0;  // size to draw, destination pixels
  int32_t height = 0;
  int32_t radius = 0;  // half diagonal; 0 means computed when needed (and stored back)
  uint32_t style = 0;
  BlitRect clip;  // scene coordinates, in force with STYLE_RECT
};

// Draws the part (srcX, srcY, srcW, srcH) of image; srcY already counts frame × frame height.
// opacity is 0 to 1; matteColor is 0xAABBGGRR, kNoColor for none. Parts reaching outside the
// picture are cut to it; a part that starts outside it draws nothing.
void BlitImage(const BlitSurface& surface, BlitParams& params, const ImageData& image, int srcX,
               int srcY, int srcW, int srcH, double opacity, uint32_t matteColor);

// The destination rectangle the placement covers (the 2R square for rotated pictures).
BlitRect ComputeDestRect(BlitParams& params);
// The clip rectangle in destination coordinates, cut to the surface.
BlitRect ComputeClipRect(const BlitSurface& surface, const BlitParams& params);

// A new dstW × dstH block of 32-bit pixels scaled nearest from the part of a 32-bit picture whose
// rows are stride pixels apart; a plain copy when the sizes are equal; null when dstW or dstH is
// 0 or less or the part is empty.
std::unique_ptr<uint8_t[]> ScaleImageNearest(const uint8_t* pixels, int stride, int srcX, int srcY,
                                             int srcW, int srcH, int dstW, int dstH);

// The write rule of smooth rotation: source pixel blended by its alpha times opacityByte.
void BlendPixel(uint8_t* dst, const uint8_t* src, uint32_t opacityByte);

}  // namespace engine
