/*
 * Builds, places and animates the board of one seat: name plate, score, bomb count, landlord
 * figure, role face and play effects. CreateBoard must run first, since it makes the canvas and
 * the fixed parts; the effect and role-face pictures are made on first use and then given new
 * images. View position 0 is the bottom seat, 1 the left and 2 the right, and placement is worked
 * out from the root rectangle. PlaceBoard puts the parts back after a change of layout. Since a
 * part may not exist, methods test its pointer before using it.
 */
#include "game/landlord/landlord_player_board.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/game_app.h"
#include "game/landlord/landlord_game_info.h"
#include "panels/game_frame.h"

using engine::EngineEvent;
using engine::ImageRef;

namespace {

constexpr uint32_t kCanvasKey = 0xFF00FF;
constexpr uint32_t kNameColour = 0x00FAE5;
constexpr int kBombW = 80;
constexpr int kBombH = 30;
// The engine's frame player: mode 0 plays forward; a count of 0 plays on without end.
constexpr uint32_t kFramesForward = 0;
constexpr int32_t kFramesEndless = 0;

}  // namespace

// How far the side seats sit above the middle of the table: a third of the room between plate and
// table edge. The plate's width is used because side plates are turned upright. With H 800 and w
// 200 it is (400 - 100) / 3 = 100.
int CLandlordPlayerBoard::Lift() {
  int32_t l = 0, t = 0, W = 0, H = 0;
  Root(&l, &t, &W, &H);
  int w = 0, h = 0;
  PlateSize(&w, &h);
  return (H / 2 - w / 2) / 3;
}

// A table of exactly 1400 is not wide.
bool CLandlordPlayerBoard::IsWideTable() const {
  return GetRootRect().Width() > 1400;
}

// Takes the event that ShowScoreChange attaches to the end of its count, so the board is reported
// as changed again once the final number stands. Other events go to the base class.
int CLandlordPlayerBoard::HandleEvent(const EngineEvent* ev) {
  if (ev != nullptr && ev->code == kCmdBoardScoreDone) {
    OnBoardChanged();
    return 1;
  }
  return CPlayerBoard::HandleEvent(ev);
}

void CLandlordPlayerBoard::CreateBoard(int viewPos) {
  viewPos_ = viewPos;
  int w = 0, h = 0;
  PlateSize(&w, &h);
  // Held to at least 1 by 1, so a plate without a size still yields a canvas to hang the parts on.
  canvas_ = CreateText(w > 0 ? w : 1, h > 0 ? h : 1, kCanvasKey);
  // Everything below is placed by the canvas or linked to it, so nothing else is made without it.
  if (canvas_ == nullptr) return;
  const double z = canvas_->GetZ() + 0.1;
  bomb_ = CreateText(kBombW, kBombH, kCanvasKey);
  if (bomb_ != nullptr) {
    bomb_->SetZ(z);
    bomb_->MoveTo(canvas_->GetLeft() + (canvas_->GetWidth() + kBombW) / 2 + 70.0, GetY());
    bomb_->Hide();
    canvas_->AddChild(bomb_, kPartLink);
  }
  // Not linked to the canvas, unlike the bomb count: PlaceBoard moves the figure on its own, and
  // it stays upright when a side board is turned.
  landlordFigure_ = CreateText(kFigureW, kFigureH, kCanvasKey);
  if (landlordFigure_ != nullptr) {
    landlordFigure_->SetZ(z);
    landlordFigure_->SetAngle(0);
    landlordFigure_->Hide();
  }
  // Ownership goes to Register with the unique_ptr; score_ is only a pointer to the registered
  // object and must not be deleted here.
  score_ = static_cast<engine::NumberText*>(Register(std::make_unique<engine::NumberText>()));
  if (score_ != nullptr) {
    GameApp* app = GetApp();
    const bool match = app != nullptr && app->IsMatch();
    // Match tables use their own digit and unit pictures. The choice is made once, here, so the
    // application must already know whether this is a match.
    score_->CreateDigits(match ? "ScoreDigitMatch" : "ScoreDigit", 2);
    score_->AddGlyphs("分", match ? "ScoreUniteMatch" : "ScoreUnite");
    score_->SetSuffix("分");
    score_->SetZ(z);
    score_->Hide();
    canvas_->AddChild(score_, kPartLink);
  }
  cardCount_ = static_cast<engine::NumberText*>(Register(std::make_unique<engine::NumberText>()));
  if (cardCount_ != nullptr) {
    cardCount_->CreateDigits("放大版_数字_牌数", 2);
    cardCount_->AddGlyphs("张", "放大版_word_zhang");
    cardCount_->SetSuffix("张");
    cardCount_->SetZ(z);
    cardCount_->Hide();
  }
  ImageRef autoPlay;
  GetImageRef(&autoPlay, "animation_AutoPlay", 0);
  badge_ = CreatePicture(&autoPlay);
  if (badge_ != nullptr) {
    badge_->MoveTo(canvas_->GetLeft() + 40.0, canvas_->GetY() + 3.0);
    badge_->SetZ(z);
    canvas_->AddChild(badge_, kPartLink);
  }
  canvas_->MakeTopLayer();
  canvas_->SetZ(1000.0);
  canvas_->SetTextColor(0xFFFFFF, 1.0);
  SetBody(canvas_, engine::kLinkFollowAll);
  char name[32];
  // The view position makes the name different for each seat, as in 玩家姓名板1.
  std::snprintf(name, sizeof name, "玩家姓名板%d", viewPos);
  SetName(name);
  Hide();
}

