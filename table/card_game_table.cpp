/*
 * Supplies the shared behaviour of card tables: checking a throw or pass against the hand state,
 * running the auction, and keeping per-chair counts of card values. Requests are checked first by
 * CheckThrow or CheckPass and applied by separate methods. During the auction OnBid stores offers
 * until one ends it, and OnBankerSet then opens the card play. Operations that need real card
 * records have neutral results here and are virtual, so a derived table can provide them. Card
 * readings are delegated to the rules object.
 */
#include "table/card_game_table.h"

#include <algorithm>
#include <cstring>

#include "table/table_services.h"

CardTableSetup CardTableSetup::GenericView() {
  CardTableSetup s;
  s.chairs = 8;
  s.options = 0;
  s.totalCards = 216;
  s.packs = 4;
  s.maxHandCards = 64;
  s.cardSettings = {0, 0, 0, 0};
  s.topBid = 400;
  s.baseBid = 100;
  s.functions = {DefaultCardValue, DefaultCardSuit, DefaultCardFace,
                 DefaultCardScore, DefaultCardRank, DefaultRankMap};
  return s;
}

// Negative card totals and hand sizes become 0, and there is at least one pack. rules_ keeps a
// reference to this table, so it reads later changes without being told.
CardGameTable::CardGameTable(const CardTableSetup& s)
    : GameTable(s.roomId, s.tableNumber, s.levelKind, s.chairs, s.options, s.extra),
      totalCards_(std::max(0, s.totalCards)),
      packs_(std::max(1, s.packs)),
      maxHandCards_(std::max(0, s.maxHandCards)),
      cardSettings_(s.cardSettings),
      bidSettings_(s.bidSettings),
      topBid_(s.topBid),
      robbingBound_(s.robbingBound),
      baseBid_(s.baseBid),
      extra2_(s.extra2),
      rules_(*this) {
  // The last table constructed decides the card functions of the whole program.
  InstallCardFunctions(s.functions);
  // Without a table the 16 entries stay 0; otherwise the source must hold at least 16 ints.
  if (s.valueTable != nullptr)
    std::copy(s.valueTable, s.valueTable + kValueCountSlots, valueTable_.begin());
  // Sets the running bid to the base bid, which the member initialisers cannot do. Overrides in
  // derived classes do not run at this point, since their part is not built yet.
  CardGameTable::Reset(1);
}

CardGameTable::~CardGameTable() {
  CardGameTable::Reset(1);
}

// Clears what belongs to one hand and keeps the settings from the constructor. The argument
// matters to the base class alone.
int CardGameTable::Reset(int full) {
  GameTable::Reset(full);
  bottom_ = {};
  valueCounts_ = {};
  bidCount_ = 0;
  bids_ = {};
  runningBid_ = baseBid_;
  return 0;
}

// The ranges leave out 19840333 and 19840334 between them.
int CardGameTable::IsInCodeRanges(int32_t code) const {
  return (code >= 19840324 && code <= 19840332) || (code >= 19840335 && code <= 19840337);
}

void CardGameTable::BuildHeader(int32_t*, size_t) {}

int CardGameTable::DealOneCard(int) {
  return 0;
}

int CardGameTable::TransferCard(int, int, int) {
  return 1;
}

int CardGameTable::SetCardOwner(int, int, int) {
  return 0;
}

void CardGameTable::MarkChairPlayed(int) {}

void CardGameTable::MarkAllPlayed() {}

int CardGameTable::HighestCard(int) {
  return 0;
}

// With no records at this layer, CardsInChairHand rejects every real card, so CheckThrow depends
// on a derived table overriding this.
CardRecord* CardGameTable::FindCardRecord(int) {
  return nullptr;
}

int CardGameTable::CollectHand(int, int32_t*) {
  return 0;
}

// An empty list counts as held. Otherwise one card that is unknown, owned by another chair or no
// longer in hand fails the whole list.
int CardGameTable::CardsInChairHand(int chair, const int32_t* cards, int n) {
  if (n < 1) return 1;
  for (int i = 0; i < n; ++i) {
    if (cards[i] == -1) continue;
    const CardRecord* r = FindCardRecord(cards[i]);
    if (r == nullptr || r->owner != chair || r->state != kCardInHand) return 0;
  }
  return 1;
}

