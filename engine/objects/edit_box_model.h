// EditBoxModel: the editing behaviour of the edit box over a rich text model with a caret:
// editing keys, the length limit, history of submitted lines, submit, placeholder and password.
// What reaches outside the box (the submit event, focus changes, hiding) goes through
// callbacks that the box entity sets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/text/rich_text_model.h"

namespace engine {

// Virtual-key codes the edit box answers.
enum : uint32_t {
  KEY_BACK = 8,
  KEY_TAB = 9,
  KEY_ENTER = 13,
  KEY_ESCAPE = 27,
  KEY_LEFT = 37,
  KEY_UP = 38,
  KEY_RIGHT = 39,
  KEY_DOWN = 40,
  KEY_DELETE = 46,
  KEY_C = 0x43,
  KEY_V = 0x56,
};

class EditBoxModel : public RichTextModel {
 public:
  explicit EditBoxModel(RichTextHost* host = nullptr) : RichTextModel(host) {}

  // Style gains a caret, selection, immediate rendering and autoscroll; the font is two
  // pixels lower than the box.
  void CreateEditBox(int32_t width, int32_t height, uint32_t style);
  void SetSubmitEvent(uint32_t target, uint32_t code, bool hideOnSubmit);
  void SetMaxLength(int32_t n) { maxLength_ = n; }
  void SetPassword(bool on);

  // Length counting 1 for a one-byte character, 2 for a double-byte one and 6 for an object.
  int32_t GetLength() const;
  // Characters as typed, "[控件]" for every object.
  std::string GetText() const;

  // Inserts at the caret within the length limit: what does not fit is cut from the inserted
  // text, never from the text already there. A full box refuses the text.
  void AppendText(const char* markup) override;
  // Objects are never made in an edit box: such tags show as text.
  int ParseObjectTag(const std::string&) override { return 0; }

  // A typed character (one or two GBK bytes).
  void OnChar(const char* bytes);
  // A key press; ctrlDown tells whether the Ctrl key is held.
  void OnKeyDown(uint32_t key, bool ctrlDown);
  // The steps below are virtual so that a box built over the model can route them through its
  // own operations (which derived boxes may replace).
  virtual int HandleKey(uint32_t key, bool ctrlDown);
  virtual void OnEnter();
  virtual void Submit();
  virtual void AddHistory(const std::string& text);
  virtual void Paste();
  void TakeFocus();
  // Clears a shown placeholder, as the first key or the focus does; false when none was shown.
  bool DropPlaceholder();
  void OnLeftDown(int32_t x, int32_t y);
  void ShowPlaceholder(const char* text, uint32_t colour);
  bool PlaceholderShown() const { return placeholderShown_; }
  void SetPlaceholderShown(bool on) { placeholderShown_ = on; }
  int32_t HistoryIndex() const { return historyIndex_; }
  const std::vector<std::string>& History() const { return history_; }

  // Receivers of what the box hands out.
  std::function<void(uint32_t target, uint32_t code, std::string text)> onSubmit;
  std::function<void()> onFocusPartner;
  std::function<void()> onEscape;
  std::function<void()> onHide;
  std::function<void()> onFull;

 private:
  void ShowHistory(int32_t step);
  void TrimInserted();
  static int32_t ItemLength(const RichTextItem& item);
  void InsertPlain(const std::string& text);

  bool placeholderShown_ = false;
  bool hideOnSubmit_ = false;
  uint32_t submitTarget_ = 0;
  uint32_t submitCode_ = 0;
  std::vector<std::string> history_;
  int32_t historyIndex_ = 0;
  int32_t maxLength_ = -1;
};

}  // namespace engine
