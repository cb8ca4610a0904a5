// The landlord view's side panels: the deposit-section chooser, the welfare grant panel and the
// card counter, each kept by its own object (deposit_section_chooser.h, welfare_panel.h,
// card_master_panel.h); here they are created, laid out, fed and given the view's commands.
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/button.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "game/family/card_sprite.h"
#include "game/landlord/card_master_feed.h"
#include "game/landlord/card_master_panel.h"
#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_view.h"

// ---- Wiring ----

void CLandlordView::HookSideParts() {
  // Most methods below call this first, so whichever runs first does the wiring and no fixed order
  // of creation is needed. Later calls return here.
  if (sideHooked_) return;
  sideHooked_ = true;
  sections_.SetHost(this);
  DepositSectionChooser::Hooks& hooks = sections_.GetHooks();
  // The hooks capture the view, not its values: a deposit button created after this point is still
  // found, and the rectangle is measured anew at each call. They are valid only as long as the
  // view lives.
  hooks.depositButton = [this]() -> engine::Entity* { return depositButton_; };
  hooks.viewRect = [this] {
    engine::Rect r{};
    GetLayoutRect(&r);
    return r;
  };
  hooks.changeTable = [this] { ChangeTable(); };
  hooks.showStartButton = [this] { ShowStartButton(); };
  hooks.stopWaitSolo = [this] { StopWaitSoloAnimation(); };
  // Closing the panel changes the welfare object's state from outside the view's own methods, so
  // the copies have to be taken here as well.
  hooks.closeWelfarePanel = [this] {
    welfare_.Close();
    SyncSideFields();
  };
  welfare_.SetHost(this);
  welfare_.SetViewRect([this] {
    engine::Rect r{};
    GetLayoutRect(&r);
    return r;
  });
}

// The shell's fields of these objects follow the objects that keep them, so that every part of
// the view reads the same state (the table reset reads the configuration's value word).
void CLandlordView::SyncSideFields() {
  // The copy goes one way, from the objects to the view. A value written straight into one of
  // these fields is lost at the next call, so changes belong in welfare_ or sections_, followed by
  // this method.
  const welfare::Config& config = welfare_.GetConfig();
  // Bounded by both sizes, so the arrays may differ in length; words without a counterpart are
  // left as they are.
  for (size_t i = 0; i < welfareConfig_.size() && i < config.size(); ++i) welfareConfig_[i] = config[i];
  const welfare::Info& info = welfare_.GetInfo();
  for (size_t i = 0; i < welfareData_.size() && i < info.size(); ++i) welfareData_[i] = info[i];
  welfarePanel_ = welfare_.GetPanel();
  welfarePrompt_ = welfare_.GetPrompt();
  welfareRechargeButton_ = welfare_.GetRechargeButton();
  welfareClaimButton_ = welfare_.GetClaimButton();
  welfareEligibility_ = welfare_.GetEligibility();
  welfareClaimsToday_ = welfare_.GetClaimsToday();
  welfareSafeBoxSilver_ = static_cast<int32_t>(welfare_.GetSafeBoxSilver());
  sectionLabel_ = sections_.GetLabel();
  sectionDigits_ = sections_.GetDigits();
  for (int i = 0; i < kSectionPanels; ++i) sectionPanels_[static_cast<size_t>(i)] = sections_.GetPanel(i);
  for (int i = 0; i < kSectionSelectButtons; ++i) {
    sectionSelectButtons_[static_cast<size_t>(i)] = sections_.GetSelectButton(i);
  }
  pendingSection_ = sections_.GetPendingSection();
}

// ---- Card counter ----

void CLandlordView::CreateCardMaster() {
  HookSideParts();
  GameApp* app = GetApp();
  // Only where the room allows it (its pictures are loaded only then), and only for a player.
  if (app == nullptr || !CardMasterAllowed(*app, app->IsLookOn() != 0)) return;
  cardMasterButton_ = CreateButton(kCardMasterButtonImage, kCmdToggleCardMaster, kCardMasterTip,
                                   false, 0, 4);
  // Register takes over the new panel; the view keeps only a plain pointer to it.
  cardMasterPanel_ = static_cast<CCardMasterPanel*>(Register(std::make_unique<CCardMasterPanel>()));
}

void CLandlordView::ToggleCardMaster() {
  // The work is done by the free function of the same name. Its leading :: is needed, since inside
  // the class the member hides it and the call would not compile. A missing button counts as
  // height 0.
  if (cardMasterPanel_ == nullptr) return;
  engine::Rect r{};
  GetLayoutRect(&r);
  const int buttonHeight =
      cardMasterButton_ != nullptr ? static_cast<int>(cardMasterButton_->GetHeight()) : 0;
  ::ToggleCardMaster(*cardMasterPanel_, r, buttonHeight);
}

void CLandlordView::FeedCardMasterDeal() {
  if (cardMasterPanel_ == nullptr) return;
  GameApp* app = GetApp();
  std::vector<DealtCard> hands;
  for (int i = 0; i < GetCardCount(); ++i) {
    const CCardSprite* s = GetSprite(i);
    // The hands are gathered from the sprites, so this must run after the dealt cards have been
    // marked as in hand.
    if (s == nullptr || s->handState != kSpriteInHand) continue;
    // A card whose face is not known is passed on too, with false as its last value, so the
    // counter still learns that the chair holds a card there.
    hands.push_back({s->chair, s->card, s->card >= 0 && s->card < CCardMasterPanel::kPackCards});
  }
  FeedDeal(*cardMasterPanel_, app != nullptr ? app->GetChairNo() : -1, hands);
  if (app != nullptr && app->IsLookOn() == 0) ToggleCardMaster();
}

