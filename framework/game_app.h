// GameApp: the client's one store of run-time state. It holds the hall's start-up fields, the
// room, the table with its players and lookers-on, the match records, configuration values
// and the links to the connection, the notification handler, the game-info store and the root
// frame object. Every other part reaches it through GetApp and reads it through the accessors
// below; the card game derives its application from it and fills in the hooks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/web_address.h"
#include "net/hall_records.h"
#include "platform/loop.h"

namespace engine {
class EngineObject;
class Entity;
class EventQueue;
struct EngineEvent;
}  // namespace engine

class CGameConnect;
class CGameFrameWnd;
class CGameNotify;
class CWaitOverlay;
class GameApp;
struct ReplayPlayerRecordV1;
class HallLink;

// The application object (the one made last), or null.
GameApp* GetApp();

// The game-info store of the card game. Word 1 counts the forced-quit requests sent at this
// table, word 2 holds the tick count of the last one.
class IGameData {
 public:
  virtual ~IGameData() = default;
  virtual int32_t GetWord(int index) const = 0;
  virtual void SetWord(int index, int32_t value) = 0;
  virtual void Reset() = 0;
  virtual int32_t GetBaseSilver() const = 0;
};

// The root frame object as the application sees it: its engine object, its event queue and
// its message boxes. The frame panel implements it and the frame window hands it over with
// GameApp::SetGameFrame.
class IGameFrame {
 public:
  virtual ~IGameFrame() = default;

  // ---- The screens the application's updates, the server entry and the notification handler
  // put on the root frame; a frame without them keeps these defaults (nothing shown) ----
  // Match wait phases of the enter answers and the match log-in answers' screens.
  virtual void ShowMatchWaitPhase1() {}
  virtual void ShowMatchWaitPhase2() {}
  virtual void ShowMatchWaitPhase3() {}
  virtual void StartMatchCountdown() {}
  virtual void ShowMatchNotSignedUp() {}
  virtual void ShowMatchWashout() {}
  virtual void ShowMatchEnded() {}
  virtual void ShowMatchLate() {}
  virtual void ShowMatchStarted() {}
  virtual void ShowMatchSystemCancel() {}
  virtual void ShowMatchSelfCancel() {}
  virtual void ShowMatchWaitSignUpCheck() {}
  virtual void ShowMatchSystemRejected() {}
  // Match notifications (the body as received).
  virtual void ShowEliminationRound(const uint8_t* /*data*/, size_t /*length*/) {}
  virtual void OnMatchBegin(const uint8_t* /*data*/, size_t /*length*/) {}
  virtual void OnMatchOver(const uint8_t* /*data*/, size_t /*length*/) {}
  // The player-detail popup shows fresh values of the user it shows.
  virtual void RefreshShownPlayerDetail() {}
  // The user whose detail the popup shows, 0 when none.
  virtual int32_t GetShownDetailUserId() const { return 0; }
  // Chat notices of a silver change (211600), a balance change (211930) and the names (211910).
  virtual void OnDepositNotice(const uint8_t* /*data*/, size_t /*length*/) {}
  virtual void OnChargeNotice(const uint8_t* /*data*/, size_t /*length*/) {}
  virtual void ForwardEvent80000062(const uint8_t* /*data*/, size_t /*length*/) {}
  // What the notification handler hands on (bodies as received, records of the table).
  virtual void OnQuitRequest(const uint8_t* /*data*/, size_t /*length*/) {}
  virtual void OnRandomTableAssigned(const uint8_t* /*data*/, size_t /*length*/) {}
  virtual void OnTableChanged(const uint8_t* /*data*/, size_t /*length*/) {}
  virtual void OnPlayerEnter(nbx::hall::UserRecord& /*record*/) {}
  virtual void OnPlayerLeave(nbx::hall::UserRecord& /*record*/) {}
  virtual void OnLookerLeave(nbx::hall::UserRecord& /*record*/) {}
  virtual void OnMatchResult(const uint8_t* /*data*/, size_t /*length*/) {}
  virtual void ShowPromotionInfo(const uint8_t* /*data*/, size_t /*length*/) {}
  virtual void OnMatchPlayerDetail(const uint8_t* /*data*/, size_t /*length*/) {}
  virtual void OnSignUpOk() {}
  virtual void OnWithdrawn() {}
  // The match screens' system board with a text (white, size 16).
  virtual void ShowSystemBoard(const char* /*text*/) {}

  virtual engine::EngineObject* GetRootObject() = 0;
  virtual engine::EventQueue* GetEventQueue() = 0;
  virtual void ShowMessageBox(const char* text, const engine::EngineEvent* okEvent,
                              const engine::EngineEvent* cancelEvent, int seconds, int flags,
                              const char* face) = 0;
  virtual void ShowMessageAndQuit(const char* text, int seconds, int flags, const char* face) = 0;
  virtual void ShowChoiceBox(const char* text, const char* link, int withSign, int seconds,
                             int flags, const char* face, const char* okImage,
                             const char* cancelImage) = 0;

