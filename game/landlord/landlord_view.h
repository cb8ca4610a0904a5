// CLandlordView: the landlord game's table view over the card-game view. It adds what the
// three-player game shows: three landlord boards, 54 card sprites, the bottom cards and their
// frame, the wildcard rank card, the bid and call/rob buttons, the card counter, the mobile QR
// panel, the welfare button, the deposit-section chooser and the table's own buttons.
//
// The header is shared by several parts of the view; each keeps its declarations in its own
// block below. Operations still with an empty body here are filled in where their part lands.
// The notification operations are virtual (the deposit-section ones too, so that a test's view
// can see them); the welfare grant line is in landlord_view_welfare.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/rect.h"
#include "game/family/card_game_view.h"
#include "game/landlord/deposit_section_chooser.h"
#include "game/landlord/welfare_panel.h"
#include "game/landlord/landlord_view_layout.h"
#include "table/autoplay.h"
#include "table/card_types.h"

namespace engine {
class Button;
class NumberText;
class PictureEntity;
class TextEntity;
}  // namespace engine

class CCardMasterPanel;
class CGameSetPanel;
class CLandlordApp;
class CLandlordCardSprite;
class CLandlordGameInfo;
class CRazzChooser;
namespace razz {
struct RazzReadingSet;
}  // namespace razz

// Commands of the landlord view's own buttons and timed actions (the family's are in
// card_game_view.h; the welfare panel's and the deposit-section chooser's in their headers).
inline constexpr uint32_t kCmdLandlordSettingsPanel = 80000084;
inline constexpr uint32_t kCmdLandlordSoundSetting = 80000085;
inline constexpr uint32_t kCmdLandlordChangeTable = 80000101;
inline constexpr uint32_t kCmdLandlordTrusteeClick = 80000111;
inline constexpr uint32_t kCmdLandlordCardEnter = 80000121;
inline constexpr uint32_t kCmdLandlordCardLeave = 80000122;
inline constexpr uint32_t kCmdLandlordSmallHint = 80000128;
inline constexpr uint32_t kCmdLandlordBid1 = 80000144;
inline constexpr uint32_t kCmdLandlordBid2 = 80000145;
inline constexpr uint32_t kCmdLandlordBid3 = 80000146;
inline constexpr uint32_t kCmdLandlordNoBid = 80000147;
inline constexpr uint32_t kCmdLandlordCardMaster = 80000154;
inline constexpr uint32_t kCmdLandlordQrToggle = 80000155;
inline constexpr uint32_t kCmdLandlordQrClose = 80000156;
inline constexpr uint32_t kCmdLandlordQrWebSite = 80000157;
inline constexpr uint32_t kCmdLandlordSort = 80000158;
inline constexpr uint32_t kCmdLandlordChangeTableBack = 80000159;
inline constexpr uint32_t kCmdLandlordShowResultBox = 80000161;
inline constexpr uint32_t kCmdLandlordClearBusy = 80000162;
inline constexpr uint32_t kCmdLandlordCall = 80000163;
inline constexpr uint32_t kCmdLandlordNoCall = 80000164;
inline constexpr uint32_t kCmdLandlordRob = 80000165;
inline constexpr uint32_t kCmdLandlordNoRob = 80000166;
inline constexpr uint32_t kCmdLandlordWelfareButton = 80000167;
inline constexpr uint32_t kCmdLandlordRazzFirst = 80000174;   // to 80000177: wildcard play
inline constexpr uint32_t kCmdLandlordRazzLast = 80000177;
inline constexpr uint32_t kCmdLandlordChooserFirst = 80000178;  // close, then three options
inline constexpr uint32_t kCmdLandlordChooserLast = 80000181;
inline constexpr uint32_t kCmdLandlordTableReset = 80000182;
inline constexpr uint32_t kCmdLandlordReadyAgain = 80000183;
inline constexpr uint32_t kCmdLandlordDepositButton = 80000184;

