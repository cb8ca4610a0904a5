// A stand-in for the card-game view's notification operations, used by the notification
// handlers until the view itself is built. It keeps its own namespace so that it can never be
// confused with the view class at link time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/objects/entity.h"

namespace view_standin {

class CCardGameView : public engine::Entity {
 public:
  ~CCardGameView() override = default;
  virtual void OnCardsThrown(const uint8_t* /*body*/) {}
  virtual void OnPass(const uint8_t* /*body*/) {}
  virtual void OnCardsShown(const uint8_t* /*body*/) {}
  virtual void ResetHand() {}
  virtual void OnMatchWaitPhase2(const uint8_t* /*data*/, size_t /*length*/) {}
  virtual void OnPlayerStarted(int32_t /*chair*/) {}
  virtual void OnGameStart() {}
  virtual void OnPlayerOffline(int32_t /*userId*/) {}
  virtual void OnCardViewAnswer(const uint8_t* /*body*/) {}
  virtual void OnCardViewRequest(const uint8_t* /*body*/) {}
  virtual void OnTableMessage(const uint8_t* /*body*/) {}
  virtual void OnAuction(const uint8_t* /*body*/) {}
  virtual void OnAuctionFinished(const uint8_t* /*body*/) {}
  virtual void OnTableStatus() {}
  virtual void RecordNotify(uint32_t /*id*/, const uint8_t* /*body*/, uint32_t /*length*/) {}
};

}  // namespace view_standin

using view_standin::CCardGameView;
