/*
 * Draws and places one seat at the card table: a name plate, an optional standing figure, a badge,
 * a card counter and a mark such as the ready sign. CreateBoard builds the parts hidden, SetChair
 * binds a chair and shows the board, and ClearSeat empties it again. PlaceBoard arranges the parts
 * from the view position and the number of chairs. The plate is redrawn whole from the stored
 * chair, turn and hover state whenever one of these changes, so callers set the state first and
 * then draw. Parts can be null when their creation failed, so the methods test them before use.
 */
#include "game/family/player_board.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/event_codes.h"
#include "framework/game_app.h"
#include "net/hall_records.h"
#include "panels/game_frame.h"

using engine::EngineEvent;
using engine::ImageRef;

namespace {

constexpr uint32_t kCanvasKey = 0xFF00FF;
constexpr uint32_t kNameColour = 0x00FAE5;
constexpr uint32_t kMatchScoreColour = 0xC7E0D0;
// Endless for the engine's pulse: a count that never runs down.
constexpr uint32_t kEndless = 0xFFFFFFFFu;

}  // namespace

// The leading :: reaches the global function. Without it the method would find its own name first
// and call itself without end.
GameApp* CPlayerBoard::GetApp() const {
  return ::GetApp();
}

void CPlayerBoard::Root(int32_t* l, int32_t* t, int32_t* w, int32_t* h) {
  const engine::Rect r = GetRootRect();
  *l = r.left;
  *t = r.top;
  *w = r.right - r.left;
  *h = r.bottom - r.top;
}

int CPlayerBoard::ChairCount() {
  GameApp* app = ::GetApp();
  return app != nullptr ? app->GetChairCount() : 0;
}

// The plate's size is read from frame 0 of its picture, so the board, its figure and the canvas
// follow the artwork and need no fixed numbers.
void CPlayerBoard::PlateSize(int* w, int* h) {
  ImageRef plate;
  GetImageRef(&plate, "PlayerBoardSmall", 0);
  *w = plate.width;
  *h = plate.height;
}

// Gives -1 without an application or a seated chair. DrawFigure relies on this to tell an empty
// seat from the real ids 0 and 1.
int CPlayerBoard::CharacterId() const {
  GameApp* app = GetApp();
  if (app == nullptr || chair_ < 0) return -1;
  return app->ChairRecord(chair_).Avatar();
}

// Call this before the other methods: they work on the parts made here. If the canvas cannot be
// created it stops early, leaving the board without a body, name or other parts.
void CPlayerBoard::CreateBoard(int viewPos) {
  viewPos_ = viewPos;
  int w = 0, h = 0;
  PlateSize(&w, &h);
  // A picture without a size still gives a canvas of at least 1 x 1.
  canvas_ = CreateText(w > 0 ? w : 1, h > 0 ? h : 1, kCanvasKey);
  if (canvas_ == nullptr) return;
  figure_ = CreateText(kFigureW, kFigureH, kCanvasKey);
  if (figure_ != nullptr) {
    // Lower view positions stand slightly nearer the top: position 0 gets 0.8 above the canvas
    // depth, position 3 gets 0.5.
    figure_->SetZ(canvas_->GetZ() + (8 - viewPos) * 0.1);
    figure_->SetAngle(0);
    figure_->Hide();
  }
  ImageRef autoPlay;
  GetImageRef(&autoPlay, "animation_AutoPlay", 0);
  badge_ = CreatePicture(&autoPlay);
  if (badge_ != nullptr) {
    badge_->MoveTo(canvas_->GetLeft() + 40.0, canvas_->GetY() + 3.0);
    badge_->SetZ(canvas_->GetZ() + 0.1);
    // Linked as a child so that the badge follows the plate when PlaceBoard moves and turns it.
    canvas_->AddChild(badge_, kPartLink);
  }
  // Register takes over the new object; cardCount_ is a plain pointer to it and must not be
  // deleted here.
  cardCount_ = static_cast<engine::NumberText*>(Register(std::make_unique<engine::NumberText>()));
  if (cardCount_ != nullptr) {
    cardCount_->CreateDigits("digit_restcard", 2);
    cardCount_->AddGlyphs("张", "word_zhang");
    cardCount_->SetSuffix("张");
    cardCount_->SetZ(canvas_->GetZ() + 0.1);
    cardCount_->Hide();
  }
  canvas_->MakeTopLayer();
  canvas_->SetZ(1000.0);
  canvas_->SetTextColor(0xFFFFFF, 1.0);
  SetBody(canvas_, engine::kLinkFollowAll);
  char name[32];
  std::snprintf(name, sizeof name, "玩家姓名板%d", viewPos);
  SetName(name);
  Hide();
}

