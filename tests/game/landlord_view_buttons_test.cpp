// The landlord table view's buttons in the whole client: the images of the two size regimes,
// their places, start and the result box's confirm, the sound and hint settings, the card hover,
// the small panels and the buttons of waiting and table change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "game/family/player_board.h"
#include "game/landlord/game_set_panel.h"
#include "game/landlord/landlord_frame.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_view.h"
#include "game/landlord/qr_code_panel.h"
#include "net/game_ids.h"
#include "net/game_records.h"
#include "panels/game_frame.h"
#include "platform/headless.h"
#include "tests/game/support/game_harness.h"
#include "tests/game/support/landlord_table.h"
#include "tests/game/support/view_probe.h"

namespace {

using engine::EngineEvent;
using engine::Rect;

constexpr uint32_t kConfig2 = 0x2;
// Room configuration bits. The tests set both to reach the checked start request, and 0x40 alone
// for the waiting buttons.
constexpr uint32_t kConfig40 = 0x40;
constexpr uint32_t kConfig80 = 0x80;
// The tests change the setting flags first and then send this command. The music is expected to
// react to the command, not to the write of the flag.
constexpr uint32_t kCmdSoundSetting = 80000085;
constexpr uint32_t kCmdResultConfirm = 80000132;

using gametest::LandlordOptions;

// The client on the landlord frame, with the height of a board's name plate.
class Table : public gametest::LandlordTable {
 public:
  using LandlordTable::LandlordTable;
  // The base start runs first, and the && keeps the view from being touched when it fails. The
  // tests below use the start button without a null check of their own, so they must assert this
  // result before anything else.
  bool Start() { return LandlordTable::Start() && view->GetStartButton() != nullptr; }
  int PlateHeight() {
    // The height comes from the loaded image itself, so the expected place of the start button
    // follows the picture when that is exchanged.
    gametest::ViewProbe probe(h);
    return probe.Image("PlayerBoardSmall").height;
  }
};

// ---- Images and places ----

TEST(LandlordViewButtons, ButtonImagesFollowTheSurfaceWidthChosenAtCreation) {
  struct Case {
    int width;
    const char* play;
    const char* noBid;
  };
  // One width from each regime. 1601 is the first enlarged width, since the clock test below still
  // gets the normal digits at 1600.
  for (const Case& c : {Case{1280, "btnThrow", "不叫庄"}, Case{1601, "放大版_按钮_出牌", "放大版_按钮__不叫"}}) {
    SCOPED_TRACE(c.width);
    Table t(LandlordOptions(c.width));
    ASSERT_TRUE(t.Start()) << t.h.Error();
    gametest::ViewProbe probe(t.h);
    const gametest::ButtonInfo play = gametest::ViewProbe::Read(t.view->GetPlayButton());
    EXPECT_TRUE(probe.IsImage(play.image, c.play));
    // Index 3 is the bid button that carries the no-bid picture, so it is compared with the no-bid
    // image of the regime.
    const gametest::ButtonInfo noBid = gametest::ViewProbe::Read(t.view->GetBidButton(3));
    EXPECT_TRUE(probe.IsImage(noBid.image, c.noBid));
    // The start button always has the enlarged image; the sort button has one image.
    const gametest::ButtonInfo start = gametest::ViewProbe::Read(t.view->GetStartButton());
    EXPECT_TRUE(probe.IsImage(start.image, "放大版_开始按钮"));
    const gametest::ButtonInfo sort = gametest::ViewProbe::Read(t.view->GetSortToggleButton());
    EXPECT_TRUE(probe.IsImage(sort.image, "排序24_49"));
  }
}

TEST(LandlordViewButtons, BidAndCallButtonsSitOnTheButtonRowAtEachWidth) {
  for (int width : {1000, 1280, 1401}) {
    SCOPED_TRACE(width);
    Table t(LandlordOptions(width));
    ASSERT_TRUE(t.Start()) << t.h.Error();
    // The layout runs before the rectangle is read and before any place is compared, so both sides
    // of every comparison belong to the same view size.
    t.view->Layout();
    const Rect r = t.ViewRect();
    // The expected row is computed from the view's own settings and the pass button's height. A
    // changed setting therefore moves the expectation along with the buttons, while a button laid
    // out by another rule still fails.
    const int row = landlordview::ButtonRowY(r, t.view->GetInt(50019), t.view->GetInt(50016),
                                             t.view->GetPassButton()->GetHeight());
    for (int k = 0; k < CLandlordView::kBidButtons; ++k) {
      EXPECT_DOUBLE_EQ(t.view->GetBidButton(k)->GetX(), landlordview::BidButtonX(r, k)) << k;
      EXPECT_DOUBLE_EQ(t.view->GetBidButton(k)->GetY(), row) << k;
    }
    // Call buttons lie on the same row as the bid buttons and differ in their x formula only. The
    // two sets can share the row because the auction kind decides which of them is shown.
    for (int k = 0; k < CLandlordView::kCallButtons; ++k) {
      EXPECT_DOUBLE_EQ(t.view->GetCallButton(k)->GetX(), landlordview::CallButtonX(r, k)) << k;
      EXPECT_DOUBLE_EQ(t.view->GetCallButton(k)->GetY(), row) << k;
    }
    // Counted from the right edge, so it moves with the width: a view 1000 wide puts the button at
    // 960. The QR button is tied to the left edge and stays at 80 for each width.
    EXPECT_DOUBLE_EQ(t.view->GetChangeTableButton()->GetX(), r.Width() - 40);
    EXPECT_DOUBLE_EQ(t.view->GetQrButton()->GetX(), 80);
  }
}

TEST(LandlordViewButtons, TheStartButtonAndItsSloganFollowTheOwnFigure) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  const Rect r = t.ViewRect();
  CPlayerBoard* own = t.view->GetBoard(0);
  ASSERT_NE(own, nullptr);
  // The place of the start button depends on whether the own figure is shown. With the figure
  // hidden it is half the width and three quarters of the height, so a view of 1000 by 800 gives
  // 500, 600.
  own->HideFigure();
  t.view->ShowStartButton();
  engine::Button* start = t.view->GetStartButton();
  EXPECT_TRUE(start->IsVisible());
  EXPECT_DOUBLE_EQ(start->GetX(), r.Width() / 2);
  EXPECT_DOUBLE_EQ(start->GetY(), 3 * r.Height() / 4);
  EXPECT_TRUE(t.view->GetSlogan()->IsVisible());
  EXPECT_DOUBLE_EQ(t.view->GetSlogan()->GetX(), start->GetX());
  EXPECT_DOUBLE_EQ(t.view->GetSlogan()->GetY(), start->GetY() + landlordview::kSloganBelowStart);
  // Wherever the figure puts it, the slogan follows.
  const landlordview::Point p =
      landlordview::StartButtonPoint(r, own->IsFigureShown(), t.PlateHeight());
  // The expected point was computed from the figure's state as it is now, not from the state
  // assumed at the top of the test. The relayout must reach the same point from the same inputs.
  t.view->RelayoutStartButton();
  EXPECT_DOUBLE_EQ(start->GetX(), p.x);
  EXPECT_DOUBLE_EQ(t.view->GetSlogan()->GetY(), p.y + landlordview::kSloganBelowStart);
}

