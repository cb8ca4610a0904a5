// The match screens of the root frame: the countdown's texts and its give-up button, the state
// pictures with the sign-up fee or the close 15 s later, the notice board, the promotion state
// and the stages of the match's start.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/game_core.h"
#include "engine/graphics/pps_image.h"
#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "engine/resources/resource_module.h"
#include "frame_fixture.h"
#include "framework/frame_commands.h"
#include "platform/loop.h"

namespace {

using engine::EngineEvent;

// The match-begin animation is not among these extras; the test of the match's start registers its
// own, with real frame delays.
std::vector<frametest::SkinPicture> ScreensSkin() {
  std::vector<frametest::SkinPicture> skin = frametest::FullSkin();
  const std::vector<frametest::SkinPicture> extra = {
      {"animation_WaitArrangeTable", 100, 60, 0xFF101010, 3},
      {"btn_signup", 40, 20, 0xFF404040, 4},
      {"btn_giveup", 30, 24, 0xFF505050, 4},
      {"word_waitmatchstart", 18, 20, 0xFF606060, 18},
      {"digit_waitmatchstart", 10, 20, 0xFF707070, 10},
      {"word_washturn", 18, 20, 0xFF808080, 6},
      {"word_resttable", 18, 16, 0xFF909090, 11},
      {"animation_NoSignUp", 120, 70, 0xFF111111, 2},
      {"bit_Washout", 120, 70, 0xFF121212},
      {"bit_SystemCancel", 120, 70, 0xFF131313},
      {"bit_SelfCancel", 120, 70, 0xFF141414},
      {"bit_promo", 110, 60, 0xFF151515},
      {"bit_systemboard", 300, 200, 0xFF161616},
      {"btn_gameset_ok", 40, 20, 0xFF171717, 4},
  };
  skin.insert(skin.end(), extra.begin(), extra.end());
  return skin;
}

// The result is good for comparing with an image looked up by name, not for reading after the
// reference is gone.
engine::ImageData* ShownImage(const engine::PictureEntity* p) {
  engine::ImageRef ref;
  p->GetImageRef(&ref);
  return ref.image;
}

class ChatBars : public frametest::RecordingChild {
 public:
  // The text is copied while the event is being handled, because the event carries a bare pointer
  // that need not stay valid later. A zero pointer adds no line.
  int HandleEvent(const EngineEvent* ev) override {
    if (ev->code == kCmdAppendChatText && ev->wparam)
      chat.push_back(reinterpret_cast<const char*>(ev->wparam));
    // The event still goes to the recorder, as Codes reads the list kept there.
    return RecordingChild::HandleEvent(ev);
  }
  std::vector<std::string> chat;
};

class MatchScreensTest : public ::testing::Test, public frametest::FrameScene<> {
 protected:
  void SetUp() override {
    Start(1024, 700, ScreensSkin(), true);
    // The two children are made by hand so that the bars can be ones that collect chat. Both must
    // be in place before the layout.
    view = new frametest::RecordingChild();
    frame->SetMainGame(view);
    chatBars_ = new ChatBars();
    bars = chatBars_;
    frame->SetSubSystem(bars);
    Relayout();
    // The window's id is kept because a washout closes the window, and the test then has to ask
    // whether it still exists.
    window_ = host.GetLoopWindow();
  }
  void TearDown() override { Stop(); }
  // The tests drive the frame through these shared words: 2 is the state, 8 the seconds left, 9
  // the score needed, and 11 a value passed on with event 80000028.
  int32_t* Status() { return app.MatchStatus(); }
  // Keeps the order of arrival and drops codes below 80000000, so other traffic does not disturb
  // the exact comparisons.
  std::vector<uint32_t> Codes(const frametest::RecordingChild* c) {
    std::vector<uint32_t> out;
    for (const EngineEvent& e : c->seen)
      if (e.code >= 80000000) out.push_back(e.code);
    return out;
  }
  ChatBars* chatBars_ = nullptr;
  plat::WindowId window_ = 0;
};

TEST(MatchCountdownText, LargestUnitFirstAndSecondsAlways) {
  // Once a larger unit appears, the smaller ones follow even at zero: 86400 gives one day and
  // three zeros. 3724 is 3600 + 120 + 4, so one hour, two minutes and four seconds.
  const struct {
    int32_t s;
    const char* text;
  } rows[] = {
      {3724, "比赛倒计时:1小时2分4秒"},
      {90060, "比赛倒计时:1天1小时1分0秒"},
      {58, "比赛倒计时:58秒"},
      {3599, "比赛倒计时:59分59秒"},
      {86400, "比赛倒计时:1天0小时0分0秒"},
      {0, "比赛倒计时:0秒"},
  };
  for (const auto& r : rows) EXPECT_EQ(MatchCountdownText(r.s), r.text) << r.s;
}

TEST(MatchFeeText, KindsAndTheRestTables) {
  EXPECT_EQ(MatchFeeText(1, 500), "报名费500两\r\n");
  EXPECT_EQ(MatchFeeText(2, 3), "报名费3通宝\r\n");
  // A kind other than 1 and 2 gives no text, even with an amount.
  EXPECT_EQ(MatchFeeText(3, 3), "");
  EXPECT_EQ(RestTablesText(5, 0), "还有5桌游戏中");
  // With places to win, the promotion part is added, and the leading space belongs to that form.
  EXPECT_EQ(RestTablesText(5, 8), " 还有5桌游戏中，前8名晋级");
}

TEST_F(MatchScreensTest, TheCountdownTicksAtOnceThenEverySecondAndHidesGiveUpInTheLastMinute) {
  // 61 is chosen so that the immediate tick leaves 60, where give-up still shows, and the next one
  // leaves 59, where it is gone.
  Status()[8] = 61;
  Status()[11] = 42;
  frame->StartMatchCountdown();
  EXPECT_EQ(Status()[8], 60);  // the first tick comes at once
  ASSERT_NE(frame->GetCountdownText(), nullptr);
  EXPECT_TRUE(frame->GetCountdownText()->IsVisible());
  EXPECT_NE(frame->GetCountdownKey(), 0u);
  // The button is shown after that first tick, in the view's bottom-left corner.
  ASSERT_NE(frame->GetGiveUpButton(), nullptr);
  EXPECT_TRUE(frame->GetGiveUpButton()->IsVisible());
  const engine::Rect v = RectOf(view);
  EXPECT_NEAR(frame->GetGiveUpButton()->GetLeft(), v.left, 0.5);
  EXPECT_NEAR(frame->GetGiveUpButton()->GetBottom(), v.bottom, 0.5);
  EXPECT_EQ(Codes(view), (std::vector<uint32_t>{80000030, 80000028}));
  // The last event carries status word 11, set to 42 above.
  EXPECT_EQ(view->seen.back().wparam, 42u);
  // The bars receive the same two codes as the view and then 80000083 as well.
  EXPECT_EQ(Codes(bars), (std::vector<uint32_t>{80000030, 80000028, 80000083}));
  // Small steps stop right at the second tick; the limit of 1200 ms leaves some room over the
  // one-second period.
  for (int t = 0; t < 1200 && Status()[8] == 60; t += 5) Pump(5);
  EXPECT_EQ(Status()[8], 59);
  EXPECT_FALSE(frame->GetGiveUpButton()->IsVisible());
  // From state 500 on, the next tick stops it.
  Status()[2] = 500;
  // One more period is enough: the tick itself sees state 500, hides the text and clears the
  // timer's key.
  Pump(1100);
  EXPECT_FALSE(frame->GetCountdownText()->IsVisible());
  EXPECT_EQ(frame->GetCountdownKey(), 0u);
}

TEST_F(MatchScreensTest, ACountdownOfNothingShowsZeroAndStartsNoTimer) {
  Status()[8] = 0;
  frame->StartCountdownTimer();
  EXPECT_TRUE(frame->GetCountdownText()->IsVisible());
  // A key of zero means no timer runs, so the seconds cannot be counted below zero.
  EXPECT_EQ(frame->GetCountdownKey(), 0u);
}

TEST_F(MatchScreensTest, StatePicturesOfferTheSignUpWithItsFeeOrCloseLater) {
  struct Row {
    const char* what;
    int kind, amount;
    bool feeShown;
  };
  // The fee's visibility follows the amount and not the text: kind 3 shows the item although its
  // text is empty, while kind 1 with amount 0 keeps it hidden.
  const Row rows[] = {{"silver", 1, 500, true},
                      {"tongbao", 2, 3, true},
                      {"kind 3", 3, 3, true},
                      {"no fee", 1, 0, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    app.SetMatchFee(r.kind, r.amount);
    // Hidden again before each row, so a fee left showing by the row before cannot pass for this
    // one's.
    frame->GetFeeText()->Hide();
    frame->ShowMatchNotSignedUp();
    EXPECT_TRUE(frame->GetWaitBoard()->IsVisible());
    EXPECT_TRUE(frame->GetSignUpButton()->IsVisible());
    EXPECT_EQ(frame->GetFeeText()->IsVisible(), r.feeShown);
  }
  // A washout leaves the countdown running and closes the program 15 s later.
  Status()[8] = 1000;
  frame->StartCountdownTimer();
  frame->ShowMatchWashout();
  EXPECT_NE(frame->GetCountdownKey(), 0u);
  // The close is bracketed: at 14000 ms the window is still there, and at 15200 ms it must be
  // gone.
  Pump(14000);
  EXPECT_TRUE(plat::WindowExists(window_));
  EXPECT_TRUE(frame->GetCountdownText()->IsVisible());
  Pump(1200);
  // After the close the test asks about the saved window id alone and does not touch the frame.
  EXPECT_FALSE(plat::WindowExists(window_));
}

TEST_F(MatchScreensTest, ASystemCancelStopsTheCountdownFirst) {
  Status()[8] = 1000;
  frame->StartCountdownTimer();
  frame->ShowMatchSystemCancel();
  // Unlike a washout, a system cancel ends the countdown, so both the key and the text must be
  // gone.
  EXPECT_EQ(frame->GetCountdownKey(), 0u);
  EXPECT_FALSE(frame->GetCountdownText()->IsVisible());
  EXPECT_FALSE(frame->GetSignUpButton()->IsVisible());
}

TEST_F(MatchScreensTest, SignUpAnswersShowTheNoticeBoard) {
  frame->OnSignUpOk();
  engine::Entity* board = frame->GetSystemBoardCanvas();
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(board->IsVisible());
  const engine::Rect v = RectOf(view);
  // The board's centre lies a third of the view's height below its top.
  EXPECT_NEAR(board->GetY(), v.top + v.Height() / 3, 0.5);
  EngineEvent hide{board->GetId(), 19840376, 0, 0};
  // The event carries the board's id and goes through the object module, so the hide takes the
  // usual delivery path and not a direct call.
  Objects()->DeliverEvent(&hide);
  EXPECT_FALSE(board->IsVisible());
  frame->OnWithdrawn();
  // The second answer reuses the board of the first and must bring it back after the hide.
  EXPECT_EQ(frame->GetSystemBoardCanvas(), board);
  EXPECT_TRUE(board->IsVisible());
}

TEST_F(MatchScreensTest, PromotionNoticesAndTheFinalStage) {
  // In this body the word at 16 chooses chat (0) or picture (1), the word at 20 gives the tables
  // left, and the text or picture name starts at 28, leaving 36 bytes.
  uint8_t body[64] = {};
  auto put = [&](size_t at, int32_t v) { std::memcpy(body + at, &v, 4); };
  // A chat notice with 5 tables and no places.
  put(20, 5);
  std::strcpy(reinterpret_cast<char*>(body + 28), "第二轮开始");
  frame->ShowPromotionInfo(body, sizeof(body));
  ASSERT_EQ(chatBars_->chat.size(), 1u);
  EXPECT_EQ(chatBars_->chat[0], " <z=vq系统通知><c=255> 第二轮开始");
  EXPECT_TRUE(frame->GetRestTablesText()->IsVisible());
  // A picture: the wait picture shows it at the view's centre.
  frame->GetRestTablesText()->Hide();
  put(16, 1);
  put(20, 0);
  std::memset(body + 28, 0, 36);
  std::strcpy(reinterpret_cast<char*>(body + 28), "bit_promo");
  frame->ShowPromotionInfo(body, sizeof(body));
  EXPECT_TRUE(frame->GetWaitBoard()->IsVisible());
  engine::ImageRef promo;
  frame->GetImageRef(&promo, "bit_promo", 0);
  // With the flag at 1 the same text field is taken as a picture name, and the wait board must
  // hold that very image.
  EXPECT_EQ(ShownImage(frame->GetWaitBoard()), promo.image);
  EXPECT_FALSE(frame->GetRestTablesText()->IsVisible());  // 0 tables: left as it was
  // A text that fills the body without its zero is read within the body only.
  std::memset(body + 28, 'x', 36);
  put(16, 0);
  chatBars_->chat.clear();
  frame->ShowPromotionInfo(body, sizeof(body));
  ASSERT_EQ(chatBars_->chat.size(), 1u);
  // 28 + 36 = 64, so exactly 36 letters may appear; one more would mean reading past the body.
  EXPECT_EQ(chatBars_->chat[0], " <z=vq系统通知><c=255> " + std::string(36, 'x'));
  // From state 600 on nothing shows.
  Status()[2] = 600;
  chatBars_->chat.clear();
  frame->ShowPromotionInfo(body, sizeof(body));
  EXPECT_TRUE(chatBars_->chat.empty());
}

TEST_F(MatchScreensTest, TheMatchBeginsInThreeStagesAndEndsWithTheReadyRequest) {
  // The start animation: two frames of 100 ms each, played once.
  engine::ImageData img;
  img.width = 80;
  img.height = 40;
  img.frameCount = 2;
  img.frameColumns = 1;
  img.flags = engine::kImageDelays;
  // 80 by 40 pixels, two frames, four bytes each: 25600 bytes.
  img.byteSize = 80 * 40 * 2 * 4;
  img.pixels = std::make_unique<uint8_t[]>(img.byteSize);
  std::memset(img.pixels.get(), 0x80, img.byteSize);
  img.delays = std::make_unique<uint32_t[]>(2);
  img.delays[0] = img.delays[1] = 100;
  const std::vector<uint8_t> pps = engine::WritePps(img);
  // AddData takes over the buffer through a unique pointer, so the bytes must first be copied out
  // of the vector.
  auto bytes = std::make_unique<uint8_t[]>(pps.size());
  std::memcpy(bytes.get(), pps.data(), pps.size());
  auto* resources =
      static_cast<engine::ResourceModule*>(host.GetCore()->FindModule(engine::kResourceModuleId));
  engine::ResKey key;
  // The animation has to be registered before the match begins, because the frame looks for it by
  // name in its first stage.
  resources->AddData(&key, "animation_MatchBegin.pps", std::move(bytes),
                     static_cast<uint32_t>(pps.size()));

  // The notice's body may be empty; this start needs nothing from it.
  frame->OnMatchBegin(nullptr, 0);
  EXPECT_EQ(Codes(bars), std::vector<uint32_t>{80000025});
  EXPECT_FALSE(frame->GetWaitBoard()->IsVisible());
  ASSERT_NE(frame->GetMatchAnimation(), nullptr);
  EXPECT_TRUE(frame->GetMatchAnimation()->IsVisible());
  // The animation plays, then fades out; the wait picture comes back last.
  for (int t = 0; t < 10000 && !frame->GetWaitBoard()->IsVisible(); t += 10) Pump(10);
  EXPECT_TRUE(frame->GetWaitBoard()->IsVisible());
  // Opacity 0 at the moment the wait picture returns shows that the fade had finished first, and
  // not that the animation was merely hidden.
  EXPECT_DOUBLE_EQ(frame->GetMatchAnimation()->GetOpacity(), 0.0);
}

TEST_F(MatchScreensTest, AnEliminationRoundShowsItsNumberForTwoSecondsAndFollowsUp) {
  // The round number comes from the application, so the notice can be passed without a body.
  app.SetEliminationRound(3);
  frame->ShowEliminationRound(nullptr, 0);
  ASSERT_NE(frame->GetRoundText(), nullptr);
  EXPECT_TRUE(frame->GetRoundText()->IsVisible());
  EXPECT_EQ(Codes(view), std::vector<uint32_t>{80000002});
  // The text stays for 2000 ms; the extra 100 lets the timer that hides it be handled.
  Pump(2100);
  EXPECT_FALSE(frame->GetRoundText()->IsVisible());
  // Round 0: no text.
  app.SetEliminationRound(0);
  frame->ShowEliminationRound(nullptr, 0);
  EXPECT_FALSE(frame->GetRoundText()->IsVisible());
}

TEST_F(MatchScreensTest, TheWelcomeLineNamesTheScoreStillNeeded) {
  app.CommandLine().userId = 77;
  nbx::hall::StartupPlayerRecord& own = app.StartupPlayer(0);
  // The record has the same user id as the command line, which marks it as the player's own.
  own.SetUserId(77);
  own.SetGrade(2);
  own.SetGradeScore(30);
  Status()[9] = 100;
  frame->ShowMatchWelcome();
  ASSERT_EQ(chatBars_->chat.size(), 1u);
  // 100 needed less the 30 already held leaves 70.
  EXPECT_NE(chatBars_->chat[0].find("<c=16711680>70段位分"), std::string::npos);
  // Grade 2 appears as 3 in the picture tag, one higher than the stored grade.
  EXPECT_NE(chatBars_->chat[0].find("<z=bit_Duan,3>"), std::string::npos);
}

}  // namespace
