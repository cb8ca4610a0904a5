// CGameFrame's message and notice boxes, the forwarding of player and table notices to its two
// children, the autoplay picture, and the quit flow (the quit decision, the leave, the match
// quit board and the forced-quit request).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/game_core.h"
#include "engine/core/window_helpers.h"
#include "engine/objects/button.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "panels/game_frame.h"
#include "panels/sys_info_box.h"
#include "platform/clock.h"
#include "platform/loop.h"

using engine::EngineEvent;
using engine::Rect;

namespace {

constexpr double kBoxBaseZ = 90000.0;
constexpr int kMessageBoxZStep = 2;
constexpr int kNoticeBoxZStep = 10;
constexpr int kNoticeEdge = 4;
constexpr double kNoticeSlideSpeed = 15.0;
constexpr const char* kMessageSound = "Snd_msg";
constexpr const char* kNoticeSound = "SndHi";

constexpr const char* kAutoplayImage = "animation_autoplaying";
constexpr double kAutoplayZ = 52000.0;

// Events the frame hands its children.
constexpr uint32_t kEvPlayerEnter = 80000014;
constexpr uint32_t kEvLookerEnter = 80000015;
constexpr uint32_t kEvPlayerLeave = 80000016;
constexpr uint32_t kEvRandomTable = 80000018;
constexpr uint32_t kEvTableChanged = 80000020;
constexpr uint32_t kEvDeposit = 80000021;
constexpr uint32_t kEvForward62 = 80000062;
constexpr uint32_t kEvForward03 = 80000003;
constexpr uint32_t kEvCharge = 80000104;

// The quit request record (201212): the asker's id, then his reason from offset 20.
constexpr size_t kQuitRequestIdOffset = 0;
constexpr size_t kQuitRequestReasonOffset = 20;
constexpr int kQuitRequestSeconds = 30;
constexpr int kAvatarSmall = 1;

// The quit flow's texts.
constexpr const char* kWaitLine = " <c=%d>已经请求退出，请耐心等候其他玩家回应(%d秒)。\r\n";
constexpr int kWaitLineColour = 2906200;
constexpr uint32_t kForcedQuitWaitMs = 30000;
constexpr const char* kKeepPlaying =
    "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)";
constexpr const char* kQuitQuestion =
    "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？";
constexpr const char* kForcedQuitText =
    "游戏还没结束，强退操作将扣除大量%s。输入理由请求其他玩家同意。（最多30个汉字，最多请求2次）";
constexpr const char* kSilverWord = "银两";
constexpr const char* kScoreWord = "积分";
constexpr const char* kForcedQuitTitle = "请求强退";
constexpr const char* kFacePlaying = "qjf打牌";
constexpr const char* kFaceAsking = "qjf疑问";
constexpr int kQuitBoxSeconds = 5;
constexpr int kForcedQuitLines = 3;
constexpr int kForcedQuitMaxBytes = 60;
constexpr size_t kQuitReasonBytes = 64;

// The match quit board.
constexpr const char* kBoardImage = "bit_systemboard";
constexpr const char* kBoardSureQuitImage = "bit_SureQuit";
constexpr int kSureQuitX = 23, kSureQuitY = 67;
constexpr const char* kBoardOkImage = "btn_gameset_ok";
constexpr const char* kBoardCancelImage = "btn_gameset_cancel";
constexpr int kBoardOkX = 145, kBoardCancelX = 200, kBoardButtonY = 163;
constexpr uint32_t kHideCode = 19840376;
constexpr double kBoardButtonZ = 0.1;

std::string ReadText(const uint8_t* data, size_t length, size_t offset) {
  if (!data || length <= offset) return std::string();
  const char* start = reinterpret_cast<const char*>(data + offset);
  return std::string(start, strnlen(start, length - offset));
}

int32_t ReadI32(const uint8_t* data, size_t length, size_t offset) {
  if (!data || length < offset + 4) return 0;
  int32_t v = 0;
  std::memcpy(&v, data + offset, 4);
  return v;
}

}  // namespace