// The count is stopped before the number is set; a count still running would go on changing the
// fresh zero.
void CLandlordPlayerBoard::ResetScore() {
  if (score_ == nullptr) return;
  score_->StopCounting();
  score_->SetNumber(0);
  score_->Hide();
  score_->Refresh();
}

// A chair of -1 is ignored, so it does not empty the seat; ClearSeat does that. The score is
// zeroed so that the next player does not start from the last one's number.
void CLandlordPlayerBoard::SetChair(int chair) {
  if (chair == -1) return;
  CPlayerBoard::SetChair(chair);
  ResetScore();
  if (bomb_ != nullptr) {
    bomb_->Hide();
    bomb_->Refresh();
  }
}

// Only hides the score. Its number stays until SetChair or ResetForHand sets it to zero.
void CLandlordPlayerBoard::ClearSeat() {
  CPlayerBoard::ClearSeat();
  if (score_ != nullptr) score_->Hide();
  if (bomb_ != nullptr) bomb_->Hide();
}

// Clears what the last hand left on the board but keeps the seat and its player. The landlord
// figure is not touched here; HideFigure takes it away.
void CLandlordPlayerBoard::ResetForHand() {
  turn_ = 0;
  ResetScore();
  if (cardCount_ != nullptr) cardCount_->Hide();
  DrawNamePlate();
  HideReady();
  ShowBombCount(0);
  HideRoleFace();
  HideEffect();
}

void CLandlordPlayerBoard::DrawNamePlate() {
  if (chair_ < 0 || canvas_ == nullptr) return;
  // The base is drawn first, as the name goes on top of it; state 2 is the plate under the mouse.
  DrawPlateBase(hover_ != 0 ? 2 : 0);
  GameApp* app = GetApp();
  // Without an application the name is empty, but the plate is still drawn.
  const std::string name = app != nullptr ? TruncateName(app->ChairRecord(chair_).Name()) : "";
  canvas_->SetTextColor(kNameColour, 1.0);
  canvas_->SetFont(14, 400, "宋体");
  canvas_->DrawTextCentred(canvas_->GetCanvasWidth() / 2, canvas_->GetCanvasHeight() / 2,
                           name.c_str());
  canvas_->Refresh();
}

// MoveTo takes centres, so half sizes keep the plates at the table's edge: with H 800 and h 40 the
// own plate is centred at 780 and ends at 800. Side plates are turned, so their height is what
// counts across the table.
void CLandlordPlayerBoard::PlaceBoard() {
  int32_t l = 0, t = 0, W = 0, H = 0;
  Root(&l, &t, &W, &H);
  int w = 0, h = 0;
  PlateSize(&w, &h);
  const int q = Lift();
  engine::TextEntity* fig = landlordFigure_;
  const int fw = fig != nullptr ? static_cast<int>(fig->GetWidth()) : 0;
  const int fh = fig != nullptr ? static_cast<int>(fig->GetHeight()) : 0;
  if (viewPos_ == 0) {
    MoveTo(l + W / 2, t + H - h / 2);
    if (fig != nullptr) fig->MoveTo(l + W / 2, t + H - h - fh / 2);
  } else if (viewPos_ == 1) {
    MoveTo(l + h / 2 - 1, t + H / 2 - q);
    SetAngle(270);
    // Puts the figure's edge against the plate's inner edge. With h 40 and fw 100 the plate ends
    // at l + 39 and the figure is centred at l + 89.
    if (fig != nullptr) fig->MoveTo(l + h / 2 + (h / 2 - 1) + fw / 2, t + H / 2 - q);
  } else if (viewPos_ == 2) {
    MoveTo(l + W - h / 2, t + H / 2 - q);
    SetAngle(90);
    if (fig != nullptr) fig->MoveTo(l + W - 2 * (h / 2) - fw / 2, t + H / 2 - q);
  }
  if (fig != nullptr) fig->Refresh();
  Refresh();
  PlaceMark();
  PlaceRoleFace();
  // Zeros mean the seat's default point, so an effect shown elsewhere also moves there.
  PlaceEffect(0, 0);
  if (chair_ >= 0) OnBoardChanged();
}

