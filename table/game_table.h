// GameTable: the generic model of one game table of a room. Up to 8 chairs, the users seated on
// them and the lookers-on, the status word and turn clock, groups of chairs, the checks made
// before a hand starts, the hand's base values, the end-of-hand bookkeeping, robots and per-chair
// buffers. Every step is a virtual operation so that a game (the landlord table) can replace it.
// It is plain logic: no window, no network, no thread of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "table/array_utils.h"
#include "table/hand_records.h"
#include "table/settings.h"

// Bits named "Unnamed" followed by their value are set by the room (or by nobody here) and only
// stored, tested or passed on by this model: what they stand for is not known here, so the name
// keeps the value.

// Table status bits.
constexpr int32_t kStatusPlaying = 0x1;
constexpr int32_t kStatusWaiting = 0x2;
constexpr int32_t kStatusAuction = 0x10;
constexpr int32_t kStatusCardPlay = 0x100;
constexpr int32_t kStatusUnnamed1000 = 0x1000;  // set and cleared by its own two operations

// Table option bits.
constexpr int32_t kOptCountWildApart = 0x1;
constexpr int32_t kOptAuctionEndsWhenAllSpoke = 0x100000;
constexpr int32_t kOptLowestOffer = 0x200000;
constexpr int32_t kOptSkipDepositChecks = 0x400000;
// Every chair counts as holding kChairOptUnnamed100000.
constexpr int32_t kOptAllChairsUnnamed100000 = 0x1000000;
constexpr int32_t kOptBigWinFlag = 0x2000000;
constexpr int32_t kOptProportionalLimit = 0x4000000;

// Chair option bits (the user's wishes). The Agree bits, like kChairOptDeposit, become agreement
// flags when every chair holds them.
constexpr int32_t kChairOptAgreeUnnamed2 = 0x2;
constexpr int32_t kChairOptDeposit = 0x4;
constexpr int32_t kChairOptUnnamed200 = 0x200;
constexpr int32_t kChairOptUnnamed400 = 0x400;
constexpr int32_t kChairOptAgreeUnnamed4000 = 0x4000;
constexpr int32_t kChairOptUnnamed80000 = 0x80000;
constexpr int32_t kChairOptUnnamed100000 = 0x100000;

// Chair mode flag bits: how the room runs the table, set per chair.
constexpr int32_t kFlagNoLevelNames = 0x1;
// Every chair must be seated even when kFlagPartialTable is set.
constexpr int32_t kFlagFullTableOnly = 0x2;
constexpr int32_t kFlagShowCards = 0x8;
constexpr int32_t kFlagUnnamed40 = 0x40;
constexpr int32_t kFlagPartialTable = 0x1000;  // results settle from the seat snapshots

// Chair status flag bits.
constexpr int32_t kChairConfirmed = 0x1;
constexpr int32_t kChairReady = 0x2;
constexpr int32_t kChairAutoPlay = 0x8;  // the chair's turn times out at once
// Automatic play the player asked for, or that a turn time-out switched on (IsTrustee).
constexpr int32_t kChairTrustee = 0x10;
// A further automatic-play mark set by nobody here; IsAutoPlay treats it as kChairAutoPlay.
constexpr int32_t kChairAutoPlayUnnamed20 = 0x20;

// User kind words.
constexpr int32_t kUserKindRobot = 0x40000000;
constexpr int32_t kUserKindMarked = 0x1;

constexpr int kMaxChairs = 8;

// StartGame result codes.
constexpr int kStartOk = 1;
constexpr int kStartSeatMissing = -10010;
constexpr int kStartDepositLow = -10001;
constexpr int kStartScoreLow = -10100;
constexpr int kStartScoreHigh = -10200;
constexpr int kStartTooManyHandsForUser = -10300;
constexpr int kStartTooManyHands = -10400;

