// CCardGameView: the card table of the card-game family, the root frame's child "MainGame". It
// owns what is drawn on the table (a board per seat, a pool of card sprites, the action and sort
// buttons, the turn clock, the background, the pass prompt and the wait picture), turns engine
// events, button commands and mouse input into actions, and turns the table's notifications into
// sprites and board marks.
//
// The landlord view (CLandlordView) derives from this class. It is expected to override, with
// versions that never call these:
//   GetTableState, GetSeatRecord, GetCardCount, OnWaitSolo, CreatePlayerBoards,
//   CreateCardSprites, CreateButtons, CreateClock, CreateBackground, OnStart, ThrowSelected,
//   Pass, Hint, SelectHintCards, NextHint, OnClockTick, ApplySoundSetting, ChangeTable,
//   OnPlayerStarted, OnGameStart, OnCardsThrown, OnPass, OnCardsShown, OnAuction,
//   OnAuctionFinished, ResetHand, ShowStartButton, StartDeal, DealRound, OnDealOver,
//   OnResultConfirm, PlayWaitSoloAnimation, OnTableStatus, ShowPassText, PlaceCardCount,
//   SortSeatCards, ApplyDragSelection, UpdateButtons, ShowPlayButtons, OnTimeOut, ShowInfoBox,
//   OnTrusteeTick, SelectCardsOfType, CompleteSelection, UpdatePlayButton, SetSeatCards,
//   ThrowCards, IsPartnerChair, SelectCardImages, SetActiveSeat;
// and of the engine and view-base hooks: OnCreate, HandleEvent (its own switch first, then this
// one for every code it leaves), Layout, OnStartupDone, OnArrangeTable, OnHandEnd and
// OnBankerDecided. Everything else (seat mapping, lookups and lists, the type selections and
// sorting commands, trustee switching, the clock, the table messages, the game-request wrapper)
// it inherits as it is; ThrowSelected's and Pass's family bodies are usable by it as well
// (a ThrowCards of its own leaves the server's refusal text in requestError_, which
// ThrowSelected writes to the chat).
//
// Family operations that read or write the last play or a seat record need GetTableState and
// GetSeatRecord; in this class both return null and those operations then do nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/event.h"
#include "game/family/card_sprite.h"
#include "game/family/card_view_hands.h"
#include "game/family/game_view_base.h"
#include "net/game_ids.h"
#include "table/card_types.h"
#include "table/landlord_game_data.h"

namespace engine {
class Button;
class Entity;
class NumberText;
class PictureEntity;
class TextEntity;
}  // namespace engine
namespace plat {
class Cursor;
}  // namespace plat

class CCardGameApp;
class CCardGameConnect;
class CLandlordGameInfo;
class CPlayerBoard;
namespace nbx::hall {
struct UserRecord;
}  // namespace nbx::hall