void CLandlordPlayerBoard::PlaceMark() {
  if (mark_ == nullptr) return;
  int32_t l = 0, t = 0, W = 0, H = 0;
  Root(&l, &t, &W, &H);
  int w = 0, h = 0;
  PlateSize(&w, &h);
  const int q = Lift();
  const int d = IsWideTable() ? 220 : 200;
  if (viewPos_ == 0) {
    // With the figure standing above the own plate, the mark moves 127 to the right and up to
    // clear it. Showing or hiding the figure does not move the mark by itself; PlaceMark has to be
    // called again.
    if (IsFigureShown()) {
      mark_->MoveTo(l + W / 2 + 127, t + H - h - 135);
    } else {
      mark_->MoveTo(l + W / 2, t + H - 200);
    }
  } else if (viewPos_ == 1) {
    mark_->MoveTo(l + d, t + H / 2 - q);
  } else if (viewPos_ == 2) {
    mark_->MoveTo(l + W - d, t + H / 2 - q);
  } else {
    return;
  }
  mark_->Refresh();
}

void CLandlordPlayerBoard::ShowReady() {
  ShowMark(IsWideTable() ? "放大版_animation_Ready" : "animation_Ready");
}

// For the side seats the kind makes no difference: every anchor is 180 in from the table's edge,
// level with the plate. The own seat uses the base class.
CardPoint CLandlordPlayerBoard::GetAnchorPoint(int kind) {
  if (viewPos_ != 1 && viewPos_ != 2) return CPlayerBoard::GetAnchorPoint(kind);
  int32_t l = 0, t = 0, W = 0, H = 0;
  Root(&l, &t, &W, &H);
  const int q = Lift();
  const int32_t x = viewPos_ == 1 ? 180 : W - 180;
  return {x + l, H / 2 - q + t};
}

// Adds to the number already shown, so several changes in a hand build up until ResetScore. A
// change of 0 does not even show the score.
void CLandlordPlayerBoard::ShowScoreChange(int delta) {
  if (delta == 0 || score_ == nullptr) return;
  score_->Show();
  score_->Refresh();
  score_->StopCounting();
  // Read after the count is stopped, so the target builds on the number standing at that moment.
  const int target = score_->GetNumber() + delta;
  // About a fifth of the change, so a count takes some five steps: 100 gives 21. Changes from -5
  // to -9 give -1 + 1 = 0, and a step of 0 would never reach the target, hence the 1.
  int step = std::abs(delta / 5 + 1);
  if (step == 0) step = 1;
  const EngineEvent done{GetId(), kCmdBoardScoreDone, 0, 0};
  score_->CountTo(target, step, kScoreStepMs, &done);
  OnBoardChanged();
}

// Characters 0, 1 and below get no figure: the method returns and leaves the present one as it is.
// The figure is drawn only while a game frame exists.
void CLandlordPlayerBoard::RefreshFigure() {
  const int c = CharacterId();
  if (c == 0 || c == 1 || c < 0) return;
  if (FindGameFrame() == nullptr || landlordFigure_ == nullptr) return;
  landlordFigure_->Clear();
  std::string name;
  GetAvatarImageName(name, c, 3);
  if (!name.empty()) {
    ImageRef ref;
    GetImageRef(&ref, name.c_str(), 0);
    // Keeps the drawn part within the figure's canvas when the picture is larger.
    if (ref.width > kFigureW) ref.width = kFigureW;
    if (ref.height > kFigureH) ref.height = kFigureH;
    landlordFigure_->DrawImage(&ref, 0, 0, -1, -1, 0, 1.0);
  }
  landlordFigure_->Show();
  landlordFigure_->Refresh();
}

void CLandlordPlayerBoard::HideFigure() {
  if (landlordFigure_ == nullptr) return;
  landlordFigure_->Hide();
  landlordFigure_->Refresh();
}

bool CLandlordPlayerBoard::IsFigureShown() const {
  return landlordFigure_ != nullptr && landlordFigure_->IsVisible();
}

