// The edit box entity's own paths: typed characters, the key table, Enter, submitting, the
// history, pasting and keys it does not take go through its virtual operations, so a derived
// input box that replaces one of them sees it called; the editing keys through the input
// module; copying refused in a password box.
#include <string>
#include <vector>

#include "engine/objects/edit_box.h"
#include "platform/clipboard.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "tests/engine/rich_box_fixture.h"

namespace {

using namespace richtest;

constexpr uint32_t kSubmitCode = 80000200;
constexpr uint32_t kOwnKey = 'Q';  // a key only the derived box knows

// Takes submitted texts and frees them.
class TextSink : public objtest::Sprite {
 public:
  int HandleEvent(const EngineEvent* ev) override {
    if (ev->code == kSubmitCode) {
      char* text = reinterpret_cast<char*>(ev->wparam);
      texts.emplace_back(text);
      delete[] text;
      return 1;
    }
    return Entity::HandleEvent(ev);
  }
  std::vector<std::string> texts;
};

// Writes down every replaced operation it is asked for, then does what the edit box does.
class LoggingBox : public EditBox {
 public:
  int HandleKey(uint32_t key, uint32_t flags) override {
    if (key == kOwnKey) {
      log.push_back("own key");
      return 1;
    }
    return EditBox::HandleKey(key, flags);
  }
  void OnEnter() override {
    log.push_back("enter");
    EditBox::OnEnter();
  }
  void Submit() override {
    log.push_back("submit");
    EditBox::Submit();
  }
  void AddHistory(const char* text) override {
    log.push_back(std::string("history ") + text);
    EditBox::AddHistory(text);
  }
  void Paste() override {
    log.push_back("paste");
    EditBox::Paste();
  }
  void AppendText(const char* markup) override {
    log.push_back(std::string("append ") + markup);
    EditBox::AppendText(markup);
  }
  void Clear() override {
    log.push_back("clear");
    EditBox::Clear();
  }
  void OnKey(uint32_t key, uint32_t flags) override {
    log.push_back("other key " + std::to_string(key));
    EditBox::OnKey(key, flags);
  }
  std::vector<std::string> log;
};

class EditBoxPathsTest : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    sink_ = objects_->Add(std::make_unique<TextSink>());
  }
  LoggingBox* Box(uint32_t style) {
    auto* box = objects_->Add(std::make_unique<LoggingBox>());
    box->CreateEditBox(100, 16, style);
    box->MoveTo(50, 8);
    box->Show();
    box->Refresh();
    box->TakeFocus();
    box->SetSubmitEvent(sink_->GetId(), kSubmitCode, false);
    return box;
  }
  void Type(const std::string& gbk) {
    for (unsigned char c : gbk) input_->OnChar(c, 1, 0);
    Deliver();
  }
  void Key(uint32_t key, bool control = false) {
    if (control) HoldControl(true);
    input_->OnKeyDown(key, 1, 0);
    input_->OnKeyUp(key, 1, 0);
    Deliver();
    if (control) HoldControl(false);
  }
  void HoldControl(bool down) {
    plat::headless::InjectKey(*window_, plat::kKeyControl, down);
    window_->PumpEvents();
    plat::InputMessage m;
    while (window_->NextMessage(m)) {
    }
  }
  // Plays a script: '<' Left, '>' Right, '^' Up, 'v' Down, '#' Backspace, '~' Delete,
  // '|' Enter; any other byte is typed.
  void Play(const std::string& script) {
    for (unsigned char c : script) {
      switch (c) {
        case '<':
          Key(plat::kKeyLeft);
          break;
        case '>':
          Key(plat::kKeyRight);
          break;
        case '^':
          Key(plat::kKeyUp);
          break;
        case 'v':
          Key(plat::kKeyDown);
          break;
        case '#':
          Key(plat::kKeyBack);
          break;
        case '~':
          Key(plat::kKeyDelete);
          break;
        case '|':
          Key(plat::kKeyReturn);
          break;
        default:
          Type(std::string(1, static_cast<char>(c)));
      }
    }
  }
  TextSink* sink_ = nullptr;
};

