// The edit box entity in a running engine: typing through the input module (one- and two-byte
// characters, the length limit), Enter submitting the text to its receiver (who owns it) or
// starting a line, the history on the arrow keys, Tab and Escape moving the focus, Ctrl+V
// pasting plain text, the password form drawn as stars, and the placeholder.
#include <string>
#include <vector>

#include "engine/objects/edit_box.h"
#include "engine/objects/text_entity.h"
#include "platform/clipboard.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "tests/engine/rich_box_fixture.h"

namespace {

using namespace richtest;

constexpr uint32_t kSubmitCode = 80000100;

// Takes the submitted texts and frees them, as a receiver must.
class Receiver : public objtest::Sprite {
 public:
  int HandleEvent(const EngineEvent* ev) override {
    if (ev->code == kSubmitCode) {
      char* text = reinterpret_cast<char*>(ev->wparam);
      texts.emplace_back(text);
      senders.push_back(ev->lparam);
      delete[] text;
      return 1;
    }
    return Entity::HandleEvent(ev);
  }
  std::vector<std::string> texts;
  std::vector<uintptr_t> senders;
};

class CountingEditBox : public EditBox {
 public:
  void OnFull() override { ++full; }
  int full = 0;
};

class EditBoxEntityTest : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    receiver_ = objects_->Add(std::make_unique<Receiver>());
  }
  // A shown one-line box of 100 x 16 at the window's top-left, with the focus.
  CountingEditBox* Box(uint32_t style, int y = 8) {
    auto* box = objects_->Add(std::make_unique<CountingEditBox>());
    box->CreateEditBox(100, 16, style);
    box->MoveTo(50, y);
    box->Show();
    box->Refresh();
    box->TakeFocus();
    return box;
  }
  void Type(const std::string& gbk) {
    for (unsigned char c : gbk) input_->OnChar(c, 1, 0);
    Deliver();
  }
  void Key(uint32_t key) {
    input_->OnKeyDown(key, 1, 0);
    input_->OnKeyUp(key, 1, 0);
    Deliver();
  }
  Receiver* receiver_ = nullptr;
};

TEST_F(EditBoxEntityTest, TypingReachesTheBoxWithinItsLimit) {
  struct Case {
    const char* typed;
    const char* kept;
    int refusals;
  } cases[] = {
      {"abcdefghij", "abcdefghij", 0},   {"abcdefghijk", "abcdefghij", 1},
      {"你好吗朋友", "你好吗朋友", 0},  // five two-byte characters fill ten
      {"abcdefghi你", "abcdefghi", 0},  // the character that overflows is taken out
      {"你好吗朋友们", "你好吗朋友", 1},
  };
  for (const Case& c : cases) {
    CountingEditBox* box = Box(RTB_SINGLE_LINE);
    box->SetMaxLength(10);
    Type(c.typed);
    EXPECT_EQ(box->GetText(), c.kept) << c.typed;
    EXPECT_EQ(box->full, c.refusals) << c.typed;
    objects_->OnMessage(kMsgRemoveObject, box->GetId(), 0);
  }
}

TEST_F(EditBoxEntityTest, EnterSubmitsToTheReceiverAndHistoryComesBack) {
  CountingEditBox* box = Box(RTB_SINGLE_LINE | RTB_HISTORY);
  box->SetSubmitEvent(receiver_->GetId(), kSubmitCode, false);
  for (const char* line : {"a", "b", "c"}) {
    box->Clear();
    Type(line);
    Key(plat::kKeyReturn);
  }
  EXPECT_EQ(receiver_->texts, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(receiver_->senders.back(), reinterpret_cast<uintptr_t>(box));
  EXPECT_EQ(box->GetText(), "c");  // the box is not cleared by submitting

  std::vector<std::string> shown;
  for (uint32_t key : {plat::kKeyUp, plat::kKeyUp, plat::kKeyUp, plat::kKeyDown}) {
    Key(key);
    shown.push_back(box->GetText());
    EXPECT_EQ(box->Model().SelectionText(), shown.back());  // selected: typing replaces it
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"b", "a", "c", "a"}));
  Type("z");
  EXPECT_EQ(box->GetText(), "z");
  // The caret is back after the text that replaced the selection, and editing goes on.
  EXPECT_TRUE(box->GetCaretCanvas()->IsVisible());
  Type("y");
  Key(plat::kKeyBack);
  Key(plat::kKeyBack);
  EXPECT_EQ(box->GetText(), "");
}