// ---- Message boxes ----

namespace {

struct BoxArgs {
  const char* text;
  const EngineEvent* ok;
  const EngineEvent* cancel;
  int seconds;
  int flags;
  const char* face;
  const char* okImage;
  const char* cancelImage;
  const char* link;
  int withSign;
};

int NextBoxNumber(engine::EngineObject* frame) {
  const int n = std::max(frame->GetInt(kSettingBoxStackCounter), 0) + 1;
  frame->SetInt(kSettingBoxStackCounter, n);
  return n;
}

void OpenMessageBox(engine::EngineObject* frame, const BoxArgs& a) {
  const int n = NextBoxNumber(frame);
  auto* box = static_cast<CSysInfoBox*>(frame->Register(std::make_unique<CSysInfoBox>()));
  if (!box) return;
  box->Create(a.text, a.ok, a.cancel, a.seconds, a.flags, a.face, a.okImage, a.cancelImage);
  if (a.link) box->SetLink(a.link, a.withSign);
  box->Show();
  box->EnableDrag(true);
  box->MoveTo(frame->GetScreenWidth() / 2, frame->GetScreenHeight() / 2);
  box->SetZ(kBoxBaseZ + kMessageBoxZStep * n);
  box->Refresh();
  frame->PlaySound(kMessageSound, 1, nullptr);
}

}  // namespace

void CGameFrame::ShowMessageBox(const char* text, const EngineEvent* okEvent,
                                const EngineEvent* cancelEvent, int seconds, int flags,
                                const char* face) {
  OpenMessageBox(this,
                 {text, okEvent, cancelEvent, seconds, flags, face, nullptr, nullptr, nullptr, 0});
}

void CGameFrame::ShowMessageAndQuit(const char* text, int seconds, int flags, const char* face) {
  EngineEvent ok, cancel;
  engine::MakeEvent(&ok, GetId(), kCmdFrameDoQuit, 0, 0);
  engine::MakeEvent(&cancel, GetId(), kCmdFrameCloseWindow, 0, 0);
  OpenMessageBox(this, {text, &ok, &cancel, seconds, flags, face, nullptr, nullptr, nullptr, 0});
}

void CGameFrame::ShowChoiceBox(const char* text, const char* link, int withSign, int seconds,
                               int flags, const char* face, const char* okImage,
                               const char* cancelImage) {
  EngineEvent ok, cancel;
  engine::MakeEvent(&ok, GetId(), kCmdFrameDoQuit, 0, 0);
  engine::MakeEvent(&cancel, GetId(), kCmdFrameCloseWindow, 0, 0);
  OpenMessageBox(this, {text, &ok, &cancel, seconds, flags, face, okImage, cancelImage,
                        link ? link : "", withSign});
}

// ---- Notice boxes ----

void CGameFrame::PlaceNoticeBox(engine::Entity* box) {
  if (!box) return;
  const int n = NextBoxNumber(this);
  box->SetZ(kBoxBaseZ + kNoticeBoxZStep * n);
  const int sw = GetScreenWidth(), sh = GetScreenHeight();
  const double w = box->GetWidth(), h = box->GetHeight();
  box->MoveTo(sw - w / 2 - kNoticeEdge, sh + h / 2);
  box->Show();
  box->Refresh();
  SlideTo(box, static_cast<int>(sw - w / 2 - kNoticeEdge),
          static_cast<int>(sh - h / 2 - kNoticeEdge), kNoticeSlideSpeed, 0, 0, nullptr);
  engine::FlashMainWindow();
}

