// The protection-password key pad in a headless window: the key order at each showing (with an
// injected generator), keys appending the digit printed on them, the length rule and its
// message, the answer going to the receiver of the pad's mode, what a second request while open
// keeps, and that no entered digit reaches the display or a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/objects/button.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "net/key_pad.h"
#include "panels/input_widgets.h"
#include "panels/num_key_pad_dlg.h"
#include "tests/framework/test_app.h"
#include "tests/panels/panel_fixture.h"

namespace {

using namespace paneltest;

// The frame's message boxes, kept.
class RecordingFrame : public IGameFrame {
 public:
  // Holds copies of the strings, since the pointers given to ShowMessageBox need not outlive the
  // call.
  struct Box {
    std::string text;
    int seconds;
    int flags;
    std::string face;
  };
  engine::EngineObject* GetRootObject() override { return nullptr; }
  engine::EventQueue* GetEventQueue() override { return nullptr; }
  // Records the message and drops the two events, so nothing follows from a box in these tests.
  void ShowMessageBox(const char* text, const engine::EngineEvent*, const engine::EngineEvent*,
                      int seconds, int flags, const char* face) override {
    boxes.push_back({text, seconds, flags, face});
  }
  void ShowMessageAndQuit(const char*, int, int, const char*) override {}
  void ShowChoiceBox(const char*, const char*, int, int, int, const char*, const char*,
                     const char*) override {}
  std::vector<Box> boxes;
};

// A named object that keeps the codes it is handed.
class Receiver : public engine::EngineObject {
 public:
  // The code is noted first, then the event goes on to the base class, so the object still behaves
  // as an ordinary engine object.
  int HandleEvent(const engine::EngineEvent* ev) override {
    codes.push_back(ev->code);
    return engine::EngineObject::HandleEvent(ev);
  }
  std::vector<uint32_t> codes;
};

// Two frames stacked: the frame and the client picture.
ImageData TwoFrames(int w, int h) {
  // The pixels of both frames lie one after the other, so index w * h is the first pixel of the
  // second. At 24 x 24 the loop fills 1152 pixels of four bytes, dark for the first 576 and light
  // for the rest.
  ImageData img = gfxtest::TrueColor(w, h, {}, 0, 2);
  for (int i = 0; i < w * h * 2; ++i)
    gfxtest::PutArgb(img.pixels.get() + i * 4, i < w * h ? 0xFF204060u : 0xFFE0E0E0u);
  return img;
}

class KeyPadTest : public PanelScene {
 protected:
  void SetUp() override {
    PanelScene::SetUp();
    // The application keeps a pointer to frame_, through which the pad's message boxes reach the
    // recorder.
    app_.SetGameFrame(&frame_);
    AddImage("系统信息框模板", TwoFrames(24, 24));
    AddImage("系统信息框_关闭", Picture(14, 14, [](int, int) { return 0x0000C0u; }));
    AddImage("系统通知框_按钮", Picture(34, 30, [](int, int) { return 0x808080u; }));
    AddImage(kInputBoxImage, Picture(30, 24, [](int, int) { return 0x404040u; }));
    pad_ = Make<CNumKeyPadDlg>();
    // Each shuffle swaps every position with the one its generator names; this one always
    // names position 0, which turns the order once: 0 1 2 ... 9 becomes 9 0 1 ... 8.
    pad_->SetRandomSource([this] {
      // The source is asked for a new generator at each shuffle, so this counter tells how many
      // times the keys were shuffled. It is set before the first showing, which makes that order
      // predictable too.
      ++shuffles_;
      return DigitRandom([] { return 0u; });
    });
    pad_->Create(0);
    // The pad picks its receiver by name, so these two objects stand in for the dialogs and must
    // carry exactly these names.
    take_ = Named("TakeDepositDlg");
    bar_ = Named("InputBar");
  }
  void TearDown() override {
    // The frame is a member of the test and is destroyed before app_, which is declared earlier.
    // The pointer is taken back first so that the application does not keep a dangling one.
    app_.SetGameFrame(nullptr);
    PanelScene::TearDown();
  }
  Receiver* Named(const char* name) {
    auto* r = Make<Receiver>();
    r->SetName(name);
    return r;
  }
  std::vector<int32_t> Order() const {
    std::vector<int32_t> out;
    for (int i = 0; i < kKeyPadDigitKeys; ++i) out.push_back(pad_->GetKeyDigit(i));
    return out;
  }
  // The key position that shows digit d.
  int PositionOf(int d) const {
    for (int i = 0; i < kKeyPadDigitKeys; ++i)
      if (pad_->GetKeyDigit(i) == d) return i;
    return -1;
  }
  // Clicks the keys that show the digits of `password`, with the pointer.
  void Enter(const std::string& password) {
    // A digit's position is looked up at the moment of the click, because it depends on the last
    // shuffle. In the order 9 0 1 ... 8 the digit 2 is at position 3.
    for (char c : password) ClickKey(PositionOf(c - '0'));
  }
  void ClickKey(int position) {
    engine::Button* key = pad_->GetKey(position);
    ASSERT_NE(key, nullptr);
    const int x = static_cast<int>(key->GetX()), y = static_cast<int>(key->GetY());
    MoveTo(x, y);
    Press(x, y);
    Release(x, y);
    Pump(400);  // no double click
  }
  std::string Shown() const { return pad_->GetDisplay()->GetText(); }

