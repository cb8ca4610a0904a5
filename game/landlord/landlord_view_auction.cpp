// The landlord view's auction in its two kinds: bids of 1 to 3 points, and calling and robbing
// the landlord; the moves' lines, pictures and voices, the buttons, and the auction's end.
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/window_helpers.h"
#include "engine/objects/button.h"
#include "framework/body_reader.h"
#include "framework/game_app.h"
#include "game/family/card_sprite.h"
#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/landlord_connect.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_player_board.h"
#include "game/landlord/landlord_view.h"
#include "game/landlord/notify_bodies.h"
#include "panels/sys_info_box.h"

namespace nb = notify_bodies;

namespace {

// Bid and call buttons, in their arrays' order.
constexpr int kNoBidButton = 3;
// The call array puts its refusal first, unlike the bid array, where no bid comes last. Each of
// these constants is valid only as an index into its own array.
constexpr int kNoCallButton = 0;
constexpr int kCallButton = 1;
constexpr int kNoRobButton = 2;
constexpr int kRobButton = 3;

// A call makes the hand's multiple 3; each rob doubles it.
constexpr int32_t kCallMultiple = 3;

// 221165: the no-bid flag and the points after the chair.
constexpr size_t kBidPassByte = 8;
// The pass flag is read first, and these points count only when that flag is 0.
constexpr size_t kBidPointsByte = 12;
// 19840341: the four flags (no call, call, no rob, rob) after the two chairs.
constexpr size_t kCallRobFlagsByte = 12;
// 221168 and 19840342: the last move after the chair at byte 136.
constexpr size_t kLastFlagsByte = nb::kAuctionLastChairByte + 4;
// The two kinds lay out the last move differently after the chair. For points, the word at +4 is
// the pass flag and this one at +8 the points; for call and rob, four flags start at +4, so this
// same word is the call flag there.
constexpr size_t kLastPointsByte = nb::kAuctionLastChairByte + 8;

// The sprites that carry the landlord's three extra cards (the deal uses 0 to 50).
constexpr int kLandlordExtraSprite = 51;

// Sort modes of the landlord's hand at the auction's end.
constexpr int kSortPlain = 1;
// FinishAuction picks this mode over the plain one only when the game info reports razz mode.
constexpr int kSortRazz = 7;

// One move's voice and pictures (normal and wide table).
struct MoveLook {
  const char* voice;
  const char* picture;
  const char* widePicture;
};
constexpr MoveLook kNoBidLook{"BuJiao", "文字_不叫", "放大版_不叫"};
constexpr MoveLook kPointLooks[3] = {
    {"F1", "文字_1分", "放大版_文字_1分"},
    {"F2", "文字_2分", "放大版_2分"},
    {"F3", "文字_3分", "放大版_3分"},
};
constexpr MoveLook kCallLook{"JiaoDizhu", "文字_叫地主", "放大版_文字_叫地主"};
constexpr MoveLook kNoRobLook{"BuQiang", "文字_不抢", "放大版_文字_不抢"};
constexpr MoveLook kRobLook{"QiangDizhu", "文字_抢地主", "放大版_文字_抢地主"};

// The four flags of a call-or-rob move, and which one counts: the first set in the order no
// call, call, no rob, rob (-1 when none is).
struct CallRobFlags {
  // All flags start at zero, so a record that was never filled gives a Kind of -1.
  int32_t f[4] = {};
  // The lowest set index wins: flags {0, 1, 0, 1} give 1, a call, and the rob flag is ignored.
  // ShowCallText tests its arguments in the same order, so line and picture agree on one move.
  int Kind() const {
    for (int i = 0; i < 4; ++i)
      if (f[i] != 0) return i;
    return -1;
  }
};
CallRobFlags ReadFlags(const BodyView& body, size_t offset) {
  CallRobFlags flags;
  // The words follow each other at 4-byte steps: from offset 12 they are read at 12, 16, 20 and
  // 24. The caller must have checked the length first.
  for (size_t i = 0; i < 4; ++i) flags.f[i] = body.Word(offset + 4 * i);
  return flags;
}
// The values are the flag positions that Kind returns, and OnRobAuctionFinished also indexes its
// table of lines by them, so the order must not change.
enum CallRobKind { kKindNoCall = 0, kKindCall = 1, kKindNoRob = 2, kKindRob = 3 };

// Chairs come straight from message bodies, so each handler tests them here before using one for a
// board or a name.
bool IsChair(int chair) { return chair >= 0 && chair < CLandlordView::kSeats; }
bool IsCard(int32_t card) { return card >= 0 && card < CLandlordCardSprite::kLandlordCards; }

// The format must take exactly one string. The result is limited to 255 bytes plus the terminator.
std::string Line(const char* format, const std::string& name) {
  char text[256];
  std::snprintf(text, sizeof text, format, name.c_str());
  return text;
}

// The chat line of a points move; empty for points outside 1 to 3.
std::string BidLine(const std::string& name, bool passed, int32_t points) {
  // A pass wins over whatever the points word holds.
  if (passed) return Line(" <z=vq系统通知><c=255> %s<>不叫\r\n", name);
  // The empty result also tells the callers to leave the stored multiple alone.
  if (points < 1 || points > 3) return {};
  char text[256];
  std::snprintf(text, sizeof text, " <z=vq系统通知><c=255> %s<>叫了<c=255> %d分<>\r\n",
                name.c_str(), static_cast<int>(points));
  return text;
}

// The enable argument counts only when the button is shown; a hidden button keeps its former
// enabled state.
void ShowButton(engine::Button* b, bool show, bool enable) {
  if (b == nullptr) return;
  if (show) {
    b->Show();
    b->Enable(enable);
  } else {
    b->Hide();
  }
  b->Refresh();
}

}  // namespace

