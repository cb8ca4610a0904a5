// The landlord view's command switch and its own command handlers: the start gate, start,
// the result box's confirm, the sound setting, the card hover and the small panels.
#include <cstdint>
#include <string>

#include "engine/core/event.h"
#include "engine/objects/button.h"
#include "engine/objects/picture_entity.h"
#include "engine/sound/music_module.h"
#include "game/family/player_board.h"
#include "game/landlord/game_set_panel.h"
#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_connect.h"
#include "game/landlord/landlord_frame.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_view.h"
#include "panels/game_frame.h"
#include "platform/window.h"

namespace {

// The information icon of a message box.
constexpr int kBoxIconInformation = 0x40;
constexpr const char* kBackgroundMusic = "default";
// The play count handed to the music module with the track, large enough that the music goes on
// for a long time.
constexpr int kBackgroundMusicPlays = 10000;

void ShowAndRefresh(engine::Entity* e) {
  // The view's buttons and panels may be null, so the callers can pass them without a test of
  // their own.
  if (e == nullptr) return;
  e->Show();
  e->Refresh();
}

void HideAndRefresh(engine::Entity* e) {
  if (e == nullptr) return;
  e->Hide();
  e->Refresh();
}

// A missing entity counts as not visible.
bool Visible(const engine::Entity* e) { return e != nullptr && e->IsVisible(); }

}  // namespace