// The values of a user that the table reads and snapshots: the first fields of TableUser.
struct UserValues {
  int32_t userId = 0;
  int32_t kind = 0;  // kUserKindRobot for robots; bit kUserKindMarked for loss softening
  int32_t chair = -1;
  int32_t lookerOn = 0;
  int32_t sittingOut = 0;
  int32_t score = 0;
  int32_t deposit = 0;
  int32_t level = 0;
  int32_t minutesPlayed = 0;
  int32_t handsCounter = 0;
};

// The record of a user at the table: a player or a looker-on. Owned by the table's users map.
class TableUser : public UserValues {
 public:
  virtual ~TableUser() = default;
  // Nonzero when the user is connected and taking part.
  virtual int IsActive() const { return active; }

  int32_t seedWord1 = 0;
  int32_t seedWord2 = 0;
  int32_t teamFlag = 0;
  int32_t teamLeaderId = 0;
  int active = 1;
};

// The values of a seated user taken when a hand starts (partial-table mode settles from these).
using SeatSnapshot = UserValues;

// The 14 game parameters stored by StartGame, in argument order.
struct GameParams {
  int32_t depositMultiplier = 0;
  int32_t minimumDeposit = 0;
  int32_t feeRate = 0;
  int32_t lossLimit = 0;
  int32_t lossPercentage = 0;
  int32_t bigWinThreshold = 0;
  int32_t feeMode = 0;
  int32_t fixedFee = 0;
  int32_t depositCap = 0;
  int32_t timeLimit = 0;
  int32_t minimumScore = 0;
  int32_t maximumScore = 0;
  int32_t percentageFee = 0;
  int32_t percentageThreshold = 0;
};

// Arguments of StartGame beyond the out chair.
struct StartGameArgs {
  int32_t depositMultiplier = 1;
  int32_t minimumDeposit = 0;
  int32_t feeRate = 0;
  int32_t lossLimit = 0;
  int32_t lossPercentage = 0;
  int32_t bigWinThreshold = 0;
  int32_t feeMode = 0;
  int32_t fixedFee = 0;
  int32_t depositCap = 0;
  int32_t timeLimit = 0;
  int32_t baseScoreRequest = 0;
  int32_t minimumScore = INT32_MIN;
  int32_t maximumScore = INT32_MAX;
  int32_t maximumHandsPerUser = INT32_MAX;
  int32_t maximumHands = INT32_MAX;
  int32_t minimumReadyPlayers = 0;
  int32_t percentageFee = 0;
  int32_t percentageThreshold = 0;
};

class GameTable {
 public:
  static constexpr int kRoomInfoWords = 61;

  GameTable(int32_t roomId, int32_t tableNumber, int32_t levelKind, int32_t chairs, int32_t options,
            int32_t extra);
  virtual ~GameTable();
  GameTable(const GameTable&) = delete;
  GameTable& operator=(const GameTable&) = delete;

  // --- room information and lifecycle
  virtual void Init(const int32_t roomInfo[kRoomInfoWords]);
  virtual void ClearRoomInfo();
  virtual int HasRoomInfo() const;
  virtual void OnFirstCreation() {}
  virtual int Reset(int full);
  virtual void ClearChair(int chair);
  virtual void ResetRound();
  virtual int ResetAll() { return Reset(1); }

  // --- users and lookers-on
  // Seats the user on its chair, or adds a looker-on; the table takes ownership. Returns the new
  // user count, or -1 (the object is then destroyed) when the user cannot join.
  virtual int AddUser(std::unique_ptr<TableUser> user);
  // Removes a user; without `destroy` the object is handed to *taken when given.
  virtual int RemoveUser(int32_t userId, int destroy, std::unique_ptr<TableUser>* taken = nullptr);
  virtual void RemoveFromChair(int32_t userId, int chair);
  virtual void RemoveLooker(int32_t userId, int destroy);
  virtual int IsPlayer(int32_t userId) const;
  virtual int IsLooker(int32_t userId) const;
  virtual int IsFull() const;
  virtual int IsEmpty() const;
  virtual int IsFullAndOpen() const;
  virtual int IsValidChair(int chair) const;
  virtual int IsUserAtChair(int32_t userId, int chair) const;
  virtual int UserCount() const;
  virtual TableUser* FindPlayer(int32_t userId) const;
  virtual TableUser* FindLooker(int32_t userId) const;

