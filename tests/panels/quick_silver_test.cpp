// Quick silver and the input bar's safe-box menu against a scripted peer: the presets in the
// per-user file and their defaults, the settings dialog, what a chosen amount sends (nothing,
// a save, or a take behind the key pad), the pad already open for the take dialog, and the
// menu's items, latch and focus handling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/event_codes.h"
#include "engine/objects/button.h"
#include "framework/frame_commands.h"
#include "net/key_pad.h"
#include "panels/popup_menu.h"
#include "panels/set_deposit_dlg.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "tests/panels/safe_box_fixture.h"

namespace {

using namespace safeboxtest;

// Adds access to the presets in the per-user file, keys Fix0 to Fix5 of the section FIXDEPOSIT.
// The tests count on the player carrying 9000 silver: a lower target becomes a save of the
// difference, a higher one a take.
class QuickSilverTest : public SafeBoxScene {
 protected:
  void WriteFix(int i, const char* value) {
    const std::string path = app_.GetUserDataPath();
    // Creates the folder part of the path, up to the last backslash, so that the write does not
    // depend on the folder being there already.
    plat::MakeDirectoryTree(path.substr(0, path.find_last_of('\\') + 1));
    plat::WriteIniString("FIXDEPOSIT", "Fix" + std::to_string(i), value, app_.GetUserDataPath());
  }
  std::string ReadFix(int i) {
    // The default "?" tells a missing key from an empty one and from a saved 0.
    return plat::GetIniString("FIXDEPOSIT", "Fix" + std::to_string(i), "?", app_.GetUserDataPath());
  }
  // Reads the file again before it returns the presets. Tests that want what the bar holds at the
  // moment call GetPresets directly.
  std::array<int32_t, 6> Loaded() {
    bar_->LoadQuickSilverValues();
    return bar_->GetPresets();
  }
};

// Fix5 decides for the whole set: while its text is missing or empty, the other five keys are
// ignored and all six defaults apply.
TEST_F(QuickSilverTest, PresetsComeFromTheFileOnlyWithAFix5Text) {
  const std::array<int32_t, 6> defaults = {100, 200, 500, 1000, 10000, 30000};
  EXPECT_EQ(Loaded(), defaults);  // no file
  for (int i = 0; i < 5; ++i) WriteFix(i, "7");
  EXPECT_EQ(Loaded(), defaults);  // no Fix5
  WriteFix(5, "");
  EXPECT_EQ(Loaded(), defaults);  // an empty Fix5
  WriteFix(5, "99999999999");     // beyond the range: 0, but the text is there
  EXPECT_EQ(Loaded(), (std::array<int32_t, 6>{7, 7, 7, 7, 7, 0}));
  // A number is read up to the first character that is not a digit, so "12abc" gives 12.
  WriteFix(0, "12abc");
  WriteFix(5, "300");
  EXPECT_EQ(Loaded(), (std::array<int32_t, 6>{12, 7, 7, 7, 7, 300}));
}

TEST_F(QuickSilverTest, TheDialogShowsThePresetsAndSavesEveryRow) {
  bar_->LoadQuickSilverValues();
  Send(bar_, kCmdInputBarQuickSilver);
  // The same dialog serves all openings in this test. Closing hides it, and the next opening fills
  // its inputs again, so the pointer stays usable.
  CSetDepositDlg* dlg = bar_->GetQuickSilverDlg();
  ASSERT_NE(dlg, nullptr);
  EXPECT_STREQ(dlg->GetName(), "SetDepositDlg");
  EXPECT_TRUE(dlg->IsVisible());
  EXPECT_EQ(dlg->GetInput(2)->GetText(), "500");
  dlg->GetInput(0)->Clear();
  dlg->GetInput(0)->SetText("150");
  dlg->GetInput(5)->Clear();  // an empty sixth input is saved as 0
  Send(dlg, kSetDepositSave);
  EXPECT_FALSE(dlg->IsVisible());
  EXPECT_EQ(ReadFix(0), "150");
  EXPECT_EQ(ReadFix(5), "0");
  EXPECT_EQ(bar_->GetPresets()[0], 100);  // the bar reads them at the next opening
  EXPECT_EQ(Loaded(), (std::array<int32_t, 6>{150, 200, 500, 1000, 10000, 0}));

  // Cancel drops the edits: the next opening shows the bar's presets again.
  Send(bar_, kCmdInputBarQuickSilver);
  dlg->GetInput(1)->Clear();
  dlg->GetInput(1)->SetText("1");
  Send(dlg, kSetDepositClose);
  // Fix1 was written by the earlier save although its row had not been edited, because a save
  // writes all rows. The cancelled "1" must not have replaced it.
  EXPECT_EQ(ReadFix(1), "200");
  Send(bar_, kCmdInputBarQuickSilver);
  EXPECT_EQ(dlg->GetInput(1)->GetText(), "200");
}

TEST_F(QuickSilverTest, TheCurrentSilverSendsNothing) {
  bar_->ApplyQuickSilver(9000);
  EXPECT_EQ(LastText(), "当前银子等于设定值。");
  // Neither a save nor the query that precedes a take may go out when there is no difference to
  // move.
  EXPECT_EQ(CountOf(kReqSafeBoxSave) + CountOf(kReqSafeBoxChallenge), 0u);
}

TEST_F(QuickSilverTest, ASmallerTargetSavesTheDifferenceAndRefreshesAnOpenSafeBox) {
  CSafeBoxDlg* box = Open(100);
  ASSERT_NE(box, nullptr);
  Script(kReqSafeBoxSave, kReplyOk);
  // The open box asks for its balance again after the save, so that second reply has to be ready
  // too. Its second word is the balance, 100 + 4000 = 4100.
  Script(kReqSafeBoxOpen, kReplyOk, Words({1, 4100}));
  Send(bar_, kCmdInputBarTakeFromSafeBox, 5000);
  auto body = LastBody(kReqSafeBoxSave);
  ASSERT_TRUE(body.has_value());
  // The word at 20 is the amount to move, not the target: 9000 - 5000 = 4000.
  EXPECT_EQ(BodyWord(*body, 20), 4000);
  EXPECT_EQ(LastText(), "设定成功。\r\n\r\n(已经存入保险箱 4000 两，三人牌局当前有银子 5000 两)");
  EXPECT_EQ(box->GetBalance(), 4100);

  // The first save did not change the silver the application counts with, so the same target again
  // means a save of 4000. The reply's two words are the silver carried and the minimum to keep;
  // the text shows their difference, 9000 - 8000 = 1000.
  Script(kReqSafeBoxSave, kReplyGiftKeep, Words({9000, 8000}));  // not retried
  bar_->ApplyQuickSilver(5000);
  EXPECT_EQ(LastText(),
            "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出1000两。(至少保留8000两)");
  // One save for each of the two targets; a retry after the refusal would make it three.
  EXPECT_EQ(CountOf(kReqSafeBoxSave), 2u);
}

TEST_F(QuickSilverTest, ALargerTargetTakesBehindThePadInMode1) {
  // The second word of the reply is the challenge, which the pad keeps until the password has been
  // typed.
  Script(kReqSafeBoxChallenge, kReplyOk, Words({0, -777}));
  bar_->ApplyQuickSilver(10000);
  CNumKeyPadDlg* pad = bar_->GetKeyPad();
  ASSERT_NE(pad, nullptr);
  EXPECT_TRUE(pad->IsVisible());
  EXPECT_EQ(pad->GetMode(), kKeyPadForInputBar);
  EXPECT_EQ(pad->GetChallenge(), -777);
  // The target has to be remembered because the take goes out later, when the pad is confirmed.
  // Until then no take request may exist.
  EXPECT_EQ(bar_->GetPendingTarget(), 10000);
  EXPECT_EQ(CountOf(kReqSafeBoxTake), 0u);

  Script(kReqSafeBoxTake, kReplyOk);
  EnterOnPad(pad, "1234567890");
  Send(pad, kKeyPadOk);
  auto body = LastBody(kReqSafeBoxTake);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(BodyWord(*body, 20), 1000);
  // The request carries an answer worked out from the typed digits and the challenge, so both must
  // belong to the same query.
  EXPECT_EQ(BodyWord(*body, 24), nbx::KeyPadAnswer("1234567890", -777));
  EXPECT_EQ(LastText(), "设定成功。\r\n\r\n(已经从保险箱中取出 1000 两，三人牌局当前有银子 10000 两)");
}

// When the query is refused there is no challenge to answer. The pad is left out and the take goes
// out directly with 0 as its answer, for 9500 - 9000 = 500.
TEST_F(QuickSilverTest, AFailedQueryTakesAtOnceWithAnswer0) {
  Script(kReqSafeBoxChallenge, kReplyMaintenance);
  Script(kReqSafeBoxTake, kReplyWrongPassword);
  bar_->ApplyQuickSilver(9500);
  EXPECT_EQ(bar_->GetKeyPad(), nullptr);
  auto body = LastBody(kReqSafeBoxTake);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(BodyWord(*body, 20), 500);
  EXPECT_EQ(BodyWord(*body, 24), 0);
  // Only the take's refusal is shown, not the query's.
  ASSERT_EQ(frame_.boxes.size(), 1u);
  EXPECT_NE(LastText(), "非常抱歉，系统正在维护中，请稍候再操作。");
  // A target of 0 is the selected preset; one not above the current silver does nothing.
  const size_t takes = CountOf(kReqSafeBoxTake);
  // 8000 is below the 9000 carried, and so is preset 0 with its 100, so neither call may add a
  // take to the count.
  bar_->QuickTake(8000, 0);
  bar_->LoadQuickSilverValues();
  bar_->QuickTake(0, 0);  // preset 0, 100 two
  EXPECT_EQ(CountOf(kReqSafeBoxTake), takes);
}

TEST_F(QuickSilverTest, APadOpenForTheTakeDialogKeepsItsModeAndChallenge) {
  CSafeBoxDlg* box = Open(5000);
  ASSERT_NE(box, nullptr);
  Send(box, kSafeBoxOpenTake);
  CTakeDepositDlg* take = box->GetTakeDialog();
  TypeAmount(take, "300");
  Script(kReqSafeBoxChallenge, kReplyOk, Words({0, 55}));
  Send(take, kTakeDepositOk);
  CNumKeyPadDlg* pad = bar_->GetKeyPad();
  ASSERT_NE(pad, nullptr);
  // Counted after the take dialog's own query, so that a further one from the quick silver would
  // show.
  const size_t queries = CountOf(kReqSafeBoxChallenge);

  bar_->ApplyQuickSilver(20000);
  EXPECT_EQ(CountOf(kReqSafeBoxChallenge), queries);  // the pad's challenge stays good
  EXPECT_EQ(pad->GetMode(), kKeyPadForTake);
  EXPECT_EQ(pad->GetChallenge(), 55);

  Script(kReqSafeBoxTake, kReplyOk);
  // After a take the box asks for its balance again: 5000 - 300 = 4700.
  Script(kReqSafeBoxOpen, kReplyOk, Words({1, 4700}));
  EnterOnPad(pad, "11112222");
  Send(pad, kKeyPadOk);
  auto body = LastBody(kReqSafeBoxTake);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(BodyWord(*body, 20), 300);  // the take dialog's amount, not the quick one
  EXPECT_EQ(BodyWord(*body, 24), nbx::KeyPadAnswer("11112222", 55));
  // The quick target of 20000 must neither send a take of its own nor be sent after the dialog's.
  EXPECT_EQ(CountOf(kReqSafeBoxTake), 1u);
}

class SilverMenuTest : public QuickSilverTest {
 protected:
  void SetUp() override {
    QuickSilverTest::SetUp();
    AddImage("快速设银图标", paneltest::Picture(16, 16, [](int, int) { return 0x00A0A0u; }));
    AddImage("保险箱图标", paneltest::Picture(16, 16, [](int, int) { return 0xA000A0u; }));
    button_ = Make<engine::Button>();
    engine::ImageRef ref;
    button_->GetImageRef(&ref, "系统通知框_按钮", 0);
    button_->Create(&ref, nullptr, 0, engine::STYLE_PIXEL_HIT);
    // The tests never hand this button to the bar, yet the bar locks and unlocks it. The name is
    // the link between them and must stay the one the bar looks for.
    button_->SetName("系统栏划银按钮");
    button_->MoveTo(40, 200);
    button_->Show();
  }
  void Build(bool safeBoxRoom) {
    SafeBoxRoom(safeBoxRoom);
    // The presets are loaded before the menu is created because the captions show their amounts.
    bar_->LoadQuickSilverValues();
    bar_->CreateSilverMenu(100, 20);
    bar_->ShowSilverMenu(1);
    bar_->RefreshSilverMenu();
    menu_ = bar_->GetSilverMenu();
    ASSERT_NE(menu_, nullptr);
  }
  void LoseFocus(int x, int y) {
    // The event carries the address of this local state, so it goes straight to HandleEvent. In a
    // queue it would outlive the state it points to.
    engine::InputState s{};
    s.pointerX = x;
    s.pointerY = y;
    engine::EngineEvent ev;
    engine::MakeEvent(&ev, bar_->GetId(), kCmdInputBarMenuLostFocus, 0,
                      reinterpret_cast<uintptr_t>(&s));
    bar_->HandleEvent(&ev);
  }
  engine::Button* button_ = nullptr;
  CPopupMenu* menu_ = nullptr;
};

TEST_F(SilverMenuTest, SixPresetsThenTheSettingsAndTheSafeBoxWithIcons) {
  Build(true);
  ASSERT_EQ(menu_->GetItemCount(), 8);
  const std::vector<std::string> captions = {"100 两",  "200 两",   "500 两",   "1000 两",
                                             "10000 两", "30000 两", "快速设银", "保 险 箱"};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    CMenuList* item = menu_->GetItem(i);
    EXPECT_EQ(item->GetCaption(), captions[static_cast<size_t>(i)]);
    // A line follows each item but the last.
    EXPECT_EQ(item->GetSeparator(), i < 7 ? 1 : 0);
    EXPECT_EQ(item->GetBold(), 0);
    EXPECT_TRUE(item->IsEnabled());
  }
  EXPECT_TRUE(menu_->IsVisible());
  EXPECT_TRUE(button_->IsLocked());
}