int CardGameTable::CheckPass(const PassRequest& request) {
  if ((hand_.status & kStatusCardPlay) == 0) return 0;
  return request.w[PassRequest::kChair] == hand_.currentChair ? 1 : 0;
}

namespace {

// No card occurs twice among the first n entries (empty places aside).
bool AllDistinct(const int32_t* cards, int n) {
  for (int i = 0; i < n; ++i) {
    if (cards[i] == -1) continue;
    for (int j = i + 1; j < n; ++j) {
      if (cards[j] == cards[i]) return false;
    }
  }
  return true;
}

}  // namespace

// The cheap turn check comes first, then ownership, then the claimed count, type and strength.
// Nothing in the table is changed by this method itself.
int CardGameTable::CheckThrow(ThrowRequest& request) {
  const int chair = request.Chair();
  if ((hand_.status & kStatusCardPlay) == 0 || chair != hand_.currentChair) return 0;
  const int count = request.w[ThrowRequest::kCount];
  // Every one of the 64 places is checked, so a card after an empty place is not skipped.
  if (!CardsInChairHand(chair, request.Cards(), kReadingCards)) return 0;
  if (CountValidCards(request.Cards(), kReadingCards) != count) return 0;
  int32_t buffer[kReadingCards];
  std::copy(request.Cards(), request.Cards() + kReadingCards, buffer);
  CardTypeList list;
  ClearList(list);
  // The claimed type is passed as the mask, and the first reading is looked at only after a
  // nonzero result.
  if (!GetCardTypes(chair, buffer, kReadingCards, list, request.w[ThrowRequest::kType])) return 0;
  if (list.readings[0].strength != request.w[ThrowRequest::kStrength]) return 0;
  // The hand check looks up each place by itself, so one held card entered twice would pass it;
  // this comparison catches that.
  return AllDistinct(request.Cards(), kReadingCards) ? 1 : 0;
}

int CardGameTable::ApplyThrow(const ThrowRequest&) {
  SetStatus(kStatusPlaying | kStatusCardPlay);
  return 0;
}

int CardGameTable::UseThinkTime(int) {
  return 0;
}

void CardGameTable::CountBombPlay(const ThrowRequest&) {}

int32_t CardGameTable::OnPass(const PassRequest&) {
  SetStatus(kStatusPlaying | kStatusCardPlay);
  return hand_.status;
}

int CardGameTable::AfterThrow(PlayResult&) {
  return 1;
}

int CardGameTable::AfterPass(PlayResult&) {
  return 1;
}

void CardGameTable::SetLevel(int32_t) {}

// Asks the virtual Rules(), so a derived table that returns other rules changes this and the
// readings below together.
int CardGameTable::CountValidCards(const int32_t* cards, int n) const {
  return Rules().CountValidCards(cards, n);
}

// Adds up the value counts rather than card records, so it is right only while TakeValue is called
// for each card gained or lost.
int CardGameTable::ChairCardTotal(int chair) const {
  if (!CardChairOk(chair)) return 0;
  int n = 0;
  for (int32_t v : valueCounts_[chair]) n += v;
  return n;
}

int CardGameTable::ChairAfterNext(int chair) const {
  return NextChair(NextChair(chair));
}

int CardGameTable::CountValues(const int32_t* cards, int n, int32_t* counts, int countsLen,
                               int& wild) const {
  return Rules().CountValues(cards, n, counts, countsLen, wild);
}

int CardGameTable::GetCardTypes(int chair, const int32_t* cards, int n, CardTypeList& list,
                                int mask) {
  return Rules().GetCardTypes(chair, cards, n, list, mask);
}

int CardGameTable::CanBeat(const CardTypeRecord& previous, const CardTypeRecord& candidate) {
  return cards::CardRules::CanBeat(previous, candidate);
}