  // ---- What the frame window and the hall link ask of the root frame; a frame without them
  // keeps these defaults ----
  // Whether the frame fills the work area (the window's maximised size is then the work area).
  virtual int IsFitted() const { return 1; }
  virtual int GetRestoredWidth() { return 0; }
  virtual int GetRestoredHeight() { return 0; }
  // The side bars' advert page starts once the start-up is done.
  virtual void StartAdvertPage() {}
  virtual void OnLookerEnter(nbx::hall::UserRecord& /*looker*/) {}
  virtual void ShowRoomPlayerDetail(const nbx::hall::UserRecord& /*user*/) {}
  virtual int IsShowingPlayerDetail(int32_t /*userId*/) const { return 0; }
  // Places the detail popup of the user at a point of the main window's client area.
  virtual void PlacePlayerDetailAt(int32_t /*userId*/, int /*x*/, int /*y*/) {}
  virtual void ConfirmQuit() {}
  virtual void RequestForcedQuit() {}
  // Set once the server let this client leave: the close handler then only closes.
  virtual int IsLeaveGranted() const { return 0; }
  // Set once the match quit board was confirmed: the close handler asks for the leave.
  virtual int IsQuitConfirmed() const { return 0; }
};

// The game view's step after a silver-range check answered 10 (requests 201165 and 201302).
class IMainGameView {
 public:
  virtual ~IMainGameView() = default;
  virtual void OnSilverRangeAccepted() = 0;
};

IGameData* GetAppGameInfo();
IGameFrame* GetAppGameFrame();
engine::EventQueue* GetGameFrameEventQueue();

// A buffer the card game lends for an answer: bytes beyond capacity are never written.
struct GameDataBlock {
  uint8_t* data = nullptr;
  size_t capacity = 0;
};

// The hall's command-line fields.
struct HallCommandLine {
  int32_t gameId = 0;
  std::string serverHost;   // at most 31 bytes
  int32_t roomListKey = 0;
  uint32_t hallWindow = 0;
  int32_t field4 = 0;
  int32_t userId = 0;
  int32_t lookOn = 0;
  int32_t relaunched = 0;
  std::string displayName;  // at most 127 bytes
  int32_t serverPort = 0;
};

// Room options (command-line field 12, room record 16).
enum : uint32_t { kRoomOptionSilver = 0x4, kRoomOptionNoLeaveInHand = 0x4000 };
// Room configs (field 13, room record 292).
enum : uint32_t {
  kRoomConfigNoForcedQuit = 0x2,
  kRoomConfigRandomTable = 0x8,
  kRoomConfig40 = 0x40,  // the enter request carries the own server record
  kRoomConfig80 = 0x80,
  kRoomConfigShowArrivalsWhenBusy = 0x1000,
  kRoomConfigSafeBox = 0x1000000,
};
// Room extension flags (field 14, room record 308), read by the card game only.
enum : uint32_t { kRoomExtFlag20000 = 0x20000, kRoomExtFlag40000 = 0x40000 };
// User status bits.
enum : uint32_t { kUserStatusMember = 0x1, kUserStatusFlag1000 = 0x1000 };

// One entry of the active configuration (request 201308).
struct ActiveConfigEntry {
  int32_t a = 0;
  int32_t b = 0;
  std::string text;
};

class GameApp {
 public:
  static constexpr int kMaxChairs = 8;
  static constexpr int kMaxLookers = 64;
  static constexpr int kMatchStatusWords = 17;
  static constexpr int kRoundHistory = 30;
  static constexpr size_t kHandResultSize = 432;

  // The [CommColors] defaults.
  static constexpr uint32_t kDefaultAdvHeaderColor = 0x355808;
  static constexpr uint32_t kDefaultAdvBkColor = 0xE5F1E1;
  static constexpr uint32_t kDefaultAdvGridColor = 0xD9E6D8;

