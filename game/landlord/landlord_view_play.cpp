// The landlord view's card searches and the play request, the hint presses, and the own hand's
// order and selection. Every rules question goes to table/autoplay.h, the one search the server's
// robots and time-outs use too; this file only gathers the cards and raises what comes back.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/objects/button.h"
#include "framework/game_app.h"
#include "game/family/card_game_connect.h"
#include "game/family/card_sprite.h"
#include "game/family/card_view_rules.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_play_rules.h"
#include "game/landlord/landlord_view.h"
#include "game/landlord/razz_play.h"
#include "table/autoplay.h"
#include "table/card_functions.h"
#include "table/table_requests.h"

namespace {

constexpr int32_t kAuctionUnderWay = 0x10;
// Bounds the local hand and result arrays below, so loops that fill them must stop at this count.
constexpr int kHandCards = 20;
// A reading's substitution record is kept whole beside it.
static_assert(razz::kRecordInts == kSideRecordEntries);

}  // namespace

// ---- Set-up of the searches.

autoplay::RazzSetup CLandlordView::SearchRazz() const {
  // An empty set-up makes the search treat the hand as plain cards. That is the answer without
  // game info, outside the wildcard mode and during the auction.
  CLandlordGameInfo* info = GetGameInfo();
  if (info == nullptr || info->IsRazzMode() == 0) return {};
  // No wildcards while the auction runs: the hand is not yet a wildcard hand to play.
  if ((info->GetTableStatus() & kAuctionUnderWay) != 0) return {};
  return {1, info->GetRazzRank()};
}

// Differs from SearchRazz() in leaving out the auction test. ThrowCards() and UpdatePlayButton()
// both read with this set-up, so the button and the request judge a selection by the same wildcard
// rule.
autoplay::RazzSetup CLandlordView::PlayRazz() const {
  CLandlordGameInfo* info = GetGameInfo();
  if (info == nullptr || info->IsRazzMode() == 0) return {};
  return {1, info->GetRazzRank()};
}

bool CLandlordView::IsWildcard(int32_t card) const {
  return IsHandRazzCard(card) != 0;
}

// The pointer leads into the game info's own data, so the caller must not free it; it is null
// while there is no game info.
TableState* CLandlordView::GetTableState() {
  CLandlordGameInfo* info = GetGameInfo();
  return info != nullptr ? &info->GetGameData()->table : nullptr;
}

// Accepts chairs 0 to kSeats - 1; a chair of -1, as used for "nobody", gives null instead of
// indexing before the array.
ChairRecord* CLandlordView::GetChairRecord(int chair) {
  CLandlordGameInfo* info = GetGameInfo();
  if (info == nullptr || chair < 0 || chair >= kSeats) return nullptr;
  return &info->GetGameData()->chairs[chair];
}

ChairRecord* CLandlordView::GetSeatRecord(int chair) {
  return GetChairRecord(chair);
}

// The unnamed arguments have no effect: the wildcard set-up comes from SearchRazz(), and outCards
// must have room for what the search writes.
int CLandlordView::FindTypeInMask(const int32_t* cards, int cardCount, int32_t* outCards,
                                  int /*outCapacity*/, CardTypeRecord lastPlay,
                                  CardTypeRecord* out, int32_t typeMask, int /*flag*/,
                                  int /*razzSubstitution*/) {
  // The search reads exactly the entries it is given: a list's own count, never more than a hand.
  cardCount = std::clamp(cardCount, 0, kReadingCards);
  return autoplay::FindTypeInMask(cards, cardCount, lastPlay, out, typeMask, SearchRazz(),
                                  outCards);
}

int CLandlordView::FindTypeInMaskLongFirst(const int32_t* cards, int cardCount, int32_t* outCards,
                                           int /*outCapacity*/, CardTypeRecord lastPlay,
                                           CardTypeRecord* out, int32_t typeMask, int /*flag*/,
                                           int /*razzSubstitution*/) {
  // A negative count becomes 0 here, so the search then sees an empty list.
  cardCount = std::clamp(cardCount, 0, kReadingCards);
  return autoplay::FindTypeInMaskLongFirst(cards, cardCount, lastPlay, out, typeMask, SearchRazz(),
                                           outCards);
}

// The turn keeps a pointer to the caller's array, so hand needs room for kHandCards entries and
// must live as long as the turn is used.
autoplay::Turn CLandlordView::OwnTurn(int32_t* hand) {
  autoplay::Turn turn;
  turn.handCount = GetOwnCards(hand, kHandCards);
  turn.hand = hand;
  turn.lastChair = LastPlayChair();
  // With no standing play the record keeps its initial value, and the negative lastChair tells the
  // search that this is a lead.
  if (turn.lastChair >= 0) turn.last = LastPlayRecord();
  turn.ownChair = OwnChair();
  CLandlordGameInfo* info = GetGameInfo();
  turn.landlord = info != nullptr ? info->GetBankerChair() : -1;
  turn.razz = SearchRazz();
  return turn;
}