// Commands and timed events of the card table (the card sprites' own codes are in card_sprite.h).
inline constexpr uint32_t kCmdViewStart = 80000004;
inline constexpr uint32_t kCmdViewAnswerCardView = 80000007;
inline constexpr uint32_t kCmdViewDealRound = 80000107;
inline constexpr uint32_t kCmdViewClockTick = 80000108;
inline constexpr uint32_t kCmdViewMoveResultBox = 80000109;
inline constexpr uint32_t kCmdViewResumeAfterHand = 80000110;
inline constexpr uint32_t kCmdViewTableClick = 80000111;
inline constexpr uint32_t kCmdViewShowAvatar = 80000112;
inline constexpr uint32_t kCmdViewHideAvatar = 80000113;
inline constexpr uint32_t kCmdViewTableRightClick = 80000120;
inline constexpr uint32_t kCmdViewFirstButton = 80000126;
inline constexpr uint32_t kCmdViewThrow = 80000126;
inline constexpr uint32_t kCmdViewPass = 80000127;
inline constexpr uint32_t kCmdViewHint = 80000128;
inline constexpr uint32_t kCmdViewAskCardView = 80000129;
inline constexpr uint32_t kCmdViewAskCardView2 = 80000130;
inline constexpr uint32_t kCmdViewCheckResult = 80000131;
inline constexpr uint32_t kCmdViewResultConfirm = 80000132;
inline constexpr uint32_t kCmdViewNextHand = 80000133;
inline constexpr uint32_t kCmdViewSelectSingles = 80000134;
inline constexpr uint32_t kCmdViewSelectPairs = 80000135;
inline constexpr uint32_t kCmdViewSelectTriples = 80000136;
inline constexpr uint32_t kCmdViewSortByRank = 80000137;
inline constexpr uint32_t kCmdViewSelectBombs = 80000138;
inline constexpr uint32_t kCmdViewSortByCount = 80000139;
inline constexpr uint32_t kCmdViewSortBySuit = 80000140;
inline constexpr uint32_t kCmdViewTrustee = 80000141;
inline constexpr uint32_t kCmdViewClose = 80000142;
inline constexpr uint32_t kCmdViewNothing = 80000143;
inline constexpr uint32_t kCmdViewBid1 = 80000144;
inline constexpr uint32_t kCmdViewBid2 = 80000145;
inline constexpr uint32_t kCmdViewBid3 = 80000146;
inline constexpr uint32_t kCmdViewNoBid = 80000147;
inline constexpr uint32_t kCmdViewLastButton = 80000147;
inline constexpr uint32_t kCmdViewAutoPass = 80000150;
// Table events of the frame and the framework.
inline constexpr uint32_t kCmdViewArrangeTable = 80000002;
inline constexpr uint32_t kCmdViewResetTable = 80000003;
inline constexpr uint32_t kCmdViewWaitSolo = 80000011;
inline constexpr uint32_t kCmdViewMatchWait2 = 80000012;
inline constexpr uint32_t kCmdViewMatchWait3 = 80000013;
inline constexpr uint32_t kCmdViewRefreshBoards = 80000018;
inline constexpr uint32_t kCmdViewRefreshSeats = 80000020;
inline constexpr uint32_t kCmdViewMatchRanks = 80000022;
inline constexpr uint32_t kCmdViewOwnBoard = 80000030;
inline constexpr uint32_t kCmdViewOwnNamePlate = 80000052;
inline constexpr uint32_t kCmdViewStopClock = 80000053;
inline constexpr uint32_t kCmdViewIgnored = 80000084;
inline constexpr uint32_t kCmdViewSoundSetting = 80000085;
inline constexpr uint32_t kCmdViewChangeTable = 80000101;
inline constexpr uint32_t kCmdViewRoomAction = 80000102;
// Delivered to the ask-view button 15 seconds after a request: it takes the mouse again.
inline constexpr uint32_t kCmdAskViewUnlock = engine::kEventEnabled;

// Inner ids of the table messages (notification 229500, request 229510).
inline constexpr int32_t kTableMsgPlayerBack = nbx::ids::kInnerComeBack;
inline constexpr int32_t kTableMsgPlayPhase = nbx::ids::kInnerBack;
inline constexpr int32_t kTableMsgOverTime = nbx::ids::kInnerTimeOutHint;
inline constexpr int32_t kTableMsgTrusteeOn = nbx::ids::kInnerTrusteeOn;
inline constexpr int32_t kTableMsgTrusteeOff = nbx::ids::kInnerTrusteeOff;
inline constexpr int32_t kTableMsgSeatLast = 19840332;
inline constexpr int32_t kTableMsgCardFirst = nbx::ids::kInner19840335;
inline constexpr int32_t kTableMsgCardsShown = nbx::ids::kInnerCardsShown;
inline constexpr int32_t kTableMsgOfflineClock = nbx::ids::kInnerOfflineClock;

