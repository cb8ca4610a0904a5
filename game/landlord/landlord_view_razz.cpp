// The landlord view's wildcard play: the reveal of the hand's wildcard rank once the landlord is
// known, the faces of wildcard plays on the table, and the chooser among the readings of an own
// lead.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/core/module_ids.h"
#include "engine/objects/button.h"
#include "engine/objects/object_module.h"
#include "game/family/card_game_app.h"
#include "game/family/card_view_records.h"
#include "game/family/card_view_rules.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/landlord_connect.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_play_rules.h"
#include "game/landlord/landlord_view.h"
#include "game/landlord/razz_chooser.h"
#include "game/landlord/razz_play.h"
#include "table/card_functions.h"

namespace {

constexpr uint32_t kRevealStartMs = 490;
constexpr uint32_t kRevealPauseMs = 500;
constexpr int kFlipStep = 9;
constexpr int kFlipAngle = 180;
constexpr uint32_t kFlipIntervalMs = 50;
// The bottom cards reach the row after 2, 4 and 6 steps, the rank card after 10.
constexpr double kBottomFlightShare[3] = {0.5, 0.25, 1.0 / 6.0};
constexpr double kRankFlightShare = 0.1;
// The row is laid out for five places: the bottom cards take places from 0 and the rank card takes
// 4, which leaves place 3 empty between them.
constexpr int kRowPlaces = 5;
constexpr int kRankPlace = 4;
constexpr int32_t kReplyOk = 10;
constexpr int32_t kAuctionUnderWay = 0x10;

engine::EngineEvent ViewEvent(uint32_t target, uint32_t code, uintptr_t wparam = 0) {
  engine::EngineEvent ev;
  engine::MakeEvent(&ev, target, code, wparam, 0);
  return ev;
}

// Stores four bytes, low byte first, without a bounds check; the caller must own b[at] to b[at +
// 3].
void PutWord(uint8_t* b, size_t at, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

double Distance(CardPoint a, CardPoint b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// A flight speed in whole pixels per step, never 0: a slower one would never arrive.
double FlightSpeed(double distance, double share) {
  // A distance of 130 with share 0.25 gives 32.5, cut to 32 pixels; a distance of 5 with share 0.1
  // would give 0 and is lifted to 1.
  return std::max(1.0, std::trunc(distance * share));
}

}  // namespace

// Ranks wrap at 13 within the block of cards 26 to 38: rank 5 gives card 31 and rank 13 gives 26
// again. Without game info the result is 26.
int CLandlordView::GetRazzRankCard() const {
  CLandlordGameInfo* info = GetGameInfo();
  const int rank = info != nullptr ? info->GetRazzRank() : 0;
  return 26 + rank % 13;
}

// Looks at the mode and the rank but not at the auction, so callers that must wait for the
// landlord test the table status themselves, as OrderRazzFirst() does.
int CLandlordView::IsHandRazzCard(int card) const {
  CLandlordGameInfo* info = GetGameInfo();
  if (info == nullptr || !info->IsRazzMode()) return 0;
  return razz::IsRazzCard(card, info->GetRazzRank()) ? 1 : 0;
}

// The record is passed by reference and may come back changed, so callers read the cards from it
// again afterwards.
int CLandlordView::ArrangeRazzPlay(CardTypeRecord& record, int32_t* faces,
                                   const int32_t* substitution) {
  CLandlordGameInfo* info = GetGameInfo();
  return razz::ArrangeRazzPlay(record, faces, substitution, info != nullptr ? info->GetRazzRank() : 0);
}

// Three values sit in bits 0 to 11 and the fourth in bits 16 to 19: 0x00030021 unpacks to 1, 2, 0,
// 3.
std::array<int32_t, 4> CLandlordView::UnpackRazz(int32_t packed) {
  const uint32_t u = static_cast<uint32_t>(packed);
  return {static_cast<int32_t>(u & 0xF), static_cast<int32_t>((u >> 4) & 0xF),
          static_cast<int32_t>((u >> 8) & 0xF), static_cast<int32_t>((u >> 16) & 0xF)};
}

CRazzChooser* CLandlordView::GetRazzChooser() const {
  return static_cast<CRazzChooser*>(razzChooser_);
}

// ---- The reveal.

void CLandlordView::StartRazzRankFlip() {
  // Taken before the clock stops and put back after it, so the trustee state and the own board's
  // mark come through the stop unchanged.
  const int trustee = trusteeOn_;
  StopClock();
  SetTrustee(trustee);
  if (CPlayerBoard* own = GetBoard(0)) own->SetAutoPlay(trustee);
  HideBidButtons();
  CLandlordCardSprite* s = razzRankSprite_;
  if (s == nullptr || s->GetPicture() == nullptr) return;
  // The face frame below is looked up from this card, so it has to be set first.
  s->card = GetRazzRankCard();
  engine::ImageRef face;
  GetImageRef(&face, s->sizeClass == 3 ? "牌正面98x132" : "牌正面82x110", s->GetFaceFrame(s->card));
  const engine::EngineEvent done =
      ViewEvent(GetId(), kCmdLandlordRazzFirst, reinterpret_cast<uintptr_t>(s));
  // Replaces a flip that may still be running; otherwise two of them could each report the end and
  // start the next stage twice.
  CancelAction(razzRevealActions_[0]);
  razzRevealActions_[0] = Flip(s->GetPicture(), kFlipStep, kFlipAngle, &face, kFlipIntervalMs, &done);
}

// Second stage: the rank card rests face up in the centre. The wait is started before the sprite
// is checked, so the reveal goes on even without a rank sprite.
void CLandlordView::StartRazzReveal() {
  const engine::EngineEvent next = ViewEvent(GetId(), kCmdLandlordRazzFirst + 1);
  razzRevealActions_[1] = Wait(kRevealStartMs, &next);
  CLandlordCardSprite* s = razzRankSprite_;
  if (s == nullptr) return;
  s->card = GetRazzRankCard();
  s->faceShown = 1;
  s->order = 0;
  s->handState = kSpriteWildCentre;
  s->UpdateImage();
}

// Third stage: the sprites' position functions depend on their order, group count and state, so
// the fields are set for the target, read, and then set back for the start. While the picture
// flies, the sprite still describes its old place.
void CLandlordView::MoveRazzReveal() {
  for (int k = 0; k < kBottomCards; ++k) {
    CLandlordCardSprite* b = bottomCards_[k];
    if (b == nullptr || b->GetPicture() == nullptr) continue;
    b->order = k;
    b->groupCount = kRowPlaces;
    b->handState = kSpriteRevealRow;
    const CardPoint row = b->GetRevealRowPosition();
    b->groupCount = kBottomCards;
    b->handState = kSpriteBottomRow;
    const CardPoint from = b->GetBottomRowPosition();
    // For 200 pixels the first card moves 100 per step and arrives in two steps, the second moves
    // 50 and needs four.
    const double speed = FlightSpeed(Distance(row, from), kBottomFlightShare[k]);
    // The bottom cards fly without an arrival event; the rank card has the smallest share and its
    // arrival alone moves the reveal on.
    razzBottomFlights_[k] = SlideTo(b->GetPicture(), row.x, row.y, speed, 0, speed, nullptr);
  }
  CLandlordCardSprite* s = razzRankSprite_;
  if (s == nullptr || s->GetPicture() == nullptr) return;
  s->order = kRankPlace;
  s->groupCount = kRowPlaces;
  s->handState = kSpriteRevealRow;
  const CardPoint row = s->GetRevealRowPosition();
  s->order = 0;
  s->groupCount = 1;
  s->handState = kSpriteWildCentre;
  const CardPoint centre = s->GetCentrePosition();
  const double speed = FlightSpeed(Distance(row, centre), kRankFlightShare);
  const engine::EngineEvent arrived =
      ViewEvent(GetId(), kCmdLandlordRazzFirst + 2, reinterpret_cast<uintptr_t>(s));
  razzRevealActions_[2] = SlideTo(s->GetPicture(), row.x, row.y, speed, 0, speed, &arrived);
}

// Fourth stage: a pause with the complete row in view. OnRazzCommand() finishes at the first
// command plus 3, which is the value this command must have.
void CLandlordView::WaitRazzReveal() {
  const engine::EngineEvent next = ViewEvent(GetId(), kCmdLandlordRazzLast);
  razzRevealActions_[3] = Wait(kRevealPauseMs, &next);
}

// Last stage: play resumes, wildcards are marked and sorted, and the row becomes fixed. The action
// keys are cleared without a cancel, since the timed steps have run by the time the command
// handler gets here.
void CLandlordView::FinishRazzReveal() {
  razzRevealActions_.fill(0);
  CLandlordGameInfo* info = GetGameInfo();
  // Starting the clock is wrapped in the same save and restore as stopping it in
  // StartRazzRankFlip().
  const int trustee = trusteeOn_;
  StartClock();
  SetTrustee(trustee);
  if (CPlayerBoard* own = GetBoard(0)) own->SetAutoPlay(trustee);
  ShowPlayButtons();
  if (info != nullptr) SetActiveSeat(info->GetCurrentChair(), info->GetTurnSeconds());
  ShowInfoBox();

  for (int i = 0; i < kCardSprites; ++i) {
    auto* s = static_cast<CLandlordCardSprite*>(sprites_[i]);
    if (s == nullptr || !IsHandRazzCard(s->card)) continue;
    s->wildMark = 1;
    s->UpdateImage();
    // The seat is laid out again after a mark changed; sprites with a negative chair belong to no
    // seat and are passed over.
    if (s->chair >= 0) LayoutSeatCards(s->chair);
  }
  // Must follow the end of the auction, because OrderRazzFirst() refuses to move wildcards while
  // it runs.
  SortSeatCards(1);

  // The flights end where the row is drawn anyway; the pictures go back so that the row's own
  // placing starts from the places the sprites know.
  for (int k = 0; k < kBottomCards; ++k) {
    CLandlordCardSprite* b = bottomCards_[k];
    if (b == nullptr || b->GetPicture() == nullptr) continue;
    // A flight still under way would keep moving the picture after it has been put back.
    CancelAction(razzBottomFlights_[k]);
    b->order = k;
    b->groupCount = kBottomCards;
    b->handState = kSpriteBottomRow;
    const CardPoint p = b->GetBottomRowPosition();
    b->GetPicture()->MoveTo(p.x, p.y);
  }
  razzBottomFlights_.fill(0);
  if (CLandlordCardSprite* s = razzRankSprite_; s != nullptr && s->GetPicture() != nullptr) {
    s->order = 0;
    s->groupCount = 1;
    s->handState = kSpriteWildCentre;
    const CardPoint p = s->GetCentrePosition();
    s->GetPicture()->MoveTo(p.x, p.y);
  }
  // Runs last because the loops above leave the sprites in their starting states, and this sets
  // the final row.
  ShowRazzRow();
}

void CLandlordView::ShowRazzRow() {
  CLandlordGameInfo* info = GetGameInfo();
  if (CLandlordCardSprite* s = razzRankSprite_) {
    s->card = GetRazzRankCard();
    s->faceShown = 1;
    s->order = kRankPlace;
    s->groupCount = kRowPlaces;
    s->handState = kSpriteRevealRow;
    s->Show();
    s->UpdateImage();
  }
  const LandlordGameData* data = info != nullptr ? info->GetGameData() : nullptr;
  for (int k = 0; k < kBottomCards; ++k) {
    CLandlordCardSprite* b = bottomCards_[k];
    if (b == nullptr) continue;
    b->order = k;
    b->handState = kSpriteRevealRow;
    b->groupCount = kRowPlaces;
    // Without game info the card becomes -1, so no face from an earlier round remains in the row.
    b->card = data != nullptr ? data->header.bottom[k] : -1;
    b->faceShown = 1;
    b->UpdateImage();
  }
}

// Ends both sets of actions at whatever stage they are. Zeroed keys keep a later call from
// cancelling an action that is no longer this reveal's.
void CLandlordView::CancelRazzReveal() {
  for (uint64_t& key : razzRevealActions_) {
    CancelAction(key);
    key = 0;
  }
  for (uint64_t& key : razzBottomFlights_) {
    CancelAction(key);
    key = 0;
  }
}

void CLandlordView::OnRazzCommand(uint32_t command) {
  // The subtraction is unsigned, so a command below the first wraps to a large number and falls to
  // the default. Each stage clears the key of the action that just fired before the next stage
  // stores its own.
  switch (command - kCmdLandlordRazzFirst) {
    case 0:
      razzRevealActions_[0] = 0;
      StartRazzReveal();
      break;
    case 1:
      razzRevealActions_[1] = 0;
      MoveRazzReveal();
      break;
    case 2:
      razzRevealActions_[2] = 0;
      WaitRazzReveal();
      break;
    case 3:
      FinishRazzReveal();
      break;
    default:
      break;
  }
}

// ---- The table's plays.

void CLandlordView::RestoreRazzPlay(int chair, int32_t type, const int32_t* cards, int n,
                                    int32_t packed) {
  // The count limit protects the faces array, which has kFaceSlots entries.
  if (cards == nullptr || n <= 0 || n > razz::kFaceSlots) return;
  CardTypeRecord play;
  StartRecord(play, type, 0, 0, n);
  std::copy(cards, cards + n, play.cards);
  int32_t faces[razz::kFaceSlots];
  std::fill(std::begin(faces), std::end(faces), -1);
  const std::array<int32_t, 4> sub = UnpackRazz(packed);
  // The result says how many faces were filled in. Cards past that number are shown as themselves.
  const int written = ArrangeRazzPlay(play, faces, sub.data());
  for (int j = 0; j < n; ++j) {
    const int card = play.cards[j];
    if (card == -1) continue;
    auto* s = static_cast<CLandlordCardSprite*>(FindSpriteByCard(card));
    if (s == nullptr) continue;
    s->card = card;
    s->chair = chair;
    s->viewPos = SeatToView(chair);
    s->groupCount = n;
    s->handState = kSpriteOnTable;
    s->order = j;
    // The mark is taken from the real card, because the next line overwrites the sprite's card
    // with the face it stands for. A wildcard played as a 9 thus shows the 9 and keeps its mark.
    s->wildMark = IsHandRazzCard(card);
    s->card = j < written ? faces[j] : card;
    s->UpdateImage();
  }
}

// Numbers the wildcards first and the others after them, both in sorted order: a sorted row 9,
// wild, 7, wild gets places 2, 0, 3, 1. On false no order was written and the caller must number
// the row.
bool CLandlordView::OrderRazzFirst(CCardSprite* const* sorted, int n, int mode) {
  CLandlordGameInfo* info = GetGameInfo();
  if (sorted == nullptr || info == nullptr || !info->IsRazzMode()) return false;
  if ((info->GetTableStatus() & kAuctionUnderWay) != 0) return false;
  if (!landlordplay::PutsWildcardsFirst(mode)) return false;
  int next = 0;
  for (int i = 0; i < n; ++i)
    if (sorted[i] != nullptr && IsHandRazzCard(sorted[i]->card)) sorted[i]->order = next++;
  for (int i = 0; i < n; ++i)
    if (sorted[i] != nullptr && !IsHandRazzCard(sorted[i]->card)) sorted[i]->order = next++;
  return true;
}

int CLandlordView::RazzPairVoiceCard(const CardTypeRecord& pair) const {
  const int a = pair.cards[0];
  const int b = pair.cards[1];
  CLandlordGameInfo* info = GetGameInfo();
  if (info == nullptr || !info->IsRazzMode()) return a;
  if (a < 0 || a > 53 || b < 0 || b > 53) return a;
  const int rank = info->GetRazzRank();
  // A wildcard beside a natural 9 is voiced as the 9. Two cards of equal rank, or a pair whose
  // second card is the wildcard, use the first.
  if (CardRank(a) != CardRank(b) && razz::IsRazzCard(a, rank)) return b;
  return a;
}

// ---- The chooser.

size_t CLandlordView::BuildRazzThrow(const CardTypeRecord& play, const int32_t* substitution,
                                     uint8_t* out) {
  GameApp* app = GetApp();
  if (app == nullptr || out == nullptr) return 0;
  cardview::SeatHead head;
  head.userId = app->GetUserId();
  head.roomId = app->GetRoomId();
  head.tableNo = app->GetTableNo();
  const int own = app->GetChairNo();
  // The out buffer must hold the largest throw body, as ChooseRazzReading() provides.
  const size_t length = cardview::BuildThrowRequest(head, own, GetNextChair(own), play, out);
  // The substitution words go in at byte 32 onwards, after the request is built so that they are
  // not overwritten. The returned length does not change.
  for (int k = 0; k < razz::kSubstitutionValues && substitution != nullptr; ++k)
    PutWord(out, 4 * (8 + static_cast<size_t>(k)), substitution[k]);
  return length;
}

// Returns 1 when a free lead leaves at least two readings after filtering and the chooser was
// opened; play and substitution are then untouched. Otherwise it returns 0 with both filled from
// one reading.
int CLandlordView::ApplyRazzReadings(const razz::RazzReadingSet& readings, bool freeLead,
                                     CardTypeRecord* play, int32_t* substitution) {
  razzCards_.fill(0);
  int index = 0;
  if (freeLead && readings.list.count >= 2) {
    razz::RazzReadingSet kept;
    // The filter's result indexes the unfiltered list, which is what the code below reads; a
    // negative answer falls back to reading 0.
    index = std::max(0, razz::FilterRazzReadings(readings, kept));
    std::copy(std::begin(kept.records), std::end(kept.records), razzCards_.begin());
    if (kept.list.count >= 2) {
      razzReadings_ = kept.list;
      OpenRazzChooser(kept);
      return 1;
    }
  }
  index = std::clamp(index, 0, kMaxReadings - 1);
  if (play != nullptr) *play = readings.list.readings[index];
  for (int k = 0; k < razz::kSubstitutionValues && substitution != nullptr; ++k)
    substitution[k] = readings.records[index * razz::kRecordInts + k];
  return 0;
}

// Cuts a copy and stores its readings and records together. ChooseRazzReading() uses one index for
// both, so they must stay in step with the rows shown.
void CLandlordView::OpenRazzChooser(const razz::RazzReadingSet& readings) {
  razz::RazzReadingSet cut = readings;
  razz::CutRazzReadings(cut);
  razzReadings_ = cut.list;
  std::copy(std::begin(cut.records), std::end(cut.records), razzCards_.begin());
  ShowRazzChooser(cut);
}

// Finds the top of the card with the highest order in the own hand and lifts the chooser above it
// by its rise. Cards without a picture are skipped, and an empty hand counts as top 0.
int CLandlordView::RazzChooserY(const CRazzChooser& chooser) {
  int32_t own[cardview::kListCards];
  std::fill(std::begin(own), std::end(own), -1);
  const int n = GetOwnCards(own, cardview::kListCards);
  double top = 0;
  int highest = -1;
  for (int i = 0; i < n; ++i) {
    CCardSprite* s = FindSeatSprite(OwnChair(), own[i]);
    if (s == nullptr || s->GetPicture() == nullptr || s->order <= highest) continue;
    highest = s->order;
    top = s->GetPicture()->GetTop();
  }
  return static_cast<int>(top) - chooser.Rise();
}

void CLandlordView::ShowRazzChooser(const razz::RazzReadingSet& readings) {
  // An earlier chooser is removed from the object module before its pointer is dropped, so two
  // never stand on the table together.
  if (razzChooser_ != nullptr) {
    if (engine::ObjectModule* objects = GetObjectModule())
      objects->OnMessage(engine::kMsgRemoveObject, razzChooser_->GetId(), 0);
    razzChooser_ = nullptr;
  }
  // Ownership passes to the register; the view keeps a plain pointer and must not delete it.
  auto* chooser = static_cast<CRazzChooser*>(Register(std::make_unique<CRazzChooser>()));
  if (chooser == nullptr) return;
  razzChooser_ = chooser;
  CLandlordGameInfo* info = GetGameInfo();
  const int spacing = razzRankSprite_ != nullptr ? razzRankSprite_->GetShownSpacing() : 13;
  // The rows are built before placing, since the vertical place is worked out from the chooser's
  // rise.
  chooser->Build(readings, GetId(), spacing, info != nullptr ? info->GetRazzRank() : 0);
  int32_t l = 0, t = 0, w = 0, h = 0;
  ViewRect(&l, &t, &w, &h);
  chooser->Place(l + w / 2, RazzChooserY(*chooser));
  chooser->Show();
  chooser->Refresh();
}

void CLandlordView::HideRazzChooser() {
  if (razzChooser_ != nullptr) {
    razzChooser_->Hide();
    razzChooser_->Refresh();
  }
  // Runs even when there is no chooser, so hiding also clears the card selection.
  LowerRaisedCards();
}

void CLandlordView::CloseRazzChooser() {
  HideRazzChooser();
  if (playButton_ != nullptr) {
    // The cards have just been lowered, so there is nothing left to play until a new selection
    // enables the button.
    playButton_->Enable(false);
    playButton_->Show();
    playButton_->Refresh();
  }
}

// Sends the reading of the clicked row and hands the result to AfterTurnRequest(). It returns 0
// with nothing sent for a row outside the stored list or without a connection; the chooser is
// closed by then in either case.
int CLandlordView::ChooseRazzReading(int index) {
  HideRazzChooser();
  if (index < 0 || index >= std::min(razzReadings_.count, razz::kChooserRows)) return 0;
  CCardGameConnect* connect = CardConnect();
  if (connect == nullptr) return 0;
  // Zeroed so that words the builder does not write travel as 0.
  uint8_t body[cardview::kThrowBodyMax] = {};
  const size_t length = BuildRazzThrow(razzReadings_.readings[index],
                                       &razzCards_[static_cast<size_t>(index) * razz::kRecordInts],
                                       body);
  std::string error;
  const int result = connect->SendThrow(error, body, length);
  AfterTurnRequest(result, error);
  return result;
}

void CLandlordView::OnRazzChooserCommand(uint32_t command) {
  if (command == kCmdRazzChooserClose) {
    CloseRazzChooser();
    return;
  }
  // A command below the first option turns into a negative index, which ChooseRazzReading()
  // refuses.
  ChooseRazzReading(static_cast<int>(command - kCmdRazzChooserOption1));
}

// Acts only on a visible chooser, so a time-out without one keeps the player's raised cards. The
// button is shown again but its enabled state is left alone, unlike in CloseRazzChooser().
void CLandlordView::CloseRazzChooserOnTimeOut() {
  CLandlordGameInfo* info = GetGameInfo();
  if (info == nullptr || !info->IsRazzMode()) return;
  if (razzChooser_ == nullptr || !razzChooser_->IsVisible()) return;
  HideRazzChooser();
  if (playButton_ != nullptr) {
    playButton_->Show();
    playButton_->Refresh();
  }
}

void CLandlordView::LayoutRazz() {
  CLandlordGameInfo* info = GetGameInfo();
  if (info == nullptr || !info->IsRazzMode()) return;
  if (razzRankSprite_ != nullptr) {
    // The image set is selected again before drawing, so the rank card follows a changed size.
    razzRankSprite_->SelectImageSet();
    razzRankSprite_->UpdateImage();
  }
  CRazzChooser* chooser = GetRazzChooser();
  if (chooser == nullptr || !chooser->IsVisible()) return;
  int32_t l = 0, t = 0, w = 0, h = 0;
  ViewRect(&l, &t, &w, &h);
  // Uses the hand's present top edge, so the own cards should already be laid out for the new
  // size.
  chooser->Place(l + w / 2, RazzChooserY(*chooser));
  chooser->Refresh();
}
