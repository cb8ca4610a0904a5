// The card table's seats: chairs and view positions, the sprite lookups and own-card lists, a
// seat's hand, the turn clock, the play buttons, and the hand's reset, start of play and end.
#include <algorithm>
#include <cstring>

#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/event_queue.h"
#include "framework/game_connect.h"
#include "game/family/card_game_app.h"
#include "game/family/card_game_view.h"
#include "game/family/card_view_hands.h"
#include "game/family/card_view_rules.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_game_info.h"
#include "panels/game_frame.h"
#include "panels/replay_format.h"
#include "panels/replay_panel.h"

// ---- Seats and positions.
int CCardGameView::ViewToSeat(int pos) { return cardview::ViewToSeat(OwnChair(), pos, ChairCount()); }
int CCardGameView::SeatToView(int chair) { return cardview::SeatToView(OwnChair(), chair, ChairCount()); }
// Steps through chair numbers and converts back, so the turn order is decided in GetNextChair
// alone and not by adding one to the view position.
int CCardGameView::NextViewPos(int pos) { return SeatToView(GetNextChair(ViewToSeat(pos))); }
int CCardGameView::PrevViewPos(int pos) { return SeatToView(GetPrevChair(ViewToSeat(pos))); }
int CCardGameView::GetNextChair(int chair) { return cardview::NextChair(chair, ChairCount()); }
int CCardGameView::GetPrevChair(int chair) { return cardview::PrevChair(chair, ChairCount()); }

// Boards are stored by view position, so a chair must be converted before the lookup. Callers
// check the result for null.
CPlayerBoard* CCardGameView::BoardOfChair(int chair) { return GetBoard(SeatToView(chair)); }

int CCardGameView::IsSeatFigureShown(int pos) {
  if (pos < 0 || pos >= ChairCount()) return 0;
  CPlayerBoard* board = GetBoard(pos);
  return board != nullptr && board->IsFigureShown() ? 1 : 0;
}

// ---- Lookups and lists.
CCardSprite* CCardGameView::FindSpriteByCard(int card) { return cardview::FindSpriteByCard(Pool(), card); }
CCardSprite* CCardGameView::FindSeatSprite(int chair, int card) {
  return cardview::FindSeatSprite(Pool(), chair, card);
}
CCardSprite* CCardGameView::FindSeatSpriteAt(int chair, int index) {
  return cardview::FindSeatSpriteAt(Pool(), chair, index);
}
int CCardGameView::CountSeatCards(int chair, int state) { return cardview::CountSeatCards(Pool(), chair, state); }
int CCardGameView::GetRaisedCards(int32_t* out, int outSize) {
  return cardview::GetRaisedCards(Pool(), out, outSize);
}
int CCardGameView::GetCardsInGroupsOf(int32_t* out, int outSize, int n) {
  return cardview::GetCardsInGroupsOf(Pool(), out, outSize, n);
}
int CCardGameView::GetOwnCards(int32_t* out, int outSize) { return cardview::GetOwnCards(Pool(), out, outSize); }
int CCardGameView::CountOwnValues(int* counts, int n) { return cardview::CountOwnValues(Pool(), counts, n); }
int CCardGameView::CountDistinctValues(const int32_t* cards, int n) {
  return cardview::CountDistinctValues(cards, n);
}
// The current LevelValue() takes part in the order, so a list sorted under one level may need
// sorting again after the level changes.
int CCardGameView::SortCardsByRank(int32_t* cards, int n) {
  return cardview::SortCardsByRank(cards, n, LevelValue());
}
int CCardGameView::CountRaisedCards() { return cardview::CountRaisedCards(Pool()); }

// ---- Seat hands.
void CCardGameView::SetSeatCards(int chair, int32_t* cards, int n) {
  cardview::SetSeatCards(Pool(), chair, cards, n);
}

// The layout runs first because its return value is what places the seat's card count.
void CCardGameView::LayoutSeatCards(int chair) {
  const int k = cardview::LayoutSeatCards(Pool(), chair);
  PlaceCardCount(chair, k);
}

