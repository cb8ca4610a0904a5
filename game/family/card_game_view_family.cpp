// The card-game family's own play flow on the table: thrown cards, passes and shown hands, the
// own turn's buttons, raising and lowering own cards, drag selection and its completion, the
// play button, the rule searches, the play request, the time-out and the trustee action. The
// landlord view replaces most of these with its own.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/objects/button.h"
#include "engine/objects/picture_entity.h"
#include "game/family/card_game_connect.h"
#include "game/family/card_game_view.h"
#include "game/family/card_view_hands.h"
#include "game/family/card_view_records.h"
#include "game/family/card_view_rules.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_game_info.h"
#include "panels/game_frame.h"
#include "table/card_functions.h"
#include "table/card_rules.h"

namespace {

// Turns table messages and own-turn input into sprite states, button states and play requests. A
// decoded message updates the last play, moves the cards, sets the active seat and ends in
// ShowPlayButtons. The player's choice lives in the raised sprites: dragging, completion, hints
// and the time-out pick change those, and UpdatePlayButton reads them back to judge the play. A
// last chair of -1 means the own seat leads, so there is nothing to beat; this has to be settled
// before the buttons are shown. ThrowCards judges its cards once more before it sends them, and
// the time-out and trustee paths go through the same raised cards.
void EnableButton(engine::Button* b, bool on) {
  if (b == nullptr) return;
  b->Enable(on);
  b->Refresh();
}

// Keeps a card count taken from a message or a search within 0 to kListCards, so loops over card
// lists stay inside the array; a negative count becomes 0.
int Bounded(int n) { return std::clamp(n, 0, cardview::kListCards); }

}  // namespace

// ---- Thrown cards, passes, shown hands.
void CCardGameView::OnCardsThrown(const uint8_t* body, size_t length) {
  TableState* state = GetTableState();
  cardview::ThrownPlay play;
  if (state == nullptr || cardview::ReadThrownPlay(body, length, &play) == 0) return;
  const int n = Bounded(play.play.cardCount);
  // Ordering comes first because the index of a card becomes its order on the table and its launch
  // delay, and because the ordered list is what lastPlay keeps.
  cardview::OrderThrownCards(play.play.cards, n, play.play.type, sortMode_);
  // Stored before ShowPlayButtons runs at the end, since that method decides between leading and
  // following from the last play.
  state->lastChair = play.chair;
  state->lastPlay = play.play;
  HidePlayButtons();
  PlayThrowSound(play.play.type, n);
  const uint32_t t = GetMinActionTime();
  // Number of moves in one flight. Both lower limits of 1 matter: the inner one prevents a
  // division by zero, the outer one keeps the later speed division valid when one action lasts
  // longer than the flight.
  const uint32_t steps = std::max<uint32_t>(1, kFlightMs / std::max<uint32_t>(1, t));
  for (int i = 0; i < n; ++i) {
    const int32_t card = play.play.cards[i];
    // A slot of -1 holds no card. A card without a sprite is skipped too, and the remaining cards
    // still fly.
    if (card == -1) continue;
    CCardSprite* s = FindSeatSprite(play.chair, card);
    if (s == nullptr) continue;
    s->card = card;
    s->viewPos = SeatToView(play.chair);
    s->chair = play.chair;
    // Chair, group size, order and state are all set before GetTablePosition is asked, so the
    // sprite already describes its new place when the target is worked out.
    s->groupCount = n;
    s->order = i;
    s->handState = kSpriteOnTable;
    s->inFlight = 1;
    s->UpdateImage();
    engine::PictureEntity* pic = s->GetPicture();
    const CardPoint target = s->GetTablePosition();
    // The flight starts from where the picture is drawn, with the sprite's own position as the
    // fallback when it has no picture.
    const double x0 = pic != nullptr ? pic->GetX() : s->GetX();
    const double y0 = pic != nullptr ? pic->GetY() : s->GetY();
    const double dx = target.x - x0, dy = target.y - y0;
    // Straight distance per step. With dx 30, dy 40 and 10 steps the distance is 50 and the speed
    // 5.
    const double speed = std::sqrt(dx * dx + dy * dy) / steps;
    engine::EngineEvent landed;
    // The landing event is addressed to the flying sprite itself, so each card ends its own
    // flight.
    engine::MakeEvent(&landed, s->GetId(), kCmdCardFlightEnd, 0, 0);
    BeginGroup();
    // Card i waits i times the minimum action time before it slides: the first leaves at once, the
    // fourth after three intervals. The wait and the slide are separate groups, so the slide
    // follows the wait.
    Wait(t * static_cast<uint32_t>(i), nullptr);
    NextGroup();
    SlideTo(s, target.x, target.y, speed, 0, 0, &landed);
    EndGroup();
  }
  // Runs after the thrown sprites have been marked as on the table, so they no longer count as
  // hand cards when the seat is laid out again.
  LayoutSeatCards(play.chair);
  if (play.chair == OwnChair()) SortSeatCards(sortMode_);
  // The active seat has to change before ShowPlayButtons, which returns unless the current chair
  // is the own one.
  SetActiveSeat(play.nextChair, play.seconds);
  ShowPlayButtons();
}

