// The root frame on the headless back end: a test application in scratch folders, a work area
// of the test's choosing, a host window fitted to it with the frame as its root, and a skin pack
// of solid pictures made by the .pps encoder and the pack writer (each picture one colour, so the pixels say which
// picture landed where). A recording frame keeps the operations its event table reached.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/window_helpers.h"
#include "engine/graphics/pps_image.h"
#include "engine/host/host_window.h"
#include "engine/resources/pack.h"
#include "engine/objects/object_module.h"
#include "engine/resources/resource_module.h"
#include "panels/game_frame.h"
#include "panels/splitter_bar.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "tests/framework/test_app.h"

namespace frametest {

using engine::EngineEvent;
using engine::Rect;
namespace headless = plat::headless;

// A picture for the skin: w x h pixels per frame, frame f in colour argb + f.
struct SkinPicture {
  const char* name;
  int w;
  int h;
  uint32_t argb;
  int frames = 1;
};

inline std::vector<uint8_t> SolidPps(const SkinPicture& p) {
  engine::ImageData img;
  img.width = static_cast<uint16_t>(p.w);
  img.height = static_cast<uint16_t>(p.h);
  img.frameCount = static_cast<uint16_t>(p.frames);
  img.frameColumns = 1;
  img.flags = 0;  // opaque: the pixels come out exactly as given
  img.byteSize = static_cast<uint32_t>(p.w * p.h * p.frames * 4);
  img.pixels = std::make_unique<uint8_t[]>(img.byteSize);
  for (int f = 0; f < p.frames; ++f) {
    const uint32_t argb = p.argb + static_cast<uint32_t>(f);
    for (int i = 0; i < p.w * p.h; ++i) {
      uint8_t* px = &img.pixels[(static_cast<size_t>(f) * p.w * p.h + i) * 4];
      px[0] = argb & 0xFF;
      px[1] = (argb >> 8) & 0xFF;
      px[2] = (argb >> 16) & 0xFF;
      px[3] = (argb >> 24) & 0xFF;
    }
  }
  return engine::WritePps(img);
}

// Whether two 0xAARRGGBB colours differ by at most 2 in each channel.
inline bool NearColour(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int da = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (da > 2 || da < -2) return false;
  }
  return true;
}

// A game view or side-bar stand-in that keeps the events handed to it.
class RecordingChild : public engine::LayoutObject {
 public:
  int HandleEvent(const EngineEvent* ev) override {
    seen.push_back(*ev);
    if (ev->wparam != 0 && ev->code == kCmdLookerLeave) {
      const auto* r = reinterpret_cast<const nbx::hall::UserRecord*>(ev->wparam);
      userIdSeen = r->UserId();
    }
    return LayoutObject::HandleEvent(ev);
  }
  void OnStartupDone() override { startups++; }
  std::vector<EngineEvent> seen;
  int32_t userIdSeen = 0;
  int startups = 0;
};

// A frame whose outward calls (links, server entry) are kept instead of made.
class RecordingFrame : public CGameFrame {
 public:
  void SendUrlToHall(const std::string& url, int kind) override {
    calls.push_back("hall " + std::to_string(kind) + " " + url);
  }
  void OpenUrlHere(const std::string& url) override { calls.push_back("open " + url); }
  void EnterServer() override { calls.push_back("enter"); }
  std::vector<std::string> calls;
};

// The skin of most tests: frame parts, buttons and the splitter in colours of their own.
inline std::vector<SkinPicture> FullSkin() {
  return {
      {"Frame_Top", 16, 30, 0xFF102030},    {"Frame_Bottom", 16, 5, 0xFF203040},
      {"Frame_Left", 4, 16, 0xFF304050},    {"Frame_Right", 5, 16, 0xFF405060},
      {"TablePatten", 32, 32, 0xFF0000C0},  {"TableHalo", 8, 8, 0xFF00C000},
      {"TableCornerRB", 10, 12, 0xFFC00000}, {"btnFrameClose", 20, 16, 0xFF111111, 4},
      {"btnFrameFit", 18, 16, 0xFF222222, 4}, {"btnFrameMin", 16, 16, 0xFF333333, 4},
      {"btnHelp2", 14, 16, 0xFF444444, 4},  {"btnSet2", 12, 16, 0xFF555555, 4},
      {"btnShop2", 10, 16, 0xFF666666, 4},  {"btnFrameMax", 18, 16, 0xFF777777, 4},
      {"左右分隔条_bg", 6, 20, 0xFF808000},  {"箭头右", 6, 40, 0xFF008080, 2},
      {"箭头左", 6, 40, 0xFF800080, 2},
  };
}

