// The safe box and its two transfer dialogs against a scripted peer: opening and what a reopening
// redraws, the transfer buttons outside a safe-box room, the save question and its outcomes, the
// take through the key pad or at once, the refused transfers' texts, and the remembered amounts
// in the program ini.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/button.h"
#include "net/key_pad.h"
#include "platform/ini.h"
#include "tests/panels/safe_box_fixture.h"

namespace {

using namespace safeboxtest;

// Adds nothing to the scene; the separate type gives these tests their own suite name and leaves
// opening the box to each test.
class SafeBoxTest : public SafeBoxScene {};

// The dialog exists only once an open has succeeded, so a refused first open must leave GetSafeBox
// null and exactly one box from the frame.
TEST_F(SafeBoxTest, AFailedOpenShowsOnlyItsOwnMessage) {
  Script(kReqSafeBoxOpen, kReplyMaintenance);
  bar_->OpenSafeBox();
  EXPECT_EQ(bar_->GetSafeBox(), nullptr);
  ASSERT_EQ(frame_.boxes.size(), 1u);
  EXPECT_EQ(frame_.boxes[0].text, kSafeBoxOpenFailed);
  EXPECT_EQ(frame_.boxes[0].seconds, 10);
  EXPECT_EQ(frame_.boxes[0].face, "qjf打牌");
}

// The draw count tells a real redraw from a plain show: reopening with 777 again leaves it alone,
// and reopening with 800 raises it by exactly one.
TEST_F(SafeBoxTest, OpeningShowsTheBalanceAndRedrawsOnlyAChangedOne) {
  CSafeBoxDlg* box = Open(777);
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->GetName(), "SafeBoxDlg");
  EXPECT_EQ(box->GetBalance(), 777);
  EXPECT_TRUE(box->IsVisible());
  EXPECT_DOUBLE_EQ(box->GetX(), kW / 2);
  EXPECT_DOUBLE_EQ(box->GetY(), kH / 2);
  const int draws = box->GetDrawCount();
  box->Hide();
  EXPECT_EQ(Open(777), box);  // the same dialog, shown again
  EXPECT_TRUE(box->IsVisible());
  EXPECT_EQ(box->GetDrawCount(), draws);
  Open(800);
  EXPECT_EQ(box->GetBalance(), 800);
  EXPECT_EQ(box->GetDrawCount(), draws + 1);
  box->SetBalance(-5);  // ignored
  EXPECT_EQ(box->GetBalance(), 800);
  Send(box, kSafeBoxHide);
  EXPECT_FALSE(box->IsVisible());
}

// The buttons take their state from the room while the dialog is created, so each case makes a
// fresh dialog after setting the room.
TEST_F(SafeBoxTest, TransferButtonsFollowTheRoomAtCreationForLife) {
  struct Case {
    bool safeBoxRoom;
    bool enabled;
  };
  for (Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.safeBoxRoom);
    SafeBoxRoom(c.safeBoxRoom);
    auto* box = Make<CSafeBoxDlg>();
    box->Create(0);
    EXPECT_EQ(box->GetTakeButton()->IsEnabled(), c.enabled);
    EXPECT_EQ(box->GetSaveButton()->IsEnabled(), c.enabled);
    EXPECT_TRUE(box->GetDoneButton()->IsEnabled());
    // Flipping the room before Show separates the state fixed at creation from one read on
    // showing; with the first case the room is now off, yet the take button must stay enabled.
    SafeBoxRoom(!c.safeBoxRoom);  // a later change of the room is not looked at
    box->Show();
    EXPECT_EQ(box->GetTakeButton()->IsEnabled(), c.enabled);
  }
}