  GameApp(const char* shortName, int defaultPort, int versionMajor, int versionMinor);
  virtual ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  // Strings.
  const std::string& GetGameName() const { return shortName_; }
  const std::string& GetGameDisplayName() const { return commandLine_.displayName; }
  const std::string& GetServerHost() const { return commandLine_.serverHost; }
  // Numbers of the command line and the records.
  int32_t GetGameId() const { return commandLine_.gameId; }
  int32_t GetUserId() const { return commandLine_.userId; }
  int32_t GetChairNo() const { return chairNo_; }
  int32_t GetTableNo() const { return table_.TableNumber(); }
  int32_t GetServerPort() const;
  uint32_t GetHallWnd() const { return commandLine_.hallWindow; }
  int32_t GetRoomListKey() const { return commandLine_.roomListKey; }
  int IsLookOn() const { return commandLine_.lookOn != 0 ? 1 : 0; }
  int IsRelaunched() const { return commandLine_.relaunched != 0 ? 1 : 0; }
  int IsStandalone() const { return standalone_; }
  void SetStandalone(int flag) { standalone_ = flag != 0 ? 1 : 0; }
  int32_t GetRoomId() const { return room_.RoomId(); }
  int32_t GetStartupField1() const { return tableHeadWord1_; }
  int32_t GetPlayerCount() const { return table_.PlayerCount(); }
  int32_t GetNotifyFileId() const { return room_.NotifyFileId(); }
  uint32_t GetRoomOptions() const { return room_.U32(16); }
  uint32_t GetRoomConfigs() const { return room_.U32(292); }
  uint32_t GetRoomExtFlags() const { return room_.U32(308); }
  int32_t GetRoomField820() const { return room_.Field820(); }
  int32_t GetRoomField828() const { return room_.Field828(); }
  int32_t GetRoomMinSilver() const { return room_.MinSilver(); }
  std::string GetRoomName() const { return room_.Name(); }
  std::string GetRoomAreaName() const { return room_.AreaName(); }
  std::string GetNotifyHost() const { return room_.NotifyHost(); }
  std::string GetMatchName() const { return match_.Name(); }
  std::string GetMatchAwardUrl() const { return match_.AwardUrl(); }
  int GetVersionMajor() const { return versionMajor_; }
  int GetVersionMinor() const { return versionMinor_; }

  // Colours of [CommColors] in the skin ini, read by the constructor.
  uint32_t GetAdvHeaderColor() const { return colors_[0]; }
  uint32_t GetAdvTextColor() const { return colors_[1]; }
  uint32_t GetAdvBkColor() const { return colors_[2]; }
  uint32_t GetAdvGridColor() const { return colors_[3]; }
  uint32_t GetPlayerViewHeaderColor() const { return colors_[4]; }
  uint32_t GetPlayerViewTextColor() const { return colors_[5]; }
  uint32_t GetTitleTextColor() const { return colors_[6]; }

  // Bits of the room values: 1 when set, else 0.
  int IsDepositRoom() const { return (GetRoomOptions() & kRoomOptionSilver) ? 1 : 0; }
  int HasRoomOption4000() const { return (GetRoomOptions() & kRoomOptionNoLeaveInHand) ? 1 : 0; }
  int HasRoomConfig2() const { return (GetRoomConfigs() & kRoomConfigNoForcedQuit) ? 1 : 0; }
  int HasRoomConfig40() const { return (GetRoomConfigs() & kRoomConfig40) ? 1 : 0; }
  int HasRoomConfig80() const { return (GetRoomConfigs() & kRoomConfig80) ? 1 : 0; }
  int IsRandomTableRoom() const { return (GetRoomConfigs() & kRoomConfigRandomTable) ? 1 : 0; }
  // Match state (match status word 2) against 500 and 600.
  int IsMatchStateBelow500() const { return matchStatus_[2] < 500 ? 1 : 0; }
  int IsMatchStateAtLeast500() const { return matchStatus_[2] >= 500 ? 1 : 0; }
  int IsMatchStateAtLeast600() const { return matchStatus_[2] >= 600 ? 1 : 0; }
  // The room's sign-up fee (kind 1 silver, 2 通宝) and the elimination round of the last table
  // data: no record names them yet, so they are 0 until set.
  int32_t GetMatchFeeKind() const { return matchFeeKind_; }
  int32_t GetMatchFeeAmount() const { return matchFeeAmount_; }
  void SetMatchFee(int32_t kind, int32_t amount) {
    matchFeeKind_ = kind;
    matchFeeAmount_ = amount;
  }
  int32_t GetEliminationRound() const { return eliminationRound_; }
  void SetEliminationRound(int32_t round) { eliminationRound_ = round; }

  void SetWord280(int32_t value) { word280_ = value; }
  int32_t GetWord280() const { return word280_; }

  // Lookups: chair records 0..7 first, then looker-on records 0..63; id 0 is never found.
  nbx::hall::UserRecord* FindUser(int32_t userId);
  const nbx::hall::UserRecord* FindUser(int32_t userId) const;
  const nbx::hall::StartupPlayerRecord* FindStartupPlayer(int32_t userId) const;
  int IsChairOccupied(int chair) const { return GetChairUserId(chair) != 0 ? 1 : 0; }
  int32_t GetChairUserId(int chair) const;
  int32_t GetUserChair(int32_t userId) const;
  int IsPlayerUser(int32_t userId) const;
  int IsLookOnUser(int32_t userId) const;
  int IsMemberUser(int32_t userId) const;
  int UserHasFlag1000(int32_t userId) const;
  int32_t GetUserField164(int32_t userId) const;
  std::string GetChairUserName(int chair) const;
  std::string GetUserName(int32_t userId) const;
  std::string GetChairDisplayName(int chair) const;
  std::string GetUserDisplayName(int32_t userId) const;
  int32_t GetMatchChairValue(int chair) const;
  std::string LookupNameById(int32_t levelId) const;