// Redraws the icon and number from nothing each time, so no digit of an earlier count stays
// behind; 0 hides the part. Without the DigitPen object the icon appears with no number.
void CLandlordPlayerBoard::ShowBombCount(int count) {
  if (bomb_ == nullptr) return;
  if (count == 0) {
    bomb_->Hide();
    bomb_->Refresh();
    return;
  }
  bomb_->Clear();
  ImageRef icon;
  GetImageRef(&icon, "炸弹图标", 0);
  bomb_->DrawImage(&icon, 0, 0, 50, 30, 0, 1.0);
  if (auto* pen = dynamic_cast<engine::ImageText*>(FindObjectByName("DigitPen"))) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    pen->DrawGlyphs(bomb_, 45.0, 7.0, text, 1);
  }
  bomb_->Show();
  bomb_->Refresh();
}

CardPoint CLandlordPlayerBoard::GetEffectPoint() {
  int32_t l = 0, t = 0, W = 0, H = 0;
  Root(&l, &t, &W, &H);
  const int q = Lift();
  if (viewPos_ == 1) return {l + 200, t + H / 2 - q};
  if (viewPos_ == 2) return {l + W - 200, t + H / 2 - q};
  return {l + W / 2, t + H - 200};
}

// One picture serves all effects of the seat. False means it could not be made, and callers must
// then leave effect_ alone.
bool CLandlordPlayerBoard::PrepareEffect(const char* imageName, int frame) {
  ImageRef ref;
  GetImageRef(&ref, imageName, frame);
  if (effect_ == nullptr) {
    effect_ = CreatePicture(&ref);
    if (effect_ == nullptr) return false;
    effect_->MakeTopLayer();
    effect_->SetZ(kEffectZ);
  } else {
    // An earlier effect may still have its hide waiting; left in place, it would make the new
    // effect vanish too soon.
    CancelActionsOf(effect_->GetId());
    effect_->SetImage(&ref, true);
  }
  return true;
}

// x and y both 0 stand for the seat's default point, moved 50 further into the table: l + 250 for
// the left seat. An effect therefore cannot be put at exactly 0, 0.
void CLandlordPlayerBoard::PlaceEffect(int x, int y) {
  if (effect_ == nullptr) return;
  if (x == 0 && y == 0) {
    CardPoint p = GetEffectPoint();
    if (viewPos_ == 1) {
      p.x += 50;
    } else if (viewPos_ == 2) {
      p.x -= 50;
    } else {
      p.y -= 50;
    }
    effect_->MoveTo(p.x, p.y);
  } else {
    effect_->MoveTo(x, y);
  }
  effect_->Refresh();
}

void CLandlordPlayerBoard::PlayEffect(const char* imageName, int x, int y) {
  if (!PrepareEffect(imageName, 0)) return;
  PlaceEffect(x, y);
  effect_->Show();
  // The groups run one after the other, so the picture is hidden only when its frames have played
  // once.
  BeginGroup();
  PlayFrames(effect_, kFramesForward, 1, 0, 0, nullptr);
  NextGroup();
  SetVisibleLater(effect_, false, nullptr);
  EndGroup();
}

// Queues nothing, so the frame stays until HideEffect or the next effect.
void CLandlordPlayerBoard::ShowEffectFrame(const char* imageName, int frame, int x, int y) {
  if (!PrepareEffect(imageName, frame)) return;
  PlaceEffect(x, y);
  effect_->Show();
}

void CLandlordPlayerBoard::FlyEffect(const char* imageName, int x0, int y0, int x1, int y1) {
  if (!PrepareEffect(imageName, 0)) return;
  effect_->MoveTo(x0, y0);
  effect_->Show();
  // Widened to double before multiplying, so the squares cannot overflow an int.
  const double d = std::sqrt(static_cast<double>(x0 - x1) * (x0 - x1) +
                             static_cast<double>(y0 - y1) * (y0 - y1));
  // The flight time is fixed and the speed follows from it: with 30 steps a distance of 600 moves
  // 20 a step, one of 300 moves 10.
  const uint32_t steps = kFlightMs / GetMinActionTime();
  // Started outside the groups, so the frames run during the slide. Inside the first group their
  // endless run would keep the hide from ever coming.
  PlayFrames(effect_, kFramesForward, kFramesEndless, 0, 0, nullptr);
  BeginGroup();
  SlideTo(effect_, x1, y1, d / steps, 0, 0, nullptr);
  NextGroup();
  SetVisibleLater(effect_, false, nullptr);
  EndGroup();
}

void CLandlordPlayerBoard::HideEffect() {
  if (effect_ == nullptr) return;
  CancelActionsOf(effect_->GetId());
  effect_->Hide();
  effect_->Refresh();
}