TEST_F(EditBoxPathsTest, TheBoxsOwnPathsReachTheReplacedOperations) {
  struct Case {
    const char* what;
    uint32_t style;
    const char* typed;
    uint32_t key;  // 0: none
    bool control;
    std::vector<std::string> log;
    const char* text;  // the box's text afterwards
  } cases[] = {
      {"Enter in a one-line box",
       RTB_SINGLE_LINE | RTB_HISTORY,
       "ab",
       plat::kKeyReturn,
       false,
       {"enter", "submit", "history ab"},
       "ab"},
      {"Enter in a multi-line box",
       0,
       "ab",
       plat::kKeyReturn,
       false,
       {"enter", "append \r\n"},
       "ab\n"},
      {"a typed character, submit on change",
       RTB_SUBMIT_ON_CHANGE,
       "x",
       0,
       false,
       {"append x", "submit"},
       "x"},
      {"Backspace, submit on change",
       RTB_SUBMIT_ON_CHANGE,
       "",
       plat::kKeyBack,
       false,
       {"submit"},
       ""},
      {"Ctrl+V", RTB_SINGLE_LINE, "", 'V', true, {"paste"}, "pasted"},
      {"Ctrl+V, submit on change",
       RTB_SUBMIT_ON_CHANGE,
       "",
       'V',
       true,
       {"paste", "submit"},
       "pasted"},
      {"a key of the derived box", RTB_SINGLE_LINE, "ab", kOwnKey, false, {"own key"}, "ab"},
      {"a key nobody takes", RTB_SINGLE_LINE, "ab", 'A', false, {"other key 65"}, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::SetClipboardText("pasted");
    LoggingBox* box = Box(c.style);
    box->log.clear();  // what creating the box did
    Type(c.typed);
    if (c.key) {
      box->log.clear();
      Key(c.key, c.control);
    }
    EXPECT_EQ(box->log, c.log);
    EXPECT_EQ(box->GetText(), c.text);
    objects_->OnMessage(kMsgRemoveObject, box->GetId(), 0);
  }
  // The placeholder goes in through the box's AppendText as well.
  LoggingBox* box = Box(RTB_SINGLE_LINE);
  box->log.clear();
  box->ShowPlaceholder("hint", 0x808080);
  EXPECT_EQ(box->log, (std::vector<std::string>{"clear", "append hint"}));
  EXPECT_EQ(box->GetText(), "hint");

  // Ctrl+V with nothing on the clipboard adds nothing but still submits on change.
  LoggingBox* change = Box(RTB_SUBMIT_ON_CHANGE);
  Type("ab");
  change->log.clear();
  plat::SetClipboardText("");
  Key('V', true);
  EXPECT_EQ(change->log, (std::vector<std::string>{"paste", "submit"}));
  EXPECT_EQ(change->GetText(), "ab");

  // The one-line Enter handed out its text; submitting on change sent the rest.
  EXPECT_EQ(sink_->texts, (std::vector<std::string>{"ab", "x", "", "pasted", "a", "ab", "ab"}));
}

TEST_F(EditBoxPathsTest, ControlCStillCopiesThroughThePlainBox) {
  LoggingBox* box = Box(RTB_SINGLE_LINE);
  Type("copy me");
  box->Model().SelectAll();
  plat::SetClipboardText("");
  box->log.clear();
  Key('C', true);
  EXPECT_EQ(box->log, (std::vector<std::string>{"other key 67"}));
  EXPECT_EQ(plat::GetClipboardText(), "copy me");
}

TEST_F(EditBoxPathsTest, EditingKeysThroughTheInputModule) {
  struct Case {
    uint32_t style;
    const char* script;
    const char* text;
  } cases[] = {
      {RTB_SINGLE_LINE, "hello#", "hell"},
      {RTB_SINGLE_LINE, "hello<<~", "helo"},
      {RTB_SINGLE_LINE, "hello<<<>~", "helo"},
      {RTB_SINGLE_LINE, "ab<X", "aXb"},
      {RTB_SINGLE_LINE, "ab<<<#~X", "Xb"},  // keys at the start do nothing there
      {RTB_SINGLE_LINE, "ab>>~Y", "abY"},   // nor at the end
      // No history yet: Up moves the caret, and on the first line that is nowhere.
      {RTB_SINGLE_LINE | RTB_HISTORY, "ab<^X", "aXb"},
      {0, "ab|ab<^X", "aXb\nab"},  // Up and Down keep the caret's column
      {0, "ab|ab<^vY", "ab\naYb"},
      {0, "ab|#c", "abc"},  // Backspace takes the line feed back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    LoggingBox* box = Box(c.style);
    Play(c.script);
    EXPECT_EQ(box->GetText(), c.text);
    objects_->OnMessage(kMsgRemoveObject, box->GetId(), 0);
  }
}

TEST_F(EditBoxPathsTest, ThePlaceholderGoesAtAKeyAClickOrTheFocus) {
  struct Case {
    const char* what;
    int way;          // 0 a key, 1 a click on the box, 2 TakeFocus
    bool stillShown;  // a click clears the hint but keeps the flag
  } cases[] = {{"key", 0, false}, {"click", 1, true}, {"focus", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoggingBox* box = Box(RTB_SINGLE_LINE);
    box->ShowPlaceholder("hint", 0x808080);
    ASSERT_EQ(box->GetText(), "hint");
    box->log.clear();
    if (c.way == 0) {
      Key(plat::kKeyLeft);
    } else if (c.way == 1) {
      input_->OnMouseMove(50, 8, 0);
      input_->OnLButtonDown(50, 8, 0);
      input_->OnLButtonUp(50, 8, 0);
      Deliver();
    } else {
      box->TakeFocus();
    }
    EXPECT_EQ(box->GetText(), "");
    EXPECT_EQ(box->PlaceholderShown(), c.stillShown);
    EXPECT_EQ(box->log, (std::vector<std::string>{"clear"}));  // the box's own Clear
    Type("t");
    EXPECT_EQ(box->GetText(), "t");
    objects_->OnMessage(kMsgRemoveObject, box->GetId(), 0);
  }
}

TEST_F(EditBoxPathsTest, APasswordBoxCopiesNothing) {
  for (bool password : {false, true}) {
    SCOPED_TRACE(password);
    LoggingBox* box = Box(RTB_SINGLE_LINE | (password ? RTB_PASSWORD : 0u));
    Type("secret");
    box->Model().SelectAll();
    plat::SetClipboardText("before");
    Key('C', true);
    EXPECT_EQ(plat::GetClipboardText(), password ? "before" : "secret");
    objects_->OnMessage(kMsgRemoveObject, box->GetId(), 0);
  }
}

}  // namespace
