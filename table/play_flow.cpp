// The play flow of the landlord table: checking and applying a play, passing, the end of a
// round and of the hand, and the card bookkeeping in the game-data block. The server trusts no
// client: a play is read by the table's own rules, and what is stored is the table's reading.
#include <algorithm>
#include <cstring>

#include "table/landlord_table.h"
#include "table/table_services.h"

namespace {

// Types whose length can vary, for which CheckThrow also compares the card counts.
bool IsRun(int32_t type) {
  return type == CT_STRAIGHT || type == CT_PAIR_STRAIGHT || type == CT_AIRPLANE ||
         type == CT_AIRPLANE_SINGLES || type == CT_AIRPLANE_PAIRS;
}

}  // namespace

int LandlordTable::IsTableRequestCode(int32_t code) const {
  return IsInCodeRanges(code) || (code >= 19840339 && code <= 19840342);
}

// The result points into the live block, so writing through it changes the table. The range check
// also turns away -1, the mark of an empty place, before any block is made.
CardRecord* LandlordTable::FindCardRecord(int card) {
  if (card < 0 || card >= totalCards_) return nullptr;
  for (CardRecord& r : GetTableData()->cards) {
    if (r.card == card) return &r;
  }
  return nullptr;
}

// Only the card record changes; the per-value counts that TransferCard adjusts through TakeValue
// are left alone.
int LandlordTable::SetCardOwner(int card, int owner, int state) {
  CardRecord* r = FindCardRecord(card);
  if (r == nullptr) return 0;
  r->owner = owner;
  r->state = state;
  return 1;
}

int LandlordTable::TransferCard(int fromChair, int toChair, int card) {
  CardRecord* r = FindCardRecord(card);
  // All checks come before the first change, so a refused transfer leaves the record and both
  // chairs' counts as they were.
  if (r == nullptr || r->owner != fromChair || !CardChairOk(toChair)) return 0;
  r->owner = toChair;
  TakeValue(fromChair, card, -1);
  TakeValue(toChair, card, +1);
  return 1;
}

// Runs as the turn reaches a chair: its own last play leaves the table while the other chairs'
// plays stay there.
void LandlordTable::MarkChairPlayed(int chair) {
  for (CardRecord& r : GetTableData()->cards) {
    if (r.owner == chair && r.state == kCardOnTable) r.state = kCardPlayedBefore;
  }
}

void LandlordTable::MarkAllPlayed() {
  for (CardRecord& r : GetTableData()->cards) {
    if (r.state == kCardOnTable) r.state = kCardPlayedBefore;
  }
}

int LandlordTable::HighestCard(int chair) {
  int best = -1, bestRank = 0;
  for (const CardRecord& r : GetTableData()->cards) {
    // Wildcards are passed over, so a chair holding nothing else gets -1. On equal ranks the card
    // that comes first in the block is kept.
    if (r.state != kCardInHand || r.owner != chair || IsRazzCard(r.card)) continue;
    const int rank = MapRank(GetCardValue(r.card, 0), GetLevel(), 0);
    if (rank > 0 && rank > bestRank) {
      bestRank = rank;
      best = r.card;
    }
  }
  return best;
}

void LandlordTable::CountBombPlay(const ThrowRequest& request) {
  if ((request.w[ThrowRequest::kType] & kBombTypes) == 0) return;
  const int chair = request.Chair();
  LandlordGameData* gd = GetGameData();
  // The table total counts each bomb, while the chair's own count needs a chair from 0 to 2.
  ++gd->table.bombs;
  if (chair >= 0 && chair < kChairs) ++gd->chairs[chair].bombs;
}

int LandlordTable::UseThinkTime(int chair) {
  ChairRecord* r = GetChairRecord(chair);
  if (r == nullptr) return throwWait_;
  // Time adds up over the chair's turns in whole seconds, so 3900 ms adds 3.
  r->thinkSeconds +=
      static_cast<int32_t>(tablesvc::TickDiff(tablesvc::TickCount(), hand_.statusTick) / 1000);
  r->throwWait = throwWait_;
  return throwWait_;
}

