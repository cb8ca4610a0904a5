// CCommWaitDlg: the small wait dialog that stays on screen while the UI thread is blocked in a
// request. It belongs to the comm thread: its text, visibility, background picture and busy
// bar change only there, by the thread's messages and the dialog's timers (100: auto-hide;
// the bar's tick every 200 ms while shown). The state sits behind a mutex; every change sets
// the "dirty" event, and the UI thread, which alone drives the display, paints from a snapshot.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/color_bar.h"
#include "platform/loop.h"
#include "platform/sync.h"

// A decoded background picture, BGRA rows top to bottom.
struct WaitImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgra;
};

struct WaitDialogState {
  bool visible = false;
  std::string text;  // GBK
  CColorBar bar;
  std::shared_ptr<const WaitImage> background;  // null: the button-face fill
  uint64_t serial = 0;                          // counts the changes
};

class CCommWaitDlg {
 public:
  static constexpr uint32_t kAutoHideTimer = 100;
  static constexpr uint32_t kBarIntervalMs = 200;
  // The desktop's button-face colour, the fill without a background picture.
  static constexpr uint32_t kButtonFaceColor = 0xF0F0F0;
  // The dialog in dialog units: 207 x 45; the text static at (17, 12) 174 x 18; the bar at
  // (5, 32) 197 x 9.
  static constexpr int kWidthDu = 207, kHeightDu = 45;
  static constexpr int kTextX = 17, kTextY = 12, kTextW = 174, kTextH = 18;
  static constexpr int kBarX = 5, kBarY = 32, kBarW = 197, kBarH = 9;

  CCommWaitDlg() = default;
  ~CCommWaitDlg();
  CCommWaitDlg(const CCommWaitDlg&) = delete;
  CCommWaitDlg& operator=(const CCommWaitDlg&) = delete;

  // Makes the dialog (hidden) on the calling thread, whose loop then runs its timers, and loads
  // the skin of the skin ini (may be empty: no picture, default bar colours).
  bool Create(const std::string& skinIniPath);
  void Destroy();

  // Shows the text; seconds > 0 hides the dialog again after that many seconds.
  void ShowText(std::string_view text, int seconds);
  void Hide();
  // Stores the skin ini path and loads "CommDlgBK" (beside the ini), "WaitBarfg", "WaitBarbg".
  void OnSkinPath(const std::string& skinIniPath);

  // Any thread.
  WaitDialogState Snapshot() const;
  bool IsVisible() const;
  // The dialog's loop window on the comm thread (0 before Create): the hall's sign answers
  // (copy-data kind 14) are meant for it.
  plat::WindowId Window() const { return window_; }
  // Set (automatic reset) after every change of the state.
  plat::Event& Dirty() { return dirty_; }
  // Called (on the comm thread) after every change, for a coalesced repaint message to a UI
  // thread that is not blocked.
  void SetChangeListener(std::function<void()> listener);

 private:
  intptr_t OnMessage(plat::Message& msg);
  void Changed();  // under no lock

  mutable std::mutex mutex_;
  WaitDialogState state_;
  std::function<void()> listener_;
  plat::WindowId window_ = 0;
  bool autoHideRunning_ = false;
  std::string skinIniPath_;
  plat::Event dirty_{false};
};
