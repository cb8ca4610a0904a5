// The wait dialog on screen. The comm thread keeps the dialog's state (CCommWaitDlg); this
// class, on the UI thread, which alone drives the display, shows it in a small top-level
// overlay window (above the others, no task-bar entry, never focused, no input), centred on
// the work area, 207 x 45 dialog units of 9-point "宋体".
//
// While the UI thread is blocked in a wait, the installed blocked-wait hook wakes it in slices:
// it moves the system's events into SDL's queue without dispatching anything and repaints the
// overlay when the dialog changed. When the UI thread is not blocked, a change posts it one
// coalesced repaint message instead.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/comm_wait_dlg.h"
#include "platform/font.h"
#include "platform/loop.h"
#include "platform/window.h"

// It paints the dialog of a running comm thread and must go before that thread stops.
class CWaitOverlay {
 public:
  // A 9-point face at 96 dots per inch: 12 pixels high, 6 wide on average; a dialog unit is a
  // quarter of the width and an eighth of the height.
  static constexpr int kFontPixels = 12;
  static constexpr int kCharWidth = 6;
  static constexpr int PxX(int du) { return du * kCharWidth / 4; }
  static constexpr int PxY(int du) { return du * kFontPixels / 8; }
  static constexpr int kWidth = CCommWaitDlg::kWidthDu * kCharWidth / 4;
  static constexpr int kHeight = CCommWaitDlg::kHeightDu * kFontPixels / 8;
  // The repaint message of a UI thread that is not blocked.
  static constexpr uint32_t kMsgRepaint = plat::kMsgApp + 0x5B4;
  static constexpr uint32_t kSliceMs = 50;
  static constexpr uint32_t kTextColor = 0x000000;

  explicit CWaitOverlay(CCommWaitDlg& dialog);
  ~CWaitOverlay();
  CWaitOverlay(const CWaitOverlay&) = delete;
  CWaitOverlay& operator=(const CWaitOverlay&) = delete;

  // Makes the hidden overlay window centred on the work area (before the main window), the
  // calling thread's repaint window, and the dialog's change listener. False with the reason
  // when the window cannot be made.
  bool Create(std::string* error = nullptr);
  // The window whose cursor takes the wait shape while the dialog is shown (the main window;
  // null: none). It must outlive this object or be unset first.
  void SetCursorWindow(plat::Window* window) { cursorWindow_ = window; }
  // Installs the blocked-wait hook on the calling thread (the UI thread).
  void InstallHook();
  void RemoveHook();

  // Shows, hides and repaints the window from the dialog's state when it changed.
  void Refresh();
  // Draws a state into the picture (width x height BGRA).
  void Render(const WaitDialogState& state);

  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  plat::Window* OverlayWindow() const { return window_.get(); }
  int Repaints() const { return repaints_; }
  bool Shown() const { return shown_; }

 private:
  void DrawText(const std::string& text, int left, int top, int right, int bottom);
  void ShowWaitCursor(bool wait);

  CCommWaitDlg& dialog_;
  std::unique_ptr<plat::Window> window_;
  plat::Window* cursorWindow_ = nullptr;
  std::unique_ptr<plat::Cursor> waitCursor_;
  plat::FontRenderer font_;
  std::vector<uint8_t> pixels_;
  plat::WindowId repaintWindow_ = 0;
  std::shared_ptr<std::atomic<bool>> pending_ = std::make_shared<std::atomic<bool>>(false);
  uint64_t paintedSerial_ = 0;
  bool painted_ = false;
  bool shown_ = false;
  bool hooked_ = false;
  int repaints_ = 0;
};
