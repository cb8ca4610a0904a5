// The info box and the notice boxes in a headless window on the manual clock: the countdown and
// the answer it gives, the buttons each flag combination builds, one answer per box however the
// answers meet, the notice boxes' text areas, the typed reason handed over, the link opened only
// on OK and only for web addresses, and names that cannot open font tags.
#include "panels/sys_info_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/button.h"
#include "engine/objects/edit_box.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "tests/panels/panel_fixture.h"

namespace {

using namespace paneltest;

// These two codes mark the answers: Answers() picks them out of everything the panel receives, so
// no other event a test sends to the panel may reuse them.
constexpr uint32_t kOkCode = 81000001;
constexpr uint32_t kCancelCode = 81000002;
// The expected sizes below are multiples of this, so 17 columns come to 17 * 14 = 238 pixels.
constexpr int kF = 14;  // the default font size

// Two frames of w by h stored one after the other, four bytes a pixel. For 24 x 24 the buffer
// holds 1152 pixels, and index 576 is the first one of the light second frame.
ImageData TwoFrames(int w, int h) {
  ImageData img = gfxtest::TrueColor(w, h, {}, 0, 2);
  for (int i = 0; i < w * h * 2; ++i)
    gfxtest::PutArgb(img.pixels.get() + i * 4, i < w * h ? 0xFF204060u : 0xFFE0E0E0u);
  return img;
}

// Opens one box at a time over the panel, which records the events it receives. The tests drive
// the box by clicks, by the clock or by events handed straight to it, then compare Answers() with
// the codes they expect.
class BoxTest : public PanelScene {
 protected:
  void SetUp() override {
    PanelScene::SetUp();
    AddImage(kBoxTemplate, TwoFrames(24, 24));
    AddImage(kNoticeTemplate, TwoFrames(24, 24));
    AddImage(kBoxOkImage, Picture(40, 20, [](int, int) { return 0x00C000u; }));
    AddImage(kBoxCancelImage, Picture(40, 20, [](int, int) { return 0xC00000u; }));
    AddImage(kBoxCloseImage, Picture(12, 12, [](int, int) { return 0x0000C0u; }));
    AddImage(kNoticeAgreeImage, Picture(30, 18, [](int, int) { return 0x00C0C0u; }));
    AddImage(kNoticeRejectImage, Picture(30, 18, [](int, int) { return 0xC0C000u; }));
    AddImage(kNoticeFaceBackImage, Picture(36, 36, [](int, int) { return 0x808080u; }));
    AddImage("face", widgettest::FramePicture(32, 32, 3));
    // The handlers belong to the class, not to one box, so they serve each box a test opens. The
    // first returns the link unchanged, which leaves any refusal of an address to the code under
    // test.
    CSysInfoBox::SetUrlHandlers(
        [this](const std::string& link, int withSign) {
          built_.push_back(link + "|" + std::to_string(withSign));
          return link;
        },
        [this](const std::string& url) {
          // Records what the root had received when the browser opened.
          opened_.push_back(url + "@" + std::to_string(Answers().size()));
          return true;
        });
    // The four payload numbers all differ, so a test can tell from wparam and lparam whose event
    // came back, not just which code.
    MakeEvent(&ok_, panel_->GetId(), kOkCode, 7, 8);
    MakeEvent(&cancel_, panel_->GetId(), kCancelCode, 9, 10);
  }
  void TearDown() override {
    // Both handlers capture this fixture, so they are cleared before it goes away; otherwise the
    // class would keep calls into a dead object.
    CSysInfoBox::SetUrlHandlers(nullptr, nullptr);
    PanelScene::TearDown();
  }

