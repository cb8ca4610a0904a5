// EngineObject services over a real resource and paint module: the run-log lines of picture
// look-ups, the background drawn over the screen, pictures saved as .pps files, and files that
// cannot be registered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/graphics/pps_image.h"
#include "engine/objects/engine_object.h"
#include "platform/fs.h"
#include "tests/engine/gfx_fixtures.h"
#include "tests/engine/paint_fixtures.h"
#include "tests/temp_dir.h"

namespace {

using namespace engine;

// Opaque colours as 0xAARRGGBB, the form in which GetArgb returns a pixel.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

// Adds an object module and one EngineObject to the paint scene, and gives each test a scratch
// folder for its pictures and the run log.
class ServicesOverModules : public painttest::PaintScene {
 protected:
  void SetUp() override {
    PaintScene::SetUp();
    auto objects = std::make_unique<ObjectModule>();
    ASSERT_EQ(core_.LoadModule(std::move(objects), true, false), kEngineOk);
    // The unique_ptr was moved into the core, so the module is fetched back by its id.
    objects_ = dynamic_cast<ObjectModule*>(core_.FindModule(kObjectModuleId));
    obj_ = objects_->Add(std::make_unique<EngineObject>());
    ASSERT_TRUE(scratch_.ok());
    dir_ = scratch_.path();
    // The run log is written to the exe directory; pointing that at the scratch folder lets
    // RunLogText find it and keeps tests apart.
    plat::OverrideExeDirectory(dir_ + "/");
  }
  void TearDown() override {
    plat::OverrideExeDirectory("");
    PaintScene::TearDown();
  }
  // Writes name.pps (frames one under the other, one pixel each) and registers it.
  void AddPicture(const std::string& name, std::initializer_list<uint32_t> frames,
                  uint32_t flags = kImageTransparent | kImageAlpha) {
    const ImageData pic = gfxtest::TrueColor(1, 1, frames, flags, static_cast<int>(frames.size()));
    const std::string file = plat::FromLinuxPath(dir_ + "/" + name + ".pps");
    // A failed ASSERT here leaves only this helper; the calling test goes on without the picture.
    ASSERT_EQ(PpsImage::Save(PpsImage::Encode(pic, nullptr, 6), file.c_str()), 1);
    // With no alias given, the picture is registered under its file name without folder and
    // extension, so strip.pps is looked up as "strip".
    ASSERT_NE(obj_->AddResourceFile(file.c_str(), nullptr), 0u) << name;
  }
  // Before the first log line there may be no file; the stream then fails to open and the result
  // is an empty text.
  std::string RunLogText() const {
    std::ifstream in(dir_ + "/GameRun.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  EngineObject* obj_ = nullptr;
  qdzvtest::TempDir scratch_{"qdzv_services"};
  std::string dir_;
};

// A frame out of range is logged but still finds the picture: "strip" has frames 0 to 2, and
// asking for 3 returns an image all the same. Only an unknown name leaves the image null.
TEST_F(ServicesOverModules, PictureLookUpsLogWhatIsMissingAndStillFillTheReference) {
  AddPicture("strip", {kRed, kGreen, kBlue});
  struct Case {
    const char* name;
    int frame;
    bool found;
    const char* logged;  // null: nothing is written
  } cases[] = {
      {"strip", 0, true, nullptr},
      {"strip", 2, true, nullptr},
      {"strip", 3, true, "res \"strip\" invalid frame(3)!"},
      {"strip", -1, true, "res \"strip\" invalid frame(-1)!"},
      {"nothere", 0, false, "res \"nothere\" does not exists!"},
  };
  for (const Case& c : cases) {
    const std::string before = RunLogText();
    ImageRef out;
    // A stale width shows that the reference is really written: it must become 1 for a found
    // picture and 0 for a missing one.
    out.width = 77;
    EXPECT_EQ(obj_->GetImageRef(&out, c.name, c.frame), &out);
    EXPECT_EQ(out.image != nullptr, c.found) << c.name << " " << c.frame;
    EXPECT_EQ(out.width, c.found ? 1 : 0) << c.name << " " << c.frame;
    // The log only grows, so whatever lies past the old length was added by this look-up.
    const std::string added = RunLogText().substr(before.size());
    if (c.logged) {
      EXPECT_NE(added.find(c.logged), std::string::npos) << c.name << " " << c.frame << added;
    } else {
      EXPECT_EQ(added, "") << c.name << " " << c.frame;
    }
  }
}

TEST_F(ServicesOverModules, BackgroundWithoutASizeCoversTheScreen) {
  AddPicture("dot", {kBlue}, 0);  // opaque, so the copy is exact
  EXPECT_EQ(obj_->GetScreenWidth(), kW);
  EXPECT_EQ(obj_->GetScreenHeight(), kH);
  // A COLORREF keeps red in its low byte. The background starts red so that any pixel the blue
  // picture fails to cover shows up.
  obj_->ClearBackground(0x0000FF);  // red as a COLORREF
  ImageRef ref;
  obj_->GetImageRef(&ref, "dot", 0);
  ASSERT_NE(ref.image, nullptr);
  // Width and height of 0 stand for the screen's size, so the single pixel is stretched over all
  // kW x kH.
  obj_->DrawBackground(&ref, 0, 0, 0, 0, 0.0);
  for (int i = 0; i < kW * kH; ++i) {
    ASSERT_EQ(gfxtest::GetArgb(paint_->Background() + i * 4), kBlue) << i;
  }
}

TEST_F(ServicesOverModules, SavedPicturesReadBackAndFailuresWriteNothing) {
  AddPicture("dot", {kGreen});
  const std::string copy = plat::FromLinuxPath(dir_ + "/copy.pps");
  ASSERT_EQ(obj_->SaveImage("dot", copy.c_str()), 1);
  // Registering the file under a new name makes the look-up below read the saved pixels, not those
  // of "dot".
  ASSERT_NE(obj_->AddResourceFile(copy.c_str(), nullptr), 0u);
  ImageRef ref;
  obj_->GetImageRef(&ref, "copy", 0);
  ASSERT_NE(ref.image, nullptr);
  EXPECT_EQ(gfxtest::GetArgb(ref.image->pixels.get()), kGreen);

  const std::string none = plat::FromLinuxPath(dir_ + "/none.pps");
  EXPECT_EQ(obj_->SaveImage("nothere", none.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/none.pps"));
  // The picture exists this time, so the 0 comes from the write: missing folders are not created.
  const std::string noFolder = plat::FromLinuxPath(dir_ + "/no/such/folder/x.pps");
  EXPECT_EQ(obj_->SaveImage("dot", noFolder.c_str()), 0);
}

// AddResourceFile returns 0 for failure, also when the path is null and only an alias is given,
// and a failed file leaves no data under its name.
TEST_F(ServicesOverModules, AFileThatCannotBeOpenedIsNotRegistered) {
  const std::string missing = plat::FromLinuxPath(dir_ + "/missing.pps");
  EXPECT_EQ(obj_->AddResourceFile(missing.c_str(), nullptr), 0u);
  EXPECT_EQ(obj_->AddResourceFile(nullptr, "alias"), 0u);
  EXPECT_EQ(obj_->GetResourceData("missing.pps"), nullptr);
}

}  // namespace
