// CGameFrame: the root engine object of the main window ("GameFrame"). It paints the borderless
// window's own frame (top bar with icon, title and six buttons, side and bottom borders) and the
// table background, holds the two children "MainGame" (the game view) and "SubSystem" (the side
// bars) with the splitter between them, lays them out, fits, restores, minimises and drags the
// window for the user, turns its buttons' commands into actions, and offers the table of
// operations through which the framework and the card game put state changes on the screen.
// The card game derives its own frame from it and overrides the hooks.
//
// Also here: the frame services any part of the program may call (the view and side-bar
// rectangles, avatar picture names), which find the frame through the application.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/rect.h"
#include "engine/objects/control_base.h"
#include "framework/frame_commands.h"
#include "framework/game_app.h"
#include "panels/system_bar_commands.h"
#include "net/hall_records.h"

namespace engine {
class Button;
class EventQueue;
class ImageText;
class NumberText;
class RichTextBox;
struct ActionGroup;
class PictureEntity;
class TextEntity;
}  // namespace engine

class CSplitterBar;

// The match countdown's text for s seconds left: days, hours and minutes only from the
// largest one present ("比赛倒计时:1小时2分4秒", "比赛倒计时:58秒").
std::string MatchCountdownText(int32_t seconds);
// The sign-up fee beside the button: kind 1 silver (两), 2 通宝, any other kind empty.
std::string MatchFeeText(int32_t kind, int32_t amount);
// The tables still playing, with the places promoted when there are any.
std::string RestTablesText(int32_t tables, int32_t places);

// The result dialog's text box markup for a result record (211191, zero-filled past length):
// a blank line, the award text (award id > 0) in 65535, the silver and the tickets won when
// not 0, a blank line, and the grade score won when above 0.
std::string MatchResultMarkup(const uint8_t* record, size_t length);

// The match layout's record of a player (also the body of 211241), 136 bytes: user id at 0,
// character id 16, name 20, grade 68, grade score 72, next grade's score 76, wins, losses and
// draws 80/84/88, this match's wins, losses and draws 116/120/124.
struct MatchPlayerDetail {
  std::array<uint8_t, 136> bytes{};
  uint8_t* data() { return bytes.data(); }
  const uint8_t* data() const { return bytes.data(); }
  int32_t UserId() const;
  int32_t CharacterId() const;
  std::string Name() const;
  int32_t Word(size_t offset) const;  // 0 past the end
};
// The match layout's record built from a start-up player record.
MatchPlayerDetail MatchPlayerDetailFrom(const nbx::hall::StartupPlayerRecord& record);
// "100%" for no games, else the wins' share with two decimals ("75.00%").
std::string PlayerWinRate(int32_t wins, int32_t losses, int32_t draws);
// "0.00%" for no games, else the disconnects' share with two decimals.
std::string PlayerDisconnectRate(int32_t disconnects, int32_t total);
// The room layout's figures that the user record does not name: the experience is the
// minutes played (offset 108); the record carries no disconnect count and no network speed,
// which show as 0.
struct RoomDetailFigures {
  int32_t experience = 0;
  int32_t disconnects = 0;
  int32_t speed = 0;
};
inline RoomDetailFigures RoomDetailFiguresOf(const nbx::hall::UserRecord& r) {
  return {r.Minutes(), 0, 0};
}

// Commands the frame handles (its buttons, its top bar and the match screens raise them).
enum : uint32_t {
  kCmdFrameMatchReady = 80000006,
  kCmdFrameSendForcedQuit = 80000008,
  kCmdFrameForcedQuitBoxGone = 80000009,
  kCmdFrameAnswerQuitRequest = 80000010,
  kCmdUserListRefresh = 80000019,  // to SubSystem, beside its own codes
  kCmdFrameMatchScreen24 = 80000024,
  kCmdFramePlayMatchEnd = 80000027,
  kCmdFrameShowMatchResult = 80000029,
  kCmdFrameSignUp = 80000039,
  kCmdFrameGiveUp = 80000040,
  kCmdFrameClothesShop = 80000041,
  kCmdFrameMatchScreen45 = 80000045,
  kCmdFramePlayerDetailFirst = 80000047,
  kCmdFramePlayerDetailLast = 80000051,
  kCmdViewOpenSettings = 80000084,
  kCmdFrameSettings = 80000086,
  kCmdFrameHelp = 80000087,
  kCmdFrameShop = 80000088,
  kCmdFrameClose = 80000089,
  kCmdFrameDoQuit = kCmdQuitConfirmed,  // the OK of the frame window's close question
  kCmdFrameCloseWindow = 80000091,
  kCmdFrameToggleFit = 80000094,
  kCmdFrameMinimize = 80000095,
  kCmdFrameDragMove = 80000096,
  kCmdFrameDragBegin = 80000097,
  kCmdFrameDragEnd = 80000098,
  kCmdFrameAwardLink = 80000099,
  kCmdFrameExchangeLink = 80000100,
};

