/*
 * Holds the state of a landlord table and writes it into the records that go out. One game-data
 * block, made on first need, keeps the live cards and chair records; wildcard, bid and history
 * fields sit beside it and are merged in when a record is built. BuildHeader fills the words
 * shared by the chair view and the deal record, and each builder then adds what depends on the
 * viewer. Sizes are in bytes, and a short buffer gets the leading part of the record.
 */
#include "table/landlord_table.h"

#include <algorithm>
#include <cstring>

#include "table/table_services.h"

namespace {

// Copies at most `size` bytes of a built record into the caller's buffer.
void CopyOut(int32_t* out, size_t size, const void* built, size_t builtSize) {
  std::memcpy(out, built, std::min(size, builtSize));
}

// Blanks every word of a card record that tells which card it is.
void HideCard(CardRecord& r) {
  // State and owner stay, so a viewer can still count hidden cards by chair. The mark is -1
  // because 0 is a valid card index.
  r.card = -1;
  r.value = -1;
  r.suit = -1;
  r.face = -1;
}

}  // namespace

LandlordTable::LandlordTable(const CardTableSetup& setup)
    : CardGameTable(setup), landlordRules_(*this) {
  turnGraceSeconds_ = 2;
  for (CardCounterModel& m : memories_) m = CardCounterModel{};
  LandlordTable::Reset(1);
}

LandlordTable::~LandlordTable() {
  LandlordTable::Reset(1);
  gameData_.reset();
}

void LandlordTable::InitGameData(LandlordGameData* block) {
  if (block == nullptr) return;
  std::memset(block, 0, sizeof(*block));
  // Chair 0 and card 0 are valid values, so after the zero fill "none" has to be written as -1.
  block->table.lastChair = -1;
  block->table.level = 1;
  for (int32_t& c : block->header.cards) c = -1;
  for (ChairRecord& r : block->chairs) r.throwWait = 25;
}

// The block and the fields of one hand are restored on each call; history_ and totals_ are cleared
// only when full is nonzero. crazyMode_, the shuffle seed and a stored next deck are not touched
// here.
int LandlordTable::Reset(int full) {
  CardGameTable::Reset(full);
  prevRazzSubstitution_ = {};
  razzPlays_ = {-1, -1, -1, -1};
  runningBid_ = 0;
  razzRank_ = 0;
  razzMode_ = 0;
  cardMemorySwitch_ = 0;
  robotAuctionMode_ = 0;
  razzSubstitution_ = {};
  InitGameData(gameData_.get());
  throwWait_ = 25;
  settlementFlags_ = 0;
  if (full) {
    if (gameData_) {
      // InitGameData has just zeroed word0, so this has to come after it.
      for (ChairRecord& r : gameData_->chairs) r.word0 = 25;
    }
    for (auto& h : history_) h.fill(0);
    totals_ = {};
    if (gameData_) gameData_->table.counter511 = 0;
  }
  return 0;
}

void LandlordTable::ResetRound() {
  GameTable::ResetRound();
  for (auto& h : history_) h.fill(0);
  totals_ = {};
  if (gameData_) gameData_->table.counter511 = 0;
  throwWait_ = 25;
}

void LandlordTable::AllocGameData() {
  // An existing block is kept, so a repeated call cannot wipe a hand in progress.
  if (gameData_) return;
  gameData_ = std::make_unique<LandlordGameData>();
  InitGameData(gameData_.get());
}

LandlordGameData* LandlordTable::GetGameData() {
  AllocGameData();
  return gameData_.get();
}

TableState* LandlordTable::GetTableData() {
  return &GetGameData()->table;
}

ChairRecord* LandlordTable::GetChairRecord(int chair) {
  if (chair < 0 || chair >= kChairs) return nullptr;
  return &GetGameData()->chairs[chair];
}

int32_t LandlordTable::GetLevel() const {
  // Without a block the level is the one a fresh block holds, so rules-only objects stay cheap.
  return gameData_ ? gameData_->table.level : 1;
}