  // --- starting a hand
  virtual int ChooseBanker();
  // The step of StartGame that picks the banker (a card game deals here and picks it inside).
  virtual void ChooseBankerOrDeal() { ChooseBanker(); }
  virtual int StartHook() { return 1; }
  virtual void PrepareStartHook() {}
  virtual void PrepareStartHook2() {}
  virtual int StartGame(int* outChair, const StartGameArgs& args);
  virtual int PrepareHand(const int32_t* record, int32_t extra);

  // --- records for the caller
  virtual int GetTableInfoSize() const { return 88; }
  // Fills the table information (zeroing `size` bytes first, never writing past them); returns
  // the kick time.
  virtual int BuildTableInfo(int32_t* out, size_t size);
  virtual int GetGameDataSize() const { return 0; }
  virtual void BuildChairView(int32_t* out, size_t size, int chair, int lookerOn);
  virtual int GetHeaderSize() const { return 0; }
  virtual void BuildDealData(int32_t* out, size_t size, int chair, int lookerOn);
  virtual int GetHandResultSize() const { return kGenericHandResultBytes; }
  virtual int BuildGameResult(HandResult& result, int reason, int winner);
  virtual int ResultFlagHook1(HandResult&, int) { return 0; }
  virtual int ResultFlagHook2(HandResult&, int) { return 0; }

  // --- groups and turns
  virtual int IsIdle() const;
  virtual int GroupCount() const;
  virtual int GroupSize(int group) const;
  virtual int CountOutsideGroup(int group) const;
  virtual int NextChairInGroup(int chair, int group) const;
  virtual int NextChairOutsideGroup(int chair, int group) const;
  virtual void AssignGroupsBySeat();
  virtual int GroupHook() { return 0; }
  virtual int Equal(int a, int b) const { return a == b; }
  virtual int UpdateFirstHandFlag();
  virtual int GetFirstHandFlag() const { return round_.firstHandFlag; }
  virtual int CurrentChair() const { return hand_.currentChair; }
  virtual int SetTurn(int chair, int wait);
  virtual void SetCurrentChair(int chair);
  virtual void RestartTurnClock();
  virtual int NextChair(int chair) const;
  virtual int FollowingChair(int chair) const;
  virtual int StartAuction();
  virtual int RandomChair();
  virtual int RandomChairFor(int32_t a, int32_t b);
  virtual int32_t FirstWord(const int32_t* record) const { return record[0]; }
  virtual int32_t SecondWord(const int32_t* record) const { return record[1]; }

  // --- status
  virtual void AddStatus(int32_t bits);
  virtual void RemoveStatus(int32_t bits);
  virtual void SetStatus(int32_t value);
  virtual void MarkPlaying();
  virtual int32_t TouchStatus();
  virtual void SetStatusUnnamed1000() { AddStatus(kStatusUnnamed1000); }
  virtual void ClearStatusUnnamed1000() { RemoveStatus(kStatusUnnamed1000); }

