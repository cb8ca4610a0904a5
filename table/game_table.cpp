/*
 * Keeps the state of one game table: who sits or looks on, the values of the round, the current
 * hand and its clocks. The users map owns the user objects, while chairs and lookers-on maps hold
 * plain pointers into it, so they have to be changed together. StartGame checks seats, deposits,
 * scores and limits, then deals and opens the auction; EndHand settles the result. Between them,
 * turn changes move the tick values from which the timeout queries are answered. Reset and
 * ResetRound clear different parts of this state.
 */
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
  hand_.savedChair = -1;
  ownerId_ = 0;
  ownerChanged_ = 0;
  OnFirstCreation();
  // The qualified names bind to this class's own versions, the ones that can run while the object
  // is still being built.
  GameTable::Reset(1);
  GameTable::ClearRoomInfo();
  hand_.snapshots = {};
}

GameTable::~GameTable() {
  GameTable::Reset(1);
  // Lookers-on maps hold no ownership; the users map owns every object.
}

// Copies the full block of kRoomInfoWords words, so the caller must supply all of them. Word 30
// carries the hand number from which the table goes on counting.
void GameTable::Init(const int32_t roomInfo[kRoomInfoWords]) {
  std::memcpy(roomInfo_, roomInfo, sizeof(roomInfo_));
  round_.handNumber = roomInfo_[30];
  hand_.statusTick = Now();
  hand_.turnTick = Now();
  SetStatus(kStatusWaiting);
}

void GameTable::ClearRoomInfo() {
  std::memset(roomInfo_, 0, sizeof(roomInfo_));
}

int GameTable::HasRoomInfo() const {
  return roomInfo_[1] != 0;
}

void GameTable::ZeroBuffers() {
  std::fill(robotAttributes_.begin(), robotAttributes_.end(), 0);
  std::fill(nameBuffer_.begin(), nameBuffer_.end(), 0);
}

// A full reset also removes the users and the round values. A partial one keeps users, seats and
// round_, but zeroes every chair's status, which drops the ready marks, and clears the game id and
// the countdown.
int GameTable::Reset(int full) {
  const uint32_t now = Now();
  if (full) {
    // Destroying the users leaves the pointers in the chairs and lookers-on maps dangling, so both
    // are cleared right after.
    users_.clear();  // destroys every user object
    for (auto& m : chairLookers_) m.clear();
    chairState_ = {};
    ownerId_ = 0;
    ownerChanged_ = 0;
    round_ = RoundValues{};
    resetTick_ = now;
    ZeroBuffers();
  }
  std::memset(gameId_, 0, sizeof(gameId_));
  hand_ = HandState{};
  hand_.statusTick = now;
  for (ChairState& c : chairState_) c.status = 0;
  StopCountdown();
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
  chairState_[chair] = ChairState{};
  hand_.chair[chair] = ChairTurn{};
  chairLookers_[chair].clear();
}

// Starts the round values and the hand afresh while users, seats, chair status, game id and
// countdown stay as they are, unlike Reset.
void GameTable::ResetRound() {
  const uint32_t now = Now();
  round_ = RoundValues{};
  hand_ = HandState{};
  hand_.statusTick = now;
  resetTick_ = now;
  ZeroBuffers();
  std::lock_guard<std::mutex> lock(crossThreadLock_);
  lockedState_ = 0;
}

// --- users

int GameTable::AddUser(std::unique_ptr<TableUser> user) {
  // A refusal returns -1 and the user object is destroyed with the parameter; success returns the
  // number of users, lookers-on included.
  if (!user) return -1;
  // An id already at the table is refused: replacing it would destroy an object that a seat
  // or a lookers-on map still points to.
  if (users_.count(user->userId) != 0) return -1;
  const int chair = user->chair;
  if (!IsValidChair(chair)) return -1;
  if (user->lookerOn) {
    // The plain pointer is taken before the move, which leaves user empty.
    TableUser* raw = user.get();
    users_[user->userId] = std::move(user);
    chairLookers_[chair][raw->userId] = raw;
    return UserCount();
  }
  // Fullness counts seated players only, so lookers-on never keep a player from a free seat.
  int seated = 0;
  for (int c = 0; c < chairs_; ++c) seated += chairState_[c].user != nullptr;
  if (seated >= chairs_ || chairState_[chair].user != nullptr) return -1;
  chairState_[chair].user = user.get();
  chairState_[chair].status &= ~kChairReady;
  users_[user->userId] = std::move(user);
  return UserCount();
}

