#include "table/game_table.h"

#include <algorithm>
#include <cstring>

#include "table/table_services.h"

namespace {
uint32_t Now() {
  return tablesvc::TickCount();
}
}  // namespace

GameTable::GameTable(int32_t roomId, int32_t tableNumber, int32_t levelKind, int32_t chairs,
                     int32_t options, int32_t extra)
    : roomId_(roomId),
      tableNumber_(tableNumber),
      levelKind_(levelKind),
      chairs_(std::clamp(chairs, 1, kMaxChairs)),
      options_(options),
      creationWord_(extra) {
  savedChair_ = -1;
  ownerId_ = 0;
  ownerChanged_ = 0;
  OnFirstCreation();
  GameTable::Reset(1);
  GameTable::ClearRoomInfo();
  snapshots_ = {};
}

GameTable::~GameTable() {
  GameTable::Reset(1);
  // Lookers-on maps hold no ownership; the users map owns every object.
}

void GameTable::Init(const int32_t roomInfo[kRoomInfoWords]) {
  std::memcpy(roomInfo_, roomInfo, sizeof(roomInfo_));
  handNumber_ = roomInfo_[30];
  statusTick_ = Now();
  turnTick_ = Now();
  SetStatus(kStatusWaiting);
}

void GameTable::ClearRoomInfo() {
  std::memset(roomInfo_, 0, sizeof(roomInfo_));
}

int GameTable::HasRoomInfo() const {
  return roomInfo_[1] != 0;
}

int GameTable::Reset(int full) {
  const uint32_t now = Now();
  if (full) {
    users_.clear();  // destroys every user object
    for (auto& m : chairLookers_) m.clear();
    seats_ = {};
    chairOptions_ = {};
    chairModeFlags_ = {};
    ownerId_ = 0;
    ownerChanged_ = 0;
    agreement_ = {};
    baseScore_ = 0;
    baseDeposit_ = 0;
    params_ = GameParams{};
    firstHandFlag_ = 0;
    handNumber_ = 0;
    banker_ = 0;
    groupIds_.fill(-1);
    handRecordWord1_ = 0;
    requestTicks_ = {};
    resetTick_ = now;
    sittingOutCounter_ = {};
    std::fill(robotAttributes_.begin(), robotAttributes_.end(), 0);
    std::fill(nameBuffer_.begin(), nameBuffer_.end(), 0);
  }
  std::memset(gameId_, 0, sizeof(gameId_));
  status_ = 0;
  statusTick_ = now;
  currentChair_ = -1;
  turnTick_ = 0;
  timeoutStartTick_ = 0;
  gameStartTick_ = 0;
  turnTimeoutMs_ = 0;
  turnTimeMs_ = {};
  standingAgreement_ = {};
  eventCounter_ = {};
  chairStatus_ = {};
  chairViewValue_ = {};
  agreementMatrix_ = {};
  chairTurnStart_ = {};
  resultKind_ = 0;
  saved_.reset();
  savedChair_ = -1;
  StopCountdown();
  rowFlag_ = 0;
  snapshots_ = {};
  robotDeposits_ = {};
  {
    std::lock_guard<std::mutex> lock(crossThreadLock_);
    lockedState_ = 0;
  }
  gameStartTime_ = 0;
  return 0;
}

void GameTable::ClearChair(int chair) {
  if (chair < 0 || chair >= kMaxChairs) return;
  seats_[chair] = nullptr;
  chairLookers_[chair].clear();
  chairOptions_[chair] = 0;
  chairModeFlags_[chair] = 0;
  groupIds_[chair] = -1;
  requestTicks_[chair] = 0;
  turnTimeMs_[chair] = 0;
  standingAgreement_[chair] = 0;
  chairTurnStart_[chair] = 0;
  eventCounter_[chair] = 0;
  chairStatus_[chair] = 0;
  sittingOutCounter_[chair] = 0;
}