  template <typename T = CSysInfoBox>
  T* Box() {
    T* box = Make<T>();
    // The id is kept because the box removes itself after its answer. Alive() can still look the
    // id up when the pointer is no longer usable. A second box replaces the id, so Alive() speaks
    // of the latest one.
    id_ = box->GetId();
    return box;
  }
  // With seconds at 0 the box shows no number and waits for the user. The short pump at the end
  // lets the new box settle before a test clicks on it.
  CSysInfoBox* Open(int seconds, int flags, const char* face = nullptr) {
    CSysInfoBox* box = Box();
    box->Create("一条消息", &ok_, &cancel_, seconds, flags, face, nullptr, nullptr);
    box->MoveTo(kW / 2, kH / 2);
    box->MoveTo(kW / 2, kH / 2);
    box->Show();
    box->Refresh();
    Pump(20);
    return box;
  }
  bool Alive() { return Objects()->FindObjectById(id_) != nullptr; }
  // The answers the root received, in order (OK and Cancel codes only).
  std::vector<uint32_t> Answers() const {
    // The panel sees other events too, so only the two answer codes are kept. Clearing
    // panel_->seen also resets this list, which the looping tests do for each row.
    std::vector<uint32_t> out;
    for (const EngineEvent& e : panel_->seen)
      if (e.code == kOkCode || e.code == kCancelCode) out.push_back(e.code);
    return out;
  }
  // Runs the clock until the box has taken n more ticks (each about a second), or is gone.
  void Tick(CSysInfoBox* box, int n) {
    // Pumps in steps of 5 until the seconds change, an answer arrives or the box is gone. The
    // answer check matters on the last tick, which may end the countdown while the box still
    // exists. Alive() comes before GetSeconds() in both conditions so that a removed box is not
    // read. A box that does not tick is given up after 400 pumps, so a failure cannot hang the
    // test.
    for (int i = 0; i < n && Alive(); ++i) {
      const int before = box->GetSeconds();
      const size_t answers = Answers().size();
      for (int t = 0;
           t < 2000 && Alive() && box->GetSeconds() == before && Answers().size() == answers;
           t += 5)
        Pump(5);
    }
  }
  void Click(Entity* e) {
    // GetX() and GetY() give the centre of the entity. They are read before the press because the
    // click may close the box and take the button with it.
    const int x = static_cast<int>(e->GetX()), y = static_cast<int>(e->GetY());
    MoveTo(x, y);
    Press(x, y);
    Release(x, y);
  }
  std::string Number(CSysInfoBox* box) {
    return box->GetNumber() ? std::to_string(box->GetSeconds()) : "";
  }

  EngineEvent ok_{}, cancel_{};
  uint32_t id_ = 0;
  std::vector<std::string> built_, opened_;
};

TEST_F(BoxTest, APlainMessageCountsFromFiveToMinusOneAndAnswersOkOnTheSixthTick) {
  CSysInfoBox* box = Open(5, 0);
  ASSERT_NE(box->GetOkButton(), nullptr);
  EXPECT_EQ(box->GetCancelButton(), nullptr);
  EXPECT_DOUBLE_EQ(box->GetOkButton()->GetX(), box->GetX());  // one button, centred
  ASSERT_NE(box->GetNumber(), nullptr);
  EXPECT_EQ(box->GetSeconds(), 5);
  // Five ticks bring 5 down to 0 and the box stays open. Reaching zero is not yet the timeout; the
  // next tick gives the answer.
  Tick(box, 5);
  EXPECT_EQ(box->GetSeconds(), 0);
  EXPECT_TRUE(Answers().empty());
  EXPECT_TRUE(Alive());
  Tick(box, 1);
  EXPECT_EQ(Answers(), std::vector<uint32_t>{kOkCode});
  Pump(5000);  // the remaining ticks were cancelled, the box is gone
  EXPECT_EQ(Answers(), std::vector<uint32_t>{kOkCode});
  EXPECT_FALSE(Alive());
}

TEST_F(BoxTest, TimeoutCancelsWithFlag4AndTheAnswerCarriesTheCreatorsEvent) {
  CSysInfoBox* box =
      Open(5, kBoxTwoButtons | kBoxTimeoutCancels | kBoxFace | kBoxFaceLoops, "face");
  Tick(box, 6);
  ASSERT_EQ(Answers(), std::vector<uint32_t>{kCancelCode});
  // 9 and 10 are the payload of cancel_ from SetUp, so the timeout sends the creator's whole event
  // and not just its code.
  const EngineEvent& got = panel_->seen.back();
  EXPECT_EQ(got.wparam, 9u);
  EXPECT_EQ(got.lparam, 10u);
  Pump(100);
  EXPECT_FALSE(Alive());
}

TEST_F(BoxTest, FlagsChooseTheButtonsTheFaceAndTheBoxWidth) {
  struct Row {
    int flags;
    bool cancel;
    bool face;
    uint32_t closeCode;
    int width;  // text width + margins + face width
  };
  // With a font of 14 the margin is 14 * 3 / 2 = 21. A box without a face is 238 + 42 = 280 wide;
  // with the 32 pixel face it is 238 + 10 + 32 + 21 = 301, where 10 is 21 / 2 rounded down.
  const int m = kF * 3 / 2;
  const Row rows[] = {
      {0, false, false, kBoxOk, 17 * kF + 2 * m},
      {kBoxTwoButtons, true, false, kBoxCancel, 17 * kF + 2 * m},
      {kBoxFace, false, true, kBoxOk, 17 * kF + m / 2 + 32 + m},
      {kBoxTwoButtons | kBoxFace | kBoxFaceLoops, true, true, kBoxCancel, 17 * kF + m / 2 + 32 + m},
      {kBoxFaceLoops, false, false, kBoxOk, 17 * kF + 2 * m},  // looping without a face
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.flags);
    // The face name is passed for each row, so it is the flag alone that decides whether a face is
    // built.
    CSysInfoBox* box = Open(0, r.flags, "face");
    EXPECT_EQ(box->GetCancelButton() != nullptr, r.cancel);
    EXPECT_EQ(box->GetFace() != nullptr, r.face);
    Rect client;
    box->GetClientRect(&client);
    EXPECT_EQ(client.Width(), r.width);
    EXPECT_EQ(box->GetFaceWidth(), r.face ? 32 : 0);
    // The two buttons stand 10 pixels either side of the box's centre, which leaves a gap of 20
    // between them.
    if (r.cancel) {
      EXPECT_DOUBLE_EQ(box->GetOkButton()->GetRight(), box->GetX() - 10);
      EXPECT_DOUBLE_EQ(box->GetCancelButton()->GetLeft(), box->GetX() + 10);
    }
    EXPECT_EQ(box->GetNumber(), nullptr);  // no countdown: waits for the user
    // The close button gives the box's "no" when there is one, else OK.
    ASSERT_NE(box->GetCloseButton(), nullptr);
    panel_->seen.clear();
    Click(box->GetCloseButton());
    EXPECT_EQ(Answers(), std::vector<uint32_t>{r.closeCode == kBoxOk ? kOkCode : kCancelCode});
    Pump(100);
    EXPECT_FALSE(Alive());
  }
}