// ---- The moves ----

void CLandlordView::OnAuction(const uint8_t* body, size_t length) {
  // The old buttons go before the body is checked, so even a short message leaves none to click.
  // They come back below if the turn is the own chair's.
  HideBidButtons();
  if (body == nullptr || length < nb::kBidBytes) return;
  const BodyView v(body, length);
  const int chair = v.Word(nb::kBidChairByte);
  const int32_t noBid = v.Word(kBidPassByte);
  const int32_t points = v.Word(kBidPointsByte);
  if (!IsChair(chair)) return;
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetGameInfo();
  const std::string line = BidLine(AuctionName(chair), noBid != 0, points);
  if (!line.empty()) {
    AppendChat(line);
    // The bid must be stored before ShowBidButtons runs, because that method reads it to decide
    // which bids are still open.
    if (noBid == 0 && info != nullptr) info->SetBidPoints(points);
  }
  ShowBidText(chair, noBid, points, 0);
  // This kind works out the next seat from the chair that moved, while the rob kind reads it from
  // the body.
  SetActiveSeat(GetNextChair(chair), TurnSeconds());
  if (app != nullptr && app->IsLookOn() == 0 && info != nullptr &&
      info->GetCurrentChair() == OwnChair()) {
    ShowBidButtons();
    HideCallButtons();
  }
}

void CLandlordView::OnAuctionFinished(const uint8_t* body, size_t length) {
  // FinishAuction reads the same body without a length check, so this test covers both.
  if (body == nullptr || length < nb::kAuctionEndBytes) return;
  const BodyView v(body, length);
  const int last = v.Word(nb::kAuctionLastChairByte);
  const int32_t lastPassed = v.Word(kLastFlagsByte);
  const int32_t lastPoints = v.Word(kLastPointsByte);
  CLandlordGameInfo* info = GetGameInfo();
  if (IsChair(last)) {
    // At the end only the value 1 counts as a pass, and ShowBidText below gets the result of the
    // same test.
    const std::string line = BidLine(AuctionName(last), lastPassed == 1, lastPoints);
    if (!line.empty()) {
      AppendChat(line);
      if (lastPassed != 1 && info != nullptr) info->SetBidPoints(lastPoints);
    }
  }
  // Clearing has to come before the last move's picture, or it would hide that picture too.
  ClearBidTexts();
  ShowBidText(last, lastPassed == 1 ? 1 : 0, lastPoints, 1);
  FinishAuction(body, length, false);
}

