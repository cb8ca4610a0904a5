// The root frame's player detail popup: the rates it prints, the record of its match layout,
// where it opens, who may open it, what a refresh asks of the hall, and how it fades, pins and
// closes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/text_entity.h"
#include "frame_fixture.h"
#include "net/hall_ids.h"
#include "platform/headless.h"

namespace {

using engine::EngineEvent;
using engine::Rect;

// The popup background is 200 by 250 and the small board 40 high; the placement test's expected
// edges are built from these sizes, so changing either here breaks its rows.
std::vector<frametest::SkinPicture> DetailSkin() {
  std::vector<frametest::SkinPicture> skin = frametest::FullSkin();
  skin.push_back({"bit_playerdetail", 200, 250, 0xFF203040});
  skin.push_back({"PlayerBoardSmall", 60, 40, 0xFF304050});
  skin.push_back({"btn_redcrossEx", 16, 16, 0xFF405060, 4});
  skin.push_back({"btn_buycharacter", 40, 20, 0xFF506070, 4});
  skin.push_back({"bit_Duan", 30, 30, 0xFF607080, 5});
  return skin;
}

// Runs a frame with both children on an 800 by 600 work area and stands in for the hall: messages
// the frame posts are collected in posts, and a test hands in the answer itself by calling the
// frame.
class FrameDetailTest : public ::testing::Test, public frametest::FrameScene<> {
 protected:
  void SetUp() override {
    Start(800, 600, DetailSkin());
    AddChildren();
    Relayout();
    app.SetHallPoster([this](uint32_t message, uint32_t w, uint32_t l) {
      posts.push_back({message, w, l});
      return 1;
    });
    // Read only after Relayout, since the expected popup positions are measured from the settled
    // view rectangle.
    view_ = RectOf(view);
  }
  void TearDown() override { Stop(); }
  nbx::hall::UserRecord User(int32_t id) {
    nbx::hall::UserRecord r;
    r.SetUserId(id);
    r.SetName("张三");
    return r;
  }
  engine::TextEntity* Popup() { return frame->GetPlayerDetail(); }
  // Calls the frame's handler directly, so the effect can be checked on the next line without
  // pumping the loop.
  void Command(uint32_t code, uintptr_t w = 0, uintptr_t l = 0) {
    EngineEvent ev{frame->GetId(), code, w, l};
    frame->HandleEvent(&ev);
  }
  struct Post {
    uint32_t message, w, l;
  };
  std::vector<Post> posts;
  Rect view_{};
};

TEST(PlayerDetailRates, WinAndDisconnectRates) {
  struct Row {
    int w, l, d;
    const char* rate;
  };
  // The win rate is wins over games played: 3 of 4 gives 75.00%, 1 of 3 gives 33.33%. With no
  // games it is a plain 100%, without decimals.
  const Row rows[] = {
      {0, 0, 0, "100%"}, {3, 1, 0, "75.00%"}, {1, 2, 0, "33.33%"}, {0, 5, 0, "0.00%"}};
  for (const Row& r : rows) EXPECT_EQ(PlayerWinRate(r.w, r.l, r.d), r.rate) << r.w << r.l << r.d;
  EXPECT_EQ(PlayerDisconnectRate(0, 0), "0.00%");
  // The second argument is the total, not the remainder: 1 of 3 is 33.33%, where 1 against 3
  // others would be 25.00%.
  EXPECT_EQ(PlayerDisconnectRate(1, 3), "33.33%");
}

// Word takes a byte offset into the match record. Each number set here is different, so two
// swapped fields would show up. Offset 100 has no source in the start-up record and stays 0.
TEST(PlayerDetailRecord, TheMatchRecordTakesTheStartupFieldsAtTheirPlaces) {
  nbx::hall::StartupPlayerRecord s;
  s.SetUserId(41);
  s.SetAvatar(17);
  s.SetName("李四");
  s.SetGrade(3);
  s.SetGradeScore(120);
  s.SetNextGradeScore(200);
  s.SetWins(5);  // offset 196: this match's wins
  s.SetLosses(6);
  s.SetDraws(7);
  const MatchPlayerDetail d = MatchPlayerDetailFrom(s);
  EXPECT_EQ(d.UserId(), 41);
  EXPECT_EQ(d.CharacterId(), 17);
  EXPECT_EQ(d.Name(), "李四");
  EXPECT_EQ(d.Word(68), 3);
  EXPECT_EQ(d.Word(72), 120);
  EXPECT_EQ(d.Word(76), 200);
  EXPECT_EQ(d.Word(100), 0);
  EXPECT_EQ(d.Word(116), 5);
  EXPECT_EQ(d.Word(120), 6);
  EXPECT_EQ(d.Word(124), 7);
  EXPECT_EQ(d.Word(134), 0);  // past the end
}

TEST_F(FrameDetailTest, ThePopupOpensTowardsTheViewsCentreAndKeepsClearOfItsEdges) {
  // Drawing and placing are separate steps: this call fills the popup for user 7, and
  // PlacePlayerDetailAt below makes it visible.
  frame->ShowRoomPlayerDetail(User(7));
  ASSERT_NE(Popup(), nullptr);
  EXPECT_FALSE(Popup()->IsVisible());  // drawing alone shows nothing
  const int m = 40;                    // the small board's height
  const int l = view_.left, t = view_.top, r = view_.right, b = view_.bottom;
  struct Row {
    const char* where;
    int x, y;
    double left, top;  // expected popup edges
  };
  // The popup grows from the point towards the middle, so in the right half its right edge lies on
  // the point and in the lower half its bottom edge does. The point is first kept 40 pixels inside
  // the view: y = b - 10 becomes b - 40, which puts the top at b - 290, and x = l + 2 becomes l +
  // 40.
  const Row rows[] = {
      {"top left", l + 100, t + 100, l + 100.0, t + 100.0},
      {"top right", r - 60, t + 100, r - 60 - 200.0, t + 100.0},
      {"bottom left", l + 100, b - 100, l + 100.0, b - 100 - 250.0},
      {"bottom right", r - 60, b - 100, r - 60 - 200.0, b - 100 - 250.0},
      {"near the bottom", l + 100, b - 10, l + 100.0, b - m - 250.0},
      {"at the left edge", l + 2, t + 100, l + m + 0.0, t + 100.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.where);
    frame->PlacePlayerDetailAt(7, row.x, row.y);
    EXPECT_TRUE(Popup()->IsVisible());
    EXPECT_DOUBLE_EQ(Popup()->GetOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(Popup()->GetZ(), 70000.0);
    EXPECT_NEAR(Popup()->GetLeft(), row.left, 1.0);
    EXPECT_NEAR(Popup()->GetTop(), row.top, 1.0);
  }
}

TEST_F(FrameDetailTest, RoomClicksAskTheHallExceptForOthersAtARandomTable) {
  // Makes user 1 the local player, which is what separates the "myself" row from the "another"
  // row.
  app.CommandLine().userId = 1;
  struct Row {
    const char* what;
    bool random;
    bool lookOn;
    int32_t user;
    bool asks;
  };
  const Row rows[] = {
      {"normal room", false, false, 9, true},
      {"random, another", true, false, 9, false},
      {"random, myself", true, false, 1, true},
      {"random, looking on", true, true, 9, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    posts.clear();
    // Bit 0x8 of the room configuration marks a random table.
    app.Room().SetConfigs(r.random ? 0x8 : 0);
    app.CommandLine().lookOn = r.lookOn ? 1 : 0;
    engine::InputState at;
    Command(kCmdFramePlayerDetailFirst, static_cast<uintptr_t>(r.user),
            reinterpret_cast<uintptr_t>(&at));
    // An assertion rather than an expectation, because posts[0] is read next and must exist.
    ASSERT_EQ(posts.size(), r.asks ? 1u : 0u);
    if (r.asks) {
      EXPECT_EQ(posts[0].message, nbx::hall::kMsgPlayerDetailRequest);
      EXPECT_EQ(posts[0].l, static_cast<uint32_t>(r.user));
      EXPECT_EQ(posts[0].w, host.GetCore()->GetWindowId());
    }
  }
}

TEST_F(FrameDetailTest, TheHallsAnswerShowsAndPlacesAndARefreshAsksOnlyWhileShown) {
  frame->RefreshShownPlayerDetail();  // no popup yet
  EXPECT_TRUE(posts.empty());
  // The first answer opens the popup at the cursor, so the cursor is set beforehand; moving it
  // before the second answer shows that the popup is not placed again.
  plat::headless::SetCursorScreenPos(300, 200);
  frame->OnPlayerDetailAnswer(User(7));
  ASSERT_NE(Popup(), nullptr);
  EXPECT_TRUE(Popup()->IsVisible());
  EXPECT_EQ(frame->GetDetailUserId(), 7);
  const double x = Popup()->GetX();
  // A second answer for the user shown redraws in place.
  plat::headless::SetCursorScreenPos(600, 500);
  frame->OnPlayerDetailAnswer(User(7));
  EXPECT_DOUBLE_EQ(Popup()->GetX(), x);

  frame->RefreshShownPlayerDetail();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].l, 7u);
  EXPECT_TRUE(Popup()->IsVisible());   // a refresh does not hide first
  Command(kCmdFramePlayerDetailLast);  // the close button
  EXPECT_FALSE(Popup()->IsVisible());
  // With the popup closed nothing is asked, so the count stays at the one post from the earlier
  // refresh.
  frame->RefreshShownPlayerDetail();
  EXPECT_EQ(posts.size(), 1u);
}

TEST_F(FrameDetailTest, HidingFadesOnlyTheShownUser) {
  frame->OnPlayerDetailAnswer(User(7));
  // User 8 is not the one shown, so even after the time a fade needs the popup is still fully
  // opaque.
  frame->HidePlayerDetail(8);
  Pump(500);
  EXPECT_TRUE(Popup()->IsVisible());
  EXPECT_DOUBLE_EQ(Popup()->GetOpacity(), 1.0);
  frame->HidePlayerDetail(7);
  Pump(500);
  EXPECT_FALSE(Popup()->IsVisible());
}

TEST_F(FrameDetailTest, AMatchNoticeDrawsAndPinsTheMatchLayoutBesideTheList) {
  // As a match client the frame answers clicks from its own start-up records, so no request
  // reaches the hall.
  app.SetMatchClient(1);
  nbx::hall::StartupPlayerRecord& s = app.StartupPlayer(0);
  s.SetUserId(41);
  s.SetName("李四");
  s.SetAvatar(3);
  // A click draws the match layout from the start-up record without showing it.
  Command(kCmdFramePlayerDetailFirst, 41, 0);
  ASSERT_NE(Popup(), nullptr);
  EXPECT_EQ(frame->GetDetailUserId(), 41);
  EXPECT_EQ(frame->GetDetailCharacterId(), 3);
  EXPECT_FALSE(Popup()->IsVisible());
  EXPECT_TRUE(posts.empty());
  // Somebody without a record clears the shown user.
  Command(kCmdFramePlayerDetailFirst, 99, 0);
  // -1 means no user is shown.
  EXPECT_EQ(frame->GetDetailUserId(), -1);

  const MatchPlayerDetail d = MatchPlayerDetailFrom(s);
  // Only the first 100 bytes are passed, which cuts off the win, loss and draw words at 116 to
  // 124. The notice still pins the popup and shows it.
  frame->OnMatchPlayerDetail(d.data(), 100);  // a short body is zero-filled
  EXPECT_EQ(frame->IsDetailPinned(), 1);
  EXPECT_TRUE(Popup()->IsVisible());
  // The pinned popup sits against the view's right edge with its centre a third of the way down,
  // independent of the cursor.
  EXPECT_NEAR(Popup()->GetRight(), view_.right, 1.0);
  EXPECT_NEAR(Popup()->GetY(), view_.top + view_.Height() / 3.0, 1.0);  // no user list
  // Pinned: leaving the popup does not fade it.
  engine::InputState away;
  away.pointerX = 1;
  away.pointerY = 1;
  Command(80000050, 0, reinterpret_cast<uintptr_t>(&away));
  Pump(500);
  EXPECT_TRUE(Popup()->IsVisible());
  // Closing also releases the pin, which otherwise keeps the popup from fading.
  Command(kCmdFramePlayerDetailLast);
  EXPECT_EQ(frame->IsDetailPinned(), 0);
  EXPECT_FALSE(Popup()->IsVisible());
}

// Standalone, a click takes the player from the table and shows the popup in the same call, unlike
// the match client, where a click only draws. No pointer state is passed, and the popup still
// appears.
TEST_F(FrameDetailTest, StandaloneShowsTheTablesRecordAtOnce) {
  app.SetStandalone(1);
  app.Seat(12, 1, "王五");
  Command(kCmdFramePlayerDetailFirst, 12, 0);
  EXPECT_TRUE(posts.empty());
  ASSERT_NE(Popup(), nullptr);
  EXPECT_TRUE(Popup()->IsVisible());
  EXPECT_EQ(frame->GetDetailUserId(), 12);
}

}  // namespace