void CCardGameView::OnPass(const uint8_t* body, size_t length) {
  cardview::PassNotice pass;
  if (cardview::ReadPassNotice(body, length, &pass) == 0) return;
  PlaySound("Snd_Pass", 1, nullptr);
  HidePlayButtons();
  ShowPassText(pass.chair, kPassTextKind, 0);
  // A new round removes the play to beat. Only lastChair is reset; lastPlay keeps its old
  // contents, so code that reads it must check for a chair of -1 first.
  if (pass.newRound != 0) {
    if (TableState* state = GetTableState()) state->lastChair = -1;
    ClearThrownCards(-1);
  }
  SetActiveSeat(pass.nextChair, pass.seconds);
  ShowPlayButtons();
}

void CCardGameView::OnCardsShown(const uint8_t* body, size_t length) {
  cardview::ShownHand hand;
  if (cardview::ReadShownHand(body, length, &hand) == 0) return;
  SetSeatCards(hand.chair, hand.cards, hand.count);
  LayoutSeatCards(hand.chair);
  GameApp* app = GetApp();
  // A looker-on has nothing left to ask for once the hand of the watched chair is shown.
  if (app != nullptr && app->IsLookOn() != 0 && hand.chair == app->GetChairNo()) {
    SetShown(askViewButton_, false);
  }
}

void CCardGameView::ShowPassText(int chair, int32_t kind, int32_t /*extra*/) {
  if (kind != kPassTextKind) return;
  if (CPlayerBoard* board = BoardOfChair(chair)) board->ShowMark("不出");
}

// Sets the number on a seat's board and moves it next to the outermost card of that hand. View
// positions of 0 and below are left alone; those above 3 get the number but are not moved.
void CCardGameView::PlaceCardCount(int chair, int count) {
  const int pos = SeatToView(chair);
  CPlayerBoard* board = GetBoard(pos);
  if (pos <= 0 || board == nullptr) return;
  board->SetCardCount(count);
  if (pos > 3) return;
  const int w = board->GetCardCountWidth();
  const int h = board->GetCardCountHeight();
  const int chairs = ChairCount();
  const bool fourChairs = chairs == 4;
  // Picks the edge card to anchor to: the first one by default, the last one for position 3 and
  // for position 2 unless there are four chairs. With three chairs and 17 cards, position 2 uses
  // index 16.
  int index = 0;
  if (pos == 2 && !fourChairs) index = count - 1;
  if (pos == 3) index = count - 1;
  // Position 2 has a card to anchor to only at tables of three or four chairs; with other chair
  // counts the number goes to 0, 0.
  if (pos == 2 && chairs != 3 && chairs != 4) {
    board->MoveCardCount(0, 0);
    return;
  }
  CCardSprite* edge = FindSeatSpriteAt(chair, index);
  if (edge == nullptr) return;
  engine::PictureEntity* pic = edge->GetPicture();
  // The picture's geometry wins over the stored hand layout, which serves only when the sprite has
  // no picture.
  const double cx = pic != nullptr ? pic->GetX() : edge->handX;
  const double cy = pic != nullptr ? pic->GetY() : edge->handY;
  const double cw = pic != nullptr ? pic->GetWidth() : edge->handW;
  if (pos == 2 && fourChairs) {
    // Half the count's width plus half the card's width plus a gap of 5 puts the number beside the
    // card. With cx 400, w 40 and cw 60 it lands at 400 + 20 + 30 + 5 = 455.
    board->MoveCardCount(static_cast<int>(cx + w / 2 + cw * 0.5 + 5), static_cast<int>(cy));
  } else {
    board->MoveCardCount(static_cast<int>(cx), static_cast<int>(cy + h / 2 + cw * 0.5 + 5));
  }
}

void CCardGameView::SortSeatCards(int mode) { cardview::SortOwnHand(Pool(), mode); }

