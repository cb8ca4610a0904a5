// The drop shadow of a picture: blur values, placement, linking, and hidden holders.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/objects/engine_object.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "objects_fixture.h"

namespace {

using namespace engine;

// The scene holds one picture of a single opaque white pixel, small enough for each blurred value
// to be worked out by hand. The picture is given a pointer to image_, which is therefore a member
// and not a local of SetUp.
class ShadowTest : public objtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    maker_ = Place<EngineObject>(0, 0);
    image_.serial = 1;
    image_.width = 1;
    image_.height = 1;
    image_.frameCount = 1;
    image_.byteSize = 4;
    image_.pixels = std::make_unique<uint8_t[]>(4);
    std::memset(image_.pixels.get(), 0xFF, 4);
    image_.flags = kImageAlpha;
    ImageRef ref;
    ref.serial = 1;
    ref.image = &image_;
    ref.width = 1;
    ref.height = 1;
    pic_ = Place<PictureEntity>(50, 60, 1, 1);
    pic_->SetImage(&ref, false);
  }
  EngineObject* maker_ = nullptr;
  PictureEntity* pic_ = nullptr;
  ImageData image_;
};

// The canvas is the picture plus one pixel on each side. The alphas match 255 divided by the
// number of canvas pixels in the 3 x 3 block around each point: 255 / 4 = 63 in a corner, 255 / 6
// = 42 on an edge, 255 / 9 = 28 in the centre.
TEST_F(ShadowTest, OneOpaquePixelBlursIntoNineAlphas) {
  TextEntity* s = maker_->MakeShadow(pic_);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->GetCanvasWidth(), 3);
  ASSERT_EQ(s->GetCanvasHeight(), 3);
  const uint32_t expected[3][3] = {{63, 42, 63}, {42, 28, 42}, {63, 42, 63}};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(s->GetPixelAlpha(x, y), expected[y][x]) << x << "," << y;
      // The shadow is black although the source pixel is white.
      EXPECT_EQ(s->GetPixelColor(x, y), 0u);
    }
  }
  EXPECT_DOUBLE_EQ(s->GetX(), pic_->GetLeft() + 2.0);
  EXPECT_DOUBLE_EQ(s->GetY(), pic_->GetTop() + 2.0);
  EXPECT_LT(s->GetZ(), pic_->GetZ());
  EXPECT_EQ(pic_->GetLinkFlags(s->GetId()), engine::kLinkFollowAll);
}

TEST_F(ShadowTest, TheShadowFollowsItsObject) {
  TextEntity* s = maker_->MakeShadow(pic_);
  ASSERT_NE(s, nullptr);
  // Kept because removing the picture removes the shadow too, and s must not be used after that.
  const uint32_t id = s->GetId();
  EXPECT_TRUE(s->IsVisible());
  pic_->MoveBy(10, 5);
  EXPECT_DOUBLE_EQ(s->GetX(), pic_->GetLeft() + 2.0);
  pic_->Hide();
  EXPECT_FALSE(s->IsVisible());
  objects_->RemoveObject(pic_->GetId());
  EXPECT_EQ(objects_->FindObjectById(id), nullptr);
}

class HiddenHolder : public ImageHolder {
 public:
  bool IsHidden() const override { return true; }
};
// Has a holder, so a null shadow comes from the holder being hidden and not from its absence.
class Ghost : public Entity {
 public:
  ImageHolder* GetImageHolder() const override { return const_cast<HiddenHolder*>(&h_); }

 private:
  HiddenHolder h_;
};

TEST_F(ShadowTest, AHiddenHolderGetsNoShadow) {
  auto* g = Place<Ghost>(10, 10);
  EXPECT_EQ(maker_->MakeShadow(g), nullptr);
  EXPECT_EQ(maker_->MakeShadow(nullptr), nullptr);
}

}  // namespace