void CGameFrame::OnQuitRequest(const uint8_t* data, size_t length) {
  GameApp* app = GetApp();
  if (!app || !data) return;
  const int32_t userId = ReadI32(data, length, kQuitRequestIdOffset);
  const nbx::hall::UserRecord* user = app->FindUser(userId);
  if (!user) return;
  std::string face;
  GetAvatarImageNameImpl(face, user->Avatar(), kAvatarSmall);
  const std::string reason = ReadText(data, length, kQuitRequestReasonOffset);
  auto* box = static_cast<CQuitRequestBox*>(Register(std::make_unique<CQuitRequestBox>()));
  if (!box) return;
  EngineEvent agree, refuse;
  engine::MakeEvent(&agree, GetId(), kCmdFrameAnswerQuitRequest, static_cast<uint32_t>(userId), 1);
  engine::MakeEvent(&refuse, GetId(), kCmdFrameAnswerQuitRequest, static_cast<uint32_t>(userId), 0);
  const std::string name = user->Name();
  box->Setup(name.c_str(), reason.c_str(), face.empty() ? nullptr : face.c_str(), &agree, &refuse,
             kQuitRequestSeconds);
  box->EnableDrag(true);
  box->SetZ(kBoxBaseZ);
  box->Refresh();
  PlaySound(kNoticeSound, 1, nullptr);
  PlaceNoticeBox(box);
}

// ---- Forwarding ----

namespace {

void Tell(engine::Entity* to, uint32_t code, uintptr_t wparam) {
  if (!to) return;
  EngineEvent ev;
  engine::MakeEvent(&ev, to->GetId(), code, wparam, 0);
  to->HandleEvent(&ev);
}

}  // namespace

void CGameFrame::OnPlayerEnter(nbx::hall::UserRecord& record) {
  const auto w = reinterpret_cast<uintptr_t>(&record);
  Tell(mainGame_, kEvPlayerEnter, w);
  Tell(subSystem_, kEvPlayerEnter, w);
  Tell(subSystem_, kCmdUserListRefresh, 0);
}

void CGameFrame::OnPlayerLeave(nbx::hall::UserRecord& record) {
  const auto w = reinterpret_cast<uintptr_t>(&record);
  Tell(mainGame_, kEvPlayerLeave, w);
  Tell(subSystem_, kEvPlayerLeave, w);
  Tell(subSystem_, kCmdUserListRefresh, 0);
}

void CGameFrame::OnLookerEnter(nbx::hall::UserRecord& record) {
  const auto w = reinterpret_cast<uintptr_t>(&record);
  Tell(mainGame_, kEvLookerEnter, w);
  Tell(subSystem_, kEvLookerEnter, w);
  Tell(subSystem_, kCmdUserListRefresh, 0);
}

void CGameFrame::OnRandomTableAssigned(const uint8_t*, size_t) {
  Tell(mainGame_, kEvRandomTable, 0);
  Tell(subSystem_, kEvRandomTable, 0);
  Tell(subSystem_, kCmdUserListRefresh, 0);
}

void CGameFrame::OnTableChanged(const uint8_t*, size_t) {
  Tell(mainGame_, kEvTableChanged, 0);
  Tell(subSystem_, kEvTableChanged, 0);
  Tell(subSystem_, kCmdUserListRefresh, 0);
}

void CGameFrame::OnDepositNotice(const uint8_t* data, size_t) {
  const auto w = reinterpret_cast<uintptr_t>(data);
  Tell(mainGame_, kEvDeposit, w);
  Tell(subSystem_, kEvDeposit, w);
}

void CGameFrame::OnChargeNotice(const uint8_t* data, size_t) {
  Tell(subSystem_, kEvCharge, reinterpret_cast<uintptr_t>(data));
}

void CGameFrame::ForwardEvent80000062(const uint8_t* data, size_t) {
  // The side bars first, both found through the application.
  GameApp* app = GetApp();
  if (!app) return;
  const auto w = reinterpret_cast<uintptr_t>(data);
  Tell(app->GetSubSystem(), kEvForward62, w);
  Tell(app->GetMainGame(), kEvForward62, w);
}

void CGameFrame::ForwardEvent80000003() {
  Tell(mainGame_, kEvForward03, 0);
}