// Redraws the background and avatar and leaves the name's colour and font set, so the caller can
// write the name straight away. The canvas must exist; DrawNamePlate checks that before calling.
void CPlayerBoard::DrawPlateBase(int frame) {
  canvas_->Clear();
  plateFrame_ = frame;
  ImageRef plate;
  GetImageRef(&plate, "PlayerBoardSmall", frame);
  const int w = canvas_->GetCanvasWidth();
  const int h = canvas_->GetCanvasHeight();
  canvas_->DrawImage(&plate, 0, 0, w, h, 0, 1.0);
  std::string avatarName;
  GetAvatarImageName(avatarName, CharacterId(), 1);
  if (!avatarName.empty()) {
    ImageRef avatar;
    GetImageRef(&avatar, avatarName.c_str(), 0);
    canvas_->DrawImage(&avatar, 80, h - 33, -1, -1, 0, 1.0);
  }
  canvas_->SetTextColor(kNameColour, 1.0);
  canvas_->SetFont(14, 400, "宋体");
}

void CPlayerBoard::DrawNamePlate() {
  if (chair_ < 0 || canvas_ == nullptr) return;
  // The turn wins over the mouse: frame 1 on the seat's turn, else 2 while hovered, else 0.
  DrawPlateBase(turn_ != 0 ? 1 : (hover_ != 0 ? 2 : 0));
  GameApp* app = GetApp();
  const std::string name = app != nullptr ? TruncateName(app->ChairRecord(chair_).Name()) : "";
  const int w = canvas_->GetCanvasWidth();
  const int h = canvas_->GetCanvasHeight();
  if (app != nullptr && app->IsMatch()) {
    // In a match the name moves up to y = 11 to leave the lower part for the score; otherwise it
    // sits in the middle of the plate.
    canvas_->DrawTextCentred(w / 2, 11, name.c_str());
    ImageRef score;
    GetImageRef(&score, "Player_MatchScore", turn_ != 0 ? 1 : 0);
    canvas_->DrawImage(&score, (w - score.width) / 2, h - 3 - score.height, -1, -1, 0, 1.0);
    char text[32];
    std::snprintf(text, sizeof text, "积分:%d", app->StartupPlayer(chair_).MatchScore());
    canvas_->SetTextColor(kMatchScoreColour, 1.0);
    canvas_->SetFont(12, 400, "宋体");
    // The text is centred on the score picture, which ends 3 pixels above the bottom. With h = 60
    // and a picture 20 high, the picture covers 37 to 57 and the text is centred at 47.
    canvas_->DrawTextCentred(w / 2, h - score.height / 2 - 3, text);
  } else {
    canvas_->DrawTextCentred(w / 2, h / 2, name.c_str());
  }
  canvas_->Refresh();
}

// Sizes are in bytes. A name of 9 bytes stays whole; one of 10 or more keeps at most 8 and gains
// two dots, so the result never exceeds 10 bytes.
std::string CPlayerBoard::TruncateName(const std::string& name) const {
  if (name.size() < 10) return name;
  // Never end inside a two-byte character: then one byte fewer is kept.
  return name.substr(0, nbx::hall::GbkPrefixLength(name, 8)) + "..";
}