  // --- settlement (game_table_money.cpp; the landlord table's own forms in scoring.cpp)
  virtual int Settle(HandResult& result, int reason, int winner, int32_t* units);
  virtual int WinnerSide(const HandResult& result, int reason, int winner) const;
  virtual int SettleHook1() { return 1; }
  virtual int SettleHook2() { return 1; }
  virtual void SetResultKindByFlag(int flag) { hand_.resultKind = flag != 0 ? 8 : 4; }
  virtual void SetResultKind2() { hand_.resultKind = 2; }
  virtual int32_t GetRoomInfoWord1() const { return roomInfo_[1]; }
  virtual int32_t BaseScore(int32_t n);
  virtual int32_t BaseDeposit(int32_t multiplier);
  virtual int32_t LevelOf(int32_t score) const;
  virtual void LevelsAfter(const int32_t* scores, const int32_t* changes, int32_t* levels) const;
  virtual int32_t BaseScoreRule(const int32_t* scores, int32_t tableNumber);
  virtual int32_t BaseDepositRule(const int32_t* deposits, int32_t tag);
  virtual void LevelNames(HandResult& result, int reason, const NamesMap& names);
  virtual void NextBaseValues(HandResult& result, int reason, int winner);
  virtual int64_t Sum(const int32_t* values) const;
  virtual void LimitDepositChanges(const int32_t* deposits, int32_t* changes);
  virtual int32_t TakeFee(int32_t* changes, int32_t* fees);
  virtual int32_t TakeDepositFee(const int32_t* deposits, int32_t* after, int32_t* fees);
  virtual int FeeCapPercent() const { return 5; }
  virtual int CheckMoneySum(int32_t* changes, int32_t* fees, int64_t totalFee);
  virtual void ApplyResult(HandResult& result, int reason);
  virtual void CancelResult(HandResult& result, int reason);
  virtual void FillResultRows(const HandResult& result, int reason, int32_t tag,
                              ResultRowHeader& header, ResultRow* rows, int maxRows);
  virtual int32_t PlayedTime(int32_t* seconds, int32_t* minutes) const;
  virtual int ScaleUnits(HandResult& result, int reason, int32_t* scoreChanges,
                         int32_t* depositChanges);
  virtual void RobotDepositHook(HandResult& result, int reason, int32_t* scoreChanges);
  virtual void SnapshotBefore(HandResult& result) const;
  virtual int IsPlaying() const;
  virtual int InRequestWindow(int chair, int seconds) const;
  virtual int TurnHolderIfExpired(int chair, int seconds) const;
  virtual int32_t ScoreBetween(int a, int b, int32_t amount);
  virtual int32_t Negate(int32_t x) const { return x == INT32_MIN ? INT32_MAX : -x; }
  virtual int32_t DepositBetween(int chair, int32_t amount, int32_t* out);
  virtual int32_t ShareAmount(int a, int b, int32_t amount) const;
  virtual int AllOthersAgree(int chair) const;
  // Out holds 5 + 13 words per chair (kChairListWords); 0 unless every chair is confirmed.
  virtual int BuildChairList(int32_t* out, size_t size, const NamesMap& names) const;
  virtual int AllChairsOption100000() const;
  virtual int NotAllDepositGame() const;
  virtual int HasBigWin(const HandResult& result) const;
  virtual int AnyChairOption400() const { return AnyChairOption(kChairOptUnnamed400); }
  virtual int AnyChairOption80000() const { return AnyChairOption(kChairOptUnnamed80000); }
  virtual int AnyChairOption200() const { return AnyChairOption(kChairOptUnnamed200); }
  virtual int IsWaitingStatus() const { return (hand_.status & kStatusWaiting) != 0; }
  virtual int IdleTooLong() const;
  virtual int AnyChairNoLevelNames() const { return AnyChairFlag(kFlagNoLevelNames); }
  virtual int HasUsers() const { return !users_.empty(); }
  virtual int TurnTimedOut() const;
  virtual int TableStalled() const;
  virtual int IsAutoPlay(int chair) const;
  virtual int IsTrustee(int chair) const;
  virtual int ChairTimedOut(int chair) const;
  virtual int CountChairEvent(int chair);
  virtual int AnyChairNoLevelNamesBool() const { return AnyChairNoLevelNames() ? 1 : 0; }
  virtual int IsBeforeFirstHand() const { return round_.handNumber == 0; }
  virtual int EndHook() { return 1; }
  virtual int EndHand(HandResult& result, int reason, int winner, int cancelled,
                      const NamesMap& levelNames);
  virtual int BuildResultRows(const HandResult& result, int reason, int32_t tag,
                              ResultRowHeader& header, ResultRow* rows, int maxRows);
  virtual void AddPlayedMinutes(const ResultRow* rows, int count);
  virtual int ApplySavedResult(const int32_t* rows, size_t words, int32_t extra,
                               const NamesMap& names);
  virtual int32_t GetUserSeedWord2(int32_t userId) const;
  virtual int WithinSecondsOfStart(int seconds) const;
  virtual void MarkChairReady(int chair);
  virtual int CountdownAllowed() const { return 0; }
  virtual int CountdownActive() const;
  virtual int StartCountdown(int on, int seconds);
  virtual int CountdownSeconds() const { return countdownSeconds_; }
  virtual int CountUsersWithId() const;
  virtual int CountdownRemaining(uint32_t now) const;
  virtual void StopCountdown();
  virtual int MarkSittingOut();
  virtual void ZeroLeaverValues(ResultRow& row) const;
  virtual int SettleLeavingChair(ResultRow& out, int reason, int chair, int keep,
                                 const NamesMap& names);
  virtual int BuildLeaverRow(const ResultRow& settled, int32_t tag, ResultRowHeader& header,
                             ResultRow& row);
  virtual void AddLeaverMinutes(const ResultRow& row);
  virtual int BuildPlayerResultRows(const HandResult& result, int reason, int32_t tag,
                                    ResultRowHeader& header, ResultRow* rows, int maxRows);
  virtual int FillPlayerResultRows(const HandResult& result, int reason, int32_t tag,
                                   ResultRow* rows, int maxRows);
  virtual int32_t EmptyChairMask() const;
  virtual int32_t LimitLoss(int32_t deposit, int32_t change) const;
  virtual int32_t LeaverFee(int chair, int32_t* change);
  virtual int32_t LeaverDepositFee(int chair, int32_t deposit, int32_t* after);
  virtual void LeaverMoneyCheck(int32_t* change, int32_t* fee) const;
  virtual int AnyChairFlag40() const { return AnyChairFlag(kFlagUnnamed40); }
  virtual int AnyChairFullTableOnly() const { return AnyChairFlag(kFlagFullTableOnly); }
  virtual int AnyChairPartialTable() const { return AnyChairFlag(kFlagPartialTable); }
  virtual int SnapshotHook() { return 1; }
  virtual void SnapshotChairs(int all);
  virtual void SnapshotChair(int all, int chair);