// A result of 1 marks the command as handled here. Null events and codes that match neither the
// switch nor the ranges below it go to the base view.
int CLandlordView::HandleEvent(const engine::EngineEvent* ev) {
  if (ev == nullptr) return CCardGameView::HandleEvent(ev);
  const uint32_t code = ev->code;
  switch (code) {
    case kCmdViewStart:
      if (PassStartGate()) OnStart();
      return 1;
    case kCmdLandlordSettingsPanel:
      ToggleSettingsPanel();
      return 1;
    case kCmdLandlordChangeTable:
      if (PassStartGate()) ChangeTable();
      return 1;
    case kCmdLandlordTrusteeClick:
      if (trusteeOn_ == 1) {
        // For this command lparam carries a pointer to the input state. The click counts only
        // inside the root rectangle, whose left and top edges belong to it and whose right and
        // bottom edges do not.
        const auto* input = reinterpret_cast<const engine::InputState*>(ev->lparam);
        const engine::Rect root = GetRootRect();
        if (input != nullptr && input->pointerX >= root.left && input->pointerX < root.right &&
            input->pointerY >= root.top && input->pointerY < root.bottom) {
          ToggleTrustee();
        }
      }
      return 1;
    case kCmdLandlordCardEnter:
      // Unlike the other commands, this passes on the handler's own result, which is 0 when the
      // card takes no hover.
      return OnCardEnter(reinterpret_cast<CCardSprite*>(ev->wparam));
    case kCmdLandlordCardLeave:
      OnCardLeave(reinterpret_cast<CCardSprite*>(ev->wparam));
      return 1;
    case kCmdLandlordBid1:
    case kCmdLandlordBid2:
    case kCmdLandlordBid3:
      // Hiding comes before sending because SendBid shows the buttons again on a refusal; the
      // other order would take them away for good.
      HideBidButtons();
      // The three bid codes must be consecutive: the second one lies 1 above the first and gives 2
      // points.
      SendBid(0, static_cast<int>(code - kCmdLandlordBid1) + 1);
      return 1;
    case kCmdLandlordNoBid:
      HideBidButtons();
      SendBid(1, 0);
      return 1;
    case kCmdLandlordCardMaster:
      ToggleCardMaster();
      return 1;
    case kCmdLandlordQrToggle:
      ToggleQrPanel();
      return 1;
    case kCmdLandlordQrClose:
      CloseQrPanel();
      return 1;
    case kCmdLandlordQrWebSite:
      OpenWebSite();
      return 1;
    case kCmdLandlordSort:
      ToggleSortMode();
      return 1;
    case kCmdLandlordChangeTableBack:
      // Also the end of the pause after a table change: the button takes the mouse again.
      ShowChangeTableButton();
      return 1;
    case kCmdLandlordShowResultBox:
      ShowResultBox();
      return 1;
    case kCmdLandlordClearBusy:
      if (GameApp* app = GetApp()) {
        app->ClearBusy();
        // This completes a confirm made while the app was busy. A result box that is still open
        // keeps the start button away, since its own confirm will bring it.
        if (startWhenIdle_ && !Visible(resultBox_) && app->IsLookOn() == 0) ShowStartButton();
      }
      // The wish is dropped in any case, so a later clearing cannot bring up the button unasked.
      startWhenIdle_ = false;
      return 1;
    case kCmdLandlordCall:
      HideCallButtons();
      // The arguments are no call, call, no rob and rob, in that order, here and in the three
      // cases below.
      SendRobBid(0, 1, 0, 0);
      return 1;
    case kCmdLandlordNoCall:
      HideCallButtons();
      SendRobBid(1, 0, 0, 0);
      return 1;
    case kCmdLandlordRob:
      HideCallButtons();
      SendRobBid(0, 0, 0, 1);
      return 1;
    case kCmdLandlordNoRob:
      HideCallButtons();
      SendRobBid(0, 0, 1, 0);
      return 1;
    case kCmdLandlordWelfareButton:
    case kCmdWelfareClose:
    case kCmdWelfareRecharge:
      OnWelfareCommand(code);
      return 1;
    case kCmdWelfareClaim:
      RequestWelfare(welfareConfig_[1], 0);
      return 1;
    case kCmdLandlordTableReset:
      OnTableReset();
      return 1;
    case kCmdLandlordReadyAgain:
      OnReadyAgain();
      return 1;
    case kCmdLandlordDepositButton:
      OnDepositButton();
      return 1;
    case kCmdSectionsClose:
      CloseDepositSections();
      return 1;
    case kCmdSectionsExitPrompt: {
      GameApp* app = GetApp();
      if (auto* frame = app != nullptr ? dynamic_cast<CLandlordFrame*>(app->GetGameFrame()) : nullptr)
        frame->ShowExitPrompt();
      return 1;
    }
    default:
      break;
  }
  // The remaining commands come in ranges, and each handler gets the code or its distance from the
  // first one. The razz and chooser ranges include their last code.
  if (code >= kCmdLandlordRazzFirst && code <= kCmdLandlordRazzLast) {
    OnRazzCommand(code);
    return 1;
  }
  if (code >= kCmdLandlordChooserFirst && code <= kCmdLandlordChooserLast) {
    OnRazzChooserCommand(code);
    return 1;
  }
  // This range ends before first plus count, so the index runs from 0 to kSelectButtons - 1.
  if (code >= kCmdSectionSelectFirst &&
      code < kCmdSectionSelectFirst + DepositSectionChooser::kSelectButtons) {
    SelectDepositSection(static_cast<int>(code - kCmdSectionSelectFirst));
    return 1;
  }
  if (code >= kCmdSectionsDragFirst && code < kCmdSectionsDragFirst + DepositSectionChooser::kPanels) {
    // Panels are numbered from 1 for the drag, while the select buttons above count from 0.
    DragDepositSections(static_cast<int>(code - kCmdSectionsDragFirst) + 1, ev);
    return 1;
  }
  return CCardGameView::HandleEvent(ev);
}

// ---- Start gate and start ----

bool CLandlordView::PassStartGate() {
  // Start and table change both pass through here. The silver is checked by section when sections
  // are enabled, otherwise by room, and a result of 0 stops the command.
  CLandlordGameInfo* info = GetAppGameInfo();
  const int silver = info != nullptr && info->AreSectionsEnabled() != 0
                         ? CheckSectionSilver(0, 1)
                         : CheckRoomSilver();
  if (silver == 0) return false;

  int x = 0;
  int y = 0;
  plat::GetCursorScreenPos(x, y);
  // Only clicks that passed the silver check are counted. A nonzero result is reported to the
  // connection but does not hold up the command.
  const int report = clicks_.Press(x, y);
  if (report != 0) {
    CLandlordApp* app = GetLandlordApp();
    if (CLandlordConnect* connect = app != nullptr ? app->GetConnect() : nullptr) {
      connect->ReportRepeatedClicks(report);
    }
  }
  return true;
}