class CLandlordView : public CCardGameView {
 public:
  // ---- Sizes and names of the shell ----
  static constexpr int kSeats = 3;
  static constexpr int kCardSprites = 54;
  static constexpr int kBidButtons = 4;
  static constexpr int kCallButtons = 4;
  static constexpr int kBottomCards = 3;
  static constexpr int kResultFaces = 3;
  static constexpr int kScorePanelItems = 5;
  static constexpr int kWelfareConfigWords = 31;
  static constexpr int kWelfareDataWords = 36;
  static constexpr int kRazzCardWords = 40;
  static constexpr int kSectionPanels = 3;
  static constexpr int kSectionSelectButtons = 4;
  // The change-table button comes back this long after a table change.
  static constexpr uint32_t kChangeTableBackMs = 4000;
  // Chat colour of another player's start notice (grey).
  static constexpr int kStartNoticeColour = 8421504;
  // The status bit of a chair waiting for other players.
  static constexpr int32_t kChairWaiting = 0x40;
  // Depths.
  static constexpr double kBackgroundZ = -999990.0;
  static constexpr double kSloganZ = 9900.0;
  static constexpr double kQrPanelZ = 9900.0;
  static constexpr double kDigitPenZ = 10500.0;
  static constexpr double kClockZ = 10500.0;
  static constexpr double kBottomFrameZ = -0.01;
  static constexpr double kSetPanelZ = 80000.0;
  static constexpr double kWaitPictureZ = 52000.0;
  // Children of the QR panel move, show, hide, refresh and go with it.
  static constexpr uint32_t kQrChildLink = 0x1BC0EB;

  CLandlordView();
  ~CLandlordView() override;

  // ======== Shell: objects, layout, commands, start gate, waiting, table change ========
  // (landlord_view.cpp, landlord_view_create.cpp, landlord_view_commands.cpp,
  // landlord_view_start.cpp)

  // The engine's creation hook: the view's objects in their order.
  void OnCreate() override;
  // Places every object that exists for the current rectangle.
  void Layout() override;
  // Records whether the view is a wide table, then stores the rectangle and lays out.
  void SetLayoutRect(const engine::Rect* r) override;
  // The landlord's command switch; codes it does not handle go to the card-game view.
  int HandleEvent(const engine::EngineEvent* ev) override;
  // The own board redraws with the own chair, then a replay named on the command line opens.
  void OnStartupDone() override;

  int GetCardCount() const override { return kCardSprites; }
  void CreatePlayerBoards(int count) override;
  void CreateCardSprites() override;
  void CreateButtons() override;
  void CreateClock() override;
  void CreateBackground() override;

  // Start and change table: the silver check, then the same-point click count and its report.
  // false when the silver check refused the command.
  virtual bool PassStartGate();
  void OnStart() override;
  void OnResultConfirm() override;
  void ApplySoundSetting() override;
  // The pointer enters a card: 1 when taken, 0 when the card is refused.
  virtual int OnCardEnter(CCardSprite* sprite);
  virtual void OnCardLeave(CCardSprite* sprite);
  virtual void ToggleSettingsPanel();
  virtual void ToggleQrPanel();
  virtual void CloseQrPanel();
  virtual void ShowChangeTableButton();

  // Table notices.
  void OnPlayerStarted(int chair) override;
  void OnTableStatus() override;
  virtual void ResetLookersOnTableChange();

  // Waiting, start button, table size and table change.
  void OnWaitSolo() override;
  void ShowStartButton() override;
  virtual void RelayoutStartButton();
  void PlayWaitSoloAnimation() override;
  void OnCardsShown(const uint8_t* body, size_t length) override;
  void SelectCardImages(int width, int height) override;
  virtual void ApplyWideSkin();
  void ChangeTable() override;

  // The QR code of notification 211920, and the panel's web button, which opens the platform's
  // home page (its host is the program ini's [Web] HomeHost).
  void OnQrCodeText(const uint8_t* record, size_t length) override;
  virtual void ShowQrCode(const char* text);
  virtual void OpenWebSite();

