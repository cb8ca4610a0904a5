// The root frame of a match client: the wait board with its texts, buttons and event queue, their
// places on the view, the sign-up button's pause, and the wait and one-shot animations.
#include <gtest/gtest.h>

#include "engine/objects/button.h"
#include "engine/objects/event_queue.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "frame_fixture.h"

namespace {

using engine::EngineEvent;
using frametest::Scene;

// The sizes matter to the tests below: anim_go, for one, is 50 wide, and the one-shot picture must
// report that width.
std::vector<frametest::SkinPicture> MatchSkin() {
  std::vector<frametest::SkinPicture> skin = frametest::FullSkin();
  const std::vector<frametest::SkinPicture> extra = {
      {"animation_WaitArrangeTable", 100, 60, 0xFF101010, 3},
      {"animation_WaitCaclRank", 90, 50, 0xFF202020, 3},
      {"animation_WaitFinal", 80, 40, 0xFF303030, 3},
      {"btn_signup", 40, 20, 0xFF404040, 4},
      {"btn_giveup", 30, 24, 0xFF505050, 4},
      {"word_waitmatchstart", 18, 20, 0xFF606060, 18},
      {"digit_waitmatchstart", 10, 20, 0xFF707070, 10},
      {"word_washturn", 18, 20, 0xFF808080, 6},
      {"word_resttable", 18, 16, 0xFF909090, 11},
      {"anim_go", 50, 40, 0xFFA0A0A0, 2},
  };
  skin.insert(skin.end(), extra.begin(), extra.end());
  return skin;
}

// The local reference ends with this call, so callers use the pointer for identity alone and never
// read through it.
engine::ImageData* ShownImage(const engine::PictureEntity* p) {
  engine::ImageRef ref;
  p->GetImageRef(&ref);
  return ref.image;
}

TEST(MatchFrame, OnlyAMatchClientBuildsTheWaitBoard) {
  // 499 and 500 sit on either side of the limit: from 500 on the board is still built, but the
  // countdown and the fee are not.
  const struct {
    bool match;
    int32_t state;
    bool board, countdownAndFee;
  } cases[] = {
      {false, 0, false, false},
      {true, 0, true, true},
      {true, 499, true, true},
      {true, 500, true, false},  // the match has begun: no countdown, no fee
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    Scene scene;
    // The state has to be written before Start, because the items are checked right after it with
    // no step between that could rebuild them.
    scene.app.MatchStatus()[2] = c.state;
    scene.Start(1024, 700, MatchSkin(), c.match);
    CGameFrame* f = scene.frame;
    EXPECT_EQ(f->GetWaitBoard() != nullptr, c.board);
    EXPECT_EQ(f->GetEventQueue() != nullptr, c.board);
    // In the row without a match both sides are null, so a global queue pointer left over from
    // another frame would fail here.
    EXPECT_EQ(GetGameFrameEventQueue(), f->GetEventQueue());
    EXPECT_EQ(f->GetSignUpButton() != nullptr, c.board);
    EXPECT_EQ(f->GetGiveUpButton() != nullptr, c.board);
    EXPECT_EQ(f->GetRoundText() != nullptr, c.board);
    EXPECT_EQ(f->GetRestTablesText() != nullptr, c.board);
    EXPECT_EQ(f->GetCountdownText() != nullptr, c.countdownAndFee);
    EXPECT_EQ(f->GetFeeText() != nullptr, c.countdownAndFee);
    if (c.countdownAndFee) {
      // The fee rides on the sign-up button.
      EXPECT_TRUE(f->GetSignUpButton()->GetPicture()->HasChild(f->GetFeeText()->GetId()));
    }
    if (c.board) {
      EXPECT_EQ(f->GetWaitBoard()->GetLayer(), engine::kTopLayer);
    }
  }
}

TEST(MatchFrame, TheMatchItemsKeepTheirPlacesOnTheView) {
  Scene scene;
  scene.Start(1280, 700, MatchSkin(), true);
  scene.AddChildren();
  scene.Relayout();
  CGameFrame* f = scene.frame;
  // The view: (4, 25) to (988, 696); centre (496, 360.5), height 671.
  ASSERT_EQ(Scene::RectOf(scene.view), (engine::Rect{4, 25, 988, 696}));
  EXPECT_EQ(f->GetWaitBoard()->GetX(), 496.0);
  EXPECT_EQ(f->GetWaitBoard()->GetY(), 360.5);
  EXPECT_EQ(f->GetCountdownText()->GetX(), 496.0);
  EXPECT_EQ(f->GetSignUpButton()->GetX(), 496.0);
  // Two thirds down the view: 25 + 447.33 = 472.33. Thirds are not exact in binary, hence the
  // tolerance; the halves above compare exactly.
  EXPECT_NEAR(f->GetSignUpButton()->GetY(), 25 + 2 * 671 / 3.0, 1e-9);
  EXPECT_EQ(f->GetGiveUpButton()->GetLeft(), 4.0);
  EXPECT_EQ(f->GetGiveUpButton()->GetBottom(), 696.0);
  engine::ImageText* rest = f->GetRestTablesText();
  EXPECT_EQ(rest->GetX(), f->GetWaitBoard()->GetX());
  // Y is the text's centre, so this leaves a gap of 5 between the text and the board. A text 16
  // high would be centred 13 above the board's top.
  EXPECT_EQ(rest->GetY(), f->GetWaitBoard()->GetTop() - rest->GetHeight() / 2 - 5);

  f->PlayMatchAnimation("anim_go");
  engine::PictureEntity* once = f->GetMatchAnimation();
  ASSERT_NE(once, nullptr);
  EXPECT_TRUE(once->IsVisible());
  EXPECT_EQ(once->GetX(), 496.0);
  // The one-shot animation sits a third of the way down, at 25 + 223.67 = 248.67, above the
  // board's centre at 360.5.
  EXPECT_NEAR(once->GetY(), 25 + 671 / 3.0, 1e-9);
  EXPECT_EQ(once->GetWidth(), 50.0);
  f->StopMatchAnimation();
  EXPECT_FALSE(once->IsVisible());
  // Stopping hides the picture at full opacity instead of fading it, so the next play does not
  // start from a transparent picture.
  EXPECT_EQ(once->GetOpacity(), 1.0);
  f->PlayMatchAnimation("anim_go");
  EXPECT_EQ(f->GetMatchAnimation(), once) << "the one-shot picture is made once";
  EXPECT_TRUE(once->IsVisible());
}

TEST(MatchFrame, TheSignUpButtonRestsForFiveSeconds) {
  Scene scene;
  scene.Start(1024, 700, MatchSkin(), true);
  CGameFrame* f = scene.frame;
  engine::Button* signUp = f->GetSignUpButton();
  ASSERT_TRUE(signUp->IsEnabled());
  // The command goes straight to the frame's handler, so the test depends neither on the pointer
  // nor on where the button lies.
  EngineEvent click{f->GetId(), kCmdFrameSignUp, 0, 0};
  f->HandleEvent(&click);
  EXPECT_FALSE(signUp->IsEnabled());
  // The two pumps bracket the pause: at 4900 ms the button still rests, and at 5100 ms it must be
  // back.
  scene.Pump(4900);
  EXPECT_FALSE(signUp->IsEnabled());
  scene.Pump(200);
  EXPECT_TRUE(signUp->IsEnabled());

  // The give-up button has a pause of its own, started by its own command; one pump of 5100 ms
  // takes it past the end.
  engine::Button* giveUp = f->GetGiveUpButton();
  EngineEvent giveUpClick{f->GetId(), kCmdFrameGiveUp, 0, 0};
  f->HandleEvent(&giveUpClick);
  EXPECT_FALSE(giveUp->IsEnabled());
  scene.Pump(5100);
  EXPECT_TRUE(giveUp->IsEnabled());
}

TEST(MatchFrame, TheWaitBoardShowsTheAnimationOfItsKindAndHidesWithItsItems) {
  Scene scene;
  scene.Start(1024, 700, MatchSkin(), true);
  CGameFrame* f = scene.frame;
  engine::PictureEntity* board = f->GetWaitBoard();
  // Looks the picture up by name through the frame. The comparison below is by pointer, so it
  // relies on one name giving the same image as the board holds.
  const auto imageOf = [&](const char* name) {
    engine::ImageRef ref;
    f->GetImageRef(&ref, name, 0);
    return ref.image;
  };
  // The order of the rows matters. Kind 2 is expected to show what kind 3 has just set, so moving
  // that row would change its expected picture.
  const struct {
    int kind;
    const char* shown;
  } kinds[] = {
      {3, "animation_WaitCaclRank"},
      {2, "animation_WaitCaclRank"},  // no such kind: the board stays as it was
      {4, "animation_WaitFinal"},
      {1, "animation_WaitArrangeTable"},
  };
  for (const auto& k : kinds) {
    f->ShowWaitAnimation(k.kind);
    EXPECT_EQ(ShownImage(board), imageOf(k.shown)) << k.kind;
  }
  // The board must be showing here, or the check after the hide would prove nothing.
  EXPECT_TRUE(board->IsVisible());
  // This one call has to take down the board, the rest-tables text and both buttons.
  f->HideMatchWaitBoard();
  EXPECT_FALSE(board->IsVisible());
  EXPECT_FALSE(f->GetRestTablesText()->IsVisible());
  EXPECT_FALSE(f->GetSignUpButton()->IsVisible());
  EXPECT_FALSE(f->GetGiveUpButton()->IsVisible());
}

}  // namespace