  // Records and tables, for the hall link, the notifications and the tests.
  HallCommandLine& CommandLine() { return commandLine_; }
  nbx::hall::RoomRecord& Room() { return room_; }
  const nbx::hall::RoomRecord& Room() const { return room_; }
  nbx::hall::TableRecord& Table() { return table_; }
  nbx::hall::MatchRecord& Match() { return match_; }
  nbx::hall::TableHead& Head() { return tableHead_; }
  // Records by index; an index out of range gives a scratch record that is not part of the table.
  nbx::hall::UserRecord& ChairRecord(int chair);
  nbx::hall::UserRecord& LookerRecord(int index);
  nbx::hall::StartupPlayerRecord& StartupPlayer(int chair);
  int32_t* MatchStatus() { return matchStatus_.data(); }
  std::array<uint8_t, kHandResultSize>& HandResult() { return handResult_; }
  std::map<int32_t, std::string>& LevelNames() { return levelNames_; }
  std::string& NoticeText() { return noticeText_; }
  void SetChairNo(int32_t chair) { chairNo_ = chair; }
  void SetTableNo(int32_t table) { table_.SetTableNumber(table); }
  void SetMatchClient(int flag) { matchClient_ = flag != 0 ? 1 : 0; }
  int IsSmallScreen() const { return smallScreen_; }
  void SetSmallScreen(int flag) { smallScreen_ = flag != 0 ? 1 : 0; }
  // Round scores: per chair the last kRoundHistory rounds, the totals and the round count.
  std::array<std::array<int32_t, kRoundHistory>, kMaxChairs>& RoundScores() { return roundScores_; }
  std::array<int32_t, kMaxChairs>& RoundTotals() { return roundTotals_; }
  int32_t& RoundCount() { return roundCount_; }
  int GetActiveConfigFlag() const { return activeConfigFlag_; }
  void SetActiveConfigFlag(int flag) { activeConfigFlag_ = flag; }

  // Versions named by a failed version check, for the hall.
  int32_t GetRequiredMajor() const { return requiredMajor_; }
  int32_t GetRequiredMinor() const { return requiredMinor_; }
  void SetRequiredVersion(int32_t major, int32_t minor) {
    requiredMajor_ = major;
    requiredMinor_ = minor;
  }
  int GetRestartOnExit() const { return restart_; }
  void SetRestartOnExit(int flag) { restart_ = flag != 0 ? 1 : 0; }
  int GetKeepWaitText() const { return keepWaitText_; }
  void SetKeepWaitText(int flag) { keepWaitText_ = flag != 0 ? 1 : 0; }
  int GetDisconnectedInHand() const { return disconnectedInHand_; }
  void SetDisconnectedInHand(int flag) { disconnectedInHand_ = flag; }

  // The frame's activity buttons and the server's active configuration.
  const std::vector<std::string>& GetFrameButtonNames() const { return frameButtonNames_; }
  std::map<int, ActiveConfigEntry>& ActiveConfig() { return activeConfig_; }
  std::vector<int>& ActiveButtons() { return activeButtons_; }

  // --- Web addresses, signed parameters and the browser (web_address.cpp) ---
  // The program ini's [Web] settings (defaults in framework/web_address.h).
  std::string GetSignKey() const;
  DomainListKey GetDomainListKey() const;
  std::string GetShopHost() const;
  // 1 when the address is http and its host passes the trusted-domain check against the
  // platform's list (GetDomainDatPath, GetDomainListKey): only such addresses are signed.
  int IsTrustedWebAddress(std::string_view url) const;
  // The page of activity button `index` (0..6) from the active configuration with its a and b
  // (0 without an entry); index 2 gets the MD5-signed block. "" when there is no page.
  std::string BuildSignedParams(int index, int32_t& a, int32_t& b);
  // The address, with "uid=..&sign=.." of the hall's sign joined when withSign is set and the
  // address is trusted (the sign request blocks for up to 6 s).
  std::string BuildWebUrl(const std::string& address, int withSign);
  // The charge page with hall_id, game_id, game_code, uid, sign, unix_time, v_sign and
  // init_money, in that order; the hall sign and v_sign only for a trusted address.
  std::string BuildChargeUrl(const std::string& url, int initMoney);
  static std::string Md5Hex(std::string_view text);
  // [ADVERT] WWW3, else the room's advert window page; [ADVERT] Pay, else "".
  std::string GetAdvertUrl() const;
  std::string GetPayUrl() const;
  // Opens the (built) address in the browser on an opening thread, which then posts
  // WM_URL_OPENED to `window`; the two-argument form posts to the window set with
  // SetUrlOpenedWindow. Shows the "opening" wait text. 0 when the address is not http or https
  // (logged) or too many openings run; else 1.
  int OpenUrlAsync(const std::string& address, int withSign, uint32_t window);
  int OpenUrlAsync(const std::string& address, int withSign);
  void SetUrlOpenedWindow(uint32_t window);
  void SetHallSignSource(HallSignSource source);
  // Commands of the platform's pages to the hall window, through the installed poster; 0
  // when none is installed or the hall window is gone.
  int PostHallCommand(uint32_t message, uint32_t w, uint32_t l);
  void SetHallPoster(HallPoster poster);
  void SetUrlOpener(UrlOpener opener);  // nullptr: plat::OpenUrl
  // Waits for every opening thread; the application's destruction does it too.
  void JoinUrlThreads();

