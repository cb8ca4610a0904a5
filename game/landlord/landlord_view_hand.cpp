// The landlord view's hand flow: the hand-start notice with its round or redeal lines, the
// table's reset at each hand, the animated deal and its end, the hand's end, and the cards a
// seat shows.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/objects/button.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "game/family/card_sprite.h"
#include "game/family/card_view_hands.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/landlord_connect.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_view.h"
#include "panels/advert_bar.h"
#include "panels/chat_markup.h"
#include "table/landlord_game_data.h"

namespace {

// One deal round every 45 ms; a redeal's lines stay 500 ms before the table resets.
constexpr uint32_t kDealRoundMs = 45;
constexpr uint32_t kRedealResetMs = 500;
// A seat is dealt at most 17 cards: 3 × 17 sprites of 54, 17 of the 20 own-card words.
constexpr int kMaxDealRounds = 17;
// The status bits a new hand clears: started, waiting for other players.
constexpr int32_t kChairStarted = 0x2;
// Sort mode of the own hand in wildcard mode while it is dealt.
constexpr int kRazzDealSort = 7;
constexpr int kSeatsWithStatus = 3;

}  // namespace

// ---- Hand start ----

void CLandlordView::OnGameStart() {
  // A new hand-start notice replaces whatever the last one started: its deal, its pending reset.
  CancelHandActions();
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetAppGameInfo();
  // Chairs are mapped to boards through SeatToView, because GetBoard expects a view position.
  // Figures and trustee marks of the previous hand are removed before either kind of notice is
  // handled.
  for (int chair = 0; chair < kSeats; ++chair) {
    CPlayerBoard* board = GetBoard(SeatToView(chair));
    if (board == nullptr) continue;
    board->HideFigure();
    board->SetAutoPlay(false);
  }
  trusteeOn_ = 0;
  const GameHeader* head = info != nullptr ? &info->GetGameData()->header : nullptr;
  // A turn time of 1 is the mark of a redeal and not a real time limit. In that case word45
  // carries the chair that declined last.
  if (head != nullptr && head->turnSeconds == 1) {
    // Nobody bid in the last deal: the last decliner's refusal, then a new deal shortly after.
    const int chair = head->word45;
    // The chair comes from the message, so its range is checked before it is used for the name and
    // the bid text. An unusable value drops only that line; the redeal itself goes on.
    if (chair >= 0 && chair < kSeats && app != nullptr) {
      // The name is escaped because chat text carries markup in angle brackets; a name containing
      // such characters would otherwise be read as tags.
      AppendChat(" <z=vq系统通知><c=255> " + EscapeChatMarkup(app->GetChairUserName(chair)) +
                 "<>不叫\r\n");
      ShowBidText(chair, 1, 0, 1);
    }
    AppendChat(" <z=vq系统通知> 本轮无人叫分，重新发牌！\r\n");
    // The reset is posted and not called directly, so the refusal stays readable for half a
    // second. The return then skips the round line, which belongs to a normal hand start.
    PostLater(kCmdLandlordTableReset, kRedealResetMs);
    return;
  }
  const int hand = info != nullptr ? info->GetHandNumber() : 0;
  char line[160];
  if (app != nullptr && app->IsDepositRoom() != 0) {
    std::snprintf(line, sizeof line, "\r\n<size=12>【第%d局】基础银：<c=255>%d<>两\r\n", hand,
                  info != nullptr ? info->GetBaseSilver() : 0);
  } else {
    std::snprintf(line, sizeof line, "\r\n<size=12>【第%d局】基础分：<c=255>%d<>分\r\n", hand,
                  info != nullptr ? info->GetBaseScore() : 0);
  }
  AppendChat(line);
  OnTableReset();
}