  // Helpers of the shell.
  CLandlordApp* GetLandlordApp() const;
  virtual CLandlordGameInfo* GetAppGameInfo() const { return GetGameInfo(); }
  // Whether the landlord frame exists and its main window fills the work area: -1 without a
  // frame, else 1 or 0.
  int FrameFitsWorkArea() const;

  // Objects of the shell, for the other parts of the view and the tests.
  CGameSetPanel* GetSetPanel() const { return setPanel_; }
  engine::PictureEntity* GetSlogan() const { return slogan_; }
  engine::Button* GetChangeTableButton() const { return changeTableButton_; }
  engine::Button* GetSortToggleButton() const { return sortButton_; }
  engine::Button* GetSmallHintButton() const { return smallHintButton_; }
  engine::Button* GetBidButton(int k) const { return k >= 0 && k < kBidButtons ? bidButtons_[k] : nullptr; }
  engine::Button* GetCallButton(int k) const { return k >= 0 && k < kCallButtons ? callButtons_[k] : nullptr; }
  CLandlordCardSprite* GetBottomCard(int k) const { return k >= 0 && k < kBottomCards ? bottomCards_[k] : nullptr; }
  engine::TextEntity* GetBottomCardFrame() const { return bottomCardFrame_; }
  CLandlordCardSprite* GetRazzRankSprite() const { return razzRankSprite_; }
  engine::Button* GetQrButton() const { return qrButton_; }
  engine::Button* GetQrCloseButton() const { return qrCloseButton_; }
  engine::Button* GetQrWebButton() const { return qrWebButton_; }
  engine::PictureEntity* GetQrPanel() const { return qrPanel_; }
  engine::PictureEntity* GetQrImage() const { return qrImage_; }
  int GetQrReady() const { return qrReady_; }
  engine::Button* GetWelfareButton() const { return welfareButton_; }
  engine::Button* GetDepositButton() const { return depositButton_; }
  engine::Button* GetCardMasterButton() const { return cardMasterButton_; }
  CCardMasterPanel* GetCardMasterPanel() const { return cardMasterPanel_; }
  const landlordview::SameClickCounter& GetClickCounter() const { return clicks_; }
  int32_t GetLookerResetTable() const { return lookerResetTable_; }
  int32_t GetLookerResetChair() const { return lookerResetChair_; }
  // Whether the enlarged images were chosen at creation.
  bool UsesEnlargedSkin() const { return enlargedSkin_; }

  // ======== Operations the command switch calls that other parts of the view fill in ========
  // (The auction's buttons and requests, the table reset, ready again and the result box are
  // declared in the hand's blocks below.)
  // Own turn: the sort button and the play-button row.
  // (both in landlord_view_turn.cpp)
  virtual void ToggleSortMode();
  virtual void LayoutPlayButtons();
  // Card counter: its button and panel, and its toggle.
  virtual void CreateCardMaster();
  virtual void ToggleCardMaster();
  // Welfare: the panel and its tip box, the three buttons, the claim.
  virtual void CreateWelfarePanel();
  virtual void OnWelfareCommand(uint32_t command);
  // Wildcard play: its four commands and the chooser's close and three options.
  virtual void OnRazzCommand(uint32_t command);
  virtual void OnRazzChooserCommand(uint32_t command);
  // Wildcard layout (the rank card and the chooser above the own hand).
  virtual void LayoutRazz();
  // Welfare and deposit-section places.
  virtual void LayoutWelfare();
  virtual void LayoutDepositSections();
  // Deposit sections: the silver checks of the start gate (0: refused, the prompt shown; the
  // gate checks section 0 with useCurrent 1, the store's current section), the chooser's
  // button, close, select and drag.
  virtual int CheckSectionSilver(int section, int useCurrent);
  virtual int CheckRoomSilver();
  virtual void OnDepositButton();
  virtual void CloseDepositSections();
  virtual void SelectDepositSection(int index);
  virtual void DragDepositSections(int count, const engine::EngineEvent* ev);