 private:
  struct WebState;
  WebState& Web();
  std::shared_ptr<WebState> web_;

 public:

  // ---- Updates of players, table, hand results and match (game_app_updates.cpp,
  // game_app_match.cpp) ----
  // The notification handler, the connection's enter and log-in answers and the card game call
  // these with the bodies as received (data may be null when length is 0). Each reads only
  // inside the body and writes only inside the records: a count is cut to the records' 8 chairs
  // (and to what the body holds), a chair outside 0 to 7 is ignored, and so is a body too short
  // for the fields the operation needs. Frame calls are skipped while there is no root frame;
  // side-bar events are skipped while the named object is missing.
  static constexpr size_t kTablePlayersHead = 64;     // 211028: entries from here
  static constexpr int kTablePlayersMaxIds = 13;
  static constexpr size_t kEnterPlayersHead = 60;     // 210210: entries from here
  static constexpr size_t kTableChangeHead = 68;      // 211700: entries from here
  static constexpr size_t kPlayerNameEntry = 52;      // 211910
  static constexpr size_t kRankingHeaderSize = 24;
  static constexpr size_t kRankingEntrySize = 64;
  static constexpr int kMaxRankingEntries = 100;
  static constexpr size_t kRankingBlockSize = kRankingHeaderSize + kMaxRankingEntries * kRankingEntrySize;
  static constexpr size_t kCountdownAnswerSize = 328;
  static constexpr size_t kWelfareConfigSize = 124;
  static constexpr uint32_t kTextAndQuitWaitMs = 5000;
  // Chat and notice lines are at most this many bytes (texts in them are cut on a character
  // boundary).
  static constexpr size_t kMaxChatLine = 255;

  // Silver-range answers 210541 / 210542 (carried silver at 8, the room's limit at 12).
  virtual void PromptSilverBelowMin(const uint8_t* data, uint32_t length);
  virtual void PromptSilverAboveMax(const uint8_t* data, uint32_t length);
  // Results of the welfare requests (the 124-byte answer record may be null).
  virtual void OnWelfareConfigResult(int result, const char* errorText, int32_t value,
                                     const uint8_t* record);
  virtual void OnSilverRewardResult(int result, const char* errorText, int32_t value,
                                    int32_t kind, int32_t amount);
  // Table membership: 211028, the players of a 210210 answer, 211700.
  virtual void OnTablePlayers(const uint8_t* data, size_t length);
  virtual void UpdateOtherPlayers(const uint8_t* data, size_t length);
  virtual void OnTableChangedPlayers(const uint8_t* data, size_t length);
  // The hand-score ring: one int per chair (GetChairCount of them, at most 8).
  virtual void ResetRoundScores();
  virtual void AddRoundScores(const int32_t* scores);
  // kCmdRefreshAdvertScores to "AdvertBar", kCmdRefreshUserListRows and kCmdForgetCardViewers
  // to "UserListBar" (framework/frame_commands.h).
  virtual void RefreshAdvertBar();
  virtual void RefreshUserListBar();
  virtual void RefreshUserListBar2();
  // A TableHead and its StartupPlayerRecords (211150): 1 when taken, 0 when the body does not
  // hold the head and the count (at most 8) of records it names.
  virtual int SetTableData(const uint8_t* data, size_t length);
  // The card game's hand result (the first 432 bytes of 211080); a shorter body is ignored.
  virtual void UpdateTableData(const uint8_t* data, size_t length);
  // Values of one player: 211510, 211600, 211601, 211930, 211931, 211910.
  virtual void OnPlayerResult(const uint8_t* data, size_t length);
  virtual void SetChairSilver(const uint8_t* data, size_t length);
  virtual void SetChairScore(const uint8_t* data, size_t length);
  virtual void OnPlayerValueChanged(const uint8_t* data, size_t length);
  virtual void OnPlayerValueChangedEx(const uint8_t* data, size_t length);
  virtual void OnNotify211910(const uint8_t* data, size_t length);
  // Avatar (211430) and member (211440) changes: 1 when a record changed, else 0.
  virtual int OnNotify211430(const uint8_t* data, size_t length);
  virtual int OnNotify211440(const uint8_t* data, size_t length);
  // The match's ranking: the own entry first, then (with the qualifying flag) the qualifying
  // entries as received, then the rest by rank; kCmdMatchRankingSorted to the side bars and the view.
  virtual void SortMatchRanking();
  // Answers of the enter-game request of a game-table client (210200, 210210, 210220).
  virtual void OnMatchWaitPhase1(const uint8_t* data, size_t length);
  virtual void OnMatchWaitPhase2(const uint8_t* data, size_t length);
  virtual void OnMatchWaitPhase3(const uint8_t* data, size_t length);
  // Log-in answer 210500 (328 bytes: start-up player record 0 and the match status); a shorter
  // answer changes nothing.
  virtual void OnMatchCountdown(const uint8_t* data, size_t length);
  // The other log-in answers: each shows its picture on the root frame.
  virtual void ShowMatchNotSignedUp(const uint8_t* data, size_t length);
  virtual void ShowMatchWashout(const uint8_t* data, size_t length);
  virtual void ShowMatchEnded(const uint8_t* data, size_t length);
  virtual void ShowMatchLate(const uint8_t* data, size_t length);
  virtual void ShowMatchStarted(const uint8_t* data, size_t length);
  virtual void ShowMatchSystemCancel(const uint8_t* data, size_t length);
  virtual void ShowMatchSelfCancel(const uint8_t* data, size_t length);
  virtual void ShowMatchWaitSignUpCheck(const uint8_t* data, size_t length);
  virtual void ShowMatchSystemRejected(const uint8_t* data, size_t length);
  // Shows the text as wait text for 5 s (a platform wait on the UI thread), hides it and asks
  // the main window to close.
  virtual void ShowTextAndQuit(const char* text);
  // What the match notifications change in the application: 211170 (ranking; 0 when the body
  // is shorter than the header), 211199, 211190 and 211150 (1 when the table data was taken).
  int OnMatchRankingNotice(const uint8_t* data, size_t length);
  void OnMatchBeginNotice(const uint8_t* data, size_t length);
  void OnMatchOverNotice(const uint8_t* data, size_t length);
  int OnMatchTableDataNotice(const uint8_t* data, size_t length);
  // The ranking block (header and up to 100 entries) and its entries' count as stored.
  uint8_t* MatchRanking() { return ranking_.data(); }
  int GetMatchRankingCount() const;
  // How ShowTextAndQuit and a failed entry keep the UI thread waiting (tests replace it; the
  // default is plat::SleepMs, during which the wait dialog keeps painting and no queued
  // message is dispatched).
  using UiWait = std::function<void(uint32_t ms)>;
  void SetUiWait(UiWait wait) { uiWait_ = std::move(wait); }
  void WaitOnUiThread(uint32_t ms);
  // Asks the main window to close (a close message to it; nothing without a main window).
  virtual void CloseMainWindow();