  // --- robots, loss softening, kick time, locked state (robots.cpp)
  virtual int RobotHookSwitch() const { return 0; }
  virtual void RobotDeposits(HandResult& result, int reason, int32_t* scoreChanges);
  virtual int32_t SoftenLoss(int32_t amount);
  virtual void SofteningParameters(int* chance, int weights[4], int percents[4], int* n) const;
  virtual int ListSoftenedUsers(int32_t* ids, int32_t* amounts) const;
  virtual int KickTime() const;
  virtual void FillRobotsForViewer(int viewer, UserListRecord& list);
  virtual void FillRobot(int viewer, int32_t* entry);
  virtual void FillRobotKeepAttributes(int viewer, int32_t* entry);
  virtual void StoreRobotAttributes(int viewer, const UserListRecord& list);
  virtual void StoreNames(const UserListRecord& list);
  virtual std::string RobotName(int chair) const;
  virtual int GetLockedState() const;
  virtual void SetLockedState(int value);
  virtual int CountActivePlayers() const;
  virtual int IsChairActive(int chair) const;

  // --- accessors (tests, the local server)
  int32_t RoomId() const { return roomId_; }
  int32_t TableNumber() const { return tableNumber_; }
  int32_t LevelKind() const { return levelKind_; }
  int ChairCount() const { return chairs_; }
  int32_t TableOptions() const { return options_; }
  void SetTableOptions(int32_t options) { options_ = options; }
  int32_t Status() const { return hand_.status; }
  uint32_t StatusTick() const { return hand_.statusTick; }
  int32_t HandNumber() const { return round_.handNumber; }
  void SetHandNumber(int32_t n) { round_.handNumber = n; }
  int32_t Banker() const { return round_.banker; }
  void SetBanker(int32_t chair) { round_.banker = chair; }
  int32_t BaseScoreValue() const { return round_.baseScore; }
  int32_t BaseDepositValue() const { return round_.baseDeposit; }
  void SetBaseValues(int32_t score, int32_t deposit) {
    round_.baseScore = score;
    round_.baseDeposit = deposit;
  }
  int32_t ResultKind() const { return hand_.resultKind; }
  void SetResultKind(int32_t kind) { hand_.resultKind = kind; }
  uint32_t TurnTimeoutMs() const { return hand_.turnTimeoutMs; }
  const GameParams& Params() const { return round_.params; }
  GameParams& MutableParams() { return round_.params; }
  const char* GameId() const { return gameId_; }
  TableUser* SeatUser(int chair) const;
  int32_t ChairOptions(int chair) const;
  void SetChairOptions(int chair, int32_t options);
  int32_t ChairModeFlags(int chair) const;
  void SetChairModeFlags(int chair, int32_t flags);
  int32_t ChairStatusFlags(int chair) const;
  void SetChairStatusFlags(int chair, int32_t flags);
  int32_t GroupId(int chair) const;
  int32_t AccumulatedTurnMs(int chair) const;
  int32_t ChairViewValue(int chair) const;
  void SetChairViewValue(int chair, int32_t v);
  void SetAgreement(int requester, int answerer, int32_t value);
  void SetStandingAgreement(int chair, int32_t value);
  void SetRequestTick(int chair, uint32_t tick);
  int32_t AgreementFlag(int index) const { return round_.agreement[index]; }
  void SetAgreementFlag(int index, int32_t v) { round_.agreement[index] = v; }
  int32_t RobotDepositOf(int chair) const;
  int32_t SittingOutCount(int chair) const;
  const SeatSnapshot& Snapshot(int chair) const { return hand_.snapshots[chair]; }
  int32_t OwnerId() const { return ownerId_; }
  void SetOwner(int32_t id) { ownerId_ = id; }
  int OwnerChanged() const { return ownerChanged_; }
  const int32_t* RobotAttributeSlot(int viewer, int chair) const;
  const char* StoredName(int index) const;
  uint32_t ResetTick() const { return resetTick_; }
  int32_t RowFlagWord() const { return hand_.rowFlag; }
  void SetRowFlagWord(int32_t v) { hand_.rowFlag = v; }
  // A saved hand record for ApplySavedResult (the server keeps one between messages).
  void SaveHandRecord(const HandResult& record, int chair, int32_t word);
  int HasSavedHandRecord() const { return hand_.saved != nullptr; }
  const HandResult* SavedHandRecord() const { return hand_.saved.get(); }
  int64_t GameStartTime() const { return gameStartTime_; }
  // The settings files as the table last read them.
  const tableset::CachedSettingsFile& SettingsFile() const { return settings_; }
  const tableset::CachedSettingsFile& KickSettingsFile() const { return kickSettings_; }
  int32_t RoomInfoWord(int i) const { return roomInfo_[i]; }