void GameTable::ResetRound() {
  const uint32_t now = Now();
  agreement_ = {};
  baseScore_ = 0;
  baseDeposit_ = 0;
  params_ = GameParams{};
  firstHandFlag_ = 0;
  handNumber_ = 0;
  banker_ = 0;
  handRecordWord1_ = 0;
  status_ = 0;
  statusTick_ = now;
  currentChair_ = -1;
  turnTick_ = 0;
  timeoutStartTick_ = 0;
  gameStartTick_ = 0;
  turnTimeoutMs_ = 0;
  resultKind_ = 0;
  saved_.reset();
  savedChair_ = -1;
  resetTick_ = now;
  rowFlag_ = 0;
  turnTimeMs_ = {};
  standingAgreement_ = {};
  eventCounter_ = {};
  chairViewValue_ = {};
  agreementMatrix_ = {};
  chairTurnStart_ = {};
  snapshots_ = {};
  std::fill(robotAttributes_.begin(), robotAttributes_.end(), 0);
  std::fill(nameBuffer_.begin(), nameBuffer_.end(), 0);
  std::lock_guard<std::mutex> lock(crossThreadLock_);
  lockedState_ = 0;
}

// --- users

int GameTable::AddUser(std::unique_ptr<TableUser> user) {
  if (!user) return -1;
  // An id already at the table is refused: replacing it would destroy an object that a seat
  // or a lookers-on map still points to.
  if (users_.count(user->userId) != 0) return -1;
  const int chair = user->chair;
  if (!IsValidChair(chair)) return -1;
  if (user->lookerOn) {
    TableUser* raw = user.get();
    users_[user->userId] = std::move(user);
    chairLookers_[chair][raw->userId] = raw;
    return UserCount();
  }
  // Fullness counts seated players only, so lookers-on never keep a player from a free seat.
  int seated = 0;
  for (int c = 0; c < chairs_; ++c) seated += seats_[c] != nullptr;
  if (seated >= chairs_ || seats_[chair] != nullptr) return -1;
  seats_[chair] = user.get();
  chairStatus_[chair] &= ~kChairReady;
  users_[user->userId] = std::move(user);
  return UserCount();
}

void GameTable::PassOwnership(const TableUser& leaving) {
  if (users_.empty()) {
    ownerId_ = 0;
    return;
  }
  if (leaving.teamFlag == 0) {
    if (leaving.userId == ownerId_) {
      ownerId_ = users_.begin()->second->userId;
      ownerChanged_ = 1;
    }
    return;
  }
  if (leaving.teamLeaderId != leaving.userId) return;
  int32_t newLeader = 0;
  for (int c = 0; c < chairs_; ++c) {
    TableUser* u = seats_[c];
    if (u == nullptr || u == &leaving || u->teamLeaderId != leaving.userId) continue;
    if (newLeader == 0) {
      newLeader = u->userId;
      ownerId_ = newLeader;
      ownerChanged_ = 1;
    }
    u->teamLeaderId = newLeader;
  }
}

int GameTable::RemoveUser(int32_t userId, int destroy, std::unique_ptr<TableUser>* taken) {
  auto it = users_.find(userId);
  if (it == users_.end()) return -1;
  std::unique_ptr<TableUser> user = std::move(it->second);
  users_.erase(it);
  const int chair = user->chair;
  for (auto& m : chairLookers_) m.erase(userId);
  if (user->lookerOn) {
    // A looker-on leaves its chair's player and state alone.
    if (!destroy && taken != nullptr) *taken = std::move(user);
    return chair;
  }
  if (chair >= 0 && chair < kMaxChairs && seats_[chair] == user.get()) seats_[chair] = nullptr;
  if (destroy) PassOwnership(*user);
  // Without `destroy` the object goes back to the caller (or is freed when nobody takes it).
  if (!destroy && taken != nullptr) *taken = std::move(user);
  user.reset();
  ClearChair(chair);
  return chair;
}

void GameTable::RemoveFromChair(int32_t userId, int chair) {
  users_.erase(userId);
  if (chair >= 0 && chair < kMaxChairs) {
    chairLookers_[chair].erase(userId);
    if (seats_[chair] != nullptr && seats_[chair]->userId == userId) seats_[chair] = nullptr;
  }
}