class CCardGameView : public CGameViewBase {
 public:
  static constexpr int kMaxSprites = 216;
  static constexpr int kMaxBoards = 8;
  static constexpr int kSortButtons = 6;
  // The family's reading and search mask.
  static constexpr int32_t kHintTypes = 0x81767;
  static constexpr uint32_t kClockPeriodMs = 1000;
  static constexpr uint32_t kAutoPassDelayMs = 1000;
  static constexpr uint32_t kTrusteeLockMs = 5000;
  static constexpr uint32_t kAskViewLockMs = 15000;
  static constexpr uint32_t kHoverAfterRaiseMs = 300;
  static constexpr int kTrusteeTickLimitDefault = 2;
  static constexpr int kCardViewColor = 2906200;
  static constexpr int32_t kFourJokersType = 0x80000;
  static constexpr int kSortBigButton = 4;  // "btn_SortBig" in the sort buttons
  static constexpr int kAvatarPopupW = 135;
  static constexpr int kAvatarPopupH = 270;
  static constexpr uint32_t kAvatarPopupLink = 0x13C0EB;
  static constexpr double kButtonZ = 10000.0;
  static constexpr double kClockZ = 10500.0;
  static constexpr double kBackgroundZ = -999990.0;
  static constexpr double kWaitPictureZ = 52000.0;
  static constexpr int kToolTipWidth = 120;
  static constexpr int kPassBodyBytes = 56;
  static constexpr int kReplyOk = 10;
  // A play request's result when nothing was sent yet: the play waits for a choice.
  static constexpr int kNothingSent = 0;
  static constexpr int kNoReply = 10100;
  static constexpr int kMbIconInformation = 0x40;
  static constexpr int kActionButtonGap = 80;
  // A thrown card's flight to the table, and the pass mark's kind.
  static constexpr uint32_t kFlightMs = 130;
  static constexpr int32_t kPassTextKind = 0x20000000;
  static constexpr double kRequestBoxZ = 90000.0;
  static constexpr int kStartedColor = 8421504;
  static constexpr int kOfflineColor = 4953725;
  // Bytes before a table message's inner data.
  static constexpr size_t kTableMessageHead = 20;
  // Engine integers published with the card images (the others are named by the board and
  // the frame).
  static constexpr uint32_t kIntGreyColour = 50015;
  static constexpr uint32_t kIntOwnCardWidth = 50018;
  static constexpr uint32_t kIntSideCardWidth = 50020;
  // The colour of a returning player's line (the frame's highlight setting).
  static constexpr uint32_t kSettingBackColour = 50014;
  // A hint walk stops after this many searches whatever the rules answer.
  static constexpr int kMaxHintSteps = 256;

  CCardGameView();
  ~CCardGameView() override;

  // ---- Engine and view-base hooks.
  // Creation: clock, background, mouse input, boards, sprites, buttons, the hand reset when no
  // hand is played, cursors, sort modes 1, the sound setting.
  void OnCreate() override;
  // The family switch: card events, buttons, the automatic pass, the table events; other codes
  // go to CGameViewBase.
  int HandleEvent(const engine::EngineEvent* ev) override;
  void Layout() override;
  void OnStartupDone() override;
  void OnArrangeTable() override;
  void OnResetTable() override;
  void OnHandEnd() override;
  void OnBankerDecided() override;
  void RequestRoomAction() override;
  void OnUserRecordUpdated(const uint8_t* body, size_t length) override;

