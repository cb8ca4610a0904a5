// The settings panel on the headless root frame, driven by real clicks: rows and their first
// states, label clicks, Cancel and OK with the game view's apply event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/button.h"
#include "engine/objects/check_box.h"
#include "engine/objects/text_entity.h"
#include "game/landlord/game_set_panel.h"
#include "tests/panels/frame_fixture.h"

namespace {

using engine::EngineEvent;
namespace headless = plat::headless;

// Builds the settings panel with generated pictures and a local set of flags, then checks what
// clicks do to the boxes, to the flags and to the view. Make registers the panel with a pointer to
// the flags and refreshes the boxes from them. Clicks then change only box states, until OK copies
// them into the flags and sends the apply event, or Cancel hides the panel without storing. The
// tests compare the six boxes as one vector in row order, so a swapped or doubled toggle shows up.
std::vector<frametest::SkinPicture> PanelSkin() {
  std::vector<frametest::SkinPicture> skin = frametest::FullSkin();
  skin.push_back({"bit_gamesetboard", 260, 230, 0xFF203040});
  skin.push_back({"复选框", 16, 16, 0xFF506070, 2});
  skin.push_back({"btn_gameset_ok", 76, 28, 0xFF708090, 4});
  skin.push_back({"btn_gameset_cancel", 76, 28, 0xFF8090A0, 4});
  return skin;
}

class GameSetPanelTest : public ::testing::Test, public frametest::FrameScene<> {
 protected:
  void SetUp() override {
    Start(1024, 700, PanelSkin());
    AddChildren();
    Relayout();
  }
  void TearDown() override { Stop(); }
  // Flags that a test wants to see in the boxes must be set before this call, because Refresh is
  // what loads them into the boxes.
  void Make() {
    panel = static_cast<CGameSetPanel*>(
        frame->Register(std::make_unique<CGameSetPanel>(&flags)));
    ASSERT_NE(panel, nullptr);
    panel->MoveTo(400, 300);
    panel->Show();
    panel->Refresh();
    Pump(20);
  }
  // A left click at the centre of an object, as the mouse gives it.
  void Click(const engine::Entity* e) {
    const int x = static_cast<int>(e->GetX());
    const int y = static_cast<int>(e->GetY());
    // The pointer is moved first and the frame pumped after each step, so that hover, press and
    // release are handled one at a time, in the order a real mouse gives them.
    headless::InjectMouseMove(Win(), x, y);
    Pump(20);
    headless::InjectButton(Win(), headless::Button::Left, true, x, y);
    Pump(20);
    headless::InjectButton(Win(), headless::Button::Left, false, x, y);
    Pump(20);
  }
  std::vector<int32_t> Boxes() const {
    std::vector<int32_t> v;
    for (int i = 0; i < CGameSetPanel::kRows; ++i) v.push_back(panel->GetBox(i)->IsChecked());
    return v;
  }
  int AppliesSeen() const {
    int n = 0;
    // Counts events the scene's view has received since the start, so a test expecting one apply
    // also rules out a second.
    for (const EngineEvent& ev : view->seen) n += ev.code == kCmdViewApplyGameSet;
    return n;
  }
  GameSetFlags flags;
  CGameSetPanel* panel = nullptr;
};

TEST_F(GameSetPanelTest, SixRowsFromTheTopStartInTheirSettingsStates) {
  flags.music = 1;
  flags.rejectKanPaiAsk = 1;
  flags.unLikeTip = 1;
  Make();
  // Music, sound effects, pass knock, card view, hint place, card-type effects.
  EXPECT_EQ(Boxes(), (std::vector<int32_t>{1, 0, 0, 1, 0, 1}));
  for (int i = 0; i < CGameSetPanel::kRows; ++i) {
    SCOPED_TRACE(i);
    engine::CheckBox* box = panel->GetBox(i);
    engine::TextEntity* label = panel->GetLabel(i);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_LT(box->GetRight(), label->GetLeft());  // the label to the box's right
    EXPECT_DOUBLE_EQ(box->GetY(), label->GetY());
    EXPECT_DOUBLE_EQ(label->GetWidth(), 170.0);
    if (i > 0) {
      // Rows are spaced evenly, 23 units from one box centre to the next.
      EXPECT_DOUBLE_EQ(box->GetY() - panel->GetBox(i - 1)->GetY(), 23.0);
    }
    EXPECT_GT(box->GetZ(), panel->GetZ());
  }
  EXPECT_LT(panel->GetBox(5)->GetBottom(), panel->GetOkButton()->GetTop());
  EXPECT_DOUBLE_EQ(panel->GetZ(), 80000.0);
  // The button lies 0.1 above the panel's own Z, so the board does not cover it.
  EXPECT_DOUBLE_EQ(panel->GetOkButton()->GetZ(), 80000.1);
}

TEST_F(GameSetPanelTest, BoxAndLabelClicksToggleOnlyTheBox) {
  Make();
  Click(panel->GetBox(2));  // the box itself
  EXPECT_EQ(Boxes(), (std::vector<int32_t>{0, 0, 1, 0, 0, 0}));
  for (int i = 0; i < CGameSetPanel::kRows; ++i) {
    SCOPED_TRACE(i);
    // The state before each click is read afresh because row 2 is already ticked and has to go
    // off, while the other rows go on.
    const int32_t before = panel->GetBox(i)->IsChecked();
    Click(panel->GetLabel(i));
    EXPECT_NE(panel->GetBox(i)->IsChecked(), before);
  }
  // From {0,0,1,0,0,0}, one toggle in each row gives the exact complement.
  EXPECT_EQ(Boxes(), (std::vector<int32_t>{1, 1, 0, 1, 1, 1}));
  // Nothing is stored until OK.
  EXPECT_EQ(flags.music + flags.soundEffect + flags.rejectPassSound + flags.rejectKanPaiAsk +
                flags.likeReMaind + flags.unLikeTip,
            0);
  EXPECT_EQ(AppliesSeen(), 0);
}

TEST_F(GameSetPanelTest, CancelDropsTheEditsAndTheReopenedPanelShowsTheSettings) {
  flags.likeReMaind = 1;
  Make();
  Click(panel->GetLabel(0));
  Click(panel->GetLabel(4));
  Click(panel->GetCancelButton());
  EXPECT_FALSE(panel->IsVisible());
  EXPECT_EQ(flags.music, 0);
  EXPECT_EQ(flags.likeReMaind, 1);
  EXPECT_EQ(AppliesSeen(), 0);
  panel->Show();
  // Refresh drops the abandoned edits by reading the flags again: the clicks had left row 0 ticked
  // and row 4 clear, and the stored likeReMaind = 1 brings back the opposite.
  panel->Refresh();
  Pump(20);
  EXPECT_EQ(Boxes(), (std::vector<int32_t>{0, 0, 0, 0, 1, 0}));
}

TEST_F(GameSetPanelTest, OkStoresEveryBoxAndTellsTheViewAtOnce) {
  flags.unLikeTip = 1;
  Make();
  Click(panel->GetBox(1));    // sound effects on
  Click(panel->GetLabel(5));  // card-type effects back on
  Click(panel->GetOkButton());
  EXPECT_EQ(flags.soundEffect, 1);
  // Clearing a box stores 0: row 5 began ticked from unLikeTip = 1 and the label click turned it
  // off.
  EXPECT_EQ(flags.unLikeTip, 0);
  EXPECT_EQ(flags.music, 0);
  EXPECT_FALSE(panel->IsVisible());
  EXPECT_EQ(AppliesSeen(), 1);
}

}  // namespace