TEST(LandlordViewButtons, TheQrButtonWaitsForTheFirstCodeInTheFittedCorner) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // The places below hold for a fitted window only. Not fitted, the panel moves from 210 and 140
  // above the bottom to 100 and 110 above the bottom, as a later test checks.
  ASSERT_EQ(t.view->FrameFitsWorkArea(), 1);
  t.view->Layout();
  const Rect r = t.ViewRect();
  EXPECT_DOUBLE_EQ(t.view->GetQrPanel()->GetX(), 210);
  EXPECT_DOUBLE_EQ(t.view->GetQrPanel()->GetY(), r.Height() - 140);
  EXPECT_FALSE(t.view->GetQrButton()->IsVisible());
  // The push body is a zeroed head of kQrTextOffset bytes, then the text, then a closing zero
  // byte. The 17 characters used here give a body of kQrTextOffset + 18 bytes.
  std::vector<uint8_t> block(qrpanel::kQrTextOffset, 0);
  for (char c : std::string("https://m.example")) block.push_back(static_cast<uint8_t>(c));
  block.push_back(0);
  t.h.Inject(nbx::ids::kPush211920, block);
  EXPECT_TRUE(t.view->GetQrButton()->IsVisible());
  // A second layout must not hide the button again: once a code has come, its visibility has to
  // survive every relayout checked here.
  t.view->Layout();
  EXPECT_TRUE(t.view->GetQrButton()->IsVisible());

  // The panel's button, then its close.
  t.Command(kCmdLandlordQrToggle);
  EXPECT_TRUE(t.view->GetQrPanel()->IsVisible());
  EXPECT_TRUE(t.view->GetQrImage()->IsVisible());
  EXPECT_TRUE(t.view->GetQrButton()->IsVisible());  // fitted: the button stays
  t.Command(kCmdLandlordQrClose);
  EXPECT_FALSE(t.view->GetQrPanel()->IsVisible());
  EXPECT_TRUE(t.view->GetQrButton()->IsVisible());
}