// Expects the leaving user to be out of users_ already, so that an empty map means nobody is left
// to own the table. Outside a team, only the owner's leaving hands ownership on; in a team, only
// the leader's does.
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
    TableUser* u = chairState_[c].user;
    if (u == nullptr || u == &leaving || u->teamLeaderId != leaving.userId) continue;
    // The first team member in chair order becomes owner and leader, and the later ones are
    // pointed to it. If leader 7 leaves members 12 and 15 in that order, 12 becomes owner and both
    // get leader 12.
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
  // Moving the object out first keeps it alive after the map entry is erased, since its chair,
  // looker-on mark and team fields are still needed.
  std::unique_ptr<TableUser> user = std::move(it->second);
  users_.erase(it);
  const int chair = user->chair;
  for (auto& m : chairLookers_) m.erase(userId);
  if (user->lookerOn) {
    // A looker-on leaves its chair's player and state alone.
    if (!destroy && taken != nullptr) *taken = std::move(user);
    return chair;
  }
  if (chair >= 0 && chair < kMaxChairs && chairState_[chair].user == user.get())
    chairState_[chair].user = nullptr;
  // Must run while the object still exists, before it is released below.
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
    if (chairState_[chair].user != nullptr && chairState_[chair].user->userId == userId)
      chairState_[chair].user = nullptr;
  }
}