// Requires a non-null finished and writes it only when the auction ends, so the caller must set it
// to 0 first. Once 32 bids are stored, further ones are dropped.
void CardGameTable::AppendBidAndDecide(int chair, int gaveUp, int points, int* finished) {
  if (bidCount_ >= kMaxBids) return;
  BidEntry& e = bids_[bidCount_++];
  e = BidEntry{};
  e.chair = chair;
  e.gaveUp = gaveUp;
  e.points = points;
  const bool lowest = (options_ & kOptLowestOffer) != 0;
  const bool endsWhenAllSpoke = (options_ & kOptAuctionEndsWhenAllSpoke) != 0;
  // An offer at the limit ends the auction at once: with a top bid of 3, an offer of 3 wins
  // without asking the remaining chairs. In the lowest-offer form the limit is robbingBound_,
  // reached from above.
  if (!gaveUp && (lowest ? points <= robbingBound_ : points >= topBid_)) {
    runningBid_ = points;
    round_.banker = chair;
    *finished = 1;
    return;
  }
  if (endsWhenAllSpoke && bidCount_ >= chairs_) {
    *finished = 1;
    bool anyOffer = false;
    for (int i = 0; i < bidCount_; ++i) {
      const BidEntry& b = bids_[i];
      if (b.gaveUp) continue;
      anyOffer = true;
      // Later equal offers win.
      if (lowest ? b.points <= runningBid_ : b.points >= runningBid_) {
        runningBid_ = b.points;
        round_.banker = b.chair;
      }
    }
    // When all gave up the auction still finishes, and round_.banker is left as it was.
    if (!anyOffer) runningBid_ = baseBid_;
    return;
  }
  if (!lowest && !gaveUp && points > runningBid_) runningBid_ = points;
}

int CardGameTable::OnBid(const BidRequest& request, int* finished) {
  int done = 0;
  AppendBidAndDecide(request.w[BidRequest::kChair], request.w[BidRequest::kGiveUp],
                     request.w[BidRequest::kPoints], &done);
  if (finished != nullptr) *finished = done;
  // The turn moves on only while bidding continues; at the end OnBankerSet hands it to the banker.
  // The step starts from the table's current chair, not from the request's.
  if (!done) SetCurrentChair(NextChair(hand_.currentChair));
  return 1;
}

// round_.banker must be decided before this call, as that chair gets the first turn.
int CardGameTable::OnBankerSet() {
  RemoveStatus(kStatusAuction);
  AddStatus(kStatusCardPlay);
  SetCurrentChair(round_.banker);
  return 1;
}

void CardGameTable::BuildChairView(int32_t* out, size_t size, int, int) {
  if (out == nullptr) return;
  // size is in bytes although out points to ints. Clearing comes before the header, so fields that
  // BuildHeader does not fill are 0.
  std::memset(out, 0, size);
  BuildHeader(out, size);
}

void CardGameTable::BuildDealData(int32_t* out, size_t size, int, int) {
  if (out == nullptr) return;
  std::memset(out, 0, size);
  BuildHeader(out, size);
}

int CardGameTable::RandomChair() {
  // The first hand has no earlier banker to follow, so a random chair is drawn; later hands return
  // the banker of the round.
  return round_.handNumber == 1 ? tablesvc::RandomBelow(chairs_) : round_.banker;
}

int CardGameTable::RandomChairFor(int32_t, int32_t) {
  return round_.banker;
}

void CardGameTable::MarkPlaying() {
  AddStatus(kStatusPlaying | kStatusCardPlay);
}

int32_t CardGameTable::TouchStatus() {
  SetStatus(0);
  return hand_.status;
}

// A bad chair or value reads as 0, the same as holding none.
int32_t CardGameTable::ValueCount(int chair, int value) const {
  if (!CardChairOk(chair) || value < 0 || value >= kValueCountSlots) return 0;
  return valueCounts_[chair][value];
}

const int32_t* CardGameTable::ValueCounts(int chair) const {
  return CardChairOk(chair) ? valueCounts_[chair].data() : nullptr;
}

// card must be a real card: with the default value function -1 has value 0 and would be counted in
// slot 0. The level is fixed at 0 so that adding and removing a card hit the same slot.
void CardGameTable::TakeValue(int chair, int card, int delta) {
  if (!CardChairOk(chair)) return;
  const int v = GetCardValue(card, 0);
  if (v >= 0 && v < kValueCountSlots) valueCounts_[chair][v] += delta;
}