  // ======== Wildcard play (landlord_view_razz.cpp) ========
  // The card that shows the hand's wildcard rank: that rank in suit 2.
  virtual int GetRazzRankCard() const;
  // 1 when the hand is in wildcard mode and the card is one of its wildcards.
  virtual int IsHandRazzCard(int card) const;
  // Orders a play for display with the hand's wildcard rank and writes the face each card shows
  // (razz::ArrangeRazzPlay); the number of faces written.
  virtual int ArrangeRazzPlay(CardTypeRecord& record, int32_t* faces, const int32_t* substitution);
  // The auction's end in a wildcard hand: the trustee flag survives the clock's stop, the bid
  // buttons go, and the rank card turns face up; its end starts the reveal.
  virtual void StartRazzRankFlip();
  // The reveal: the rank card alone at the centre (80000174), the bottom cards and the rank card
  // flying into the top row (80000175), a pause (80000176), then the landlord's turn with every
  // wildcard marked and the row laid out (80000177).
  virtual void StartRazzReveal();
  virtual void MoveRazzReveal();
  virtual void WaitRazzReveal();
  virtual void FinishRazzReveal();
  // Cancels every pending step of the reveal (a new hand).
  virtual void CancelRazzReveal();
  // The throw's wildcard step over the readings of the own play with their substitution
  // records (razz::RazzReadingSet: record i belongs to reading i only when the rules left one
  // side record per reading; zeros otherwise): a free lead with two or more readings worth
  // offering opens the chooser and gives 1, nothing to send. Otherwise it gives 0 with the
  // reading to send in `play` and its first four substitution values in `substitution`.
  virtual int ApplyRazzReadings(const razz::RazzReadingSet& readings, bool freeLead,
                                CardTypeRecord* play, int32_t* substitution);
  // The 221080 body of the own play: the seat head, the own and the next chair, the four
  // substitution values (words 8 to 11, zeros for null) and the reading; its length.
  virtual size_t BuildRazzThrow(const CardTypeRecord& play, const int32_t* substitution,
                                uint8_t* out);
  // Cuts the readings to what the chooser offers and shows it.
  virtual void OpenRazzChooser(const razz::RazzReadingSet& readings);
  virtual void ShowRazzChooser(const razz::RazzReadingSet& readings);
  // Hides the chooser and lowers the raised cards.
  virtual void HideRazzChooser();
  // The close button: the chooser hides, the play button stays shown but disabled.
  virtual void CloseRazzChooser();
  // An option button: the play is sent with the chosen reading; the request's result.
  virtual int ChooseRazzReading(int index);
  // The turn's time-out with the chooser open: it hides, the raised cards drop, and the play
  // button is shown again.
  virtual void CloseRazzChooserOnTimeOut();
  // In wildcard mode outside the auction, sorted by modes 1, 5 or 6, the own hand's wildcards
  // stand leftmost: gives the sorted sprites their order indexes (wildcards first, each group in
  // sorted order) and returns true; false when the rule does not apply (the caller numbers
  // them itself). The own hand's sort uses it.
  virtual bool OrderRazzFirst(CCardSprite* const* sorted, int n, int mode);
  // The card that names a pair in the voices: the second when the first is a wildcard of
  // another rank. The play's voice uses it.
  virtual int RazzPairVoiceCard(const CardTypeRecord& pair) const;
  // The table restore's wildcard plays: a play of `chair` given by its cards, type and packed
  // substitution (game-data words 809, 810) put on the table with its faces and marks.
  virtual void RestoreRazzPlay(int chair, int32_t type, const int32_t* cards, int n,
                               int32_t packed);
  // The five-place row of a wildcard hand in play: the bottom cards at places 0 to 2 and the
  // rank card at place 4, face up.
  virtual void ShowRazzRow();
  // The four substitution values of a packed game-data word (bits 0-3, 4-7, 8-11, 16-19).
  static std::array<int32_t, 4> UnpackRazz(int32_t packed);
  CRazzChooser* GetRazzChooser() const;
  const std::array<uint64_t, 4>& GetRazzRevealActions() const { return razzRevealActions_; }