 protected:
  int AnyChairOption(int32_t bit) const;
  int AnyChairFlag(int32_t bit) const;
  int AllSeatedOptions(int32_t bit) const;
  int IsDepositGame() const { return round_.agreement[1] != 0; }
  void PassOwnership(const TableUser& leaving);
  // Makes chair the current one from now; the turn that ends adds its time to its chair.
  void MoveTurnTo(int chair, uint32_t now);
  // Whether chair c is valid for the 8-entry arrays and the table.
  bool ChairOk(int chair) const { return chair >= 0 && chair < chairs_; }
  // Settlement helpers for the fee modes (game_table_money.cpp).
  int32_t DepositFeeFor(int32_t deposit, int32_t fee0) const;
  int32_t SmallestPositiveDeposit(bool fromSnapshots) const;
  int32_t BeforeScore(int chair) const;
  int32_t BeforeDeposit(int chair) const;
  void FillRowCommon(const HandResult& result, int chair, int32_t tag, ResultRow& row) const;
  void LookupLevelName(const NamesMap& names, int32_t level, char out[16]) const;

  // One chair: its user and what the room set for it. A full Reset and ClearChair give each
  // chair a fresh record.
  struct ChairState {
    TableUser* user = nullptr;
    int32_t options = 0;
    int32_t modeFlags = 0;
    int32_t groupId = -1;
    uint32_t requestTick = 0;     // the chair's last request
    int32_t status = 0;           // chair status flag bits; every Reset clears them, ResetRound not
    int32_t sittingOutCount = 0;  // consecutive hands the chair sat out
  };
  // A chair's part of the running hand; ClearChair clears it with the chair.
  struct ChairTurn {
    int32_t turnTimeMs = 0;         // accumulated turn time
    int32_t standingAgreement = 0;  // set: the chair agrees to every request
    uint32_t turnStart = 0;
    int32_t eventCount = 0;
  };
  // The running hand's state. Every Reset and ResetRound start it afresh (the status tick is
  // then the reset's moment).
  struct HandState {
    int32_t status = 0;
    uint32_t statusTick = 0;
    int32_t currentChair = -1;
    uint32_t turnTick = 0;          // start of the turn as shown; RestartTurnClock moves it
    uint32_t timeoutStartTick = 0;  // start of the turn for its time-out and the turn time
    uint32_t gameStartTick = 0;
    uint32_t turnTimeoutMs = 0;
    std::array<ChairTurn, kMaxChairs> chair = {};
    std::array<int32_t, kMaxChairs> chairViewValue = {};
    std::array<std::array<int32_t, kMaxChairs>, kMaxChairs> agreementMatrix = {};
    int32_t resultKind = 0;
    int32_t rowFlag = 0;
    std::array<SeatSnapshot, kMaxChairs> snapshots = {};
    std::unique_ptr<HandResult> saved;  // a saved hand record for ApplySavedResult
    int32_t savedChair = -1;
    int32_t savedWord = 0;
  };
  // The values a round of hands carries from hand to hand: a full Reset and ResetRound clear
  // them.
  struct RoundValues {
    std::array<int32_t, 7> agreement = {};
    GameParams params;
    int32_t baseScore = 0;
    int32_t baseDeposit = 0;
    int32_t firstHandFlag = 0;
    int32_t handNumber = 0;
    int32_t banker = 0;
    int32_t handRecordWord1 = 0;  // word 1 of the record given to PrepareHand; read by nothing here
  };

