// CGameNotify: the handler of the server's notifications, run on the UI thread by the frame
// window under the engine's tick lock (recorded replays feed the same Dispatch). Dispatch maps
// each id of the framework to one virtual handler; each handler turns the body into changes of
// the application's data, calls of the root frame or events for the game view and the side
// bars. Every id has a minimum body length: a shorter body reaches no handler and Dispatch says
// so, so that the frame window reports it to the server (request 201162) without any exception
// crossing the call. The card game derives its handler from this class, takes its own ids
// first and passes every other id on to this Dispatch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class GameApp;

class CGameNotify {
 public:
  enum DispatchResult : int {
    kHandled = 0,        // the notification was read and acted on
    kIgnored = 1,        // no handler takes this id (or it does not apply now)
    kMalformedBody = 2,  // a handler takes the id but its body does not hold together
  };

  using Handler = void (CGameNotify::*)(const uint8_t* data, uint32_t length);
  // One row of the notification table: the id, the shortest body its handler reads, and the
  // handler.
  struct Entry {
    uint32_t id;
    uint32_t minLength;
    Handler handler;
  };
  // The table, ordered by id.
  static std::span<const Entry> Table();
  // The row of an id, or null.
  static const Entry* Find(uint32_t id);

  CGameNotify() = default;
  virtual ~CGameNotify() = default;
  // Hands one notification to its handler. data holds length bytes (null when length is 0) and
  // is valid during the call only.
  virtual DispatchResult Dispatch(uint32_t id, const uint8_t* data, uint32_t length);
  // Runs after Dispatch, outside the tick lock, whatever Dispatch returned: records the id, the
  // length and the tick count here and in the connection's last-dispatch record.
  virtual void AfterDispatch(uint32_t id, const uint8_t* data, uint32_t length);
  // The game part that follows the players of 211028 (length bytes; null when there is none).
  virtual void OnTablePlayersTail(const uint8_t* /*data*/, uint32_t /*length*/) {}

  // The last dispatch.
  uint32_t GetLastId() const { return lastId_; }
  uint32_t GetLastLength() const { return lastLength_; }
  uint32_t GetLastTick() const { return lastTick_; }

