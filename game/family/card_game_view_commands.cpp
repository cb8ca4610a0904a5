// The card table's event switch, its mouse selection of the own cards and its button commands:
// play, pass, hint, bids, trustee, the type selections and sorting, looking at cards, the clock
// tick and the small table events the frame and the framework send.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/event_codes.h"
#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "framework/game_connect.h"
#include "game/family/card_game_app.h"
#include "game/family/card_game_connect.h"
#include "game/family/card_game_view.h"
#include "game/family/card_view_hands.h"
#include "game/family/card_view_rules.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_game_info.h"
#include "net/hall_records.h"
#include "panels/chat_markup.h"
#include "panels/game_frame.h"
#include "panels/system_bar_commands.h"

namespace {

// A hidden or disabled button counts as no button. ThrowSelected and Pass lean on this as their
// turn gate, because both can also be reached without a click on their button: by a right click on
// a card and by the auto-pass event.
bool Usable(const engine::Button* b) { return b != nullptr && b->IsVisible() && b->IsEnabled(); }

// The event carries the address of the input state in lparam. Callers have to check lparam for
// zero before they read through the result.
const engine::InputState* InputOf(const engine::EngineEvent* ev) {
  return reinterpret_cast<const engine::InputState*>(ev->lparam);
}

}  // namespace

// The two code ranges are tested before the switch, so a code that falls inside one of them can't
// reach a case below. The start button's command is handled in the switch and the right click on
// the table in OnCardEvent, so a renumbering of the codes must keep them on those sides. What no
// branch knows goes to the base class.
int CCardGameView::HandleEvent(const engine::EngineEvent* ev) {
  if (ev == nullptr) return 1;
  const uint32_t code = ev->code;
  if (code >= kCmdCardLDown && code <= kCmdCardFlightEnd) return OnCardEvent(ev);
  if (code >= kCmdViewFirstButton && code <= kCmdViewLastButton) return OnButton(ev);
  switch (code) {
    case kCmdViewAutoPass:
      autoPassAction_ = 0;  // it has fired
      // Takes the same road as the pass button, so an auto-pass that fires after the button was
      // hidden does nothing.
      OnPassCommand();
      return 1;
    case kCmdViewArrangeTable: OnArrangeTable(); return 1;
    case kCmdViewResetTable: OnResetTable(); return 1;
    case kCmdViewStart: OnStart(); return 1;
    case kCmdViewAnswerCardView:
      AnswerCardView(static_cast<int32_t>(ev->wparam), static_cast<int32_t>(ev->lparam));
      return 1;
    case kCmdViewWaitSolo: OnWaitSolo(); return 1;
    case kCmdViewMatchWait2: OnMatchWaitPhase2(); return 1;
    case kCmdViewMatchWait3: OnMatchWaitPhase3(); return 1;
    case kCmdPlayerEnter:
      OnPlayerEnter(reinterpret_cast<const nbx::hall::UserRecord*>(ev->wparam));
      return 1;
    case kCmdLookerEnter:
      OnLookerEntered(reinterpret_cast<const nbx::hall::UserRecord*>(ev->wparam));
      return 1;
    case kCmdPlayerLeave:
      OnPlayerLeave(reinterpret_cast<const nbx::hall::UserRecord*>(ev->wparam));
      return 1;
    case kCmdLookerLeave:
      OnLookerLeft(reinterpret_cast<const nbx::hall::UserRecord*>(ev->wparam));
      return 1;
    case kCmdViewRefreshBoards: OnRefreshBoards(); return 1;
    case kCmdViewRefreshSeats: OnRefreshSeats(); return 1;
    case kCmdViewMatchRanks: ShowMatchRanks(); return 1;
    case kCmdViewOwnBoard: RefreshOwnBoard(); return 1;
    case kCmdViewOwnNamePlate: RefreshOwnNamePlate(); return 1;
    case kCmdViewStopClock: StopClock(); return 1;
    case kCmdViewIgnored: return 1;
    case kCmdViewSoundSetting: ApplySoundSetting(); return 1;
    case kCmdViewChangeTable: ChangeTable(); return 1;
    case kCmdViewRoomAction: RequestRoomAction(); return 1;
    case kCmdViewDealRound: DealRound(); return 1;
    case kCmdViewClockTick: OnClockTick(); return 1;
    case kCmdViewMoveResultBox:
      if (resultBox_ != nullptr && ev->lparam != 0) {
        int32_t words[4];
        // lparam points to four 32-bit words, of which the last two are the offset: {0, 0, 5, -3}
        // moves the box by 5 and -3.
        std::memcpy(words, reinterpret_cast<const void*>(ev->lparam), sizeof words);
        resultBox_->MoveBy(words[2], words[3]);
        resultBox_->Refresh();
      }
      return 1;
    case kCmdViewResumeAfterHand: ResumeAfterHand(); return 1;
    case kCmdViewTableClick:
      // With the trustee on, a click on the bare table asks to switch it off. The test for 1 keeps
      // such a click from switching it on, since ToggleTrustee works both ways.
      if (trusteeOn_ == 1 && ev->lparam != 0) {
        const engine::InputState* in = InputOf(ev);
        const engine::Rect root = GetRootRect();
        const bool inside = in->pointerX >= root.left && in->pointerX < root.right &&
                            in->pointerY >= root.top && in->pointerY < root.bottom;
        // A hovered object means the click belongs to that object, and the right and bottom edges
        // of the root rectangle lie outside the table.
        if (in->hoveredId == 0 && inside) ToggleTrustee();
      }
      return 1;
    case kCmdViewShowAvatar: ShowAvatarPopup(static_cast<int>(ev->wparam)); return 1;
    case kCmdViewHideAvatar: SetShown(avatarPopup_, false); return 1;
    default:
      return CGameViewBase::HandleEvent(ev);
  }
}