// ---- The own turn.
void CCardGameView::ShowPlayButtons() {
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetGameInfo();
  // Replays and lookers-on never get buttons, and neither does a seat whose turn it is not.
  if (app == nullptr || app->IsReplayMode() != 0 || app->IsLookOn() != 0) return;
  if (info == nullptr || info->GetCurrentChair() != app->GetChairNo()) return;
  const bool leads = LastPlayChair() == -1;
  SetShown(playButton_, true);
  EnableButton(playButton_, false);
  SetShown(passButton_, !leads);
  SetShown(hintButton_, !leads);
  // Cards may have been raised before the turn came, so the play button can become enabled at
  // once.
  UpdatePlayButton();
  // A leader may not pass and has no play to be hinted against, so the table is cleared and the
  // search below is skipped.
  if (leads) {
    ClearThrownCards(-1);
    EnableButton(passButton_, false);
    EnableButton(hintButton_, false);
    return;
  }
  int32_t own[cardview::kListCards];
  std::fill(std::begin(own), std::end(own), -1);
  const int n = GetOwnCards(own, cardview::kListCards);
  const CardTypeRecord last = LastPlayRecord();
  int32_t out[cardview::kListCards];
  const bool beatable =
      n > 0 && FindSmallestPlay(own, n, out, cardview::kListCards, &last, &hintRecord_, kHintTypes, 1) != 0;
  if (!beatable) {
    // A single card of value 15 counts here as a play that a short hand need not think about.
    const bool bigJoker = last.type == 1 && last.cardCount >= 1 && GetCardValue(last.cards[0], 0) == 15;
    // Passing is automatic only with three cards or fewer. Two cards against a play of five arm
    // the automatic pass; two cards against an unbeatable pair are not fewer than the play, so the
    // prompt appears instead.
    if (n <= 3 && (n < last.cardCount || bigJoker)) {
      ArmAutoPass(kAutoPassDelayMs);
    } else {
      ShowPassPrompt();
    }
  }
  // The search above was given hintRecord_ as its output. Clearing both records makes the turn's
  // first hint start from the beginning rather than after that result.
  hintRecord_ = {};
  cleanHintRecord_ = {};
  EnableButton(passButton_, true);
  EnableButton(hintButton_, true);
}

// ---- Raising and lowering.
void CCardGameView::RaiseCards(const int32_t* cards, int n) { cardview::RaiseCards(Pool(), cards, n); }

void CCardGameView::LowerRaisedCards() {
  cardview::LowerRaisedCards(Pool());
  // Keeps the count in step with the lowered cards but does not judge the play button again;
  // callers that need it call UpdatePlayButton after raising their new cards.
  selectedCount_ = 0;
}

int CCardGameView::RaiseCardsOfValue(int value) { return cardview::RaiseCardsOfValue(Pool(), value); }

int CCardGameView::RaiseGroupOfSize(int n) {
  int counts[cardview::kValueCounts];
  CountOwnValues(counts, cardview::kValueCounts);
  // Level 0 would rank the 2 below the three; the family ranks it above the ace, as the
  // server's time-out play does.
  const int level = LevelValue() == 0 ? 1 : LevelValue();
  const int value = cardview::LowestValueHeld(counts, n, level);
  // A value of 0 means that no value fits the wanted group size, so nothing is raised.
  return value == 0 ? 0 : RaiseCardsOfValue(value);
}

void CCardGameView::RaiseValueGroups(int n) {
  cardview::RaiseValueGroups(Pool(), n);
  // Judges the button itself, which RaiseCards and RaiseGroupOfSize leave to their callers.
  UpdatePlayButton();
}

// Raises an opening play for a player who ran out of time. It neither lowers earlier cards nor
// updates the play button; PlayOnTimeOut does the one before and the other after.
void CCardGameView::PickTimeOutCards() {
  int32_t own[cardview::kListCards];
  std::fill(std::begin(own), std::end(own), -1);
  const int n = GetOwnCards(own, cardview::kListCards);
  int32_t picked[cardview::kListCards];
  const int k = cardview::PickLeadCards(own, n, picked);
  RaiseCards(picked, k);
}