void GameTable::RemoveLooker(int32_t userId, int destroy) {
  // A looker-on leaves only the lookers-on maps; the chair it watched keeps its player.
  for (auto& m : chairLookers_) m.erase(userId);
  if (destroy) {
    auto it = users_.find(userId);
    if (it != users_.end() && it->second->lookerOn) users_.erase(it);
  }
}

int GameTable::IsPlayer(int32_t userId) const {
  auto it = users_.find(userId);
  return it != users_.end() && it->second->lookerOn == 0;
}

int GameTable::IsLooker(int32_t userId) const {
  auto it = users_.find(userId);
  return it != users_.end() && it->second->lookerOn != 0;
}

int GameTable::IsFull() const {
  int seated = 0;
  for (int c = 0; c < chairs_; ++c) seated += seats_[c] != nullptr;
  return seated == chairs_;
}

int GameTable::IsEmpty() const {
  return users_.empty();
}

int GameTable::IsFullAndOpen() const {
  return IsFull() && roomInfo_[1] != 0;
}

int GameTable::IsValidChair(int chair) const {
  return chair >= 0 && chair < chairs_;
}

int GameTable::IsUserAtChair(int32_t userId, int chair) const {
  return IsValidChair(chair) && seats_[chair] != nullptr && seats_[chair]->userId == userId;
}

int GameTable::UserCount() const {
  return static_cast<int>(users_.size());
}

TableUser* GameTable::FindPlayer(int32_t userId) const {
  auto it = users_.find(userId);
  return it != users_.end() && it->second->lookerOn == 0 ? it->second.get() : nullptr;
}

TableUser* GameTable::FindLooker(int32_t userId) const {
  auto it = users_.find(userId);
  return it != users_.end() && it->second->lookerOn != 0 ? it->second.get() : nullptr;
}

// --- starting a hand

int GameTable::ChooseBanker() {
  banker_ = RandomChair();
  return banker_;
}

int GameTable::AllSeatedOptions(int32_t bit) const {
  for (int c = 0; c < chairs_; ++c) {
    if (seats_[c] != nullptr && (chairOptions_[c] & bit) != bit) return 0;
  }
  return 1;
}