// Starts at 1, so after one tick the box is at 0 and the next tick would time out. The three
// events go straight to the handler with no pump between them, so the box must still exist after
// the first answer. Without the timeout flag a late tick would answer OK, which would show up
// beside the Cancel.
TEST_F(BoxTest, OneAnswerPerBoxWhenAnswersMeet) {
  // The close button on the very tick that ends the countdown, then a stray OK.
  CSysInfoBox* box = Open(1, kBoxTwoButtons);
  Tick(box, 1);
  EXPECT_EQ(box->GetSeconds(), 0);
  EngineEvent close;
  MakeEvent(&close, box->GetId(), kBoxCancel, 0, 0);
  EngineEvent tick;
  MakeEvent(&tick, box->GetId(), kBoxTick, 0, 0);
  EngineEvent okAgain;
  MakeEvent(&okAgain, box->GetId(), kBoxOk, 0, 0);
  box->HandleEvent(&close);
  box->HandleEvent(&tick);
  box->HandleEvent(&okAgain);
  Pump(4000);
  EXPECT_EQ(Answers(), std::vector<uint32_t>{kCancelCode});
  EXPECT_FALSE(Alive());
}

TEST_F(BoxTest, AZeroEventCodeSendsNothingButStillClosesTheBox) {
  CSysInfoBox* box = Box();
  // Neither answer has an event here, so the click has nothing to send. The removal of the box
  // must therefore not depend on an answer being sent.
  box->Create("x", nullptr, nullptr, 0, kBoxTwoButtons, nullptr, nullptr, nullptr);
  box->MoveTo(kW / 2, kH / 2);
  box->Show();
  box->Refresh();
  Pump(20);
  Click(box->GetOkButton());
  Pump(100);
  EXPECT_TRUE(Answers().empty());
  EXPECT_FALSE(Alive());
}