// Builds the popup on first use and keeps it as a child of the result box; later calls wipe and
// redraw the same object. When no image name comes back for the character, the popup is shown
// empty instead of with the previous picture.
void CCardGameView::ShowAvatarPopup(int characterId) {
  // The popup belongs to the result box; before the box exists there is nothing to show it on.
  if (resultBox_ == nullptr) return;
  if (avatarPopup_ == nullptr) {
    avatarPopup_ = CreateText(kAvatarPopupW, kAvatarPopupH, 0xFF00FF);
    if (avatarPopup_ == nullptr) return;
    // Position and depth are taken from the box at creation: with the box's left edge at 300 the
    // popup goes to x 233.
    avatarPopup_->MoveTo(resultBox_->GetLeft() - 67, resultBox_->GetY());
    avatarPopup_->SetZ(resultBox_->GetZ());
    resultBox_->AddChild(avatarPopup_, kAvatarPopupLink);
  }
  avatarPopup_->Clear();
  std::string name;
  GetAvatarImageName(name, characterId, 3);
  if (!name.empty()) {
    engine::ImageRef ref;
    GetImageRef(&ref, name.c_str(), 0);
    avatarPopup_->DrawImage(&ref, 0, 0, -1, -1, 0, 1.0);
  }
  SetShown(avatarPopup_, true);
}

// ---- Mouse input on the cards and the table.
int CCardGameView::OnCardEvent(const engine::EngineEvent* ev) {
  GameApp* app = GetApp();
  auto* sprite = reinterpret_cast<CCardSprite*>(ev->wparam);
  // Without an application the user is treated as an onlooker, so own cards can't be pressed.
  const bool lookOn = app == nullptr || app->IsLookOn() != 0;
  const auto ownInHand = [&](const CCardSprite* s) {
    return s != nullptr && !lookOn && s->chair == OwnChair() && s->handState == kSpriteInHand;
  };
  switch (ev->code) {
    case kCmdCardLDown:
      if (!ownInHand(sprite)) return 0;
      // A press at view position 0 makes the card the drag's anchor and marks it at once. At
      // another position the anchor becomes -1, and the first DragOver call fills it in.
      if (sprite->viewPos == 0) {
        dragAnchor_ = sprite->order;
        sprite->dragMark = 1;
        sprite->UpdateImage();
      } else {
        dragAnchor_ = -1;
      }
      return 1;
    case kCmdCardLUp:
      if (!ownInHand(sprite)) return 0;
      // The selection is applied on release, not on press, so a click without movement arrives
      // here as a drag over the one card marked by the press.
      ApplyDragSelection();
      return 1;
    case kCmdCardRDown:
      // A right click on a card plays the raised cards, whichever card was hit. ThrowSelected
      // makes its own checks for onlookers and for the turn.
      ThrowSelected();
      return 1;
    case kCmdCardLDrag:
      if (!IsOwnSelectable(sprite) || ev->lparam == 0) return 0;
      DragOver(sprite, InputOf(ev)->pointerX);
      return 1;
    case kCmdViewTableRightClick:
      // A right click on an object is taken as handled without effect; on the bare table it lowers
      // the raised cards. The play button is updated afterwards because its state depends on the
      // selection.
      if (ev->lparam != 0 && InputOf(ev)->hoveredId != 0) return 1;
      LowerRaisedCards();
      UpdatePlayButton();
      return 1;
    case kCmdCardEnter:
      return HoverCard(sprite);
    case kCmdCardLeave:
      SetCursor(arrowCursor_);
      if (sprite != nullptr) {
        sprite->hover = 0;
        sprite->UpdateImage();
      }
      return 1;
    default:
      return 0;
  }
}

// Finds the own card under the pointer and marks the range between the anchor and that card. The
// height of the pointer plays no part, so a drag that slips above or below the row of cards still
// selects.
void CCardGameView::DragOver(CCardSprite* sprite, int x) {
  const cardview::SpritePool pool = Pool();
  int maxOrder = 0;
  int hit = -1;
  double hitZ = 0;
  for (int i = 0; i < pool.count; ++i) {
    CCardSprite* s = pool.at(i);
    if (!pool.IsOwnInHand(s)) continue;
    maxOrder = std::max(maxOrder, static_cast<int>(s->order));
    engine::PictureEntity* pic = s->GetPicture();
    if (pic == nullptr) continue;
    // Overlapping cards can both contain x, and the one with the larger Z wins. With cards
    // spanning 100 to 171 at Z 5 and 120 to 191 at Z 6, x 130 hits the second and x 110 the first.
    // On equal Z the first one found stays.
    if (x >= pic->GetLeft() && x < pic->GetRight() && (hit == -1 || pic->GetZ() > hitZ)) {
      hit = s->order;
      hitZ = pic->GetZ();
    }
  }
  // A drag without an anchor spends this step on setting it; marking starts with the next drag
  // event.
  if (dragAnchor_ == -1) {
    dragAnchor_ = sprite->order;
    return;
  }
  (void)maxOrder;
  cardview::MarkDragRange(pool, dragAnchor_, hit, x, sprite->handX);
}