void CLandlordView::OnRobAuction(const uint8_t* body, size_t length) {
  // As with the points kind, the buttons go first and return only for the own turn.
  HideCallButtons();
  if (body == nullptr || length < nb::kCallRobBytes) return;
  const BodyView v(body, length);
  const int chair = v.Word(nb::kCallRobChairByte);
  const int following = v.Word(nb::kCallRobNextByte);
  const CallRobFlags flags = ReadFlags(v, kCallRobFlagsByte);
  CLandlordGameInfo* info = GetGameInfo();
  if (IsChair(chair)) {
    const char* format = nullptr;
    switch (flags.Kind()) {
      case kKindNoCall:
        format = " <z=vq系统通知><c=255> %s<>不叫\r\n";
        break;
      case kKindCall:
        format = " <z=vq系统通知><c=255> %s<>叫地主<>\r\n";
        // Storing 3 here is what switches the table from calling to robbing: ShowCallButtons
        // offers the call pair below 3 and the rob pair from 3 on. A call and two robs give 3, 6
        // and 12.
        if (info != nullptr) info->SetBidPoints(kCallMultiple);
        break;
      case kKindNoRob:
        format = " <z=vq系统通知><c=255> %s<>不抢<>\r\n";
        break;
      case kKindRob:
        format = " <z=vq系统通知><c=255> %s<>抢地主<>\r\n";
        if (info != nullptr) {
          // Doubled, but never past what the word holds.
          const int32_t m = info->GetBidPoints();
          // The largest value still doubled is 1073741823, which gives 2147483646; anything above
          // it stays as it is.
          info->SetBidPoints(m > INT32_MAX / 2 ? m : m * 2);
        }
        break;
      default:
        break;
    }
    ShowInfoBox();
    // With no flag set the format stays null and no line is added.
    if (format != nullptr) AppendChat(Line(format, AuctionName(chair)));
    ShowCallText(chair, flags.f[0], flags.f[1], flags.f[2], flags.f[3], 0);
  }
  // The move is already shown by now; a bad next chair only leaves the turn and the buttons as
  // they were.
  if (!IsChair(following)) return;
  // The next player's earlier move is taken down as the turn comes back round, so an old call does
  // not stand beside a new decision.
  if (auto* board = dynamic_cast<CLandlordPlayerBoard*>(BoardOfChair(following))) board->HideEffect();
  SetActiveSeat(following, TurnSeconds());
  GameApp* app = GetApp();
  // ShowCallButtons repeats this test itself; here it also guards hiding the other kind's buttons.
  if (app != nullptr && app->IsLookOn() == 0 && info != nullptr &&
      info->GetCurrentChair() == OwnChair()) {
    ShowCallButtons();
    HideBidButtons();
  }
}

void CLandlordView::OnRobAuctionFinished(const uint8_t* body, size_t length) {
  if (body == nullptr || length < nb::kCallRobEndBytes) return;
  const BodyView v(body, length);
  const int last = v.Word(nb::kAuctionLastChairByte);
  const CallRobFlags flags = ReadFlags(v, kLastFlagsByte);
  if (IsChair(last)) {
    static constexpr const char* kLines[4] = {
        " <z=vq系统通知><c=255> %s<>不叫\r\n", " <z=vq系统通知><c=255> %s<>叫地主\r\n",
        " <z=vq系统通知><c=255> %s<>不抢\r\n", " <z=vq系统通知><c=255> %s<>抢地主\r\n"};
    const int kind = flags.Kind();
    // A kind of -1 would index before the table, so a move without flags adds no line.
    if (kind >= 0) AppendChat(Line(kLines[kind], AuctionName(last)));
  }
  ClearBidTexts();
  // The last argument 1 makes ShowMoveLook play the picture as an effect instead of showing a
  // single frame.
  ShowCallText(last, flags.f[0], flags.f[1], flags.f[2], flags.f[3], 1);
  FinishAuction(body, length, true);
}

