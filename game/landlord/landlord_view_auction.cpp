// The landlord view's auction in its two kinds: bids of 1 to 3 points, and calling and robbing
// the landlord; the moves' lines, pictures and voices, the buttons, and the auction's end.
#include "game/landlord/landlord_view.h"

void CLandlordView::OnAuction(const uint8_t* body, size_t length) {
  CCardGameView::OnAuction(body, length);
}
void CLandlordView::OnAuctionFinished(const uint8_t* body, size_t length) {
  CCardGameView::OnAuctionFinished(body, length);
}
void CLandlordView::OnRobAuction(const uint8_t* /*body*/, size_t /*length*/) {}
void CLandlordView::OnRobAuctionFinished(const uint8_t* /*body*/, size_t /*length*/) {}
void CLandlordView::SendBid(int noBid, int points) { CCardGameView::SendBid(noBid, points); }
int CLandlordView::SendRobBid(int /*noCall*/, int /*call*/, int /*noRob*/, int /*rob*/) {
  return 0;
}
void CLandlordView::ShowBidButtons() {}
void CLandlordView::HideBidButtons() {}
void CLandlordView::ShowCallButtons() {}
void CLandlordView::HideCallButtons() {}
void CLandlordView::ShowBidText(int /*chair*/, int /*noBid*/, int /*points*/, int /*passing*/) {}
void CLandlordView::ShowCallText(int /*chair*/, int /*noCall*/, int /*call*/, int /*noRob*/,
                                 int /*rob*/, int /*passing*/) {}
void CLandlordView::ClearBidTexts() {}