// The hand cursor appears over cards in hand of whatever chair, while the hover mark is for the
// own chair's cards. A card already marked is left as it is.
int CCardGameView::HoverCard(CCardSprite* sprite) {
  if (sprite == nullptr || sprite->handState != kSpriteInHand) return 0;
  SetCursor(handCursor_);
  if (sprite->chair != OwnChair() || sprite->hover != 0) return 0;
  const cardview::SpritePool pool = Pool();
  // Clears the mark on the other own cards first, so that two cards don't stay highlighted when a
  // leave event was missed.
  for (int i = 0; i < pool.count; ++i) {
    CCardSprite* s = pool.at(i);
    if (s == sprite || !pool.IsOwnInHand(s) || s->hover == 0) continue;
    s->hover = 0;
    s->UpdateImage();
  }
  // A card raised a moment ago stays unmarked, so the hover picture doesn't follow straight on the
  // raise. Its hover value remains 0, and a later enter event tests the time again.
  sprite->hover = Now() - sprite->raiseTime > kHoverAfterRaiseMs ? 1 : 0;
  sprite->UpdateImage();
  return 1;
}

// ---- Buttons.
int CCardGameView::OnButton(const engine::EngineEvent* ev) {
  switch (ev->code) {
    case kCmdViewThrow: ThrowSelected(); break;
    case kCmdViewPass: Pass(); break;
    case kCmdViewHint: Hint(); break;
    case kCmdViewAskCardView:
    case kCmdViewAskCardView2: AskCardView(); break;
    case kCmdViewCheckResult: CheckResult(); break;
    case kCmdViewResultConfirm: OnResultConfirm(); break;
    case kCmdViewNextHand: OnNextHand(); break;
    // The type selections receive their own command code, which they store to recognise a second
    // press of the same button.
    case kCmdViewSelectSingles: SelectSingles(ev->code); break;
    case kCmdViewSelectPairs: SelectPairs(ev->code); break;
    case kCmdViewSelectTriples: SelectTriples(ev->code); break;
    case kCmdViewSortByRank: SortByRank(); break;
    case kCmdViewSelectBombs: SelectBombs(ev->code); break;
    case kCmdViewSortByCount: SortByCount(); break;
    case kCmdViewSortBySuit: SortBySuit(); break;
    case kCmdViewTrustee: ToggleTrustee(); break;
    case kCmdViewClose:
      if (GameApp* app = GetApp()) app->CloseMainWindow();
      break;
    case kCmdViewBid1: SendBid(0, 1); break;
    case kCmdViewBid2: SendBid(0, 2); break;
    case kCmdViewBid3: SendBid(0, 3); break;
    case kCmdViewNoBid: SendBid(1, 0); break;
    default: break;
  }
  // Codes in the button range count as handled even when no case matches, so they don't travel on
  // to the base class.
  return 1;
}

void CCardGameView::OnPassCommand() { Pass(); }

// A bid sends 0 and its points, as in (0, 2); declining sends (1, 0).
void CCardGameView::SendBid(int noBid, int points) {
  if (CCardGameConnect* connect = CardConnect()) connect->SendBid(noBid, points);
}

void CCardGameView::RequestRoomAction() { CGameViewBase::RequestRoomAction(); }

void CCardGameView::RefreshOwnBoard() {
  if (CPlayerBoard* own = GetBoard(0)) own->SetChair(OwnChair());
}

// ---- Table events of the frame.
void CCardGameView::RebindPlayerBoards() {
  GameApp* app = GetApp();
  // Binds the chairs up to the player count whether or not somebody sits there, unlike
  // OnRefreshSeats. Without an application the count is 0 and just the sound is played.
  const int players = app != nullptr ? app->GetPlayerCount() : 0;
  for (int chair = 0; chair < players; ++chair) {
    CPlayerBoard* board = BoardOfChair(chair);
    if (board == nullptr) continue;
    // The board is emptied before it is bound again, so nothing of the former occupant is carried
    // over.
    board->ClearSeat();
    board->SetChair(chair);
  }
  PlaySound("snd_ArrageTable", 1, nullptr);
}

// The game data is reset first, so that ending the hand and binding the boards work on the fresh
// state. Both still run when there is no game info.
void CCardGameView::OnArrangeTable() {
  if (CLandlordGameInfo* info = GetGameInfo()) info->ResetGameData();
  OnHandEnd();
  RebindPlayerBoards();
}

void CCardGameView::OnResetTable() {
  if (CLandlordGameInfo* info = GetGameInfo()) info->ResetGameData();
  OnHandEnd();
  RebindPlayerBoards();
}

void CCardGameView::OnRefreshBoards() { RebindPlayerBoards(); }