  // ---- The view's operations, in slot order.
  virtual TableState* GetTableState() { return nullptr; }
  virtual ChairRecord* GetSeatRecord(int /*chair*/) { return nullptr; }
  virtual int GetCardCount() const { return kMaxSprites; }
  virtual void RecordNotify(uint32_t id, const uint8_t* body, size_t length);
  virtual void RecordTableNotify(uint32_t id, const uint8_t* body, size_t length);
  virtual void RecordMatchNotify(uint32_t id, const uint8_t* body, size_t length);
  virtual void OnBeforeReplaySave() {}
  virtual GameApp* GetApp() const;
  virtual void RefreshOwnBoard();
  virtual void OnWaitSolo();
  virtual void OnMatchWaitPhase2();
  virtual void OnMatchWaitPhase3();
  virtual void OnPlayerEnter(const nbx::hall::UserRecord* record);
  virtual void OnPlayerLeave(const nbx::hall::UserRecord* record);
  virtual void OnLookerEntered(const nbx::hall::UserRecord* /*record*/) {}
  virtual void OnLookerLeft(const nbx::hall::UserRecord* /*record*/) {}
  virtual void OnRefreshBoards();
  virtual void OnRefreshSeats();
  // Mouse events of the card sprites and the table (80000116 to 80000123): 1 handled, 0 not.
  virtual int OnCardEvent(const engine::EngineEvent* ev);
  // Button commands 80000126 to 80000147; always 1.
  virtual int OnButton(const engine::EngineEvent* ev);
  virtual void OnPassCommand();
  virtual void CreatePlayerBoards(int n);
  virtual void CreateCardSprites();
  virtual void SubscribeMouseInput();
  virtual void CreateButtons();
  virtual void CreateClock();
  virtual void CreateBackground();
  // A registered button from the image's frame 0, with its click event to this view, the touch
  // and hit sounds, z 10000 and an optional tool tip (null: none). Null outside an engine.
  virtual engine::Button* CreateButton(const char* imageName, uint32_t clickEvent,
                                       const char* toolTip, bool handCursor, uint32_t flags,
                                       uint32_t pictureStyle);
  virtual void AttachToolTip(engine::Entity* target, const char* text);
  virtual void OnStart();
  virtual void ThrowSelected();
  virtual void Pass();
  virtual void Hint();
  virtual void SelectHintCards();
  virtual int NextHint();
  virtual void OnClockTick();
  virtual void ToggleTrustee();
  virtual void SetTrustee(int on);
  virtual void ApplySoundSetting();
  virtual void CheckResult();
  virtual void AskCardView();
  virtual void AnswerCardView(int32_t askerId, int32_t allow);
  virtual void ChangeTable();
  // The type selections receive the command code of their button.
  virtual void SelectSingles(uint32_t code);
  virtual void SelectPairs(uint32_t code);
  virtual void SelectTriples(uint32_t code);
  virtual void SelectBombs(uint32_t code);
  virtual void SortByCount();
  virtual void SortBySuit();
  virtual void SortByRank();
  virtual void OnPlayerStarted(int chair);
  virtual void OnGameStart();
  virtual void OnPlayerOffline(int32_t userId);
  virtual void OnCardViewAnswer(const uint8_t* body, size_t length);
  virtual void OnCardViewRequest(const uint8_t* body, size_t length);
  virtual void OnTableMessage(const uint8_t* body, size_t length);
  virtual void OnSeatMessage(int32_t id, const uint8_t* data, size_t length);
  virtual void OnCardTableMessage(int32_t id, const uint8_t* data, size_t length);
  virtual void OnCardsThrown(const uint8_t* body, size_t length);
  virtual void OnPass(const uint8_t* body, size_t length);
  virtual void OnCardsShown(const uint8_t* body, size_t length);
  virtual void OnAuction(const uint8_t* body, size_t length);
  virtual void OnAuctionFinished(const uint8_t* body, size_t length);
  // Request 229510 carrying a game request; with a reply, the reply is handled once as
  // notification 229500. The connection's result code (10100 without a usable reply).
  virtual int SendGameRequest(int32_t id, int32_t length, const void* data, int withReply);
  virtual void ShowTrusteeOnLine(int chair);
  virtual void ShowTrusteeOffLine(int chair);
  virtual void ResetHand();
  virtual void ShowStartButton();
  virtual void StartDeal() {}
  virtual void DealRound() {}
  virtual void OnDealOver();
  virtual void ResumeAfterHand();
  virtual void OnResultConfirm();
  virtual void OnNextHand();
  virtual void ShowMatchRanks();
  virtual void RefreshOwnNamePlate();
  virtual void PlayWaitSoloAnimation();
  virtual void StopWaitSoloAnimation();
  virtual void PlaceWaitSoloAnimation();
  virtual void OnTableStatus();
  virtual void PlayThrowSound(int32_t type, int count);
  virtual void ShowPassText(int chair, int32_t kind, int32_t extra);
  virtual void LayoutSeatCards(int chair);
  virtual void PlaceCardCount(int chair, int count);
  virtual void SortSeatByRank(int chair);
  virtual void SortSeatCards(int mode);
  virtual void ApplyDragSelection();
  virtual void LowerRaisedCards();
  virtual void PickTimeOutCards();
  virtual int RaiseGroupOfSize(int n);
  virtual int RaiseCardsOfValue(int value);
  virtual void StartClock();
  virtual void StopClock();
  virtual void UpdateButtons(int show);
  virtual void ShowPlayButtons();
  virtual void HidePlayButtons();
  virtual void OnTimeOut();
  virtual void ShowInfoBox();
  virtual void ShowMatchInfoBox();
  virtual void OnTrusteeTick();
  virtual void RaiseCards(const int32_t* cards, int n);
  virtual void RaiseValueGroups(int n);
  // 1 when a play of the types was found (and, with raise, raised), else 0.
  virtual int SelectCardsOfType(const int32_t* cards, int count, int32_t typeBits, int raise);
  virtual int SelectOwnCardsOfType(int32_t typeBits, int raise);
  virtual void ClearThrownCards(int chair);
  virtual int CompleteSelection();
  virtual void UpdatePlayButton();
  virtual void ShowPassPrompt();
  // Rule searches on the family rules: 1 with *record and out (at most outSize cards) set to
  // the play found, else 0. previous null reads as an empty record. flag is kept for the
  // callers' sake; the family searches read every play the same way.
  virtual int FindSmallestPlay(const int32_t* cards, int n, int32_t* out, int outSize,
                               const CardTypeRecord* previous, CardTypeRecord* record,
                               int32_t typeBits, int flag);
  virtual int FindLongestPlay(const int32_t* cards, int n, int32_t* out, int outSize,
                              const CardTypeRecord* previous, CardTypeRecord* record,
                              int32_t typeBits, int flag);
  // Sorts cards (n entries) in place before use.
  virtual void SetSeatCards(int chair, int32_t* cards, int n);
  virtual int ThrowCards(const int32_t* cards, int n);
  virtual void SendBid(int noBid, int points);
  virtual CCardSprite* FindSpriteByCard(int card);
  virtual CCardSprite* FindSeatSprite(int chair, int card);
  virtual CCardSprite* FindSeatSpriteAt(int chair, int index);
  virtual int HasShownCards();
  virtual int CountSeatCards(int chair, int state);
  virtual int IsPartnerChair(int chair);
  // Own-card lists: highest order index first; at most outSize entries are written.
  virtual int GetRaisedCards(int32_t* out, int outSize);
  virtual int GetCardsInGroupsOf(int32_t* out, int outSize, int n);
  virtual int GetOwnCards(int32_t* out, int outSize);
  virtual int CountOwnValues(int* counts, int n);
  virtual int CountDistinctValues(const int32_t* cards, int n);
  virtual int SortCardsByRank(int32_t* cards, int n);
  virtual int CountRaisedCards();
  virtual void SelectCardImages(int width, int height);
  virtual int ViewToSeat(int pos);
  virtual int SeatToView(int chair);
  virtual int NextViewPos(int pos);
  virtual int PrevViewPos(int pos);
  virtual int GetNextChair(int chair);
  virtual int GetPrevChair(int chair);
  virtual void PlaceStartButton();
  virtual int IsSeatFigureShown(int pos);
  virtual void SetActiveSeat(int chair, int seconds);