void CCardGameView::SortSeatByRank(int chair) { cardview::SortSeatByRank(Pool(), chair); }

void CCardGameView::ClearThrownCards(int chair) {
  cardview::ClearThrownSprites(Pool(), chair);
  const auto clear = [](CPlayerBoard* board) {
    if (board == nullptr) return;
    board->HideMark();
    board->HideReady();
  };
  // Chair -1 stands for the whole table and clears the marks on all boards; any other value clears
  // just that chair's board.
  if (chair == -1) {
    for (CPlayerBoard* board : boards_) clear(board);
  } else {
    clear(BoardOfChair(chair));
  }
}

// ---- The clock and the buttons.
void CCardGameView::StartClock() {
  // A clock already running is replaced, so that it never ticks twice a second.
  if (clockAction_ != 0) CancelAction(clockAction_);
  // The tick is addressed to this view by id, so it comes back as an ordinary event with the
  // command kCmdViewClockTick.
  engine::EngineEvent tick;
  engine::MakeEvent(&tick, GetId(), kCmdViewClockTick, 0, 0);
  // The action id is kept so that StopClock, ResetHand or the next StartClock can cancel the
  // repeat.
  clockAction_ = RepeatEvent(kClockPeriodMs, -1, &tick);
  SetShown(clock_, true);
  // Starting the clock also ends trustee play, in the view and on the own board. Code that wants
  // it on must set it after this call.
  SetTrustee(0);
  if (CPlayerBoard* own = GetBoard(0)) own->SetAutoPlay(false);
}

void CCardGameView::StopClock() {
  if (clockAction_ != 0) CancelAction(clockAction_);
  // Zero means no clock is running; leaving the old id here would make a later call cancel an
  // action that is already gone.
  clockAction_ = 0;
  SetShown(clock_, false);
  SetTrustee(0);
  if (CPlayerBoard* own = GetBoard(0)) own->SetAutoPlay(false);
}

void CCardGameView::HidePlayButtons() {
  SetShown(passButton_, false);
  SetShown(playButton_, false);
  SetShown(hintButton_, false);
  // A pending automatic pass goes together with the buttons, so it cannot fire once the choice has
  // been withdrawn.
  CancelAutoPass();
}

void CCardGameView::ShowPassPrompt() {
  if (passPrompt_ == nullptr) return;
  // Actions left from an earlier prompt are cancelled first; otherwise its delayed hide could
  // remove the prompt that is being shown now.
  CancelActionsOf(passPrompt_->GetId());
  SetShown(passPrompt_, true);
  // The two group steps run in order: the frames play, then the prompt is hidden.
  BeginGroup();
  PlayFrames(passPrompt_, 0, 1, 0, 0, nullptr);
  NextGroup();
  SetVisibleLater(passPrompt_, false, nullptr);
  EndGroup();
}

void CCardGameView::PlaceStartButton() {
  if (startButton_ == nullptr) return;
  int32_t l, t, w, h;
  ViewRect(&l, &t, &w, &h);
  // With the own figure shown, the button moves aside and above the name plate. For a view at (0,
  // 0) of 1000 by 700 and a plate 100 high it goes to (625, 465); without the figure it goes to
  // (500, 525).
  if (IsSeatFigureShown(0) != 0) {
    engine::ImageRef plate;
    GetImageRef(&plate, "PlayerBoardSmall", 0);
    startButton_->MoveTo(l + w / 2 + 125, t + h - plate.height - 135);
  } else {
    startButton_->MoveTo(l + w / 2, t + 3 * h / 4);
  }
  startButton_->Refresh();
}

void CCardGameView::ShowStartButton() {
  PlaceStartButton();
  SetShown(startButton_, true);
  // Showing the button starts the idle timer, so every call of this method has that side effect as
  // well.
  StartIdleKickTimer();
}