TEST_F(EditBoxEntityTest, ASubmittedTextWithoutItsReceiverIsFreed) {
  CountingEditBox* box = Box(RTB_SINGLE_LINE | RTB_HISTORY);
  box->SetSubmitEvent(receiver_->GetId(), kSubmitCode, true);
  objects_->OnMessage(kMsgRemoveObject, receiver_->GetId(), 0);
  Type("gone");
  Key(plat::kKeyReturn);  // the sanitizer finds a leak if the text was kept
  EXPECT_EQ(box->Edit().History(), (std::vector<std::string>{"gone"}));
  EXPECT_FALSE(box->IsVisible());  // hidden on submit all the same
}

TEST_F(EditBoxEntityTest, EnterInAMultiLineBoxStartsALine) {
  CountingEditBox* box = Box(0);
  box->SetSubmitEvent(receiver_->GetId(), kSubmitCode, false);
  Type("ab");
  Key(plat::kKeyReturn);
  Type("c");
  EXPECT_EQ(box->GetText(), "ab\nc");
  EXPECT_TRUE(receiver_->texts.empty());
  EXPECT_GT(box->Model().ItemAtIndex(3)->lineTop, box->Model().ItemAtIndex(0)->lineTop);
}

TEST_F(EditBoxEntityTest, TabGivesTheFocusToThePartnerAndEscapeToNobody) {
  CountingEditBox* first = Box(RTB_SINGLE_LINE, 8);
  CountingEditBox* second = Box(RTB_SINGLE_LINE, 40);
  first->SetPartner(second);
  first->TakeFocus();
  Type("x");
  Key(plat::kKeyTab);
  EXPECT_EQ(input_->State().focusId, second->GetId());
  Type("y");
  EXPECT_EQ(first->GetText(), "x");
  EXPECT_EQ(second->GetText(), "y");
  Key(plat::kKeyEscape);
  EXPECT_EQ(input_->State().focusId, 0u);
  Type("z");
  EXPECT_EQ(second->GetText(), "y");

  // A partner that is gone takes nothing.
  objects_->OnMessage(kMsgRemoveObject, second->GetId(), 0);
  first->TakeFocus();
  Key(plat::kKeyTab);
  EXPECT_EQ(input_->State().focusId, first->GetId());
}

TEST_F(EditBoxEntityTest, ControlVPastesPlainTextUnderTheLimit) {
  CountingEditBox* box = Box(RTB_SINGLE_LINE);
  box->SetMaxLength(8);
  plat::SetClipboardText("<c=255>xyz<z=face>");
  Key('V');  // without Ctrl: nothing
  EXPECT_EQ(box->GetText(), "");
  HoldControl(true);
  Key('V');
  HoldControl(false);
  EXPECT_EQ(box->GetText(), "<c=255>x");
}

TEST_F(EditBoxEntityTest, APasswordIsDrawnAsStars) {
  CountingEditBox* secret = Box(RTB_SINGLE_LINE | RTB_PASSWORD, 8);
  CountingEditBox* plain = Box(RTB_SINGLE_LINE, 40);
  secret->TakeFocus();
  Type("a你");
  plain->TakeFocus();
  Type("***");
  secret->HideCaret();
  plain->HideCaret();
  TextEntity* a = secret->GetTextCanvas();
  TextEntity* b = plain->GetTextCanvas();
  const size_t bytes = static_cast<size_t>(a->GetCanvasWidth()) * a->GetCanvasHeight() * 4;
  ASSERT_EQ(b->GetCanvasWidth(), a->GetCanvasWidth());
  const std::vector<uint8_t> pa(a->GetPixels(), a->GetPixels() + bytes);
  const std::vector<uint8_t> pb(b->GetPixels(), b->GetPixels() + bytes);
  EXPECT_TRUE(pa == pb);
  EXPECT_NE(std::count(pa.begin(), pa.end(), 0), static_cast<long>(bytes));  // something drawn
  EXPECT_EQ(secret->GetText(), "a你");
}

TEST_F(EditBoxEntityTest, ThePlaceholderGoesAtTheFirstKey) {
  CountingEditBox* box = Box(RTB_SINGLE_LINE);
  box->ShowPlaceholder("hint", 0x808080);
  EXPECT_TRUE(box->PlaceholderShown());
  EXPECT_EQ(box->GetText(), "hint");
  EXPECT_EQ(box->Model().FirstItem()->colour, 0x808080u);
  Key(plat::kKeyRight);
  EXPECT_FALSE(box->PlaceholderShown());
  Type("q");
  EXPECT_EQ(box->GetText(), "q");
  EXPECT_NE(box->Model().FirstItem()->colour, 0x808080u);
}

TEST_F(EditBoxEntityTest, DisabledInputTakesNoTyping) {
  CountingEditBox* box = Box(RTB_SINGLE_LINE);
  box->DisableInput();
  Type("no");
  Key(plat::kKeyBack);
  EXPECT_EQ(box->GetText(), "");
  box->EnableInput();
  Type("ok");
  EXPECT_EQ(box->GetText(), "ok");
}

}  // namespace