TEST_F(SafeBoxTest, TheAdvertHandsThePayAddressToTheHall) {
  // Overrides the hand-over to the hall, so the test records the address and kind instead of
  // passing them on.
  struct Box : CSafeBoxDlg {
    void SendUrlToHall(const std::string& a, int kind) override { sent.push_back({a, kind}); }
    std::vector<std::pair<std::string, int>> sent;
  };
  auto* box = Make<Box>();
  box->Create(0);
  Send(box, kSafeBoxAdvertClicked);
  EXPECT_TRUE(box->sent.empty());  // no address set
  // The spaces around the address are deliberate: the recorded one must come out trimmed. The same
  // dialog is used again, so the setting has to be read at the click and not kept from creation.
  plat::WriteIniString("ADVERT", "Pay", " http://pay.example/x ", app_.GetIniPath());
  Send(box, kSafeBoxAdvertClicked);
  ASSERT_EQ(box->sent.size(), 1u);
  EXPECT_EQ(box->sent[0].first, "http://pay.example/x");
  EXPECT_EQ(box->sent[0].second, 1);
}

// Starts each test with 500 in the box and the save dialog open, going through the box's own
// command so that the dialog is wired to it as in use.
class SaveTest : public SafeBoxScene {
 protected:
  void SetUp() override {
    SafeBoxScene::SetUp();
    box_ = Open(500);
    ASSERT_NE(box_, nullptr);
    Send(box_, kSafeBoxOpenSave);
    save_ = box_->GetSaveDialog();
    ASSERT_NE(save_, nullptr);
  }
  CSafeBoxDlg* box_ = nullptr;
  CSaveDepositDlg* save_ = nullptr;
};

TEST_F(SaveTest, NoAmountAsksForOneAndSendsNothing) {
  EXPECT_TRUE(save_->IsVisible());
  for (const char* typed : {"", "0"}) {
    SCOPED_TRACE(typed);
    TypeAmount(save_, typed);
    Send(save_, kSaveDepositOk);
    EXPECT_EQ(LastText(), kEnterAmount);
    EXPECT_TRUE(save_->IsVisible());
  }
  // CountOf first makes a version check and waits for its answer, so a save sent earlier on this
  // connection would already have been recorded when the zero is read.
  EXPECT_EQ(CountOf(kReqSafeBoxSave), 0u);
}

TEST_F(SaveTest, TheQuestionsOkSavesRefreshesAndItsSuccessClosesTheBox) {
  TypeAmount(save_, "1200");
  Send(save_, kSaveDepositOk);
  ASSERT_FALSE(frame_.boxes.empty());
  // Kept as a copy, because later handlers append to the frame's boxes and a reference into that
  // vector could dangle.
  const BoxFrame::Box question = frame_.boxes.back();
  EXPECT_EQ(question.text, "确定要从【三人牌局】划出【1200两】银子到保险箱?");
  EXPECT_EQ(question.flags, 0x35);
  EXPECT_EQ(question.seconds, 10);
  EXPECT_EQ(question.ok.code, kSaveDepositConfirmed);
  EXPECT_FALSE(save_->IsVisible());
  EXPECT_EQ(CountOf(kReqSafeBoxSave), 0u);  // nothing before the OK

  Script(kReqSafeBoxSave, kReplyOk);
  // Scripted before the OK is pressed, since the save is followed by a fresh open request. The
  // shown balance comes from that reply: 500 plus the 1200 saved gives 1700.
  Script(kReqSafeBoxOpen, kReplyOk, Words({1, 1700}));
  const size_t opens = CountOf(kReqSafeBoxOpen);
  PressOk(question);
  auto body = LastBody(kReqSafeBoxSave);
  ASSERT_TRUE(body.has_value());
  // The amount is read at offset 20 of the request body; a take has its amount there too, with the
  // pad's answer at 24.
  EXPECT_EQ(BodyWord(*body, 20), 1200);
  EXPECT_EQ(CountOf(kReqSafeBoxOpen), opens + 1);
  EXPECT_EQ(box_->GetBalance(), 1700);
  EXPECT_EQ(save_->GetRemembered(), std::vector<int32_t>({1200}));
  EXPECT_EQ(ProgramIni("Save"), "1200|");
  const BoxFrame::Box done = frame_.boxes.back();
  EXPECT_EQ(done.text, "银子已经存入保险箱！");
  EXPECT_EQ(done.flags, 0x30);
  EXPECT_TRUE(box_->IsVisible());
  // The success box carries an OK event of its own, and only running it hides the safe box; the
  // save alone leaves it visible.
  PressOk(done);
  EXPECT_FALSE(box_->IsVisible());
}