// Works in three stages: the cards must be held by the chair whose turn it is, the rules must find
// a reading that fits the standing play, and only then are the request and the wildcard fields
// rewritten. Apart from the wildcard option bit, a refusal leaves those fields and the card
// records unchanged.
int LandlordTable::CheckThrow(ThrowRequest& request) {
  if ((hand_.status & (kStatusPlaying | kStatusCardPlay)) != (kStatusPlaying | kStatusCardPlay))
    return 0;
  const int chair = request.Chair();
  if (!IsValidChair(chair) || chair != hand_.currentChair) return 0;
  const int32_t* cards = request.Cards();
  // Every one of the 64 places counts: a card after an empty place is checked like the others,
  // a card listed twice or not held by the chair refuses the play.
  bool seen[kReadingCards] = {};
  int valid = 0;
  for (int i = 0; i < kReadingCards; ++i) {
    if (cards[i] == -1) continue;
    const CardRecord* r = FindCardRecord(cards[i]);
    if (r == nullptr || r->owner != chair || r->state != kCardInHand) return 0;
    // The first test keeps the index inside seen; the second refuses a card listed twice.
    if (cards[i] >= kReadingCards || seen[cards[i]]) return 0;
    seen[cards[i]] = true;
    ++valid;
  }
  if (valid == 0 || valid != request.w[ThrowRequest::kCount]) return 0;
  // Wildcards are counted apart whenever the wildcard rules are on.
  if (razzMode_) options_ |= kOptCountWildApart;
  CardTypeList list;
  ClearList(list);
  if (!GetCardTypes(chair, cards, kReadingCards, list, request.w[ThrowRequest::kType])) return 0;
  const TableState& t = *GetTableData();
  // With a standing play, the reading to use is the one ChooseBeatingType leaves first in the
  // list. In an open round nothing has to be beaten, so the strongest reading is taken.
  if (t.lastChair != -1) {
    if (!Rules().ChooseBeatingType(t.lastPlay, list)) return 0;
    const CardTypeRecord& chosen = list.readings[0];
    if (!CanBeat(t.lastPlay, chosen)) return 0;
    // A run must match the standing run's length: a six-card straight is refused on a five-card
    // one.
    if (chosen.type == t.lastPlay.type && IsRun(chosen.type) &&
        chosen.cardCount != t.lastPlay.cardCount) {
      return 0;
    }
  } else {
    Rules().PickStrongestType(list);
  }
  // Accepted: the table's own reading replaces what the request carried, and only now does the
  // wildcard bookkeeping move on.
  request.SetPlay(list.readings[0]);
  // Current values move to the previous slots before being overwritten: after chair 1 and then
  // chair 2 play, the chair slots read 1 and 2. The substitution is taken from the request, so
  // SetPlay has to come first.
  if (razzMode_) {
    prevRazzSubstitution_ = razzSubstitution_;
    razzPlays_[0] = razzPlays_[1];
    razzPlays_[2] = razzPlays_[3];
    for (int i = 0; i < 4; ++i) razzSubstitution_[i] = request.w[ThrowRequest::kRazz + i];
    razzPlays_[1] = chair;
    razzPlays_[3] = request.w[ThrowRequest::kType];
  }
  return 1;
}

void LandlordTable::FeedMemoriesPlay(int chair, const int32_t* cards, int n) {
  if (!cardMemorySwitch_) return;
  // Each memory is told of the play, including the one of the chair that made it.
  for (CardCounterModel& m : memories_) m.OnPlay(chair, cards, n);
}

