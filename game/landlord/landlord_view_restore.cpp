// The landlord view's table restore: the whole table rebuilt from the game data of a client that
// joins or looks on in the middle of a hand.
#include "game/landlord/landlord_view.h"

void CLandlordView::OnBankerDecided() { CCardGameView::OnBankerDecided(); }
