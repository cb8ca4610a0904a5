// The small text inputs of the safe-box dialogs, the quick-silver setting and the key pad:
// CDigitEdit, an edit box that takes digits only (or nothing) and can show its text in bold;
// CInputBox, a digit edit on a nine-slice background; CComboInput, a digit edit on a
// three-part background with a drop button that opens a CDropList of the six latest entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/graphics/image.h"
#include "engine/objects/control_base.h"
#include "engine/objects/edit_box.h"
#include "engine/objects/list_box.h"

namespace engine {
class Button;
class TextEntity;
}  // namespace engine

// CDigitEdit input flags.
inline constexpr int32_t kDigitEditTyping = 0x1;  // keys and digit characters are taken
inline constexpr int32_t kDigitEditBold = 0x2;    // inserted text is shown in bold
inline constexpr int32_t kDigitEditFlag4 = 0x4;   // set by default; no effect here
inline constexpr int32_t kDigitEditDefaultFlags = 0x7;

// The images, colours and codes of the input widgets.
inline constexpr const char* kInputBoxImage = "InputBoxBkg";
inline constexpr const char* kComboButtonImage = "btnQuickChat";
inline constexpr uint32_t kInputTextBack = 0xDCF0E6;
inline constexpr uint32_t kDropListColour = 0x2E7412;
inline constexpr uint32_t kDropRowColour = 0xA40755;
inline constexpr uint32_t kColourKey = 0xFF00FF;
inline constexpr uint32_t kComboDropPressed = 80000031;  // to the combo itself
inline constexpr uint32_t kComboRowChosen = 80000032;    // wparam the row's text, lparam the list
inline constexpr size_t kComboMaxItems = 6;
// Edit style: one line, with an input history.
inline constexpr uint32_t kDigitEditStyle = 0x42000;

class CDigitEdit : public engine::EditBox {
 public:
  // Appends within the length limit, wrapped as bold markup with kDigitEditBold.
  void AppendText(const char* text) override;
  // Only with kDigitEditTyping, and only decimal digits.
  void OnChar(const engine::InputState* record) override;
  // Only with kDigitEditTyping.
  void OnKeyDown(const engine::InputState* record) override;
  // Takes the keyboard focus and shows the caret, without raising the field above its siblings.
  void TakeFocus() override;

  void SetInputFlags(int32_t flags) { inputFlags_ = flags; }
  int32_t GetInputFlags() const { return inputFlags_; }

 private:
  int32_t inputFlags_ = kDigitEditDefaultFlags;
};

class CInputBox : public engine::ControlBase {
 public:
  // Builds the body, the background and the edit from kInputBoxImage.
  void OnCreate() override;

  // Sizes below 0 are ignored; 0 means the image's size.
  virtual void Create(int32_t width, int32_t height);
  virtual void SetWidth(int32_t width);
  virtual void SetHeight(int32_t height);
  virtual void Layout();
  virtual void Activate();
  virtual void Clear();
  // Appends (call Clear first to replace) and activates the edit.
  virtual void SetText(const char* text);
  virtual std::string GetText() const;
  // Paints [left, right) x [top, bottom) of the background; the colour key paints nothing.
  virtual void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour);

  void SetMaxLength(int32_t n);
  void SetInputFlags(int32_t flags);
  int32_t GetInputFlags() const;  // 0 without an edit

  CDigitEdit* GetEdit() const { return edit_; }
  engine::TextEntity* GetBackground() const { return background_; }
  int32_t GetBoxWidth() const { return width_; }
  int32_t GetBoxHeight() const { return height_; }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  CDigitEdit* edit_ = nullptr;
  engine::TextEntity* background_ = nullptr;
  engine::TextEntity* body_ = nullptr;
  engine::ImageRef image_{};
};

// The combo's list: a list box whose rows can be taken out by caption (ListBox::RemoveItem).
class CDropList : public engine::ListBox {};

class CComboInput : public engine::ControlBase {
 public:
  void OnCreate() override;
  int HandleEvent(const engine::EngineEvent* ev) override;

  virtual void Layout();
  // 0 means the image's width; the height is always the image's.
  virtual void Create(int32_t width);
  // Appends (call Clear first to replace) and activates the edit.
  virtual void SetText(const char* text);
  virtual void Clear();
  // Adds an entry; beyond six the oldest goes, from the list as well.
  virtual void AddItem(const char* text);
  virtual void ToggleDropList();
  virtual void Activate();
  virtual std::string GetText() const;

  void SetMaxLength(int32_t n);

  CDigitEdit* GetEdit() const { return edit_; }
  engine::Button* GetDropButton() const { return dropButton_; }
  CDropList* GetDropList() const { return dropList_; }
  engine::TextEntity* GetBackground() const { return background_; }
  int32_t GetComboWidth() const { return width_; }
  // The entries, oldest first.
  std::vector<std::string> GetItems() const;

 private:
  void OnRowChosen(uintptr_t text);

  int32_t width_ = 0;
  CDigitEdit* edit_ = nullptr;
  engine::Button* dropButton_ = nullptr;
  CDropList* dropList_ = nullptr;
  engine::TextEntity* background_ = nullptr;
  engine::TextEntity* body_ = nullptr;
  engine::ImageRef image_{};
  // Each entry keeps its own block: the list's rows carry a pointer to its text in their click
  // events, which must stay valid while the row exists.
  std::vector<std::unique_ptr<std::string>> items_;
};