// Both kinds of auction end here, after their handlers have shown the last move. The callers
// guarantee the length, and callRob only tells which buttons to hide.
void CLandlordView::FinishAuction(const uint8_t* body, size_t length, bool callRob) {
  const BodyView v(body, length);
  const nb::AuctionEndBody end = nb::ReadAuctionEnd(v);
  PlaySound("Snd_Start", 1, nullptr);
  if (IsChair(end.landlord)) {
    char text[256];
    std::snprintf(text, sizeof text, " <z=vq系统通知> 本局地主：<c=255>%s %d分<>\r\n",
                  AuctionName(end.landlord).c_str(), static_cast<int>(end.points));
    AppendChat(text);
  }
  CLandlordGameInfo* info = GetGameInfo();
  const bool razz = info != nullptr && info->IsRazzMode() != 0;
  if (razz) {
    // The rank card's flip keeps the trustee flag, stops the clock and starts the landlord's
    // turn when the reveal ends.
    StartRazzRankFlip();
    if (callRob) HideCallButtons();
  } else {
    // Without game info the landlord from the body takes the turn.
    SetActiveSeat(info != nullptr ? info->GetCurrentChair() : end.landlord, TurnSeconds());
    callRob ? HideCallButtons() : HideBidButtons();
    ShowPlayButtons();
    ShowInfoBox();
  }
  // The cards are handed out in razz mode too; only the sort mode differs.
  GiveBottomCards(end.landlord, end.bottom.data(), razz ? kSortRazz : kSortPlain);
}

// Two sets of sprites are filled: the bottom cards on the table, then the extra sprites that join
// the landlord's hand. The pointer must hold kBottomCards words.
void CLandlordView::GiveBottomCards(int landlord, const int32_t* bottom, int sortMode) {
  for (int k = 0; k < kBottomCards; ++k) {
    CLandlordCardSprite* b = bottomCards_[k];
    if (b == nullptr) continue;
    // An invalid card is stored as -1 and lies face down.
    const bool known = IsCard(bottom[k]);
    b->card = known ? bottom[k] : -1;
    b->faceShown = known ? 1 : 0;
    b->UpdateImage();
  }
  // The table's cards are already updated here; without a valid landlord no hand grows and the
  // card counter hears nothing.
  if (!IsChair(landlord)) return;
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetGameInfo();
  const bool lookOn = app != nullptr && app->IsLookOn() != 0;
  // Faces show in two cases. A watcher in a random table room sees them whoever the landlord is.
  // Otherwise the landlord must sit in the own chair, and a watcher there also needs the
  // cards-shown flag.
  const bool ownLandlord = landlord == OwnChair();
  const bool faceUp =
      (lookOn && app->IsRandomTableRoom() != 0) ||
      (ownLandlord && (!lookOn || (info != nullptr && info->GetCardsShownFlag() != 0)));
  const int pos = SeatToView(landlord);
  for (int k = 0; k < kBottomCards; ++k) {
    // The extra sprites start at 51, right after those of the deal, so no dealt card is
    // overwritten.
    auto* s = dynamic_cast<CLandlordCardSprite*>(GetSprite(kLandlordExtraSprite + k));
    if (s == nullptr) continue;
    const bool shown = faceUp && IsCard(bottom[k]);
    s->chair = landlord;
    s->viewPos = pos;
    s->handState = kSpriteInHand;
    s->raised = 0;
    // Chair and hand state are set above so that this count takes in the sprite itself; less one,
    // it gives a zero-based place. A landlord with 17 cards gets 17, 18 and 19.
    s->order = CountSeatCards(landlord, kSpriteInHand) - 1;
    // A card that may not be seen is stored as -1, so the sprite does not hold its value.
    s->card = shown ? bottom[k] : -1;
    s->faceShown = shown ? 1 : 0;
    // The own hand shows which cards came from the bottom.
    s->bottomMark = shown && pos == 0 ? 1 : 0;
    s->UpdateImage();
  }
  // The layout waits until all extra sprites have joined, so the whole hand is placed at once.
  LayoutSeatCards(landlord);
  if (ownLandlord) SortSeatCards(sortMode);
  for (int chair = 0; chair < kSeats; ++chair) {
    if (auto* board = dynamic_cast<CLandlordPlayerBoard*>(BoardOfChair(chair)))
      board->ShowRoleFace(false, chair != landlord ? 1 : 0);
  }
  // Both kinds tell the card counter: the landlord's hand grows by the bottom cards either way.
  std::vector<int> cards;
  // Only valid cards reach the counter, so the list may be shorter than kBottomCards or empty.
  for (int k = 0; k < kBottomCards; ++k)
    if (IsCard(bottom[k])) cards.push_back(bottom[k]);
  FeedCardMasterBottom(landlord, cards);
}

