/*
 * Turns keys, typed characters and pasted text into edits of the rich text model's item list.
 * Typed text goes through AppendText, which reads markup, while pasted and recalled text goes
 * through InsertPlain, which does not; both refuse text once the length limit is reached and
 * finish in TrimInserted. Keys arrive in HandleKey, whose Enter, submit and paste steps are
 * virtual calls, so an overriding box sees them before the bodies here run.
 */
#include "engine/objects/edit_box_model.h"

#include <cstdint>

namespace engine {

void EditBoxModel::CreateEditBox(int32_t width, int32_t height, uint32_t style) {
  SetStyle(style | RTB_RENDER_NOW | RTB_CARET | RTB_SELECTABLE | RTB_AUTOSCROLL);
  SetArea(width, height);
  SetFontSize(height - 2);
  Clear();
}

void EditBoxModel::SetSubmitEvent(uint32_t target, uint32_t code, bool hideOnSubmit) {
  submitTarget_ = target;
  submitCode_ = code;
  hideOnSubmit_ = hideOnSubmit;
}

void EditBoxModel::SetPassword(bool on) {
  SetStyle(on ? (GetStyle() | RTB_PASSWORD) : (GetStyle() & ~RTB_PASSWORD));
}

// One character "a", one double-byte character and one object together count 1 + 2 + 6 = 9.
int32_t EditBoxModel::ItemLength(const RichTextItem& item) {
  return (item.flags & ITEM_CHAR) ? 1 : (item.flags & ITEM_DBCS) ? 2 : 6;
}

int32_t EditBoxModel::GetLength() const {
  int32_t n = 0;
  for (const RichTextItem* it = FirstItem(); it; it = it->next) n += ItemLength(*it);
  return n;
}

std::string EditBoxModel::GetText() const {
  std::string text;
  for (const RichTextItem* it = FirstItem(); it; it = it->next) {
    if (it->flags & (ITEM_CHAR | ITEM_DBCS)) {
      text += CharBytes(*it);
    } else {
      text += "[控件]";
    }
  }
  return text;
}

// Fullness is tested before the insertion, so a text that fits only in part still goes in whole
// and is then cut: with a limit of 10 and 8 used, five one-byte characters are inserted and the
// last three removed. A limit of zero or less means no limit.
void EditBoxModel::AppendText(const char* markup) {
  if (maxLength_ > 0 && GetLength() >= maxLength_) {
    if (onFull) onFull();
    return;
  }
  RichTextModel::AppendText(markup);
  TrimInserted();
}

// The loop stops when insertedCount_ runs out, which protects the older text. Whole items are
// removed, so the result may fall below the limit: limit 5, length 6 and a double-byte last item
// leave 4.
void EditBoxModel::TrimInserted() {
  if (maxLength_ <= 0) return;
  // The inserted items stand just before the caret (or at the end): the excess is taken from
  // them, last first.
  while (GetLength() > maxLength_ && insertedCount_ > 0) {
    RichTextItem* caret = caretItem_;
    RichTextItem* p = caret ? PreviousItem(caret) : lastItem_;
    if (!p || p == caret) break;
    DeleteRange(p, p->next);
    --insertedCount_;
  }
  if (caretShown_) PlaceCaret(caretItem_);
  RequestRedraw();
}

void EditBoxModel::InsertPlain(const std::string& text) {
  if (maxLength_ > 0 && GetLength() >= maxLength_) {
    if (onFull) onFull();
    return;
  }
  // Only what fits goes in, so a long text costs no deletions afterwards. A selection that the
  // text replaces gives its room back.
  int32_t room = maxLength_ > 0 ? maxLength_ - GetLength() : INT32_MAX;
  for (const RichTextItem* it = selectionStart_; it && it != selectionEnd_; it = it->next) {
    room += ItemLength(*it);
  }
  size_t end = 0;
  // A double-byte character is taken whole or not at all. With room for 3 and "ab" followed by
  // one, used stands at 2, 2 + 2 exceeds 3, and the cut falls after "b".
  for (int32_t used = 0; end < text.size();) {
    if (text[end] == '\r') {
      ++end;
      continue;
    }
    const int32_t n = static_cast<uint8_t>(text[end]) > 0x80 && end + 1 < text.size() ? 2 : 1;
    if (used + n > room) break;
    used += n;
    end += n;
  }
  AppendPlainText(text.substr(0, end).c_str());
  TrimInserted();
}

void EditBoxModel::OnChar(const char* bytes) {
  AppendText(bytes);
  if (GetStyle() & RTB_SUBMIT_ON_CHANGE) Submit();
}

bool EditBoxModel::DropPlaceholder() {
  if (!placeholderShown_) return false;
  Clear();
  placeholderShown_ = false;
  return true;
}

// The placeholder goes first, so the key acts on an empty box. Ctrl+C is tried only after
// HandleKey declines it, and not during a mouse selection.
void EditBoxModel::OnKeyDown(uint32_t key, bool ctrlDown) {
  DropPlaceholder();
  if (HandleKey(key, ctrlDown)) return;
  if (!selecting_ && key == KEY_C && ctrlDown) CopySelection();
}

int EditBoxModel::HandleKey(uint32_t key, bool ctrlDown) {
  const uint32_t style = GetStyle();
  // Requiring a non-empty history also keeps ShowHistory from dividing by zero.
  const bool history = (style & RTB_SINGLE_LINE) && (style & RTB_HISTORY) && !history_.empty();
  switch (key) {
    case KEY_BACK:
      DeleteBackward();
      if (style & RTB_SUBMIT_ON_CHANGE) Submit();
      return 1;
    case KEY_TAB:
      if (onFocusPartner) onFocusPartner();
      return 1;
    case KEY_ENTER:
      OnEnter();
      return 1;
    case KEY_ESCAPE:
      if (onEscape) onEscape();
      return 1;
    case KEY_LEFT:
      CaretLeft();
      return 1;
    case KEY_UP:
      history ? ShowHistory(-1) : CaretUp();
      return 1;
    case KEY_RIGHT:
      CaretRight();
      return 1;
    case KEY_DOWN:
      history ? ShowHistory(1) : CaretDown();
      return 1;
    case KEY_DELETE:
      DeleteForward();
      if (style & RTB_SUBMIT_ON_CHANGE) Submit();
      return 1;
    case KEY_V:
      if (!ctrlDown) return 0;
      Paste();
      return 1;
    default:
      return 0;
  }
}

void EditBoxModel::ShowHistory(int32_t step) {
  const int32_t n = static_cast<int32_t>(history_.size());
  // Wraps both ways: with three entries, index 0 and step -1 give (-1 + 3) % 3 = 2.
  historyIndex_ = ((historyIndex_ + step) % n + n) % n;
  Clear();
  // The entry comes back exactly as it was submitted: its text is not read as markup again.
  InsertPlain(history_[historyIndex_]);
  SelectAll();
}

void EditBoxModel::OnEnter() {
  if ((GetStyle() & RTB_SINGLE_LINE) && submitTarget_ && submitCode_) {
    Submit();
    if (hideOnSubmit_ && onHide) onHide();
    return;
  }
  AppendText("\r\n");
}

void EditBoxModel::AddHistory(const std::string& text) {
  if (!(GetStyle() & RTB_HISTORY)) return;
  history_.push_back(text);
  historyIndex_ = static_cast<int32_t>(history_.size()) - 1;
}

void EditBoxModel::Submit() {
  std::string text = GetText();
  // The style is tested here too, so an overriding AddHistory is not called while the history is
  // off.
  if (GetStyle() & RTB_HISTORY) AddHistory(text);
  // Without a receiver the text is simply dropped (nothing is handed out to be freed).
  if (submitTarget_ && submitCode_ && onSubmit)
    onSubmit(submitTarget_, submitCode_, std::move(text));
}

void EditBoxModel::Paste() {
  // Pasted text is inserted as it stands (no markup is read from it), under the length limit.
  // An empty clipboard adds nothing.
  const std::string text = host_ ? host_->GetClipboardText() : std::string();
  if (!text.empty()) InsertPlain(text);
  if (GetStyle() & RTB_SUBMIT_ON_CHANGE) Submit();
}

void EditBoxModel::TakeFocus() {
  PlaceCaret(caretItem_);
  DropPlaceholder();
}

void EditBoxModel::OnLeftDown(int32_t x, int32_t y) {
  BeginMouseSelection(x, y);
  if (placeholderShown_) Clear();
}

void EditBoxModel::ShowPlaceholder(const char* text, uint32_t colour) {
  Clear();
  const uint32_t kept = GetTextColor();
  // The colour is set before the insertion so that the new items take it, and put back afterwards
  // for typed text.
  SetTextColor(colour);
  AppendText(text);
  placeholderShown_ = true;
  SetTextColor(kept);
}

}  // namespace engine
