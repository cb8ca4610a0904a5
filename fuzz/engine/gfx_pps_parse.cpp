// Feeds arbitrary bytes to the .pps reader; a picture it accepts is drawn into a small surface
// and encoded again, so that every record the reader hands out is safe for its users.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/blitter.h"
#include "engine/graphics/pps_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::ImageData img;
  std::string error;
  if (engine::PpsImage::Parse(data, size, &img, &error) == 0) return 0;
  std::vector<uint8_t> surface(32 * 32 * 4, 0x80);
  engine::BlitSurface s{surface.data(), 32, 32};
  const double angles[] = {0, 90, 33};
  for (double angle : angles) {
    engine::BlitParams p;
    p.angle = angle;
    p.centerX = 16;
    p.centerY = 16;
    p.width = img.width;
    p.height = img.height * 2;
    p.style =
        engine::blit::STYLE_SMOOTH_SCALE | (angle == 33 ? engine::blit::STYLE_SMOOTH_ROTATE : 0);
    engine::BlitImage(s, p, img, 0, 0, img.width, img.height * img.frameCount, 0.5,
                      engine::kNoColor);
  }
  std::vector<uint8_t> again = engine::WritePps(img);
  (void)again;
  return 0;
}
