// CGameViewBase: the base of the game view, the root frame's child "MainGame". It gives every
// card-game view its replay player (replay mode only), the idle kick that asks a player who
// never starts to leave, the welfare and silver-reward requests with their wait texts, and the
// hooks through which the framework's notifications reach the view as engine events. Most
// operations are empty hooks that the card-game view fills.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/objects/control_base.h"
#include "framework/game_app.h"

class CReplayPanel;

// Events the view base answers (the framework's notification events are in
// framework/frame_commands.h).
inline constexpr uint32_t kCmdViewIdleKick = 80000103;  // the idle-kick timer ran out

class CGameViewBase : public engine::LayoutObject, public IMainGameView {
 public:
  // The table-block word that holds the idle seconds allowed before the kick.
  static constexpr int kIdleKickWord = 14;
  static constexpr double kReplayDepth = 10000.0;
  static constexpr int kReplayMaxGap = 5000;
  // The offset of the text in the 211920 record.
  static constexpr size_t kQrTextOffset = 32;
  static constexpr int kBoxSeconds = 10;
  static constexpr int kSorryBoxFlags = 0x30;
  static constexpr const char* kSorryFace = "qjf抱歉";
  static constexpr const char* kIdleKickText = "由于您长时间没有开始游戏，系统请您离开游戏";
  static constexpr const char* kWelfareConfigWait = "正在获取低保配置，请稍等......";
  static constexpr const char* kWelfareClaimWait = "正在领取低保，请稍等......";
  static constexpr const char* kSilverRewardWait = "正在领取银子奖励，请稍等......";

  CGameViewBase() = default;
  ~CGameViewBase() override;

  // Notification events 80000063 to 80000071 go to their hooks, 80000103 shows the leave
  // message; every event is answered 1, and codes the view does not know get the engine's
  // default handling only.
  int HandleEvent(const engine::EngineEvent* ev) override;

  // ---- The view's operations, in slot order ----
  virtual void OnArrangeTable() {}
  // Creates the replay player once, in replay mode (or with the recording switch): a CReplayV2
  // in a match client, else a CReplayV1, on the top layer at depth 10000.
  virtual void InitReplay();
  virtual void OnResetTable() {}
  virtual void OnHandEnd() {}
  virtual void OnBankerDecided() {}
  // In a room with config bits 0x40 and 0x80: the idle seconds from the table block.
  virtual void LoadIdleKickSeconds();
  // Stops a pending kick, then (in such a room, with seconds > 0) schedules 80000103.
  virtual void StartIdleKickTimer();
  virtual void StopIdleKickTimer();
  // Request 201302 in a room with config bit 0x2; its result is not used.
  virtual void RequestRoomAction();
  virtual void RequestWelfareConfig(int32_t value);
  virtual void RequestWelfare(int32_t value1, int32_t value2);
  virtual void RequestWelfareWithMachineId(int32_t value1, int32_t value2);
  virtual void RequestSilverReward(int32_t value);
  // The notification hooks: the body as received and its length (valid during the call).
  virtual void OnQrCodeText(const uint8_t* /*record*/, size_t /*length*/) {}
  virtual void OnUserRecordUpdated(const uint8_t* /*body*/, size_t /*length*/) {}
  virtual void OnNotify214100(const uint8_t* /*body*/, size_t /*length*/) {}
  virtual void OnNotify214101(const uint8_t* /*body*/, size_t /*length*/) {}
  virtual void OnNotify214102(const uint8_t* /*body*/, size_t /*length*/) {}
  virtual void OnNotify214103(const uint8_t* /*body*/, size_t /*length*/) {}
  virtual void OnNotify60031(const uint8_t* /*body*/, size_t /*length*/) {}
  virtual void OnNotify214110(const uint8_t* /*body*/, size_t /*length*/) {}

  // The connection's step after a start or room check answered 10: the kick is off.
  void OnSilverRangeAccepted() override { StopIdleKickTimer(); }

  CReplayPanel* GetReplayObject() const { return replayObject_; }
  uint64_t GetIdleKickAction() const { return idleKickAction_; }
  int GetIdleKickSeconds() const { return idleKickSeconds_; }
  void SetIdleKickSeconds(int seconds) { idleKickSeconds_ = seconds; }

 protected:
  // Whether this room kicks idle players (config bits 0x40 and 0x80 both set).
  static bool IsIdleKickRoom(const GameApp& app);

  CReplayPanel* replayObject_ = nullptr;
  uint64_t idleKickAction_ = 0;
  int idleKickSeconds_ = -1;
};