void LandlordTable::SetLevel(int32_t level) {
  // Unlike GetLevel, this makes the block when there is none, since the level is stored only
  // there.
  GetTableData()->level = level;
}

void LandlordTable::MarkPlaying() {
  // While the auction bit is set, BuildChairView holds back the bottom cards.
  AddStatus(kStatusPlaying | kStatusAuction);
}

void LandlordTable::BuildHeader(int32_t* out, size_t size) {
  if (out == nullptr) return;
  GameHeader h;
  const size_t n = std::min(size, sizeof(h));
  // The caller's bytes are loaded first, so words not set below, such as cards, bottom and
  // turnSeconds, go back unchanged. Both builders in this class pass a zeroed header.
  std::memcpy(&h, out, n);
  std::memcpy(h.gameId, gameId_, sizeof(h.gameId));
  h.handNumber = round_.handNumber;
  h.baseDeposit = round_.baseDeposit;
  h.baseScore = round_.baseScore;
  h.allDepositGame = AllSeatedOptions(kChairOptDeposit);
  h.all4000 = AllSeatedOptions(kChairOptAgreeUnnamed4000);
  h.banker = round_.banker;
  h.currentChair = CurrentChair();
  h.status = hand_.status;
  h.throwWait = throwWait_;
  h.const90 = 90;
  h.const3 = 3;
  h.bid = runningBid_;
  // Bit 4 tells rank 0 with the mode on from the mode being off: rank 7 gives 0x17, mode off gives
  // 0.
  h.razzWord = razzMode_ ? (0x10 | (razzRank_ & 0xF)) : 0;
  h.crazyMode = crazyMode_;
  std::memcpy(out, &h, n);
}

// Four wildcards can stand in one play (a run with all four), so the fourth value is packed
// too; it goes to bits 16-19, where the client reads it.
int32_t LandlordTable::PackRazz(const std::array<int32_t, 4>& s) const {
  // {1, 2, 3, 4} packs to 0x40321; bits 12-15 stay empty.
  return (s[0] & 0xF) | ((s[1] & 0xF) << 4) | ((s[2] & 0xF) << 8) | ((s[3] & 0xF) << 16);
}

void LandlordTable::BuildChairView(int32_t* out, size_t size, int chair, int lookerOn) {
  if (out == nullptr) return;
  std::memset(out, 0, size);
  LandlordGameData* own = GetGameData();
  // The view is a separate copy because HideCard below would otherwise erase the live cards that
  // FindCardRecord searches for.
  auto view = std::make_unique<LandlordGameData>();
  std::memset(view.get(), 0, sizeof(*view));
  BuildHeader(reinterpret_cast<int32_t*>(view.get()), sizeof(GameHeader));
  GameHeader& h = view->header;
  h.cardsPerHand = 0;
  std::fill(std::begin(h.cards), std::end(h.cards), 0);
  if (hand_.currentChair != -1 && hand_.timeoutStartTick != 0) {
    // Whole seconds of the running turn, capped at five below the limit: with throwWait_ at 25, a
    // turn 23 seconds old is sent as 20.
    const int64_t seconds = tablesvc::TickDiff(tablesvc::TickCount(), hand_.turnTick) / 1000;
    h.turnSeconds = static_cast<int32_t>(std::min<int64_t>(seconds, std::max(0, throwWait_ - 5)));
  }
  view->table = own->table;
  for (int c = 0; c < kChairs; ++c) {
    own->chairs[c].cardsLeft = ChairCardTotal(c);
    view->chairs[c] = own->chairs[c];
  }
  // The bottom cards are shown once the auction is over and they have been dealt.
  const bool bottomDealt = own->table.dealPosition >= 54;
  if ((hand_.status & kStatusAuction) == 0 && bottomDealt) {
    for (int i = 0; i < 3; ++i) h.bottom[i] = bottom_[i];
  }
  // A looker-on is not the player even with a valid chair number, so it gets no viewValue and no
  // hand by ownership.
  const bool player = lookerOn == 0 && chair >= 0 && chair < kChairs;
  if (player) view->chairs[chair].viewValue = hand_.chairViewValue[chair];
  bool showCards = false;
  for (int c = 0; c < kChairs; ++c)
    showCards = showCards || (chairState_[c].modeFlags & kFlagShowCards);
  for (CardRecord& r : view->table.cards) {
    if (r.state == kCardInHand) {
      const bool ownCard = player && r.owner == chair;
      // One chair with kFlagShowCards opens all the hands, but only to lookers-on; a seated player
      // still sees just its own.
      const bool visible = ownCard || (showCards && lookerOn != 0);
      r.playWord = ChairCardTotal(r.owner);
      if (!visible) HideCard(r);
    } else if (r.state == kCardNotDealt) {
      // An undealt card (the bottom cards during the auction) is never shown.
      HideCard(r);
    }
  }
  for (int c = 0; c < kMaxChairs; ++c) view->table.chairStatus[c] = chairState_[c].status;
  view->table.counter511 = own->table.counter511;
  // Slots 0 and 2 of razzPlays_ are the chair and type of the play before the latest one, as
  // CheckThrow shifts them.
  if (razzMode_) {
    view->table.razzPacked = PackRazz(razzSubstitution_);
    view->table.prevRazzPacked = PackRazz(prevRazzSubstitution_);
    view->table.prevRazzChair = razzPlays_[0];
    view->table.prevRazzType = razzPlays_[2];
  }
  for (int c = 0; c < kMaxChairs; ++c) {
    std::copy(history_[c].begin(), history_[c].end(), view->table.history[c]);
  }
  std::copy(totals_.begin(), totals_.end(), view->table.totals);
  CopyOut(out, size, view.get(), sizeof(*view));
}