  // Zeroes the robot attribute and name buffers (they stay allocated).
  void ZeroBuffers();

  // Fields: the table's identity first, then the users and chairs, the round and the hand, and
  // the buffers.
  int32_t roomId_;
  int32_t roomInfo_[kRoomInfoWords] = {};
  int32_t tableNumber_;
  int32_t levelKind_;
  int32_t chairs_;
  int32_t options_;
  int32_t creationWord_;  // the constructor's sixth argument, kept; nothing here reads it
  std::map<int32_t, std::unique_ptr<TableUser>> users_;
  std::array<std::map<int32_t, TableUser*>, kMaxChairs> chairLookers_;
  std::array<ChairState, kMaxChairs> chairState_ = {};
  RoundValues round_;
  HandState hand_;
  std::array<int32_t, kMaxChairs> robotDeposits_ = {};
  char gameId_[32] = {};
  uint32_t resetTick_ = 0;
  uint32_t countdownStart_ = 0;
  int32_t countdownSeconds_ = 0;
  std::vector<int32_t> robotAttributes_;  // chairs x chairs slots of 8 ints
  std::vector<char> nameBuffer_;          // chairs x 52 bytes
  int64_t gameStartTime_ = 0;
  // Guards the locked state and the active-player counts, which other threads may read.
  mutable std::mutex crossThreadLock_;
  int lockedState_ = 0;
  int32_t ownerId_ = 0;
  uint8_t ownerChanged_ = 0;
  // The turn time-out adds this many seconds to the wait (1 generic, 2 landlord).
  int turnGraceSeconds_ = 1;
  // QdZvSvr.ini and the kick-time file, read again only when they change.
  mutable tableset::CachedSettingsFile settings_{tableset::GetIniPath};
  mutable tableset::CachedSettingsFile kickSettings_{tableset::GetKickIniPath};
};