// ---- Autoplay ----

void CGameFrame::ShowAutoplayAnimation(int on) {
  if (!autoplayPicture_) {
    engine::ImageRef ref;
    GetImageRef(&ref, kAutoplayImage, 0);
    autoplayPicture_ = CreatePicture(&ref);
    if (!autoplayPicture_) return;
    autoplayPicture_->SetZ(kAutoplayZ);
    const Rect view = GetRootRect();
    autoplayPicture_->MoveTo(view.left + view.Width() / 2.0, view.top + view.Height() / 2.0);
    autoplayPicture_->Refresh();
  }
  if (on != 0) {
    PlayFrames(autoplayPicture_, 0, -1, 0, 0, nullptr);
    autoplayPicture_->Show();
  } else {
    CancelActionsOf(autoplayPicture_->GetId());
    autoplayPicture_->Hide();
  }
  autoplayPicture_->Refresh();
}

// ---- Quit flow ----

void CGameFrame::AskQuit() {
  GameApp* app = GetApp();
  if (!app) return;
  CGameConnect* connect = app->GetConnect();
  if (app->IsLookOn() || !connect || connect->CheckHandRunning() != 1) {
    DoQuit();
    return;
  }
  IGameData* info = app->GetGameInfo();
  const uint32_t last = info ? static_cast<uint32_t>(info->GetWord(2)) : 0;
  const uint32_t elapsed = plat::TickDiff(plat::TickCount(), last);
  if (app->GetBusyFlag() && last != 0 && elapsed < kForcedQuitWaitMs) {
    char line[160];
    std::snprintf(line, sizeof(line), kWaitLine, kWaitLineColour,
                  static_cast<int>(30 - elapsed / 1000));
    app->AppendChatText(line);
    return;
  }
  if (app->CanRequestForcedQuit()) {
    RequestForcedQuit();
    return;
  }
  if (app->HasRoomOption4000()) {
    ShowMessageBox(kKeepPlaying, nullptr, nullptr, kQuitBoxSeconds,
                   kBoxTwoButtons | kBoxFace | kBoxFaceLoops, kFacePlaying);
    return;
  }
  EngineEvent ok;
  engine::MakeEvent(&ok, GetId(), kCmdFrameDoQuit, 0, 0);
  ShowMessageBox(kQuitQuestion, &ok, nullptr, kQuitBoxSeconds,
                 kBoxTwoButtons | kBoxTimeoutCancels | kBoxFace | kBoxFaceLoops, kFaceAsking);
}

void CGameFrame::DoQuit() {
  GameApp* app = GetApp();
  if (!app) return;
  if (!leaveGranted_) {
    std::string refusal;
    CGameConnect* connect = app->GetConnect();
    if (connect && connect->LeaveGame(refusal, app->GetUserId(), app->GetChairNo()) != 0) {
      EngineEvent none{};
      ShowMessageBox(refusal.c_str(), &none, &none, kQuitBoxSeconds, 0, nullptr);
      return;
    }
    leaveGranted_ = 1;
  }
  // The close handler sees the granted leave and closes without asking again.
  if (GetCore() != nullptr && GetCore()->GetWindowId() != 0) {
    plat::Post(GetCore()->GetWindowId(), plat::kMsgClose);
  }
}

