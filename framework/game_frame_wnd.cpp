/*
 * Runs the game's main window, where the hall's data, the network messages, the timers and the
 * close request meet on the UI thread. The hall's start-up data arrives enciphered through a link
 * window, is decoded and handed to the application, and a posted message then finishes the start;
 * if it is late or unusable, a text is shown and the window closes by timer. Network messages are
 * checked against the current connection before they are dispatched. A bit mask of running timers
 * decides which ticks count. Closing goes through one handler that may ask, refuse or leave, and
 * the destroy step then undoes what creation set up.
 */
#include "framework/game_frame_wnd.h"

#include <cstdio>

#include "engine/core/event.h"
#include "engine/core/window_helpers.h"
#include "engine/objects/control_base.h"
#include "engine/objects/entity.h"
#include "framework/frame_commands.h"
#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "framework/game_notify.h"
#include "framework/hall_link.h"
#include "framework/web_address.h"
#include "net/game_ids.h"
#include "net/hall_cipher.h"
#include "net/hall_ids.h"
#include "net/nbx_log.h"
#include "net/nbx_socket.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/window.h"

namespace hallid = nbx::hall;

namespace {

// IsMatch chooses between these two texts when the start-up data is missing, cannot be deciphered
// or is rejected.
constexpr const char* kGameStartupFailed = "游戏程序初始化失败!";
constexpr const char* kMatchStartupFailed = "比赛程序初始化失败!";

}  // namespace

CGameFrameWnd::CGameFrameWnd() = default;

// Destroy is called here and not left to the base class, because virtual calls made from a base
// destructor no longer reach this class's OnDestroy.
CGameFrameWnd::~CGameFrameWnd() {
  // The window goes first (its destroy handler stops the timers, the download and the link).
  Destroy();
  JoinNoticeThread();
}

bool CGameFrameWnd::CreateFrame(const char* title, bool visible) {
  // False only when the window itself cannot be created. Without a hall link the frame still runs,
  // but it has no link window and no start-up time limit.
  if (!Create(title, plat::GetWorkArea(), visible)) return false;
  StartTimerId(kHallAliveTimer, kHallAlivePeriodMs);
  GameApp* app = GetApp();
  if (app && app->GetHallLink()) {
    const plat::WindowId loop = GetLoopWindow();
    // The copy-data handler holds this, so the link window must go before the frame does;
    // OnDestroy sees to that. A close from the hall is passed on as the frame's own close message
    // and so gets the same checks as the user's.
    linkWindow_ = app->GetHallLink()->CreateWindow(
        loop, {plat::link::kCopyData, plat::link::kClose},
        [this](const plat::link::CopyData& c) { return OnCopyData(c); },
        [loop](const plat::link::PostedMessage& m) {
          if (m.code == plat::link::kClose) plat::Post(loop, plat::kMsgClose);
        });
    // The hall answers the window's announcement with its start-up data.
    if (!app->IsStandalone()) StartTimerId(kStartupWaitTimer, kStartupWaitMs);
  }
  engine::SetMainWindow(GetWindow());
  return true;
}

// Gives a size as a rectangle at 0,0, not a screen position: a work area from (0,40) to
// (1920,1080) becomes 1920 by 1040. A frame that is not fitted uses its restored size instead.
plat::Rect CGameFrameWnd::MaximisedSize() const {
  const plat::Rect work = plat::GetWorkArea();
  IGameFrame* frame = GetAppGameFrame();
  if (frame && !frame->IsFitted())
    return plat::Rect{0, 0, frame->GetRestoredWidth(), frame->GetRestoredHeight()};
  return plat::Rect{0, 0, work.Width(), work.Height()};
}

bool CGameFrameWnd::IsTimerRunning(uint32_t id) const {
  // Each timer id is one bit of the mask, id 3 being the value 8. The range test comes first
  // because shifting a 32-bit value by 32 or more is undefined.
  return id < 32 && (runningTimers_ & (1u << id)) != 0;
}

void CGameFrameWnd::StartTimerId(uint32_t id, uint32_t periodMs) {
  if (GetLoopWindow() == 0) return;
  // The bit is set only if the timer really started, since OnTimer trusts the mask. The id must be
  // below 32.
  if (plat::StartTimer(GetLoopWindow(), id, periodMs)) runningTimers_ |= 1u << id;
}

void CGameFrameWnd::StopTimerId(uint32_t id) {
  if (!IsTimerRunning(id)) return;
  if (GetLoopWindow() != 0) plat::StopTimer(GetLoopWindow(), id);
  // Cleared even when the loop window is already gone, so the mask does not keep a dead timer.
  runningTimers_ &= ~(1u << id);
}