void CLandlordView::OnStart() {
  // The button's state guards against a second start: it is hidden further down before anything is
  // sent, so a repeated command ends here.
  if (startButton_ == nullptr || !startButton_->IsVisible() || !startButton_->IsEnabled()) return;
  StopIdleKickTimer();
  CLandlordApp* app = GetLandlordApp();
  if (app != nullptr && app->GetPlayerLeftFlag() != 0) {
    HideAndRefresh(startButton_);
    HideAndRefresh(slogan_);
    return;
  }
  HideAndRefresh(startButton_);
  trusteeTicks_ = 0;
  CLandlordGameInfo* info = GetAppGameInfo();
  // During a running hand the start ends here, with the button already hidden and nothing sent.
  if (info != nullptr && info->IsPlaying() != 0) return;

  OnHandEnd();
  for (int chair = 0; chair < seatCount_; ++chair) {
    // Seats that have already started get their ready sign back, after OnHandEnd above has run.
    if (info == nullptr || info->IsPlayerStarted(chair) == 0) continue;
    const int pos = SeatToView(chair);
    if (CPlayerBoard* board = GetBoard(pos)) board->ShowReady();
    // The own seat has started already, so there is nothing to send.
    if (pos == 0) {
      HideAndRefresh(startButton_);
      HideAndRefresh(slogan_);
      return;
    }
  }
  if (app == nullptr) return;

  CGameConnect* connect = app->GetConnect();
  std::string error;
  // With both room settings on, CheckSilverRange takes the place of SendStart. A missing
  // connection counts as a failure on either path.
  if (app->HasRoomConfig40() != 0 && app->HasRoomConfig80() != 0) {
    const int accepted = connect != nullptr ? connect->CheckSilverRange(error) : 0;
    if (accepted == 0) {
      const int32_t own = info != nullptr ? info->GetChairStatusWord(OwnChair()) : 0;
      // After a failed check the start button returns only if the own chair is neither started nor
      // waiting; otherwise button and slogan stay hidden.
      if ((own & (CLandlordGameInfo::kChairStarted | kChairWaiting)) == 0) {
        ShowStartButton();
      } else {
        HideAndRefresh(startButton_);
        HideAndRefresh(slogan_);
      }
      return;
    }
  } else {
    const int sent = connect != nullptr ? connect->SendStart(error) : 0;
    // A failed send closes the main window after the message, except in standalone mode, which
    // carries on without a server.
    if (sent == 0 && app->IsStandalone() != 1) {
      app->ShowMessageBox(error.c_str(), nullptr, nullptr, 0, kBoxIconInformation, "");
      app->CloseMainWindow();
      return;
    }
  }
  HideAndRefresh(slogan_);
  // The slogan goes with the start button: if the button is visible again by now, the slogan is
  // put back.
  if (Visible(startButton_)) ShowAndRefresh(slogan_);
}

void CLandlordView::OnResultConfirm() {
  HideAndRefresh(resultBox_);
  GameApp* app = GetApp();
  if (app == nullptr || app->IsLookOn() != 0) return;
  // The busy flag clears a moment after the box shows; a quicker OK would otherwise leave the
  // player with no start button at all.
  startWhenIdle_ = app->GetBusyFlag() != 0;
  // When the app is busy, the kCmdLandlordClearBusy case shows the button later.
  if (!startWhenIdle_) ShowStartButton();
}

// ---- Settings ----