// Puts back the badge's resting state: the chair's match value picks the picture frame, and a
// negative value or an empty seat hides the badge.
void CPlayerBoard::RestoreBadge() {
  if (badge_ == nullptr) return;
  GameApp* app = GetApp();
  const int v = app != nullptr && chair_ >= 0 ? app->GetMatchChairValue(chair_) : -1;
  if (v >= 0) {
    ImageRef rank;
    GetImageRef(&rank, "bit_Duan", v);
    badge_->SetImage(&rank, true);
    badge_->Show();
  } else {
    badge_->Hide();
  }
  badge_->Refresh();
}

void CPlayerBoard::SubscribePlate() {
  if (canvas_ == nullptr) return;
  GameApp* app = GetApp();
  // The cast through uint32_t keeps a negative id from being sign-extended when uintptr_t is 64
  // bits wide.
  const uintptr_t userId =
      app != nullptr ? static_cast<uintptr_t>(static_cast<uint32_t>(app->ChairRecord(chair_).UserId())) : 0;
  const CGameFrame* frame = FindGameFrame();
  const uint32_t frameId = frame != nullptr ? frame->GetId() : 0;
  // Old subscriptions go first, because SetChair can run again for another player: the mouse-down
  // events carry the user id fixed at subscription time and would otherwise still name the
  // previous one.
  for (uint32_t code : {engine::kInputEnter, engine::kInputLeave, engine::kInputLDown,
                        engine::kInputRDown}) {
    canvas_->Unsubscribe(code);
  }
  // Enter and leave come back to this board's HandleEvent, while the button events go directly to
  // the game frame.
  canvas_->SubscribeEvent(engine::kInputEnter, GetId(), kCmdBoardEnter, 0, 0);
  canvas_->SubscribeEvent(engine::kInputLeave, GetId(), kCmdBoardLeave, 0, 0);
  canvas_->SubscribeEvent(engine::kInputLDown, frameId, kCmdBoardShowDetail, userId, 0);
  canvas_->SubscribeEvent(engine::kInputRDown, frameId, kCmdBoardHideDetail, userId, 0);
}

// A chair of -1 is ignored here; use ClearSeat to empty the seat. chair_ is stored before anything
// else because the drawing, badge and subscription steps read it.
void CPlayerBoard::SetChair(int chair) {
  if (chair == -1) return;
  chair_ = chair;
  DrawNamePlate();
  RestoreBadge();
  GameApp* app = GetApp();
  if (app != nullptr && app->IsMatch()) {
    std::srand(Now());
    OnMatchScore(app->StartupPlayer(chair).MatchScore(), app->Head().I32(132));
  }
  SubscribePlate();
  Show();
  Refresh();
  RefreshFigure();
}

void CPlayerBoard::ClearSeat() {
  if (canvas_ != nullptr) canvas_->Unsubscribe(engine::kInputEnter);
  HideReady();
  HideMark();
  if (cardCount_ != nullptr) cardCount_->Hide();
  // The chair is cleared before SetAutoPlay (false), which ends in RestoreBadge: with a negative
  // chair that hides the badge instead of showing the departed player's rank.
  chair_ = -1;
  turn_ = 0;
  SetAutoPlay(false);
  Hide();
  Refresh();
  HideFigure();
}

void CPlayerBoard::ResetForHand() {
  turn_ = 0;
  if (cardCount_ != nullptr) cardCount_->Hide();
  DrawNamePlate();
}