  // ======== Play: searches and the play request, hints, the own hand's order and selection,
  // plays and passes, the turn clock, time-out and trustee, voices and effects ========
  // (landlord_view_play.cpp, landlord_view_turn.cpp, landlord_view_sounds.cpp)

  // The last play and the chairs' seat records inside the store's game data.
  TableState* GetTableState() override;
  ChairRecord* GetSeatRecord(int chair) override;
  virtual ChairRecord* GetChairRecord(int chair);
  // The searches of table/autoplay.h on the hand's wildcard set-up (none while the auction
  // runs). outCapacity and flag are not read; razzSubstitution has no switch to set in the rules.
  virtual int FindTypeInMask(const int32_t* cards, int cardCount, int32_t* outCards,
                             int outCapacity, CardTypeRecord lastPlay, CardTypeRecord* out,
                             int32_t typeMask, int flag, int razzSubstitution);
  virtual int FindTypeInMaskLongFirst(const int32_t* cards, int cardCount, int32_t* outCards,
                                      int outCapacity, CardTypeRecord lastPlay,
                                      CardTypeRecord* out, int32_t typeMask, int flag,
                                      int razzSubstitution);
  // Request 221080 for the cards; 10100 (nothing sent) when they form no play that may be
  // played, 0 when the wildcard chooser sends it later.
  int ThrowCards(const int32_t* cards, int n) override;
  void Hint() override;
  int NextHint() override;
  void SelectHintCards() override;
  void PickTimeOutCards() override;
  int SelectCardsOfType(const int32_t* cards, int count, int32_t typeBits, int raise) override;
  void SortSeatCards(int mode) override;
  void ApplyDragSelection() override;
  int CompleteSelection() override;
  void UpdatePlayButton() override;
  void OnCardsThrown(const uint8_t* body, size_t length) override;
  void OnPass(const uint8_t* body, size_t length) override;
  void ShowPassText(int chair, int32_t kind, int32_t extra) override;
  void ShowPlayButtons() override;
  void UpdateButtons(int show) override;
  void SetActiveSeat(int chair, int seconds) override;
  void PlaceCardCount(int chair, int count) override;
  int IsPartnerChair(int chair) override;
  void OnTrusteeTick() override;
  void OnTimeOut() override;
  void OnClockTick() override;
  // The voice of a play (leadFlag 1 when it opened the round), the plain sound with the voices
  // off, and the airplane, bomb and rocket effects. body: the play's 80 words.
  virtual void PlayCardTypeVoice(int leadFlag, const int32_t* body);
  virtual void PlayPlainThrowSound(int chair, int32_t type, int count);
  void PlayCardTypeAnimation(const int32_t* body);
  // Hooks of the play request and the hand result, empty here: the reading chooser of a play
  // request (the index of the reading to send, -1 when the chooser sends it later) and the bomb
  // count of a play. The wildcard faces and the chooser's time-out are the wildcard block's.
  // sides: the readings' substitution records, index for index (null: none).
  virtual int ArrangeRazzThrow(bool leading, CardTypeList* readings, const RazzSideRecord* sides,
                               int32_t* body);

 protected:
  // The wildcard set-up of the searches (none in the auction) and of the play request.
  autoplay::RazzSetup SearchRazz() const;
  autoplay::RazzSetup PlayRazz() const;
  // Whether a card is a wildcard of the hand.
  bool IsWildcard(int32_t card) const;
  // The own turn for the shared policies; hand has room for 20 cards.
  autoplay::Turn OwnTurn(int32_t* hand);
  void RaiseAndSound(const int32_t* cards, int n, bool sound);

 public:

  // ======== Hand flow: hand start and redeal, the table reset, the deal, the hand's end, seat
  // cards (landlord_view_hand.cpp) ========
  void OnGameStart() override;
  // Command 80000182: the table's reset at each hand (also 500 ms after a redeal's lines).
  virtual void OnTableReset();
  // Command 80000183: after a hand without a landlord the start button comes back.
  virtual void OnReadyAgain();
  void ResetHand() override;
  void ResetPlayState();
  void StartDeal() override;
  void DealRound() override;
  void OnDealOver() override;
  void OnHandEnd() override;
  void SetSeatCards(int chair, int32_t* cards, int n) override;
  // -- hand flow: further declarations here --
  // Posts `command` to the view after `ms` and keeps the action's key until the next hand's
  // ResetHand, which cancels every kept one: a delayed step of one hand never reaches the next.
  uint64_t PostLater(uint32_t command, uint32_t ms);
  // Cancels the kept delayed commands and the deal's repeating event.
  void CancelHandActions();

 protected:
  struct PostedCommand {
    uint32_t command = 0;
    uint64_t key = 0;
  };
  std::array<PostedCommand, 8> postedCommands_{};
  uint64_t dealAction_ = 0;  // the deal's RepeatEvent of kCmdViewDealRound
  int dealCounter_ = 0;      // rounds dealt so far
  // The rounds of the running deal (hand-start word 19 when it started), 0 with no deal.
  int dealRounds_ = 0;
  // The deal's round count read from the store: 1 to 17, else 0 (logged).
  int DealRoundCount() const;

 public:
  int GetDealCounter() const { return dealCounter_; }

  // ======== Table restore from the game data (landlord_view_restore.cpp) ========
  void OnBankerDecided() override;
  // -- table restore: further declarations here --

 protected:
  // The 54 card sprites from the card records; in wildcard mode the cards on the table are
  // finished by RestoreRazzPlays, an earlier play's kept (order, card) in previousRazzPlay_.
  void RestoreCardRecords(bool razz, bool auction);
  // The earlier and the last wildcard play put back with their faces.
  void RestoreRazzPlays();
  // Whether every card is dealt, so that the bottom cards are in the view.
  bool BottomCardsDealt();
  // The bottom cards in their row, face up with the view's cards or face down (in wildcard mode
  // the face-up row of five, or the rank card face down at the centre).
  void ShowBottomCards(bool faceUp, bool razz);
  struct KeptTableCard {
    int32_t order;
    int32_t card;
  };
  std::vector<KeptTableCard> previousRazzPlay_;

 public:

  // ======== Auction: bids, calling and robbing (landlord_view_auction.cpp) ========
  void OnAuction(const uint8_t* body, size_t length) override;
  void OnAuctionFinished(const uint8_t* body, size_t length) override;
  // Calling and robbing: one move (19840341) and the end of it (19840342).
  virtual void OnRobAuction(const uint8_t* body, size_t length);
  virtual void OnRobAuctionFinished(const uint8_t* body, size_t length);
  void SendBid(int noBid, int points) override;
  // Request 240003; 1 when the server took the move.
  virtual int SendRobBid(int noCall, int call, int noRob, int rob);
  virtual void ShowBidButtons();
  virtual void HideBidButtons();
  virtual void ShowCallButtons();
  virtual void HideCallButtons();
  virtual void ShowBidText(int chair, int noBid, int points, int passing);
  virtual void ShowCallText(int chair, int noCall, int call, int noRob, int rob, int passing);
  virtual void ClearBidTexts();
  // -- auction: further declarations here --
 protected:
  // The auction's end in either kind: the landlord line, the landlord's turn (or the wildcard
  // rank's flip), the bottom cards.
  void FinishAuction(const uint8_t* body, size_t length, bool callRob);
  // The bottom cards face up in their row and as the landlord's sprites 51 to 53, the role
  // faces, the card counter; the landlord's own hand sorted by sortMode.
  void GiveBottomCards(int landlord, const int32_t* bottom, int sortMode);
  // A chair's user name, safe for the chat's markup.
  std::string AuctionName(int chair) const;
  // A refused bid or call: the server's text to the chat.
  void AuctionRefused(const std::string& error);
  // Whether the own chair (not looking on) is the one to bid or call.
  bool IsOwnAuctionTurn() const;
  // A move's picture at the chair's board (kept, or played once when passing is non-zero) and
  // its voice in the player's gender.
  void ShowMoveLook(int chair, const char* voice, const char* picture, const char* widePicture,
                    int passing);

