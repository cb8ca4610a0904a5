// Foreign picture bytes: the first byte picks the format, the rest is the file. Decoding must
// never crash, and a decoded picture must hold exactly the pixels its size says.
#include "platform/image_decode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto format = static_cast<plat::ImageFormat>(data[0] % 11);
  plat::DecodedImage img;
  if (!plat::DecodeImage(data + 1, size - 1, format, &img)) return 0;
  const size_t expected = static_cast<size_t>(img.width) * img.height * img.frameCount *
                          static_cast<size_t>(img.BytesPerPixel());
  if (img.width <= 0 || img.height <= 0 || img.frameCount <= 0 || img.pixels.size() != expected ||
      img.delays.size() != static_cast<size_t>(img.frameCount)) {
    std::abort();
  }
  if (img.palette) {
    const int n = img.PaletteCount();
    if (n < 1 || n > 256 || img.transparentIndex >= n) std::abort();
    for (size_t i = 0; i < img.pixels.size(); i += static_cast<size_t>(img.BytesPerPixel())) {
      if (img.pixels[i] >= n) std::abort();
    }
  }
  return 0;
}
