// The landlord auction: the banker choice, bids of 1 to 3 points (or the lowest-offer style),
// the end when everybody has spoken, and the landlord taking the three bottom cards.
#include "table/landlord_table.h"
#include "table/settings.h"
#include "table/table_services.h"

int LandlordTable::ChooseBanker() {
  const int robotOpening = settings_.RoomInt("RobotSpecialAuctionMode", roomId_, 0);
  if (robotOpening == 1 && cardMemorySwitch_ == 1 && robotAuctionMode_ == 2) {
    for (int c = 0; c < kChairs; ++c) {
      const TableUser* u = chairState_[c].user;
      if (u != nullptr && u->kind != kUserKindRobot) {
        round_.banker = c;
        return round_.banker;
      }
    }
    if (!IsValidChair(round_.banker)) round_.banker = tablesvc::RandomBelow(chairs_);
    return round_.banker;
  }
  round_.banker = tablesvc::RandomBelow(chairs_);
  return round_.banker;
}

int LandlordTable::StartAuction() {
  SetTurn(round_.banker, throwWait_);
  return hand_.currentChair;
}

int LandlordTable::OnBid(const BidRequest& request, int* finished) {
  const int chair = request.w[BidRequest::kChair];
  const int gaveUp = request.w[BidRequest::kGiveUp];
  const int points = request.w[BidRequest::kPoints];
  if (!IsValidChair(chair)) return 0;
  // Only the chair whose turn it is may bid, and only while the auction runs.
  if ((hand_.status & kStatusAuction) == 0 || chair != hand_.currentChair) return 0;
  if (!gaveUp && (points < 1 || points > 3)) return 0;
  for (int i = 0; i < bidCount_; ++i) {
    if (bids_[i].chair == chair) return 0;
  }
  int done = 0;
  AppendBidAndDecide(chair, gaveUp, points, &done);
  if (finished != nullptr) *finished = done;
  if (!done) SetTurn(NextChair(hand_.currentChair), throwWait_);
  if (cardMemorySwitch_) {
    for (CardCounterModel& m : memories_) m.OnBid(chair, points);
  }
  return 1;
}

int LandlordTable::OnLandlordSet() {
  RemoveStatus(kStatusAuction);
  AddStatus(kStatusCardPlay);
  SetTurn(round_.banker, throwWait_);
  GetTableData()->counter511 = 0;
  for (int i = 0; i < 3; ++i) DealOneCard(round_.banker);
  if (cardMemorySwitch_) {
    for (CardCounterModel& m : memories_) {
      m.OnLandlordSet(round_.banker, runningBid_);
      m.OnBottomCards(bottom_.data(), 3);
    }
  }
  return 1;
}