void LandlordTable::BuildDealData(int32_t* out, size_t size, int chair, int lookerOn) {
  if (out == nullptr) return;
  std::memset(out, 0, size);
  GameHeader h;
  std::memset(&h, 0, sizeof(h));
  BuildHeader(reinterpret_cast<int32_t*>(&h), sizeof(h));
  h.cardsPerHand = 17;
  h.crazyMode = crazyMode_;
  // Other viewers get the same header with its card list left at zero.
  if (lookerOn == 0 && chair >= 0 && chair < kChairs) {
    GetHandCards(chair, h.cards, 20);
  }
  CopyOut(out, size, &h, sizeof(h));
}

int LandlordTable::BuildTableInfo(int32_t* out, size_t size) {
  const int kick = GameTable::BuildTableInfo(out, size);
  if (out == nullptr) return kick;
  // History goes in from word 22, eight chairs of 30 words, so the totals start at word 22 + 240 =
  // 262.
  int32_t tail[kMaxChairs * kHistoryHands + kMaxChairs];
  for (int c = 0; c < kMaxChairs; ++c) {
    std::copy(history_[c].begin(), history_[c].end(), tail + c * kHistoryHands);
  }
  std::copy(totals_.begin(), totals_.end(), tail + kMaxChairs * kHistoryHands);
  const size_t offset = 22 * 4;
  if (size > offset) std::memcpy(out + 22, tail, std::min(size - offset, sizeof(tail)));
  return kick;
}

void LandlordTable::BuildHandResult(HandResult& out, int reason, int winner) {
  out.Clear();
  // 20 slots hold 17 dealt cards plus the three bottom cards; chair 2 starts at word 108 + 40 =
  // 148.
  for (int c = 0; c < kChairs; ++c) {
    out[hr::kHandCounts + c] = GetHandCards(c, out.at(hr::kHands + 20 * c), 20);
  }
  for (int i = 0; i < 3; ++i) out[hr::kBottom + i] = bottom_[i];
  std::copy(copiedArea_.begin(), copiedArea_.end(), out.at(hr::kCopiedArea));
  out[hr::kCrazyMode] = crazyMode_;
  BuildGameResult(out, reason, winner);
  // Read last, so the word holds the flags as they stand once BuildGameResult has returned.
  out[hr::kSettleFlags] = settlementFlags_;
}