void CCardGameView::OnRefreshSeats() {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  for (int chair = 0; chair < ChairCount(); ++chair) {
    CPlayerBoard* board = BoardOfChair(chair);
    if (board == nullptr) continue;
    board->ClearSeat();
    // Boards of empty chairs stay cleared, which is how a player who has left disappears from the
    // table.
    if (app->IsChairOccupied(chair) != 0) board->SetChair(chair);
  }
  PlaySound("snd_ArrageTable", 1, nullptr);
}

void CCardGameView::OnPlayerEnter(const nbx::hall::UserRecord* record) {
  if (record == nullptr) return;
  const int chair = record->Chair();
  // The record names a chair, and BoardOfChair turns it into the board at that chair's place in
  // the view; a chair without a board is ignored.
  if (CPlayerBoard* board = BoardOfChair(chair)) board->SetChair(chair);
}

void CCardGameView::OnPlayerLeave(const nbx::hall::UserRecord* record) {
  if (record == nullptr) return;
  if (CPlayerBoard* board = BoardOfChair(record->Chair())) board->ClearSeat();
}

void CCardGameView::OnWaitSolo() {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  CLandlordGameInfo* info = GetGameInfo();
  for (int chair = 0; chair < ChairCount(); ++chair) {
    if (app->IsChairOccupied(chair) == 0) continue;
    CPlayerBoard* board = BoardOfChair(chair);
    if (board == nullptr) continue;
    board->SetChair(chair);
    // The ready mark is set after SetChair, once the board belongs to the right player.
    if (info != nullptr && info->IsPlayerStarted(chair) != 0) board->ShowReady();
  }
  // Rooms that seat players by themselves show the wait picture; others the start button.
  if (app->HasRoomConfig2() != 0 && app->IsRelaunched() == 0) {
    if (app->IsLookOn() == 0 && app->GetBusyFlag() == 0) PlayWaitSoloAnimation();
  } else if (app->IsLookOn() == 0) {
    ShowStartButton();
  }
}

void CCardGameView::OnMatchWaitPhase2() {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  for (int chair = 0; chair < ChairCount(); ++chair) {
    if (app->IsChairOccupied(chair) == 0) continue;
    if (CPlayerBoard* board = BoardOfChair(chair)) board->SetChair(chair);
  }
  // Runs after the occupied chairs have their boards, so the banker is shown on boards that are
  // already bound.
  OnBankerDecided();
}

// The qualified call picks this class's phase 2 even if a derived class has its own.
void CCardGameView::OnMatchWaitPhase3() { CCardGameView::OnMatchWaitPhase2(); }

// Creates the picture once and reuses it. A busy application suppresses the animation, while a
// missing one doesn't.
void CCardGameView::PlayWaitSoloAnimation() {
  GameApp* app = GetApp();
  if (app != nullptr && app->GetBusyFlag() != 0) return;
  if (waitPicture_ == nullptr) {
    engine::ImageRef ref;
    GetImageRef(&ref, "waitsolo", 0);
    waitPicture_ = CreatePicture(&ref);
    if (waitPicture_ == nullptr) return;
    waitPicture_->SetZ(kWaitPictureZ);
  }
  PlaceWaitSoloAnimation();
  // Running actions are cancelled before the frames start, otherwise a second call would leave two
  // loops driving the same picture.
  CancelActionsOf(waitPicture_->GetId());
  PlayFrames(waitPicture_, 0, 0, 0, 0, nullptr);  // no end: the frames loop
  SetShown(waitPicture_, true);
}

// Hides the picture but keeps the object, so the next start needs no new one.
void CCardGameView::StopWaitSoloAnimation() {
  if (waitPicture_ == nullptr) return;
  CancelActionsOf(waitPicture_->GetId());
  SetShown(waitPicture_, false);
}

void CCardGameView::OnTableStatus() {
  for (int chair = 0; chair < ChairCount(); ++chair) {
    if (CPlayerBoard* board = BoardOfChair(chair)) board->HideReady();
  }
  PlayWaitSoloAnimation();
}

void CCardGameView::ApplySoundSetting() {
  CCardGameApp* app = GetCardApp();
  // Mute is the reverse of the sound setting, and without an application the sound is off.
  SetMute(app != nullptr && app->GetSoundEffect() != 0 ? 0 : 1);
}

void CCardGameView::CheckResult() {
  if (resultBox_ == nullptr) return;
  // The same command opens and closes the box. The button inside is brought up to date just on
  // opening, because the busy flag may have changed while the box was hidden.
  if (resultBox_->IsVisible()) {
    SetShown(resultBox_, false);
    return;
  }
  GameApp* app = GetApp();
  if (resultBoxButton_ != nullptr) {
    resultBoxButton_->Enable(app == nullptr || app->GetBusyFlag() == 0);
    resultBoxButton_->Refresh();
  }
  SetShown(resultBox_, true);
}

void CCardGameView::OnResultConfirm() {
  SetShown(resultBox_, false);
  GameApp* app = GetApp();
  if (app == nullptr) return;
  // The start button returns for a seated player outside a match and while the application isn't
  // busy; the box itself closes for everybody.
  if (app->GetBusyFlag() == 0 && app->IsMatch() == 0 && app->IsLookOn() == 0) ShowStartButton();
}