  // "零" to "二十" for 0 to 20, "N" otherwise.
  static std::string RoundNumberText(int n);

  // ---- Accessors (tests and the derived view).
  CCardSprite* GetSprite(int i) const;
  CPlayerBoard* GetBoard(int pos) const;
  int GetSeatCount() const { return seatCount_; }
  int GetDragAnchor() const { return dragAnchor_; }
  int GetSelectedCount() const { return selectedCount_; }
  int IsTrusteeOn() const { return trusteeOn_; }
  uint32_t GetTrusteeOffTime() const { return trusteeOffTime_; }
  uint32_t GetLastTypeSelect() const { return lastTypeSelect_; }
  int GetSortMode() const { return sortMode_; }
  int GetSavedSortMode() const { return savedSortMode_; }
  int GetOverTimeTicks() const { return overTimeTicks_; }
  int GetTrusteeTicks() const { return trusteeTicks_; }
  int GetTrusteeTickLimit() const { return trusteeTickLimit_; }
  uint64_t GetClockAction() const { return clockAction_; }
  uint64_t GetAutoPassAction() const { return autoPassAction_; }
  const CardTypeRecord& GetHintRecord() const { return hintRecord_; }
  const CardTypeRecord& GetCleanHintRecord() const { return cleanHintRecord_; }
  engine::Button* GetStartButton() const { return startButton_; }
  engine::Button* GetPassButton() const { return passButton_; }
  engine::Button* GetPlayButton() const { return playButton_; }
  engine::Button* GetHintButton() const { return hintButton_; }
  engine::Button* GetAutoPlayButton() const { return autoPlayButton_; }
  engine::Button* GetCheckResultButton() const { return checkResultButton_; }
  engine::Button* GetAskViewButton() const { return askViewButton_; }
  engine::Button* GetSortButton(int i) const;
  engine::PictureEntity* GetPassPrompt() const { return passPrompt_; }
  engine::PictureEntity* GetBackground() const { return background_; }
  engine::PictureEntity* GetWaitPicture() const { return waitPicture_; }
  engine::NumberText* GetClock() const { return clock_; }
  engine::TextEntity* GetInfoBox() const { return infoBox_; }
  engine::NumberText* GetInfoBoxPart() const { return infoBoxPart_; }
  engine::Entity* GetResultBox() const { return resultBox_; }
  engine::TextEntity* GetAvatarPopup() const { return avatarPopup_; }

