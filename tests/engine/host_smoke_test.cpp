// The engine on a real display: under Xvfb (when xvfb-run is installed) the test starts itself
// again with a virtual X server, shows a scene of generated pictures in the host window, takes
// a screenshot of the X screen and checks known pixels.
#include <Magick++.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/graphics/paint_back_buffer.h"
#include "engine/graphics/pps_image.h"
#include "engine/host/host_window.h"
#include "engine/objects/object_module.h"
#include "engine/resources/resource_module.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "tests/engine/gfx_fixtures.h"
#include "tests/support/x_screenshot.h"

namespace {

using namespace engine;

constexpr const char* kChildFlag = "QDZV_XVFB_CHILD";

// An entity showing a picture through its holder.
class Picture : public Entity {
 public:
  Picture(const ImageRef& ref, double x, double y) {
    holder_.SetRef(ref);
    SetSize(ref.width, ref.height);
    MoveTo(x, y);
    SetEnabled(true);
    Show();
  }
  ImageHolder* GetImageHolder() const override { return const_cast<ImageHolder*>(&holder_); }

 private:
  ImageHolder holder_;
};

ImageData Solid(int w, int h, uint32_t argb, uint32_t flags = 0) {
  ImageData img = gfxtest::TrueColor(w, h, {}, flags);
  for (int i = 0; i < w * h; ++i) gfxtest::PutArgb(&img.pixels[i * 4], argb);
  return img;
}

void RunScene() {
  Magick::InitializeMagick(nullptr);
  CVexlumenWnd host;
  ASSERT_TRUE(host.Create("smoke", {0, 0, 200, 150}));
  // A picture from a resource through the cache, one private picture with alpha, one opaque.
  auto resources = std::make_unique<ResourceModule>();
  const std::vector<uint8_t> pps = WritePps(Solid(30, 20, 0xFFFF0000));
  auto bytes = std::make_unique<uint8_t[]>(pps.size() + 1);
  std::memcpy(bytes.get(), pps.data(), pps.size());
  ResKey key;
  resources->AddData(&key, "tile.pps", std::move(bytes), static_cast<uint32_t>(pps.size()));
  ImageData green = Solid(40, 40, 0xFF00FF00);
  ImageRef greenRef;
  greenRef.serial = kSerialPrivate;
  greenRef.image = &green;
  greenRef.width = greenRef.height = 40;
  host.InitEngine(std::make_unique<Picture>(greenRef, 50, 50), std::move(resources));
  auto* paint = static_cast<GdiPaintModule*>(host.GetCore()->FindModule(kPaintModuleId));
  auto* objects = static_cast<ObjectModule*>(host.GetCore()->FindModule(kObjectModuleId));
  ASSERT_NE(paint, nullptr);
  ASSERT_NE(objects, nullptr);
  paint->Clear(0x00402010);  // COLORREF: red 0x10, green 0x20, blue 0x40
  ImageRef tile;
  paint->GetImageRef(&tile, "tile", 0);
  ASSERT_NE(tile.image, nullptr);
  objects->Add(std::make_unique<Picture>(tile, 140, 100));
  ImageData half = Solid(20, 20, 0x80FFFFFF, kImageAlpha);
  ImageRef halfRef = greenRef;
  halfRef.image = &half;
  halfRef.width = halfRef.height = 20;
  objects->Add(std::make_unique<Picture>(halfRef, 60, 60));  // over the green square
  objects->RedrawAll();

  // Real time: the loop runs until the window has been shown for a while.
  for (int i = 0; i < 100; ++i) plat::WaitAndDispatch(10);
  qdzvtest::Screenshot shot;
  ASSERT_TRUE(shot.ok);
  EXPECT_EQ(shot.At(5, 5), 0x102040u);      // background
  EXPECT_EQ(shot.At(35, 35), 0x00FF00u);    // green square, outside the white one
  EXPECT_EQ(shot.At(140, 100), 0xFF0000u);  // the cached tile
  const uint32_t mixed = shot.At(60, 60);   // white at half alpha over green
  EXPECT_GT(mixed >> 16, 0x60u);
  EXPECT_LT(mixed >> 16, 0xA0u);
  EXPECT_GT((mixed >> 8) & 255, 0xF0u);
}

TEST(HostSmokeTest, SceneOnAVirtualDisplay) {
  if (std::getenv(kChildFlag)) {
    RunScene();
    return;
  }
  const char* xvfb = "/usr/bin/xvfb-run";
  if (access(xvfb, X_OK) != 0) GTEST_SKIP() << "xvfb-run is not installed";
  plat::SpawnOptions options;
  options.env = {{kChildFlag, "1"},
                 {"SDL_VIDEODRIVER", "x11"},
                 {"ASAN_OPTIONS", "detect_leaks=0"}};  // the X and picture libraries keep caches
  int error = 0;
  auto child = plat::StartProgram(
      xvfb,
      {"-a", "-s", "-screen 0 320x240x24", plat::SelfExecutablePath(),
       "--gtest_filter=HostSmokeTest.SceneOnAVirtualDisplay"},
      options, &error);
  ASSERT_TRUE(child) << "errno " << error;
  auto status = child->Wait(120000);
  if (!status) {
    child->Kill();
    child->Wait(5000);
    FAIL() << "the scene under Xvfb did not finish";
  }
  EXPECT_TRUE(status->Clean()) << "exit " << status->code;
}

}  // namespace