void CCardGameView::OnNextHand() {
  GameApp* app = GetApp();
  // For an onlooker or a busy application the result box stays open, since the return comes before
  // it is hidden.
  if (app == nullptr || app->GetBusyFlag() != 0 || app->IsLookOn() != 0) return;
  SetShown(resultBox_, false);
  // In a replay the command just closes the box; there is no new hand to ask for.
  if (app->IsReplayMode() != 0) return;
  OnHandEnd();
  ShowReadyMarks();
  OnStart();
}

void CCardGameView::ShowReadyMarks() {
  CLandlordGameInfo* info = GetGameInfo();
  if (info == nullptr) return;
  for (int chair = 0; chair < ChairCount(); ++chair) {
    if (info->IsPlayerStarted(chair) == 0) continue;
    if (CPlayerBoard* board = BoardOfChair(chair)) board->ShowReady();
  }
}

void CCardGameView::ChangeTable() {
  GameApp* app = GetApp();
  // Changing tables needs both room settings 40 and 80 and the absence of setting 2, whose rooms
  // seat the players themselves.
  if (app == nullptr || app->HasRoomConfig40() == 0 || app->HasRoomConfig80() == 0 ||
      app->HasRoomConfig2() != 0)
    return;
  CGameConnect* connect = app->GetConnect();
  if (connect == nullptr) return;
  std::string error;
  // Zero means the change failed, and then the ready mark and the buttons keep their state. After
  // a success the player isn't ready at the new table, so the mark goes and the start button comes
  // back.
  if (connect->ChangeTable(error) == 0) return;
  if (CPlayerBoard* own = GetBoard(0)) own->HideReady();
  ShowStartButton();
}

// Clears the old hand and reports the player as ready. The button is hidden before the first
// check, so it also disappears when a hand is already being played and nothing is sent.
void CCardGameView::OnStart() {
  SetShown(startButton_, false);
  trusteeTicks_ = 0;
  CLandlordGameInfo* info = GetGameInfo();
  if (info != nullptr && info->IsPlaying() != 0) return;
  OnHandEnd();
  ShowReadyMarks();
  GameApp* app = GetApp();
  if (app == nullptr) return;
  CGameConnect* connect = app->GetConnect();
  if (connect == nullptr) return;
  std::string error;
  // In these rooms no start message is sent from here: the silver range is checked, and a failed
  // check gives the button back for another try.
  if (IsIdleKickRoom(*app)) {
    if (connect->CheckSilverRange(error) == 0) ShowStartButton();
    return;
  }
  // Nonzero means the message went out. A standalone application carries on after a failure;
  // otherwise the user sees the error text first and the main window is closed after it.
  if (connect->SendStart(error) != 0 || app->IsStandalone() != 0) return;
  app->ShowMessageBox(error.c_str(), nullptr, nullptr, 0, kMbIconInformation, nullptr);
  app->CloseMainWindow();
}

// ---- Play, pass and hints.
void CCardGameView::ThrowSelected() {
  GameApp* app = GetApp();
  if (app == nullptr || app->IsLookOn() != 0 || !Usable(playButton_)) return;
  int32_t cards[cardview::kListCards];
  int n = 0;
  const cardview::SpritePool pool = Pool();
  for (int i = 0; i < pool.count && n < cardview::kListCards; ++i) {
    CCardSprite* s = pool.at(i);
    // Takes the raised own cards whose face is known; -1 stands for no card. The list stops at its
    // capacity.
    if (pool.IsOwnInHand(s) && s->raised == 1 && s->card != -1) cards[n++] = s->card;
  }
  if (n == 0) return;
  // The buttons are hidden before the request goes out, so a second click finds the play button
  // unusable and can't send the play twice. AfterTurnRequest brings them back on a refusal. With
  // nothing raised the method has returned earlier and the buttons stay.
  HidePlayButtons();
  // AfterTurnRequest prints this text, so the message of an earlier refusal must not be left in
  // it.
  requestError_.clear();
  const int result = ThrowCards(cards, n);
  AfterTurnRequest(result, requestError_);
}

void CCardGameView::Pass() {
  GameApp* app = GetApp();
  if (app == nullptr || app->IsLookOn() != 0 || !Usable(passButton_)) return;
  HidePlayButtons();
  LowerRaisedCards();
  CCardGameConnect* connect = CardConnect();
  if (connect == nullptr) return;
  uint8_t body[kPassBodyBytes] = {};
  // The message starts with these five words, 20 bytes, and the rest of the body stays zero. Chair
  // comes before table here, while AnswerCardView puts the table first, so the two lists can't be
  // exchanged.
  const int32_t words[5] = {app->GetUserId(), app->GetRoomId(), app->GetChairNo(), app->GetTableNo(),
                            LastPlayChair()};
  std::memcpy(body, words, sizeof words);
  std::string error;
  const int result = connect->SendPass(error, body, sizeof body);
  AfterTurnRequest(result, error);
}