void CCardGameView::UpdateButtons(int show) {
  GameApp* app = GetApp();
  // Replays and random table rooms leave the buttons exactly as they were, whatever `show` says.
  if (app == nullptr || app->IsReplayMode() != 0 || app->IsRandomTableRoom() != 0) return;
  // An onlooker gets only the button for asking to view cards, even when `show` is 0, and the
  // player buttons are not touched.
  if (app->IsLookOn() != 0) {
    SetShown(askViewButton_, true);
    return;
  }
  SetShown(checkResultButton_, show != 0);
  for (engine::Button* b : sortButtons_) SetShown(b, show != 0);
  SetShown(autoPlayButton_, show != 0);
  if (show != 0) SetShown(checkResultButton_, true);
}

void CCardGameView::PlayThrowSound(int32_t type, int count) {
  // A null name means this type and count has no sound, and nothing is played.
  if (const char* name = cardview::ThrowSoundName(type, count)) PlaySound(name, 1, nullptr);
}

// ---- The hand: reset, start of play, end.
void CCardGameView::ResetHand() {
  // The seat count is capped at kMaxBoards, the size of the board storage.
  seatCount_ = std::min(ChairCount(), static_cast<int>(kMaxBoards));
  dragAnchor_ = -1;
  handWord_ = 0;
  selectedCount_ = 0;
  lastTypeSelect_ = 0;
  trusteeOffTime_ = 0;
  hintRecord_ = {};
  cleanHintRecord_ = {};
  const int count = SpriteCount();
  for (int i = 0; i < count; ++i) {
    CCardSprite* s = sprites_[i];
    if (s == nullptr) continue;
    // Reset puts the card out of play, so the UpdateImage below hides it. Reset also sets the
    // order to -1, which is why the pool index is written back afterwards.
    s->Reset();
    s->order = i;
    s->UpdateImage();
  }
  for (int chair = 0; chair < ChairCount(); ++chair) {
    if (CPlayerBoard* board = BoardOfChair(chair)) board->ResetForHand();
    if (ChairRecord* record = GetSeatRecord(chair)) record->cardsLeft = 0;
  }
  // Timed actions of the old hand must not reach the new one. Unlike StopClock, this leaves the
  // clock's visibility and the trustee state alone.
  CancelAutoPass();
  if (clockAction_ != 0) CancelAction(clockAction_);
  clockAction_ = 0;
}

void CCardGameView::OnHandEnd() {
  const int count = SpriteCount();
  for (int i = 0; i < count; ++i) {
    if (CCardSprite* s = sprites_[i]) {
      // The sprite has no drawing case for this state, so UpdateImage hides it. Card, chair and
      // order keep their values until ResetHand.
      s->handState = kSpriteHandOver;
      s->UpdateImage();
    }
  }
  for (CPlayerBoard* board : boards_) {
    if (board == nullptr) continue;
    board->HideMark();
    board->ResetForHand();
  }
  SetShown(resultBox_, false);
  SetShown(infoBox_, false);
  HidePlayButtons();
  UpdateButtons(0);
  if (CGameFrame* frame = FindGameFrame()) frame->HideMatchWaitBoard();
}