// ---- The play request.

int CLandlordView::ThrowCards(const int32_t* cards, int n) {
  // The cards are read as a play, wildcards are settled, the words are packed as bytes and the
  // request goes out. A failure before sending returns 10100, and kNothingSent means the wildcard
  // chooser has taken over.
  GameApp* app = GetApp();
  if (cards == nullptr || n <= 0 || app == nullptr) return 10100;
  n = std::min(n, kHandCards);
  const int lastChair = LastPlayChair();
  const CardTypeRecord last = LastPlayRecord();
  CardTypeList readings;
  RazzSideRecord sides[kMaxReadings];
  // On a lead the strongest reading; following, the strongest that beats the standing play.
  if (!autoplay::ReadPlay(cards, n, lastChair >= 0 ? &last : nullptr, PlayRazz(), &readings,
                          sides))
    return 10100;
  ThrowRequest body;
  body.w[0] = app->GetUserId();
  body.w[1] = app->GetRoomId();
  body.w[2] = app->GetTableNo();
  body.w[ThrowRequest::kChair] = OwnChair();
  body.w[5] = GetNextChair(OwnChair());
  if (PlayRazz().razzMode != 0) {
    razzCards_.fill(0);
    // The wildcard readings' chooser and the substitution words are the wildcard play's.
    const int chosen = ArrangeRazzThrow(lastChair < 0, &readings, sides, body.w.data());
    // The chooser has its own copy of the readings and builds a separate request in
    // ChooseRazzReading(), so this body is dropped.
    if (chosen < 0) return kNothingSent;  // the chooser sends the play later
    if (chosen > 0 && chosen < readings.count) readings.readings[0] = readings.readings[chosen];
  }
  // Has to follow the wildcard step, which may have replaced the reading in slot 0.
  body.SetPlay(readings.readings[0]);
  uint8_t bytes[ThrowRequest::kWords * 4];
  for (int i = 0; i < ThrowRequest::kWords; ++i) {
    const uint32_t v = static_cast<uint32_t>(body.w[i]);
    // Low byte first whatever the machine's byte order: 0x01020304 travels as 04 03 02 01.
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
  }
  CCardGameConnect* connect = dynamic_cast<CCardGameConnect*>(app->GetConnect());
  if (connect == nullptr) return 10100;
  // The server's text of a refusal goes to the chat with the turn given back.
  return connect->SendThrow(requestError_, bytes, sizeof(bytes));
}

// Returns 0 when the play is ready, with the selected reading in slot 0 and its substitution words
// in body, or -1 when the chooser was opened. In the second case neither readings nor body has
// been changed.
int CLandlordView::ArrangeRazzThrow(bool leading, CardTypeList* readings,
                                    const RazzSideRecord* sides, int32_t* body) {
  if (readings == nullptr || body == nullptr || readings->count <= 0) return 0;
  // Each reading takes its substitution record; with none (null) the records stay zero and
  // the wildcards show and travel as themselves.
  razz::RazzReadingSet set;
  set.list = *readings;
  const int count = std::min(readings->count, kMaxReadings);
  // The records lie end to end in one flat array, so reading i starts at i * kRecordInts.
  for (int i = 0; i < count && sides != nullptr; ++i)
    std::copy(std::begin(sides[i].ranks), std::end(sides[i].ranks),
              set.records + i * razz::kRecordInts);
  CardTypeRecord play = readings->readings[0];
  int32_t substitution[razz::kSubstitutionValues] = {};
  if (ApplyRazzReadings(set, leading, &play, substitution) != 0) return -1;
  readings->readings[0] = play;
  for (int k = 0; k < razz::kSubstitutionValues; ++k) body[ThrowRequest::kRazz + k] = substitution[k];
  return 0;
}

// ---- Hints.

void CLandlordView::RaiseAndSound(const int32_t* cards, int n, bool sound) {
  RaiseCards(cards, n);
  UpdatePlayButton();
  if (sound) PlaySound("Snd_HitCard", 1, nullptr);
}

// Gives 1 when cards were raised and 0 when there was no further clean hint. It does not lower
// earlier cards, and it stores the clean record only on success, so a failed try leaves the hint
// position where it was.
int CLandlordView::NextHint() {
  int32_t hand[kHandCards];
  const int n = GetOwnCards(hand, kHandCards);
  autoplay::HintState state{hintRecord_, cleanHintRecord_};
  int32_t out[kHandCards];
  const int k = autoplay::NextCleanHint(hand, n, LastPlayRecord(), &state, SearchRazz(), out);
  if (k == 0) return 0;
  cleanHintRecord_ = state.clean;
  RaiseAndSound(out, k, true);
  return 1;
}

