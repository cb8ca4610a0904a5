// EditBox: the engine's text input, a rich text box with a caret, typing, editing keys, a
// length limit, an optional password form, a history of submitted lines, a placeholder text,
// a partner box that Tab gives the focus to, and a submit event that hands the typed text to
// its owner. The editing itself is the EditBoxModel's; the box feeds it the input events and
// carries out what it hands out.
#pragma once

#include <cstdint>
#include <string>

#include "engine/objects/edit_box_model.h"
#include "engine/objects/rich_text_box.h"

namespace engine {

class EditBox : public RichTextBox {
 public:
  EditBox();

  int HandleEvent(const EngineEvent* ev) override;
  void OnLeftDown(int32_t x, int32_t y) override;
  // Adds text at the caret within the length limit (typing, Enter and the placeholder come
  // here too).
  void AppendText(const char* markup) override;

  // Create with a caret, selection, immediate rendering and autoscroll, a font two pixels
  // lower than the box, and the typed characters subscribed. Add RTB_SINGLE_LINE,
  // RTB_HISTORY, RTB_PASSWORD, RTB_SUBMIT_ON_CHANGE or RTB_SCROLLBARS to style as needed.
  virtual void CreateEditBox(int32_t width, int32_t height, uint32_t style);
  // The submit event {target, code, text, box}: text is a heap block (new char[]) that the
  // receiver owns and frees.
  virtual void SetSubmitEvent(uint32_t target, uint32_t code, bool hideOnSubmit);
  virtual int HandleKey(uint32_t key, uint32_t flags);
  virtual void OnEnter();
  virtual void Submit();
  virtual void AddHistory(const char* text);
  // A typed character from an input record (one byte, or a lead and a trail byte).
  virtual void OnChar(const InputState* record);
  virtual void OnKeyDown(const InputState* record);
  virtual void Paste();
  virtual void FocusPartner();
  virtual void OnEscape();
  // Called when typed text is refused because the box is full.
  virtual void OnFull() {}
  virtual std::string GetText() const { return Edit().GetText(); }
  virtual int32_t GetLength() const { return Edit().GetLength(); }
  virtual void SetPassword(bool on);
  // The partner is remembered by id, so a partner destroyed first is simply not found.
  virtual void SetPartner(EditBox* other);
  virtual void TakeFocus();
  virtual void DisableInput();
  virtual void EnableInput();
  virtual void ShowPlaceholder(const char* text, uint32_t colour);

  void SetMaxLength(int32_t n) { Edit().SetMaxLength(n); }
  bool PlaceholderShown() const { return Edit().PlaceholderShown(); }
  EditBoxModel& Edit() { return static_cast<EditBoxModel&>(Model()); }
  const EditBoxModel& Edit() const { return static_cast<const EditBoxModel&>(Model()); }

 private:
  // A shown placeholder goes (the first key or the focus).
  void DropPlaceholder();

  uint32_t partnerId_ = 0;
};

}  // namespace engine
