// A screenshot of the whole X screen (the display in $DISPLAY) through GraphicsMagick's X
// reader, for tests that run the real window under Xvfb. Pixels read as 0xRRGGBB.
#pragma once

#include <Magick++.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qdzvtest {

struct Screenshot {
  Magick::Image image;
  bool ok = false;
  // GraphicsMagick must have been initialised (Magick::InitializeMagick) before.
  Screenshot() {
    try {
      image.read("X:root");
      ok = image.columns() > 0;
    } catch (const Magick::Exception& e) {
      ADD_FAILURE() << "screenshot: " << e.what();
    }
  }
  int Width() const { return ok ? static_cast<int>(image.columns()) : 0; }
  int Height() const { return ok ? static_cast<int>(image.rows()) : 0; }
  uint32_t At(int x, int y) {
    const Magick::Color c = image.pixelColor(x, y);
    const auto byte = [](Magick::Quantum q) { return static_cast<uint32_t>(q * 255u / MaxRGB); };
    return byte(c.redQuantum()) << 16 | byte(c.greenQuantum()) << 8 | byte(c.blueQuantum());
  }
  // Writes the screenshot as a picture file (the format from the name's ending); false when it
  // cannot be written.
  bool Write(const std::string& path) {
    if (!ok) return false;
    try {
      image.write(path);
      return true;
    } catch (const Magick::Exception&) {
      return false;
    }
  }
};

}  // namespace qdzvtest