void CLandlordView::Hint() {
  if (LastPlayChair() < 0) return;
  // Cards left up from the previous press would otherwise join the new hint in one selection.
  LowerRaisedCards();
  int32_t hand[kHandCards];
  const int n = GetOwnCards(hand, kHandCards);
  autoplay::HintState state{hintRecord_, cleanHintRecord_};
  int32_t out[kHandCards];
  const int k = autoplay::HintPress(hand, n, LastPlayRecord(), &state, SearchRazz(), out);
  // Both records are stored even when nothing was found, so the next press continues from the
  // state the search left.
  hintRecord_ = state.hint;
  cleanHintRecord_ = state.clean;
  if (k == 0) {
    Pass();  // nothing in the hand beats the standing play
    return;
  }
  RaiseAndSound(out, k, true);
}

void CLandlordView::SelectHintCards() {
  // There is no play to answer on a lead, so the raised cards stay as they are. PickTimeOutCards()
  // has no such test and also chooses for a lead.
  if (LastPlayChair() < 0) return;
  LowerRaisedCards();
  int32_t hand[kHandCards];
  // The time-out's choice of cards, whole value groups first; whether to play them over a
  // partner is the time-out's own decision.
  autoplay::Turn turn = OwnTurn(hand);
  turn.landlord = -1;
  int32_t out[kHandCards];
  const int k = autoplay::TimeOutPlay(turn, out);
  if (k > 0) RaiseAndSound(out, k, false);
}

// Uses the turn with its real landlord chair, unlike SelectHintCards(). It raises the cards
// without lowering others, sounding or updating the play button, which is left to the caller.
void CLandlordView::PickTimeOutCards() {
  int32_t hand[kHandCards];
  const autoplay::Turn turn = OwnTurn(hand);
  int32_t out[kHandCards];
  const int k = autoplay::TimeOutPlay(turn, out);
  if (k > 0) RaiseCards(out, k);
}

// Returns 1 when the type was found, even with raise at 0, which makes it usable as a plain test.
// Raised cards go down in either case, also when the search fails.
int CLandlordView::SelectCardsOfType(const int32_t* cards, int count, int32_t typeBits,
                                     int raise) {
  LowerRaisedCards();
  if (cards == nullptr) return 0;
  count = std::clamp(count, 0, kReadingCards);
  CardTypeRecord found = {};
  int32_t out[kReadingCards];
  // The search result carries no length here, so -1 marks its end and the raising loop stops at
  // the first negative entry.
  std::fill(out, out + kReadingCards, -1);
  if (!autoplay::FindTypeInMask(cards, count, {}, &found, typeBits, SearchRazz(), out)) return 0;
  if (raise != 0) {
    for (int i = 0; i < kReadingCards && out[i] >= 0; ++i) {
      CCardSprite* s = FindSeatSprite(OwnChair(), out[i]);
      if (s == nullptr) continue;
      s->raised = 1;
      s->UpdateImage();
    }
    UpdatePlayButton();
  }
  return 1;
}

// ---- The own hand.

void CLandlordView::SortSeatCards(int mode) {
  // Gathers the own hand's sprites, gives each a numeric key for the mode, sorts, and writes the
  // resulting places into order. At most kHandCards sprites take part.
  CCardSprite* own[kHandCards];
  int k = 0;
  const int chair = OwnChair();
  for (int i = 0; i < kMaxSprites && k < kHandCards; ++i) {
    CCardSprite* s = sprites_[i];
    if (s != nullptr && s->chair == chair && s->handState == kSpriteInHand) own[k++] = s;
  }
  // Counts how many cards share a value, for orders that depend on group size: with three 9s in
  // hand, each 9 passes 3 to its key.
  int counts[16] = {};
  for (int i = 0; i < k; ++i)
    if (own[i]->card >= 0 && own[i]->card < 54) ++counts[GetCardValue(own[i]->card, 0)];
  const int level = LevelValue();
  int64_t keys[kHandCards];
  for (int i = 0; i < k; ++i) {
    const int32_t c = own[i]->card;
    const bool valid = c >= 0 && c < 54;
    // A card outside 0 to 53 gets zero rank, suit and count, which keeps the card functions from
    // being asked about an unknown face.
    keys[i] = landlordplay::SortKey(mode, c, valid ? GetCardRank(c, level, 0) : 0,
                                    valid ? GetCardSuit(c, 0) : 0,
                                    valid ? counts[GetCardValue(c, 0)] : 0, own[i]->order);
  }
  cardview::ExchangeSort(keys, own, k, landlordplay::SortsHighFirst(mode));
  // A wildcard hand may put its wildcards leftmost; otherwise the sorted order stands.
  if (!OrderRazzFirst(own, k, mode))
    for (int i = 0; i < k; ++i) own[i]->order = i;
  // Comes after both ways of setting order, since the images are to show the final places.
  for (int i = 0; i < k; ++i) own[i]->UpdateImage();
}