void CLandlordView::OnTableReset() {
  SetShown(changeTableButton_, false);
  // The welfare settings are requested only while this entry is not positive, so once they have
  // arrived later hands do not ask again.
  if (welfareConfig_[1] <= 0) RequestWelfareConfig(-1);
  StopClock();
  HidePlayButtons();
  UpdateButtons(0);
  // Must come before StartDeal: ResetHand cancels any running deal and sets dealRounds_ to 0, so
  // in the opposite order it would stop the new deal at once.
  ResetHand();
  ShowInfoBox();
  StopWaitSoloAnimation();
  StartDeal();
  GameApp* app = GetApp();
  if (app != nullptr && !app->NoticeText().empty()) {
    if (auto* bar = dynamic_cast<CAdvertBar*>(FindObjectByName(CAdvertBar::kName)))
      bar->ClickPageText("刷新排名");
  }
  ResetLookersOnTableChange();
  if (CLandlordGameInfo* info = GetAppGameInfo()) {
    for (int chair = 0; chair < kSeatsWithStatus; ++chair) {
      // Only the started and waiting bits are cleared; the other bits of the status word are
      // written back unchanged.
      info->SetChairStatusWord(chair,
                               info->GetChairStatusWord(chair) & ~(kChairStarted | kChairWaiting));
    }
  }
  SetShown(startButton_, false);
  SetShown(slogan_, false);
  SetShown(changeTableButton_, false);
}

void CLandlordView::OnReadyAgain() {
  GameApp* app = GetApp();
  // Someone looking on gets no start button, but the bid texts are cleared for everybody.
  if (app != nullptr && app->IsLookOn() == 0) ShowStartButton();
  ClearBidTexts();
}

// ---- The per-hand reset ----

void CLandlordView::ResetHand() {
  // Pending steps go first, so that no deal round or posted reset of the old hand works on the
  // cleared sprites.
  CancelHandActions();
  seatCount_ = kSeats;
  dragAnchor_ = -1;
  handWord_ = 0;
  dealCounter_ = 0;
  selectedCount_ = 0;
  lastTypeSelect_ = 0;
  trusteeOffTime_ = 0;
  hintRecord_ = {};
  cleanHintRecord_ = {};
  for (int i = 0; i < kCardSprites; ++i) {
    CCardSprite* s = GetSprite(i);
    if (s == nullptr) continue;
    // Reset comes before the fields set here, so that it cannot overwrite them. The image is
    // rebuilt last, from the final state.
    s->Reset();
    s->order = i;
    // The pool hands out base class sprites; the bottom and wildcard marks exist only in the
    // landlord type, hence the checked cast.
    if (auto* ls = dynamic_cast<CLandlordCardSprite*>(s)) {
      ls->bottomMark = 0;
      ls->wildMark = 0;
    }
    s->UpdateImage();
  }
  for (int k = 0; k < kBottomCards; ++k) {
    CLandlordCardSprite* s = bottomCards_[k];
    if (s == nullptr) continue;
    s->Reset();
    s->order = k;
    s->bottomMark = 0;
    s->wildMark = 0;
    s->UpdateImage();
  }
  if (razzRankSprite_ != nullptr) {
    razzRankSprite_->Reset();
    razzRankSprite_->order = 0;
    razzRankSprite_->wildMark = 0;
    razzRankSprite_->UpdateImage();
  }
  for (int chair = 0; chair < seatCount_; ++chair) {
    if (CPlayerBoard* board = GetBoard(SeatToView(chair))) board->ResetForHand();
  }
  ResetPlayState();
  CancelAutoPass();
  if (clockAction_ != 0) CancelAction(clockAction_);
  // Zero means that no action is pending. Clearing the key after the cancel keeps a later reset
  // from cancelling the same key again.
  clockAction_ = 0;
  if (CLandlordGameInfo* info = GetAppGameInfo()) info->SetCardsShownFlag(0);
}

void CLandlordView::ResetPlayState() {
  for (int chair = 0; chair < seatCount_; ++chair) {
    if (ChairRecord* record = GetSeatRecord(chair)) {
      record->cardsLeft = 0;
      record->bombs = 0;
    }
  }
  if (TableState* table = GetTableState()) {
    // A last chair of -1 means that nobody has played yet; the level starts from 1, while the bomb
    // count starts from 0.
    table->lastChair = -1;
    table->level = 1;
    table->bombs = 0;
  }
}

