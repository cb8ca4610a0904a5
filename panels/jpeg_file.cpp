/*
 * Turns a captured bitmap into tightly packed RGB triples and compresses them with libjpeg.
 * CaptureDesktopToJpeg copies the window's pixels into a ScreenBits, WriteScreenBitsToJpeg picks
 * the conversion by colour depth, and RGBToJpegFile owns the output file from opening to closing.
 * Rows travel bottom first through all of these steps and are turned over once, inside Compress. A
 * failure in a conversion shows up as an empty vector, and one inside libjpeg as a jump back into
 * Compress.
 */
#include "panels/jpeg_file.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "engine/core/window_helpers.h"
#include "framework/game_app.h"
#include "platform/fs.h"
#include "platform/window.h"

namespace {

// libjpeg's own error exit ends the program; this one jumps back to the writer, which then
// cleans up and fails.
struct JpegErrorManager {
  // Must stay the first member: libjpeg only knows the address of pub, and the error exit casts
  // that address back to the whole struct to reach jump.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) {
  auto* mgr = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  std::longjmp(mgr->jump, 1);
}

void JpegSilentMessage(j_common_ptr) {}

// The libjpeg part alone, so that nothing with a destructor lives across the jump.
bool Compress(FILE* file, const uint8_t* rgb, int32_t width, int32_t height, int32_t quality) {
  jpeg_compress_struct cinfo;
  JpegErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  err.pub.output_message = JpegSilentMessage;
  // Returns 0 when first called and 1 when JpegErrorExit jumps here. It is set before the first
  // libjpeg call that can fail, since a jump through an unset buffer is undefined.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set before. They also choose a quality of
  // their own, so jpeg_set_quality has to follow.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const JDIMENSION rowBytes = static_cast<JDIMENSION>(width) * 3;
  // The rows come from libjpeg's image pool, which is released with the compressor, so neither the
  // normal way out nor the error path frees them separately.
  JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                               JPOOL_IMAGE, rowBytes,
                                               static_cast<JDIMENSION>(height));
  // The buffer's first row is the picture's bottom row.
  for (int32_t r = 0; r < height; ++r)
    std::memcpy(rows[height - 1 - r], rgb + static_cast<size_t>(r) * rowBytes, rowBytes);
  // The whole picture goes in one call; the stdio destination never suspends, so no loop over the
  // returned row count is needed.
  jpeg_write_scanlines(&cinfo, rows, static_cast<JDIMENSION>(height));
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

bool Fits(const ScreenBits& bits, int32_t bytesPerPixel) {
  // Padding may make a row longer than its pixels but never shorter. Both conversions rely on this
  // check before they index into pixels.
  if (bits.width <= 0 || bits.height <= 0 || bits.bytesPerRow < bits.width * bytesPerPixel)
    return false;
  return bits.pixels.size() >= static_cast<size_t>(bits.bytesPerRow) * bits.height;
}

// The 5-bit to 8-bit table of the 16-bit conversion.
uint8_t Expand5(uint32_t v) {
  if (v == 0) return 0;
  if (v == 31) return 255;
  // For example 1 becomes 16, 16 becomes 136 and 30 becomes 248.
  return static_cast<uint8_t>(8 * (v + 1));
}

}  // namespace

std::vector<uint8_t> Rgb32ToRgb(const ScreenBits& bits) {
  if (!Fits(bits, 4)) return {};
  std::vector<uint8_t> out(static_cast<size_t>(bits.width) * bits.height * 3);
  uint8_t* o = out.data();
  for (int32_t r = 0; r < bits.height; ++r) {
    // Each row starts from bytesPerRow, so padding at the end of a row is skipped and never
    // reaches the output.
    const uint8_t* p = bits.pixels.data() + static_cast<size_t>(r) * bits.bytesPerRow;
    for (int32_t x = 0; x < bits.width; ++x, p += 4) {
      *o++ = p[2];
      *o++ = p[1];
      *o++ = p[0];
    }
  }
  return out;
}