// ---- Drag selection and its completion.
void CCardGameView::ApplyDragSelection() {
  const cardview::DragOutcome outcome = cardview::ApplyDragMarks(Pool());
  // A drag that lowered something means the player is taking cards back, so completing the
  // selection would work against it.
  if (!outcome.lowered) {
    const int c = CompleteSelection();
    // Narrowing applies only if the drag covered several cards, raised all of them and no
    // completion was found. If a drag raises five and PickDraggedPlay returns three, all are
    // lowered and just those three raised. A result of 0 leaves the selection as dragged.
    if (outcome.marked > 1 && c == 0 && outcome.raised == outcome.marked) {
      int32_t raised[cardview::kListCards];
      std::fill(std::begin(raised), std::end(raised), -1);
      const int k = GetRaisedCards(raised, cardview::kListCards);
      int32_t play[cardview::kListCards];
      const int count = cardview::PickDraggedPlay(raised, k, LastPlayRecord(), LastPlayChair() == -1, play);
      if (count > 0) {
        LowerRaisedCards();
        RaiseCards(play, count);
      }
    }
  }
  PlaySound("Snd_HitCard", 1, nullptr);
  UpdatePlayButton();
}

// Extends the raised cards to a full play drawn from the hand. Returns 1 when one was raised and 0
// when nothing is raised or nothing fits, which ApplyDragSelection uses to decide on narrowing.
int CCardGameView::CompleteSelection() {
  int32_t own[cardview::kListCards];
  int32_t raised[cardview::kListCards];
  std::fill(std::begin(own), std::end(own), -1);
  std::fill(std::begin(raised), std::end(raised), -1);
  const int n = GetOwnCards(own, cardview::kListCards);
  const int k = GetRaisedCards(raised, cardview::kListCards);
  if (k == 0) return 0;
  int32_t play[cardview::kListCards];
  const int count = cardview::CompletePlay(own, n, raised, k, LastPlayRecord(), LastPlayChair() == -1, play);
  if (count == 0) return 0;
  RaiseCards(play, count);
  UpdatePlayButton();
  return 1;
}

// Recounts the raised own cards from the sprites and enables the play button only if they form a
// valid play. It does not check whose turn it is; ShowPlayButtons decides when the button is seen.
void CCardGameView::UpdatePlayButton() {
  GameApp* app = GetApp();
  if (app == nullptr || app->IsLookOn() != 0) return;
  int32_t cards[cardview::kListCards];
  int k = 0;
  const cardview::SpritePool pool = Pool();
  for (int i = 0; i < pool.count && k < cardview::kListCards; ++i) {
    const CCardSprite* s = pool.at(i);
    // Cards with the unknown value -1 are left out, since they cannot be read as part of a play.
    if (pool.IsOwnInHand(s) && s->raised == 1 && s->card != -1) cards[k++] = s->card;
  }
  selectedCount_ = k;
  // Disabled by default, so each path that ends without a valid reading leaves the button off.
  EnableButton(playButton_, false);
  if (k == 0) {
    lastTypeSelect_ = 0;
    return;
  }
  const bool leads = LastPlayChair() == -1;
  const CardTypeRecord last = LastPlayRecord();
  CardTypeRecord reading;
  // A null previous play asks only for a valid type; otherwise the cards must also beat the last
  // play.
  if (cardview::ReadPlay(app->GetChairNo(), cards, k, leads ? nullptr : &last, &reading) != 0) {
    EnableButton(playButton_, true);
  }
}

// ---- Rule searches.
int CCardGameView::FindSmallestPlay(const int32_t* cards, int n, int32_t* out, int outSize,
                                    const CardTypeRecord* previous, CardTypeRecord* record,
                                    int32_t typeBits, int /*flag*/) {
  // The search needs a record to describe its result. A null previous play is replaced by an empty
  // record, which stands for nothing to beat.
  if (record == nullptr) return 0;
  const CardTypeRecord none = {};
  return cardview::FindSmallestPlay(cards, n, out, outSize, previous != nullptr ? *previous : none,
                                    record, typeBits);
}

int CCardGameView::FindLongestPlay(const int32_t* cards, int n, int32_t* out, int outSize,
                                   const CardTypeRecord* previous, CardTypeRecord* record,
                                   int32_t typeBits, int /*flag*/) {
  // Same rules for null arguments as FindSmallestPlay; only the preferred length differs.
  if (record == nullptr) return 0;
  const CardTypeRecord none = {};
  return cardview::FindLongestPlay(cards, n, out, outSize, previous != nullptr ? *previous : none,
                                   record, typeBits);
}