 public:

  // ======== Hand result, standoff, bombs, score panel and result box
  // (landlord_view_result.cpp) ========
  // The hand result when the hand had a winner, and the hand that ended without a landlord.
  virtual void OnGameResult();
  virtual void OnStandoff();
  // A play of `chair`: bombs, rockets, soft and wildcard bombs count for the chair and the hand.
  virtual void CountBomb(int chair, const CardTypeRecord& play);
  void ShowInfoBox() override;
  // Command 80000161, 1500 ms after the result.
  virtual void ShowResultBox();
  // -- hand result: further declarations here --
  engine::PictureEntity* GetResultFace(int chair) const {
    return chair >= 0 && chair < kResultFaces ? resultFaces_[static_cast<size_t>(chair)] : nullptr;
  }
  engine::Button* GetResultCloseButton() const { return resultCloseButton_; }
  // The score panel's number texts: bid and bombs of the normal table, then base, bid and
  // bombs of the wide table (the normal base is the family's info-box part).
  engine::NumberText* GetScorePanelItem(int k) const {
    return k >= 0 && k < kScorePanelItems ? scorePanelItems_[static_cast<size_t>(k)] : nullptr;
  }

 protected:
  // The advert bar's ranking page refreshes when the framework holds a ranking text.
  void RefreshRanking();
  // The result box with its faces and buttons, once.
  void CreateResultBox();
  engine::Button* resultCloseButton_ = nullptr;
  // Whether the shown result's spring has gone into the hand's bomb count.
  bool springCounted_ = false;
  // The box was confirmed while the client was still busy with the hand's end: the start button
  // comes back once the busy flag clears.
  bool startWhenIdle_ = false;

 public:


  // ======== Notification operations (kept from the handlers' needs) ========
  // Another player's (or the own) welfare grant (240004).
  virtual void OnWelfareBroadcast(const uint8_t* body, size_t length);
  // Deposit sections: the store has taken a new table (240009), the answer to a section
  // request (240011), a change of the section service (240012), no table found (240013).
  virtual void OnDepositSections();
  virtual void OnDepositSectionResult(const uint8_t* body, size_t length);
  virtual void OnDepositSectionUpdate(const uint8_t* body, size_t length);
  virtual void OnNoMatchFound();

  // ======== Side panels: deposit sections, welfare grant, card counter ========
  // (landlord_view_side.cpp; the panels' own objects keep their state, and the shell's fields
  // of them follow after every change)
  void OnArrangeTable() override;
  // The welfare requests keep their outcome in the panel and show no wait text; after a failed
  // configuration request no other is made before the next deal.
  void RequestWelfareConfig(int32_t value) override;
  void RequestWelfare(int32_t value1, int32_t value2) override;
  // The deal's end and the table restore: no claim until the panel opens again, no prompt.
  virtual void EndWelfareClaim();
  // The card counter's feeding: every hand card at the deal's end (a player then sees the
  // panel), the bottom cards taken by the landlord, another chair's play, the hand's end.
  virtual void FeedCardMasterDeal();
  virtual void FeedCardMasterBottom(int landlordChair, const std::vector<int>& bottom);
  virtual void FeedCardMasterPlay(int chair, const std::vector<int>& cards);
  virtual void FeedCardMasterHandEnd();
  virtual void HideSectionSelectButtons();
  DepositSectionChooser& GetDepositSections() { return sections_; }
  WelfareGrantPanel& GetWelfarePanel() { return welfare_; }
  int32_t GetWelfareConfigWord(int i) const {
    return i >= 0 && i < kWelfareConfigWords ? welfareConfig_[static_cast<size_t>(i)] : 0;
  }

