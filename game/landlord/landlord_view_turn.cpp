// The landlord view's plays and passes on the table, the own turn and its buttons, the turn clock,
// the time-out and trustee actions, and the sort toggle.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/window_helpers.h"
#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "framework/game_app.h"
#include "game/family/card_sprite.h"
#include "game/family/player_board.h"
#include "game/landlord/card_master_panel.h"
#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_play_rules.h"
#include "game/landlord/landlord_player_board.h"
#include "game/landlord/landlord_view.h"
#include "table/autoplay.h"
#include "table/table_requests.h"

namespace {

constexpr int32_t kAuctionUnderWay = 0x10;
constexpr int32_t kPlayUnderWay = 0x100;
// A landlord's full hand, 17 cards dealt and 3 from the bottom. It sizes the local card arrays, so
// a longer play must be refused before they are indexed.
constexpr int kHandCards = 20;
// The thrown-cards record: words 0-15 and then the play's CardTypeRecord; at least its four
// head words must be there, and the cards it names.
constexpr size_t kThrownHeadBytes = 4 * ThrowRequest::kCards;
constexpr int kThrownChair = 3;
constexpr int kThrownNext = 5;
constexpr int kThrownSeconds = 7;
constexpr int kThrownRazz = 8;
// The pass record: the words read run up to word 8, the turn's seconds.
constexpr size_t kPassWordsBytes = 36;

// The caller must have checked the length up to byte index * 4 + 3. For word 8 that is byte 35,
// hence the 36 bytes OnPass demands.
int32_t WordAt(const uint8_t* body, int index) {
  uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = v << 8 | body[index * 4 + b];
  return static_cast<int32_t>(v);
}

// A button that does not exist counts as not shown.
bool Shown(const engine::Entity* e) {
  return e != nullptr && e->IsVisible();
}

}  // namespace

// ---- Plays and passes.

void CLandlordView::OnCardsThrown(const uint8_t* body, size_t length) {
  if (body == nullptr || length < kThrownHeadBytes) return;
  int32_t words[ThrowRequest::kWords];
  const int have = static_cast<int>(std::min<size_t>(length / 4, ThrowRequest::kWords));
  // A short body is allowed; words it lacks become -1, so nothing below reads past its end.
  for (int i = 0; i < ThrowRequest::kWords; ++i) words[i] = i < have ? WordAt(body, i) : -1;
  CardTypeRecord play;
  // Copied out of the words rather than read through a cast pointer, which keeps the access well
  // defined. The count inside is still unchecked at this point.
  std::memcpy(&play, words + ThrowRequest::kPlay, sizeof(play));
  const int chair = words[kThrownChair];
  // A play names one of the three chairs and at most a hand of cards; anything else is refused.
  if (chair < 0 || chair >= kSeats || play.cardCount < 0 || play.cardCount > kHandCards ||
      ThrowRequest::kCards + play.cardCount > have)
    return;
  const int n = play.cardCount;
  CLandlordGameInfo* info = GetGameInfo();
  TableState* state = GetTableState();
  if (info == nullptr || state == nullptr) return;
  // Ordered before the play is stored and before sprites get their places, so both follow the same
  // order. The voice and the animation read `words`, which keeps the order sent.
  if (landlordplay::ShowsHighFirst(play.type, sortMode_)) landlordplay::OrderHighFirst(play.cards, n);
  // Must be read before the next line overwrites it. OnPass sets -1 when a round ends, so this
  // play opens a new one.
  const bool first = state->lastChair == -1;
  state->lastChair = chair;
  state->lastPlay = play;
  HidePlayButtons();
  GameApp* app = GetApp();
  // A player sees marks at once, a looker-on only after the watched hand was shown.
  const bool sees = app != nullptr && (app->IsLookOn() == 0 || info->GetCardsShownFlag() != 0);
  // Counted before the thrown cards leave the hand, so 20 means the landlord's first play. The
  // marks on the bottom cards come off then, and later plays find fewer than 20.
  if (chair == info->GetBankerChair() && sees && CountSeatCards(chair, kSpriteInHand) == 20) {
    for (CCardSprite* s : sprites_) {
      auto* ls = dynamic_cast<CLandlordCardSprite*>(s);
      if (ls == nullptr || ls->chair != chair || ls->handState != kSpriteInHand) continue;
      ls->bottomMark = 0;
      ls->UpdateImage();
    }
  }
  // -1 means the card keeps its own face. Only a wildcard game may fill in others.
  int32_t faces[kHandCards];
  std::fill(faces, faces + kHandCards, -1);
  const bool razz = info->IsRazzMode() != 0;
  if (razz) ArrangeRazzPlay(play, faces, words + kThrownRazz);
  for (int i = 0; i < n; ++i) {
    const int32_t card = play.cards[i];
    // The deck is numbered 0 to 53; an unread or unknown card is skipped while its neighbours keep
    // their places.
    if (card < 0 || card >= 54) continue;
    CCardSprite* s = FindSeatSprite(chair, card);
    if (s == nullptr) continue;
    s->card = card;
    s->viewPos = SeatToView(chair);
    s->chair = chair;
    s->order = i;
    s->groupCount = n;
    s->handState = kSpriteOnTable;
    if (razz) {
      // The mark is taken from the real card, before the next line may replace the sprite's card
      // with the face it stands for.
      if (auto* ls = dynamic_cast<CLandlordCardSprite*>(s)) ls->wildMark = IsWildcard(card) ? 1 : 0;
      if (faces[i] >= 0) s->card = faces[i];
    }
    s->UpdateImage();
  }
  CountBomb(chair, play);
  // Laid out after all sprites have changed state, since the hand and the table pile both differ
  // now.
  LayoutSeatCards(chair);
  auto* lapp = dynamic_cast<CLandlordApp*>(app);
  if (lapp != nullptr && lapp->GetUnLikeTip() != 0) {
    PlayPlainThrowSound(chair, play.type, n);
  } else {
    PlayCardTypeVoice(first ? 1 : 0, words);
    PlayCardTypeAnimation(words);
  }
  // The own hand is sorted again to take up the gap. Plays by others, and all plays when looking
  // on, go to the card counter instead.
  if (chair == OwnChair() && app != nullptr && app->IsLookOn() == 0) {
    SortSeatCards(sortMode_);
  } else {
    std::vector<int> played;
    for (int i = 0; i < n; ++i)
      if (play.cards[i] >= 0) played.push_back(play.cards[i]);
    FeedCardMasterPlay(chair, played);
  }
  // ShowPlayButtons tests the current chair, so the turn has to move first. The last play is
  // already stored, which the clock's place depends on.
  SetActiveSeat(words[kThrownNext], words[kThrownSeconds]);
  ShowPlayButtons();
}