void CLandlordView::ApplySoundSetting() {
  CLandlordApp* app = GetLandlordApp();
  if (app == nullptr) return;
  const GameSetFlags& flags = app->Settings();
  auto* music = dynamic_cast<engine::MusicModule*>(GetMusicModule());
  if (music != nullptr) {
    music->SetMute(flags.soundEffect != 0 ? 0 : 1);
    // The background music follows its own flag whatever the sound effects say: the module is
    // unmuted for the change and muted again after it.
    const bool muted = flags.soundEffect == 0;
    if (flags.music != 0) {
      // Music that is already playing is left alone, so a change to another setting does not start
      // it over.
      if (music->IsActive(0) == 0) {
        if (muted) music->SetMute(0);
        music->Play(kBackgroundMusic, kBackgroundMusicPlays, nullptr);
        if (muted) music->SetMute(1);
      }
    } else {
      if (muted) music->SetMute(0);
      music->Stop(0);
      if (muted) music->SetMute(1);
    }
  }
  // The hint buttons are adjusted only while the auto-play button shows. A nonzero GetLikeReMaind
  // hides the small hint button and shows the normal one, if the pass button is there too; zero
  // brings the small one back.
  if (Visible(autoPlayButton_)) {
    if (app->GetLikeReMaind() != 0) {
      HideAndRefresh(smallHintButton_);
      if (Visible(passButton_)) {
        ShowAndRefresh(hintButton_);
        LayoutPlayButtons();
      }
    } else {
      ShowAndRefresh(smallHintButton_);
      if (Visible(hintButton_)) LayoutPlayButtons();
    }
  }
}

void CLandlordView::ToggleSettingsPanel() {
  if (setPanel_ == nullptr) return;
  if (setPanel_->IsVisible()) {
    HideAndRefresh(setPanel_);
    return;
  }
  // MoveZ takes a distance, so the difference brings the panel to kSetPanelZ from any depth, and a
  // panel already there moves by 0.
  setPanel_->MoveZ(kSetPanelZ - setPanel_->GetZ());
  ShowAndRefresh(setPanel_);
}

// ---- Card hover ----

int CLandlordView::OnCardEnter(CCardSprite* sprite) {
  // Only cards in the hand at view position 0 react; others leave even the cursor unchanged.
  if (sprite == nullptr || sprite->viewPos != 0 || sprite->handState != kSpriteInHand) return 0;
  SetCursor(handCursor_);
  if (sprite->chair != OwnChair() || sprite->hover == 1) return 0;
  // One own card at most keeps the hover, so any other that still has it is reset, even if its
  // leave event never came.
  for (int i = 0; i < GetCardCount(); ++i) {
    CCardSprite* other = sprites_[i];
    if (other == nullptr || other == sprite || other->hover != 1) continue;
    if (other->chair != OwnChair() || other->handState != kSpriteInHand) continue;
    other->hover = 0;
    other->UpdateImage();
  }
  // A card raised a moment ago does not hover yet. The unsigned 32-bit difference stays right when
  // the clock wraps: from 0xFFFFFFF0 to 0x10 it gives 32.
  if (static_cast<uint32_t>(Now() - sprite->raiseTime) > kHoverAfterRaiseMs) sprite->hover = 1;
  sprite->UpdateImage();
  return 1;
}

void CLandlordView::OnCardLeave(CCardSprite* sprite) {
  // The cursor is restored even when no sprite comes with the event.
  SetCursor(arrowCursor_);
  if (sprite == nullptr) return;
  sprite->hover = 0;
  sprite->UpdateImage();
}

// ---- QR panel and change-table button ----

void CLandlordView::ToggleQrPanel() {
  if (qrPanel_ == nullptr) return;
  if (qrPanel_->IsVisible()) {
    HideAndRefresh(qrPanel_);
    ShowAndRefresh(qrButton_);
    return;
  }
  ShowAndRefresh(qrPanel_);
  // The button stays beside the open panel only if the frame fits the work area. Both ways of
  // closing the panel show it again.
  if (FrameFitsWorkArea() == 0) HideAndRefresh(qrButton_);
}

void CLandlordView::CloseQrPanel() {
  HideAndRefresh(qrPanel_);
  ShowAndRefresh(qrButton_);
}

void CLandlordView::ShowChangeTableButton() {
  if (changeTableButton_ == nullptr) return;
  // Showing alone would not be enough, because the button may still be disabled from the pause
  // after a table change.
  changeTableButton_->Enable(true);
  ShowAndRefresh(changeTableButton_);
}
