// The landlord view's hand flow: the hand-start notice with its round or redeal lines, the
// table's reset at each hand, the animated deal and its end, the hand's end, and the cards a
// seat shows.
#include "game/landlord/landlord_view.h"

void CLandlordView::OnGameStart() { CCardGameView::OnGameStart(); }
void CLandlordView::OnTableReset() {}
void CLandlordView::OnReadyAgain() {}
void CLandlordView::ResetHand() {
  CancelHandActions();
  CCardGameView::ResetHand();
}
void CLandlordView::ResetPlayState() {}
void CLandlordView::StartDeal() {}
void CLandlordView::DealRound() {}
int CLandlordView::DealRoundCount() const { return 0; }
void CLandlordView::OnDealOver() { CCardGameView::OnDealOver(); }
void CLandlordView::OnHandEnd() { CCardGameView::OnHandEnd(); }
void CLandlordView::SetSeatCards(int chair, int32_t* cards, int n) {
  CCardGameView::SetSeatCards(chair, cards, n);
}

uint64_t CLandlordView::PostLater(uint32_t command, uint32_t ms) {
  // One pending post per command: a second one replaces the first, so the step runs once.
  PostedCommand* slot = nullptr;
  for (PostedCommand& p : postedCommands_) {
    if (p.key != 0 && p.command == command) {
      CancelAction(p.key);
      slot = &p;
      break;
    }
  }
  if (slot == nullptr) {
    for (PostedCommand& p : postedCommands_) {
      if (p.key == 0) {
        slot = &p;
        break;
      }
    }
  }
  if (slot == nullptr) {
    // Every slot taken by other commands: the oldest gives way.
    slot = &postedCommands_[0];
    CancelAction(slot->key);
  }
  const engine::EngineEvent ev{GetId(), command, 0, 0};
  slot->command = command;
  slot->key = Wait(ms, &ev);
  return slot->key;
}

void CLandlordView::CancelHandActions() {
  for (PostedCommand& p : postedCommands_) {
    if (p.key != 0) CancelAction(p.key);
    p = PostedCommand{};
  }
  if (dealAction_ != 0) CancelAction(dealAction_);
  dealAction_ = 0;
  CancelRazzReveal();
}
