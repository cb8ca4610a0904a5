// The landlord frame on the headless host window: the skin packs it asks for, its children, the
// forum button, the exit prompt, the small player card and the autoplay picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/files.h"
#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "game/family/game_view_base.h"
#include "game/landlord/landlord_frame.h"
#include "panels/system_bar.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "tests/game/support/game_harness.h"
#include "tests/panels/frame_fixture.h"

namespace {

using engine::EngineEvent;
using engine::Rect;
using frametest::SkinPicture;

// A landlord frame whose outward calls are kept instead of made.
class TestLandlordFrame : public CLandlordFrame {
 public:
  void SendUrlToHall(const std::string& url, int kind) override {
    calls.push_back("hall " + std::to_string(kind) + " " + url);
  }
  void OpenUrlHere(const std::string& url) override { calls.push_back("open " + url); }
  void EnterServer() override { calls.push_back("enter"); }
  void ShowMessageBox(const char* text, const EngineEvent*, const EngineEvent*, int seconds,
                      int flags, const char* face) override {
    calls.push_back("box " + std::to_string(seconds) + " " + std::to_string(flags) + " " +
                    (face ? face : "") + " " + (text ? text : ""));
  }
  std::vector<std::string> calls;
};

std::vector<SkinPicture> LandlordSkin() {
  std::vector<SkinPicture> skin = frametest::FullSkin();
  skin.push_back({"btnBBS2", 22, 16, 0xFF909090, 4});
  skin.push_back({"bit_playerdetail", 300, 200, 0xFF203020});
  skin.push_back({"PlayerBoardSmall", 120, 40, 0xFF405040, 3});
  skin.push_back({"animation_autoplaying", 60, 20, 0xFF605060, 2});
  return skin;
}

using Scene = frametest::FrameScene<TestLandlordFrame>;

class LandlordFrameTest : public ::testing::Test, public Scene {
 protected:
  void StartFrame(int w = 1024, int h = 700) {
    app.CommandLine().userId = 500;
    Start(w, h, LandlordSkin());
    Relayout();
  }
  void TearDown() override { Stop(); }
  int ClosesAfterPump(plat::WindowId window) {
    Pump(20);
    return plat::WindowExists(window) ? 0 : 1;
  }
};

// Writes a one-picture pack under the program folder (a GBK program path).
void WritePack(const std::string& name, const std::string& picture) {
  engine::PackWriter pack;
  ASSERT_TRUE(pack.AddFile(picture + ".pps", frametest::SolidPps({picture.c_str(), 4, 4, 0xFF112233})));
  const std::vector<uint8_t> bytes = pack.Build();
  ASSERT_TRUE(plat::MakeDirectoryTree(engine::GetModulePath("skins")));
  ASSERT_TRUE(plat::WriteFileBytes(engine::GetModulePath(name.c_str()), bytes.data(), bytes.size()));
}

TEST(LandlordFramePacks, NinePacksInOrderAndAMissingOneStopsNoOther) {
  for (const bool cardMaster : {false, true}) {
    SCOPED_TRACE(cardMaster);
    Scene s;
    // Every pack holds one picture of its own, and common.qjr is missing.
    std::vector<std::string> pictures;
    for (size_t i = 0; i < 9; ++i) {
      const std::string name = CLandlordFrame::kSkinPacks[i];
      pictures.push_back("pack_picture_" + std::to_string(i));
      if (name != "skins\\common.qjr") WritePack(name, pictures.back());
    }
    s.app.Room().SetExtFlags(cardMaster ? 0x40000 : 0x20000);
    s.Start(1024, 700, LandlordSkin());
    const auto& loads = s.frame->GetPackLoads();
    std::vector<std::string> asked;
    for (size_t i = 0; i < 9; ++i) {
      const std::string name = CLandlordFrame::kSkinPacks[i];
      if (name == CLandlordFrame::kCardMasterPack && !cardMaster) continue;
      asked.push_back(engine::GetModulePath(name.c_str()));
    }
    ASSERT_EQ(loads.size(), asked.size());
    for (size_t i = 0; i < loads.size(); ++i) {
      EXPECT_EQ(loads[i].path, asked[i]);
      EXPECT_EQ(loads[i].result == 0, asked[i] == engine::GetModulePath("skins\\common.qjr"))
          << loads[i].path;
    }
    for (size_t i = 0; i < 9; ++i) {
      if (i == 1) continue;  // common.qjr
      engine::ImageRef ref;
      s.frame->GetImageRef(&ref, pictures[i].c_str(), 0);
      const bool expected = i != 2 || cardMaster;
      EXPECT_EQ(ref.image != nullptr, expected) << pictures[i];
    }
  }
}

TEST_F(LandlordFrameTest, TheChildrenAreTheSideBarsAndTheViewBase) {
  StartFrame();
  auto* bars = dynamic_cast<CSystemBar*>(frame->GetSubSystemObject());
  auto* view = dynamic_cast<CGameViewBase*>(frame->GetMainGameObject());
  ASSERT_NE(bars, nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(app.GetMainGame(), view);
  EXPECT_EQ(frame->GetGameView(), view);
  EXPECT_EQ(frame->GetFullSideBarWidth(), frame->GetSideBarWidth());
  EXPECT_EQ(frame->GetCurrentSideBarWidth(), frame->GetSideBarWidth());
  EXPECT_EQ(view->GetReplayObject(), nullptr);  // not replay mode
}

TEST_F(LandlordFrameTest, TheForumButtonStandsLeftOfTheFrameButtonsAndOpensTheForum) {
  StartFrame();
  engine::Button* forum = frame->GetForumButton();
  ASSERT_NE(forum, nullptr);
  EXPECT_TRUE(forum->IsVisible());
  EXPECT_DOUBLE_EQ(forum->GetRight(), frame->GetShopButton()->GetLeft());
  EXPECT_DOUBLE_EQ(forum->GetY(), frame->GetTopBar()->GetY());

  struct Row {
    bool standalone;
    const char* host;  // null: no setting
    const char* call;
  };
  const Row rows[] = {
      {false, nullptr, "hall 1 http://bbs.qdzv.local/index.aspx"},
      {true, nullptr, "open http://bbs.qdzv.local/index.aspx"},
      {false, " https://forum.test/ ", "hall 1 https://forum.test/index.aspx"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.call);
    app.SetStandalone(r.standalone ? 1 : 0);
    if (r.host) plat::WriteIniString("Web", "ForumHost", r.host, app.GetIniPath());
    frame->calls.clear();
    EngineEvent click{frame->GetId(), kCmdFrameForum, 0, 0};
    EXPECT_EQ(frame->HandleEvent(&click), 1);
    ASSERT_EQ(frame->calls.size(), 1u);
    EXPECT_EQ(frame->calls[0], r.call);
  }
}

TEST(LandlordFrameExit, ABusyPlayerIsAskedToPlayOnAndAnybodyElseCloses) {
  struct Row {
    bool busy;
    bool looker;
    bool closes;
  };
  const Row rows[] = {{true, false, false}, {true, true, true}, {false, false, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.busy << r.looker);
    Scene s;
    s.app.CommandLine().lookOn = r.looker ? 1 : 0;
    s.Start(1024, 700, LandlordSkin());
    if (r.busy) s.app.SetBusy();
    const plat::WindowId window = s.host.GetLoopWindow();
    s.frame->calls.clear();
    // The frame's close button.
    EngineEvent close{s.frame->GetId(), kCmdFrameClose, 0, 0};
    EXPECT_EQ(s.frame->HandleEvent(&close), 1);
    if (!r.closes) {
      ASSERT_EQ(s.frame->calls.size(), 1u);
      EXPECT_EQ(s.frame->calls[0], std::string("box 5 49 qjf打牌 ") + CLandlordFrame::kExitPromptText);
    } else {
      EXPECT_TRUE(s.frame->calls.empty());
    }
    s.Pump(20);
    EXPECT_EQ(plat::WindowExists(window), !r.closes);
  }
}

TEST_F(LandlordFrameTest, ThePlayerCardIsHeldInsideTheView) {
  StartFrame();
  app.Seat(500, 0, "own");
  app.Seat(501, 1, "other");
  const Rect r = GetRootRect();
  ASSERT_FALSE(r.IsEmpty());
  // A click at the view's bottom-right corner: the card (300 x 200, board margin 40) is pulled
  // back inside, its right edge 32 pixels and its bottom 30 pixels in from the view's.
  frame->ShowPlayerDetail(501, r.right - 1, r.bottom - 1);
  engine::TextEntity* card = frame->GetPlayerDetail();
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->IsVisible());
  EXPECT_EQ(frame->GetDetailUserId(), 501);
  EXPECT_DOUBLE_EQ(card->GetX(), r.right - 150 - 40 + 8);
  EXPECT_DOUBLE_EQ(card->GetY(), r.bottom - 100 - 40 + 10);
  EXPECT_LE(card->GetRight(), r.right);
  EXPECT_LE(card->GetBottom(), r.bottom);
  EXPECT_DOUBLE_EQ(card->GetZ(), CLandlordFrame::kPlayerCardZ);
  EXPECT_DOUBLE_EQ(card->GetOpacity(), 0.0);
  Pump(400);
  EXPECT_DOUBLE_EQ(card->GetOpacity(), 1.0);  // grown in by 0.2 a step

  // The top-left corner: held below the top and right of the left edge.
  frame->ShowPlayerDetail(501, r.left - 500, r.top - 500);
  EXPECT_DOUBLE_EQ(card->GetX(), r.left + 150 + 40 - 6);
  EXPECT_DOUBLE_EQ(card->GetY(), r.top + 100 + 40);

  // An unknown user: the card goes and the frame forgets whom it showed.
  frame->ShowPlayerDetail(777, 10, 10);
  EXPECT_FALSE(card->IsVisible());
  EXPECT_EQ(frame->GetDetailUserId(), -1);
  EXPECT_EQ(frame->GetDetailCharacterId(), -1);

  // A player of a random-table room sees only his own card.
  app.Room().SetConfigs(0x8);
  frame->ShowPlayerDetail(501, 200, 200);
  EXPECT_FALSE(card->IsVisible());
  EXPECT_EQ(frame->GetDetailUserId(), -1);
  frame->ShowPlayerDetail(500, 200, 200);
  EXPECT_TRUE(card->IsVisible());
  EXPECT_EQ(frame->GetDetailUserId(), 500);
  // ... and a looker-on there sees anybody's.
  app.CommandLine().lookOn = 1;
  frame->ShowPlayerDetail(501, 200, 200);
  EXPECT_EQ(frame->GetDetailUserId(), 501);
}

TEST_F(LandlordFrameTest, TheAutoplayPictureIsOnTheTopLayerOverTheView) {
  StartFrame();
  frame->ShowAutoplayAnimation(1);
  engine::PictureEntity* picture = frame->GetAutoplayPicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetLayer(), engine::kTopLayer);
  EXPECT_DOUBLE_EQ(picture->GetZ(), 52000.0);
  EXPECT_TRUE(picture->IsVisible());
  frame->ShowAutoplayAnimation(0);
  EXPECT_FALSE(picture->IsVisible());
  EXPECT_EQ(picture->GetLayer(), engine::kTopLayer);
}

