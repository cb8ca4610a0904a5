// A small running engine for the chat widgets: a headless window with the object, paint and
// input modules on a manual clock, pictures made by the test (one colour per column where a
// test reads slices), resources in memory, and a stand-in "SubSystem" that keeps the events
// it is sent.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/res_key.h"
#include "engine/objects/control_base.h"
#include "framework/frame_commands.h"
#include "tests/engine/rich_box_fixture.h"

namespace chattest {

using namespace engine;

// Keeps every event with the text its wparam points at.
class RecordingBar : public LayoutObject {
 public:
  int HandleEvent(const EngineEvent* ev) override {
    codes.push_back(ev->code);
    texts.emplace_back(ev->wparam ? reinterpret_cast<const char*>(ev->wparam) : "");
    return 1;
  }
  std::vector<uint32_t> codes;
  std::vector<std::string> texts;
};

class ChatEngine : public richtest::Engine {
 protected:
  // A picture whose column x has colours[x % colours.size()], every row alike.
  void AddColumns(const char* name, int w, int h, const std::vector<uint32_t>& colours) {
    ImageData img = gfxtest::TrueColor(w, h, {}, kImageAlpha, 1);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x)
        gfxtest::PutArgb(&img.pixels[(y * w + x) * 4], colours[x % colours.size()]);
    }
    ImageRef ref;
    ref.image = &img;
    ref.width = w;
    ref.height = h;
    ASSERT_TRUE(paint_->AddImageCopy(ref, name));
  }
  void AddText(const char* name, const std::string& bytes) {
    auto data = std::make_unique<uint8_t[]>(bytes.size() + 1);
    std::memcpy(data.get(), bytes.data(), bytes.size());
    data[bytes.size()] = 0;
    ResKey key;
    resources_->AddData(&key, name, std::move(data), static_cast<uint32_t>(bytes.size()));
  }
  // The side bar's stand-in, its layout rectangle given.
  RecordingBar* AddBar(Rect r) {
    auto* bar = objects_->Add(std::make_unique<RecordingBar>());
    bar->SetName(kSubSystemName);
    bar->SetLayoutRect(&r);
    return bar;
  }
  // A canvas pixel as 0xRRGGBB.
  static uint32_t Rgb(uint32_t pixel) { return pixel & 0xFFFFFF; }
};

}  // namespace chattest
