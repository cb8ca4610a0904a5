// EngineObject services: settings without a core, Notify, image look-ups that log, and the
// module getters of an engine without modules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "action_fixture.h"
#include "engine/objects/text_entity.h"
#include "platform/fs.h"
#include "tests/temp_dir.h"

namespace actiontest {
namespace {

namespace fs = std::filesystem;

// Without a core the object answers with fixed fallbacks: -2 for an integer setting, null for a
// string or a new entity, 0 for the time and for an action key.
TEST(EngineObjectAlone, ServicesWithoutACoreAnswerSafely) {
  EngineObject lone;
  EXPECT_EQ(lone.GetInt(5), -2);
  EXPECT_EQ(lone.GetString(5), nullptr);
  lone.SetInt(5, 3);  // nothing happens
  EXPECT_EQ(lone.Now(), 0u);
  EXPECT_EQ(lone.GetPaintModule(), nullptr);
  EXPECT_EQ(lone.CreateEntity(), nullptr);
  EXPECT_EQ(lone.Wait(10, nullptr), 0u);
  EXPECT_EQ(lone.BeginGroup(), nullptr);
  EXPECT_EQ(lone.GetScreenWidth(), 0);
  // A nonzero position goes in and 0 comes back, so stale input is not passed on.
  InputState st;
  st.pointerX = 9;
  EXPECT_EQ(lone.GetInputState(&st)->pointerX, 0);
  lone.Notify(1, 2);
  EXPECT_EQ(lone.SaveImage("x", "/tmp/never.pps"), 0);  // no picture: nothing written
  lone.UnloadImage("x");
}

using Services = ActionScene;

// Setting 16 holds the receiver's id and setting 17 the event code. A receiver of 0 sends nothing
// although code 123 is set. With an id there, the event is handled before Notify returns, as no
// step runs before the check.
TEST_F(Services, NotifySendsOnlyWhenReceiverAndCodeAreSet) {
  rec_->SetInt(16, 0);
  rec_->SetInt(17, 123);
  rec_->Notify(1, 2);
  EXPECT_TRUE(rec_->Handled().empty());
  rec_->SetInt(16, static_cast<int>(rec_->GetId()));
  rec_->Notify(1, 2);
  EXPECT_EQ(rec_->Handled(), (std::vector<uint32_t>{123}));
}

TEST_F(Services, ObjectsAreMadeAndFoundThroughTheModule) {
  TextEntity* t = rec_->CreateText(20, 10, 0xff00ff);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(rec_->FindObjectById(t->GetId()), t);
  EXPECT_EQ(t->GetCanvasWidth(), 20);
  EXPECT_EQ(t->Font().size, 5);
  t->DrawText(0, 0, "ab");  // draws with the module's font engine
  EXPECT_NE(objects_->GetFontEngine(), nullptr);
}

TEST_F(Services, AMissingPictureIsLogged) {
  const qdzvtest::TempDir scratch("qdzv_services");
  const fs::path dir = scratch.path();
  // The log goes to the executable's directory, so the override must come before the look-up for
  // the test to find it.
  plat::OverrideExeDirectory(dir.string() + "/");
  ImageRef out;
  // Preset so that the 0 checked below proves that a failed look-up resets the reference.
  out.width = 77;
  rec_->GetImageRef(&out, "nothere", 0);
  plat::OverrideExeDirectory("");
  EXPECT_EQ(out.image, nullptr);
  EXPECT_EQ(out.width, 0);
  std::ifstream in(dir / "GameRun.log", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("res \"nothere\" does not exists!"), std::string::npos);
}

}  // namespace
}  // namespace actiontest