// Sends the command to this view after the given delay and returns the key that can cancel it. A
// key of 0 marks a free slot. Posting the table reset twice within 500 ms cancels the first post,
// and the delay counts anew from the second.
uint64_t CLandlordView::PostLater(uint32_t command, uint32_t ms) {
  // One pending post per command: a second one replaces the first, so the step runs once.
  PostedCommand* slot = nullptr;
  for (PostedCommand& p : postedCommands_) {
    if (p.key != 0 && p.command == command) {
      CancelAction(p.key);
      slot = &p;
      break;
    }
  }
  if (slot == nullptr) {
    for (PostedCommand& p : postedCommands_) {
      if (p.key == 0) {
        slot = &p;
        break;
      }
    }
  }
  if (slot == nullptr) {
    // Every slot taken by other commands: the oldest gives way.
    slot = &postedCommands_[0];
    CancelAction(slot->key);
  }
  const engine::EngineEvent ev{GetId(), command, 0, 0};
  slot->command = command;
  slot->key = Wait(ms, &ev);
  return slot->key;
}

void CLandlordView::CancelHandActions() {
  for (PostedCommand& p : postedCommands_) {
    if (p.key != 0) CancelAction(p.key);
    p = PostedCommand{};
  }
  if (dealAction_ != 0) CancelAction(dealAction_);
  dealAction_ = 0;
  // With the round count at 0, DealRound drops a round event that still arrives after the cancel.
  dealRounds_ = 0;
  CancelRazzReveal();
}

// ---- The deal ----

int CLandlordView::DealRoundCount() const {
  const CLandlordGameInfo* info = GetAppGameInfo();
  if (info == nullptr) return 0;
  const int32_t rounds = const_cast<CLandlordGameInfo*>(info)->GetGameData()->header.cardsPerHand;
  // The count comes from the hand's data and is used as an index into the own cards and, through
  // DealRound, into the sprites. With three seats and 17 rounds the last sprite used is 3 × 16 + 2
  // = 50, inside the pool of 54.
  if (rounds < 1 || rounds > kMaxDealRounds) {
    engine::EngineLog("hand start: %d cards a seat is outside 1 to %d, no deal", rounds,
                      kMaxDealRounds);
    return 0;
  }
  return rounds;
}

void CLandlordView::StartDeal() {
  SetShown(bottomCardFrame_, true);
  for (int k = 0; k < kBottomCards; ++k) {
    CLandlordCardSprite* s = bottomCards_[k];
    if (s == nullptr) continue;
    s->handState = kSpriteBottomRow;
    s->order = k;
    // The bottom cards lie face down from the start of the deal.
    s->faceShown = 0;
    s->groupCount = kBottomCards;
    s->UpdateImage();
  }
  dealCounter_ = 0;
  if (dealAction_ != 0) CancelAction(dealAction_);
  dealAction_ = 0;
  dealRounds_ = DealRoundCount();
  // Without a valid count no round is scheduled, and OnDealOver is not reached from here either,
  // since only the last round calls it.
  if (dealRounds_ == 0) return;
  const engine::EngineEvent round{GetId(), kCmdViewDealRound, 0, 0};
  // The event repeats once per round: 17 rounds at 45 ms take about 765 ms. The key is kept so
  // that a reset can stop the deal midway.
  dealAction_ = RepeatEvent(kDealRoundMs, dealRounds_, &round);
}

void CLandlordView::DealRound() {
  // A round of a deal that was cancelled or has ended is dropped.
  if (dealRounds_ == 0 || dealCounter_ >= dealRounds_) return;
  const int r = dealCounter_;
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetAppGameInfo();
  const bool looker = app == nullptr || app->IsLookOn() != 0;
  const int own = app != nullptr ? app->GetChairNo() : -1;
  // The sound plays on every fourth round, so a deal of 17 rounds plays it five times, at rounds
  // 0, 4, 8, 12 and 16.
  if (r % 4 == 0) PlaySound("Snd_DealCard", 1, nullptr);
  for (int c = 0; c < seatCount_; ++c) {
    // Sprites are handed out in turn around the table: with three seats, round 2 gives sprites 6,
    // 7 and 8 to chairs 0, 1 and 2. No sprite is dealt twice.
    CCardSprite* s = GetSprite(seatCount_ * r + c);
    if (s == nullptr) continue;
    s->chair = c;
    s->viewPos = SeatToView(c);
    s->handState = kSpriteInHand;
    s->order = r;
    s->faceShown = 0;
    // Only the player's own chair gets card values; the other seats, and all seats for someone
    // looking on, are dealt face down.
    if (c == own && !looker && info != nullptr) {
      const int32_t card = info->GetGameData()->header.cards[r];
      s->card = card;
      // A value outside the pack is stored but stays face down, so no face is drawn for it.
      s->faceShown = card >= 0 && card < kCardSprites ? 1 : 0;
    }
    s->UpdateImage();
    LayoutSeatCards(c);
  }
  const bool razz = info != nullptr && info->IsRazzMode() != 0;
  // Sorting after each round keeps the growing hand in order while it is dealt, instead of
  // rearranging it at the end.
  SortSeatCards(razz ? kRazzDealSort : sortMode_);
  dealCounter_ = r + 1;
  if (dealCounter_ < dealRounds_) return;
  // The repeat has run out by itself, so its key is forgotten. The counter now equals dealRounds_,
  // which also makes DealRound ignore any extra event.
  dealAction_ = 0;
  if (razz && razzRankSprite_ != nullptr) {
    razzRankSprite_->faceShown = 0;
    razzRankSprite_->order = 0;
    razzRankSprite_->handState = kSpriteWildCentre;
    razzRankSprite_->UpdateImage();
  }
  OnDealOver();
}