void CLandlordView::OnPass(const uint8_t* body, size_t length) {
  if (body == nullptr || length < kPassWordsBytes) return;
  const int chair = WordAt(body, 2);
  const int next = WordAt(body, 4);
  const int32_t newRound = WordAt(body, 5);
  const int seconds = WordAt(body, 8);
  if (chair < 0 || chair >= kSeats) return;
  auto* app = dynamic_cast<CLandlordApp*>(GetApp());
  if (app == nullptr || app->GetRejectPassSound() == 0) PlaySound("Snd_Pass", 1, nullptr);
  HidePlayButtons();
  ShowPassText(chair, kPassTextKind, 0);
  // A new round forgets the last play and clears the table. This comes before the turn moves,
  // because both the clock's place and the choice between leading and following read the last
  // chair.
  if (newRound != 0) {
    if (TableState* state = GetTableState()) state->lastChair = -1;
    ClearThrownCards(-1);
  }
  SetActiveSeat(next, seconds);
  ShowPlayButtons();
}

void CLandlordView::ShowPassText(int chair, int32_t kind, int32_t /*extra*/) {
  if (kind != kPassTextKind) return;
  const int pos = SeatToView(chair);
  auto* board = dynamic_cast<CLandlordPlayerBoard*>(GetBoard(pos));
  if (board == nullptr) return;
  const CardPoint p = board->GetEffectPoint();
  int x = p.x, y = p.y;
  // The own text stands 50 above the play button: a button at 420.5 gives 370. The two side texts
  // are pushed 50 to the right at position 1 and 50 to the left at position 2.
  if (pos == 0 && playButton_ != nullptr) y = static_cast<int>(playButton_->GetY() - 50.0);
  if (pos == 1) x += 50;
  if (pos == 2) x -= 50;
  auto* app = dynamic_cast<CLandlordApp*>(GetApp());
  const bool wide = app != nullptr && app->IsWideTable() != 0;
  board->PlayEffect(wide ? "放大版_不出" : "文字_不出", x, y);
}