TEST_F(SilverMenuTest, TheThirdPresetAppliesItsAmountAndHidesTheMenu) {
  Build(true);
  Script(kReqSafeBoxSave, kReplyOk);
  Send(bar_, kCmdInputBarPreset, 2);
  EXPECT_EQ(bar_->GetSelectedPreset(), 2);
  auto body = LastBody(kReqSafeBoxSave);
  ASSERT_TRUE(body.has_value());
  // The wparam 2 picks the third preset, counted from 0.
  EXPECT_EQ(BodyWord(*body, 20), 8500);  // 9000 carried, 500 wanted
  EXPECT_FALSE(menu_->IsVisible());
  // Choosing a preset hides the menu but leaves the button locked, unlike a click outside, which
  // does both.
  EXPECT_TRUE(button_->IsLocked());
}

TEST_F(SilverMenuTest, AClickOutsideClosesAndReleasesAndTheButtonOpensAgain) {
  Build(true);
  LoseFocus(300, 20);
  EXPECT_FALSE(menu_->IsVisible());
  EXPECT_FALSE(button_->IsLocked());
  bar_->ShowSilverMenu(1);  // the button's own command
  EXPECT_TRUE(menu_->IsVisible());
  EXPECT_TRUE(button_->IsLocked());
  // A click on the button is left to its command, which closes the menu.
  LoseFocus(static_cast<int>(button_->GetX()), static_cast<int>(button_->GetY()));
  // Had the loss of focus closed the menu here, the button's command, which toggles it, would have
  // opened it again at once.
  EXPECT_TRUE(button_->IsLocked());
  bar_->ShowSilverMenu(1);
  EXPECT_FALSE(menu_->IsVisible());
  EXPECT_FALSE(button_->IsLocked());
}