TEST_F(BoxTest, TheLinkOpensBeforeOkAndNeverOnCancel) {
  CSysInfoBox* box = Open(0, kBoxTwoButtons);
  // This box has a link too, yet built_ holds only the second link at the end: Cancel does not
  // even ask for the address to be built.
  box->SetLink("http://example.test/a", 1);
  Click(box->GetCancelButton());
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(Answers(), std::vector<uint32_t>{kCancelCode});

  panel_->seen.clear();
  box = Open(0, kBoxTwoButtons);
  box->SetLink("https://example.test/b", 0);
  Click(box->GetOkButton());
  EXPECT_EQ(built_, std::vector<std::string>{"https://example.test/b|0"});
  // The "@0" is the number of answers the panel had when the browser handler ran, so the link was
  // opened before the OK was sent.
  EXPECT_EQ(opened_, std::vector<std::string>{"https://example.test/b@0"});
  EXPECT_EQ(Answers(), std::vector<uint32_t>{kOkCode});
}

TEST_F(BoxTest, OnlyWebAddressesOpenAndARefusedLinkStillAnswersOk) {
  // Three other schemes, a web address with a space in it and a name with no scheme at all.
  // opened_ is not cleared between rows, so the one check after the loop covers them all.
  for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "ftp://host/x",
                           "http://host/a b", "cmd.exe"}) {
    SCOPED_TRACE(link);
    panel_->seen.clear();
    CSysInfoBox* box = Open(0, 0);
    box->SetLink(link, 0);
    Click(box->GetOkButton());
    EXPECT_EQ(Answers(), std::vector<uint32_t>{kOkCode});
  }
  EXPECT_TRUE(opened_.empty());
}

TEST_F(BoxTest, TheSeeCardsBoxWidthFollowsTheNameLength) {
  struct Row {
    const char* name;
    int columns;
  };
  // The column count is (bytes + 10) / 2 but at least 12: four bytes would give 7 and are raised
  // to 12. The length counts bytes, so ten Chinese characters count as 20.
  const Row rows[] = {
      {"abcdefghijklmnopqrst", 15},  // 20 bytes: (20 + 10) / 2
      {"abcd", 12},                  // 4 bytes: the minimum
      {"张三李四王五赵六钱七", 15},  // 20 bytes of GBK
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* box = Box<CSeeCardsRequestBox>();
    box->Setup(r.name, "face", &ok_, &cancel_);
    EXPECT_EQ(box->GetTextWidth(), r.columns * kF);
    EXPECT_EQ(box->GetTextHeight(), 2 * kF);
    EXPECT_EQ(box->GetFlags(), 0x15);
    EXPECT_EQ(box->GetCloseButton(), nullptr);
    EXPECT_NE(box->GetCancelButton(), nullptr);
    ASSERT_NE(box->GetFace(), nullptr);
    EXPECT_EQ(box->GetNumber(), nullptr);
  }
}

TEST_F(BoxTest, TheSeeCardsBoxDrawsItsSeparatorLines) {
  auto* box = Box<CSeeCardsRequestBox>();
  box->Setup("abcd", "face", &ok_, &cancel_);
  TextEntity* canvas = box->GetTextCanvas();
  ASSERT_NE(canvas, nullptr);
  // The last valid column. Checking both ends and the middle shows that the two lines, on rows 19
  // and 20, span the whole canvas.
  const int right = canvas->GetCanvasWidth() - 1;
  for (int x : {0, right / 2, right}) {
    EXPECT_EQ(canvas->GetPixelColor(x, kF + 5), 0xBDD0B4u);
    EXPECT_EQ(canvas->GetPixelColor(x, kF + 6), 0xDEEED7u);
  }
}

TEST_F(BoxTest, OutsideNamesAndReasonsCannotOpenFontTags) {
  // Only the opening bracket is replaced, by its full-width form; a lone '>' cannot start a tag
  // and stays.
  EXPECT_EQ(EscapeOutsideText("<c=255>x<s=40>"), "＜c=255>x＜s=40>");
  EXPECT_EQ(EscapeOutsideText("张三"), "张三");
  // The view is four bytes long with a zero in second place, and the text ends at that zero.
  EXPECT_EQ(EscapeOutsideText(std::string_view("a\0<b", 4)), "a");

  auto* quit = Box<CQuitRequestBox>();
  quit->Setup("<c=1>", "<s=99>走了", "face", &ok_, &cancel_, 30);
  EXPECT_EQ(quit->GetReason(), "＜s=99>走了");
  EXPECT_EQ(quit->GetNameLength(), 6);  // the shown name: a two-byte '＜' and "c=1>"
}