  // Declared before app_, so the scratch folders exist when the application is built and are
  // removed after it is gone.
  fwtest::ScratchFolders folders_;
  fwtest::TestApp app_;
  RecordingFrame frame_;
  CNumKeyPadDlg* pad_ = nullptr;
  Receiver* take_ = nullptr;
  Receiver* bar_ = nullptr;
  int shuffles_ = 0;
};

TEST_F(KeyPadTest, BuildsTwelveKeysInFourColumnsAndADisplayNobodyTypesInto) {
  EXPECT_STREQ(pad_->GetName(), "NumKeyPadDlg");
  EXPECT_DOUBLE_EQ(pad_->GetZ(), kKeyPadZ);
  engine::Rect client;
  pad_->GetClientRect(&client);
  EXPECT_EQ(client.right - client.left, kKeyPadWidth);
  EXPECT_EQ(client.bottom - client.top, kKeyPadHeight);
  engine::TextEntity* canvas = pad_->GetClientCanvas();
  for (int i = 0; i < kKeyPadKeys; ++i) {
    SCOPED_TRACE(i);
    engine::Button* key = pad_->GetKey(i);
    ASSERT_NE(key, nullptr);
    // The keys stand 44 apart across and 41 down, four to a row. Key 5 is in column 1 of row 1, at
    // 29 + 44 = 73 and 71 + 41 = 112. These are centres: a key 34 wide at 29 starts at 12, in line
    // with the display.
    EXPECT_DOUBLE_EQ(key->GetX(), canvas->GetLeft() + 29 + 44 * (i % 4));
    EXPECT_DOUBLE_EQ(key->GetY(), canvas->GetTop() + 71 + 41 * (i / 4));
    EXPECT_DOUBLE_EQ(key->GetWidth(), 34);
    EXPECT_DOUBLE_EQ(key->GetHeight(), 30);
  }
  ASSERT_NE(pad_->GetCloseButton(), nullptr);
  EXPECT_DOUBLE_EQ(pad_->GetCloseButton()->GetRight(), pad_->GetRight() - 7);
  EXPECT_DOUBLE_EQ(pad_->GetCloseButton()->GetTop(), pad_->GetTop() + 1);
  CInputBox* display = pad_->GetDisplay();
  ASSERT_NE(display, nullptr);
  // The low three flag bits are clear, so the display refuses the keyboard. The pad can still
  // write its stars there, since setting text does not depend on typing.
  EXPECT_EQ(display->GetInputFlags() & 0x7, 0);
  EXPECT_DOUBLE_EQ(display->GetLeft(), canvas->GetLeft() + 12);
  EXPECT_DOUBLE_EQ(display->GetTop(), canvas->GetTop() + 12);
  EXPECT_DOUBLE_EQ(display->GetWidth(), 166);
  EXPECT_DOUBLE_EQ(display->GetHeight(), 32);

  // The pad is opened and its display activated first, so the typed digits are refused by the
  // display and not merely lost on a hidden pad.
  pad_->OpenFor(7, kKeyPadForTake);
  display->Activate();
  Type("1234");
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(pad_->GetEnteredCount(), 0);
}

TEST_F(KeyPadTest, EveryShowingShufflesTheLastOrderAndVisibleShowingsKeepIt) {
  EXPECT_EQ(Order(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));  // not shown yet
  pad_->OpenFor(1, kKeyPadForTake);
  EXPECT_EQ(shuffles_, 1);
  const std::vector<int32_t> first = {9, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(Order(), first);
  // A digit has been entered when the second request comes. Moving the keys now would change what
  // the user's next click means.
  ClickKey(3);
  pad_->OpenFor(2, kKeyPadForInputBar);  // still open: nothing changes
  EXPECT_EQ(shuffles_, 1);
  EXPECT_EQ(Order(), first);
  pad_->Close();
  pad_->OpenFor(3, kKeyPadForTake);
  EXPECT_EQ(shuffles_, 2);
  // The second shuffle starts from 9 0 1 ... 8 and turns it once more. Starting from the sorted
  // order would have given the first result again.
  EXPECT_EQ(Order(), (std::vector<int32_t>{8, 9, 0, 1, 2, 3, 4, 5, 6, 7}));  // from the last
}

TEST_F(KeyPadTest, ShuffleDigitsKeepsAPermutation) {
  for (int run = 0; run < 20; ++run) {
    int32_t digits[10];
    std::iota(std::begin(digits), std::end(digits), 0);
    // The seeded generator's order cannot be predicted, so the digits are sorted and checked for
    // none lost or doubled.
    ShuffleDigits(digits, 10, SeededDigitRandom());
    std::vector<int32_t> sorted(std::begin(digits), std::end(digits));
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  }
  int32_t one[1] = {5};
  // A single digit has nowhere to go, and a generator that names 7 must not lead to an access
  // beyond the array.
  ShuffleDigits(one, 1, [] { return 7u; });
  EXPECT_EQ(one[0], 5);
}

TEST_F(KeyPadTest, KeysAppendThePrintedDigitAndOkHandsTheAnswerToTheTakeDialog) {
  pad_->OpenFor(123456, kKeyPadForTake);
  Enter("20240917");
  EXPECT_EQ(Shown(), "********");
  ClickKey(11);  // 确定
  // Checked against the shared function first, then against a sum worked out by hand, so an error
  // common to the pad and that function would still show.
  EXPECT_EQ(pad_->GetAnswer(), nbx::KeyPadAnswer("20240917", 123456));
  // The password is read in groups of four digits, 2024 and 0917, and the challenge is split by
  // 10000 into 12 and 3456. The sum is 6409.
  EXPECT_EQ(pad_->GetAnswer(), 2024 + 917 + 12 + 3456);
  EXPECT_EQ(take_->codes, (std::vector<uint32_t>{kCmdKeyPadAnswerForTake}));
  EXPECT_TRUE(bar_->codes.empty());
  EXPECT_FALSE(pad_->IsVisible());
  EXPECT_TRUE(frame_.boxes.empty());
}

TEST_F(KeyPadTest, ModeOneAnswersTheInputBarAndOtherModesNobody) {
  pad_->OpenFor(-20001, kKeyPadForInputBar);
  Enter("9999999999999999");
  pad_->OnOK();
  // Four groups of 9999 make 39996. Division truncates towards zero, so -20001 splits into -2 and
  // -1, and the answer is 39993.
  EXPECT_EQ(pad_->GetAnswer(), 4 * 9999 - 2 - 1);
  EXPECT_EQ(bar_->codes, (std::vector<uint32_t>{kCmdKeyPadAnswerForInputBar}));

  pad_->OpenFor(0, 5);
  Enter("11112222");
  pad_->OnOK();
  EXPECT_EQ(pad_->GetAnswer(), 3333);
  // Still the one code from the first half: mode 5 works out its answer, 1111 + 2222, but hands it
  // to neither receiver.
  EXPECT_EQ(bar_->codes.size(), 1u);
  EXPECT_TRUE(take_->codes.empty());
  EXPECT_FALSE(pad_->IsVisible());  // closed whoever received it
}

TEST_F(KeyPadTest, WrongLengthsShowTheMessageAndKeepTheEntry) {
  pad_->OpenFor(0, kKeyPadForTake);
  // Seven digits are one short of the minimum. The refusal must leave the pad open with its entry,
  // so that the user can go on instead of starting again.
  Enter("1234567");
  ClickKey(11);
  ASSERT_EQ(frame_.boxes.size(), 1u);
  EXPECT_EQ(frame_.boxes[0].text, "保护密码至少要有8位,不能超过16位。");
  EXPECT_EQ(frame_.boxes[0].seconds, 10);
  EXPECT_EQ(frame_.boxes[0].flags, 0x30);
  EXPECT_EQ(frame_.boxes[0].face, "qjf打牌");
  EXPECT_TRUE(pad_->IsVisible());
  EXPECT_EQ(Shown(), "*******");
  EXPECT_TRUE(take_->codes.empty());
  // The entry can be corrected: one more digit makes it good.
  Enter("8");
  pad_->OnOK();
  EXPECT_EQ(take_->codes.size(), 1u);
  EXPECT_EQ(pad_->GetAnswer(), 1234 + 5678);
}

TEST_F(KeyPadTest, TheSeventeenthDigitAndStrayInputAreIgnored) {
  pad_->OpenFor(0, kKeyPadForTake);
  engine::EngineEvent back;
  engine::MakeEvent(&back, pad_->GetId(), kKeyPadBack, 0, 0);
  pad_->HandleEvent(&back);  // on an empty entry
  EXPECT_EQ(pad_->GetEnteredCount(), 0);
  // 10 is the first value past the ten digit keys. The largest value would become -1 when narrowed
  // to a signed int, so a check against the upper bound alone would not stop it.
  for (uintptr_t stray : {uintptr_t{10}, ~uintptr_t{0}}) {
    engine::EngineEvent digit;
    engine::MakeEvent(&digit, pad_->GetId(), kKeyPadDigit, stray, 0);
    pad_->HandleEvent(&digit);
  }
  EXPECT_EQ(pad_->GetEnteredCount(), 0);
  // AddDigit takes a key position and not a digit, hence PositionOf. The seventeenth call finds
  // sixteen digits and changes nothing.
  for (int i = 0; i < 17; ++i) pad_->AddDigit(PositionOf(1));
  EXPECT_EQ(pad_->GetEnteredCount(), 16);
  EXPECT_EQ(Shown(), std::string(16, '*'));
  ClickKey(10);  // ←
  EXPECT_EQ(Shown(), std::string(15, '*'));
  pad_->OnOK();
  // Fifteen ones make three full groups and a last one of three digits, which counts as 111. With
  // challenge 0 the sum is 3444.
  EXPECT_EQ(pad_->GetAnswer(), 3 * 1111 + 111);
}

TEST_F(KeyPadTest, CloseSendsNothing) {
  pad_->OpenFor(55, kKeyPadForTake);
  // Eight digits would be accepted by the OK key, so it is the close button alone that keeps the
  // answer from being sent.
  Enter("12345678");
  engine::Button* close = pad_->GetCloseButton();
  const int x = static_cast<int>(close->GetX()), y = static_cast<int>(close->GetY());
  MoveTo(x, y);
  Press(x, y);
  Release(x, y);
  EXPECT_FALSE(pad_->IsVisible());
  EXPECT_TRUE(take_->codes.empty());
  EXPECT_TRUE(bar_->codes.empty());
  // The answer is still 0, so closing does not even work one out from the digits entered.
  EXPECT_EQ(pad_->GetAnswer(), 0);
}

TEST_F(KeyPadTest, ASecondRequestWhileOpenKeepsModeChallengeAndDigits) {
  pad_->OpenFor(10000, kKeyPadForTake);
  Enter("1111");
  pad_->OpenFor(20000, kKeyPadForInputBar);  // the quick-silver setting asks meanwhile
  EXPECT_EQ(pad_->GetMode(), kKeyPadForTake);
  EXPECT_EQ(pad_->GetChallenge(), 10000);
  Enter("2222");
  pad_->OnOK();
  // The first challenge, 10000, adds 1 + 0 and gives 3334. Had the second request replaced it,
  // 20000 would have added 2. The sum also shows that the digits entered before that request were
  // kept.
  EXPECT_EQ(pad_->GetAnswer(), 1111 + 2222 + 1);
  EXPECT_EQ(take_->codes.size(), 1u);
  EXPECT_TRUE(bar_->codes.empty());
  // Hidden, a request takes its own challenge and mode and starts from no digits.
  pad_->OpenFor(20000, kKeyPadForInputBar);
  EXPECT_EQ(pad_->GetEnteredCount(), 0);
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(pad_->GetMode(), kKeyPadForInputBar);
  EXPECT_EQ(pad_->GetChallenge(), 20000);
}

TEST_F(KeyPadTest, NoDigitReachesTheDisplayOrAFile) {
  const std::string password = "86429753";
  pad_->OpenFor(31337, kKeyPadForTake);
  Enter(password);
  // Takes off the final 3, and the 1 entered next makes 86429751. Both entries begin with 8642975,
  // so one search below covers the two.
  ClickKey(10);
  Enter("1");
  pad_->OnOK();
  pad_->OpenFor(31337, kKeyPadForTake);
  Enter("123");
  pad_->OnOK();  // too short: the message
  EXPECT_EQ(Shown(), "***");
  // Nothing the program wrote holds the password or its first digits.
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folders_.exe.path(), ec)) {
    if (!entry.is_regular_file()) continue;
    // Read as binary so that the bytes are searched exactly as they were written.
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("8642975"), std::string::npos) << entry.path();
  }
}

}  // namespace