TEST(LandlordViewButtons, ClockDigitsFollowTheSurfaceWidthChosenAtCreation) {
  struct Case {
    int width;
    int glyphWidth, glyphHeight;
  };
  // The normal digits are 18 x 26, the enlarged ones 22 x 32.
  for (const Case& c : {Case{1600, 18, 26}, Case{1601, 22, 32}}) {
    SCOPED_TRACE(c.width);
    Table t(LandlordOptions(c.width));
    ASSERT_TRUE(t.Start()) << t.h.Error();
    // The canvas is sized from the digit images: 2 * 18 = 36 by 26 at width 1600, and 2 * 22 = 44
    // by 32 at 1601. The pair of widths pins the limit exactly, with 1600 still on the normal
    // side.
    engine::NumberText* clock = t.view->GetClock();
    ASSERT_NE(clock, nullptr);
    ASSERT_NE(clock->GetCanvas(), nullptr);
    // Room for two digits.
    EXPECT_DOUBLE_EQ(clock->GetCanvas()->GetWidth(), 2 * c.glyphWidth);
    EXPECT_DOUBLE_EQ(clock->GetCanvas()->GetHeight(), c.glyphHeight);
  }
}

TEST(LandlordViewButtons, AWindowNotFittedPutsTheQrPanelLowerLeftAndSwapsItWithItsButton) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // The fit toggle belongs to the game frame, which is the root object here. The cast is asserted
  // because the rest of the test has no meaning under another root.
  auto* frame = dynamic_cast<CGameFrame*>(t.h.Root());
  ASSERT_NE(frame, nullptr);
  frame->ToggleFit();
  // The fit state is checked after some run time, and the root is laid out again before the
  // rectangle is read. Reading the rectangle earlier could compare the new places with the old
  // size.
  t.h.Advance(100);
  ASSERT_EQ(t.view->FrameFitsWorkArea(), 0);
  t.h.LayOutRoot();
  const Rect r = t.ViewRect();
  ASSERT_FALSE(r.IsEmpty());
  EXPECT_DOUBLE_EQ(t.view->GetQrPanel()->GetX(), 100);
  EXPECT_DOUBLE_EQ(t.view->GetQrPanel()->GetY(), r.Height() - 110);
  std::vector<uint8_t> block(qrpanel::kQrTextOffset, 0);
  for (char c : std::string("https://m.example")) block.push_back(static_cast<uint8_t>(c));
  block.push_back(0);
  t.h.Inject(nbx::ids::kPush211920, block);
  EXPECT_TRUE(t.view->GetQrButton()->IsVisible());
  // Not fitted, the panel takes the button's place while it is open.
  t.Command(kCmdLandlordQrToggle);
  EXPECT_TRUE(t.view->GetQrPanel()->IsVisible());
  EXPECT_FALSE(t.view->GetQrButton()->IsVisible());
  t.Command(kCmdLandlordQrClose);
  EXPECT_FALSE(t.view->GetQrPanel()->IsVisible());
  EXPECT_TRUE(t.view->GetQrButton()->IsVisible());
}

