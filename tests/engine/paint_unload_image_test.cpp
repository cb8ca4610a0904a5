// Unloading a picture: the image cache drops it, and on request the resource module lets go of
// the file bytes it still keeps, so that the next look-up reads the file as it is now.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/graphics/pps_image.h"
#include "engine/objects/engine_object.h"
#include "platform/fs.h"
#include "tests/engine/gfx_fixtures.h"
#include "tests/engine/paint_fixtures.h"
#include "tests/temp_dir.h"

namespace {

using namespace engine;

class UnloadImageTest : public painttest::PaintScene {
 protected:
  void SetUp() override {
    PaintScene::SetUp();
    auto objects = std::make_unique<ObjectModule>();
    objects_ = objects.get();
    ASSERT_EQ(core_.LoadModule(std::move(objects), true, false), kEngineOk);
    obj_ = objects_->Add(std::make_unique<EngineObject>());
    ASSERT_TRUE(scratch_.ok());
    dir_ = scratch_.path();
    file_ = plat::FromLinuxPath(dir_ + "/dot.pps");
  }
  void TearDown() override {
    PaintScene::TearDown();
  }
  // Writes dot.pps as a 1 x 1 opaque picture of the given 0xAARRGGBB colour.
  void WriteDot(uint32_t argb) {
    const ImageData dot = gfxtest::TrueColor(1, 1, {argb}, kImageTransparent | kImageAlpha);
    ASSERT_EQ(PpsImage::Save(PpsImage::Encode(dot, nullptr, 6), file_.c_str()), 1);
  }
  // The colour (0xAARRGGBB) the cache gives for "dot", 0 when there is no picture.
  uint32_t Shown() {
    ImageRef ref;
    obj_->GetImageRef(&ref, "dot", 0);
    return ref.image ? gfxtest::GetArgb(ref.image->pixels.get()) : 0;
  }
  const ResourceRecord* Record() const { return resources_->FindRecord(MakeResKey("dot.imge")); }

  EngineObject* obj_ = nullptr;
  qdzvtest::TempDir scratch_{"qdzv_unload"};
  std::string dir_;
  std::string file_;
};

TEST_F(UnloadImageTest, WithItsDataTheNextLookUpReadsTheFileAgain) {
  WriteDot(0xFF0000FF);
  ASSERT_NE(obj_->AddResourceFile(file_.c_str(), nullptr), 0u);
  EXPECT_EQ(Shown(), 0xFF0000FFu);
  // Someone reads the bytes again: the resource module keeps them cached.
  ASSERT_NE(obj_->GetResourceData("dot.imge"), nullptr);
  ASSERT_TRUE(Record()->data);

  WriteDot(0xFF00FF00);
  obj_->UnloadImage("dot", true);
  EXPECT_FALSE(Record()->data) << "the cached bytes are released";
  EXPECT_EQ(Shown(), 0xFF00FF00u) << "the picture is decoded from the file as it is now";
}

TEST_F(UnloadImageTest, WithoutItsDataTheCachedBytesAreDecodedAgain) {
  WriteDot(0xFF0000FF);
  ASSERT_NE(obj_->AddResourceFile(file_.c_str(), nullptr), 0u);
  EXPECT_EQ(Shown(), 0xFF0000FFu);
  ASSERT_NE(obj_->GetResourceData("dot.imge"), nullptr);

  WriteDot(0xFF00FF00);
  obj_->UnloadImage("dot", false);
  ASSERT_TRUE(Record()->data) << "only the picture went";
  EXPECT_EQ(Shown(), 0xFF0000FFu);
}

TEST_F(UnloadImageTest, BytesHeldOnlyInMemoryAreKept) {
  // Data handed over in memory has no file to read it from again: releasing would lose it.
  const std::string_view text = "hello";
  auto bytes = std::make_unique<uint8_t[]>(text.size());
  std::copy(text.begin(), text.end(), bytes.get());
  ResKey key;
  resources_->AddData(&key, "note.txt", std::move(bytes), static_cast<uint32_t>(text.size()));
  resources_->ReleaseData(key);
  ASSERT_NE(resources_->GetResourceData(key), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(resources_->GetResourceData(key)), 5), text);
  // Unknown keys and names are ignored.
  resources_->ReleaseData(MakeResKey("none.text"));
  obj_->UnloadImage("none", true);
  obj_->UnloadImage(nullptr, true);
}

}  // namespace