// Decides one direction for the whole drag, then tries to make a play of what is up. If two of
// three dragged cards are already raised, r1 is 2 and r0 is 1, so all three end up raised; only a
// drag over raised cards alone lowers them.
void CLandlordView::ApplyDragSelection() {
  const int chair = OwnChair();
  int r1 = 0, r0 = 0;
  for (CCardSprite* s : sprites_) {
    if (s == nullptr || s->chair != chair || s->handState != kSpriteInHand || s->dragMark != 1)
      continue;
    (s->raised == 1 ? r1 : r0) += 1;
  }
  if (r1 >= 1 && r0 == 0) {
    for (CCardSprite* s : sprites_)
      if (s != nullptr && s->chair == chair && s->handState == kSpriteInHand && s->dragMark == 1) {
        s->Lower();
        s->UpdateImage();
      }
  } else {
    int d = 0;
    for (CCardSprite* s : sprites_)
      if (s != nullptr && s->chair == chair && s->handState == kSpriteInHand && s->dragMark == 1) {
        s->RaiseAndStamp();
        s->UpdateImage();
        ++d;
      }
    int m = 0;
    for (CCardSprite* s : sprites_)
      if (s != nullptr && s->chair == chair && s->handState == kSpriteInHand && s->raised == 1)
        ++m;
    // Needs the dragged cards raised first, because it reads the selection from the sprites.
    const int c = CompleteSelection();
    // m equal to d means no card outside the drag was up, so cards picked earlier by hand are not
    // thrown away. A single card or a completed selection is left alone too.
    if (d > 1 && c == 0 && m == d) {
      int32_t raised[kReadingCards];
      const int k = GetRaisedCards(raised, kReadingCards);
      const int lastChair = LastPlayChair();
      int32_t out[kHandCards];
      const int picked = k >= 5 ? autoplay::PickDraggedPlay(raised, k, LastPlayRecord(),
                                                            lastChair < 0, SearchRazz(), out)
                                : 0;
      if (picked > 0) {
        // RaiseCards() adds to what is up, so the dragged extras must go down first. Seven dragged
        // cards with a five-card pick then leave five raised.
        LowerRaisedCards();
        RaiseCards(out, picked);
      }
    }
  }
  PlaySound("Snd_HitCard", 1, nullptr);
  UpdatePlayButton();
}

// Extends a partial selection to a play that answers the standing one and returns 1 if it did.
// With nothing raised, on a lead, or when the last play is the own one, it returns 0 and changes
// nothing.
int CLandlordView::CompleteSelection() {
  int32_t raised[kReadingCards];
  const int k = GetRaisedCards(raised, kReadingCards);
  const int lastChair = LastPlayChair();
  if (k == 0 || lastChair < 0 || lastChair == OwnChair()) return 0;
  int32_t hand[kHandCards];
  const int n = GetOwnCards(hand, kHandCards);
  int32_t out[kHandCards];
  const int count =
      autoplay::CompletePlay(hand, n, raised, k, LastPlayRecord(), SearchRazz(), out);
  if (count == 0) return 0;
  RaiseCards(out, count);
  UpdatePlayButton();
  return 1;
}

// Recounts the raised cards from the sprites, so it must run after a selection change. An
// onlooker's button and count are left untouched.
void CLandlordView::UpdatePlayButton() {
  GameApp* app = GetApp();
  if (app == nullptr || app->IsLookOn() != 0) return;
  const int chair = OwnChair();
  int32_t list[kHandCards];
  int k = 0;
  for (CCardSprite* s : sprites_)
    if (s != nullptr && s->chair == chair && s->handState == kSpriteInHand && s->raised == 1 &&
        s->card >= 0 && k < kHandCards)
      list[k++] = s->card;
  selectedCount_ = k;
  // Disabled first and enabled again only by a successful reading, so an empty or unreadable
  // selection cannot keep the button on.
  if (playButton_ != nullptr) playButton_->Enable(false);
  if (k == 0) {
    lastTypeSelect_ = 0;
    return;
  }
  const int lastChair = LastPlayChair();
  const CardTypeRecord last = LastPlayRecord();
  CardTypeList readings;
  if (autoplay::ReadPlay(list, k, lastChair >= 0 ? &last : nullptr, PlayRazz(), &readings) &&
      playButton_ != nullptr)
    playButton_->Enable(true);
}