// Engine integer settings the frame writes for the side bars, the boxes and the chat lines.
enum : uint32_t {
  kSettingSideBarMetric1 = 50007,
  kSettingSideBarMetric2 = 50008,
  kSettingSideBarMetric3 = 50009,
  kSettingAdvertBarHeight = 50010,
  kSettingSideBarImageHeight = 50011,  // height of the picture named by string setting 27
  kSettingBoxStackCounter = 50012,
  kSettingOwnChatColour = 50013,
  kSettingChatHighlightColour = 50014,
  kStringSettingSideBarImage = 27,
};

inline constexpr const char* kGameFrameName = "GameFrame";
// lparam of the match quit board's 80000091.
inline constexpr uintptr_t kQuitConfirmedByBoard = 1;
// Colour keys of the frame canvases: with the frame pictures, and without them.
inline constexpr uint32_t kFrameCanvasKey = 0xFF00FF;
inline constexpr uint32_t kFrameCanvasFallbackKey = 0x4CB122;

class CGameFrame : public engine::LayoutObject, public IGameFrame {
 public:
  static constexpr int kDefaultTopHeight = 25;
  static constexpr int kDefaultSideWidth = 3;
  static constexpr int kDefaultBottomHeight = 3;
  static constexpr int kRestoredSideBarWidth = 250;
  static constexpr int kMatchResultWords = 43;
  static constexpr int kMatchAwardWord = 9;

  CGameFrame();
  ~CGameFrame() override;

  // Engine hooks.
  void OnCreate() override;
  int HandleEvent(const engine::EngineEvent* ev) override;

  // IGameFrame.
  engine::EngineObject* GetRootObject() override { return this; }
  engine::EventQueue* GetEventQueue() override { return eventQueue_; }