  // ---- Server entry (game_entry.cpp) ----
  static constexpr uint32_t kEntryFailedWaitMs = 2000;
  // A match client logs in to the match, a game-table client enters its table; standalone
  // there is no server and both give 1. On failure the reason is shown as wait text for 2 s,
  // then the main window closes (0).
  virtual int EnterServer();
  virtual int EnterMatch();
  virtual int EnterGame();
  // Starts the frame window's keep-alive timer (a game-table client, once at its table).
  virtual void StartKeepAlive();
  // The server closed the table for this client (211000): closing the window then asks
  // nothing more.
  virtual void ClearFrameCloseFlag();
  // Hands a value of the server to the hall (211025, hall message kMsgHallForward with the main
  // window's id).
  virtual void ForwardToHall(int32_t value);
  // The lookup of a start-up player record that may be written.
  nbx::hall::StartupPlayerRecord* FindStartupPlayerToWrite(int32_t userId);

  // Paths: the exe folder ends with '\'.
  std::string GetExeDir() const;
  std::string GetTempDir() const;
  std::string GetIniPath() const;
  std::string GetSkinIniPath() const;
  std::string GetHallIniPath() const;
  std::string GetUserDataPath() const;
  // The program ini's [Server] KeyTable: a 512-byte key table file replacing the built-in one
  // (empty: the built-in table, which the local server shares).
  std::string GetKeyTablePath() const;

  // Forwarding to the root frame object; nothing while there is none.
  void SetGameFrame(IGameFrame* frame) { frame_ = frame; }
  void ShowMessageBox(const char* text, const engine::EngineEvent* okEvent,
                      const engine::EngineEvent* cancelEvent, int seconds, int flags,
                      const char* face);
  void ShowMessageAndQuit(const char* text, int seconds, int flags, const char* face);
  void ShowChoiceBox(const char* text, const char* link, int withSign, int seconds, int flags,
                     const char* face, const char* okImage, const char* cancelImage);
  // Sends command 80000057 with the text (the caller's; used during the call only) to the side
  // bars at once. Virtual so that a test harness can keep every line.
  virtual void AppendChatText(const char* text);

  // The comm thread (comm_thread.cpp).
  int StartCommThread();
  void StopCommThread();
  // Shows (show != 0) or hides the wait text; the post result, 0 without a comm thread.
  int ShowWaitText(const char* text, int show);
  // Shows the text and hides it after `seconds`.
  int ShowWaitTextTimed(const char* text, int seconds);

  // Application operations built on the connection (game_app_requests.cpp).
  void QuitAndDisconnect();
  void CloseConnection();