void CLandlordView::ShowPlayButtons() {
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetGameInfo();
  if (app == nullptr || info == nullptr || app->IsLookOn() != 0) return;
  if (info->GetCurrentChair() != OwnChair()) return;
  engine::FlashMainWindow();
  if (playButton_ != nullptr) {
    playButton_->Show();
    // Starts disabled; UpdatePlayButton below settles it once the other buttons are set.
    playButton_->Enable(false);
    playButton_->Refresh();
  }
  // No last chair means the own player opens the round and must play, so passing and hints are
  // withdrawn.
  const bool leading = LastPlayChair() < 0;
  for (engine::Button* b : {passButton_, hintButton_}) {
    if (b == nullptr) continue;
    leading ? b->Hide() : b->Show();
  }
  UpdatePlayButton();
  if (leading) {
    ClearThrownCards(-1);
    for (engine::Button* b : {passButton_, hintButton_})
      if (b != nullptr) b->Enable(false);
    LayoutPlayButtons();
    return;
  }
  int32_t hand[kHandCards];
  const int n = GetOwnCards(hand, kHandCards);
  int32_t out[kHandCards];
  CardTypeRecord found = {};
  const CardTypeRecord last = LastPlayRecord();
  // Looks for any play in the hand that beats the last one. If there is none, AutoPassDelayMs
  // decides: a positive delay arms an automatic pass, which SetActiveSeat cancels when the turn
  // moves, and zero only shows the prompt.
  if (n > 0 && !FindTypeInMask(hand, n, out, kHandCards, last, &found, kLandlordTypesMask, 0, 0)) {
    const uint32_t delay = landlordplay::AutoPassDelayMs(n, last);
    if (delay != 0) {
      ArmAutoPass(delay);
    } else {
      ShowPassPrompt();
    }
  }
  // Hints found for an earlier turn answered another play, so the search starts afresh.
  hintRecord_ = {};
  cleanHintRecord_ = {};
  for (engine::Button* b : {passButton_, hintButton_})
    if (b != nullptr) b->Enable(true);
  // Comes last because the row is spaced by whether the pass button is visible.
  LayoutPlayButtons();
}

void CLandlordView::UpdateButtons(int show) {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  // A looker-on has no hand to handle, so `show` is ignored and at most the request to see the
  // cards is offered.
  if (app->IsLookOn() != 0) {
    if (app->IsRandomTableRoom() == 0 && askViewButton_ != nullptr) {
      askViewButton_->Show();
      askViewButton_->Refresh();
    }
    return;
  }
  auto* lapp = dynamic_cast<CLandlordApp*>(app);
  const bool likeReMaind = lapp != nullptr && lapp->GetLikeReMaind() != 0;
  auto set = [](engine::Entity* e, bool on) {
    if (e == nullptr) return;
    on ? e->Show() : e->Hide();
    e->Refresh();
  };
  if (show == 0) {
    set(sortButton_, false);
    set(smallHintButton_, false);
    set(autoPlayButton_, false);
    set(cardMasterButton_, false);
    return;
  }
  set(autoPlayButton_, true);
  set(sortButton_, true);
  // These last two are only ever switched on here under their condition; a false condition leaves
  // them as they are. Hiding above is unconditional.
  if (!likeReMaind) set(smallHintButton_, true);
  if (app->HasRoomExtFlag40000() != 0) set(cardMasterButton_, true);
}

// ---- The turn.

void CLandlordView::SetActiveSeat(int chair, int seconds) {
  // A chair outside the table is refused: the clock and the boards keep the turn they show.
  if (chair < 0 || chair >= kSeats) return;
  CLandlordGameInfo* info = GetGameInfo();
  if (info == nullptr) return;
  // Whatever was pending for the turn that ends goes with it.
  CancelAutoPass();
  if (clock_ != nullptr) {
    // Negative seconds leave the number on the clock unchanged.
    if (seconds >= 0) clock_->SetNumber(seconds);
    const int32_t status = info->GetTableStatus();
    // Picks the anchor on the board: 2 during the auction, 1 for a player who leads, 0 for one who
    // follows. Callers must therefore update the last play before moving the turn.
    const int kind = (status & kAuctionUnderWay) != 0 ? 2 : LastPlayChair() < 0 ? 1 : 0;
    if (CPlayerBoard* board = GetBoard(SeatToView(chair))) {
      const CardPoint p = board->GetAnchorPoint(kind);
      clock_->MoveTo(p.x, p.y);
    }
    clock_->Refresh();
  }
  if ((info->GetTableStatus() & kPlayUnderWay) != 0) {
    // Starts from the chair whose turn ends, so the current chair may be replaced only after the
    // loop. If the order runs 0, 1, 2, moving from 0 to 2 clears chairs 1 and 2, while moving from
    // 0 back to 0 clears all three.
    int c = info->GetCurrentChair();
    // At most a round of the table: the chairs passed over and the new chair leave the table.
    for (int step = 0; step < kSeats; ++step) {
      c = GetNextChair(c);
      if (c < 0) break;
      ClearThrownCards(c);
      if (c == chair) break;
    }
  }
  if (ChairRecord* r = GetChairRecord(chair)) r->word0 = seconds;
  info->SetCurrentChair(chair);
  // Each board is told, so the old turn mark goes out as the new one lights.
  for (int pos = 0; pos < kSeats; ++pos)
    if (CPlayerBoard* board = GetBoard(pos)) board->SetTurn(ViewToSeat(pos) == chair);
}