  // ---- The slot table, in order. Operations marked "later" belong to the quit flow, the
  // notice boxes, the match screens, the player details, the match result and the frame's
  // message boxes; their base does nothing yet.
  void Layout() override;
  // The start-up hooks of MainGame and SubSystem, then the application's server entry.
  void OnStartupDone() override;
  virtual void SetFrameMetrics();
  virtual void LoadResourcePacks() {}
  virtual void PaintTable();
  virtual void PaintTopBar();
  virtual void PaintLeftBorder();
  virtual void PaintRightBorder();
  virtual void PaintBottomBorder();
  virtual void PlaceSplitter();
  virtual void CreateFrameButtons();
  virtual void CreateChildren() {}
  // Names the child and registers it with the frame as its owner; the engine owns it from
  // then on (a child made with new and not registered yet is handed over).
  virtual void SetMainGame(engine::LayoutObject* view);
  virtual void SetSubSystem(engine::LayoutObject* bars);
  virtual int GetSideBarWidth();
  virtual void ShowMatchWaitPhase1();
  virtual void ShowMatchWaitPhase2();
  virtual void ShowMatchWaitPhase3();
  virtual void StartMatchCountdown();
  virtual void ShowMatchNotSignedUp();
  virtual void ShowMatchWashout();
  virtual void ShowMatchEnded();
  virtual void ShowMatchLate();
  virtual void ShowMatchSystemCancel();
  virtual void ShowMatchSelfCancel();
  virtual void ShowMatchWaitSignUpCheck();
  virtual void ShowMatchSystemRejected();
  virtual void ShowMatchStarted();
  virtual void OnSignUpOk();
  virtual void OnWithdrawn();
  // The quit decision: leave at once, print the wait line, open the forced-quit box, or ask.
  virtual void AskQuit();
  // Asks the server to leave (201125); refused: the server's text in a box; granted: marks the
  // leave as granted and posts WM_CLOSE to the main window. Once granted it only posts again.
  virtual void DoQuit();
  virtual void OpenClothesShop(int characterId);
  virtual void OnUserAction(int32_t /*userId*/) {}
  virtual void OnSignUpButton();
  virtual void OnGiveUpButton();
  // A click on a player board (80000047): in a match the match layout from the start-up
  // record, else the hall is asked (0x9108). Nothing for another player in a random-table room
  // unless this client looks on.
  virtual void ShowPlayerDetail(int32_t userId, int x, int y);
  // Fades the popup out when it shows this user.
  virtual void HidePlayerDetail(int32_t userId);
  virtual void ToggleFit();
  virtual void Minimize();
  virtual void DragMove();
  virtual void BeginDrag(int x, int y);
  virtual void EndDrag();
  virtual void OpenSettings();
  virtual void OpenHelp() {}
  virtual void OpenShop();
  virtual int GetRestoredWidth();
  virtual int GetRestoredHeight() { return 600; }
  // Opens the popup towards the view's centre from (x, y), clear of the view's edges.
  virtual void PlacePlayerDetailAt(int32_t userId, int x, int y);
  // The popup's right edge on the view's right edge, level with the user list.
  virtual void PlacePlayerDetailBesideUserList(int32_t userId, int pinned);
  virtual void ShowAutoplayAnimation(int on);
  // Message boxes at the screen's centre, each above the ones before (box counter 50012).
  void ShowMessageBox(const char* text, const engine::EngineEvent* okEvent,
                      const engine::EngineEvent* cancelEvent, int seconds, int flags,
                      const char* face) override;
  // OK leaves at once (80000090), Cancel closes the main window (80000091).
  void ShowMessageAndQuit(const char* text, int seconds, int flags, const char* face) override;
  // As ShowMessageAndQuit, with button pictures and a link opened by OK.
  void ShowChoiceBox(const char* text, const char* link, int withSign, int seconds, int flags,
                     const char* face, const char* okImage, const char* cancelImage) override;
  // The result dialog from a result record (zero-filled past `length`): rank, rewards, the
  // award or exchange button, the dimmed layer beneath; a result while it shows only keeps
  // the record.
  virtual void ShowMatchResult(const uint8_t* data, size_t length);
  // The end-of-match animation and sound.
  virtual void PlayMatchEnd(const uint8_t* data, size_t length);
  virtual void HideMatchResult();
  // Asks the server again (201230) for the player the detail popup shows, while it shows.
  virtual void RefreshPlayerDetail();
  // Draws the popup's match layout (a MatchPlayerDetail, zero-filled past `length`) or room
  // layout; neither shows nor moves it.
  virtual void ShowMatchPlayerDetail(const uint8_t* record, size_t length);
  virtual void ShowRoomPlayerDetail(const nbx::hall::UserRecord& record);
  // Asks again for the shown user while the popup is visible.
  virtual void RefreshShownPlayerDetail();
  virtual void ShowMatchWelcome();
  // The match screens' system board (the engine's board of the same name takes a time too).
  using engine::EngineObject::ShowSystemBoard;
  virtual void ShowSystemBoard(const char* text, uint32_t colour, int size);
  // The round number comes from the application (GetEliminationRound).
  virtual void ShowEliminationRound(const uint8_t* data, size_t length);
  virtual void OnMatchBegin(const uint8_t* data, size_t length);
  // 211220: a picture (flag at 16) or a chat notice (text from 28, read within the body), and
  // the tables still playing (20) with the places promoted (24).
  virtual void ShowPromotionInfo(const uint8_t* data, size_t length);
  // Notification 211241: the match layout, pinned beside the user list.
  virtual void OnMatchPlayerDetail(const uint8_t* data, size_t length);
  // 211190 and 211191, queued through the frame's event queue (40 and 224 bytes kept), so the
  // end animation and the dialog come on different ticks and in order.
  virtual void OnMatchOver(const uint8_t* data, size_t length);
  virtual void OnMatchResult(const uint8_t* data, size_t length);
  // Player, looker-on, table, deposit and charge notices, told to MainGame first, then to
  // SubSystem (80000062: SubSystem first); SubSystem then refreshes its user list (80000019)
  // where a player or the table changed.
  virtual void OnRandomTableAssigned(const uint8_t* data, size_t length);
  virtual void OnPlayerEnter(nbx::hall::UserRecord& record);
  virtual void OnPlayerLeave(nbx::hall::UserRecord& record);
  virtual void OnLookerEnter(nbx::hall::UserRecord& record);
  // Tells MainGame and SubSystem, then (with SubSystem) clears the record and refreshes the
  // user list.
  virtual void OnLookerLeave(nbx::hall::UserRecord& record);
  // Another player asks to leave (body of 201212: user id at 0, reason from 20): a quit
  // request box in the bottom-right corner, answered with 80000010.
  virtual void OnQuitRequest(const uint8_t* data, size_t length);
  virtual void OnTableChanged(const uint8_t* data, size_t length);
  virtual void OnDepositNotice(const uint8_t* data, size_t length);
  virtual void OnChargeNotice(const uint8_t* data, size_t length);
  virtual void ForwardEvent80000062(const uint8_t* data, size_t length);
  virtual void ForwardEvent80000003();
  // The match quit board: its OK confirms the quit and closes the main window.
  virtual void ConfirmQuit();
  // Opens the forced-quit box (a reason for the other players) unless one is showing.
  virtual void RequestForcedQuit();