int GameTable::StartGame(int* outChair, const StartGameArgs& a) {
  int dummy = -1;
  int& out = outChair != nullptr ? *outChair : dummy;
  // 1. seating
  const bool partial = AnyChairPartialTable() && !AnyChairFullTableOnly();
  if (!partial) {
    for (int c = 0; c < chairs_; ++c) {
      if (seats_[c] == nullptr) {
        out = c;
        return kStartSeatMissing;
      }
    }
  } else {
    int ready = 0;
    for (int c = 0; c < chairs_; ++c) {
      if (seats_[c] != nullptr && (chairStatus_[c] & kChairReady) != 0) ++ready;
    }
    if (ready < a.minimumReadyPlayers) return kStartSeatMissing;
  }
  // 2. agreements over the seated chairs (all chairs when all are seated)
  agreement_[0] = AllSeatedOptions(kChairOptAgreeUnnamed2);
  agreement_[1] = AllSeatedOptions(kChairOptDeposit);
  agreement_[2] = AllSeatedOptions(kChairOptAgreeUnnamed4000);
  // 3. parameters
  params_.depositMultiplier = a.depositMultiplier;
  params_.minimumDeposit = a.minimumDeposit;
  params_.feeRate = a.feeRate;
  params_.lossLimit = a.lossLimit;
  params_.lossPercentage = a.lossPercentage;
  params_.bigWinThreshold = a.bigWinThreshold;
  params_.feeMode = a.feeMode;
  params_.fixedFee = a.fixedFee;
  params_.depositCap = a.depositCap;
  params_.timeLimit = a.timeLimit;
  params_.minimumScore = a.minimumScore;
  params_.maximumScore = a.maximumScore;
  params_.percentageFee = a.percentageFee;
  params_.percentageThreshold = a.percentageThreshold;
  StopCountdown();
  MarkSittingOut();
  // 4. deposits
  if (IsDepositGame() && (options_ & kOptSkipDepositChecks) == 0) {
    baseDeposit_ = BaseDeposit(a.depositMultiplier);
    for (int c = 0; c < chairs_; ++c) {
      TableUser* u = seats_[c];
      if (u != nullptr && !u->sittingOut && u->deposit < a.minimumDeposit) {
        out = c;
        return kStartDepositLow;
      }
    }
  }
  // 5. scores
  for (int c = 0; c < chairs_; ++c) {
    TableUser* u = seats_[c];
    if (u == nullptr || u->sittingOut) continue;
    if (u->score < a.minimumScore) {
      out = c;
      return kStartScoreLow;
    }
    if (u->score > a.maximumScore) {
      out = c;
      return kStartScoreHigh;
    }
  }
  // 6. hands per user
  for (int c = 0; c < chairs_; ++c) {
    TableUser* u = seats_[c];
    if (u == nullptr) continue;
    if (u->handsCounter < INT32_MAX) ++u->handsCounter;
    if (!u->sittingOut && u->handsCounter > a.maximumHandsPerUser) {
      out = c;
      return kStartTooManyHandsForUser;
    }
  }
  // 7. the hand
  if (handNumber_ >= a.maximumHands) return kStartTooManyHands;
  ++handNumber_;
  gameStartTick_ = Now();
  baseScore_ = BaseScore(a.baseScoreRequest);
  gameStartTime_ = tablesvc::CurrentTime();
  SnapshotChairs(0);
  StartHook();
  PrepareStartHook();
  PrepareStartHook2();
  ChooseBankerOrDeal();
  StartHook();
  MarkPlaying();
  StartAuction();
  AssignGroupsBySeat();
  UpdateFirstHandFlag();
  tablesvc::FillRandomIdIfEmpty(gameId_);
  return kStartOk;
}

int GameTable::PrepareHand(const int32_t* record, int32_t extra) {
  banker_ = RandomChairFor(record != nullptr ? record[0] : 0, extra);
  handRecordWord1_ = record != nullptr ? record[1] : 0;
  Reset(0);
  return 1;
}

// --- records

int GameTable::BuildTableInfo(int32_t* out, size_t size) {
  const int kick = KickTime();
  if (out == nullptr) return kick;
  std::memset(out, 0, size);
  int32_t words[15] = {roomId_, tableNumber_, chairs_, baseScore_, baseDeposit_};
  for (int c = 0; c < kMaxChairs; ++c) words[5 + c] = chairStatus_[c];
  words[13] = handNumber_;
  words[14] = kick;
  const size_t n = std::min(size / 4, std::size(words));
  std::memcpy(out, words, n * 4);
  return kick;
}

void GameTable::BuildChairView(int32_t* out, size_t size, int, int) {
  if (out != nullptr) std::memset(out, 0, size);
}

void GameTable::BuildDealData(int32_t* out, size_t size, int, int) {
  if (out != nullptr) std::memset(out, 0, size);
}

// --- groups and turns

int GameTable::IsIdle() const {
  return (status_ & kStatusPlaying) == 0;
}

int GameTable::GroupCount() const {
  bool seen[kMaxChairs] = {};
  int n = 0;
  for (int c = 0; c < chairs_; ++c) {
    const int g = groupIds_[c];
    if (g >= 0 && g < kMaxChairs && !seen[g]) {
      seen[g] = true;
      ++n;
    }
  }
  return n;
}

int GameTable::GroupSize(int group) const {
  int n = 0;
  for (int c = 0; c < chairs_; ++c) n += groupIds_[c] == group;
  return n;
}

int GameTable::CountOutsideGroup(int group) const {
  int n = 0;
  for (int c = 0; c < chairs_; ++c) n += groupIds_[c] >= 0 && groupIds_[c] != group;
  return n;
}