intptr_t CGameFrameWnd::HandleMessage(plat::Message& msg) {
  // Link work is taken out first. Of the codes below only the timer goes on to the engine after
  // its handler; the others end here with 0.
  if (RunLinkTask(msg)) return 0;
  switch (msg.code) {
    case plat::kMsgTimer:
      OnTimer(static_cast<uint32_t>(msg.w));
      break;  // and on to the engine's own timer
    case plat::kMsgClose:
      OnClose();
      return 0;
    case WM_GAME_STARTUPDONE:
      OnStartupDone();
      return 0;
    case WM_NOTICE_READY:
      OnNoticeReady(msg);
      return 0;
    case WM_NET_MESSAGE:
      OnNetMessage(msg);
      return 0;
    case WM_GAME_CHATTEXT:
      OnChatText(msg);
      return 0;
    case WM_URL_OPENED:
      OnUrlOpened(msg);
      return 0;
    default:
      break;
  }
  return engine::CVexlumenWnd::HandleMessage(msg);
}

// ---- The hall's copy-data ----

uint32_t CGameFrameWnd::OnCopyData(const plat::link::CopyData& data) {
  // The result becomes 1 once the data was deciphered, even if its record then fails to decode or
  // the start-up is rejected. Other kinds, a missing link and refused lengths give 0.
  uint32_t result = 0;
  switch (data.kind) {
    case hallid::kStartupData:
    case hallid::kLookerEnter:
    case hallid::kPlayerLeft:
    case hallid::kPlayerDetail:
    case hallid::kHallUnknown13: {
      GameApp* app = GetApp();
      if (!app || !app->GetHallLink()) break;
      // Exactly the bytes received are deciphered; a length that is not whole blocks is refused.
      auto plain = hallid::HallDecipher(app->GetHallLink()->Key(), data.data, data.size);
      if (!plain) {
        NbxLogPrintf("hall copy-data kind %u of %zu bytes is not whole cipher blocks", data.kind,
                     data.size);
        // Only unusable start-up data ends the program; the other kinds are logged and dropped.
        if (data.kind == hallid::kStartupData) StartupFailed(app->IsMatch() ? kMatchStartupFailed
                                                                             : kGameStartupFailed);
        break;
      }
      result = 1;
      if (data.kind == hallid::kStartupData) {
        OnStartupData(plain->data(), plain->size());
      } else if (data.kind == hallid::kLookerEnter) {
        if (auto r = hallid::DecodeRecord<hallid::UserRecord>(plain->data(), plain->size()))
          OnLookerEnterData(*r);
      } else if (data.kind == hallid::kPlayerLeft) {
        if (auto r = hallid::DecodeRecord<hallid::PlayerLeftRecord>(plain->data(), plain->size()))
          OnPlayerLeftData(*r);
      } else if (data.kind == hallid::kPlayerDetail) {
        if (auto r = hallid::DecodeRecord<hallid::UserRecord>(plain->data(), plain->size()))
          OnPlayerDetailData(*r);
      }
      break;
    }
    default:
      break;
  }
  engine::CVexlumenWnd::OnCopyData(data);
  return result;
}

void CGameFrameWnd::OnStartupData(const uint8_t* data, size_t size) {
  GameApp* app = GetApp();
  // Flag and timer are settled before decoding, so data that fails below is not reported a second
  // time by the start-up time limit.
  startupReceived_ = true;
  StopTimerId(kStartupWaitTimer);
  if (app->IsMatch()) {
    auto d = hallid::MatchStartupData::Decode(data, size);
    if (!d) return StartupFailed(kMatchStartupFailed);
    StartNoticeTimer(d->room.NoticePeriod());
    app->OnMatchStartup(*d);
    // Posted so that OnStartupDone runs from the message loop after this copy-data call has
    // returned.
    plat::Post(GetLoopWindow(), WM_GAME_STARTUPDONE);
    return;
  }
  auto d = hallid::HallStartupData::Decode(data, size);
  // The decode is tested first, as OnGameStartup needs its result; any return but 1 counts as
  // failure.
  if (!d || app->OnGameStartup(*d) != 1) return StartupFailed(kGameStartupFailed);
  plat::Post(GetLoopWindow(), WM_GAME_STARTUPDONE);
}

void CGameFrameWnd::StartupFailed(const char* text) {
  NbxLogWrite(text);
  if (GameApp* app = GetApp()) app->ShowWaitText(text, 1);
  // The text stays up for a while, then the window closes; the UI thread is not held meanwhile.
  StartTimerId(kStartupFailedTimer, kStartupFailedShowMs);
}

