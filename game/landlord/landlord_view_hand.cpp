// The landlord view's hand flow: the hand-start notice with its round or redeal lines, the
// table's reset at each hand, the animated deal and its end, the hand's end, and the cards a
// seat shows.
#include "game/landlord/landlord_view.h"

void CLandlordView::OnGameStart() { CCardGameView::OnGameStart(); }
void CLandlordView::OnTableReset() {}
void CLandlordView::OnReadyAgain() {}
void CLandlordView::ResetHand() { CCardGameView::ResetHand(); }
void CLandlordView::ResetPlayState() {}
void CLandlordView::StartDeal() {}
void CLandlordView::DealRound() {}
void CLandlordView::OnDealOver() { CCardGameView::OnDealOver(); }
void CLandlordView::OnHandEnd() { CCardGameView::OnHandEnd(); }
void CLandlordView::SetSeatCards(int chair, int32_t* cards, int n) {
  CCardGameView::SetSeatCards(chair, cards, n);
}