void CCardGameView::OnDealOver() {
  GameApp* app = GetApp();
  CCardGameApp* cardApp = GetCardApp();
  // Only a replay fills the hands from its record here; in live play the sprites keep the cards
  // they already have.
  if (app != nullptr && app->IsReplayMode() != 0 && replayObject_ != nullptr && cardApp != nullptr) {
    // The clamp keeps the loop below inside the fixed array of kListCards entries.
    const int capacity = std::clamp(cardApp->GetSeatCardCapacity(), 0, cardview::kListCards);
    // The key record's data: every chair's dealt cards, `capacity` words a chair.
    const uint8_t* key = replayObject_->GetKeyRecord();
    const uint8_t* block = key != nullptr ? key + replay::kRecordHeadBytes : nullptr;
    const size_t bytes = key != nullptr ? replay::ReplayRecord::ReadFrom(key).length : 0;
    for (int chair = 0; block != nullptr && chair < ChairCount(); ++chair) {
      int32_t cards[cardview::kListCards];
      // Slots the record does not cover stay -1, which a sprite treats as having no card.
      std::fill(std::begin(cards), std::end(cards), -1);
      for (int i = 0; i < capacity; ++i) {
        // Chairs follow one another without gaps. With a capacity of 27, card 2 of chair 1 is word
        // 29 and starts at byte 116.
        const size_t at = (static_cast<size_t>(chair) * capacity + i) * 4;
        // A record that ends early stops the copy before a word that is not fully inside it.
        if (at + 4 > bytes) break;
        std::memcpy(&cards[i], block + at, 4);
      }
      SetSeatCards(chair, cards, capacity);
    }
    SortSeatCards(1);
  }
  if (trusteeOn_ != 0) {
    if (CPlayerBoard* own = GetBoard(0)) own->SetAutoPlay(true);
  }
  StartClock();
  CLandlordGameInfo* info = GetGameInfo();
  SetActiveSeat(info != nullptr ? info->GetCurrentChair() : 0, TurnSeconds());
  ShowPlayButtons();
  UpdateButtons(1);
  trusteeTicks_ = 0;
}

void CCardGameView::OnBankerDecided() {
  GameApp* app = GetApp();
  for (CPlayerBoard* board : boards_) {
    if (board != nullptr) board->HideFigure();
  }
  const bool lookOn = app != nullptr && app->IsLookOn() != 0;
  // Only seated players report the play phase; an onlooker sends nothing. The request has no body,
  // which SendGameRequest accepts for length 0.
  if (!lookOn) SendGameRequest(kTableMsgPlayPhase, 0, nullptr, 0);
  // All hands are laid out again before the turn is set.
  for (int chair = 0; chair < ChairCount(); ++chair) LayoutSeatCards(chair);
  StartClock();
  CLandlordGameInfo* info = GetGameInfo();
  SetActiveSeat(info != nullptr ? info->GetCurrentChair() : 0, TurnSeconds());
  if (app != nullptr && app->IsMatch() != 0) {
    ShowMatchInfoBox();
  } else {
    ShowInfoBox();
  }
  SortSeatCards(1);
  UpdateButtons(1);
  ShowPlayButtons();
  if (TableState* state = GetTableState()) {
    for (int chair = 0; chair < ChairCount() && chair < 8; ++chair) {
      // A player's own chair is never marked offline here, but an onlooker checks the chair being
      // watched too.
      if (!lookOn && chair == OwnChair()) continue;
      // Only the low byte counts, and either of the bits 0x20 and 0x8 is enough. A status of 0x108
      // becomes 0x08 and marks the board; 0x110 becomes 0x10 and does not.
      const int32_t status = state->chairStatus[chair] & 0xFF;
      if ((status & 0x20) == 0 && (status & 0x8) == 0) continue;
      if (CPlayerBoard* board = BoardOfChair(chair)) board->SetOffline(true);
    }
  }
}

void CCardGameView::ResumeAfterHand() {
  CLandlordGameInfo* info = GetGameInfo();
  // While a hand is being played, nothing may be cleared, so the call ends before any state is
  // touched.
  if (info != nullptr && info->IsPlaying() != 0) return;
  GameApp* app = GetApp();
  if (app != nullptr && app->GetGameFrame() != nullptr) {
    if (engine::EventQueue* queue = app->GetGameFrame()->GetEventQueue()) queue->PostNext();
  }
  // The game data is reset before OnHandEnd clears the table, so the display is cleared against an
  // already empty game state.
  if (info != nullptr) info->ResetGameData();
  OnHandEnd();
  if (app == nullptr) return;
  if (MatchRankingFlag() == 0) {
    for (int chair = 1; chair < app->GetPlayerCount(); ++chair) {
      if (CPlayerBoard* board = BoardOfChair(chair)) board->ClearSeat();
    }
  }
  if (app->IsMatch() != 0) {
    // In a match, readiness is sent only after the old hand has been cleared away.
    if (CGameConnect* connect = app->GetConnect()) connect->SendMatchReady();
  }
}