void CGameFrameWnd::OnLookerEnterData(const hallid::UserRecord& looker) {
  GameApp* app = GetApp();
  for (int i = 0; i < GameApp::kMaxLookers; ++i) {
    hallid::UserRecord& slot = app->LookerRecord(i);
    // User id 0 marks a free entry. The record goes into the first one, and the frame is given the
    // stored copy, not the argument.
    if (slot.UserId() != 0) continue;
    slot = looker;
    app->Table().SetLookerCount(app->Table().LookerCount() + 1);
    if (IGameFrame* frame = app->GetGameFrame()) frame->OnLookerEnter(slot);
    return;
  }
  // Every entry is taken: the record is dropped.
}

void CGameFrameWnd::OnPlayerLeftData(const hallid::PlayerLeftRecord& record) {
  GameApp* app = GetApp();
  // Acts only while the close flag is set and the record names both this client's table and its
  // hall window; other records are ignored.
  if (!closeFlag_ || record.Table() != app->GetTableNo() || record.HallWindow() != app->GetHallWnd())
    return;
  // A looker sends no quit notice, but the closing text and timer follow for lookers too.
  if (!app->IsLookOn())
    if (CGameConnect* c = app->GetConnect()) c->SendQuitNotice(record.UserId(), record.Chair());
  OnPlayerLeft(record);
}

void CGameFrameWnd::OnPlayerDetailData(const hallid::UserRecord& user) {
  IGameFrame* frame = GetAppGameFrame();
  if (!frame) return;
  frame->ShowRoomPlayerDetail(user);
  // A detail already on show keeps its place; otherwise it is put at the cursor.
  if (frame->IsShowingPlayerDetail(user.UserId())) return;
  int x = 0, y = 0;
  plat::GetCursorScreenPos(x, y);
  if (plat::Window* w = GetWindow()) {
    const plat::Rect r = w->ScreenRect();
    // Turns screen into window coordinates: a cursor at (900,500) over a window at (200,100) gives
    // (700,400).
    x -= r.left;
    y -= r.top;
  }
  frame->PlacePlayerDetailAt(user.UserId(), x, y);
}

// ---- Timers ----

void CGameFrameWnd::OnTimer(uint32_t id) {
  // Drops ticks that were still queued when their timer was stopped, and ids this class did not
  // start. HandleMessage passes the message on to the engine either way.
  if (!IsTimerRunning(id)) return;
  GameApp* app = GetApp();
  switch (id) {
    case kHallAliveTimer:
      CheckHallAlive();
      break;
    case kNoticeTimer:
      StartNoticeDownload();
      break;
    case kDelayedCloseTimer:
      StopTimerId(kDelayedCloseTimer);
      // The flag is tested again, so clearing it during the delay cancels the close.
      if (closeFlag_ && GetLoopWindow() != 0) plat::Post(GetLoopWindow(), plat::kMsgClose);
      break;
    case kStartupFailedTimer:
      StopTimerId(kStartupFailedTimer);
      plat::Post(GetLoopWindow(), plat::kMsgClose);
      break;
    case kKeepAliveTimer:
      if (app)
        if (CGameConnect* c = app->GetConnect()) c->KeepAlive();
      break;
    case kStartupWaitTimer:
      StopTimerId(kStartupWaitTimer);
      if (!startupReceived_ && app)
        StartupFailed(app->IsMatch() ? kMatchStartupFailed : kGameStartupFailed);
      break;
    default:
      break;
  }
}

void CGameFrameWnd::StartNoticeTimer(int32_t periodSeconds) {
  if (periodSeconds <= 0) return;
  // Capped before the conversion to milliseconds, so the product is formed from a bounded value.
  if (periodSeconds > kMaxNoticePeriodSeconds) periodSeconds = kMaxNoticePeriodSeconds;
  StartTimerId(kNoticeTimer, static_cast<uint32_t>(periodSeconds) * 1000u);
}

void CGameFrameWnd::SetKeepAliveTimer(int seconds) {
  // The running timer is stopped first, so a period of 0 or less switches the keep-alive off and
  // another value replaces the old one.
  StopTimerId(kKeepAliveTimer);
  if (seconds <= 0) return;
  if (seconds > kMaxNoticePeriodSeconds) seconds = kMaxNoticePeriodSeconds;
  StartTimerId(kKeepAliveTimer, static_cast<uint32_t>(seconds) * 1000u);
}

void CGameFrameWnd::StartKeepAlive() { SetKeepAliveTimer(60); }