TEST_F(BoxTest, TheQuitRequestCountsDownUnseenAndThenRefuses) {
  auto* box = Box<CQuitRequestBox>();
  box->Setup("abcd", "他有事", "face", &ok_, &cancel_, 3);
  box->MoveTo(kW / 2, kH / 2);
  box->Show();
  box->Refresh();
  Pump(20);
  EXPECT_EQ(box->GetNumber(), nullptr);
  EXPECT_EQ(box->GetCloseButton(), nullptr);
  // Starts at 3: three ticks reach 0 without an answer and the fourth one refuses. GetSeconds()
  // keeps counting although no number is built.
  Tick(box, 3);
  EXPECT_EQ(box->GetSeconds(), 0);
  EXPECT_TRUE(Answers().empty());
  Tick(box, 1);
  EXPECT_EQ(Answers(), std::vector<uint32_t>{kCancelCode});
  Pump(100);
  EXPECT_FALSE(Alive());
}

TEST_F(BoxTest, TheRichNoticeHandsOverTheTypedReasonEvenWhenEmpty) {
  for (const char* typed : {"", "abc"}) {
    SCOPED_TRACE(typed);
    panel_->seen.clear();
    auto* box = Box<CRichNoticeBox>();
    box->Setup("请说明原因", &ok_, &cancel_, 3);
    box->SetMaxInputLength(10);
    box->MoveTo(kW / 2, kH / 2);
    box->MoveTo(kW / 2, kH / 2);
    box->Show();
    box->Refresh();
    Pump(20);
    EXPECT_EQ(box->GetFlags(), 0x05);
    // Four lines of message, three lines for the input and 6 pixels between: 56 + 42 + 6 = 104.
    EXPECT_EQ(box->GetTextHeight(), 4 * kF + 3 * kF + 6);
    ASSERT_NE(box->GetInput(), nullptr);
    EXPECT_DOUBLE_EQ(box->GetInput()->GetBottom(), box->GetTextCanvas()->GetBottom());
    // The typed keys go to the focused edit box, so the focus must be taken before Type().
    box->GetInput()->TakeFocus();
    Type(typed);
    Click(box->GetOkButton());
    ASSERT_EQ(Answers(), std::vector<uint32_t>{kOkCode});
    const EngineEvent& got = panel_->seen.back();
    // On OK the wparam refers to the typed text and replaces the creator's 7. It is set even when
    // nothing was typed, so an empty reason differs from no reason. Each value is passed to
    // TakeNoticeText once.
    ASSERT_NE(got.wparam, 0u);
    EXPECT_EQ(TakeNoticeText(got.wparam), typed);
  }
  EXPECT_EQ(TakeNoticeText(0), "");
}

TEST_F(BoxTest, TheRichNoticeCancelCarriesNoText) {
  auto* box = Box<CRichNoticeBox>();
  box->Setup("请说明原因", &ok_, &cancel_, 3);
  box->MoveTo(kW / 2, kH / 2);
  box->Show();
  box->Refresh();
  Pump(20);
  Click(box->GetCancelButton());
  ASSERT_EQ(Answers(), std::vector<uint32_t>{kCancelCode});
  // On Cancel the wparam is the creator's own 9 and not a text, so a receiver must check the code
  // before it calls TakeNoticeText.
  EXPECT_EQ(panel_->seen.back().wparam, 9u);
}

TEST_F(BoxTest, ASettingFiveFontSizeScalesTheBox) {
  // Set before the box is made. A size of 12 gives a margin of 12 * 3 / 2 = 18 and a client height
  // of 20 + 24 + 48 + 12 = 104.
  host_.GetCore()->SetInt(kBoxFontSetting, 12);
  CSysInfoBox* box = Open(0, 0);
  EXPECT_EQ(box->GetFontSize(), 12);
  EXPECT_EQ(box->GetMargin(), 18);
  EXPECT_EQ(box->GetTextWidth(), 17 * 12);
  EXPECT_EQ(box->GetTextHeight(), 4 * 12);
  Rect client;
  box->GetClientRect(&client);
  EXPECT_EQ(client.Height(), 20 + 2 * 12 + 4 * 12 + 12);
}

}  // namespace