int GameTable::NextChairInGroup(int chair, int group) const {
  if (!IsValidChair(chair)) return -1;
  for (int c = NextChair(chair); c != chair; c = NextChair(c)) {
    if (groupIds_[c] == group) return c;
  }
  return -1;
}

int GameTable::NextChairOutsideGroup(int chair, int group) const {
  if (!IsValidChair(chair)) return -1;
  for (int c = NextChair(chair); c != chair; c = NextChair(c)) {
    if (groupIds_[c] != group) return c;
  }
  return -1;
}

void GameTable::AssignGroupsBySeat() {
  for (int c = 0; c < chairs_; ++c) groupIds_[c] = c;
}

int GameTable::UpdateFirstHandFlag() {
  if (handNumber_ == 1) firstHandFlag_ = 1;
  return firstHandFlag_;
}

int GameTable::SetTurn(int chair, int wait) {
  const uint32_t now = Now();
  if (currentChair_ >= 0 && currentChair_ < kMaxChairs && timeoutStartTick_ != 0) {
    turnTimeMs_[currentChair_] += static_cast<int32_t>(tablesvc::TickDiff(now, timeoutStartTick_));
  }
  currentChair_ = chair;
  turnTick_ = now;
  timeoutStartTick_ = now;
  if (chair >= 0 && chair < kMaxChairs) chairTurnStart_[chair] = now;
  const int64_t ms = (static_cast<int64_t>(wait) + turnGraceSeconds_) * 1000;
  turnTimeoutMs_ = static_cast<uint32_t>(std::clamp<int64_t>(ms, 0, UINT32_MAX));
  return chair;
}

void GameTable::SetCurrentChair(int chair) {
  if (chair == currentChair_) return;
  const uint32_t now = Now();
  if (currentChair_ >= 0 && currentChair_ < kMaxChairs && timeoutStartTick_ != 0) {
    turnTimeMs_[currentChair_] += static_cast<int32_t>(tablesvc::TickDiff(now, timeoutStartTick_));
  }
  currentChair_ = chair;
  turnTick_ = now;
  timeoutStartTick_ = now;
}

void GameTable::RestartTurnClock() {
  turnTick_ = Now();
}

int GameTable::NextChair(int chair) const {
  return ((chair % chairs_) + chairs_ * 2 - 1) % chairs_;
}

int GameTable::FollowingChair(int chair) const {
  return ((chair % chairs_) + chairs_ + 1) % chairs_;
}

int GameTable::StartAuction() {
  SetCurrentChair(banker_);
  return currentChair_;
}

int GameTable::RandomChair() {
  return tablesvc::RandomBelow(chairs_);
}

int GameTable::RandomChairFor(int32_t, int32_t) {
  return tablesvc::RandomBelow(chairs_);
}

// --- status

void GameTable::AddStatus(int32_t bits) {
  statusTick_ = Now();
  status_ |= bits;
  if (bits & kStatusPlaying) status_ &= ~kStatusWaiting;
}

void GameTable::RemoveStatus(int32_t bits) {
  statusTick_ = Now();
  status_ &= ~bits;
}

void GameTable::SetStatus(int32_t value) {
  statusTick_ = Now();
  status_ = value;
}

void GameTable::MarkPlaying() {
  AddStatus(kStatusPlaying);
}

int32_t GameTable::TouchStatus() {
  AddStatus(0);
  return status_;
}

// --- queries

int GameTable::IsPlaying() const {
  return (status_ & kStatusPlaying) != 0;
}

int GameTable::InRequestWindow(int chair, int seconds) const {
  if (IsPlaying() || handNumber_ != 0 || agreement_[5] == 0) return 0;
  if (chair < 0 || chair >= kMaxChairs || requestTicks_[chair] == 0) return 0;
  return tablesvc::TickDiff(Now(), requestTicks_[chair]) <
         static_cast<uint32_t>(std::max(seconds, 0)) * 1000u;
}

