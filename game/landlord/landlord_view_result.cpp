// The landlord view's end of a hand: the result lines and the open hands, the standoff, the
// bomb count, the score panel in the top left corner and the result box.
#include "game/landlord/landlord_view.h"

void CLandlordView::OnGameResult() {}
void CLandlordView::OnStandoff() {}
void CLandlordView::CountBomb(int /*chair*/, const CardTypeRecord& /*play*/) {}
void CLandlordView::ShowInfoBox() { CCardGameView::ShowInfoBox(); }
void CLandlordView::ShowResultBox() {}