void CGameFrameWnd::CheckHallAlive() {
  GameApp* app = GetApp();
  if (!app || app->IsStandalone()) return;
  // Quits the loop directly, without OnClose, so no question is asked and no leave request is sent
  // once the hall is gone.
  if (!app->HallWindowExists()) plat::PostQuit(0);
}

// ---- Network messages ----

void CGameFrameWnd::OnNetMessage(plat::Message& msg) {
  // Taken before the checks, so a message dropped below still updates the tick.
  lastMessageTick_ = plat::TickCount();
  // Takes the payload out of the message. The local owner keeps the body alive until AfterDispatch
  // has used it.
  auto net = msg.TakePayloadValue<NbxNetMessage>();
  if (!net || !net->route || !net->message) return;
  GameApp* app = GetApp();
  CGameConnect* connect = app ? app->GetConnect() : nullptr;
  if (!connect || !connect->IsCurrent(*net->route)) return;  // an older connection's message
  const NbxMessage& m = *net->message;
  const uint32_t id = m.Id();
  // These two ids report the connection's own end, so they are handled even when there is no
  // notification handler.
  if (id == nbx::ids::kLocalPeerClosed || id == nbx::ids::kLocalConnectionError) {
    OnDisconnect();
    return;
  }
  CGameNotify* notify = app->GetNotify();
  if (!notify) return;
  engine::Entity* root = GetRootObject();
  // The root object is locked for the dispatch and the failure report, and unlocked before
  // AfterDispatch, which therefore runs without this lock.
  if (root) root->LockCore();
  const CGameNotify::DispatchResult r = notify->Dispatch(id, m.data.get(), m.length);
  if (r == CGameNotify::kMalformedBody) connect->ReportNotifyFailure(id, m.data.get(), m.length);
  if (root) root->UnlockCore();
  notify->AfterDispatch(id, m.data.get(), m.length);
}

void CGameFrameWnd::OnDisconnect() {
  GameApp* app = GetApp();
  if (!app) return;
  // The busy flag is saved before the connection is closed, to record whether the break came
  // during a hand.
  app->SetDisconnectedInHand(app->GetBusyFlag());
  app->CloseConnection();
  char text[256];
  // A player in a hand is told to return and given the room position; lookers and idle players get
  // the plain text. A long room name is cut to fit the 256 bytes with the zero.
  if (app->GetBusyFlag() && !app->IsLookOn())
    std::snprintf(text, sizeof text, "断线了！请尽快重入房间续玩。\r\n\r\n您的位置【%s_%s】。",
                  app->GetRoomName().c_str(), app->GetRoomAreaName().c_str());
  else
    std::snprintf(text, sizeof text, "%s", "与服务器连接断开。");
  if (GetLoopWindow() == 0) return;
  if (app->GetGameFrame()) {
    app->ShowMessageAndQuit(text, 30, 0x31, "qjf大哭");
  } else {
    // No root frame to show the box: the program ends at once.
    NbxLogWrite(text);
    plat::PostQuit(0);
  }
}

void CGameFrameWnd::OnPlayerLeft(const hallid::PlayerLeftRecord& record) {
  GameApp* app = GetApp();
  char text[256];
  std::snprintf(text, sizeof text, "%s已经退出,游戏结束。",
                app->GetChairDisplayName(record.Chair()).c_str());
  app->ShowWaitTextTimed(text, 3);
  // The window stays open while the text shows; the timer closes it later if the close flag is
  // still set.
  StartTimerId(kDelayedCloseTimer, kDelayedCloseMs);
}

// ---- Start-up done, chat ----

void CGameFrameWnd::OnStartupDone() {
  // The cast gives null for a missing root or one of another type, and the step is skipped.
  if (auto* layout = dynamic_cast<engine::LayoutObject*>(GetRootObject())) layout->OnStartupDone();
  if (IGameFrame* frame = GetAppGameFrame()) frame->StartAdvertPage();
}

void CGameFrameWnd::OnUrlOpened(plat::Message& msg) {
  msg.payload.reset();  // the opening thread's notice goes with the message
  if (GameApp* app = GetApp()) app->ShowWaitText(nullptr, 0);
}

void CGameFrameWnd::OnChatText(plat::Message& msg) {
  auto* text = msg.PayloadValue<std::vector<uint8_t>>();
  if (!text) return;
  // The payload is plain bytes; the string adds the zero that c_str needs, and a zero inside the
  // bytes ends the text there.
  std::string s(text->begin(), text->end());
  if (GameApp* app = GetApp()) app->AppendChatText(s.c_str());
}