// Stores the play without testing it against the rules, so it depends on CheckThrow having put the
// table's reading in the request. It moves the cards out of the hand and makes this the standing
// play; AfterThrow then passes the turn.
int LandlordTable::ApplyThrow(const ThrowRequest& request) {
  const int chair = request.Chair();
  if (!IsValidChair(chair) || chair >= kChairs) return 0;
  LandlordGameData* gd = GetGameData();
  ++gd->chairs[chair].plays;
  gd->table.lastChair = chair;
  const CardTypeRecord play = request.Play();
  gd->table.lastPlay = play;
  const int count = std::clamp(play.cardCount, 0, kReadingCards);
  int order = 0;
  for (int i = 0; i < kReadingCards; ++i) {
    const int32_t card = play.cards[i];
    // Empty places are skipped without using up an order number, so the cards of a play are
    // numbered from 0 without gaps.
    if (card == -1) continue;
    CardRecord* r = FindCardRecord(card);
    if (r == nullptr) continue;
    r->state = kCardOnTable;
    r->owner = chair;
    r->order = order++;
    r->playWord = count;
    TakeValue(chair, card, -1);
  }
  CountBombPlay(request);
  UseThinkTime(chair);
  FeedMemoriesPlay(chair, play.cards, kReadingCards);
  if (chairState_[chair].status & (kChairAutoPlayUnnamed20 | kChairAutoPlay | kChairTrustee))
    ++gd->chairs[chair].autoPlays;
  SetStatus(kStatusPlaying | kStatusCardPlay);
  return 0;
}

// Returns 1 when the player has run out of cards, which ends the hand with the turn still on that
// chair. Otherwise it returns 0 with the turn moved, and kWord5 holds the next chair instead of
// the winner.
int LandlordTable::AfterThrow(PlayResult& result) {
  result.w[PlayResult::kChair] = hand_.currentChair;
  if (ChairCardTotal(hand_.currentChair) == 0) {
    hand_.resultKind = 1;
    result.w[PlayResult::kWord5] = result.w[PlayResult::kChair];
    return 1;
  }
  // Turn order skips chairs without cards; at most one full turn around the table.
  for (int step = 0; step < chairs_; ++step) {
    SetTurn(NextChair(hand_.currentChair), throwWait_);
    MarkChairPlayed(hand_.currentChair);
    if (ChairCardTotal(hand_.currentChair) > 0) break;
  }
  result.w[PlayResult::kWord5] = hand_.currentChair;
  return 0;
}

int LandlordTable::CheckPass(const PassRequest& request) {
  if ((hand_.status & (kStatusPlaying | kStatusCardPlay)) != (kStatusPlaying | kStatusCardPlay))
    return 0;
  const int chair = request.w[PassRequest::kChair];
  if (!IsValidChair(chair) || !IsValidChair(hand_.currentChair) || chair != hand_.currentChair)
    return 0;
  // The chair that leads a round must play.
  if (!gameData_ || gameData_->table.lastChair == -1) return 0;
  return 1;
}

// lastChair and lastPlay are not touched, so the next chair faces the same standing play.
int32_t LandlordTable::OnPass(const PassRequest&) {
  SetStatus(kStatusPlaying | kStatusCardPlay);
  return hand_.status;
}

// Moves the turn on and closes the round when it comes back to the chair of the standing play. If
// chair 0 played and chair 1 passes, chair 2 is next; when chair 2 passes too, chair 0 wins the
// round and leads again.
int LandlordTable::AfterPass(PlayResult& result) {
  TableState& t = *GetTableData();
  for (int step = 0; step < 2 * chairs_; ++step) {
    SetTurn(NextChair(hand_.currentChair), throwWait_);
    MarkChairPlayed(hand_.currentChair);
    // Tested before the card count, so the round closes even if its winner has no cards left;
    // kNext is then not written here.
    if (hand_.currentChair == t.lastChair) {
      result.w[PlayResult::kRoundWinner] = hand_.currentChair;
      // These are cleared together: lastChair at -1 lets CheckThrow accept a free lead and makes
      // CheckPass refuse a pass.
      t.lastChair = -1;
      std::memset(&t.lastPlay, 0, sizeof(t.lastPlay));
      MarkAllPlayed();
      result.w[PlayResult::kWord5] = 1;
      if (ChairCardTotal(hand_.currentChair) > 0) result.w[PlayResult::kNext] = hand_.currentChair;
      return 1;
    }
    if (ChairCardTotal(hand_.currentChair) > 0) {
      result.w[PlayResult::kNext] = hand_.currentChair;
      result.w[PlayResult::kWord5] = 0;
      return 1;
    }
  }
  return 1;
}