void CCardGameView::AfterTurnRequest(int result, const std::string& error) {
  // 0: nothing went out yet (the wildcard chooser took the play over and sends it itself).
  if (result == kReplyOk || result == kNothingSent) return;
  // Refused or lost: the server's text goes to the chat, and the turn comes back when it is
  // still the own chair's.
  if (!error.empty()) AppendChat(" <z=vq系统通知> " + error + "\r\n");
  CLandlordGameInfo* info = GetGameInfo();
  // If the own chair is 2 and the current chair is still 2, the buttons return; if the turn has
  // moved to 0 in the meantime, they stay hidden.
  if (info != nullptr && info->GetCurrentChair() == OwnChair()) ShowPlayButtons();
}

// Repeated presses walk through the possible plays. Suppose A and B use whole groups and X and Y
// are the plays the free search finds. The presses then give A, B, X, Y, and the fifth starts over
// with A. When nothing in the hand beats the last play, the hint passes instead.
void CCardGameView::Hint() {
  if (LastPlayChair() == -1) return;
  LowerRaisedCards();
  // Plays that leave the other groups of the hand intact are offered first; the free search below
  // starts when these have run out.
  if (NextHint() != 0) return;
  int32_t own[cardview::kListCards];
  std::fill(std::begin(own), std::end(own), -1);
  const int n = GetOwnCards(own, cardview::kListCards);
  int32_t out[cardview::kListCards];
  const auto raiseFound = [&](const CardTypeRecord& found) {
    RaiseCards(found.cards, std::min<int>(found.cardCount, cardview::kListCards));
    UpdatePlayButton();
    PlaySound("Snd_HitCard", 1, nullptr);
  };
  const auto beatLast = [&]() {
    const CardTypeRecord last = LastPlayRecord();
    if (FindSmallestPlay(own, n, out, cardview::kListCards, &last, &hintRecord_, kHintTypes, 1) != 0) {
      raiseFound(hintRecord_);
    } else {
      Pass();
    }
  };
  if (hintRecord_.type != 0) {
    // The search reads one record and writes the other, so it needs a copy of the old hint while
    // hintRecord_ takes the new one.
    const CardTypeRecord previous = hintRecord_;
    if (FindSmallestPlay(own, n, out, cardview::kListCards, &previous, &hintRecord_, kHintTypes, 1) != 0) {
      raiseFound(hintRecord_);
      return;
    }
    // The free search has reached its end. Clearing the clean hint lets NextHint begin at the last
    // play again, and on success hintRecord_ is cleared too, so both walks restart together.
    cleanHintRecord_ = {};
    if (NextHint() != 0) {
      hintRecord_ = {};
      return;
    }
    beatLast();
    return;
  }
  beatLast();
}

// Whether every value of the play is used with the whole of its group in the hand.
static bool UsesWholeGroups(const CardTypeRecord& play, const int* handCounts) {
  int counts[cardview::kValueCounts] = {};
  cardview::CountValues(play.cards, std::min<int>(play.cardCount, cardview::kListCards), counts);
  for (int v = 0; v < cardview::kValueCounts; ++v) {
    // With three 7s in the hand a pair of 7s gives 2 against 3 and is rejected; a pair of 9s
    // passes when the hand holds exactly two. Values the play doesn't use aren't compared.
    if (counts[v] != 0 && counts[v] != handCounts[v]) return false;
  }
  return true;
}

// Raises the next play that splits no group and returns 1, or returns 0 and raises nothing. Hint
// has already lowered the cards of the previous hint.
int CCardGameView::NextHint() {
  int32_t own[cardview::kListCards];
  std::fill(std::begin(own), std::end(own), -1);
  const int n = GetOwnCards(own, cardview::kListCards);
  int counts[cardview::kValueCounts] = {};
  cardview::CountValues(own, n, counts);
  // Continues above the previous clean hint, or starts from the last play when there is none.
  CardTypeRecord r = cleanHintRecord_.type != 0 ? cleanHintRecord_ : LastPlayRecord();
  int32_t out[cardview::kListCards];
  // Each search beats the play before it, so the walk ends within the hand's plays.
  for (int guard = 0; guard < kMaxHintSteps; ++guard) {
    const CardTypeRecord previous = r;
    if (FindSmallestPlay(own, n, out, cardview::kListCards, &previous, &r, kHintTypes, 1) == 0) return 0;
    // To beat a pair of 5s with 7 7 7 9 9, the search first finds a pair of 7s, which would break
    // the triple. It goes on from there and accepts the pair of 9s.
    if (!UsesWholeGroups(r, counts)) continue;
    // Stored just for an accepted play. When the search finds nothing the old record remains, so
    // further calls keep returning 0 until Hint clears it.
    cleanHintRecord_ = r;
    RaiseCards(r.cards, std::min<int>(r.cardCount, cardview::kListCards));
    UpdatePlayButton();
    PlaySound("Snd_HitCard", 1, nullptr);
    return 1;
  }
  return 0;
}

