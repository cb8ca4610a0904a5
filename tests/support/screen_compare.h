// What a real window shows on the X screen against what the program presented to it: the
// window's part of an X screenshot (tests/support/x_screenshot.h) as 0xAARRGGBB rows, a count of
// the pixels where two such pictures differ, and PNG files of them for a person to look at.
#pragma once

#include <Magick++.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/x_screenshot.h"

namespace qdzvtest {

// The screenshot's pixels in the rectangle (left, top, width, height) as 0xFFRRGGBB rows; false
// when the rectangle does not lie wholly on the screen.
inline bool ScreenRegion(Screenshot& shot, int left, int top, int width, int height,
                         std::vector<uint32_t>* argb) {
  if (!shot.ok || width <= 0 || height <= 0 || left < 0 || top < 0 ||
      left + width > shot.Width() || top + height > shot.Height())
    return false;
  argb->assign(static_cast<size_t>(width) * height, 0);
  try {
    // BGRA bytes are 0xAARRGGBB words on a little-endian machine; the screen's alpha is opaque.
    shot.image.write(left, top, static_cast<unsigned>(width), static_cast<unsigned>(height), "BGRA",
                     Magick::CharPixel, argb->data());
  } catch (const Magick::Exception&) {
    return false;
  }
  for (uint32_t& p : *argb) p |= 0xFF000000u;
  return true;
}

// Where two pictures of the same size differ (colour only).
struct PictureDiff {
  int differing = 0;
  int firstX = -1;
  int firstY = -1;
  uint32_t a = 0;
  uint32_t b = 0;
  std::string Describe() const {
    char text[128];
    std::snprintf(text, sizeof text, "%d pixels differ; the first at (%d, %d): %06X against %06X",
                  differing, firstX, firstY, a & 0xFFFFFFu, b & 0xFFFFFFu);
    return text;
  }
};

inline PictureDiff Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                               int width) {
  PictureDiff d;
  if (a.size() != b.size() || width <= 0) {
    d.differing = -1;
    return d;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (((a[i] ^ b[i]) & 0xFFFFFFu) == 0) continue;
    if (d.differing++ == 0) {
      d.firstX = static_cast<int>(i % static_cast<size_t>(width));
      d.firstY = static_cast<int>(i / static_cast<size_t>(width));
      d.a = a[i];
      d.b = b[i];
    }
  }
  return d;
}

// Writes 0xAARRGGBB rows as a PNG file (its folder must exist); false when it cannot.
inline bool WritePng(const std::vector<uint32_t>& argb, int width, int height,
                     const std::string& path) {
  if (width <= 0 || height <= 0 || argb.size() != static_cast<size_t>(width) * height)
    return false;
  try {
    Magick::Image image(static_cast<unsigned>(width), static_cast<unsigned>(height), "BGRA",
                        Magick::CharPixel, argb.data());
    image.matte(false);  // the screen has no alpha of its own
    image.magick("PNG");
    image.write(path);
    return true;
  } catch (const Magick::Exception&) {
    return false;
  }
}

}  // namespace qdzvtest