TEST(LandlordViewButtons, ATableClickTurnsTheTrusteeOffOnlyWhileItIsOnAndInsideTheTable) {
  // offRequests is the number of trustee-off messages expected on the wire, so a click that must
  // do nothing is a case with 0 rather than a separate test.
  struct Case {
    const char* what;
    int trustee;
    bool inside;
    size_t offRequests;
  };
  const Case cases[] = {
      {"on, inside", 1, true, 1},
      {"on, outside", 1, false, 0},
      {"off, inside", 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gametest::HarnessOptions o = LandlordOptions();
    // The click point is derived from the root rectangle, which must not be empty. The assertion
    // below guards this, since an empty rectangle would make inside and outside meaningless.
    o.layOutRoot = true;
    Table t(o);
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.view->SetTrustee(c.trustee);
    const engine::Rect root = GetRootRect();
    ASSERT_FALSE(root.IsEmpty());
    engine::InputState in;
    // Only x leaves the table, while y stays at mid height in both cases. With a root from 0 to
    // 1280 the inside point is 640 and the outside point 1285.
    in.pointerX = c.inside ? (root.left + root.right) / 2 : root.right + 5;
    in.pointerY = (root.top + root.bottom) / 2;
    // The input state travels as an address in the third argument, so it has to stay alive while
    // the command runs.
    t.Command(kCmdLandlordTrusteeClick, 0, reinterpret_cast<uintptr_t>(&in));
    size_t off = 0, on = 0;
    for (const gametest::SentRequest& s : t.h.Transport().sent) {
      // Other requests and bodies too short for the inner word are skipped. Twelve bytes hold
      // three 32-bit words, and the length has to be checked before the copy reads from the body.
      if (s.id != nbx::ids::kReqGameMessage || s.body.size() < 12) continue;
      int32_t inner = 0;
      std::memcpy(&inner, s.body.data() + 4 * nbx::rec::gameMsg::kInner, 4);
      // Each comparison adds 0 or 1, so one pass counts both message kinds.
      off += inner == kTableMsgTrusteeOff;
      on += inner == kTableMsgTrusteeOn;
    }
    EXPECT_EQ(off, c.offRequests);
    // Checked in every case, because a click on the table may end the trustee but must never
    // switch it on.
    EXPECT_EQ(on, 0u);
  }
}

// ---- Start ----

TEST(LandlordViewStart, AHiddenStartButtonStartsNothing) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // The command is sent although the button is hidden, so the handler itself must look at the
  // visibility. Both start requests are checked because the room's configuration decides which of
  // them would go out.
  t.view->GetStartButton()->Hide();
  t.Command(kCmdViewStart);
  EXPECT_EQ(t.Sent(nbx::ids::kReqStart), 0u);
  EXPECT_EQ(t.Sent(nbx::ids::kReqStartChecked), 0u);
}

TEST(LandlordViewStart, AfterAPlayerLeftStartOnlyHidesTheButtonAndTheSlogan) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.view->ShowStartButton();
  // Set after the button is shown, so that the button and slogan are visible at first and their
  // hiding can only come from the command. The same command in the same kind of room sends one
  // start request when the flag is not set.
  t.h.App().SetPlayerLeftFlag(1);
  t.Command(kCmdViewStart);
  EXPECT_FALSE(t.view->GetStartButton()->IsVisible());
  EXPECT_FALSE(t.view->GetSlogan()->IsVisible());
  EXPECT_EQ(t.Sent(nbx::ids::kReqStart), 0u);
}

TEST(LandlordViewStart, AnOwnChairAlreadyStartedSendsNothing) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.view->ShowStartButton();
  // The own chair is 0 in the default options. Its status word already says started, so the
  // command has nothing to ask the server for.
  t.Info()->SetChairStatusWord(0, CLandlordGameInfo::kChairStarted);
  t.Command(kCmdViewStart);
  EXPECT_FALSE(t.view->GetStartButton()->IsVisible());
  EXPECT_FALSE(t.view->GetSlogan()->IsVisible());
  EXPECT_EQ(t.Sent(nbx::ids::kReqStart), 0u);
  gametest::ViewProbe probe(t.h);
  // The board's mark must be up even though no request went out, since the status word alone is
  // enough to show the chair as started.
  EXPECT_TRUE(probe.BoardAt(0)->markShown);
}

TEST(LandlordViewStart, APlainRoomSendsStartAndKeepsTheSloganOffWithTheButton) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.view->ShowStartButton();
  t.Command(kCmdViewStart);
  // Without the two configuration bits the plain request is used. This is the positive case for
  // the tests above that expect none.
  EXPECT_EQ(t.Sent(nbx::ids::kReqStart), 1u);
  EXPECT_FALSE(t.view->GetStartButton()->IsVisible());
  EXPECT_FALSE(t.view->GetSlogan()->IsVisible());
}