template <typename Frame = RecordingFrame, typename App = fwtest::TestApp>
class FrameScene {
 public:
  // The window starts fitted to a work area of w x h at (0, 0).
  void Start(int w, int h, const std::vector<SkinPicture>& skin, bool match = false,
             const std::vector<std::string>& packFiles = {}) {
    headless::Enable();
    headless::SetWorkArea({0, 0, w, h});
    app.SetMatchClient(match ? 1 : 0);
    ASSERT_TRUE(host.Create("frame", {0, 0, w, h}));
    engine::SetMainWindow(host.GetWindow());
    // The skin is one pack, written by the pack writer and read from memory.
    engine::PackWriter pack;
    for (const SkinPicture& p : skin) {
      ASSERT_TRUE(pack.AddFile(std::string(p.name) + ".pps", SolidPps(p))) << p.name;
    }
    auto resources = std::make_unique<engine::ResourceModule>();
    if (!skin.empty()) {
      const std::vector<uint8_t> bytes = pack.Build();
      ASSERT_EQ(resources->AddPackMemory(bytes.data(), bytes.size()), skin.size());
    }
    for (const std::string& file : packFiles) {
      ASSERT_GT(resources->AddPackFile(file.c_str()), 0u) << file;
    }
    auto root = std::make_unique<Frame>();
    frame = root.get();
    host.InitEngine(std::move(root), std::move(resources));
    ASSERT_EQ(host.GetRootObject(), frame);
    Pump(20);
  }
  // Adopts a view and side bars, as the card game's frame does while it builds its children.
  void AddChildren() {
    view = new RecordingChild();
    frame->SetMainGame(view);
    bars = new RecordingChild();
    frame->SetSubSystem(bars);
  }
  // What the frame window does on every size change.
  void Relayout() {
    Pump(20);
    const Rect r{0, 0, host.GetClientWidth(), host.GetClientHeight()};
    frame->SetLayoutRect(&r);
    Pump(20);
  }
  FrameScene() = default;
  FrameScene(const FrameScene&) = delete;
  FrameScene& operator=(const FrameScene&) = delete;
  ~FrameScene() { Stop(); }
  void Stop() {
    if (host.GetWindow() == nullptr) return;
    engine::SetMainWindow(nullptr);
    host.Destroy();
    headless::SetWorkArea({0, 0, 1024, 768});
  }
  void Pump(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 5) {
      clock.Advance(5);
      plat::DispatchReady();
    }
  }
  plat::Window& Win() { return *host.GetWindow(); }
  engine::ObjectModule* Objects() {
    return static_cast<engine::ObjectModule*>(host.GetCore()->FindModule(engine::kObjectModuleId));
  }
  // The presented pixel after a full redraw, as 0xAARRGGBB.
  uint32_t Shown(int x, int y) {
    uint32_t argb = 0;
    host.GetWindow()->ReadPresentedPixel(x, y, argb);
    return argb;
  }
  void RedrawAndPump() {
    Objects()->RedrawAll();
    Pump(20);
  }
  static Rect RectOf(const engine::LayoutObject* o) {
    Rect r;
    o->GetLayoutRect(&r);
    return r;
  }

  fwtest::ScratchFolders folders;
  App app;
  plat::ManualClock clock{1000};
  plat::ScopedClock scope{clock};
  engine::CVexlumenWnd host;
  Frame* frame = nullptr;
  RecordingChild* view = nullptr;
  RecordingChild* bars = nullptr;
};

// A gtest fixture around FrameScene that stops the scene after every test.
class FrameTest : public ::testing::Test, public FrameScene<RecordingFrame> {
 protected:
  void TearDown() override { Stop(); }
};

// A scene of its own for one case of a table.
using Scene = FrameScene<RecordingFrame>;

}  // namespace frametest