// ---- Close ----

void CGameFrameWnd::OnClose() {
  // Each return before the last steps leaves the window open. A match in state 500 to 599 must
  // first be confirmed; a player in a running hand waits, asks for a forced quit, is refused or
  // gets a question. Whoever passes still needs the server's consent unless it was already
  // granted.
  GameApp* app = GetApp();
  if (!app) return;
  IGameFrame* frame = app->GetGameFrame();
  CGameConnect* connect = app->GetConnect();
  // The server already let this client leave: no checks and no second leave request.
  const bool granted = frame && frame->IsLeaveGranted();
  if (granted) {
    // straight to the last steps below
  } else if (app->IsMatch()) {
    // A confirmed match quit goes on to the leave instead of showing the board again.
    if (app->IsMatchStateAtLeast500() && !app->IsMatchStateAtLeast600() &&
        !(frame && frame->IsQuitConfirmed())) {
      if (frame) frame->ConfirmQuit();
      return;
    }
  } else if (!app->IsLookOn() && connect && connect->CheckHandRunning()) {
    IGameData* info = app->GetGameInfo();
    // Word 2 of the game info is the tick of the last quit request, with 0 for none, hence the
    // test against 0 before the elapsed time is used.
    const uint32_t last = info ? static_cast<uint32_t>(info->GetWord(2)) : 0;
    const uint32_t elapsed = plat::TickDiff(plat::TickCount(), last);
    if (app->GetBusyFlag() && last != 0 && elapsed < kForcedQuitWaitMs) {
      char line[256];
      // Whole seconds are taken off 30: 12500 ms after the request the line says 18.
      std::snprintf(line, sizeof line, " <c=%d>已经请求退出，请耐心等候其他玩家回应(%d秒)。\r\n",
                    static_cast<int>(kWaitingLineColour),
                    static_cast<int>(30 - elapsed / 1000));
      app->AppendChatText(line);
      return;
    }
    if (app->CanRequestForcedQuit()) {
      if (frame) frame->RequestForcedQuit();
      return;
    }
    if (app->HasRoomOption4000()) {
      app->ShowMessageBox(
          "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)",
          nullptr, nullptr, 5, 0x31, "qjf打牌");
      return;
    }
    // The frame closes nothing here. Confirming sends kCmdQuitConfirmed to the root object, or to
    // target 0 without one.
    engine::EngineEvent ok;
    engine::Entity* root = GetRootObject();
    ok.target = root ? root->GetId() : 0;
    ok.code = kCmdQuitConfirmed;
    app->ShowMessageBox("游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？", &ok,
                        nullptr, 5, 0x35, "qjf疑问");
    return;
  }
  std::string error;
  // The result is the reverse of most requests: 1 means refused. The refusal is shown with empty
  // events on both buttons, and the window stays open.
  if (!granted && connect && connect->LeaveGame(error, app->GetUserId(), app->GetChairNo()) == 1) {
    engine::EngineEvent none;
    app->ShowMessageBox(error.c_str(), &none, &none, 5, 0, "");
    return;
  }
  // The hall is told while the link window still exists, as Destroy leads to OnDestroy, which
  // removes it. The comm thread is stopped before the window goes.
  app->NotifyHallLeave(linkWindow_);
  app->CloseWaitOverlay();
  app->StopCommThread();
  Destroy();
}

void CGameFrameWnd::OnDestroy() {
  // A timer id added to the class must be added to this list too, or it would not be stopped here.
  for (uint32_t id : {kHallAliveTimer, kNoticeTimer, kDelayedCloseTimer, kStartupFailedTimer,
                      kKeepAliveTimer, kStartupWaitTimer})
    StopTimerId(id);
  JoinNoticeThread();
  if (GameApp* app = GetApp(); app && app->GetHallLink() && linkWindow_ != 0)
    app->GetHallLink()->DestroyWindow(linkWindow_);
  // Zeroed so that a second pass does not destroy the link window again.
  linkWindow_ = 0;
  // Withdrawn only if it is still this window, so another main window set meanwhile is kept.
  if (engine::GetMainWindow() == GetWindow()) engine::SetMainWindow(nullptr);
  // The root frame goes with the engine: the application must not keep it.
  if (GameApp* app = GetApp(); app && GetRootObject() &&
                               app->GetGameFrame() == dynamic_cast<IGameFrame*>(GetRootObject()))
    app->SetGameFrame(nullptr);
  // The base step comes after the comparison above, which still needs the root object.
  engine::CVexlumenWnd::OnDestroy();
  plat::PostQuit(0);
}