  // The four conversions between the client's, the server's and the start-up records.
  virtual void ServerUserToUserRecord(nbx::hall::UserRecord& record,
                                      const nbx::hall::ServerUserRecord& server) const;
  virtual void UserRecordToServerUser(nbx::hall::ServerUserRecord& server,
                                      const nbx::hall::UserRecord& record) const;
  void ConvertStartupPlayer(nbx::hall::UserRecord& record,
                            const nbx::hall::StartupPlayerRecord& player, int32_t chair,
                            int32_t table);
  void ApplyTableHead();
  // The snapshot of a table-game replay (framework/replay_records.cpp): the room, table number,
  // player count, room options and configs from the brief; one chair's fields from its replay
  // player record (the record's other fields keep their values).
  void SetRoomBrief(const nbx::hall::RoomBrief& brief);
  void ConvertUserRecord148(nbx::hall::UserRecord& record, const ReplayPlayerRecordV1& player) const;

  // ---- Start-up, shutdown, the main window and the hall link (app_startup.cpp, hall_link.cpp) ----
  // The process's command line: its one argument, as bytes (main() hands it over).
  void SetProcessCommandLine(std::string text) { processCommandLine_ = std::move(text); }
  virtual int InitInstance();
  virtual int ExitInstance();
  int ParseCommandLine();
  int ConnectGameServer();
  void LaunchHall();
  int Relaunch();
  int RelaunchWithArgs(const char* text);
  // The one argument a relaunch passes: the fifteen fields in double quotes.
  std::string BuildRelaunchCommandLine() const;
  // The registry key of the program's settings (the game display name once the command line
  // is taken).
  const std::string& GetRegistryKey() const { return registryKey_; }
  // How a program is started (tests replace it): true when it started.
  using ProgramStarter =
      std::function<bool(const std::string& program, const std::vector<std::string>& args)>;
  static void SetProgramStarter(ProgramStarter starter);
  // What the default CreateFramePanel makes: the program installs the root frame's factory
  // (framework/ cannot name it); without one the window has no root object.
  using FramePanelFactory = std::function<std::unique_ptr<engine::Entity>()>;
  static void SetFramePanelFactory(FramePanelFactory factory);
  CGameFrameWnd* GetFrameWnd() const { return frameWnd_.get(); }
  void SetFrameWnd(std::unique_ptr<CGameFrameWnd> wnd);
  // The wait dialog's overlay on the UI thread (made by InitInstance); it goes before the comm
  // thread stops.
  void CloseWaitOverlay();

  // The hall link: opened in the link folder by InitInstance (tests open their own).
  int OpenHallLink(const std::string& linkDir);
  void CloseHallLink();
  HallLink* GetHallLink() const { return hallLink_.get(); }
  // The hall key: the program ini's [Hall] HallKeyHex, else the shared default.
  std::vector<uint8_t> GetHallKey() const;
  // Names the frame window to the comm thread (its loop window) and to the hall (its window on
  // the hall link).
  void RegisterFrameWindow(plat::WindowId frameWindow, uint32_t hallLinkWindow);
  // The main window's id on the hall link, 0 before it exists.
  uint32_t GetMainLinkWindow() const { return mainLinkWindow_; }
  int HallWindowExists();
  // Leave record to the hall; 1 when the hall took it.
  int NotifyHallLeave(uint32_t window);
  int SendUrlToHall(const char* text, int kind);
  std::string RequestHallSign();
  int PostToHall(uint32_t message, uint32_t w, uint32_t l);
  int32_t FindAdjacentRoom(int direction);
  int RequestRoomSwitch(int32_t targetKey);
  void SwitchToNextRoom();
  void SwitchToPreviousRoom();
  void ResetRoomList(int32_t switchKind);
  void AddRoomListEntry(const nbx::hall::RoomEntry& entry);
  const std::vector<nbx::hall::RoomEntry>& RoomList() const { return roomList_; }
  int32_t GetRoomSwitchKind() const { return roomSwitchKind_; }
  // Stores decoded start-up data; OnGameStartup gives 1 when the own user is at the table as
  // the command line says.
  int OnGameStartup(const nbx::hall::HallStartupData& data);
  int OnMatchStartup(const nbx::hall::MatchStartupData& data);