TEST_F(SaveTest, ACancelledQuestionLeavesTheDialogHiddenWithItsInput) {
  TypeAmount(save_, "300");
  Send(save_, kSaveDepositOk);
  // Cancel and the countdown send nothing: the dialog stays hidden, nothing is saved.
  EXPECT_FALSE(save_->IsVisible());
  EXPECT_EQ(CountOf(kReqSafeBoxSave), 0u);
  Send(box_, kSafeBoxOpenSave);
  EXPECT_TRUE(save_->IsVisible());
  EXPECT_EQ(save_->GetAmountInput()->GetText(), "300");
}

// The reply's second word is the part to keep and the rest may go: 5000 less 1000 gives the 4000
// that replaces the typed 6000. Nothing was transferred, so no amount is remembered.
TEST_F(SaveTest, APartialAllowanceReplacesTheInputWithTheAllowedAmount) {
  TypeAmount(save_, "6000");
  Send(save_, kSaveDepositOk);
  Script(kReqSafeBoxSave, kReplyGiftKeep, Words({5000, 1000}));
  PressOk(frame_.boxes.back());
  EXPECT_EQ(LastText(),
            "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出4000两。(至少保留1000两)");
  EXPECT_FALSE(frame_.boxes.back().hasOk);
  EXPECT_EQ(save_->GetAmountInput()->GetText(), "4000");
  EXPECT_TRUE(save_->GetRemembered().empty());
  EXPECT_EQ(ProgramIni("Save"), "");
}

class TakeTest : public SafeBoxScene {
 protected:
  void SetUp() override {
    SafeBoxScene::SetUp();
    box_ = Open(5000);
    ASSERT_NE(box_, nullptr);
    Send(box_, kSafeBoxOpenTake);
    take_ = box_->GetTakeDialog();
    ASSERT_NE(take_, nullptr);
    // From here on a refresh would report 4000 while the dialog still shows 5000, so the balance
    // alone tells whether a test caused one.
    Script(kReqSafeBoxOpen, kReplyOk, Words({1, 4000}));
  }
  CSafeBoxDlg* box_ = nullptr;
  CTakeDepositDlg* take_ = nullptr;
};

TEST_F(TakeTest, TheChallengeOpensThePadWhoseAnswerGoesWithTheTake) {
  TypeAmount(take_, "1000");
  // The second word of the reply is the challenge, which the pad must hold as 4321.
  Script(kReqSafeBoxChallenge, kReplyOk, Words({0, 4321}));
  Send(take_, kTakeDepositOk);
  EXPECT_FALSE(take_->IsVisible());
  CNumKeyPadDlg* pad = bar_->GetKeyPad();
  ASSERT_NE(pad, nullptr);
  EXPECT_TRUE(pad->IsVisible());
  EXPECT_EQ(pad->GetMode(), kKeyPadForTake);
  EXPECT_EQ(pad->GetChallenge(), 4321);
  EXPECT_EQ(CountOf(kReqSafeBoxTake), 0u);

  Script(kReqSafeBoxTake, kReplyOk);
  EnterOnPad(pad, "12345678");
  Send(pad, kKeyPadOk);
  auto body = LastBody(kReqSafeBoxTake);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(BodyWord(*body, 20), 1000);
  // The digits themselves are not what is compared: the body must hold the value KeyPadAnswer
  // works out from them and the challenge, and the input bar keeps the same value for later takes.
  EXPECT_EQ(BodyWord(*body, 24), nbx::KeyPadAnswer("12345678", 4321));
  EXPECT_EQ(bar_->GetKeyPadAnswer(), nbx::KeyPadAnswer("12345678", 4321));
  EXPECT_EQ(box_->GetBalance(), 4000);
  EXPECT_EQ(ProgramIni("Take"), "1000|");
  EXPECT_EQ(LastText(), "银子已经成功划入 三人牌局");
  PressOk(frame_.boxes.back());
  EXPECT_FALSE(box_->IsVisible());
}