std::string CLandlordView::AuctionName(int chair) const {
  GameApp* app = GetApp();
  // Names are put into chat lines that carry markup tags, so they are escaped first. Without an
  // app the name is empty.
  return app != nullptr ? EscapeOutsideText(app->GetChairUserName(chair)) : std::string();
}

// ---- Requests ----

void CLandlordView::SendBid(int noBid, int points) {
  GameApp* app = GetApp();
  auto* connect = app != nullptr ? dynamic_cast<CLandlordConnect*>(app->GetConnect()) : nullptr;
  if (connect == nullptr) return;
  std::string error;
  const int code = connect->SendBidMove(error, noBid, points);
  // On success the buttons, hidden by the command handler before the call, stay hidden. A refusal
  // brings them back for another try.
  if (code == kReplyOk) return;
  AuctionRefused(error);
  ShowBidButtons();
}

// The command handlers set exactly one of the four arguments to 1. The result is 1 only when the
// move was accepted; a missing connection and a refusal both give 0.
int CLandlordView::SendRobBid(int noCall, int call, int noRob, int rob) {
  GameApp* app = GetApp();
  auto* connect = app != nullptr ? dynamic_cast<CLandlordConnect*>(app->GetConnect()) : nullptr;
  if (connect == nullptr) return 0;
  std::string error;
  const int code = connect->SendCallRobMove(error, noCall, call, noRob, rob);
  if (code == kReplyOk) return 1;
  AuctionRefused(error);
  ShowCallButtons();
  return 0;
}

void CLandlordView::AuctionRefused(const std::string& error) {
  // A refusal without text adds no line, but the callers still bring the buttons back.
  if (!error.empty()) AppendChat(" <z=vq系统通知> " + error + "\r\n");
}

// ---- Buttons ----

bool CLandlordView::IsOwnAuctionTurn() const {
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetGameInfo();
  return app != nullptr && info != nullptr && app->IsLookOn() == 0 &&
         info->GetCurrentChair() == OwnChair();
}

void CLandlordView::ShowBidButtons() {
  // This test also proves that the game info is not null, which the unchecked use below relies on.
  if (!IsOwnAuctionTurn()) return;
  engine::FlashMainWindow();
  const int32_t multiple = GetGameInfo()->GetBidPoints();
  // Button i bids i + 1 points and must beat the stored bid. After a bid of 2 the first two
  // buttons show disabled, while 3 points and no bid can be clicked.
  for (int i = 0; i < kBidButtons; ++i)
    ShowButton(bidButtons_[i], true, i == kNoBidButton || i + 1 > multiple);
}

void CLandlordView::HideBidButtons() {
  for (engine::Button* b : bidButtons_) ShowButton(b, false, false);
}

