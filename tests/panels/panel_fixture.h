// The headless engine window of the widget tests, with skin pictures registered under their
// names as the packs would give them, and typed text injected into the window.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/graphics/pps_image.h"
#include "engine/resources/resource_module.h"
#include "tests/engine/gfx_fixtures.h"
#include "tests/engine/widget_button_fixture.h"

namespace paneltest {

using namespace engine;
using widgettest::Panel;

// A w x h opaque picture (no alpha channel) whose pixel (x, y) has the COLORREF colour(x, y).
template <typename F>
ImageData Picture(int w, int h, F colour) {
  ImageData img = gfxtest::TrueColor(w, h, {});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = colour(x, y);  // 0x00BBGGRR
      const uint32_t argb = 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
      gfxtest::PutArgb(img.pixels.get() + (y * w + x) * 4, argb);
    }
  return img;
}

class PanelScene : public widgettest::WidgetScene {
 protected:
  // Registers the picture as the skin image `name` (a .pps resource).
  void AddImage(const char* name, const ImageData& image) {
    auto* resources = static_cast<ResourceModule*>(host_.GetCore()->FindModule(kResourceModuleId));
    ASSERT_NE(resources, nullptr);
    const std::vector<uint8_t> pps = WritePps(image);
    auto data = std::make_unique<uint8_t[]>(pps.size() + 1);
    std::memcpy(data.get(), pps.data(), pps.size());
    ResKey key;
    const std::string file = std::string(name) + ".pps";
    resources->AddData(&key, file.c_str(), std::move(data), static_cast<uint32_t>(pps.size()));
  }
  // Typed text, as GBK, to whatever holds the focus.
  void Type(std::string_view gbk) {
    plat::headless::InjectText(Win(), gbk);
    Pump(20);
  }
};

}  // namespace paneltest
