// The screenshot writer: the pixels of our own window, as last presented, saved as a baseline
// JPEG through libjpeg. The capture is described as a bottom-up bitmap of 32 or 16 bits a
// pixel (rows padded to whole 4-byte words), which the conversions turn into RGB triples.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {
class Window;
}

// A captured bitmap: height rows of bytesPerRow bytes each, the bottom row first.
struct ScreenBits {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t bytesPerRow = 0;
  std::vector<uint8_t> pixels;
};

// 32 bits a pixel: blue, green, red and an unused byte. The output keeps the row order and
// holds width x height red, green, blue triples. Empty when the bitmap is smaller than its
// description says.
std::vector<uint8_t> Rgb32ToRgb(const ScreenBits& bits);
// 16 bits a pixel, 5-5-5 (red in bits 10 to 14): each 5-bit value v becomes 0 for 0, 255 for
// 31 and 8 x (v + 1) between.
std::vector<uint8_t> Rgb16ToRgb(const ScreenBits& bits);

// Writes width x height RGB triples (bottom row first) as a JPEG file of the given quality,
// the top row first. 1 when the file was written; 0 without pixels, when the file cannot be
// made (after the message box "JpegFile :\nCan't open <path>\n") or when libjpeg fails (no
// partial file is left).
int RGBToJpegFile(const char* path, const uint8_t* rgb, int32_t width, int32_t height,
                  int32_t quality);

// Converts a bitmap of 32 or 16 bits a pixel and writes it; 0 for any other depth (no file).
int WriteScreenBitsToJpeg(const char* path, const ScreenBits& bits, int32_t quality);

// Our window's presented frame as a bottom-up 32-bit bitmap; false without pixels.
bool CaptureWindowBits(plat::Window& window, ScreenBits* out);

// Captures the main window (engine::GetMainWindow) and writes it. 1 when the file was written.
int CaptureDesktopToJpeg(const char* path, int32_t quality);
