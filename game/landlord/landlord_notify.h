// CLandlordNotify: the landlord game's notification handler, the application's one handler.
// It takes the landlord game's own notifications (hand start, game data, hand result, the end of
// both auction variants, plays, welfare broadcasts, the charge page, deposit sections), takes
// over the player-left and chat handlers of the framework and the auction end of the card-table
// layer, and passes every other id on to CCardGameNotify::Dispatch. The ids it handles return
// after their handler, so none of them reaches the card-table layer's replay feed. Each handler
// writes the game-info store before it calls the view, and every body is held against its
// layout before either happens (see CCardGameNotify).
#pragma once

#include <cstdint>

#include "game/family/card_game_notify.h"

class CLandlordView;

class CLandlordNotify : public CCardGameNotify {
 public:
  // The player-left box: its time and flags, and the face it shows.
  static constexpr int kPlayerLeftSeconds = 10;
  static constexpr int kPlayerLeftFlags = 0x30;
  static constexpr const char* kPlayerLeftFace = "qjf抱歉";

  CLandlordNotify() = default;
  ~CLandlordNotify() override = default;

  DispatchResult Dispatch(uint32_t id, const uint8_t* data, uint32_t length) override;

  // 211000: the framework's handling, then the box that ends the game.
  void OnPlayerLeft(const uint8_t* data, uint32_t length) override;
  // 211200: the framework's chat handling, except for the empty spacer line.
  void OnChatMessage(const uint8_t* data, uint32_t length) override;
  // 221168: the auction's result into the game data, then the view.
  void OnAuctionFinished(const uint8_t* data, uint32_t length) override;

  // ---- Landlord handlers, in slot order ----
  virtual void OnGameStart(const uint8_t* data, uint32_t length);           // 211040
  virtual void OnRobAuction(const uint8_t* data, uint32_t length);          // 19840341
  virtual void OnRobAuctionFinished(const uint8_t* data, uint32_t length);  // 19840342
  virtual void OnWelfareBroadcast(const uint8_t* data, uint32_t length);    // 240004

  // ---- Landlord handlers that nothing overrides ----
  void OnGameData(const uint8_t* data, uint32_t length);              // 211160
  void OnGameResult(const uint8_t* data, uint32_t length);            // 211080
  void OnChargeUrl(const uint8_t* data, uint32_t length);             // 240005
  void OnDepositSections(const uint8_t* data, uint32_t length);       // 240009
  void OnDepositSectionResult(const uint8_t* data, uint32_t length);  // 240011
  void OnDepositSectionUpdate(const uint8_t* data, uint32_t length);  // 240012
  void OnNoMatchFound();                                              // 240013

 private:
  CLandlordView* GetLandlordView() const;
  // The end of either auction: table status, landlord, turn, points and bottom cards.
  void StoreAuctionEnd(const uint8_t* data, uint32_t length);
  // 221170: the 320-byte record with the missing card places empty.
  void OnThrow(const uint8_t* data, uint32_t length);
};