// MoveTo is given centre points. The side plates are turned by a quarter, so their height becomes
// their width on screen: with a root 1000 wide at left 0 and a plate 40 high, the right-hand seat
// is centred at x = 980.
void CPlayerBoard::PlaceBoard() {
  int32_t l = 0, t = 0, W = 0, H = 0;
  Root(&l, &t, &W, &H);
  int w = 0, h = 0;
  PlateSize(&w, &h);
  const int chairs = ChairCount();
  if (viewPos_ == 0) {
    MoveTo(l + W / 2, t + H - h / 2);
  } else if (viewPos_ == 1) {
    MoveTo(l + h / 2 - 1, t + H / 2);
    SetAngle(270);
  } else if ((viewPos_ == 2 && chairs == 3) || (viewPos_ == 3 && chairs == 4)) {
    MoveTo(l + W - h / 2, t + H / 2);
    SetAngle(90);
  } else if (viewPos_ == 2 && chairs == 4) {
    MoveTo(l + W / 2, t + h / 2);
  }
  Refresh();
  // The figure is placed before the mark, because PlaceMark takes its position from a visible
  // figure.
  PlaceFigure();
  PlaceMark();
}

// Does nothing until ShowMark has made the picture, or at a table without 3 or 4 chairs. Beside a
// visible figure the mark stands edge to edge with it, half its own width away, except at the own
// seat, where the offset is a fixed 125; without a figure it uses fixed places.
void CPlayerBoard::PlaceMark() {
  if (mark_ == nullptr) return;
  const int chairs = ChairCount();
  if (chairs != 3 && chairs != 4) return;
  int32_t l = 0, t = 0, W = 0, H = 0;
  Root(&l, &t, &W, &H);
  const bool f = IsFigureShown();
  const double mw = mark_->GetWidth();
  const engine::TextEntity* fig = GetFigureCanvas();
  double x = 0;
  double y = 0;
  const bool rightSeat = (viewPos_ == 2 && chairs == 3) || (viewPos_ == 3 && chairs == 4);
  if (viewPos_ == 0) {
    x = f ? l + W / 2 + 125 : l + W / 2;
    y = f ? fig->GetY() : t + 3 * H / 4;
  } else if (viewPos_ == 1) {
    x = f ? fig->GetRight() + mw / 2 : l + 135;
    y = f ? fig->GetY() : t + H / 2;
  } else if (rightSeat) {
    x = f ? fig->GetLeft() - mw / 2 : l + W - 135;
    y = f ? fig->GetY() : t + H / 2;
  } else if (viewPos_ == 2 && chairs == 4) {
    x = f ? fig->GetRight() + mw / 2 : l + W / 2;
    y = f ? fig->GetY() : t + 135;
  } else {
    return;
  }
  mark_->MoveTo(x, y);
  mark_->Refresh();
}

void CPlayerBoard::SetTurn(bool on) {
  turn_ = on ? 1 : 0;
  DrawNamePlate();
}

void CPlayerBoard::ShowReady() {
  ShowMark("animation_Ready");
}

// The ready sign and other marks share one picture, so this hides whichever mark is showing.
void CPlayerBoard::HideReady() {
  HideMark();
}

// The picture is created on first use and afterwards only changes its image. It is placed again
// after each change, since the side positions depend on its width.
void CPlayerBoard::ShowMark(const char* imageName) {
  ImageRef ref;
  GetImageRef(&ref, imageName, 0);
  if (mark_ == nullptr) {
    mark_ = CreatePicture(&ref);
    if (mark_ == nullptr) return;
    mark_->MakeTopLayer();
    mark_->SetZ(10000.0);
  } else {
    mark_->SetImage(&ref, true);
  }
  PlaceMark();
  mark_->Show();
  mark_->Refresh();
}

void CPlayerBoard::HideMark() {
  if (mark_ == nullptr) return;
  mark_->Hide();
  mark_->Refresh();
}