 protected:
  // ======== Shell: the view's objects, in creation order of their fields ========
  CGameSetPanel* setPanel_ = nullptr;
  engine::PictureEntity* slogan_ = nullptr;
  CCardMasterPanel* cardMasterPanel_ = nullptr;
  engine::Button* cardMasterButton_ = nullptr;
  // 1, 2, 3 points, no bid.
  std::array<engine::Button*, kBidButtons> bidButtons_{};
  // No call, call, no rob, rob.
  std::array<engine::Button*, kCallButtons> callButtons_{};
  std::array<CLandlordCardSprite*, kBottomCards> bottomCards_{};
  engine::TextEntity* bottomCardFrame_ = nullptr;
  engine::Button* sortButton_ = nullptr;
  engine::Button* smallHintButton_ = nullptr;
  std::array<engine::PictureEntity*, kResultFaces> resultFaces_{};
  std::array<engine::NumberText*, kScorePanelItems> scorePanelItems_{};
  engine::Button* changeTableButton_ = nullptr;
  int qrReady_ = 0;
  engine::Button* qrButton_ = nullptr;
  engine::Button* qrCloseButton_ = nullptr;
  engine::Button* qrWebButton_ = nullptr;
  engine::PictureEntity* qrPanel_ = nullptr;
  engine::PictureEntity* qrImage_ = nullptr;
  std::array<int32_t, kWelfareConfigWords> welfareConfig_{};
  std::array<int32_t, kWelfareDataWords> welfareData_{};
  engine::Button* welfareButton_ = nullptr;
  // The welfare panel's objects and state.
  engine::Button* welfareRechargeButton_ = nullptr;
  engine::Button* welfareClaimButton_ = nullptr;
  engine::TextEntity* welfarePanel_ = nullptr;
  engine::TextEntity* welfarePrompt_ = nullptr;
  int32_t welfareEligibility_ = -1;
  int32_t welfareClaimsToday_ = 0;
  int32_t welfareSafeBoxSilver_ = 0;
  std::array<int32_t, kRazzCardWords> razzCards_{};
  CLandlordCardSprite* razzRankSprite_ = nullptr;
  engine::Entity* razzChooser_ = nullptr;
  CardTypeList razzReadings_{};
  // The cursor point of the last start or change-table command, its repeats and the reports.
  landlordview::SameClickCounter clicks_;
  int32_t lookerResetTable_ = -1;
  int32_t lookerResetChair_ = -1;
  engine::Button* depositButton_ = nullptr;
  std::array<engine::TextEntity*, kSectionPanels> sectionPanels_{};
  engine::NumberText* sectionDigits_ = nullptr;
  engine::TextEntity* sectionLabel_ = nullptr;
  int32_t pendingSection_ = -1;
  std::array<engine::Button*, kSectionSelectButtons> sectionSelectButtons_{};
  // The enlarged images, chosen once at creation from the drawing surface's width.
  bool enlargedSkin_ = false;

  // ======== Side panels ========
  void HookSideParts();
  void SyncSideFields();
  DepositSectionChooser sections_;
  WelfareGrantPanel welfare_;
  bool sideHooked_ = false;
  // The button made with the image, the click command to the view, the cursor and style.
  engine::Button* MakeButton(const char* image, uint32_t command, bool handCursor, uint32_t style);
  engine::NumberText* MakeDigitPen(const char* image, const char* name);

  // ======== Wildcard play (landlord_view_razz.cpp) ========
  // Keys of the reveal's four timed steps (the flip, the first pause, the rank card's flight,
  // the second pause) and of the bottom cards' flights.
  std::array<uint64_t, 4> razzRevealActions_{};
  std::array<uint64_t, 3> razzBottomFlights_{};
  // Where the chooser's centre stands: its rise above the own hand's top edge.
  int RazzChooserY(const CRazzChooser& chooser);
};