 protected:
  // The application's own chair, chair count, level value and the game-info store.
  int OwnChair() const;
  int ChairCount() const;
  int LevelValue() const;
  CCardGameApp* GetCardApp() const;
  CLandlordGameInfo* GetGameInfo() const;
  // The own selectable cards: the own chair's in-hand sprites at view position 0.
  bool IsOwnSelectable(const CCardSprite* s) const;
  // The view rectangle (the layout rectangle).
  void ViewRect(int32_t* l, int32_t* t, int32_t* w, int32_t* h) const;
  // Writes a chat line through the application.
  void AppendChat(const std::string& line) const;
  // The last play's chair, -1 without a table state; the last play's record (a cleared one
  // without a table state).
  int LastPlayChair();
  const CardTypeRecord& LastPlayRecord();
  // Cancels the pending automatic pass (80000150).
  void CancelAutoPass();
  // Arms the automatic pass: 80000150 comes back after `delayMs`, replacing any pending one.
  void ArmAutoPass(uint32_t delayMs);
  // Shows or hides an object (nothing for null) and has it redrawn.
  static void SetShown(engine::Entity* e, bool show);
  // The card play's time-out while the play button is shown: the raised cards drop; a lead
  // plays the time-out pick; following, the hint pick is passed when empty, when the play button
  // refuses it (with `passRefusedPick`) or when it beats the partner without emptying the hand,
  // and played otherwise. The trustee then goes on.
  void PlayOnTimeOut(bool passRefusedPick);
  // The sprites in use (GetCardCount, at most kMaxSprites) with the own chair and level.
  int SpriteCount() const;
  cardview::SpritePool Pool() const;
  // The board of a chair's view position, null for a chair outside the table.
  CPlayerBoard* BoardOfChair(int chair);
  // The application's turn seconds (the family default without a card-game application).
  int TurnSeconds() const;
  // The match ranking's flag word: non-zero when every player is ranked.
  static constexpr size_t kRankingFlagWord = 5;
  int MatchRankingFlag() const;
  CCardGameConnect* CardConnect() const;
  // Pieces of the commands.
  void ShowAvatarPopup(int characterId);
  void DragOver(CCardSprite* sprite, int x);
  int HoverCard(CCardSprite* sprite);
  void RebindPlayerBoards();
  void ShowReadyMarks();
  // After a play or pass request: anything but success writes the server's text and gives
  // the turn back while the own chair is still on turn.
  void AfterTurnRequest(int result, const std::string& error);
  void BeginTypeSelection();
  bool RepeatedTypeSelection(uint32_t code);
  void FinishSort();
  // The information box's canvas (made once, with the frame image's size), a picture drawn
  // into it, and its placement and showing.
  bool MakeInfoCanvas(const char* frameImage);
  void DrawInfoImage(const char* name, int x, int y);
  void PresentInfoBox(int inset);