// Works relative to the root and adds the root's corner at the end. For the own seat, kind shifts
// the point left of the middle: with W = 1000, kind 1 gives 420, kind 0 gives 340 and others 300,
// while a looker-on gets 500. A seat that fits no case yields the root's top-left corner.
CardPoint CPlayerBoard::GetAnchorPoint(int kind) {
  int32_t l = 0, t = 0, W = 0, H = 0;
  Root(&l, &t, &W, &H);
  const int chairs = ChairCount();
  int32_t x = 0;
  int32_t y = 0;
  if (viewPos_ == 0) {
    GameApp* app = GetApp();
    if (app != nullptr && app->IsLookOn()) {
      x = W / 2;
    } else {
      x = W / 2 - (kind == 1 ? 80 : kind == 0 ? 160 : 200);
    }
    y = H - GetInt(kIntOwnCardHeight) - GetInt(kIntPlateHeight) - 48;
  } else if (viewPos_ == 1 && (chairs == 3 || chairs == 4)) {
    x = 180;
    y = H / 2;
  } else if ((viewPos_ == 2 && chairs == 3) || (viewPos_ == 3 && chairs == 4)) {
    x = W - 180;
    y = H / 2;
  } else if (viewPos_ == 2 && chairs == 4) {
    x = W / 2;
    y = 180;
  }
  return {x + l, y + t};
}

// Both values are ignored here, because DrawNamePlate reads the score from the player's record
// itself.
void CPlayerBoard::OnMatchScore(int /*score*/, int /*value*/) {
  DrawNamePlate();
}

// Automatic play, offline and the rank share one badge, so the latest call decides what it shows.
void CPlayerBoard::PulseBadge(bool on, const char* imageName, uint32_t count) {
  if (badge_ == nullptr) return;
  // A running pulse is cancelled first, so that two never work on the opacity together.
  CancelActionsOf(badge_->GetId());
  if (on) {
    ImageRef ref;
    GetImageRef(&ref, imageName, 0);
    badge_->SetImage(&ref, true);
    badge_->Show();
    PulseOpacity(badge_, 0.1, count, 200, 1.0, 0.3, nullptr);
  } else {
    // The cancelled pulse may have stopped while the badge was half faded, so full opacity is
    // restored before the resting picture returns.
    badge_->SetOpacity(1.0);
    RestoreBadge();
  }
}

void CPlayerBoard::SetAutoPlay(bool on) {
  // A PulseCount of 0 means no limit here and is replaced by the endless count.
  PulseBadge(on, "animation_AutoPlay", PulseCount() != 0 ? PulseCount() : kEndless);
}

void CPlayerBoard::SetOffline(bool on) {
  offline_ = on ? 1 : 0;
  PulseBadge(on, "animation_Offline", PulseCount() != 0 ? PulseCount() : kEndless);
}

void CPlayerBoard::HideBadge() {
  if (badge_ == nullptr) return;
  badge_->Hide();
  badge_->Refresh();
}

// A positive number changes the digits without a call to Show; MoveCardCount makes that call. Zero
// or less hides the counter.
void CPlayerBoard::SetCardCount(int n) {
  if (cardCount_ == nullptr) return;
  if (n > 0) {
    cardCount_->SetNumber(n);
  } else {
    cardCount_->Hide();
  }
  cardCount_->Refresh();
}

void CPlayerBoard::MoveCardCount(int x, int y) {
  if (cardCount_ == nullptr) return;
  cardCount_->MoveTo(x, y);
  cardCount_->Show();
  cardCount_->Refresh();
}

void CPlayerBoard::HideFigure() {
  engine::TextEntity* fig = GetFigureCanvas();
  if (fig == nullptr) return;
  fig->Hide();
  fig->Refresh();
}

bool CPlayerBoard::IsFigureShown() const {
  const engine::TextEntity* fig = GetFigureCanvas();
  return fig != nullptr && fig->IsVisible();
}

void CPlayerBoard::UpdateBoard(bool plate, bool figure) {
  if (plate) DrawNamePlate();
  if (figure) DrawFigure();
}