// The six presets need a safe-box room. The settings and the safe box, items 6 and 7, stay enabled
// and in normal weight.
TEST_F(SilverMenuTest, OutsideASafeBoxRoomThePresetsAreBoldAndDisabled) {
  Build(false);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(menu_->GetItem(i)->GetBold(), i < 6 ? 1 : 0);
    EXPECT_EQ(menu_->GetItem(i)->IsEnabled(), i >= 6);
  }
}

TEST_F(SilverMenuTest, TheSafeBoxItemOpensTheBoxAndClosesTheMenu) {
  Build(true);
  Script(kReqSafeBoxOpen, kReplyOk, Words({1, 321}));
  Send(bar_, kCmdInputBarSafeBox);
  ASSERT_NE(bar_->GetSafeBox(), nullptr);
  EXPECT_EQ(bar_->GetSafeBox()->GetBalance(), 321);
  EXPECT_FALSE(menu_->IsVisible());
  // A new layout brings a shown box back to the middle.
  bar_->GetSafeBox()->MoveTo(30, 30);
  bar_->Layout();
  EXPECT_DOUBLE_EQ(bar_->GetSafeBox()->GetX(), kW / 2);
  EXPECT_DOUBLE_EQ(bar_->GetSafeBox()->GetY(), kH / 2);
}

}  // namespace