void CGameFrame::ConfirmQuit() {
  if (!quitBoard_) {
    engine::ImageRef board, sure;
    GetImageRef(&board, kBoardImage, 0);
    GetImageRef(&sure, kBoardSureQuitImage, 0);
    engine::TextEntity* canvas =
        CreateText(std::max(board.width, 1), std::max(board.height, 1), kFrameCanvasKey);
    if (!canvas) return;
    canvas->DrawImage(&board, 0, 0, -1, -1, 0, 1.0);
    canvas->DrawImage(&sure, kSureQuitX, kSureQuitY, -1, -1, 0, 1.0);
    canvas->MakeTopLayer();
    canvas->EnableDrag(true);
    quitBoard_ = canvas;
    auto addButton = [&](const char* image, uint32_t target, uint32_t code, uintptr_t lparam,
                         int x) {
      auto* b = static_cast<engine::Button*>(Register(std::make_unique<engine::Button>()));
      if (!b) return;
      engine::ImageRef ref;
      GetImageRef(&ref, image, 0);
      EngineEvent click;
      engine::MakeEvent(&click, target, code, 0, lparam);
      b->Create(&ref, &click, 0, engine::STYLE_PIXEL_HIT);
      b->MoveTo(canvas->GetLeft() + x, canvas->GetTop() + kBoardButtonY);
      b->SetZ(canvas->GetZ() + kBoardButtonZ);
      canvas->AddChild(b, engine::kLinkFollowAll);
    };
    addButton(kBoardOkImage, GetId(), kCmdFrameCloseWindow, kQuitConfirmedByBoard, kBoardOkX);
    addButton(kBoardCancelImage, canvas->GetId(), kHideCode, 0, kBoardCancelX);
  }
  const Rect view = GetRootRect();
  quitBoard_->MoveTo(view.left + view.Width() / 2.0, view.top + view.Height() / 2.0);
  quitBoard_->Show();
  quitBoard_->Refresh();
}

void CGameFrame::RequestForcedQuit() {
  if (forcedQuitBox_ && forcedQuitBox_->IsVisible()) return;
  GameApp* app = GetApp();
  const Rect view = GetRootRect();
  char text[256];
  std::snprintf(text, sizeof(text), kForcedQuitText,
                app && app->IsDepositRoom() ? kSilverWord : kScoreWord);
  auto* box = static_cast<CRichNoticeBox*>(Register(std::make_unique<CRichNoticeBox>()));
  if (!box) return;
  EngineEvent ok, cancel;
  engine::MakeEvent(&ok, GetId(), kCmdFrameSendForcedQuit, 0, 0);
  engine::MakeEvent(&cancel, GetId(), kCmdFrameForcedQuitBoxGone, 0, 0);
  box->Setup(text, &ok, &cancel, kForcedQuitLines);
  box->EnableDrag(true);
  box->SetZ(kBoxBaseZ);
  box->SetMaxInputLength(kForcedQuitMaxBytes);
  box->SetTitle(kForcedQuitTitle);
  PlaySound(kNoticeSound, 1, nullptr);
  box->Show();
  box->MoveTo((view.left + view.right) / 2, (view.top + view.bottom) / 2);
  box->Refresh();
  forcedQuitBox_ = box;
}

void CGameFrame::OnQuitCommand(const EngineEvent* ev) {
  GameApp* app = GetApp();
  CGameConnect* connect = app ? app->GetConnect() : nullptr;
  switch (ev->code) {
    case kCmdFrameSendForcedQuit: {
      forcedQuitBox_ = nullptr;
      // Only the forced-quit box sends this, always with its copy of the reason.
      if (ev->wparam == 0) return;
      const std::string typed = TakeNoticeText(ev->wparam);
      uint8_t reason[kQuitReasonBytes] = {};
      std::memcpy(reason, typed.data(), std::min(typed.size(), kQuitReasonBytes - 1));
      if (connect) connect->RequestQuit(reason);
      if (IGameData* info = app ? app->GetGameInfo() : nullptr) {
        info->SetWord(1, info->GetWord(1) + 1);
        info->SetWord(2, static_cast<int32_t>(plat::TickCount()));
      }
      return;
    }
    case kCmdFrameForcedQuitBoxGone:
      forcedQuitBox_ = nullptr;
      return;
    case kCmdFrameAnswerQuitRequest:
      if (connect) {
        connect->AnswerQuit(static_cast<int32_t>(ev->wparam), static_cast<int32_t>(ev->lparam));
      }
      return;
    default:
      return;
  }
}
