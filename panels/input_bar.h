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
class CPopupMenu;
class CSafeBoxDlg;
class CSetDepositDlg;

// Commands of the safe-box menu to the input bar (the key pad's 80000021 and the silver
// prompts' 80000082 come to it as well).
inline constexpr uint32_t kCmdInputBarSafeBox = 80000079;
inline constexpr uint32_t kCmdInputBarQuickSilver = 80000080;
inline constexpr uint32_t kCmdInputBarPreset = 80000081;  // wparam: the preset's index
inline constexpr uint32_t kCmdInputBarMenuLostFocus = 80010000;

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
  // The safe-box menu: six presets, the quick-silver settings and the safe box.
  virtual void CreateSilverMenu(int32_t itemWidth, int32_t itemHeight);
  // 0 hides it. Otherwise it toggles with the container's safe-box button, whose latch shows
  // that the menu is open: latched, the latch goes and the menu hides; else the button latches
  // and the menu opens above the container's input bar.
  virtual void ShowSilverMenu(int show);
  // Opens the safe box (one request framed by the wait text); made on the first success.
  virtual void OpenSafeBox();
  virtual void OpenQuickSilverDlg();
  // show 0 hides the pad; otherwise it is made on first use and opened for the challenge and
  // mode (while it is already shown, its challenge, mode and digits stay).
  virtual void ShowKeyPad(int show, int32_t challenge, int mode);
  // Takes what the target lacks from the safe box (target 0: the selected preset).
  virtual void QuickTake(int32_t target, int32_t answer);
  // The answer the key pad computed last; 0 without a pad.
  virtual int32_t GetKeyPadAnswer();
  // The presets from the per-user file; without a Fix5 text all six take the defaults.
  virtual void LoadQuickSilverValues();
  // Preset captions; outside a safe-box room the presets are bold and disabled.
  virtual void RefreshSilverMenu();
  // Brings the carried silver to the target: the surplus is saved, a shortfall taken (behind
  // the key pad when the server gives a challenge).
  virtual void ApplyQuickSilver(int32_t target);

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
  CSetDepositDlg* GetQuickSilverDlg() const { return quickSilver_; }
  CPopupMenu* GetSilverMenu() const { return silverMenu_; }
  int32_t GetSelectedPreset() const { return selectedPreset_; }
  const std::array<int32_t, 6>& GetPresets() const { return presets_; }
  int32_t GetPendingTarget() const { return pendingTarget_; }

 private:
  // The side-bar container's id, the target of the widgets' commands (0 when it is missing).
  uint32_t ContainerId() const;
  engine::Button* MakeButton(const char* image, uint32_t code);
  // The safe-box commands; 0 for any other code.
  int HandleSafeBoxCommand(const engine::EngineEvent* ev);
  void OnSilverMenuLostFocus(const engine::EngineEvent* ev);
  // Each safe-box dialog that is shown goes back to the middle of the drawing surface.
  void RecentreSafeBoxDialogs();
  engine::Button* GetSafeBoxButton() const;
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
  CSetDepositDlg* quickSilver_ = nullptr;
  CPopupMenu* silverMenu_ = nullptr;
  int32_t selectedPreset_ = 0;
  std::array<int32_t, 6> presets_{};
  int32_t pendingTarget_ = 0;
};