TEST(LandlordViewStart, ACheckedStartRefusedBringsTheButtonBackUnlessTheChairWaits) {
  struct Case {
    int32_t status;
    bool back;
  };
  for (const Case& c : {Case{0, true}, Case{CLandlordView::kChairWaiting, false}}) {
    SCOPED_TRACE(c.status);
    gametest::HarnessOptions o = LandlordOptions();
    // With both bits set the start goes out as the checked request, whose reply decides whether
    // the button returns. The plain request must then stay at zero.
    o.roomConfigs = kConfig40 | kConfig80;
    Table t(o);
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.view->ShowStartButton();
    // Set before the command, because the refusal is judged by the chair's status. Status 0 brings
    // the button back, while a waiting chair keeps it hidden.
    t.Info()->SetChairStatusWord(0, c.status);
    // A reply of 0 is the refusal. It is scripted directly before the command so that the start
    // request is the next one to meet it.
    t.h.Transport().script.push_back(gametest::Outcome::Reply(0));
    t.Command(kCmdViewStart);
    EXPECT_EQ(t.Sent(nbx::ids::kReqStartChecked), 1u);
    EXPECT_EQ(t.Sent(nbx::ids::kReqStart), 0u);
    // The button and slogan are checked against the same flag, as neither may be left on the table
    // without the other.
    EXPECT_EQ(t.view->GetStartButton()->IsVisible(), c.back);
    EXPECT_EQ(t.view->GetSlogan()->IsVisible(), c.back);
  }
}

TEST(LandlordViewStart, AFailedStartInAHallClosesTheClientWithABox) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // Started by a hall from here on.
  t.h.App().SetStandalone(0);
  t.view->ShowStartButton();
  // The counter is read before the failure and compared relatively, so boxes opened during
  // start-up do not matter.
  const int boxes = t.view->GetInt(kSettingBoxStackCounter);
  t.h.Transport().script.push_back(gametest::Outcome::SendFailure());
  t.Command(kCmdViewStart);
  EXPECT_EQ(t.view->GetInt(kSettingBoxStackCounter), boxes + 1);
  // The main window got the close request: in a hall its close handling asks to leave.
  EXPECT_EQ(t.Sent(nbx::ids::kReqLeaveGame), 0u);
  // The close is not handled inside the start command. Directly after it no leave request has been
  // sent, and only running the client on for 100 ms brings exactly one.
  t.h.Advance(100);
  EXPECT_EQ(t.Sent(nbx::ids::kReqLeaveGame), 1u);
}

TEST(LandlordViewStart, ResultConfirmShowsTheStartButtonOnlyToAnIdlePlayer) {
  struct Case {
    bool busy;
    int lookOn;
    bool start;
  };
  // Two things stop the button, being busy and looking on. Each is tested alone, with the idle
  // player between them as the case where it appears.
  for (const Case& c : {Case{true, 0, false}, Case{false, 0, true}, Case{false, 1, false}}) {
    SCOPED_TRACE(testing::Message() << c.busy << c.lookOn);
    gametest::HarnessOptions o = LandlordOptions();
    o.lookOn = c.lookOn;
    Table t(o);
    ASSERT_TRUE(t.Start()) << t.h.Error();
    // Hidden first, so that a visible button afterwards can only come from the confirm command.
    t.view->GetStartButton()->Hide();
    if (c.busy) t.h.App().SetBusy();
    t.Command(kCmdResultConfirm);
    EXPECT_EQ(t.view->GetStartButton()->IsVisible(), c.start);
    // Cleared in every pass, also where it was never set, so the busy state does not outlast its
    // case.
    t.h.App().ClearBusy();
  }
}

TEST(LandlordViewStart, BusyIsClearedByItsCommand) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.h.App().SetBusy();
  t.Command(kCmdLandlordClearBusy);
  EXPECT_EQ(t.h.App().GetBusyFlag(), 0);
}

// ---- Settings ----

