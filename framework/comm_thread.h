// CGameCommThread: the framework's second thread. It owns the wait dialog (CCommWaitDlg) and is
// the thread to which the game connection posts every pushed message; it forwards those to the
// frame window once that window has named itself. It talks to the UI thread only through posted
// messages whose payloads move with them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "framework/comm_wait_dlg.h"
#include "platform/loop.h"
#include "platform/sync.h"

// Thread messages of the comm thread.
enum : uint32_t {
  WM_COMM_SETFRAME = 0x854D,  // w: the frame window
  WM_COMM_QUIT = 0x854E,
  WM_COMM_WAITTEXT = 0x8550,  // payload: the text (BytesPayload), none to hide; l: seconds
  WM_COMM_SKINPATH = 0x85B4,  // payload: the skin ini path (BytesPayload)
};

class CGameCommThread {
 public:
  CGameCommThread() = default;
  // Joins the thread (after asking it to quit when it still runs).
  ~CGameCommThread();
  CGameCommThread(const CGameCommThread&) = delete;
  CGameCommThread& operator=(const CGameCommThread&) = delete;

  // Starts the thread; returns once its queue and its hidden wait dialog exist. False when the
  // thread cannot start.
  bool Start(const std::string& skinIniPath);
  plat::ThreadId Id() const { return thread_.Id(); }
  bool Running() const { return thread_.Running(); }
  // Posts a thread message; false (the message stays with the caller) when the thread is gone.
  bool Post(plat::Message& msg);
  bool Post(uint32_t code, uintptr_t w = 0, intptr_t l = 0);
  // Waits for the thread to end after WM_COMM_QUIT.
  bool Join(uint32_t timeoutMs = plat::kWaitForever) { return thread_.Join(timeoutMs); }

  CCommWaitDlg& Dialog() { return dialog_; }
  plat::WindowId FrameWindow() const { return frame_.load(); }

 private:
  void Main(std::string skinIniPath);
  void OnMessage(plat::Message& msg);

  plat::Thread thread_;
  plat::Event ready_{true};
  std::atomic<plat::WindowId> frame_{0};
  CCommWaitDlg dialog_;
};

// The process-wide comm thread that GameApp::StartCommThread made, or null.
CGameCommThread* GetCommThread();
