#include "engine/objects/edit_box.h"

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/event_codes.h"

namespace engine {

namespace {

// The box's model: the steps of the editing that a derived box may replace (its keys, Enter,
// submitting, the history, pasting, adding text) are taken through the box's own operations.
class BoxModel final : public EditBoxModel {
 public:
  explicit BoxModel(EditBox* box) : EditBoxModel(box), box_(box) {}
  void AppendText(const char* markup) override { box_->AppendText(markup); }
  int HandleKey(uint32_t key, bool) override { return box_->HandleKey(key, 0); }
  void OnEnter() override { box_->OnEnter(); }
  void Submit() override { box_->Submit(); }
  void AddHistory(const std::string& text) override { box_->AddHistory(text.c_str()); }
  void Paste() override { box_->Paste(); }

 private:
  EditBox* box_;
};

}  // namespace

EditBox::EditBox() {
  SetModel(std::make_unique<BoxModel>(this));
  EditBoxModel& m = Edit();
  m.onSubmit = [this](uint32_t target, uint32_t code, std::string text) {
    auto* block = new char[text.size() + 1];
    std::memcpy(block, text.c_str(), text.size() + 1);
    // The receiver owns the text; when there is nobody to receive it, it is freed here.
    if (!FindObjectById(target)) {
      delete[] block;
      return;
    }
    EngineEvent ev{target, code, reinterpret_cast<uintptr_t>(block),
                   reinterpret_cast<uintptr_t>(this)};
    SendEvent(&ev);
  };
  m.onFocusPartner = [this] { FocusPartner(); };
  m.onEscape = [this] { OnEscape(); };
  m.onHide = [this] {
    Hide();
    Refresh();
  };
  m.onFull = [this] { OnFull(); };
}

void EditBox::CreateEditBox(int32_t width, int32_t height, uint32_t style) {
  Create(width, height, style | RTB_RENDER_NOW | RTB_CARET | RTB_SELECTABLE | RTB_AUTOSCROLL,
         0x200);
  SetFontSize(height - 2);
  SetFocusable(true);
  SubscribeSelf(kInputChar);
  RequestRedraw();
}

void EditBox::AppendText(const char* markup) {
  if (!markup || !*markup) return;
  Edit().EditBoxModel::AppendText(markup);
  SyncModel();
}

void EditBox::SetSubmitEvent(uint32_t target, uint32_t code, bool hideOnSubmit) {
  Edit().SetSubmitEvent(target, code, hideOnSubmit);
}

int EditBox::HandleEvent(const EngineEvent* ev) {
  if (ev && ev->code == kInputKeyDown) {
    OnKeyDown(reinterpret_cast<const InputState*>(ev->lparam));
    return 1;
  }
  if (ev && ev->code == kInputChar) {
    OnChar(reinterpret_cast<const InputState*>(ev->lparam));
    return 1;
  }
  return RichTextBox::HandleEvent(ev);
}

void EditBox::OnChar(const InputState* record) {
  if (!record) return;
  char bytes[3] = {static_cast<char>(record->character & 0xFF),
                   static_cast<char>((record->character >> 8) & 0xFF), 0};
  if (bytes[0] == 0) return;
  Edit().OnChar(bytes);
  SyncModel();
}

void EditBox::OnKeyDown(const InputState* record) {
  if (!record) return;
  DropPlaceholder();
  // A key the edit box does not take goes to the plain box (Ctrl+C copies).
  if (!HandleKey(record->keyDown, record->keyFlags)) OnKey(record->keyDown, record->keyFlags);
  SyncModel();
}

// The model's own bodies are called by name: its virtual steps lead back here.
int EditBox::HandleKey(uint32_t key, uint32_t) {
  const int handled = Edit().EditBoxModel::HandleKey(key, ControlHeld());
  SyncModel();
  return handled;
}

void EditBox::OnEnter() {
  Edit().EditBoxModel::OnEnter();
  SyncModel();
}

void EditBox::Submit() {
  Edit().EditBoxModel::Submit();
  SyncModel();
}

void EditBox::AddHistory(const char* text) {
  Edit().EditBoxModel::AddHistory(text ? text : "");
}

void EditBox::Paste() {
  Edit().EditBoxModel::Paste();
  SyncModel();
}

void EditBox::SetPartner(EditBox* other) {
  partnerId_ = other ? other->GetId() : 0;
}

void EditBox::FocusPartner() {
  if (auto* partner = dynamic_cast<EditBox*>(FindObjectById(partnerId_))) partner->TakeFocus();
}

void EditBox::OnEscape() {
  SetFocusObject(0);
}

void EditBox::SetPassword(bool on) {
  Edit().SetPassword(on);
  RequestRedraw();
}

void EditBox::TakeFocus() {
  BringToTop();
  SetFocusObject(GetId());
  PlaceCaret(Model().GetCaretItem());
  DropPlaceholder();
  SyncModel();
}

void EditBox::DisableInput() {
  Model().SetStyle(Model().GetStyle() & ~RTB_SELECTABLE);
  Unsubscribe(kInputChar);
  Unsubscribe(kInputKeyDown);
}

void EditBox::EnableInput() {
  Model().SetStyle(Model().GetStyle() | RTB_SELECTABLE);
  Unsubscribe(kInputChar);
  SubscribeSelf(kInputChar);
  Unsubscribe(kInputKeyDown);
  SubscribeSelf(kInputKeyDown);
}

// The box's own Clear, AppendText and colour are used, so a derived box sees them.
void EditBox::ShowPlaceholder(const char* text, uint32_t colour) {
  Clear();
  const uint32_t kept = GetTextColor();
  SetTextColor(colour);
  AppendText(text);
  Edit().SetPlaceholderShown(true);
  SetTextColor(kept);
}

void EditBox::DropPlaceholder() {
  if (!PlaceholderShown()) return;
  Clear();
  Edit().SetPlaceholderShown(false);
}

void EditBox::OnLeftDown(int32_t x, int32_t y) {
  RichTextBox::OnLeftDown(x, y);
  if (PlaceholderShown()) Clear();
}

}  // namespace engine