// Ids 0 and 1 have no standing figure, so the canvas is cleared and hidden. A negative id leaves
// the canvas as it was; ClearSeat does the hiding for an empty seat.
void CPlayerBoard::DrawFigure() {
  const int c = CharacterId();
  if (c == 0 || c == 1) {
    if (figure_ != nullptr) figure_->Clear();
    HideFigure();
    return;
  }
  if (figure_ == nullptr || c < 0) return;
  figure_->Clear();
  std::string name;
  GetAvatarImageName(name, c, 3);
  if (!name.empty()) {
    ImageRef ref;
    GetImageRef(&ref, name.c_str(), 0);
    // Only the top-left 135 x 270 of a larger picture.
    if (ref.width > kFigureW) ref.width = kFigureW;
    if (ref.height > kFigureH) ref.height = kFigureH;
    figure_->DrawImage(&ref, 0, 0, -1, -1, 0, 1.0);
  }
  const int chairs = ChairCount();
  if ((viewPos_ == 2 && chairs == 3) || (viewPos_ == 3 && chairs == 4)) {
    // The right-hand seat's figure faces the table: columns x and 134 - x swap.
    uint8_t* px = figure_->GetPixels();
    const int w = figure_->GetCanvasWidth();
    const int h = figure_->GetCanvasHeight();
    if (px != nullptr && w == kFigureW) {
      for (int y = 0; y < h; ++y) {
        uint8_t* row = px + static_cast<size_t>(y) * w * 4;
        // Stops at half the width, since going on would swap the pixels back. With 135 columns, x
        // runs from 0 to 66 and pairs with 134 down to 68; the middle column 67 stays. Each pixel
        // is 4 bytes.
        for (int x = 0; x < w / 2; ++x) {
          uint8_t tmp[4];
          std::memcpy(tmp, row + x * 4, 4);
          std::memcpy(row + x * 4, row + (w - 1 - x) * 4, 4);
          std::memcpy(row + (w - 1 - x) * 4, tmp, 4);
        }
      }
    }
  }
  figure_->Show();
  figure_->Refresh();
}

// The figure stands against the plate's inner edge, towards the table. At the side seats the
// plate's height h is the distance from the screen edge, because the plate is turned there.
void CPlayerBoard::PlaceFigure() {
  if (figure_ == nullptr) return;
  int32_t l = 0, t = 0, W = 0, H = 0;
  Root(&l, &t, &W, &H);
  int w = 0, h = 0;
  PlateSize(&w, &h);
  const int fw = static_cast<int>(figure_->GetWidth());
  const int fh = static_cast<int>(figure_->GetHeight());
  const int chairs = ChairCount();
  if (viewPos_ == 0) {
    figure_->MoveTo(l + W / 2, t + H - h - fh / 2);
  } else if (viewPos_ == 1 && (chairs == 3 || chairs == 4)) {
    figure_->MoveTo(l + h + fw / 2, t + H / 2);
  } else if ((viewPos_ == 2 && chairs == 3) || (viewPos_ == 3 && chairs == 4)) {
    figure_->MoveTo(l + W - h - fw / 2, t + H / 2);
  } else if (viewPos_ == 2 && chairs == 4) {
    figure_->MoveTo(l + W / 2, t + h + fh / 2);
  }
  figure_->Refresh();
}

// Hover is recorded even for an empty seat, where the redraw returns at once. The event still goes
// on to the base class, whose result is returned.
int CPlayerBoard::HandleEvent(const EngineEvent* ev) {
  if (ev != nullptr && (ev->code == kCmdBoardEnter || ev->code == kCmdBoardLeave)) {
    hover_ = ev->code == kCmdBoardEnter ? 1 : 0;
    DrawNamePlate();
  }
  return ControlBase::HandleEvent(ev);
}

// Gives whole pixels with the fraction cut off, or 0 when there is no counter, so a caller can lay
// out cards without testing for one.
int CPlayerBoard::GetCardCountWidth() const {
  return cardCount_ != nullptr ? static_cast<int>(cardCount_->GetWidth()) : 0;
}

int CPlayerBoard::GetCardCountHeight() const {
  return cardCount_ != nullptr ? static_cast<int>(cardCount_->GetHeight()) : 0;
}