int GameTable::TurnHolderIfExpired(int chair, int seconds) const {
  if (chair == currentChair_) return chair;
  if (tablesvc::TickDiff(Now(), timeoutStartTick_) < static_cast<uint32_t>(std::max(seconds, 0)) * 1000u) {
    return chair;
  }
  return currentChair_;
}

int32_t GameTable::ShareAmount(int a, int b, int32_t amount) const {
  if (a == b) return 0;
  if (!ChairOk(b)) return 0;
  const int group = groupIds_[b];
  int n = 0;
  for (int c = 0; c < chairs_; ++c) n += groupIds_[c] != group;
  // With every chair in b's group there is nobody to share with: nothing is due.
  if (n == 0) return 0;
  int32_t share = amount / n;
  const int first = NextChairOutsideGroup(b, group);
  if (a == first) share += amount % n;
  return share;
}

int GameTable::AllOthersAgree(int chair) const {
  if (!ChairOk(chair)) return 0;
  for (int c = 0; c < chairs_; ++c) {
    if (c == chair) continue;
    TableUser* u = seats_[c];
    if (u == nullptr || u->sittingOut) continue;
    if (standingAgreement_[c] == 0 && agreementMatrix_[chair][c] == 0) return 0;
  }
  return 1;
}

int GameTable::BuildChairList(int32_t* out, size_t size, const NamesMap& names) const {
  for (int c = 0; c < chairs_; ++c) {
    if ((chairStatus_[c] & kChairConfirmed) == 0 || seats_[c] == nullptr) return 0;
  }
  if (out == nullptr || size < static_cast<size_t>(5 + 13 * chairs_) * 4) return 0;
  std::memset(out, 0, size);
  out[0] = chairs_;
  for (int c = 0; c < chairs_; ++c) {
    int32_t* e = out + 5 + 13 * c;
    const TableUser* u = seats_[c];
    e[0] = u->userId;
    e[1] = c;
    e[2] = u->score;
    e[3] = u->deposit;
    e[4] = u->level;
    LookupLevelName(names, u->level, reinterpret_cast<char*>(e + 5));
  }
  return 1;
}

int GameTable::AllChairsOption100000() const {
  if (options_ & kOptAllChairsUnnamed100000) return 1;
  for (int c = 0; c < chairs_; ++c) {
    if ((chairOptions_[c] & kChairOptUnnamed100000) == 0) return 0;
  }
  return 1;
}

int GameTable::NotAllDepositGame() const {
  for (int c = 0; c < chairs_; ++c) {
    if ((chairOptions_[c] & kChairOptDeposit) == 0) return 1;
  }
  return 0;
}

int GameTable::AnyChairOption(int32_t bit) const {
  for (int c = 0; c < chairs_; ++c) {
    if (chairOptions_[c] & bit) return 1;
  }
  return 0;
}

int GameTable::AnyChairFlag(int32_t bit) const {
  for (int c = 0; c < chairs_; ++c) {
    if (chairModeFlags_[c] & bit) return 1;
  }
  return 0;
}

int GameTable::IdleTooLong() const {
  return roomInfo_[34] != 0 && tablesvc::TickDiff(Now(), statusTick_) > 60000u;
}

int GameTable::TurnTimedOut() const {
  return tablesvc::TickDiff(Now(), timeoutStartTick_) >= turnTimeoutMs_;
}

int GameTable::TableStalled() const {
  const uint32_t now = Now();
  if (IsPlaying()) {
    const uint64_t limit = 2ull * turnTimeoutMs_ + 10000u;
    return tablesvc::TickDiff(now, timeoutStartTick_) >= limit;
  }
  return tablesvc::TickDiff(now, statusTick_) > 120000u;
}

int GameTable::IsAutoPlay(int chair) const {
  return ChairOk(chair) && (chairStatus_[chair] & (kChairAutoPlayUnnamed20 | kChairAutoPlay)) != 0;
}

int GameTable::IsTrustee(int chair) const {
  return ChairOk(chair) && (chairStatus_[chair] & kChairTrustee) != 0;
}