// Picks one play and doesn't walk: it starts from the last play on each call. Whole-group plays
// are tried first, with search flag 0 and then 1, and after them plays that split groups. Unlike
// Hint it doesn't pass when nothing is found.
void CCardGameView::SelectHintCards() {
  if (LastPlayChair() == -1) return;
  LowerRaisedCards();
  int32_t own[cardview::kListCards];
  std::fill(std::begin(own), std::end(own), -1);
  const int n = GetOwnCards(own, cardview::kListCards);
  int counts[cardview::kValueCounts] = {};
  cardview::CountValues(own, n, counts);
  int32_t out[cardview::kListCards];
  const CardTypeRecord last = LastPlayRecord();
  for (int flag = 0; flag <= 1; ++flag) {
    // The second flag starts from the last play again, not from where the first search stopped.
    CardTypeRecord r = last;
    for (int guard = 0; guard < kMaxHintSteps; ++guard) {
      const CardTypeRecord previous = r;
      if (FindSmallestPlay(own, n, out, cardview::kListCards, &previous, &r, kHintTypes, flag) == 0) break;
      if (!UsesWholeGroups(r, counts)) continue;
      RaiseCards(r.cards, std::min<int>(r.cardCount, cardview::kListCards));
      UpdatePlayButton();
      return;
    }
  }
  for (int flag = 0; flag <= 1; ++flag) {
    // The result goes into hintRecord_, so a later Hint whose clean search fails continues above
    // this play.
    if (FindSmallestPlay(own, n, out, cardview::kListCards, &last, &hintRecord_, kHintTypes, flag) != 0) {
      RaiseCards(hintRecord_.cards, std::min<int>(hintRecord_.cardCount, cardview::kListCards));
      UpdatePlayButton();
      return;
    }
  }
}

// ---- Trustee and the clock.
void CCardGameView::ToggleTrustee() {
  const int32_t chair = OwnChair();
  // Sends a request and leaves trusteeOn_ alone; the state changes in SetTrustee.
  if (trusteeOn_ == 1) {
    SendGameRequest(kTableMsgTrusteeOff, 4, &chair, 0);
    return;
  }
  const uint32_t now = Now();
  // After switching off, the trustee can't be switched on again for kTrusteeLockMs. An off time of
  // 0 means there is no lock.
  if (trusteeOffTime_ != 0 && now - trusteeOffTime_ < kTrusteeLockMs) {
    // Whole seconds plus one, so the text doesn't show 0 while the lock holds: 2500 ms left gives
    // 3, and 400 ms gives 1.
    const uint32_t left = (trusteeOffTime_ + kTrusteeLockMs - now) / 1000 + 1;
    char line[160];
    std::snprintf(line, sizeof line, " <z=vq系统通知> #b您还需要%u秒才能再次开启托管功能!\r\n", left);
    AppendChat(line);
    return;
  }
  SendGameRequest(kTableMsgTrusteeOn, 4, &chair, 0);
}

void CCardGameView::SetTrustee(int on) {
  // The state is stored before the frame and the button are touched, so it is right even when
  // neither exists.
  trusteeOn_ = on;
  GameApp* app = GetApp();
  if (app != nullptr && app->IsReplayMode() == 0) {
    if (CGameFrame* frame = FindGameFrame()) frame->ShowAutoplayAnimation(on);
  }
  if (autoPlayButton_ != nullptr) {
    engine::ImageRef ref;
    // The picture shows what the next press will do, not the present state: with the trustee on it
    // offers to cancel.
    GetImageRef(&ref, on != 0 ? "btn_CancelAutoPlay" : "btn_AutoPlay", 0);
    autoPlayButton_->SetImage(&ref, 1);
    autoPlayButton_->Refresh();
  }
}

// Counts the clock down by one per tick. A clock at 1 goes to 0, and the time-out runs on the tick
// after that. Negative values are left alone and don't count as overtime.
void CCardGameView::OnClockTick() {
  if (clock_ == nullptr) return;
  const int32_t v = clock_->GetNumber();
  GameApp* app = GetApp();
  if (v >= 1) {
    overTimeTicks_ = 0;
    clock_->SetNumber(v - 1);
    clock_->Refresh();
    // The trustee acts while time is left, and not for an onlooker.
    if (trusteeOn_ == 1 && app != nullptr && app->IsLookOn() == 0) OnTrusteeTick();
    return;
  }
  if (v < 0) return;
  // The counter is still 0 on the first tick at zero, so OnTimeOut runs once per expiry. A tick
  // with time on the clock resets it.
  if (overTimeTicks_ == 0) OnTimeOut();
  ++overTimeTicks_;
  // The message goes out on overtime ticks 3, 13, 23 and so on, so it repeats when the table stays
  // stuck.
  if (overTimeTicks_ % 10 == 3) SendGameRequest(kTableMsgOverTime, 0, nullptr, 0);
}

// ---- Looking at another player's cards.
void CCardGameView::AskCardView() {
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetGameInfo();
  // The request is for onlookers, outside random-table rooms and while a hand is being played.
  if (app == nullptr || app->IsLookOn() == 0 || app->IsRandomTableRoom() != 0) return;
  if (info == nullptr || info->IsPlaying() == 0) return;
  if (CCardGameConnect* connect = CardConnect()) connect->SendAskCardView();
  PlaySound("SndHitButton", 1, nullptr);
  if (askViewButton_ != nullptr) {
    askViewButton_->Enable(false);
    askViewButton_->Refresh();
    // The button stays disabled until the delayed event reaches it. An unlock still waiting from
    // an earlier request is cancelled first, since it would end the new lock too soon.
    CancelActionsOf(askViewButton_->GetId());
    engine::EngineEvent unlock;
    engine::MakeEvent(&unlock, askViewButton_->GetId(), kCmdAskViewUnlock, 0, 0);
    Wait(kAskViewLockMs, &unlock);
  }
  char line[256];
  // The name is escaped because the line is chat markup, and characters in a name could otherwise
  // be read as tags.
  std::snprintf(line, sizeof line, " <c=%d>请求%s给我看牌\r\n", kCardViewColor,
                EscapeChatMarkup(app->GetChairDisplayName(app->GetChairNo())).c_str());
  AppendChat(line);
}