  // ---- Fields, in their order.
  const plat::Cursor* handCursor_ = nullptr;
  const plat::Cursor* arrowCursor_ = nullptr;
  CCardSprite* sprites_[kMaxSprites] = {};
  engine::TextEntity* infoBox_ = nullptr;
  engine::NumberText* infoBoxPart_ = nullptr;
  engine::PictureEntity* background_ = nullptr;
  int seatCount_ = 0;
  CPlayerBoard* boards_[kMaxBoards] = {};
  int32_t handWord_ = 0;  // cleared per hand
  int dragAnchor_ = 0;
  int selectedCount_ = 0;
  engine::Button* startButton_ = nullptr;
  int trusteeOn_ = 0;
  uint32_t trusteeOffTime_ = 0;  // engine ms when trustee went off; 0 never
  engine::Button* passButton_ = nullptr;
  engine::Button* playButton_ = nullptr;
  engine::Button* hintButton_ = nullptr;
  engine::PictureEntity* passPrompt_ = nullptr;
  engine::Button* autoPlayButton_ = nullptr;
  engine::Button* checkResultButton_ = nullptr;
  engine::Button* askViewButton_ = nullptr;
  // "btn_Sort1", "btn_Sort2", "btn_Sort3", "btn_SortBomb", "btn_SortBig", "btn_SortType".
  engine::Button* sortButtons_[kSortButtons] = {};
  uint32_t lastTypeSelect_ = 0;
  int sortMode_ = 0;
  int savedSortMode_ = 0;
  engine::Entity* resultBox_ = nullptr;
  engine::Button* resultBoxButton_ = nullptr;
  int32_t seatWords_[kMaxBoards] = {};
  engine::TextEntity* avatarPopup_ = nullptr;
  uint64_t clockAction_ = 0;
  int32_t spareWords_[2] = {};
  engine::NumberText* clock_ = nullptr;
  int overTimeTicks_ = 0;
  CardTypeRecord hintRecord_ = {};
  CardTypeRecord cleanHintRecord_ = {};
  engine::PictureEntity* waitPicture_ = nullptr;
  int trusteeTickLimit_ = kTrusteeTickLimitDefault;
  int trusteeTicks_ = 0;
  // Objects the view keeps beside them: the digit pens, the table's input catcher, and the key
  // of the pending automatic pass.
  engine::NumberText* digitPen_ = nullptr;
  engine::NumberText* digitPen2_ = nullptr;
  engine::Entity* inputCatcher_ = nullptr;
  uint64_t autoPassAction_ = 0;
  // The error text of the last play request (ThrowCards).
  std::string requestError_;
};