TEST_F(TakeTest, NoPasswordTakesAtOnceWithThePadsLastAnswer) {
  TypeAmount(take_, "250");
  Script(kReqSafeBoxChallenge, kReplyNoPassword);
  Script(kReqSafeBoxTake, kReplyOk);
  Send(take_, kTakeDepositOk);  // the pad was never made: answer 0
  EXPECT_EQ(bar_->GetKeyPad(), nullptr);
  auto body = LastBody(kReqSafeBoxTake);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(BodyWord(*body, 20), 250);
  EXPECT_EQ(BodyWord(*body, 24), 0);
  EXPECT_FALSE(take_->IsVisible());

  // With a pad that answered once, its answer goes along.
  bar_->ShowKeyPad(1, 99, kKeyPadForInputBar);
  // This answer is given in the input bar's mode, not for a take. The challenge request is still
  // scripted to report no password, so the next take goes out without asking and carries this
  // stored answer.
  EnterOnPad(bar_->GetKeyPad(), "87654321");
  Send(bar_->GetKeyPad(), kKeyPadOk);
  Send(box_, kSafeBoxOpenTake);
  Send(take_, kTakeDepositOk);
  body = LastBody(kReqSafeBoxTake);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(BodyWord(*body, 24), nbx::KeyPadAnswer("87654321", 99));
}

TEST_F(TakeTest, RefusalsShowTheRequestsTextAndKeepTheBalance) {
  struct Case {
    const char* name;
    uint32_t query;  // the challenge's reply
    uint32_t take;   // the take's reply when it goes out
    Bytes words;
    const char* text;
    // A refused query leaves the dialog open for another try, while a refused take comes after the
    // dialog was hidden.
    bool dialogStays;
  };
  const std::vector<Case> cases = {
      {"query refused", kReplyMaintenance, 0, {}, "非常抱歉，系统正在维护中，请稍候再操作。", true},
      {"take refused", kReplyNoPassword, kReplyDailyTakeLimit, Words({3000, 3000}),
       "系统限定每日划入【三人牌局】不能超过3000两，\r\n今天您已经超限，到明天才能划银。", false},
      {"take limited", kReplyNoPassword, kReplyNoSilverInGame, {},
       "系统禁止在【三人牌局】里存放银子。", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Needed in each round, because the refused takes leave the dialog hidden.
    Send(box_, kSafeBoxOpenTake);
    TypeAmount(take_, "100");
    Script(kReqSafeBoxChallenge, c.query);
    // Zero marks a case whose take never goes out, so there is no reply to script.
    if (c.take) Script(kReqSafeBoxTake, c.take, c.words);
    const size_t opens = CountOf(kReqSafeBoxOpen);
    Send(take_, kTakeDepositOk);
    EXPECT_EQ(LastText(), c.text);
    EXPECT_FALSE(frame_.boxes.back().hasOk);
    EXPECT_EQ(take_->IsVisible(), c.dialogStays);
    EXPECT_EQ(CountOf(kReqSafeBoxOpen), opens);
    // A refresh would have brought the scripted 4000, so 5000 confirms that a refusal does not ask
    // for the balance again.
    EXPECT_EQ(box_->GetBalance(), 5000);
  }
  EXPECT_TRUE(take_->GetRemembered().empty());
}

TEST_F(TakeTest, AFailedRefreshKeepsTheOldBalance) {
  Script(kReqSafeBoxOpen, kReplyMaintenance);
  Send(box_, kSafeBoxRefresh);
  EXPECT_EQ(LastText(), kSafeBoxOpenFailed);
  EXPECT_EQ(box_->GetBalance(), 5000);
}

TEST_F(TakeTest, TheTakeDialogIgnoresTheSaveCommands) {
  // With a valid amount typed, a save command handled by mistake would have something to act on
  // and would show as a box, a hidden dialog or a request.
  TypeAmount(take_, "100");
  const size_t boxes = frame_.boxes.size();
  for (uint32_t code : {kSaveDepositOk, kSaveDepositCancel, kSaveDepositConfirmed})
    Send(take_, code);
  EXPECT_EQ(frame_.boxes.size(), boxes);
  EXPECT_TRUE(take_->IsVisible());
  EXPECT_EQ(CountOf(kReqSafeBoxSave), 0u);
}

// ---- Remembered amounts ----

TEST(LeadingAmount, ReadsLeadingDigitsWithoutOverflow) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Leading spaces are skipped and reading stops at the first non-digit, so "  42abc" gives 42. A
  // value past the int32_t maximum gives 0 and is not clamped: 2147483647 is kept, 2147483648 is
  // not.
  for (Case c : {Case{"100", 100}, Case{"  42abc", 42}, Case{"abc", 0}, Case{"", 0},
                 Case{"-5", 0}, Case{"2147483647", 2147483647}, Case{"2147483648", 0},
                 Case{"99999999999", 0}, Case{"007", 7}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LeadingAmount(c.text), c.value);
  }
}