  // ---- Handlers, by id ----
  virtual void OnSystemNotice(const uint8_t* data, uint32_t length);        // 60031
  virtual void OnCallPlayer(const uint8_t* data, uint32_t length);          // 201200
  virtual void OnTableChat(const uint8_t* data, uint32_t length);           // 201210
  virtual void OnQuitRequest(const uint8_t* data, uint32_t length);         // 201212
  virtual void OnQuitVote(const uint8_t* data, uint32_t length);            // 201213
  virtual void OnServerMessageBox(const uint8_t* data, uint32_t length);    // 210530
  virtual void OnPlayerLeft(const uint8_t* data, uint32_t length);          // 211000
  virtual void OnPlayerLeave(const uint8_t* data, uint32_t length);         // 211010
  virtual void OnPlayerEnter(const uint8_t* data, uint32_t length);         // 211011
  virtual void OnLookerLeave(const uint8_t* data, uint32_t length);         // 211020
  virtual void OnHallForward(const uint8_t* data, uint32_t length);         // 211025
  virtual void OnTablePlayersList(const uint8_t* data, uint32_t length);    // 211028
  virtual void OnPlayerValues(const uint8_t* data, uint32_t length);        // 211030
  virtual void OnSilverShortEnd(const uint8_t* data, uint32_t length);      // 211110
  virtual void OnSeatEmptyEnd(const uint8_t* data, uint32_t length);        // 211120
  virtual void OnScoreShortEnd(const uint8_t* data, uint32_t length);       // 211130
  virtual void OnScoreOverEnd(const uint8_t* data, uint32_t length);        // 211132
  virtual void OnPlayerGamesLimit(const uint8_t* data, uint32_t length);    // 211134
  virtual void OnTableGamesLimit(const uint8_t* data, uint32_t length);     // 211136
  virtual void OnTimeLimit(const uint8_t* data, uint32_t length);           // 211137
  virtual void OnServerQuitText(const uint8_t* data, uint32_t length);      // 211138
  virtual void OnMatchTableData(const uint8_t* data, uint32_t length);      // 211150
  virtual void OnMatchRanking(const uint8_t* data, uint32_t length);        // 211170
  virtual void OnMatchOver(const uint8_t* data, uint32_t length);           // 211190
  virtual void OnMatchResult(const uint8_t* data, uint32_t length);         // 211191
  virtual void OnMatchBegin(const uint8_t* data, uint32_t length);          // 211199
  virtual void OnChatMessage(const uint8_t* data, uint32_t length);         // 211200
  virtual void OnMatchCancelled(const uint8_t* data, uint32_t length);      // 211201
  virtual void OnSignUpOk(const uint8_t* data, uint32_t length);            // 211203
  virtual void OnWithdrawn(const uint8_t* data, uint32_t length);           // 211204
  virtual void OnSignUpFailed(const uint8_t* data, uint32_t length);        // 211205
  virtual void OnWithdrawFailed(const uint8_t* data, uint32_t length);      // 211206
  virtual void OnOutCountFull(const uint8_t* data, uint32_t length);        // 211210
  virtual void OnPromotionInfo(const uint8_t* data, uint32_t length);       // 211220
  virtual void OnMatchTimeout();                                            // 211230
  virtual void OnMatchPlayerDetail(const uint8_t* data, uint32_t length);   // 211241
  virtual void OnSignUpCount(const uint8_t* data, uint32_t length);         // 211242
  virtual void OnSystemBoardText(const uint8_t* data, uint32_t length);     // 211243
  virtual void OnNoticeText(const uint8_t* data, uint32_t length);          // 211400
  virtual void OnClosedWithResult(const uint8_t* data, uint32_t length);    // 211410
  virtual void OnAvatarChanged(const uint8_t* data, uint32_t length);       // 211430
  virtual void OnMemberChanged(const uint8_t* data, uint32_t length);       // 211440
  virtual void OnPlayerResult(const uint8_t* data, uint32_t length);        // 211510
  virtual void OnSilverChanged(const uint8_t* data, uint32_t length);       // 211600
  virtual void OnScoreChanged(const uint8_t* data, uint32_t length);        // 211601
  virtual void OnTableChanged(const uint8_t* data, uint32_t length);        // 211700
  virtual void OnIdleTooLong(const uint8_t* data, uint32_t length);         // 211800
  virtual void OnCharmNotice(const uint8_t* data, uint32_t length);         // 211900
  virtual void OnPlayerNames(const uint8_t* data, uint32_t length);         // 211910
  virtual void OnNotify211920(const uint8_t* data, uint32_t length);        // 211920
  virtual void OnPlayerValue(const uint8_t* data, uint32_t length);         // 211930
  virtual void OnPlayerValueEx(const uint8_t* data, uint32_t length);       // 211931
  virtual void OnLotteryStatus(const uint8_t* data, uint32_t length);       // 214100
  virtual void OnLotteryChances(const uint8_t* data, uint32_t length);      // 214101
  virtual void OnLotteryResult(const uint8_t* data, uint32_t length);       // 214102
  virtual void OnLotteryBroadcast(const uint8_t* data, uint32_t length);    // 214103
  virtual void OnTaskRewardFailed(const uint8_t* data, uint32_t length);    // 214110

 private:
  void MatchTimeoutEntry(const uint8_t*, uint32_t) { OnMatchTimeout(); }
  void NothingEntry(const uint8_t*, uint32_t) {}
  static const Entry kTable[];

  uint32_t lastId_ = 0;
  uint32_t lastZero_ = 0;
  uint32_t lastLength_ = 0;
  uint32_t lastTick_ = 0;
};