TEST(LandlordFrameMatch, TheFirstEliminationRoundIsShown) {
  Scene s;
  s.Start(1024, 700, LandlordSkin(), /*match=*/true);
  engine::ImageText* round = s.frame->GetRoundText();
  ASSERT_NE(round, nullptr);
  s.frame->ShowEliminationRound1();
  EXPECT_TRUE(round->IsVisible());
}

// The whole client on the skin the build generates, with this frame as its root: every pack is
// there, and the real close button, pressed with the mouse, meets the exit prompt.
TEST(LandlordFrameClient, TheClientRunsOnTheLandlordFrameAndItsCloseButton) {
  gametest::HarnessOptions o;
  o.width = 1280;
  o.roomExtFlags = 0x40000;
  o.others = {{2002, 1, "Lefty"}, {2003, 2, "Righty"}};
  o.frameFactory = [] { return std::unique_ptr<engine::Entity>(new CLandlordFrame()); };
  gametest::GameHarness h(o);
  ASSERT_TRUE(h.Start()) << h.Error();
  auto* frame = dynamic_cast<CLandlordFrame*>(h.Root());
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->GetPackLoads().size(), 9u);
  for (const CLandlordFrame::PackLoad& load : frame->GetPackLoads()) {
    EXPECT_NE(load.result, 0u) << load.path;
  }
  EXPECT_NE(dynamic_cast<CGameViewBase*>(h.View()), nullptr);
  EXPECT_NE(dynamic_cast<CSystemBar*>(h.SideBars()), nullptr);
  ASSERT_NE(frame->GetForumButton(), nullptr);
  EXPECT_TRUE(frame->GetForumButton()->IsVisible());

  // Busy as a player: a box, and the window stays.
  h.App().SetBusy();
  const int boxes = frame->GetInt(kSettingBoxStackCounter);
  h.Click(frame->GetCloseButton());
  h.Advance(100);
  ASSERT_TRUE(h.Running());
  EXPECT_EQ(frame->GetInt(kSettingBoxStackCounter), boxes + 1);
  // Not busy: the close goes to the main window's own handling.
  h.App().ClearBusy();
  h.Click(frame->GetCloseButton());
  h.Advance(100);
  EXPECT_FALSE(h.Running());
}

}  // namespace