  // ---- Other operations.
  // Match screens: hides the state board's parts and stops the countdown; the countdown's
  // start, tick (80000045) and stop; the follow-up 15 s after an elimination round (80000024).
  void HideMatchStateBoard();
  void StartCountdownTimer();
  void OnMatchCountdownTick();
  void StopMatchCountdown();
  void OnEliminationFollowUp();
  engine::Entity* GetSystemBoardCanvas() const { return systemBoard_; }
  uint64_t GetCountdownKey() const { return countdownKey_; }
  // Room players' details from the hall (0x9108); standalone: from the table at once.
  void RequestPlayerDetail(int32_t userId, int hideFirst);
  // The hall's answer (copy-data kind 7): drawn, and placed at the cursor unless the popup
  // already shows this user.
  void OnPlayerDetailAnswer(const nbx::hall::UserRecord& record);
  engine::TextEntity* GetPlayerDetail() const {
    return playerDetail_;
  }
  int32_t GetDetailUserId() const { return detailUserId_; }
  int32_t GetShownDetailUserId() const override { return detailUserId_ > 0 ? detailUserId_ : 0; }
  int IsDetailPinned() const { return detailPinned_; }
  // A notice box placed below the bottom-right corner and slid up to 4 pixels from the edges,
  // above every box before it; the window flashes unless it is in front. Nothing for null.
  void PlaceNoticeBox(engine::Entity* box);
  // Set once the server has let this client leave (DoQuit): the main window's close handler
  // then closes without asking or requesting again.
  int IsLeaveGranted() const override { return leaveGranted_; }
  void SetLeaveGranted() { leaveGranted_ = 1; }
  // Set by the match quit board's OK: the close handler asks for the leave instead of showing
  // the board again.
  int IsQuitConfirmed() const override { return quitConfirmed_; }
  engine::Entity* GetForcedQuitBox() const { return forcedQuitBox_; }
  engine::Entity* GetQuitBoard() const { return quitBoard_; }
  engine::PictureEntity* GetAutoplayPicture() const { return autoplayPicture_; }
  engine::TextEntity* GetMatchResultDialog() const { return matchResultDialog_; }
  engine::RichTextBox* GetMatchResultText() const { return resultText_; }
  engine::TextEntity* GetMatchResultLayer() const { return resultLayer_; }
  engine::Button* GetMatchResultLink() const { return resultLink_; }
  // Whether the main window covers the work area exactly (sets the fit flag to the answer).
  int IsFitToWorkArea();
  int IsFitted() const { return fitted_; }
  // The width given to the side bars now; 0 collapses them.
  void SetSideBarWidth(int width) { currentSideBarWidth_ = width; }
  int GetCurrentSideBarWidth() const { return currentSideBarWidth_; }
  int GetFullSideBarWidth() const { return fullSideBarWidth_; }
  void ShowWaitAnimation(int kind);
  void HideMatchWaitBoard();
  void PlayMatchAnimation(const char* imageName);
  void StopMatchAnimation();
  void OpenAwardLink();
  void OpenExchangeLink();
  // The avatar picture name of a character and size kind (see GetAvatarImageName).
  std::string& GetAvatarImageNameImpl(std::string& out, int characterId, int kind);