void CLandlordView::ShowCallButtons() {
  if (!IsOwnAuctionTurn()) return;
  CLandlordGameInfo* info = GetGameInfo();
  // A kind of 0 offers no call or rob buttons, whatever the turn.
  if (info->GetAuctionKind() == 0) return;
  // Exactly one pair shows at a time: below 3 nobody has called yet, from 3 on the choice is to
  // rob or not.
  const bool calling = info->GetBidPoints() < kCallMultiple;
  ShowButton(callButtons_[kNoCallButton], calling, true);
  ShowButton(callButtons_[kCallButton], calling, true);
  ShowButton(callButtons_[kNoRobButton], !calling, true);
  ShowButton(callButtons_[kRobButton], !calling, true);
}

void CLandlordView::HideCallButtons() {
  for (engine::Button* b : callButtons_) ShowButton(b, false, false);
}

// ---- Pictures and voices ----

void CLandlordView::ShowMoveLook(int chair, const char* voice, const char* picture,
                                 const char* widePicture, int passing) {
  auto* board = dynamic_cast<CLandlordPlayerBoard*>(BoardOfChair(chair));
  // Without a board only the picture is dropped; the voice below still plays.
  if (board != nullptr) {
    CardPoint p = board->GetEffectPoint();
    const int pos = SeatToView(chair);
    if (pos == 0) {
      // For the own seat the height comes from the play button, 50 above it, instead of from the
      // board.
      if (playButton_ != nullptr) p.y = static_cast<int32_t>(playButton_->GetY()) - 50;
    } else if (pos == 1) {
      // The two side seats shift their picture by 50 in opposite directions.
      p.x += 50;
    } else if (pos == 2) {
      p.x -= 50;
    }
    CLandlordApp* lapp = GetLandlordApp();
    const char* shown = lapp != nullptr && lapp->IsWideTable() != 0 ? widePicture : picture;
    if (passing == 0) {
      board->ShowEffectFrame(shown, 0, p.x, p.y);
    } else {
      board->PlayEffect(shown, p.x, p.y);
    }
  }
  GameApp* app = GetApp();
  const bool female = app != nullptr && app->ChairRecord(chair).Sex() != 0;
  // The female voices have the same names behind a prefix, so F1 becomes female_F1. Each new voice
  // needs both sounds.
  const std::string spoken = female ? std::string("female_") + voice : std::string(voice);
  PlaySound(spoken.c_str(), 1, nullptr);
}

void CLandlordView::ShowBidText(int chair, int noBid, int points, int passing) {
  if (!IsChair(chair)) return;
  if (noBid != 0) {
    const MoveLook& look = kNoBidLook;
    ShowMoveLook(chair, look.voice, look.picture, look.widePicture, passing);
  } else if (points >= 1 && points <= 3) {
    // Points 1 to 3 map to entries 0 to 2; the range test above keeps the index inside the table.
    const MoveLook& look = kPointLooks[points - 1];
    ShowMoveLook(chair, look.voice, look.picture, look.widePicture, passing);
  }
}

void CLandlordView::ShowCallText(int chair, int noCall, int call, int noRob, int rob,
                                 int passing) {
  if (!IsChair(chair)) return;
  // The first set flag wins, in the order that CallRobFlags::Kind uses; with none set, neither
  // picture nor voice comes.
  const MoveLook* look = noCall != 0 ? &kNoBidLook
                         : call != 0 ? &kCallLook
                         : noRob != 0 ? &kNoRobLook
                         : rob != 0  ? &kRobLook
                                     : nullptr;
  if (look != nullptr) ShowMoveLook(chair, look->voice, look->picture, look->widePicture, passing);
}

void CLandlordView::ClearBidTexts() {
  for (int chair = 0; chair < kSeats; ++chair)
    if (auto* board = dynamic_cast<CLandlordPlayerBoard*>(BoardOfChair(chair))) board->HideEffect();
}
