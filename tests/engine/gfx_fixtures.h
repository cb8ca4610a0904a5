// Small pictures for the image, codec and blitter tests, built in memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/graphics/image.h"

namespace gfxtest {

// Pixel values as 0xAARRGGBB words, stored blue, green, red, alpha.
inline void PutArgb(uint8_t* p, uint32_t argb) {
  p[0] = argb & 255;
  p[1] = (argb >> 8) & 255;
  p[2] = (argb >> 16) & 255;
  p[3] = argb >> 24;
}
inline uint32_t GetArgb(const uint8_t* p) {
  return static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

// A true-colour picture of frames lying one under the other; pixels given row by row, frame
// after frame.
inline engine::ImageData TrueColor(int w, int h, std::initializer_list<uint32_t> argb,
                                   uint32_t flags = 0, int frames = 1) {
  engine::ImageData img;
  img.width = static_cast<uint16_t>(w);
  img.height = static_cast<uint16_t>(h);
  img.frameCount = static_cast<uint16_t>(frames);
  img.flags = flags;
  img.byteSize = static_cast<uint32_t>(w * h * frames * 4);
  img.pixels = std::make_unique<uint8_t[]>(img.byteSize);
  size_t i = 0;
  for (uint32_t v : argb) {
    if (i * 4 >= img.byteSize) break;
    PutArgb(img.pixels.get() + i * 4, v);
    ++i;
  }
  return img;
}

// A palette picture: indexes (and alphas with kImageAlpha) per pixel, palette as 0xRRGGBB.
inline engine::ImageData Palette(int w, int h, std::initializer_list<uint8_t> indexes,
                                 std::initializer_list<uint32_t> rgb, uint32_t flags = 0,
                                 std::initializer_list<uint8_t> alphas = {}, int frames = 1) {
  engine::ImageData img;
  img.width = static_cast<uint16_t>(w);
  img.height = static_cast<uint16_t>(h);
  img.frameCount = static_cast<uint16_t>(frames);
  img.flags = flags | engine::kImagePalette;
  img.colorKey = engine::kNoColorIndex;
  const int bpp = (flags & engine::kImageAlpha) ? 2 : 1;
  img.byteSize = static_cast<uint32_t>(w * h * frames * bpp);
  img.pixels = std::make_unique<uint8_t[]>(img.byteSize);
  size_t i = 0;
  for (uint8_t v : indexes) {
    if (i * bpp >= img.byteSize) break;
    img.pixels[i * bpp] = v;
    ++i;
  }
  i = 0;
  for (uint8_t a : alphas) {
    if (bpp != 2 || i * 2 + 1 >= img.byteSize) break;
    img.pixels[i * 2 + 1] = a;
    ++i;
  }
  img.paletteCount = static_cast<uint16_t>(rgb.size());
  img.palette = std::make_unique<uint8_t[]>(std::max<size_t>(rgb.size() * 3, 1));
  i = 0;
  for (uint32_t c : rgb) {
    img.palette[i * 3] = (c >> 16) & 255;  // red
    img.palette[i * 3 + 1] = (c >> 8) & 255;
    img.palette[i * 3 + 2] = c & 255;
    ++i;
  }
  return img;
}

// A reference to the whole of a picture the test owns, at its own size.
inline engine::ImageRef WholeRef(engine::ImageData* img) {
  engine::ImageRef r;
  r.image = img;
  r.width = img->width;
  r.height = img->height;
  return r;
}
// The same, marked as a picture the cache does not own.
inline engine::ImageRef PrivateRef(engine::ImageData* img) {
  engine::ImageRef r = WholeRef(img);
  r.serial = engine::kSerialPrivate;
  return r;
}

// A destination buffer filled with one value.
struct Canvas {
  int w, h;
  std::vector<uint8_t> px;
  Canvas(int width, int height, uint32_t argb = 0) : w(width), h(height), px(width * height * 4) {
    for (int i = 0; i < w * h; ++i) PutArgb(&px[i * 4], argb);
  }
  uint32_t At(int x, int y) const { return GetArgb(&px[(y * w + x) * 4]); }
  int CountNot(uint32_t argb) const {
    int n = 0;
    for (int i = 0; i < w * h; ++i) n += GetArgb(&px[i * 4]) != argb;
    return n;
  }
};

}  // namespace gfxtest
