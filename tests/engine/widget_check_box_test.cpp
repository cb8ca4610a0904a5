// The check-box widget in a scene: its picture's frame after presses and sets, and the events
// it posts on the next tick.
#include "engine/objects/check_box.h"
#include "engine/objects/picture_entity.h"
#include "gfx_fixtures.h"
#include "objects_fixture.h"

namespace {

using namespace objtest;

class CheckBoxTest : public Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    rx_ = Place<Listener>(300, 200);
  }
  CheckBox* Make(int32_t checked, uint32_t target) {
    box_ = objects_->Add(std::make_unique<CheckBox>());
    ImageRef ref;
    ref.image = &image_;
    ref.width = 4;
    ref.height = 4;
    EXPECT_EQ(box_->Create(&ref, checked), checked);
    EngineEvent on{target, 80000011, 0, 0}, off{target, 80000012, 0, 0};
    box_->SetCheckEvent(&on);
    box_->SetUncheckEvent(&off);
    return box_;
  }
  void Press() {
    EngineEvent ev{box_->GetId(), kInputLDown, 0, 0};
    box_->SendEvent(&ev);
  }
  std::vector<uint32_t> Codes() {
    std::vector<uint32_t> out;
    for (const EngineEvent& e : rx_->seen)
      if (e.code >= 80000000) out.push_back(e.code);
    return out;
  }
  ImageData image_ = gfxtest::TrueColor(4, 4, {}, 0, 2);  // frame 0 unchecked, 1 checked
  Listener* rx_ = nullptr;
  CheckBox* box_ = nullptr;
};

TEST_F(CheckBoxTest, PressesToggleAndPostOnTheNextTick) {
  Make(1, rx_->GetId());
  EXPECT_EQ(box_->GetPicture()->GetFrame(), 1);
  Step();
  EXPECT_TRUE(Codes().empty());  // creation posts nothing

  Press();
  EXPECT_EQ(box_->GetPicture()->GetFrame(), 0);
  EXPECT_EQ(box_->IsChecked(), 0);
  EXPECT_TRUE(Codes().empty());  // posted, not sent
  Step();
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{80000012}));

  Press();
  box_->SetChecked(1);  // the same value again still posts
  Step();
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{80000012, 80000011, 80000011}));
  EXPECT_EQ(box_->GetPicture()->GetFrame(), 1);
  EXPECT_EQ(box_->GetKind(), 6);
}

TEST_F(CheckBoxTest, EventsWithoutTargetChangeOnlyTheFrame) {
  Make(0, 0);
  Press();
  EXPECT_EQ(box_->GetPicture()->GetFrame(), 1);
  Step();
  EXPECT_TRUE(Codes().empty());
}

}  // namespace

// A box that could not make its picture (no scene) still keeps and toggles its value.
TEST(CheckBoxAloneTest, KeepsItsValueWithoutAPicture) {
  CheckBox box;
  ImageRef ref;
  EXPECT_EQ(box.Create(&ref, 1), 1);
  EXPECT_EQ(box.IsChecked(), 1);
  box.Toggle();
  EXPECT_EQ(box.IsChecked(), 0);
}