  // Children and parts, for the card game's frame and the tests.
  engine::LayoutObject* GetMainGameObject() const { return mainGame_; }
  engine::LayoutObject* GetSubSystemObject() const { return subSystem_; }
  CSplitterBar* GetSplitter() const { return splitter_; }
  engine::TextEntity* GetTopBar() const { return topBar_; }
  engine::TextEntity* GetLeftBorder() const { return leftBorder_; }
  engine::TextEntity* GetRightBorder() const { return rightBorder_; }
  engine::TextEntity* GetBottomBorder() const { return bottomBorder_; }
  engine::TextEntity* GetTitle() const { return title_; }
  engine::Button* GetCloseButton() const { return closeButton_; }
  engine::Button* GetFitButton() const { return fitButton_; }
  engine::Button* GetMinimizeButton() const { return minButton_; }
  engine::Button* GetSettingsButton() const { return settingsButton_; }
  engine::Button* GetHelpButton() const { return helpButton_; }
  engine::Button* GetShopButton() const { return shopButton_; }
  engine::Button* GetSignUpButton() const { return signUpButton_; }
  engine::Button* GetGiveUpButton() const { return giveUpButton_; }
  engine::PictureEntity* GetWaitBoard() const { return waitBoard_; }
  engine::PictureEntity* GetMatchAnimation() const { return matchAnimation_; }
  engine::ImageText* GetCountdownText() const { return countdownText_; }
  engine::ImageText* GetFeeText() const { return feeText_; }
  engine::ImageText* GetRoundText() const { return roundText_; }
  engine::ImageText* GetRestTablesText() const { return restTablesText_; }
  int GetRestoredLeft() const { return restoredLeft_; }
  int GetRestoredTop() const { return restoredTop_; }
  int GetDragAnchorX() const { return dragX_; }
  int GetDragAnchorY() const { return dragY_; }
  std::array<int32_t, kMatchResultWords>& MatchResult() { return matchResult_; }
  int32_t GetDetailCharacterId() const { return detailCharacterId_; }
  void SetDetailCharacterId(int32_t id) { detailCharacterId_ = id; }

 protected:
  // Builds the match wait board and its texts and buttons (match clients only).
  void CreateMatchItems();
  // A button of the frame: image `image`, click `code` to the frame, the frame's two sounds.
  engine::Button* MakeFrameButton(const char* image, uint32_t code, uint32_t pictureStyle);
  // The quit flow's commands 80000008 (the forced-quit reason, a heap copy in wparam),
  // 80000009 (the forced-quit box closed) and 80000010 (the answer to another's request).
  void OnQuitCommand(const engine::EngineEvent* ev);
  // The player boards' and the popup's commands 80000047 to 80000051.
  void OnPlayerDetailCommand(const engine::EngineEvent* ev);
  // The popup canvas, made on first use with its buttons (the match layout also follows the
  // mouse entering and leaving it).
  engine::TextEntity* EnsurePlayerDetail(bool matchLayout);
  // The cursor in the main window's client coordinates.
  static void CursorInClient(int* x, int* y);
  // A button of the result dialog: image, command to the frame, centre (y < 0: 10 pixels
  // above the dialog's bottom).
  engine::Button* AddResultButton(const char* image, uint32_t code, double x, double y);
  // One state picture of the sign-up on the wait picture, looping; it may stop the countdown
  // first, offer the sign-up button with the fee, or close the program 15 s later.
  void ShowMatchStatePicture(const char* picture, bool stopsCountdown, bool signUp, bool closes);
  // The game view's match-wait hook (the card game's frame gives it) and logging in to the
  // match again after a sign-up answer (the application's part, not built yet).
  virtual void OnMatchWaitHook() {}
  virtual void EnterMatchAgain() {}
  // Names and registers a child; the registered object, or null when the frame cannot take it.
  engine::LayoutObject* Adopt(engine::LayoutObject* child, const char* name);
  // Collapses the side bars when the work area is at most 800 pixels wide and they are shown.
  void CollapseOnNarrowWorkArea();
  // Where the frame's links and its start-up go out of the panels: the hall's browser (kind 1),
  // the application's opener in standalone mode, the platform shop's host (the application's
  // [Web] ShopHost) and the application's server entry.
  virtual void SendUrlToHall(const std::string& url, int kind);
  virtual void OpenUrlHere(const std::string& url);
  virtual std::string GetShopHost() const;
  virtual void EnterServer();

