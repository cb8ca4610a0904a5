// A picture as the generator builds it: frames of one size stacked vertically, pixels in
// blue, green, red, alpha order with straight (not premultiplied) alpha.
#pragma once

#include <cstdint>
#include <vector>

namespace skin {

struct Picture {
  int width = 0;   // of one frame
  int height = 0;  // of one frame
  int frames = 0;
  std::vector<uint8_t> bgra;     // width * height * 4 * frames bytes
  std::vector<uint32_t> delays;  // display time per frame in ms; empty for still pictures

  size_t FrameBytes() const { return static_cast<size_t>(width) * height * 4; }
  const uint8_t* Frame(int i) const { return bgra.data() + FrameBytes() * i; }
  const uint8_t* Pixel(int frame, int x, int y) const {
    return Frame(frame) + (static_cast<size_t>(y) * width + x) * 4;
  }
};

}  // namespace skin