void CCardGameView::ShowMatchRanks() {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  const uint8_t* ranking = app->MatchRanking();
  if (ranking == nullptr) return;
  // The ranking is a raw byte block read as 32-bit words. Copying each word avoids any need for
  // the block to be aligned.
  const auto word = [ranking](size_t index) {
    int32_t v;
    std::memcpy(&v, ranking + index * 4, 4);
    return v;
  };
  constexpr size_t kHeadWords = GameApp::kRankingHeaderSize / 4;
  constexpr size_t kEntryWords = GameApp::kRankingEntrySize / 4;
  const int32_t header = word(0);
  const int32_t flag = word(kRankingFlagWord);
  // Entries of {user id, value, ...} after the header.
  const int entries = std::min(app->GetMatchRankingCount(), app->GetPlayerCount());
  // With a zero flag only the own board is updated, from the second word of the first entry.
  if (flag == 0) {
    if (CPlayerBoard* own = GetBoard(0)) own->OnMatchScore(word(kHeadWords + 1), header);
    return;
  }
  for (int i = 0; i < entries; ++i) {
    const size_t at = kHeadWords + static_cast<size_t>(i) * kEntryWords;
    const int pos = SeatToView(app->GetUserChair(word(at)));
    // The first user without a view position ends the loop, and later entries are not shown.
    if (pos == -1) break;
    if (CPlayerBoard* board = GetBoard(pos)) board->OnMatchScore(word(at + 1), header);
  }
}

void CCardGameView::RefreshOwnNamePlate() {
  if (CPlayerBoard* own = GetBoard(0)) own->DrawNamePlate();
}

// Moves the turn to a chair: clock, thrown cards, seat record, game info and board highlights all
// follow. The thrown cards are cleared from the old current chair onwards, so the game info may be
// updated only after that step.
void CCardGameView::SetActiveSeat(int chair, int seconds) {
  const int n = ChairCount();
  // Only a chair of the table is made active; anything else would index past the boards.
  if (chair < 0 || chair >= n) return;
  // Negative seconds leave the number on the clock unchanged, though the value is still stored in
  // the seat record.
  if (seconds >= 0 && clock_ != nullptr) {
    clock_->SetNumber(seconds);
    clock_->Refresh();
  }
  CLandlordGameInfo* info = GetGameInfo();
  const bool playPhase = info != nullptr && (info->GetTableStatus() & 0x100) != 0;
  if (CPlayerBoard* board = BoardOfChair(chair); board != nullptr && clock_ != nullptr) {
    // Outside the play phase the clock uses anchor 2. During play it uses anchor 1 while nobody
    // has played yet, and anchor 0 afterwards.
    const CardPoint p = board->GetAnchorPoint(playPhase ? (LastPlayChair() == -1 ? 1 : 0) : 2);
    clock_->MoveTo(p.x, p.y);
    clock_->Refresh();
  }
  if (playPhase && info != nullptr) {
    int c = info->GetCurrentChair();
    // Without a valid current chair the walk starts at the new chair, and so goes once round the
    // whole table.
    if (c < 0 || c >= n) c = chair;
    // At most a round of the table: the seats passed over, then the new chair itself.
    for (int step = 0; step < n; ++step) {
      // If the order runs 1, 2, 3 and the turn goes from 1 to 3, the cards of 2 and 3 are cleared
      // and those of 1 stay. Passing the chair that is already current clears every seat.
      c = GetNextChair(c);
      ClearThrownCards(c);
      if (c == chair) break;
    }
  }
  if (ChairRecord* record = GetSeatRecord(chair)) record->word0 = seconds;
  if (info != nullptr) info->SetCurrentChair(chair);
  GameApp* app = GetApp();
  const int players = app != nullptr ? app->GetPlayerCount() : 0;
  for (int c = 0; c < players && c < n; ++c) {
    // Every seated board is written, so the previous chair's highlight goes off in the same pass
    // that turns the new one on.
    if (CPlayerBoard* board = BoardOfChair(c)) board->SetTurn(c == chair);
  }
}
