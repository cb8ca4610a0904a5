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
  virtual void OnCardsThrown(const uint8_t* /*body*/, size_t /*length*/) {}
  virtual void OnPass(const uint8_t* /*body*/, size_t /*length*/) {}
  virtual void OnCardsShown(const uint8_t* /*body*/, size_t /*length*/) {}
  virtual void ResetHand() {}
  virtual void OnMatchWaitPhase2() {}
  virtual void OnPlayerStarted(int /*chair*/) {}
  virtual void OnGameStart() {}
  virtual void OnPlayerOffline(int32_t /*userId*/) {}
  virtual void OnCardViewAnswer(const uint8_t* /*body*/, size_t /*length*/) {}
  virtual void OnCardViewRequest(const uint8_t* /*body*/, size_t /*length*/) {}
  virtual void OnTableMessage(const uint8_t* /*body*/, size_t /*length*/) {}
  virtual void OnAuction(const uint8_t* /*body*/, size_t /*length*/) {}
  virtual void OnAuctionFinished(const uint8_t* /*body*/, size_t /*length*/) {}
  virtual void OnTableStatus() {}
  virtual void RecordNotify(uint32_t /*id*/, const uint8_t* /*body*/, size_t /*length*/) {}
};

}  // namespace view_standin

using view_standin::CCardGameView;
