// The bottom strip of the side bars, "InputBar": a row of up to 20 side buttons, the one-line
// chat edit line on its input box with the quick-phrase button and drop list, and the send
// button. Its widgets send their commands to the side-bar container "SubSystem", which sends
// the chat or hands the command back here. The safe-box menu and its dialogs hang off this bar
// too (input_bar_safe_box.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/objects/control_base.h"

namespace engine {
class Button;
class EditBox;
class ListBox;
class TextEntity;
}  // namespace engine
class CNumKeyPadDlg;
class CSafeBoxDlg;

class CInputBar : public engine::ControlBase {
 public:
  static constexpr const char* kName = "InputBar";
  static constexpr const char* kBarImage = "SystemInputBar";
  static constexpr const char* kQuickPhraseImage = "btnQuickChat";
  static constexpr const char* kSendImage = "btnSendChat";
  static constexpr const char* kInputBoxImage = "InputBoxBkg";
  static constexpr int kSideButtonPlaces = 20;

  ~CInputBar() override;

  // Builds the bar canvas, the input box, the edit line and the two buttons, then lays out.
  void OnCreate() override;
  int HandleEvent(const engine::EngineEvent* ev) override;

  virtual void Layout();
  // 1, or 0 when all places are taken (the button is then not placed).
  virtual int AddSideButton(engine::Button* button);
  // Inserts at the caret (refused when the line is full) and gives the line the focus.
  virtual void InsertInputText(const char* text);
  virtual void ClearInput();
  // Hands the line to the container as a submitted text.
  virtual void SubmitInput();
  virtual void AddQuickPhrase(const char* text);
  virtual void ToggleQuickPhraseList();
  // The safe-box menu, its dialogs and the quick silver (filled in with the safe-box dialogs).
  virtual void CreateSilverMenu(int32_t /*itemWidth*/, int32_t /*itemHeight*/) {}
  virtual void ShowSilverMenu(int /*show*/) {}
  // Opens the safe box (one request framed by the wait text); made on the first success.
  virtual void OpenSafeBox();
  virtual void OpenQuickSilverDlg() {}
  // show 0 hides the pad; otherwise it is made on first use and opened for the challenge and
  // mode (while it is already shown, its challenge, mode and digits stay).
  virtual void ShowKeyPad(int show, int32_t challenge, int mode);
  virtual void QuickTake(int32_t /*target*/, int32_t /*answer*/) {}
  // The answer the key pad computed last; 0 without a pad.
  virtual int32_t GetKeyPadAnswer();
  virtual void LoadQuickSilverValues() {}
  virtual void RefreshSilverMenu() {}
  virtual void ApplyQuickSilver(int32_t /*target*/) {}

  // The edit line's length in its own units; 0 without an edit line.
  int32_t GetInputLength() const;

  engine::EditBox* GetEditLine() const { return edit_; }
  engine::Button* GetQuickPhraseButton() const { return quickButton_; }
  engine::Button* GetSendButton() const { return sendButton_; }
  engine::ListBox* GetQuickPhraseList() const { return phraseList_; }
  engine::TextEntity* GetInputBox() const { return inputBox_; }
  engine::Button* GetSideButton(int i) const {
    return i >= 0 && i < kSideButtonPlaces ? sideButtons_[static_cast<size_t>(i)] : nullptr;
  }
  const std::vector<std::string>& QuickPhrases() const { return phrases_; }
  CSafeBoxDlg* GetSafeBox() const { return safeBox_; }
  CNumKeyPadDlg* GetKeyPad() const { return keyPad_; }

 private:
  // The side-bar container's id, the target of the widgets' commands (0 when it is missing).
  uint32_t ContainerId() const;
  engine::Button* MakeButton(const char* image, uint32_t code);
  // Draws a picture into a canvas of w x h: its halves at the ends and the middle stretched
  // when w is wider than the picture, else the whole picture.
  void DrawThreeSlices(engine::TextEntity* canvas, const char* image, int32_t w, int32_t h);

  // Each phrase is kept as its own block, so the rows' click events may point at it for as
  // long as the bar lives.
  std::vector<std::string> phrases_;
  std::vector<std::unique_ptr<std::string>> phraseBlocks_;
  std::array<engine::Button*, kSideButtonPlaces> sideButtons_{};
  engine::EditBox* edit_ = nullptr;
  engine::Button* quickButton_ = nullptr;
  engine::Button* sendButton_ = nullptr;
  engine::ListBox* phraseList_ = nullptr;
  engine::TextEntity* inputBox_ = nullptr;
  engine::TextEntity* barCanvas_ = nullptr;
  CSafeBoxDlg* safeBox_ = nullptr;
  CNumKeyPadDlg* keyPad_ = nullptr;
};
