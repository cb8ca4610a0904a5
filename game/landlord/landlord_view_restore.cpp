// The landlord view's table restore: the whole table rebuilt from the game data of a client that
// joins or looks on in the middle of a hand.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_player_board.h"
#include "game/landlord/landlord_view.h"
#include "panels/chat_markup.h"

namespace {

// Table status word: the auction is under way; chair status words: offline, in trustee play,
// played automatically for another reason.
constexpr int32_t kTableAuction = 0x10;
constexpr int32_t kChairOffline = 0x08;
constexpr int32_t kChairTrustee = 0x10;
constexpr int32_t kChairAutoPlayed = 0x20;

bool IsChair(int chair) { return chair >= 0 && chair < CLandlordView::kSeats; }

}  // namespace

void CLandlordView::OnBankerDecided() {
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetGameInfo();
  LandlordGameData* data = info != nullptr ? info->GetGameData() : nullptr;
  if (app == nullptr || data == nullptr) return;
  const GameHeader& head = data->header;
  const TableState& table = data->table;
  const bool lookOn = app->IsLookOn() != 0;
  const int own = OwnChair();
  const bool razz = info->IsRazzMode() != 0;
  const int32_t status = info->GetTableStatus();
  const bool auction = (status & kTableAuction) != 0;
  // Outside the auction a hand is in play only with its playing bit; without it (no hand at the
  // table) nothing of a landlord, turn or bottom is shown.
  const bool playing = !auction && (status & CLandlordGameInfo::kStatusPlaying) != 0;

  for (CPlayerBoard* board : boards_) {
    if (board != nullptr) board->HideFigure();
  }
  for (int chair = 0; chair < kSeats; ++chair) {
    if ((table.chairStatus[chair] & kChairTrustee) == 0) continue;
    if (CPlayerBoard* board = BoardOfChair(chair)) board->SetAutoPlay(true);
  }

  // A returning player tells the server it is back; its forced-quit count comes with the view.
  if (!lookOn) {
    SendGameRequest(kTableMsgPlayPhase, 0, nullptr, 0);
    if (IsChair(own)) info->SetWord(1, data->chairs[own].viewValue);
  }

  RestoreCardRecords(razz, auction);
  if (razz) RestoreRazzPlays();

  for (int chair = 0; chair < kSeats; ++chair) {
    LayoutSeatCards(chair);
    if (auto* board = dynamic_cast<CLandlordPlayerBoard*>(BoardOfChair(chair)))
      board->ShowBombCount(data->chairs[chair].bombs);
  }

  if (slogan_ != nullptr) {
    slogan_->Hide();
    slogan_->Refresh();
  }
  // Between hands (a match table's view) no clock runs and no bottom row is shown.
  const bool running = auction || playing;
  if (running) {
    StartClock();
  } else {
    StopClock();
  }
  SortSeatCards(1);
  UpdateButtons(1);
  if (bottomCardFrame_ != nullptr && running) {
    bottomCardFrame_->Show();
    bottomCardFrame_->Refresh();
  }
  ShowInfoBox();

  const int current = info->GetCurrentChair();
  const int remaining = head.throwWait - head.turnSeconds;
  if (auction) {
    SetActiveSeat(current, remaining);
    if (info->GetAuctionKind() == CLandlordGameInfo::kAuctionByPoints) {
      ShowBidButtons();
      HideCallButtons();
    } else {
      ShowCallButtons();
      HideBidButtons();
    }
    ShowBottomCards(false, razz);
  } else if (playing) {
    // Giving the turn clears the plays of the chairs from the store's current chair up to the
    // new one; the store already names the new one, which would clear the whole table. From
    // the chair before it only the current chair's own earlier play leaves, as in a live turn.
    if (IsChair(current)) info->SetCurrentChair(GetPrevChair(current));
    SetActiveSeat(current, remaining);
    ShowPlayButtons();
    // Until the landlord has taken them the bottom cards are not in the view (words 41-43 stay
    // 0, a valid card), so they stay face down.
    ShowBottomCards(BottomCardsDealt(), razz);
    const int landlord = info->GetBankerChair();
    for (int chair = 0; chair < kSeats; ++chair) {
      if (auto* board = dynamic_cast<CLandlordPlayerBoard*>(BoardOfChair(chair)))
        board->ShowRoleFace(false, chair != landlord ? 1 : 0);
    }
    if (IsChair(landlord)) {
      const std::string name = EscapeChatMarkup(app->GetChairUserName(landlord));
      char line[256];
      std::snprintf(line, sizeof line, " <z=vq系统通知> 本局地主：<c=255>%s %d分<>\r\n",
                    name.c_str(), static_cast<int>(head.bid));
      AppendChat(line);
    }
  }

  for (int chair = 0; chair < kSeats; ++chair) {
    if (!lookOn && chair == own) continue;
    if ((table.chairStatus[chair] & (kChairOffline | kChairAutoPlayed)) == 0) continue;
    if (CPlayerBoard* board = BoardOfChair(chair)) board->SetOffline(true);
  }

  app->RefreshAdvertBar();
  RequestWelfareConfig(-1);
  EndWelfareClaim();
}