class AmountsTest : public SafeBoxScene {
 protected:
  // Makes the dialog without a safe box around it. The stored amounts are loaded while it is made,
  // so a test must write the ini before calling this.
  CSaveDepositDlg* MakeSave() {
    auto* d = Make<CSaveDepositDlg>();
    d->Create("三人牌局");
    return d;
  }
};

TEST_F(AmountsTest, LoadingKeepsTheNonZeroAmountsInOrder) {
  struct Case {
    const char* stored;
    std::vector<int32_t> loaded;
  };
  // Entries that read as 0 are dropped, whether they are a zero, text or too large, so
  // "100|0|abc|200|" leaves 100 and 200. Duplicates already in the ini are kept as they are.
  for (const Case& c : {Case{"100|0|abc|200|", {100, 200}}, Case{"99999999999|", {}},
                        Case{"", {}}, Case{"5|5|5|", {5, 5, 5}}}) {
    SCOPED_TRACE(c.stored);
    plat::WriteIniString("DEPOSIT", "Save", c.stored, app_.GetIniPath());
    CSaveDepositDlg* d = MakeSave();
    EXPECT_EQ(d->GetRemembered(), c.loaded);
  }
}

// The list holds six amounts: after 1 to 7 the 1 is gone, and the ini and the input's drop-down
// items follow the same order.
TEST_F(AmountsTest, TheSeventhNewAmountDropsTheOldestAndARepeatChangesNothing) {
  CSaveDepositDlg* d = MakeSave();
  for (int32_t v : {1, 2, 3, 4, 5, 6, 7}) {
    d->SetAmount(v);
    d->RememberAmount();
  }
  EXPECT_EQ(d->GetRemembered(), std::vector<int32_t>({2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(ProgramIni("Save"), "2|3|4|5|6|7|");
  EXPECT_EQ(d->GetAmountInput()->GetItems(),
            std::vector<std::string>({"2", "3", "4", "5", "6", "7"}));
  // The marker replaces the stored list behind the dialog's back, so any write made for the
  // repeated 4 would wipe it out.
  plat::WriteIniString("DEPOSIT", "Save", "marker", app_.GetIniPath());
  d->SetAmount(4);
  d->RememberAmount();
  EXPECT_EQ(d->GetRemembered(), std::vector<int32_t>({2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(ProgramIni("Save"), "marker");  // not written again
  // The round trip: a new dialog reads back what was written.
  d->SetAmount(8);
  // A new amount is written again: 8 pushes out the 2 and the whole list replaces the marker,
  // which is why the next dialog loads 3 to 8.
  d->RememberAmount();
  CSaveDepositDlg* again = MakeSave();
  EXPECT_EQ(again->GetRemembered(), std::vector<int32_t>({3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(again->GetAmountInput()->GetItems(),
            std::vector<std::string>({"3", "4", "5", "6", "7", "8"}));
}

}  // namespace
