// CGameFrameWnd: the client's main window, on the engine's host window. Beside the engine it
// keeps the framework's window-level duties: its place on the work area, the hall's copy-data
// (which arrives through its window on the hall link), the hall-alive poll, the notice
// download of a match client, the delayed close after a player left, the keep-alive, the
// hand-over of every server notification to the notification handler under the engine's tick
// lock, the reaction to a lost connection and the close request with its checks.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "engine/host/host_window.h"
#include "net/hall_records.h"
#include "platform/link.h"
#include "platform/sync.h"

class GameApp;

// Messages of the frame window.
constexpr uint32_t WM_GAME_STARTUPDONE = 0x85B1;  // the hall's start-up data is stored
constexpr uint32_t WM_GAME_CHATTEXT = 0x85B5;     // payload: a chat text (BytesPayload)
constexpr uint32_t WM_NOTICE_READY = 0x8617;      // payload: the finished NoticeJob

// One notice download. The thread alone touches it until it posts it back with
// WM_NOTICE_READY (the window only ever sets `cancel`).
struct NoticeJob {
  std::string host;
  std::string path;       // begins with '/'
  std::string localFile;  // a program path
  bool success = false;   // the whole text was written to localFile
  std::atomic<bool> cancel{false};
};
// The text a notice must begin with, compared without regard to case.
constexpr const char* kNoticeMarker = "<notify>";

class CGameFrameWnd : public engine::CVexlumenWnd {
 public:
  // Timer ids of the window (the engine's own timer ids start far above them).
  enum : uint32_t {
    kHallAliveTimer = 1,
    kNoticeTimer = 2,
    kDelayedCloseTimer = 3,
    kStartupFailedTimer = 4,  // closes the window after the start-up failure text
    kKeepAliveTimer = 5,
    kStartupWaitTimer = 6,  // no start-up data this long after registering: the failure path
  };
  static constexpr uint32_t kHallAlivePeriodMs = 1000;
  static constexpr uint32_t kDelayedCloseMs = 3000;
  static constexpr uint32_t kStartupFailedShowMs = 2000;
  static constexpr uint32_t kStartupWaitMs = 60000;
  // The longest notice period taken, so that period x 1000 stays a 32-bit count.
  static constexpr int32_t kMaxNoticePeriodSeconds = 24 * 3600;
  static constexpr size_t kNoticeBodyCap = 64 * 1024;
  static constexpr uint32_t kForcedQuitWaitMs = 30000;
  static constexpr uint32_t kWaitingLineColour = 2906200;

  CGameFrameWnd();
  ~CGameFrameWnd() override;

  // Makes the window on the work area with its window on the hall link (when the application
  // has a link), starts the hall-alive poll and names the window as the engine's main window.
  bool CreateFrame(const char* title, bool visible = true);
  // The maximised size: the root frame's restored size while it is not fitted, else the work
  // area's.
  plat::Rect MaximisedSize() const;

  intptr_t HandleMessage(plat::Message& msg) override;
  // The hall's copy-data (kinds 1, 4, 6, 7 and 13), then the engine window's own handling.
  uint32_t OnCopyData(const plat::link::CopyData& data) override;
  void OnDestroy() override;

  // Operations the card game's window may replace, in this order.
  virtual int QueryHook() { return 0; }
  virtual void SetKeepAliveTimer(int seconds);
  virtual void StartKeepAlive();
  virtual void IdleHook() {}
  virtual void OnDisconnect();
  virtual void OnPlayerLeft(const nbx::hall::PlayerLeftRecord& record);

  void OnClose();
  void OnNetMessage(plat::Message& msg);
  void OnStartupDone();
  void OnTimer(uint32_t id);
  void OnNoticeReady(plat::Message& msg);
  void OnChatText(plat::Message& msg);
  // The browser was asked to open an address (WM_URL_OPENED): the opening wait text goes.
  void OnUrlOpened(plat::Message& msg);
  void CheckHallAlive();
  void StartNoticeDownload();
  // Starts timer 2 with the room record's notice period (none for 0 or less).
  void StartNoticeTimer(int32_t periodSeconds);

  int GetCloseFlag() const { return closeFlag_; }
  void SetCloseFlag(int flag) { closeFlag_ = flag; }
  uint32_t GetLastMessageTick() const { return lastMessageTick_; }
  uint32_t HallLinkWindow() const { return linkWindow_; }
  bool IsTimerRunning(uint32_t id) const;
  bool NoticeDownloadRunning() const { return noticeRunning_; }

 private:
  void OnStartupData(const uint8_t* data, size_t size);
  void OnLookerEnterData(const nbx::hall::UserRecord& looker);
  void OnPlayerLeftData(const nbx::hall::PlayerLeftRecord& record);
  void OnPlayerDetailData(const nbx::hall::UserRecord& user);
  void StartupFailed(const char* text);
  void StartTimerId(uint32_t id, uint32_t periodMs);
  void StopTimerId(uint32_t id);
  void JoinNoticeThread();
  static void RunNoticeDownload(plat::WindowId window, std::shared_ptr<NoticeJob> job);

  uint32_t linkWindow_ = 0;
  uint32_t runningTimers_ = 0;  // bit n: timer n runs
  uint32_t lastMessageTick_ = 0;
  int closeFlag_ = 1;
  bool startupReceived_ = false;

  std::unique_ptr<plat::Thread> noticeThread_;
  std::shared_ptr<NoticeJob> noticeJob_;  // the running download's job (cancel flag)
  bool noticeRunning_ = false;
};

// CLockSplitterWnd: a splitter whose left-button press does nothing while it is locked.
class CLockSplitterWnd {
 public:
  void SetLocked(int locked) { locked_ = locked; }
  int IsLocked() const { return locked_; }
  // Whether a left-button press goes on to the splitter's own handling.
  bool TakesLeftButtonPress() const { return locked_ == 0; }

 private:
  int locked_ = 0;
};