int GameTable::ChairTimedOut(int chair) const {
  if (!ChairOk(chair)) return 0;
  if (chairStatus_[chair] & kChairAutoPlay) return 1;
  return tablesvc::TickDiff(Now(), chairTurnStart_[chair]) > turnTimeoutMs_;
}

int GameTable::CountChairEvent(int chair) {
  if (!ChairOk(chair)) return 0;
  return ++eventCounter_[chair];
}

int32_t GameTable::GetUserSeedWord2(int32_t userId) const {
  auto it = users_.find(userId);
  return it != users_.end() ? it->second->seedWord2 : 0;
}

int GameTable::WithinSecondsOfStart(int seconds) const {
  if (seconds == 0) return 0;
  return tablesvc::TickDiff(Now(), gameStartTick_) <
         static_cast<uint32_t>(std::max(seconds, 0)) * 1000u;
}

void GameTable::MarkChairReady(int chair) {
  if (IsValidChair(chair)) chairStatus_[chair] |= kChairReady;
}

int GameTable::CountdownActive() const {
  return !IsPlaying() && CountdownAllowed() && countdownStart_ != 0;
}

int GameTable::StartCountdown(int on, int seconds) {
  if (!CountdownAllowed()) return 0;
  if (!on) {
    StopCountdown();
    return 1;
  }
  if (CountdownActive() || seconds < 1) return 0;
  countdownSeconds_ = seconds;
  countdownStart_ = Now();
  return 1;
}

int GameTable::CountUsersWithId() const {
  int n = 0;
  for (int c = 0; c < chairs_; ++c) n += seats_[c] != nullptr && seats_[c]->userId > 0;
  return n;
}

int GameTable::CountdownRemaining(uint32_t now) const {
  if (!CountdownActive()) return 0;
  const int elapsed =
      std::max<int>(1, static_cast<int>(tablesvc::TickDiff(now, countdownStart_) / 1000));
  const int left = countdownSeconds_ - elapsed;
  return left > 0 ? left : 2;
}

void GameTable::StopCountdown() {
  countdownStart_ = 0;
  countdownSeconds_ = 0;
}

int GameTable::MarkSittingOut() {
  const bool partial = AnyChairPartialTable() && !AnyChairFullTableOnly();
  for (int c = 0; c < chairs_; ++c) {
    TableUser* u = seats_[c];
    if (u == nullptr) continue;
    u->sittingOut = 0;
    if (!partial) continue;
    if ((chairStatus_[c] & kChairReady) == 0) {
      u->sittingOut = 1;
      ++sittingOutCounter_[c];
    } else {
      sittingOutCounter_[c] = 0;
    }
  }
  return AnyChairFullTableOnly();
}

void GameTable::SnapshotChairs(int all) {
  if (!AnyChairPartialTable()) return;
  snapshots_ = {};
  for (int c = 0; c < chairs_; ++c) {
    const TableUser* u = seats_[c];
    if (u == nullptr || (u->sittingOut && !all)) continue;
    SeatSnapshot& s = snapshots_[c];
    s.userId = u->userId;
    s.kind = u->kind;
    s.chair = u->chair;
    s.lookerOn = u->lookerOn;
    s.sittingOut = u->sittingOut;
    s.score = u->score;
    s.deposit = u->deposit;
    s.level = u->level;
    s.minutesPlayed = u->minutesPlayed;
    s.handsCounter = u->handsCounter;
  }
}

void GameTable::SnapshotChair(int all, int chair) {
  if (!AnyChairPartialTable() || !ChairOk(chair)) return;
  const TableUser* u = seats_[chair];
  if (u == nullptr || (u->sittingOut && !all)) return;
  snapshots_[chair].score = u->score;
  snapshots_[chair].deposit = u->deposit;
}

int GameTable::EndHand(HandResult& result, int reason, int winner, int cancelled,
                       const NamesMap& levelNames) {
  BuildGameResult(result, reason, winner);
  if (cancelled == 0) {
    ApplyResult(result, reason);
  } else {
    CancelResult(result, reason);
  }
  LevelNames(result, reason, levelNames);
  NextBaseValues(result, reason, winner);
  return 1;
}

