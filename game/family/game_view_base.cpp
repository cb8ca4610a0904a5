#include "game/family/game_view_base.h"

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "framework/frame_commands.h"
#include "framework/game_connect.h"
#include "panels/replay_panel.h"

namespace {

const uint8_t* Body(const engine::EngineEvent* ev) {
  return reinterpret_cast<const uint8_t*>(ev->wparam);
}

// Record events carry the body's length in lparam; no body means no bytes.
size_t BodyLength(const engine::EngineEvent* ev) {
  return ev->wparam != 0 ? static_cast<size_t>(ev->lparam) : 0;
}

// A little-endian word of a game-data block, 0 when the block is too short for it.
int32_t BlockWord(const GameDataBlock& block, int index) {
  const size_t at = static_cast<size_t>(index) * 4;
  if (block.data == nullptr || index < 0 || at + 4 > block.capacity) return 0;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | block.data[at + static_cast<size_t>(i)];
  return static_cast<int32_t>(v);
}

}  // namespace

CGameViewBase::~CGameViewBase() = default;

bool CGameViewBase::IsIdleKickRoom(const GameApp& app) {
  return app.HasRoomConfig40() != 0 && app.HasRoomConfig80() != 0;
}

int CGameViewBase::HandleEvent(const engine::EngineEvent* ev) {
  if (ev == nullptr) return 1;
  const uint8_t* body = Body(ev);
  const size_t length = BodyLength(ev);
  switch (ev->code) {
    case kCmdNotice211920:
      // Only a record whose text (zero-terminated at byte 32) is there and not empty.
      if (body != nullptr && length > kQrTextOffset && body[kQrTextOffset] != 0) {
        OnQrCodeText(body, length);
      }
      return 1;
    case kCmdAvatarChanged:
      OnUserRecordUpdated(body, length);
      return 1;
    case kCmdLotteryStatus:
      OnNotify214100(body, length);
      return 1;
    case kCmdLotteryChances:
      OnNotify214101(body, length);
      return 1;
    case kCmdLotteryResult:
      OnNotify214102(body, length);
      return 1;
    case kCmdLotteryBroadcast:
      OnNotify214103(body, length);
      return 1;
    case kCmdSystemNotice:
      OnNotify60031(body, length);
      return 1;
    case kCmdTaskRewardFailed:
      OnNotify214110(body, length);
      return 1;
    case kCmdViewIdleKick:
      // The action has fired: nothing is pending any more.
      idleKickAction_ = 0;
      if (GameApp* app = GetApp()) {
        app->ShowMessageAndQuit(kIdleKickText, kBoxSeconds, kSorryBoxFlags, kSorryFace);
      }
      return 1;
    default:
      // Engine codes keep their meaning (a notice's heap text is freed, show and hide work);
      // anything else is swallowed.
      LayoutObject::HandleEvent(ev);
      return 1;
  }
}

void CGameViewBase::InitReplay() {
  GameApp* app = GetApp();
  if (app == nullptr || replayObject_ != nullptr) return;
  if (app->HasRoomExtFlag20000() == 0 && app->IsReplayMode() == 0) return;
  std::unique_ptr<CReplayPanel> made;
  if (app->IsMatch() != 0) {
    made = std::make_unique<CReplayV2>();
  } else {
    made = std::make_unique<CReplayV1>();
  }
  auto* panel = static_cast<CReplayPanel*>(Register(std::move(made)));
  if (panel == nullptr) return;  // a view outside an engine has no replay player
  replayObject_ = panel;
  panel->Create();
  panel->MakeTopLayer();
  // The panel answers for its board, which stands a little above the panel's own depth: the
  // whole panel moves so that the board is at the replay depth.
  panel->MoveZ(kReplayDepth - panel->GetZ());
  panel->SetMaxGap(kReplayMaxGap);
  if (app->IsReplayMode() != 0) panel->Show();
  panel->Refresh();
}

void CGameViewBase::LoadIdleKickSeconds() {
  GameApp* app = GetApp();
  if (app == nullptr || !IsIdleKickRoom(*app)) return;
  idleKickSeconds_ = BlockWord(app->GetGameDataBlock(), kIdleKickWord);
}

void CGameViewBase::StartIdleKickTimer() {
  StopIdleKickTimer();
  GameApp* app = GetApp();
  if (app == nullptr || !IsIdleKickRoom(*app)) return;
  if (idleKickAction_ != 0 || idleKickSeconds_ <= 0) return;
  // Held to a day, so that a hostile table block cannot overflow the milliseconds.
  constexpr int kMaxSeconds = 24 * 60 * 60;
  const int seconds = idleKickSeconds_ < kMaxSeconds ? idleKickSeconds_ : kMaxSeconds;
  engine::EngineEvent kick;
  engine::MakeEvent(&kick, GetId(), kCmdViewIdleKick, 0, 0);
  idleKickAction_ = Wait(static_cast<uint32_t>(seconds) * 1000u, &kick);
}

void CGameViewBase::StopIdleKickTimer() {
  if (idleKickAction_ == 0) return;
  CancelAction(idleKickAction_);
  idleKickAction_ = 0;
}

void CGameViewBase::RequestRoomAction() {
  GameApp* app = GetApp();
  if (app == nullptr || app->HasRoomConfig2() == 0) return;
  if (CGameConnect* connect = app->GetConnect()) {
    std::string errorText;
    connect->CheckSilverRangeAlt(errorText);
  }
}

void CGameViewBase::RequestWelfareConfig(int32_t value) {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  CGameConnect* connect = app->GetConnect();
  std::string errorText;
  uint8_t record[GameApp::kWelfareConfigSize] = {};
  app->ShowWaitText(kWelfareConfigWait, 1);
  const int result = connect != nullptr ? connect->RequestWelfareConfig(errorText, value, record) : 0;
  app->ShowWaitText(kWelfareConfigWait, 0);
  app->OnWelfareConfigResult(result, errorText.c_str(), value, record);
}

void CGameViewBase::RequestWelfare(int32_t value1, int32_t value2) {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  CGameConnect* connect = app->GetConnect();
  std::string errorText;
  int32_t amount = 0;
  app->ShowWaitText(kWelfareClaimWait, 1);
  const int result =
      connect != nullptr ? connect->ClaimWelfare(errorText, value1, value2, amount) : 0;
  app->ShowWaitText(kWelfareClaimWait, 0);
  app->OnSilverRewardResult(result, errorText.c_str(), value1, value2, amount);
}

void CGameViewBase::RequestWelfareWithMachineId(int32_t value1, int32_t value2) {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  CGameConnect* connect = app->GetConnect();
  std::string errorText;
  int32_t amount = 0;
  app->ShowWaitText(kWelfareClaimWait, 1);
  const int result =
      connect != nullptr ? connect->ClaimWelfare2(errorText, value1, value2, amount) : 0;
  app->ShowWaitText(kWelfareClaimWait, 0);
  app->OnSilverRewardResult(result, errorText.c_str(), value1, value2, amount);
}

void CGameViewBase::RequestSilverReward(int32_t value) {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  CGameConnect* connect = app->GetConnect();
  std::string errorText;
  app->ShowWaitText(kSilverRewardWait, 1);
  const int result = connect != nullptr ? connect->RequestSilverReward(errorText, value) : 0;
  app->ShowWaitText(kSilverRewardWait, 0);
  if (result == 0) {
    app->ShowMessageBox(errorText.c_str(), nullptr, nullptr, kBoxSeconds, kSorryBoxFlags,
                        kSorryFace);
  }
}