// Side seats use a point 180 in from the edge. The own seat's point lies above its cards: with a
// card picture 96 high and an offset of 100, y is H - 48 - 96 - 100 = H - 244.
CardPoint CLandlordPlayerBoard::SideEffectPoint(int ownOffset) {
  int32_t l = 0, t = 0, W = 0, H = 0;
  Root(&l, &t, &W, &H);
  const int q = Lift();
  if (viewPos_ == 1) return {l + 180, t + H / 2 - q};
  if (viewPos_ == 2) return {l + W - 180, t + H / 2 - q};
  ImageRef card;
  GetImageRef(&card, "牌背面71x96", 0);
  const int ch = card.height;
  return {l + W / 2, t + H - ch / 2 - ch - ownOffset};
}

CardPoint CLandlordPlayerBoard::GetBombEffectPoint() {
  return SideEffectPoint(100);
}

CardPoint CLandlordPlayerBoard::GetRocketEffectPoint() {
  // The larger offset puts the rocket 120 above the bomb on the own seat; on the side seats both
  // share one point.
  return SideEffectPoint(220);
}

// The path is the same for every seat: from the right edge to the left at half height, ending
// where the plane's left side touches the table's edge. Either pointer may be null.
void CLandlordPlayerBoard::GetAirplanePath(CardPoint* from, CardPoint* to) {
  int32_t l = 0, t = 0, W = 0, H = 0;
  Root(&l, &t, &W, &H);
  ImageRef plane;
  GetImageRef(&plane, "feiji", 0);
  if (from != nullptr) *from = {l + W, t + H / 2};
  if (to != nullptr) *to = {l + plane.width / 2, t + H / 2};
}

// Sets the face beside the own plate's right end, or above the middle for the side seats. There w
// / 2 is a vertical distance, since the plates are turned.
void CLandlordPlayerBoard::PlaceRoleFace() {
  if (roleFace_ == nullptr) return;
  int32_t l = 0, t = 0, W = 0, H = 0;
  Root(&l, &t, &W, &H);
  int w = 0, h = 0;
  PlateSize(&w, &h);
  const int q = Lift();
  const bool wide = IsWideTable();
  const int s = wide ? 130 : 100;
  const int s2 = wide ? 60 : 80;
  if (viewPos_ == 0) {
    roleFace_->MoveTo(l + W / 2 + w / 2 + s, t + H - GetInt(kIntOwnCardHeight) / 2 - 40);
  } else if (viewPos_ == 1) {
    roleFace_->MoveTo(l + GetInt(kIntSideCardHeight) + h + 50, t + H / 2 - w / 2 - q + s2);
  } else if (viewPos_ == 2) {
    roleFace_->MoveTo(l + W - h - GetInt(kIntSideCardHeight) - 48, t + H / 2 - w / 2 - q + s2);
  }
  roleFace_->Refresh();
}

// The value has two meanings: with a result, nonzero is the laughing face and 0 the crying one;
// otherwise it is the frame of the still picture.
void CLandlordPlayerBoard::ShowRoleFace(bool result, int value) {
  GameApp* app = GetApp();
  const auto* info =
      app != nullptr ? dynamic_cast<const CLandlordGameInfo*>(app->GetGameInfo()) : nullptr;
  // The chair test keeps an empty seat, with a negative chair, from matching a negative landlord
  // chair. Without game info the farmer's face is used.
  const bool landlord = info != nullptr && chair_ >= 0 && info->GetBankerChair() == chair_;
  const char* name = nullptr;
  int frame = 0;
  if (result) {
    name = landlord ? (value != 0 ? "地主笑" : "地主哭") : (value != 0 ? "农民笑" : "农民哭");
  } else {
    name = landlord ? "地主" : "农民";
    frame = value;
  }
  ImageRef ref;
  GetImageRef(&ref, name, frame);
  if (roleFace_ == nullptr) {
    roleFace_ = CreatePicture(&ref);
    if (roleFace_ == nullptr) return;
    roleFace_->MakeTopLayer();
    roleFace_->SetZ(kEffectZ);
  } else {
    // Ends the endless animation of an earlier result before the picture changes.
    CancelActionsOf(roleFace_->GetId());
    roleFace_->SetImage(&ref, true);
  }
  PlaceRoleFace();
  roleFace_->Show();
  roleFace_->Refresh();
  // Result faces keep moving until the next ShowRoleFace cancels them; HideRoleFace only hides the
  // picture.
  if (result) PlayFrames(roleFace_, kFramesForward, kFramesEndless, 0, 0, nullptr);
}

void CLandlordPlayerBoard::HideRoleFace() {
  if (roleFace_ == nullptr) return;
  roleFace_->Hide();
  roleFace_->Refresh();
}