void GameTable::SaveHandRecord(const HandResult& record, int chair, int32_t word) {
  saved_ = std::make_unique<HandResult>(record);
  savedChair_ = chair;
  savedWord_ = word;
}

int GameTable::ApplySavedResult(const int32_t* rows, size_t words, int32_t, const NamesMap& names) {
  if (!saved_) return 0;
  if (rows == nullptr || words < 1 || rows[0] != chairs_) return 1;
  HandResult& r = *saved_;
  for (int c = 0; c < chairs_; ++c) {
    const size_t base = 9 + static_cast<size_t>(rr::kWords) * c;
    if (base + rr::kWords > words) break;  // a short record settles only the rows it holds
    const int32_t* row = rows + base;
    r[hr::kScoresBefore + c] = row[rr::kScoreBefore];
    r[hr::kDepositsBefore + c] = row[rr::kDepositBefore];
    r[hr::kScoreChanges + c] = row[rr::kScoreChange];
    r[hr::kDepositChanges + c] = row[rr::kDepositChange];
    r[hr::kLevels + c] = row[rr::kLevel];
    r[hr::kFees + c] = row[rr::kFee];
  }
  ApplyResult(r, 0);
  ResultFlagHook1(r, 0);
  ResultFlagHook2(r, 0);
  NextBaseValues(r, 0, savedChair_);
  LevelsAfter(r.at(hr::kScoresBefore), r.at(hr::kScoreChanges), r.at(hr::kLevels));
  LevelNames(r, 0, names);
  return 1;
}

// --- accessors

TableUser* GameTable::SeatUser(int chair) const {
  return ChairOk(chair) ? seats_[chair] : nullptr;
}
int32_t GameTable::ChairOptions(int chair) const {
  return ChairOk(chair) ? chairOptions_[chair] : 0;
}
void GameTable::SetChairOptions(int chair, int32_t options) {
  if (ChairOk(chair)) chairOptions_[chair] = options;
}
int32_t GameTable::ChairModeFlags(int chair) const {
  return ChairOk(chair) ? chairModeFlags_[chair] : 0;
}
void GameTable::SetChairModeFlags(int chair, int32_t flags) {
  if (ChairOk(chair)) chairModeFlags_[chair] = flags;
}
int32_t GameTable::ChairStatusFlags(int chair) const {
  return ChairOk(chair) ? chairStatus_[chair] : 0;
}
void GameTable::SetChairStatusFlags(int chair, int32_t flags) {
  if (ChairOk(chair)) chairStatus_[chair] = flags;
}
int32_t GameTable::GroupId(int chair) const {
  return ChairOk(chair) ? groupIds_[chair] : -1;
}
int32_t GameTable::AccumulatedTurnMs(int chair) const {
  return ChairOk(chair) ? turnTimeMs_[chair] : 0;
}
int32_t GameTable::ChairViewValue(int chair) const {
  return ChairOk(chair) ? chairViewValue_[chair] : 0;
}
void GameTable::SetChairViewValue(int chair, int32_t v) {
  if (ChairOk(chair)) chairViewValue_[chair] = v;
}
void GameTable::SetAgreement(int requester, int answerer, int32_t value) {
  if (ChairOk(requester) && ChairOk(answerer)) agreementMatrix_[requester][answerer] = value;
}
void GameTable::SetStandingAgreement(int chair, int32_t value) {
  if (ChairOk(chair)) standingAgreement_[chair] = value;
}
void GameTable::SetRequestTick(int chair, uint32_t tick) {
  if (ChairOk(chair)) requestTicks_[chair] = tick;
}
int32_t GameTable::RobotDepositOf(int chair) const {
  return ChairOk(chair) ? robotDeposits_[chair] : 0;
}
int32_t GameTable::SittingOutCount(int chair) const {
  return ChairOk(chair) ? sittingOutCounter_[chair] : 0;
}