TEST(LandlordViewSettings, BackgroundMusicFollowsItsFlagWhateverTheEffectsSay) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  gametest::RecordingMusic* music = t.h.Music();
  ASSERT_NE(music, nullptr);
  GameSetFlags& flags = t.h.App().Settings();

  // Effects off, music on and nothing playing: started between an unmute and a mute.
  flags.soundEffect = 0;
  flags.music = 1;
  // Emptied so that the checks see only the calls made by the next command, not those from
  // start-up. The play count is taken as a difference for the same reason.
  music->muteCalls.clear();
  const size_t started = music->CountPlayed("default");
  t.Command(kCmdSoundSetting);
  EXPECT_EQ(music->CountPlayed("default"), started + 1);
  ASSERT_FALSE(music->muteCalls.empty());
  // The order matters: the last mute call must be 1, because the effects are off and the start of
  // the music may not leave the sound open.
  EXPECT_EQ(music->muteCalls.back(), 1);
  EXPECT_TRUE(music->IsMuted());

  // Music off: stopped (channel 0 is the background music), still muted.
  flags.music = 0;
  music->stopped.clear();
  t.Command(kCmdSoundSetting);
  // Searched for rather than compared with the whole list, so other channels may be stopped by the
  // same command without failing the test.
  EXPECT_NE(std::find(music->stopped.begin(), music->stopped.end(), 0u), music->stopped.end());
  EXPECT_TRUE(music->IsMuted());

  // Effects on: unmuted.
  flags.soundEffect = 1;
  // The music flag is still 0 here, which shows that the mute follows the effects flag and not the
  // music flag.
  t.Command(kCmdSoundSetting);
  EXPECT_FALSE(music->IsMuted());
}

TEST(LandlordViewSettings, TheHintSettingPicksTheLargeOrTheSmallHintButton) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // The setting is applied while the auto-play and pass buttons are shown, as in an own turn. The
  // large hint button is hidden beforehand so that its return proves the choice.
  t.view->GetAutoPlayButton()->Show();
  t.view->GetPassButton()->Show();
  t.view->GetHintButton()->Hide();
  t.h.App().Settings().likeReMaind = 1;
  t.view->ApplySoundSetting();
  EXPECT_FALSE(t.view->GetSmallHintButton()->IsVisible());
  EXPECT_TRUE(t.view->GetHintButton()->IsVisible());
  t.h.App().Settings().likeReMaind = 0;
  t.view->ApplySoundSetting();
  EXPECT_TRUE(t.view->GetSmallHintButton()->IsVisible());
}

TEST(LandlordViewSettings, TheSettingsPanelOpensOnTopAndClosesAgain) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  CGameSetPanel* panel = t.view->GetSetPanel();
  ASSERT_NE(panel, nullptr);
  // The same command opens and closes the panel, so the test needs a known closed state. From
  // there the first command opens it and the second closes it.
  panel->Hide();
  t.Command(kCmdLandlordSettingsPanel);
  EXPECT_TRUE(panel->IsVisible());
  EXPECT_DOUBLE_EQ(panel->GetZ(), CLandlordView::kSetPanelZ);
  t.Command(kCmdLandlordSettingsPanel);
  EXPECT_FALSE(panel->IsVisible());
}

// ---- Card hover ----

TEST(LandlordViewHover, OnlyOwnHandCardsLiftAndOnlyAfterTheirRaise) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  CCardSprite* a = t.view->GetSprite(0);
  CCardSprite* b = t.view->GetSprite(1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Both sprites are made ordinary own hand cards: view place 0, in the hand and not lifted. Each
  // step below then changes one thing only.
  for (CCardSprite* s : {a, b}) {
    s->chair = 0;
    s->viewPos = 0;
    s->handState = kSpriteInHand;
    s->card = s == a ? 3 : 4;
    s->hover = 0;
  }
  // A card at another seat is refused.
  a->viewPos = 1;
  // A result of 0 means the enter was refused. A result of 1 means it was taken, which does not
  // yet say that the card lifted.
  EXPECT_EQ(t.Command(kCmdLandlordCardEnter, reinterpret_cast<uintptr_t>(a)), 0);
  a->viewPos = 0;

  b->hover = 1;
  // Raised exactly kHoverAfterRaiseMs ago is still too early. The enter is taken and drops the
  // other card's lift, but this card stays down.
  a->raiseTime = t.view->Now() - CCardGameView::kHoverAfterRaiseMs;
  EXPECT_EQ(t.Command(kCmdLandlordCardEnter, reinterpret_cast<uintptr_t>(a)), 1);
  EXPECT_EQ(a->hover, 0);
  EXPECT_EQ(b->hover, 0);
  // One millisecond more passes the limit, so the wait is a strict comparison. The other card is
  // lifted again first, to show that only one card stays up.
  a->raiseTime = t.view->Now() - CCardGameView::kHoverAfterRaiseMs - 1;
  b->hover = 1;
  EXPECT_EQ(t.Command(kCmdLandlordCardEnter, reinterpret_cast<uintptr_t>(a)), 1);
  EXPECT_EQ(a->hover, 1);
  EXPECT_EQ(b->hover, 0);
  // Entered again while lifted: refused; leaving drops the lift.
  EXPECT_EQ(t.Command(kCmdLandlordCardEnter, reinterpret_cast<uintptr_t>(a)), 0);
  t.Command(kCmdLandlordCardLeave, reinterpret_cast<uintptr_t>(a));
  EXPECT_EQ(a->hover, 0);
}

