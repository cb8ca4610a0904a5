// Decoding of the picture formats the engine does not write itself (png, jpg, gif, bmp, ico, tga,
// tif, mng, pcx, wbmp, wmf) through GraphicsMagick. Every frame comes out at the size of the
// picture's canvas, rows top to bottom; palette pictures keep their palette and transparent
// index when every frame shares one palette, otherwise they come out as true colour.
//
// The decoder is bounded: sides, pixels per frame, frames and the whole decoded block have
// limits, checked before the frames are composed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum class ImageFormat { Gif, Bmp, Png, Jpeg, Icon, Tiff, Targa, Mng, Pcx, Wbmp, Wmf };

inline constexpr int kMaxImageSide = 16384;
inline constexpr uint32_t kMaxImageFrames = 1024;
inline constexpr uint64_t kMaxImageFramePixels = 64ull << 20;
inline constexpr uint64_t kMaxDecodedImageBytes = 256ull << 20;

struct DecodedImage {
  int width = 0;  // of one frame
  int height = 0;
  int frameCount = 0;
  bool palette = false;             // pixels are palette indexes
  bool alpha = false;               // pixels carry an alpha value that is not all opaque
  int transparentIndex = -1;        // palette pictures: the index that stands for "no pixel"
  std::vector<uint8_t> paletteRgb;  // red, green, blue per entry (at most 256 entries)
  // Frames one under another. True colour: blue, green, red, alpha per pixel (alpha 255 without
  // `alpha`). Palette: the index, followed by the pixel's alpha when `alpha` is set.
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> delays;  // per frame, hundredths of a second as stored (0: none given)

  int PaletteCount() const { return static_cast<int>(paletteRgb.size() / 3); }
  int BytesPerPixel() const { return palette ? (alpha ? 2 : 1) : 4; }
};

// Decodes size bytes in the given format. Icons give their first picture only. False, with the
// reason in *error, for data the library cannot read or that passes a limit.
bool DecodeImage(const uint8_t* data, size_t size, ImageFormat format, DecodedImage* out,
                 std::string* error = nullptr);

}  // namespace plat