void CLandlordView::PlaceCardCount(int chair, int count) {
  const int pos = SeatToView(chair);
  // Only the two side boards carry a count; the own hand is in plain view.
  if (pos != 1 && pos != 2) return;
  CPlayerBoard* board = GetBoard(pos);
  if (board == nullptr) return;
  board->SetCardCount(count);
  // The count hangs at one end of the row: the first card at position 1, the last at position 2.
  // Without a sprite or picture the number is still updated but stays where it was.
  CCardSprite* ref = FindSeatSpriteAt(chair, pos == 1 ? 0 : count - 1);
  if (ref == nullptr || ref->GetPicture() == nullptr) return;
  const engine::Entity* pic = ref->GetPicture();
  const double cx = pic->GetX() + pic->GetWidth() / 2;
  const double cy = pic->GetY() + pic->GetHeight() / 2;
  // The drop below the card's centre uses the picture's width: centre 300, width 80 and label
  // height 20 give 300 + 40 + 10 + 5, so 355.
  board->MoveCardCount(static_cast<int>(cx),
                       static_cast<int>(cy + pic->GetWidth() / 2 + board->GetCardCountHeight() / 2 + 5));
}

int CLandlordView::IsPartnerChair(int chair) {
  CLandlordGameInfo* info = GetGameInfo();
  if (info == nullptr) return 0;
  const int landlord = info->GetBankerChair();
  // Partners are the two who are not the landlord. A landlord has none, and a farmer's own chair
  // counts as 1 too.
  return OwnChair() != landlord && chair != landlord ? 1 : 0;
}

void CLandlordView::OnTrusteeTick() {
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetGameInfo();
  if (app == nullptr || info == nullptr || app->IsLookOn() != 0) return;
  if (info->GetCurrentChair() != OwnChair()) return;
  engine::Button* noBid = bidButtons_[3];
  engine::Button* noCall = callButtons_[0];
  engine::Button* noRob = callButtons_[2];
  // While none of the four buttons is up there is nothing to decide, so the ticks do not count. If
  // one of them does not exist, this test is skipped and counting goes on.
  if (playButton_ != nullptr && noBid != nullptr && noCall != nullptr && noRob != nullptr &&
      !Shown(playButton_) && !Shown(noBid) && !Shown(noCall) && !Shown(noRob))
    return;
  ++trusteeTicks_;
  // With a limit of 3 the third tick acts. Compared as unsigned, a limit of -1 becomes the largest
  // value, which in practice switches the action off.
  if (static_cast<unsigned>(trusteeTicks_) >= static_cast<unsigned>(trusteeTickLimit_)) {
    // Reset before acting, so the next turn counts from zero.
    trusteeTicks_ = 0;
    OnTimeOut();
  }
}

