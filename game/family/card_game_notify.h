// CCardGameNotify: the card-table layer of the notification handler. It takes the card-table
// notifications (players getting ready, table messages, bids, plays, passes, cards shown, the
// card-view requests and answers, the table status), writes what belongs in the game-info store
// and hands the rest to the game view's operations; every other id goes on to the framework's
// CGameNotify::Dispatch. A body of one of its ids (or of an id the landlord layer takes) is held
// against its layout first: a body that does not hold together is logged and refused with
// kMalformedBody before the store or the view sees any of it. After a notification that reached
// this layer, an application that records replays (and is not playing one back) gives it to the
// view's recorder.
#pragma once

#include <cstdint>

#include "framework/game_notify.h"
#include "game/family/card_game_view.h"

class CLandlordGameInfo;

class CCardGameNotify : public CGameNotify {
 public:
  CCardGameNotify() = default;
  ~CCardGameNotify() override = default;

  DispatchResult Dispatch(uint32_t id, const uint8_t* data, uint32_t length) override;
  // The framework's record of the last dispatch, then the inner id of a table message (229500),
  // which the framework's own record leaves at 0.
  void AfterDispatch(uint32_t id, const uint8_t* data, uint32_t length) override;
  uint32_t GetLastInnerId() const { return lastInnerId_; }

  // 211030: the framework's handler as it is.
  void OnPlayerValues(const uint8_t* data, uint32_t length) override;

  // ---- Card-table handlers, in slot order ----
  virtual void OnPlayerStarted(const uint8_t* data, uint32_t length);    // 201160
  virtual void OnTableMessage(const uint8_t* data, uint32_t length);     // 229500
  virtual void OnPlayerOffline(const uint8_t* data, uint32_t length);    // 211240
  virtual void OnAskCardView(const uint8_t* data, uint32_t length);      // 229550
  virtual void OnCardViewAnswer(const uint8_t* data, uint32_t length);   // 229570
  virtual void OnCardsShown(const uint8_t* data, uint32_t length);       // 229580
  virtual void OnPass(const uint8_t* data, uint32_t length);             // 223100
  virtual void OnCardsThrown(const uint8_t* data, uint32_t length);      // 221170
  virtual void OnAuction(const uint8_t* data, uint32_t length);          // 221165
  virtual void OnAuctionFinished(const uint8_t* data, uint32_t length);  // 221168
  virtual void OnTableStatus();                                          // 211300

 protected:
  // Holds the body against its id's layout; a body that fails is logged (one line) and false
  // comes back. Ids without a layout of these layers pass.
  bool AcceptBody(uint32_t id, const uint8_t* data, uint32_t length) const;
  // The game view and the game-info store of the application, or null.
  CCardGameView* GetView() const;
  CLandlordGameInfo* GetStore() const;

 private:
  // The card-table ids this layer handles itself (after AcceptBody).
  bool HandleOwn(uint32_t id, const uint8_t* data, uint32_t length);
  void FeedReplay(uint32_t id, const uint8_t* data, uint32_t length);

  uint32_t lastInnerId_ = 0;
};