void CLandlordView::RestoreCardRecords(bool razz, bool auction) {
  CLandlordGameInfo* info = GetGameInfo();
  LandlordGameData* data = info != nullptr ? info->GetGameData() : nullptr;
  if (data == nullptr) return;
  const TableState& table = data->table;
  previousRazzPlay_.clear();
  // The table keeps no place for a card in hand (its order word is 0 once dealt), so each
  // chair's hand is numbered in record order; the own hand is sorted afterwards.
  std::array<int, kSeats> inHand{};
  for (int i = 0; i < kCardSprites; ++i) {
    auto* s = static_cast<CLandlordCardSprite*>(GetSprite(i));
    if (s == nullptr) continue;
    const CardRecord& r = table.cards[i];
    s->Reset();
    s->bottomMark = 0;
    s->wildMark = 0;
    const bool seated = IsChair(r.owner);
    s->chair = seated ? r.owner : -1;
    s->viewPos = seated ? SeatToView(r.owner) : -1;
    s->card = r.card;
    s->faceShown = r.card != -1 ? 1 : 0;
    s->handState = r.state;
    if (r.state == kCardInHand && seated) {
      s->order = inHand[static_cast<size_t>(r.owner)]++;
    } else {
      s->order = r.order;
    }
    s->groupCount = r.playWord;
    s->UpdateImage();
    if (razz && r.state == kCardOnTable) {
      // Wildcard plays get their faces and marks afterwards (a play that cannot be arranged
      // stays as placed here); the last play comes from its own record, an earlier one from
      // these cards in their order.
      if (r.owner != table.lastChair) previousRazzPlay_.push_back({r.order, r.card});
      continue;
    }
    if (razz && !auction && IsHandRazzCard(s->card) != 0) {
      s->wildMark = 1;
      s->UpdateImage();
    }
  }
  std::stable_sort(previousRazzPlay_.begin(), previousRazzPlay_.end(),
                   [](const KeptTableCard& a, const KeptTableCard& b) { return a.order < b.order; });
}

void CLandlordView::RestoreRazzPlays() {
  CLandlordGameInfo* info = GetGameInfo();
  LandlordGameData* data = info != nullptr ? info->GetGameData() : nullptr;
  if (data == nullptr) return;
  const TableState& table = data->table;
  if (!previousRazzPlay_.empty() && IsChair(table.prevRazzChair)) {
    std::vector<int32_t> cards;
    for (const auto& entry : previousRazzPlay_) cards.push_back(entry.card);
    RestoreRazzPlay(table.prevRazzChair, table.prevRazzType, cards.data(),
                    static_cast<int>(cards.size()), table.prevRazzPacked);
  }
  const int n = std::clamp<int32_t>(table.lastPlay.cardCount, 0, kReadingCards);
  if (IsChair(table.lastChair) && n > 0) {
    RestoreRazzPlay(table.lastChair, table.lastPlay.type, table.lastPlay.cards, n,
                    table.razzPacked);
  }
}

bool CLandlordView::BottomCardsDealt() {
  CLandlordGameInfo* info = GetGameInfo();
  LandlordGameData* data = info != nullptr ? info->GetGameData() : nullptr;
  if (data == nullptr) return false;
  for (const CardRecord& r : data->table.cards) {
    if (r.state == kCardNotDealt) return false;
  }
  return true;
}

void CLandlordView::ShowBottomCards(bool faceUp, bool razz) {
  if (faceUp && razz) {
    ShowRazzRow();
    return;
  }
  CLandlordGameInfo* info = GetGameInfo();
  LandlordGameData* data = info != nullptr ? info->GetGameData() : nullptr;
  for (int k = 0; k < kBottomCards; ++k) {
    CLandlordCardSprite* b = bottomCards_[k];
    if (b == nullptr) continue;
    b->handState = kSpriteBottomRow;
    b->order = k;
    b->groupCount = kBottomCards;
    b->faceShown = faceUp ? 1 : 0;
    if (faceUp && data != nullptr) b->card = data->header.bottom[k];
    b->UpdateImage();
  }
  if (!faceUp && razz && razzRankSprite_ != nullptr) {
    razzRankSprite_->order = 0;
    razzRankSprite_->groupCount = 1;
    razzRankSprite_->handState = kSpriteWildCentre;
    razzRankSprite_->faceShown = 0;
    razzRankSprite_->UpdateImage();
  }
}