void CCardGameView::AnswerCardView(int32_t askerId, int32_t allow) {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  if (CCardGameConnect* connect = CardConnect()) connect->AnswerCardView(askerId, allow);
  // The same answer is handed to OnCardViewAnswer as a message body, so the own table follows the
  // path of a received answer. The handler reads by position: ten words, the last four zero.
  const int32_t words[10] = {app->GetUserId(), app->GetRoomId(), app->GetTableNo(), app->GetChairNo(),
                             askerId, allow, 0, 0, 0, 0};
  uint8_t body[sizeof words];
  std::memcpy(body, words, sizeof words);
  OnCardViewAnswer(body, sizeof body);
}

// ---- Type selections and sorting.
void CCardGameView::BeginTypeSelection() {
  PlaySound("Snd_HitCard", 1, nullptr);
  LowerRaisedCards();
}

// Has to follow BeginTypeSelection, which has already lowered the cards. Pressing pairs twice
// therefore raises them and then leaves them lowered; the stored code is cleared, so a third press
// raises them again.
bool CCardGameView::RepeatedTypeSelection(uint32_t code) {
  if (lastTypeSelect_ != code) return false;
  UpdatePlayButton();
  lastTypeSelect_ = 0;
  return true;
}

void CCardGameView::SelectSingles(uint32_t code) {
  BeginTypeSelection();
  if (RepeatedTypeSelection(code)) return;
  RaiseValueGroups(1);
  lastTypeSelect_ = code;
}

void CCardGameView::SelectPairs(uint32_t code) {
  BeginTypeSelection();
  if (RepeatedTypeSelection(code)) return;
  RaiseValueGroups(2);
  lastTypeSelect_ = code;
}

void CCardGameView::SelectTriples(uint32_t code) {
  BeginTypeSelection();
  if (RepeatedTypeSelection(code)) return;
  RaiseValueGroups(3);
  lastTypeSelect_ = code;
}

void CCardGameView::SelectBombs(uint32_t code) {
  BeginTypeSelection();
  if (RepeatedTypeSelection(code)) return;
  SelectOwnCardsOfType(kFourJokersType, 1);
  // Four jokers are selected by their own type above; the value groups of 4 to 8 cards are then
  // added to them, one size at a time.
  for (int n = 4; n <= 8; ++n) RaiseValueGroups(n);
  lastTypeSelect_ = code;
}

void CCardGameView::FinishSort() {
  SortSeatCards(sortMode_);
  PlaySound("snd_sort", 1, nullptr);
  // Forgets the last type selection, so the next press of that button selects afresh instead of
  // counting as a repeat.
  lastTypeSelect_ = 0;
}

// Switches between modes 1 and 4. From suit order it first goes back to the saved mode, so a hand
// that was in mode 1 before goes to 4. From the count modes 5 and 6 it goes to 1.
void CCardGameView::SortByRank() {
  if (sortMode_ == 3) sortMode_ = savedSortMode_;
  const char* image = "btn_SortBig";
  if (sortMode_ == 1) {
    sortMode_ = 4;
    image = "btn_SortSmall";
  } else {
    sortMode_ = 1;
  }
  if (engine::Button* b = GetSortButton(kSortBigButton)) {
    engine::ImageRef ref;
    GetImageRef(&ref, image, 0);
    b->SetImage(&ref, 1);
    b->Refresh();
  }
  FinishSort();
}

void CCardGameView::SortByCount() {
  if (sortMode_ == 5) {
    sortMode_ = 6;
  } else {
    // Switching between 5 and 6 must not overwrite the saved mode, which is meant to be the one in
    // use before counting began.
    if (sortMode_ != 6) savedSortMode_ = sortMode_;
    sortMode_ = 5;
  }
  FinishSort();
}

// A second press undoes the first: from mode 4 it goes to 3 with 4 saved, and then back to 4.
void CCardGameView::SortBySuit() {
  if (sortMode_ == 3) {
    sortMode_ = savedSortMode_;
  } else {
    savedSortMode_ = sortMode_;
    sortMode_ = 3;
  }
  FinishSort();
}

int CCardGameView::SelectOwnCardsOfType(int32_t typeBits, int raise) {
  int32_t own[cardview::kListCards];
  std::fill(std::begin(own), std::end(own), -1);
  if (GetOwnCards(own, cardview::kListCards) == 0) return 0;
  // The full array is passed, not the number of cards, so the unused places must hold the -1
  // filled in above.
  return SelectCardsOfType(own, cardview::kListCards, typeBits, raise);
}