// ---- Waiting and table change ----

TEST(LandlordViewWaitingButtons, NoticesHideTheStartButtonsAndWaitingShowsThem) {
  gametest::HarnessOptions o = LandlordOptions();
  o.roomConfigs = kConfig40;
  Table t(o);
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.view->OnWaitSolo();
  EXPECT_TRUE(t.view->GetStartButton()->IsVisible());
  EXPECT_TRUE(t.view->GetSlogan()->IsVisible());
  EXPECT_TRUE(t.view->GetChangeTableButton()->IsVisible());
  t.h.Inject(nbx::ids::kPushTableStatus);
  EXPECT_FALSE(t.view->GetStartButton()->IsVisible());
  EXPECT_FALSE(t.view->GetSlogan()->IsVisible());
  EXPECT_FALSE(t.view->GetChangeTableButton()->IsVisible());
  // Shown again after the notice hid it, so that the own player's start has something to hide and
  // is tested apart from the notice.
  t.view->ShowStartButton();
  t.view->OnPlayerStarted(0);
  EXPECT_FALSE(t.view->GetStartButton()->IsVisible());
  EXPECT_FALSE(t.view->GetSlogan()->IsVisible());
}

TEST(LandlordViewWaitingButtons, TheChangeTableButtonComesBackAfterTheChangesPause) {
  gametest::HarnessOptions o = LandlordOptions();
  o.roomConfigs = kConfig40 | kConfig80;
  Table t(o);
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // The cursor gets a fixed place, so the result does not depend on where it was before.
  plat::headless::SetCursorScreenPos(10, 10);
  t.Command(kCmdLandlordChangeTable);
  EXPECT_EQ(t.Sent(nbx::ids::kReqChangeTable), 1u);
  engine::Button* change = t.view->GetChangeTableButton();
  EXPECT_FALSE(change->IsEnabled());
  EXPECT_TRUE(t.view->GetStartButton()->IsVisible());
  // The pause is checked from both sides with 500 ms to spare: still disabled 500 ms before its
  // end and, after 1000 ms more, enabled 500 ms past it.
  t.h.Advance(CLandlordView::kChangeTableBackMs - 500);
  EXPECT_FALSE(change->IsEnabled());
  t.h.Advance(1000);
  EXPECT_TRUE(change->IsEnabled());
  EXPECT_TRUE(change->IsVisible());
}

TEST(LandlordViewWaitingButtons, TheWatchedChairsCardsHideTheAskButton) {
  gametest::HarnessOptions o = LandlordOptions();
  o.lookOn = 1;
  // The looker-on watches from chair 1, with the two other players on chairs 0 and 2. Only cards
  // of chair 1 may therefore hide the ask button.
  o.chair = 1;
  o.others = {{2001, 0, "Own"}, {2003, 2, "Righty"}};
  Table t(o);
  ASSERT_TRUE(t.Start()) << t.h.Error();
  engine::Button* ask = t.view->GetAskViewButton();
  ask->Show();
  // Four little-endian 32-bit words: 0, 2, 1, 5. The second is the chair, here one that is not
  // watched, so the button must stay.
  const std::vector<uint8_t> chair2 = {0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};
  t.view->OnCardsShown(chair2.data(), chair2.size());
  EXPECT_TRUE(ask->IsVisible());
  const std::vector<uint8_t> chair1 = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 6, 0, 0, 0};
  t.view->OnCardsShown(chair1.data(), chair1.size());
  EXPECT_FALSE(ask->IsVisible());
}

}  // namespace