void CLandlordView::FeedCardMasterBottom(int landlordChair, const std::vector<int>& bottom) {
  if (cardMasterPanel_ == nullptr) return;
  GameApp* app = GetApp();
  // Without an app the own chair is given as -1, which is no seat at the table, so no chair can be
  // taken for the own one.
  FeedBottomCards(*cardMasterPanel_, app != nullptr ? app->GetChairNo() : -1, landlordChair, bottom);
}

void CLandlordView::FeedCardMasterPlay(int chair, const std::vector<int>& cards) {
  if (cardMasterPanel_ == nullptr) return;
  GameApp* app = GetApp();
  FeedPlay(*cardMasterPanel_, app != nullptr ? app->GetChairNo() : -1, chair, cards);
}

void CLandlordView::FeedCardMasterHandEnd() {
  if (cardMasterPanel_ != nullptr) FeedHandEnd(*cardMasterPanel_);
}

// The base class arranges the table first; the counter's menu names are renewed on top of that.
void CLandlordView::OnArrangeTable() {
  CCardGameView::OnArrangeTable();
  if (cardMasterPanel_ != nullptr) cardMasterPanel_->RefreshMenuNames();
}

// ---- Welfare grant ----

void CLandlordView::CreateWelfarePanel() {
  // The host and view rectangle must be set before the panel and prompt are created and laid out.
  HookSideParts();
  welfare_.CreatePanel();
  welfare_.CreatePrompt();
  // Built visible; at the view's creation the layout's place is theirs, hidden until the
  // welfare button or a grant shows them.
  welfare_.Layout();
  SyncSideFields();
}

void CLandlordView::OnWelfareCommand(uint32_t command) {
  HookSideParts();
  // Only the welfare button is decided here; every other command goes to the welfare object
  // unchanged.
  if (command == kCmdLandlordWelfareButton) {
    welfare_.Toggle();
  } else {
    welfare_.HandleCommand(command);
  }
  SyncSideFields();
}

void CLandlordView::RequestWelfareConfig(int32_t value) {
  HookSideParts();
  // The view keeps no count of requests, and any limit is the welfare object's. That is why the
  // table restore and the hand result can both call this with -1.
  welfare_.RequestConfigOncePerHand(value);
  SyncSideFields();
}

void CLandlordView::RequestWelfare(int32_t value1, int32_t value2) {
  HookSideParts();
  welfare_.Claim(value1, value2);
  SyncSideFields();
}

void CLandlordView::EndWelfareClaim() {
  // No wiring here: the table restore calls RequestWelfareConfig just before, which has done it.
  welfare_.OnDealOver();
  SyncSideFields();
}

void CLandlordView::LayoutWelfare() {
  HookSideParts();
  // Positions are not among the copied fields, so no sync follows.
  welfare_.Layout();
}

// ---- Deposit sections ----

void CLandlordView::LayoutDepositSections() {
  HookSideParts();
  sections_.Layout();
}

int CLandlordView::CheckSectionSilver(int section, int useCurrent) {
  HookSideParts();
  // The answer is held while the copies are renewed, so the caller gets it with the view's fields
  // already up to date. Any non-zero useCurrent counts as true.
  const int result = sections_.CheckSectionSilver(section, useCurrent != 0);
  SyncSideFields();
  return result;
}

int CLandlordView::CheckRoomSilver() {
  HookSideParts();
  return sections_.CheckRoomSilver();
}

void CLandlordView::OnDepositButton() {
  HookSideParts();
  sections_.OnButton();
  SyncSideFields();
}

void CLandlordView::CloseDepositSections() {
  sections_.CloseAll();
}

void CLandlordView::HideSectionSelectButtons() {
  sections_.HideSelectButtons();
}

void CLandlordView::SelectDepositSection(int index) {
  HookSideParts();
  sections_.Select(index);
  SyncSideFields();
}

void CLandlordView::DragDepositSections(int count, const engine::EngineEvent* ev) {
  if (ev == nullptr) return;
  // The count is turned into an index from 0, so a count of 1 drags with 0. The event's lparam is
  // read as a pointer to the input state, so only events that carry one may be passed here.
  sections_.Drag(count - 1, reinterpret_cast<const engine::InputState*>(ev->lparam));
}

void CLandlordView::OnDepositSections() {
  HookSideParts();
  sections_.OnSections();
  SyncSideFields();
}

void CLandlordView::OnDepositSectionResult(const uint8_t* body, size_t length) {
  HookSideParts();
  // The body is handed on unread, and the section object alone interprets it. The sync comes
  // afterwards so that the view sees what the answer changed.
  sections_.OnResult(body, length);
  SyncSideFields();
}

void CLandlordView::OnDepositSectionUpdate(const uint8_t* body, size_t length) {
  HookSideParts();
  sections_.OnUpdate(body, length);
  SyncSideFields();
}

void CLandlordView::OnNoMatchFound() {
  HookSideParts();
  sections_.OnNoMatch();
  SyncSideFields();
}