  engine::EventQueue* eventQueue_ = nullptr;
  int restoredLeft_ = 100;
  int restoredTop_ = 100;
  int dragX_ = -1;
  int dragY_ = -1;
  int fullSideBarWidth_ = 0;
  int currentSideBarWidth_ = 0;
  engine::LayoutObject* mainGame_ = nullptr;
  engine::LayoutObject* subSystem_ = nullptr;
  engine::TextEntity* topBar_ = nullptr;
  engine::TextEntity* leftBorder_ = nullptr;
  engine::TextEntity* rightBorder_ = nullptr;
  engine::TextEntity* bottomBorder_ = nullptr;
  engine::TextEntity* title_ = nullptr;
  int defaultTopHeight_ = kDefaultTopHeight;
  int defaultSideWidth_ = kDefaultSideWidth;
  int defaultBottomHeight_ = kDefaultBottomHeight;
  engine::Button* closeButton_ = nullptr;
  engine::Button* fitButton_ = nullptr;
  engine::Button* minButton_ = nullptr;
  engine::Button* settingsButton_ = nullptr;
  engine::Button* helpButton_ = nullptr;
  engine::Button* shopButton_ = nullptr;
  CSplitterBar* splitter_ = nullptr;
  // Match and player items.
  engine::TextEntity* matchResultDialog_ = nullptr;
  engine::NumberText* resultRank_ = nullptr;
  engine::RichTextBox* resultText_ = nullptr;
  engine::TextEntity* resultLayer_ = nullptr;
  engine::Button* resultClose_ = nullptr;
  engine::Button* resultLink_ = nullptr;
  // The match start's group of timed actions while it runs (a match over cancels it).
  engine::ActionGroup* matchBeginGroup_ = nullptr;
  engine::PictureEntity* matchAnimation_ = nullptr;
  engine::PictureEntity* waitBoard_ = nullptr;
  engine::PictureEntity* autoplayPicture_ = nullptr;
  engine::Entity* quitBoard_ = nullptr;
  engine::Entity* systemBoard_ = nullptr;
  engine::Button* signUpButton_ = nullptr;
  engine::Button* giveUpButton_ = nullptr;
  engine::ImageText* feeText_ = nullptr;
  engine::ImageText* countdownText_ = nullptr;
  engine::ImageText* roundText_ = nullptr;
  engine::ImageText* restTablesText_ = nullptr;
  uint64_t countdownKey_ = 0;
  int countdownSeconds_ = 15;
  std::array<int32_t, kMatchResultWords> matchResult_{};
  engine::TextEntity* playerDetail_ = nullptr;
  int32_t detailUserId_ = -1;
  int32_t detailCharacterId_ = -1;
  int detailPinned_ = 0;
  engine::Entity* forcedQuitBox_ = nullptr;
  int fitted_ = 1;
  int leaveGranted_ = 0;
  int quitConfirmed_ = 0;
};

// The application's root frame, or null (no application, or its frame is no CGameFrame).
CGameFrame* FindGameFrame();

// The game view's layout rectangle, or the frame's own without a view; all zero without a frame.
engine::Rect GetRootRect();
// The side bars' layout rectangle, or the frame's own without them; all zero without a frame.
engine::Rect GetSubSystemRect();
// The engine picture name of a character's avatar in a size kind (1: 32 x 32, 2: 48 x 48,
// others 135 x 270), "Character<id>Type<kind>". A picture the engine does not hold yet is added
// from the character's folder; a missing file falls back to character 0, and a missing file of
// character 0 (or no frame) gives the empty name. Returns out.
std::string& GetAvatarImageName(std::string& out, int characterId, int kind);