void GameTable::RemoveLooker(int32_t userId, int destroy) {
  // A looker-on leaves only the lookers-on maps; the chair it watched keeps its player.
  for (auto& m : chairLookers_) m.erase(userId);
  if (destroy) {
    auto it = users_.find(userId);
    // The looker-on test protects a player whose id is passed here: the player keeps both the
    // object and the seat.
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
  for (int c = 0; c < chairs_; ++c) seated += chairState_[c].user != nullptr;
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
  return IsValidChair(chair) && chairState_[chair].user != nullptr &&
         chairState_[chair].user->userId == userId;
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
  round_.banker = RandomChair();
  return round_.banker;
}

// Empty chairs do not count against the result, so a table with nobody seated gives 1. Every bit
// in the mask must be set, not just one of them.
int GameTable::AllSeatedOptions(int32_t bit) const {
  for (int c = 0; c < chairs_; ++c) {
    if (chairState_[c].user != nullptr && (chairState_[c].options & bit) != bit) return 0;
  }
  return 1;
}

// Runs the checks in a fixed order and stops at the first failure, writing the chair to outChair
// where one chair is to blame. Changes made before the failure stay, among them the agreements,
// the parameters, the stopped countdown and the raised hand counters.
int GameTable::StartGame(int* outChair, const StartGameArgs& a) {
  int dummy = -1;
  int& out = outChair != nullptr ? *outChair : dummy;
  // 1. seating
  const bool partial = AnyChairPartialTable() && !AnyChairFullTableOnly();
  if (!partial) {
    for (int c = 0; c < chairs_; ++c) {
      if (chairState_[c].user == nullptr) {
        out = c;
        return kStartSeatMissing;
      }
    }
  } else {
    int ready = 0;
    for (int c = 0; c < chairs_; ++c) {
      if (chairState_[c].user != nullptr && (chairState_[c].status & kChairReady) != 0) ++ready;
    }
    // Too few ready players is no single chair's fault, so out is left unchanged.
    if (ready < a.minimumReadyPlayers) return kStartSeatMissing;
  }
  // 2. agreements over the seated chairs (all chairs when all are seated)
  round_.agreement[0] = AllSeatedOptions(kChairOptAgreeUnnamed2);
  round_.agreement[1] = AllSeatedOptions(kChairOptDeposit);
  round_.agreement[2] = AllSeatedOptions(kChairOptAgreeUnnamed4000);
  // 3. parameters
  round_.params.depositMultiplier = a.depositMultiplier;
  round_.params.minimumDeposit = a.minimumDeposit;
  round_.params.feeRate = a.feeRate;
  round_.params.lossLimit = a.lossLimit;
  round_.params.lossPercentage = a.lossPercentage;
  round_.params.bigWinThreshold = a.bigWinThreshold;
  round_.params.feeMode = a.feeMode;
  round_.params.fixedFee = a.fixedFee;
  round_.params.depositCap = a.depositCap;
  round_.params.timeLimit = a.timeLimit;
  round_.params.minimumScore = a.minimumScore;
  round_.params.maximumScore = a.maximumScore;
  round_.params.percentageFee = a.percentageFee;
  round_.params.percentageThreshold = a.percentageThreshold;
  StopCountdown();
  // Has to come before the deposit and score checks, which skip users marked as sitting out.
  MarkSittingOut();
  // 4. deposits
  if (IsDepositGame() && (options_ & kOptSkipDepositChecks) == 0) {
    round_.baseDeposit = BaseDeposit(a.depositMultiplier);
    for (int c = 0; c < chairs_; ++c) {
      TableUser* u = chairState_[c].user;
      if (u != nullptr && !u->sittingOut && u->deposit < a.minimumDeposit) {
        out = c;
        return kStartDepositLow;
      }
    }
  }
  // 5. scores
  for (int c = 0; c < chairs_; ++c) {
    TableUser* u = chairState_[c].user;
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
    TableUser* u = chairState_[c].user;
    if (u == nullptr) continue;
    // The counter is raised before it is compared: with a limit of 3, the third hand starts and
    // the fourth is refused. Stopping at INT32_MAX avoids signed overflow.
    if (u->handsCounter < INT32_MAX) ++u->handsCounter;
    if (!u->sittingOut && u->handsCounter > a.maximumHandsPerUser) {
      out = c;
      return kStartTooManyHandsForUser;
    }
  }
  // 7. the hand
  if (round_.handNumber >= a.maximumHands) return kStartTooManyHands;
  ++round_.handNumber;
  hand_.gameStartTick = Now();
  round_.baseScore = BaseScore(a.baseScoreRequest);
  gameStartTime_ = tablesvc::CurrentTime();
  // The snapshot is taken before the hooks and the deal run, so it holds the values the players
  // brought into the hand.
  SnapshotChairs(0);
  StartHook();
  PrepareStartHook();
  PrepareStartHook2();
  ChooseBankerOrDeal();
  // StartHook runs a second time here, after the deal; an implementation has to cope with both
  // calls.
  StartHook();
  MarkPlaying();
  // If the banker already holds the turn, this leaves the turn clock running as it was.
  StartAuction();
  AssignGroupsBySeat();
  UpdateFirstHandFlag();
  tablesvc::FillRandomIdIfEmpty(gameId_);
  return kStartOk;
}

int GameTable::PrepareHand(const int32_t* record, int32_t extra) {
  // The banker may be drawn before the reset because Reset(0) leaves round_ alone. A null record
  // counts as two zero words.
  round_.banker = RandomChairFor(record != nullptr ? record[0] : 0, extra);
  round_.handRecordWord1 = record != nullptr ? record[1] : 0;
  Reset(0);
  return 1;
}

// --- records

int GameTable::BuildTableInfo(int32_t* out, size_t size) {
  const int kick = KickTime();
  if (out == nullptr) return kick;
  std::memset(out, 0, size);
  int32_t words[15] = {roomId_, tableNumber_, chairs_, round_.baseScore, round_.baseDeposit};
  for (int c = 0; c < kMaxChairs; ++c) words[5 + c] = chairState_[c].status;
  words[13] = round_.handNumber;
  words[14] = kick;
  // size is in bytes, and a short buffer gets only the leading words: 12 bytes receive the room
  // id, table number and chair count. The kick time is returned even when there is no buffer.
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
  return (hand_.status & kStatusPlaying) == 0;
}

// Counts distinct group ids. Chairs whose id is negative or not below kMaxChairs belong to no
// group here.
int GameTable::GroupCount() const {
  bool seen[kMaxChairs] = {};
  int n = 0;
  for (int c = 0; c < chairs_; ++c) {
    const int g = chairState_[c].groupId;
    if (g >= 0 && g < kMaxChairs && !seen[g]) {
      seen[g] = true;
      ++n;
    }
  }
  return n;
}

int GameTable::GroupSize(int group) const {
  int n = 0;
  for (int c = 0; c < chairs_; ++c) n += chairState_[c].groupId == group;
  return n;
}

int GameTable::CountOutsideGroup(int group) const {
  int n = 0;
  for (int c = 0; c < chairs_; ++c)
    n += chairState_[c].groupId >= 0 && chairState_[c].groupId != group;
  return n;
}

int GameTable::NextChairInGroup(int chair, int group) const {
  // The walk ends when it comes back to its start, so a start outside the table would never be met
  // again and the loop could run forever.
  if (!IsValidChair(chair)) return -1;
  for (int c = NextChair(chair); c != chair; c = NextChair(c)) {
    if (chairState_[c].groupId == group) return c;
  }
  return -1;
}

int GameTable::NextChairOutsideGroup(int chair, int group) const {
  if (!IsValidChair(chair)) return -1;
  for (int c = NextChair(chair); c != chair; c = NextChair(c)) {
    if (chairState_[c].groupId != group) return c;
  }
  return -1;
}

void GameTable::AssignGroupsBySeat() {
  for (int c = 0; c < chairs_; ++c) chairState_[c].groupId = c;
}

// The flag is set in hand 1 and is not cleared here; it lasts until round_ is replaced.
int GameTable::UpdateFirstHandFlag() {
  if (round_.handNumber == 1) round_.firstHandFlag = 1;
  return round_.firstHandFlag;
}

// Adds the elapsed time to the chair whose turn ends before the start tick is overwritten. A start
// tick of 0 means no turn has been timed yet, so nothing is added.
void GameTable::MoveTurnTo(int chair, uint32_t now) {
  const int ending = hand_.currentChair;
  if (ending >= 0 && ending < kMaxChairs && hand_.timeoutStartTick != 0)
    hand_.chair[ending].turnTimeMs +=
        static_cast<int32_t>(tablesvc::TickDiff(now, hand_.timeoutStartTick));
  hand_.currentChair = chair;
  hand_.turnTick = now;
  hand_.timeoutStartTick = now;
}

int GameTable::SetTurn(int chair, int wait) {
  const uint32_t now = Now();
  MoveTurnTo(chair, now);
  if (chair >= 0 && chair < kMaxChairs) hand_.chair[chair].turnStart = now;
  // Computed in 64 bits so that large waits cannot overflow, then clamped, which turns a negative
  // sum into 0. A wait of 25 with 5 grace seconds gives 30000 ms.
  const int64_t ms = (static_cast<int64_t>(wait) + turnGraceSeconds_) * 1000;
  hand_.turnTimeoutMs = static_cast<uint32_t>(std::clamp<int64_t>(ms, 0, UINT32_MAX));
  return chair;
}

// Unlike SetTurn, this keeps the existing timeout length and does not set the chair's own
// turnStart. Naming the current chair again changes nothing.
void GameTable::SetCurrentChair(int chair) {
  if (chair == hand_.currentChair) return;
  MoveTurnTo(chair, Now());
}

void GameTable::RestartTurnClock() {
  // Only turnTick moves. TurnTimedOut measures from timeoutStartTick, so this call does not extend
  // the turn.
  hand_.turnTick = Now();
}

// Play runs towards lower chair numbers: with three chairs, 0 leads to 2, 2 to 1 and 1 to 0.
// Adding twice the chair count keeps the sum from going negative even for chair -1.
int GameTable::NextChair(int chair) const {
  return ((chair % chairs_) + chairs_ * 2 - 1) % chairs_;
}

int GameTable::FollowingChair(int chair) const {
  return ((chair % chairs_) + chairs_ + 1) % chairs_;
}

int GameTable::StartAuction() {
  SetCurrentChair(round_.banker);
  return hand_.currentChair;
}

int GameTable::RandomChair() {
  return tablesvc::RandomBelow(chairs_);
}

int GameTable::RandomChairFor(int32_t, int32_t) {
  return tablesvc::RandomBelow(chairs_);
}

// --- status

void GameTable::AddStatus(int32_t bits) {
  hand_.statusTick = Now();
  hand_.status |= bits;
  // Playing and waiting exclude each other, so setting the first removes the second.
  if (bits & kStatusPlaying) hand_.status &= ~kStatusWaiting;
}

void GameTable::RemoveStatus(int32_t bits) {
  hand_.statusTick = Now();
  hand_.status &= ~bits;
}

void GameTable::SetStatus(int32_t value) {
  hand_.statusTick = Now();
  hand_.status = value;
}

void GameTable::MarkPlaying() {
  AddStatus(kStatusPlaying);
}

// Adding no bits only renews statusTick, which restarts the waits measured by IdleTooLong and,
// between hands, TableStalled.
int32_t GameTable::TouchStatus() {
  AddStatus(0);
  return hand_.status;
}

// --- queries

int GameTable::IsPlaying() const {
  return (hand_.status & kStatusPlaying) != 0;
}

// The window exists only before the first hand, with agreement 5 set and a request tick recorded.
// It is half open: for 5 seconds, 4999 ms is inside and 5000 ms is not. Negative seconds close it
// at once.
int GameTable::InRequestWindow(int chair, int seconds) const {
  if (IsPlaying() || round_.handNumber != 0 || round_.agreement[5] == 0) return 0;
  if (chair < 0 || chair >= kMaxChairs || chairState_[chair].requestTick == 0) return 0;
  return tablesvc::TickDiff(Now(), chairState_[chair].requestTick) <
         static_cast<uint32_t>(std::max(seconds, 0)) * 1000u;
}

// Returns the chair passed in until the current turn has lasted the given seconds, then the chair
// that actually holds the turn.
int GameTable::TurnHolderIfExpired(int chair, int seconds) const {
  if (chair == hand_.currentChair) return chair;
  if (tablesvc::TickDiff(Now(), hand_.timeoutStartTick) <
      static_cast<uint32_t>(std::max(seconds, 0)) * 1000u) {
    return chair;
  }
  return hand_.currentChair;
}

// Splits the amount evenly over the chairs outside b's group, and the first such chair after b
// takes the remainder. With four separate groups, b = 0 and amount 100, chair 3 has 34 and chairs
// 1 and 2 have 33 each.
int32_t GameTable::ShareAmount(int a, int b, int32_t amount) const {
  if (a == b) return 0;
  if (!ChairOk(b)) return 0;
  const int group = chairState_[b].groupId;
  int n = 0;
  for (int c = 0; c < chairs_; ++c) n += chairState_[c].groupId != group;
  // With every chair in b's group there is nobody to share with: nothing is due.
  if (n == 0) return 0;
  int32_t share = amount / n;
  // At least one chair is outside the group at this point, so the search finds one.
  const int first = NextChairOutsideGroup(b, group);
  if (a == first) share += amount % n;
  return share;
}

// An answer counts either as a standing agreement or as one given to this requester. Empty chairs
// and users sitting out cannot block the result.
int GameTable::AllOthersAgree(int chair) const {
  if (!ChairOk(chair)) return 0;
  for (int c = 0; c < chairs_; ++c) {
    if (c == chair) continue;
    TableUser* u = chairState_[c].user;
    if (u == nullptr || u->sittingOut) continue;
    if (hand_.chair[c].standingAgreement == 0 && hand_.agreementMatrix[chair][c] == 0) return 0;
  }
  return 1;
}

int GameTable::BuildChairList(int32_t* out, size_t size, const NamesMap& names) const {
  for (int c = 0; c < chairs_; ++c) {
    if ((chairState_[c].status & kChairConfirmed) == 0 || chairState_[c].user == nullptr) return 0;
  }
  // The layout is 5 header words and 13 words per chair, so three chairs need 44 words, or 176
  // bytes. Nothing is written when the buffer is smaller.
  if (out == nullptr || size < static_cast<size_t>(5 + 13 * chairs_) * 4) return 0;
  std::memset(out, 0, size);
  out[0] = chairs_;
  for (int c = 0; c < chairs_; ++c) {
    int32_t* e = out + 5 + 13 * c;
    const TableUser* u = chairState_[c].user;
    e[0] = u->userId;
    e[1] = c;
    e[2] = u->score;
    e[3] = u->deposit;
    e[4] = u->level;
    // The name starts at word 5 of a 13-word row, leaving 32 bytes before the next row begins.
    LookupLevelName(names, u->level, reinterpret_cast<char*>(e + 5));
  }
  return 1;
}

int GameTable::AllChairsOption100000() const {
  if (options_ & kOptAllChairsUnnamed100000) return 1;
  for (int c = 0; c < chairs_; ++c) {
    if ((chairState_[c].options & kChairOptUnnamed100000) == 0) return 0;
  }
  return 1;
}

int GameTable::NotAllDepositGame() const {
  // Empty chairs are tested too, so one without the deposit option is enough for 1, whereas
  // AllSeatedOptions passes over empty chairs.
  for (int c = 0; c < chairs_; ++c) {
    if ((chairState_[c].options & kChairOptDeposit) == 0) return 1;
  }
  return 0;
}

int GameTable::AnyChairOption(int32_t bit) const {
  for (int c = 0; c < chairs_; ++c) {
    if (chairState_[c].options & bit) return 1;
  }
  return 0;
}

int GameTable::AnyChairFlag(int32_t bit) const {
  for (int c = 0; c < chairs_; ++c) {
    if (chairState_[c].modeFlags & bit) return 1;
  }
  return 0;
}

int GameTable::IdleTooLong() const {
  return roomInfo_[34] != 0 && tablesvc::TickDiff(Now(), hand_.statusTick) > 60000u;
}

int GameTable::TurnTimedOut() const {
  return tablesvc::TickDiff(Now(), hand_.timeoutStartTick) >= hand_.turnTimeoutMs;
}

int GameTable::TableStalled() const {
  const uint32_t now = Now();
  if (IsPlaying()) {
    // Widened to 64 bits so that doubling a large timeout cannot wrap. A timeout of 30000 ms gives
    // a limit of 70000 ms.
    const uint64_t limit = 2ull * hand_.turnTimeoutMs + 10000u;
    return tablesvc::TickDiff(now, hand_.timeoutStartTick) >= limit;
  }
  return tablesvc::TickDiff(now, hand_.statusTick) > 120000u;
}

int GameTable::IsAutoPlay(int chair) const {
  return ChairOk(chair) &&
         (chairState_[chair].status & (kChairAutoPlayUnnamed20 | kChairAutoPlay)) != 0;
}

int GameTable::IsTrustee(int chair) const {
  return ChairOk(chair) && (chairState_[chair].status & kChairTrustee) != 0;
}

// A chair on autoplay counts as timed out at once. Otherwise the time runs from the chair's own
// turnStart, which SetTurn writes and SetCurrentChair does not.
int GameTable::ChairTimedOut(int chair) const {
  if (!ChairOk(chair)) return 0;
  if (chairState_[chair].status & kChairAutoPlay) return 1;
  return tablesvc::TickDiff(Now(), hand_.chair[chair].turnStart) > hand_.turnTimeoutMs;
}

int GameTable::CountChairEvent(int chair) {
  if (!ChairOk(chair)) return 0;
  return ++hand_.chair[chair].eventCount;
}

int32_t GameTable::GetUserSeedWord2(int32_t userId) const {
  auto it = users_.find(userId);
  return it != users_.end() ? it->second->seedWord2 : 0;
}

int GameTable::WithinSecondsOfStart(int seconds) const {
  if (seconds == 0) return 0;
  return tablesvc::TickDiff(Now(), hand_.gameStartTick) <
         static_cast<uint32_t>(std::max(seconds, 0)) * 1000u;
}

void GameTable::MarkChairReady(int chair) {
  if (IsValidChair(chair)) chairState_[chair].status |= kChairReady;
}

int GameTable::CountdownActive() const {
  // A start tick of 0 stands for no countdown, and StopCountdown relies on this.
  return !IsPlaying() && CountdownAllowed() && countdownStart_ != 0;
}

int GameTable::StartCountdown(int on, int seconds) {
  if (!CountdownAllowed()) return 0;
  if (!on) {
    StopCountdown();
    return 1;
  }
  // A running countdown is not restarted or lengthened; it has to be stopped first.
  if (CountdownActive() || seconds < 1) return 0;
  countdownSeconds_ = seconds;
  countdownStart_ = Now();
  return 1;
}

int GameTable::CountUsersWithId() const {
  int n = 0;
  for (int c = 0; c < chairs_; ++c)
    n += chairState_[c].user != nullptr && chairState_[c].user->userId > 0;
  return n;
}

// Elapsed time counts as at least one second, and an expired countdown reports 2, so 0 means that
// none is active. For 10 seconds the result is 9 after half a second, 7 after 3.2 seconds and 2
// from the tenth second on.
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

// Marks from the previous hand are cleared for every seated user first. Only at a partial table do
// users who are not ready sit out, and sittingOutCount then counts their hands in a row until they
// are ready again.
int GameTable::MarkSittingOut() {
  const bool partial = AnyChairPartialTable() && !AnyChairFullTableOnly();
  for (int c = 0; c < chairs_; ++c) {
    TableUser* u = chairState_[c].user;
    if (u == nullptr) continue;
    u->sittingOut = 0;
    if (!partial) continue;
    if ((chairState_[c].status & kChairReady) == 0) {
      u->sittingOut = 1;
      ++chairState_[c].sittingOutCount;
    } else {
      chairState_[c].sittingOutCount = 0;
    }
  }
  return AnyChairFullTableOnly();
}

void GameTable::SnapshotChairs(int all) {
  if (!AnyChairPartialTable()) return;
  hand_.snapshots = {};
  for (int c = 0; c < chairs_; ++c) {
    const TableUser* u = chairState_[c].user;
    if (u == nullptr || (u->sittingOut && !all)) continue;
    // Copies just the UserValues part of the user, so the snapshot stays usable after the user
    // leaves.
    hand_.snapshots[c] = static_cast<const UserValues&>(*u);
  }
}

// Refreshes only score and deposit; the other values keep what SnapshotChairs stored.
void GameTable::SnapshotChair(int all, int chair) {
  if (!AnyChairPartialTable() || !ChairOk(chair)) return;
  const TableUser* u = chairState_[chair].user;
  if (u == nullptr || (u->sittingOut && !all)) return;
  hand_.snapshots[chair].score = u->score;
  hand_.snapshots[chair].deposit = u->deposit;
}

int GameTable::EndHand(HandResult& result, int reason, int winner, int cancelled,
                       const NamesMap& levelNames) {
  // The result has to be built first, because applying, cancelling, level names and the next base
  // values all work from it.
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
  // Stores a copy, so the caller's record may go away. An earlier saved record is replaced and
  // freed.
  hand_.saved = std::make_unique<HandResult>(record);
  hand_.savedChair = chair;
  hand_.savedWord = word;
}

// Returns 0 only when no record is saved; rows that are missing or made for another chair count
// give 1 without any settling. The saved record stays in hand_ afterwards.
int GameTable::ApplySavedResult(const int32_t* rows, size_t words, int32_t, const NamesMap& names) {
  if (!hand_.saved) return 0;
  if (rows == nullptr || words < 1 || rows[0] != chairs_) return 1;
  HandResult& r = *hand_.saved;
  for (int c = 0; c < chairs_; ++c) {
    // Rows start at word 9 and lie rr::kWords apart. Chairs whose row is not held keep the values
    // from the saved record.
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
  NextBaseValues(r, 0, hand_.savedChair);
  LevelsAfter(r.at(hr::kScoresBefore), r.at(hr::kScoreChanges), r.at(hr::kLevels));
  LevelNames(r, 0, names);
  return 1;
}

// --- accessors

TableUser* GameTable::SeatUser(int chair) const {
  return ChairOk(chair) ? chairState_[chair].user : nullptr;
}
int32_t GameTable::ChairOptions(int chair) const {
  return ChairOk(chair) ? chairState_[chair].options : 0;
}
void GameTable::SetChairOptions(int chair, int32_t options) {
  if (ChairOk(chair)) chairState_[chair].options = options;
}
int32_t GameTable::ChairModeFlags(int chair) const {
  return ChairOk(chair) ? chairState_[chair].modeFlags : 0;
}
void GameTable::SetChairModeFlags(int chair, int32_t flags) {
  if (ChairOk(chair)) chairState_[chair].modeFlags = flags;
}
int32_t GameTable::ChairStatusFlags(int chair) const {
  return ChairOk(chair) ? chairState_[chair].status : 0;
}
void GameTable::SetChairStatusFlags(int chair, int32_t flags) {
  if (ChairOk(chair)) chairState_[chair].status = flags;
}
int32_t GameTable::GroupId(int chair) const {
  // A bad chair gives -1 rather than 0, because 0 is a real group id.
  return ChairOk(chair) ? chairState_[chair].groupId : -1;
}
int32_t GameTable::AccumulatedTurnMs(int chair) const {
  // The turn still running is not included; its time is added when MoveTurnTo ends it.
  return ChairOk(chair) ? hand_.chair[chair].turnTimeMs : 0;
}
int32_t GameTable::ChairViewValue(int chair) const {
  return ChairOk(chair) ? hand_.chairViewValue[chair] : 0;
}
void GameTable::SetChairViewValue(int chair, int32_t v) {
  if (ChairOk(chair)) hand_.chairViewValue[chair] = v;
}
void GameTable::SetAgreement(int requester, int answerer, int32_t value) {
  // The requester is the row and the answerer the column, the same order in which AllOthersAgree
  // reads them.
  if (ChairOk(requester) && ChairOk(answerer)) hand_.agreementMatrix[requester][answerer] = value;
}
void GameTable::SetStandingAgreement(int chair, int32_t value) {
  if (ChairOk(chair)) hand_.chair[chair].standingAgreement = value;
}
void GameTable::SetRequestTick(int chair, uint32_t tick) {
  // A tick of 0 withdraws the request, since InRequestWindow reads it as none made.
  if (ChairOk(chair)) chairState_[chair].requestTick = tick;
}
int32_t GameTable::RobotDepositOf(int chair) const {
  return ChairOk(chair) ? robotDeposits_[chair] : 0;
}
int32_t GameTable::SittingOutCount(int chair) const {
  return ChairOk(chair) ? chairState_[chair].sittingOutCount : 0;
}
