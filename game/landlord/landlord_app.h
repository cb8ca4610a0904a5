// CLandlordApp: the landlord client's one application object. It owns the game's connection,
// notification handler and game-info store, the six [GAMESET] settings, the charge page's
// address and the charge dialog; it runs the program's start-up (replay file type, settings,
// replay file, the framework's start-up, the main window) and answers the framework's and the
// views' questions about the game: three chairs, the store's turn seconds, cards per seat.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/family/card_game_app.h"
#include "game/landlord/game_settings.h"
#include "game/landlord/landlord_connect.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_notify.h"

class CWebChargeDlg;

class CLandlordApp : public CCardGameApp {
 public:
  static constexpr const char* kShortName = "qdzv";
  static constexpr int kDefaultPort = 31353;
  static constexpr int kVersionMajor = 14;
  static constexpr int kVersionMinor = 0;
  static constexpr int kChairs = 3;
  static constexpr int kSeatCardCapacity = 20;
  // Replay mode stands in for the hall: these start-up fields and table placeholders.
  static constexpr int32_t kReplayGameId = 53;
  static constexpr const char* kReplayServerHost = "127.0.0.1";
  static constexpr const char* kReplayDisplayName = "斗地主录像";
  static constexpr int kReplayScoreRounds = 100;
  static constexpr int32_t kReplayFirstScore = 1000100;
  static constexpr int32_t kReplayScoreStep = 100;
  // The shortfall prompt.
  static constexpr const char* kNoSilverText = "对不起，您的银子不够啦！";
  static constexpr const char* kNoSilverFace = "qjf没钱";
  static constexpr int kNoSilverFlags = 0x30;
  static constexpr const char* kShortfallFace = "qjf财神";
  static constexpr int kShortfallFlags = 0x35;
  static constexpr int kPromptSeconds = 10;
  // The charge page's address is kept to this many bytes (terminator included).
  static constexpr size_t kChargeUrlCapacity = 256;

  CLandlordApp();
  ~CLandlordApp() override;

  // ---- Overrides of the framework's and the family's slots, in slot order.
  // Replay file type, settings, replay file, then (replay mode) the hall's fields, the
  // framework's start-up, the main window and (replay mode) the placeholder table. 0 when the
  // framework's start-up or the window failed, else 1.
  int InitInstance() override;
  // Writes the settings back, then the framework's end.
  int ExitInstance() override;
  // The framework's window as a CMainFrame, with the skin's "GameIcon" as the window's icon.
  int CreateMainWindow() override;
  int GetChairCount() const override { return kChairs; }
  CGameNotify* GetNotify() override { return &notify_; }
  CLandlordConnect* GetConnect() override { return &connect_; }
  // The store's table block (where an enter answer that resumes a game is kept).
  GameDataBlock GetGameDataBlock() override { return gameInfo_.TableBlock(); }
  // The store's game data as bytes.
  GameDataBlock GetGameDataBlock2() override { return gameInfo_.GameDataBytes(); }
  CLandlordGameInfo* GetGameInfo() override { return &gameInfo_; }
  // The sound-effect setting.
  int GetGameValue58() const override { return settings_.soundEffect; }
  // No forced-quit requests in this game.
  int CanRequestForcedQuit() override { return 0; }
  int GetRejectKanPaiAsk() const override { return settings_.rejectKanPaiAsk; }
  // Game-data word 16 of the store.
  int32_t GetTurnSeconds() const override { return gameInfo_.GetTurnSeconds(); }
  int GetLevelValue() const override { return gameInfo_.GetLevelValue(); }
  int GetSeatCardCapacity() const override { return kSeatCardCapacity; }
  // ---- The landlord application's own slots.
  virtual void ArrangeTable();
  virtual int GetRejectPassSound() const { return settings_.rejectPassSound; }

  // ---- Plain operations.
  LandlordGameData* GetGameData() { return gameInfo_.GetGameData(); }
  int GetMusic() const { return settings_.music; }
  int GetLikeReMaind() const { return settings_.likeReMaind; }
  int GetUnLikeTip() const { return settings_.unLikeTip; }
  // The six flags as one record (the settings panel edits them through it).
  GameSetFlags& Settings() { return settings_; }
  void LoadGameSet();
  void SaveGameSet();

  int GetPlayerLeftFlag() const { return playerLeft_; }
  void SetPlayerLeftFlag(int flag) { playerLeft_ = flag != 0 ? 1 : 0; }
  int IsWideTable() const { return wideTable_; }
  void SetWideTable(int flag) { wideTable_ = flag != 0 ? 1 : 0; }

  // Keeps the charge page's address (cut on a character boundary to fit); null changes nothing.
  void SetChargeUrl(const char* text);
  const std::string& GetChargeUrl() const { return chargeUrl_; }
  // The amount preselected on the charge page (1, 5, 10, 20, 50 or 100) from the own user's
  // shortfall; `viewSelection` is the deposit section the landlord view selected (-1: the
  // store's current one).
  int GetChargeTier(int viewSelection = -1) const;
  // Opens the charge dialog on the charge page with the tier as the initial money. Nothing
  // while the dialog is open, without an address, or without a root frame. 1 when it opened.
  int OpenChargeDialog(int viewSelection = -1);
  // The charge dialog once made (it lives in the engine's object module), else null.
  CWebChargeDlg* GetChargeDialog() const;
  // The deposit-section shortfall prompt for an eight-word record whose word 2 is the carried
  // and word 3 the required silver: where silver cannot be moved here a quit box, otherwise a
  // box whose OK asks the input bar to take the lack from the safe box.
  void PromptSilverShortfall(const uint8_t* record, size_t length);

 protected:
  // The main window is a CMainFrame.
  std::unique_ptr<CGameFrameWnd> MakeFrameWindow() override;

 private:
  // Fills the start-up fields the hall would give (replay mode).
  void FillReplayStartup();
  // Three placeholder players, their score history, and the start-up-done message.
  void FillReplayTable();
  void SetWindowIcon();

  GameSetFlags settings_;
  CLandlordConnect connect_;
  CLandlordNotify notify_;
  CLandlordGameInfo gameInfo_;
  int playerLeft_ = 0;
  int wideTable_ = 0;
  uint32_t chargeDialogId_ = 0;  // the dialog's object id, 0 before it is made
  std::string chargeUrl_;
};