std::vector<uint8_t> Rgb16ToRgb(const ScreenBits& bits) {
  if (!Fits(bits, 2)) return {};
  std::vector<uint8_t> out(static_cast<size_t>(bits.width) * bits.height * 3);
  uint8_t* o = out.data();
  for (int32_t r = 0; r < bits.height; ++r) {
    const uint8_t* p = bits.pixels.data() + static_cast<size_t>(r) * bits.bytesPerRow;
    for (int32_t x = 0; x < bits.width; ++x, p += 2) {
      const uint32_t v = p[0] | static_cast<uint32_t>(p[1]) << 8;
      *o++ = Expand5(v >> 10 & 31);
      *o++ = Expand5(v >> 5 & 31);
      *o++ = Expand5(v & 31);
    }
  }
  return out;
}

int RGBToJpegFile(const char* path, const uint8_t* rgb, int32_t width, int32_t height,
                  int32_t quality) {
  if (!rgb || !path || width <= 0 || height <= 0) return 0;
  const std::string linuxPath = plat::ToLinuxPath(path);
  FILE* file = linuxPath.empty() ? nullptr : std::fopen(linuxPath.c_str(), "wb");
  if (!file) {
    const std::string text = std::string("JpegFile :\nCan't open ") + path + "\n";
    if (GameApp* app = GetApp()) app->ShowMessageBox(text.c_str(), nullptr, nullptr, 0, 0, "");
    return 0;
  }
  const bool ok = Compress(file, rgb, width, height, quality);
  // Closing flushes the last buffered bytes, so a full disk may show only here; that counts as a
  // failure too.
  const bool closed = std::fclose(file) == 0;
  if (!ok || !closed) {
    std::remove(linuxPath.c_str());
    return 0;
  }
  return 1;
}

int WriteScreenBitsToJpeg(const char* path, const ScreenBits& bits, int32_t quality) {
  std::vector<uint8_t> rgb;
  if (bits.bitsPerPixel == 32) {
    rgb = Rgb32ToRgb(bits);
  } else if (bits.bitsPerPixel == 16) {
    rgb = Rgb16ToRgb(bits);
  } else {
    return 0;
  }
  // An empty result means that the size check refused the bitmap, so no file is created.
  if (rgb.empty()) return 0;
  return RGBToJpegFile(path, rgb.data(), bits.width, bits.height, quality);
}

bool CaptureWindowBits(plat::Window& window, ScreenBits* out) {
  std::vector<uint32_t> argb;
  int w = 0, h = 0;
  if (!window.ReadPresented(argb, w, h) || w <= 0 || h <= 0 ||
      argb.size() < static_cast<size_t>(w) * h)
    return false;
  out->width = w;
  out->height = h;
  out->bitsPerPixel = 32;
  out->bytesPerRow = w * 4;
  out->pixels.resize(static_cast<size_t>(w) * h * 4);
  for (int r = 0; r < h; ++r) {
    // Bottom-up: the first row kept is the window's bottom row.
    const uint32_t* src = argb.data() + static_cast<size_t>(h - 1 - r) * w;
    // The lowest byte goes first, so 0xAARRGGBB is stored as blue, green, red, alpha, the order
    // Rgb32ToRgb reads. Rows of four-byte pixels need no padding.
    uint8_t* dst = out->pixels.data() + static_cast<size_t>(r) * out->bytesPerRow;
    for (int x = 0; x < w; ++x) {
      const uint32_t p = src[x];
      *dst++ = static_cast<uint8_t>(p);
      *dst++ = static_cast<uint8_t>(p >> 8);
      *dst++ = static_cast<uint8_t>(p >> 16);
      *dst++ = static_cast<uint8_t>(p >> 24);
    }
  }
  return true;
}

int CaptureDesktopToJpeg(const char* path, int32_t quality) {
  plat::Window* window = engine::GetMainWindow();
  ScreenBits bits;
  if (!window || !CaptureWindowBits(*window, &bits)) return 0;
  return WriteScreenBitsToJpeg(path, bits, quality);
}