void CLandlordView::OnDealOver() {
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetAppGameInfo();
  // A missing application counts as looking on, and the test below relies on that: it reads the
  // chair number only when looker is false, so the pointer is then valid.
  const bool looker = app == nullptr || app->IsLookOn() != 0;
  StartClock();
  const int current = info != nullptr ? info->GetCurrentChair() : 0;
  SetActiveSeat(current, info != nullptr ? info->GetTurnSeconds() : 0);
  if (!looker && current == app->GetChairNo()) {
    // Auction kind 0 uses the point bids and any other kind the call and rob buttons. One set is
    // hidden whenever the other is shown, because both share the same row.
    if (info != nullptr && info->GetAuctionKind() == 0) {
      ShowBidButtons();
      HideCallButtons();
    } else {
      ShowCallButtons();
      HideBidButtons();
    }
  }
  UpdateButtons(1);
  PlaySound("Snd_DealOver", 1, nullptr);
  trusteeTicks_ = 0;
  FeedCardMasterDeal();
  // In a random-table room someone looking on asks the server side for the table state once the
  // deal is over, and the cards are sorted again by the normal mode.
  if (app != nullptr && app->IsLookOn() != 0 && app->IsRandomTableRoom() != 0) {
    if (auto* landlordApp = dynamic_cast<CLandlordApp*>(app)) {
      if (CLandlordConnect* connect = landlordApp->GetConnect()) connect->RequestTableState();
    }
    SortSeatCards(sortMode_);
  }
  EndWelfareClaim();
}

// ---- The hand's end ----

void CLandlordView::OnHandEnd() {
  // The sprites vanish but keep their chairs and cards until the next ResetHand.
  CCardGameView::OnHandEnd();
  // The bottom cards and the wildcard rank card are kept outside the card pool, so they are moved
  // to the hand-over state here one by one.
  for (CLandlordCardSprite* s : bottomCards_) {
    if (s == nullptr) continue;
    s->handState = kSpriteHandOver;
    s->UpdateImage();
  }
  if (razzRankSprite_ != nullptr) {
    razzRankSprite_->handState = kSpriteHandOver;
    razzRankSprite_->UpdateImage();
  }
  FeedCardMasterHandEnd();
  SetShown(bottomCardFrame_, false);
  for (engine::TextEntity* panel : sectionPanels_) {
    if (panel != nullptr && panel->IsVisible()) SetShown(panel, false);
  }
  HideSectionSelectButtons();
}

// ---- Seat cards ----

void CLandlordView::SetSeatCards(int chair, int32_t* cards, int n) {
  // A result of 0 ends the method before any marks are touched. The wildcard marks below are
  // needed only in wildcard mode.
  if (cardview::SetSeatCards(Pool(), chair, cards, n) == 0) return;
  const CLandlordGameInfo* info = GetAppGameInfo();
  if (info == nullptr || info->IsRazzMode() == 0) return;
  for (int i = 0; i < kCardSprites; ++i) {
    auto* s = dynamic_cast<CLandlordCardSprite*>(GetSprite(i));
    if (s == nullptr || s->chair != chair || s->handState != kSpriteInHand) continue;
    // The mark is written both ways, so a sprite that now holds an ordinary card loses the mark of
    // its former one. Only cards in this chair's hand are touched.
    s->wildMark = IsHandRazzCard(s->card) != 0 ? 1 : 0;
    s->UpdateImage();
  }
}
