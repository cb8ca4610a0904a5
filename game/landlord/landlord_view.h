// CLandlordView: the landlord game's view over the card-game view. This header declares the
// operations that the landlord notification handler calls; each is virtual (the deposit-section
// operations too, so that a test's view can see them). Those still with an empty body here are
// filled in as the view's own work lands; the welfare grant line is in landlord_view_welfare.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/family/card_game_view.h"

class CLandlordView : public CCardGameView {
 public:
  ~CLandlordView() override = default;
  // The hand result when the hand had a winner, and the hand that ended without a landlord.
  virtual void OnGameResult() {}
  virtual void OnStandoff() {}
  // Calling and robbing: one move (19840341) and the end of it (19840342).
  virtual void OnRobAuction(const uint8_t* /*body*/, size_t /*length*/) {}
  virtual void OnRobAuctionFinished(const uint8_t* /*body*/, size_t /*length*/) {}
  // Another player's (or the own) welfare grant (240004).
  virtual void OnWelfareBroadcast(const uint8_t* body, size_t length);
  // Deposit sections: the store has taken a new table (240009), the answer to a section
  // request (240011), a change of the section service (240012), no table found (240013).
  virtual void OnDepositSections() {}
  virtual void OnDepositSectionResult(const uint8_t* /*body*/, size_t /*length*/) {}
  virtual void OnDepositSectionUpdate(const uint8_t* /*body*/, size_t /*length*/) {}
  virtual void OnNoMatchFound() {}
};