  // Virtual operations with their base behaviours; those marked hook are the card game's.
  virtual int GetBusyFlag() const { return busy_; }
  virtual int IsMatch() const { return matchClient_; }
  virtual void SetBusy() { busy_ = 1; }
  virtual void ClearBusy() { busy_ = 0; }
  virtual int CreateMainWindow();
  virtual std::unique_ptr<engine::Entity> CreateFramePanel();
  virtual int GetChairCount() const = 0;                      // hook
  virtual CGameNotify* GetNotify() { return nullptr; }        // hook
  virtual CGameConnect* GetConnect() { return nullptr; }      // hook
  virtual int32_t GetEnterValue() const { return 0; }         // hook
  virtual GameDataBlock GetGameDataBlock() { return {}; }     // hook
  virtual GameDataBlock GetGameDataBlock2() { return {}; }    // hook
  virtual IGameData* GetGameInfo() { return nullptr; }        // hook
  virtual void PlaySoundResource(const char* /*name*/, uint32_t /*flags*/) {}  // hook
  virtual int GetGameValue58() const { return 0; }            // hook
  // The match time of the match data: negative while a match runs, minus the seconds already
  // played, so that the match list's clock resumes from there. Nothing sets it yet: 0.
  virtual int32_t GetMatchTimeValue() const { return 0; }
  virtual IGameFrame* GetGameFrame() const { return frame_; }
  // The root object's child "MainGame" (game view) and "SubSystem" (side bars).
  virtual engine::Entity* GetMainGame() const;
  virtual engine::Entity* GetSubSystem() const;
  virtual int GetValue62(int /*ignored*/) const { return 0; }
  virtual void OnHook64() {}                                  // hook
  virtual void SetReplayMode(int flag);
  virtual int IsReplayMode() const { return replay_; }
  virtual int HasRoomExtFlag20000() const { return (GetRoomExtFlags() & kRoomExtFlag20000) ? 1 : 0; }
  virtual int HasRoomExtFlag40000() const { return (GetRoomExtFlags() & kRoomExtFlag40000) ? 1 : 0; }
  virtual int32_t GetTableHeadWord35() const { return replay_ ? 0 : tableHead_.Word35(); }
  virtual std::string GetPortraitDir() const;
  virtual std::string GetCharacterDir(int characterId) const;
  virtual void InitFrameButtonNames();
  // 0 in a room without forced-quit requests, else 1 while fewer than two were sent here.
  virtual int CanRequestForcedQuit();                         // hook
  virtual int IsSafeBoxRoom() const;
  // Ends a balance change of 211931 with its body; the card game may take it.
  virtual void OnHook122(const uint8_t* /*data*/, size_t /*length*/) {}

 protected:
  // Re-reads the program ini's [Test] IsMatch and the skin colours (the constructor does it).
  void LoadSettings();
  // The window CreateMainWindow makes: a CGameFrameWnd; the card game makes its own kind.
  virtual std::unique_ptr<CGameFrameWnd> MakeFrameWindow();

 private:
  nbx::hall::UserRecord scratchUser_;
  nbx::hall::StartupPlayerRecord scratchPlayer_;

  // Start-up, the main window and the hall link.
  // The destructor's steps: the relaunch when asked, then the frame window and the hall link.
  void ShutDown();
  std::string processCommandLine_;
  std::string registryKey_;
  std::unique_ptr<HallLink> hallLink_;
  std::unique_ptr<CGameFrameWnd> frameWnd_;
  std::unique_ptr<CWaitOverlay> waitOverlay_;
  uint32_t mainLinkWindow_ = 0;
  std::vector<nbx::hall::RoomEntry> roomList_;
  int32_t roomSwitchKind_ = 0;

  int replay_ = 0;
  int smallScreen_ = 0;
  int standalone_ = 0;
  int keepWaitText_ = 0;
  int matchClient_ = 0;
  int restart_ = 0;
  int32_t requiredMajor_ = 0;
  int32_t requiredMinor_ = 0;
  int versionMajor_;
  int versionMinor_;
  int defaultPort_;
  std::string shortName_;
  IGameFrame* frame_ = nullptr;
  std::map<int32_t, std::string> levelNames_;
  int disconnectedInHand_ = 0;
  int busy_ = 0;
  int32_t matchFeeKind_ = 0;
  int32_t matchFeeAmount_ = 0;
  int32_t eliminationRound_ = 0;
  HallCommandLine commandLine_;
  int32_t chairNo_ = -1;
  int32_t word280_ = 0;
  nbx::hall::RoomRecord room_;
  nbx::hall::TableRecord table_;
  nbx::hall::MatchRecord match_;
  std::array<uint8_t, kHandResultSize> handResult_{};
  std::array<nbx::hall::UserRecord, kMaxChairs> chairs_;
  std::array<nbx::hall::UserRecord, kMaxLookers> lookers_;
  nbx::hall::TableHead tableHead_;
  int32_t tableHeadWord1_ = 0;
  std::array<nbx::hall::StartupPlayerRecord, kMaxChairs> startupPlayers_;
  std::array<int32_t, kMatchStatusWords> matchStatus_{};
  std::string noticeText_;
  std::string skinIniPath_;
  std::array<uint32_t, 7> colors_{};
  std::array<std::array<int32_t, kRoundHistory>, kMaxChairs> roundScores_{};
  std::array<int32_t, kMaxChairs> roundTotals_{};
  int32_t roundCount_ = 0;
  std::vector<std::string> frameButtonNames_;
  std::map<int, ActiveConfigEntry> activeConfig_;
  std::vector<int> activeButtons_;
  int activeConfigFlag_ = 1;
  std::array<uint8_t, kRankingBlockSize> ranking_{};
  UiWait uiWait_;
};