int CCardGameView::SelectCardsOfType(const int32_t* cards, int count, int32_t typeBits, int raise) {
  // The old selection is dropped even if the search finds nothing or the caller only wants to test
  // for a type.
  LowerRaisedCards();
  int32_t out[cardview::kListCards];
  CardTypeRecord record = {};
  const CardTypeRecord none = {};
  int found = FindSmallestPlay(cards, count, out, cardview::kListCards, &none, &record, typeBits, 1);
  if (found == 0 && record.type != 0) {
    record = {};
    found = FindSmallestPlay(cards, count, out, cardview::kListCards, &none, &record, typeBits, 1);
  }
  // Other values of raise make this a pure test. The count is bounded because out has room for
  // kListCards cards.
  if (found != 0 && raise == 1) {
    RaiseCards(out, Bounded(record.cardCount));
    UpdatePlayButton();
  }
  return found != 0 ? 1 : 0;
}

// ---- Sending a play.
int CCardGameView::ThrowCards(const int32_t* cards, int n) {
  GameApp* app = GetApp();
  CCardGameConnect* connect = CardConnect();
  if (app == nullptr || connect == nullptr) return kNoReply;
  const bool leads = LastPlayChair() == -1;
  const CardTypeRecord last = LastPlayRecord();
  CardTypeRecord reading;
  // No reading, or none that beats the last play: nothing goes to the server.
  if (cardview::ReadPlay(app->GetChairNo(), cards, n, leads ? nullptr : &last, &reading) == 0) return kNoReply;
  cardview::SeatHead head;
  head.userId = app->GetUserId();
  head.roomId = app->GetRoomId();
  head.tableNo = app->GetTableNo();
  uint8_t body[cardview::kThrowBodyMax];
  const size_t bytes = cardview::BuildThrowRequest(head, app->GetChairNo(), GetNextChair(app->GetChairNo()),
                                                   reading, body);
  // Emptied first so that an error text from an earlier request is not taken for this one's.
  requestError_.clear();
  return connect->SendThrow(requestError_, body, bytes);
}

// ---- Time-out and trustee.
void CCardGameView::OnTimeOut() {
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetGameInfo();
  if (app == nullptr || app->IsLookOn() != 0 || info == nullptr) return;
  if (info->GetCurrentChair() != app->GetChairNo()) return;
  PlayOnTimeOut(false);
}

void CCardGameView::PlayOnTimeOut(bool passRefusedPick) {
  // A visible play button is the sign that a play is still due; without it a late time-out does
  // nothing.
  if (playButton_ == nullptr || !playButton_->IsVisible()) return;
  LowerRaisedCards();
  // A leader cannot pass, so a pick is made and thrown. When following, the hint search starts
  // afresh and its choice decides between throwing and passing.
  if (LastPlayChair() < 0) {
    PickTimeOutCards();
    UpdatePlayButton();
    ThrowSelected();
  } else {
    hintRecord_ = {};
    cleanHintRecord_ = {};
    SelectHintCards();
    int32_t list[cardview::kListCards];
    const int k = GetRaisedCards(list, cardview::kListCards);
    // Only the counts are used, so overwriting the list is harmless. If k equals n, the hinted
    // play empties the hand.
    const int n = GetOwnCards(list, cardview::kListCards);
    // With passRefusedPick set, a pick that leaves the play button disabled also turns into a
    // pass; OnTimeOut does not ask for this.
    if (k == 0 || (passRefusedPick && !playButton_->IsEnabled())) {
      Pass();
    } else if (k != n && IsPartnerChair(LastPlayChair()) != 0) {
      Pass();  // never beat the partner automatically, unless the play empties the hand
    } else {
      ThrowSelected();
    }
  }
  // The check matters because the trustee's own ticks arrive here too, and toggling then would
  // switch it off.
  if (trusteeOn_ == 0) ToggleTrustee();
}

void CCardGameView::OnTrusteeTick() {
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetGameInfo();
  if (app == nullptr || app->IsLookOn() != 0 || info == nullptr) return;
  if (info->GetCurrentChair() != app->GetChairNo()) return;
  if (playButton_ != nullptr && !playButton_->IsVisible()) return;
  // Counts only ticks that arrive during the own turn. With a limit of 3 the first two return and
  // the third plays, after the counter restarts at 0.
  if (++trusteeTicks_ < trusteeTickLimit_) return;
  trusteeTicks_ = 0;
  OnTimeOut();
}

int CCardGameView::IsPartnerChair(int chair) {
  // The partner sits two seats on: at a table of four where the next chair is one higher, chair 0
  // is paired with chair 2.
  return chair == GetNextChair(GetNextChair(OwnChair())) ? 1 : 0;
}