void CLandlordView::OnTimeOut() {
  // Runs before the checks, so an open chooser closes whoever's turn it is.
  CloseRazzChooserOnTimeOut();
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetGameInfo();
  if (app == nullptr || info == nullptr || app->IsLookOn() != 0) return;
  if (info->GetCurrentChair() != OwnChair()) return;
  // During the auction a time-out declines and never plays a card, hence the return on each path.
  if ((info->GetTableStatus() & kAuctionUnderWay) != 0) {
    if (info->GetAuctionKind() == CLandlordGameInfo::kAuctionByPoints) {
      // A visible button means no bid has been sent yet. Hiding the row before sending keeps a
      // second time-out from bidding again.
      if (Shown(bidButtons_[3])) {
        HideBidButtons();
        SendBid(1, 0);
      }
      return;
    }
    engine::Button* noCall = callButtons_[0];
    engine::Button* noRob = callButtons_[2];
    // Calling and robbing share one row of buttons, and the visible, enabled refusal tells which
    // question is open. If neither is, nothing is sent.
    if (Shown(noCall) && noCall->IsEnabled()) {
      HideCallButtons();
      SendRobBid(1, 0, 0, 0);
    } else if (Shown(noRob) && noRob->IsEnabled()) {
      HideCallButtons();
      SendRobBid(0, 0, 1, 0);
    }
    return;
  }
  // A pick the play button refuses (a reading the table would not take) is passed too.
  PlayOnTimeOut(true);
}

void CLandlordView::OnClockTick() {
  if (clock_ == nullptr) return;
  const int32_t v = clock_->GetNumber();
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetGameInfo();
  // Counts down one per tick. The over-time count is cleared here, so each new turn gets its own
  // time-out at zero.
  if (v >= 1) {
    overTimeTicks_ = 0;
    clock_->SetNumber(v - 1);
    clock_->Refresh();
    if (trusteeOn_ == 1 && app != nullptr && app->IsLookOn() == 0) OnTrusteeTick();
    if (info != nullptr) {
      CPlayerBoard* board = GetBoard(SeatToView(info->GetCurrentChair()));
      // Read again after the trustee step, which may have acted on the turn. The test for equality
      // makes the request go out as the clock passes from 21 to 20, not on each later tick.
      if (board != nullptr && board->IsOffline() != 0 && clock_->GetNumber() == 20)
        SendGameRequest(kTableMsgOfflineClock, 0, nullptr, 0);
    }
    return;
  }
  // A negative number means the clock is not running.
  if (v < 0) return;
  // At zero the number stays put and only this counter moves, so the time-out action runs on the
  // first such tick alone.
  if (overTimeTicks_ == 0) OnTimeOut();
  ++overTimeTicks_;
  // Tested after the increment: the request goes out on ticks 3, 13, 23 and so on, for as long as
  // the turn does not move.
  if (overTimeTicks_ % 10 == 3) SendGameRequest(kTableMsgOverTime, 0, nullptr, 0);
}

// ---- The play-button row and the sort toggle.

void CLandlordView::LayoutPlayButtons() {
  // Without cards on the table there is no row to place above the hand.
  if (passButton_ == nullptr || sprites_[0] == nullptr) return;
  int32_t l = 0, t = 0, w = 0, h = 0;
  ViewRect(&l, &t, &w, &h);
  const int x = l + w / 2;
  // Measured up from the bottom of the view: with a bottom of 700, cards 120, plate 60 and a
  // button 40 high, y is 700 - 120 - 60 - 30 - 20, so 470.
  const double yd = (t + h) - GetInt(CPlayerBoard::kIntOwnCardHeight) -
                    GetInt(CPlayerBoard::kIntPlateHeight) - 30 - passButton_->GetHeight() / 2;
  const int y = static_cast<int>(yd);
  auto* app = dynamic_cast<CLandlordApp*>(GetApp());
  const bool like = app != nullptr && app->GetLikeReMaind() != 0;
  const landlordplay::ButtonRow row = landlordplay::PlayButtonRow(x, Shown(passButton_), like);
  auto place = [y](engine::Button* b, int bx) {
    // A negative x means the row has no place for that button, which then stays where it was.
    if (b == nullptr || bx < 0) return;
    b->MoveTo(bx, y);
    b->Refresh();
  };
  place(passButton_, row.pass);
  place(hintButton_, row.hint);
  place(playButton_, row.play);
  // Overrides ShowPlayButtons, which shows the hint button for any following turn. The row above
  // was already spaced with this setting in mind.
  if (!like && hintButton_ != nullptr) {
    hintButton_->Hide();
    hintButton_->Refresh();
  }
}

void CLandlordView::ToggleSortMode() {
  lastTypeSelect_ = 0;
  savedSortMode_ = sortMode_;
  // Switches between 1 and 6; any other mode goes back to 1. The mode left behind is saved first,
  // and OnCardsThrown uses the new one when it orders a play and sorts the hand again.
  sortMode_ = sortMode_ == 1 ? 6 : 1;
  SortSeatCards(sortMode_);
  PlaySound("snd_sort", 1, nullptr);
}

// ---- Hooks the wildcard play fills in.

