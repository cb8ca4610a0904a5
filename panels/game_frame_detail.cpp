// CGameFrame's player detail popup: its room and match layouts on one canvas, where it opens,
// how it fades, and the commands of the player boards and of the popup itself.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/game_core.h"
#include "engine/core/window_helpers.h"
#include "engine/objects/button.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "framework/game_utils.h"
#include "net/hall_ids.h"
#include "panels/game_frame.h"
#include "platform/window.h"

using engine::EngineEvent;
using engine::Rect;

namespace {

constexpr const char* kDetailImage = "bit_playerdetail";
constexpr const char* kDetailCloseImage = "btn_redcrossEx";
constexpr const char* kDetailShopImage = "btn_buycharacter";
constexpr const char* kGradeImage = "bit_Duan";
constexpr const char* kSmallBoardImage = "PlayerBoardSmall";
constexpr const char* kUserListName = "UserListBar";
constexpr const char* kFace = "宋体";
constexpr const char* kHoverSound = "SndTouchButton";
constexpr const char* kPressSound = "SndHitButton";
constexpr double kDetailZ = 70000.0;
constexpr double kDetailButtonZ = 0.1;
constexpr double kFadeStep = 0.2;
constexpr uint32_t kHideCode = 19840376;
constexpr uint32_t kInputEnter = 19840325;
constexpr uint32_t kInputLeave = 19840326;
constexpr uint32_t kInputRightUp = 19840334;

constexpr uint32_t kCmdDetailShow = 80000047;
constexpr uint32_t kCmdDetailHideForBoard = 80000048;
constexpr uint32_t kCmdDetailEnter = 80000049;
constexpr uint32_t kCmdDetailLeave = 80000050;
constexpr uint32_t kCmdDetailClose = 80000051;

constexpr uint32_t kNameColour = 0x38D8E6;
constexpr uint32_t kTextColour = 0xCDECD1;
constexpr uint32_t kRoomHeadColour = 0x5BE8D6;
constexpr int kFigureKind = 3;
constexpr int kFigureX = 10, kFigureY = 10, kFigureW = 135, kFigureH = 270;
constexpr int kCloseInset = 10, kCloseTop = 19;
constexpr int kShopY = 290, kShopMatchX = 75;

void PutI32(uint8_t* p, int32_t v) {
  std::memcpy(p, &v, 4);
}
int32_t GetI32(const uint8_t* p) {
  int32_t v = 0;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

std::string PlayerWinRate(int32_t wins, int32_t losses, int32_t draws) {
  const double total = static_cast<double>(wins) + losses + draws;
  if (total == 0) return "100%";
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f%%", wins * 100.0 / total);
  return text;
}

std::string PlayerDisconnectRate(int32_t disconnects, int32_t total) {
  if (total == 0) return "0.00%";
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f%%", disconnects * 100.0 / total);
  return text;
}

MatchPlayerDetail MatchPlayerDetailFrom(const nbx::hall::StartupPlayerRecord& s) {
  MatchPlayerDetail d;
  uint8_t* out = d.data();
  const uint8_t* in = s.data();
  std::memcpy(out, in, 16);
  std::memcpy(out + 16, in + 16, 4);
  std::memcpy(out + 20, in + 20, 32);
  std::memcpy(out + 52, in + 52, 16);
  std::memcpy(out + 68, in + 96, 4);
  std::memcpy(out + 72, in + 100, 4);
  std::memcpy(out + 76, in + 264, 4);
  std::memcpy(out + 80, in + 108, 20);
  PutI32(out + 100, 0);
  std::memcpy(out + 104, in + 184, 32);
  return d;
}

int32_t MatchPlayerDetail::UserId() const {
  return GetI32(bytes.data());
}
int32_t MatchPlayerDetail::CharacterId() const {
  return GetI32(bytes.data() + 16);
}
std::string MatchPlayerDetail::Name() const {
  const char* p = reinterpret_cast<const char*>(bytes.data() + 20);
  return std::string(p, strnlen(p, 32));
}
int32_t MatchPlayerDetail::Word(size_t offset) const {
  return offset + 4 <= bytes.size() ? GetI32(bytes.data() + offset) : 0;
}

// ---- The popup ----

engine::TextEntity* CGameFrame::EnsurePlayerDetail(bool matchLayout) {
  auto* popup = playerDetail_;
  if (popup) return popup;
  engine::ImageRef ref;
  GetImageRef(&ref, kDetailImage, 0);
  popup = CreateText(std::max(ref.width, 1), std::max(ref.height, 1), kFrameCanvasKey);
  if (!popup) return nullptr;
  playerDetail_ = popup;
  popup->MakeTopLayer();
  popup->SetZ(kDetailZ);
  popup->EnableDrag(true);
  if (matchLayout) {
    popup->SubscribeEvent(kInputEnter, GetId(), kCmdDetailEnter, 0, 0);
    popup->SubscribeEvent(kInputLeave, GetId(), kCmdDetailLeave, 0, 0);
  }
  popup->SubscribeEvent(kInputRightUp, GetId(), kCmdDetailClose, 0, 0);
  auto makeButton = [&](const char* image, uint32_t code, double x, double y) {
    auto* b = static_cast<engine::Button*>(Register(std::make_unique<engine::Button>()));
    if (!b) return;
    engine::ImageRef img;
    GetImageRef(&img, image, 0);
    EngineEvent click;
    engine::MakeEvent(&click, GetId(), code, 0, 0);
    b->Create(&img, &click, 0, engine::STYLE_PIXEL_HIT);
    b->SetSound(1, kHoverSound);
    b->SetSound(2, kPressSound);
    b->SetZ(popup->GetZ() + kDetailButtonZ);
    b->MoveTo(x < 0 ? popup->GetRight() - b->GetWidth() / 2 - kCloseInset : x, y);
    popup->AddChild(b, engine::kLinkFollowAll);
  };
  makeButton(kDetailCloseImage, kCmdDetailClose, -1, popup->GetTop() + kCloseTop);
  makeButton(kDetailShopImage, kCmdFrameClothesShop,
             matchLayout ? popup->GetLeft() + kShopMatchX : popup->GetX(),
             popup->GetTop() + kShopY);
  return popup;
}

namespace {

void Put(engine::TextEntity* c, int x, int y, uint32_t colour, const std::string& text) {
  c->SetTextColor(colour, 1.0);
  c->DrawText(x, y, text.c_str());
}

void DrawFigure(CGameFrame* frame, engine::TextEntity* c, int32_t characterId) {
  std::string name;
  frame->GetAvatarImageNameImpl(name, characterId, kFigureKind);
  if (name.empty()) return;
  engine::ImageRef ref;
  frame->GetImageRef(&ref, name.c_str(), 0);
  c->DrawImage(&ref, kFigureX, kFigureY, kFigureW, kFigureH, 0, 1.0);
}

void DrawBack(CGameFrame* frame, engine::TextEntity* c) {
  c->Clear();
  engine::ImageRef ref;
  frame->GetImageRef(&ref, kDetailImage, 0);
  c->DrawImage(&ref, 0, 0, -1, -1, 0, 1.0);
}

void DrawName(engine::TextEntity* c, int cx, int cy, const std::string& name) {
  c->SetFont(14, 700, kFace);
  c->SetTextColor(kNameColour, 1.0);
  c->DrawTextCentred(cx, cy, name.c_str());
  c->SetFont(12, 400, kFace);
}

std::string Format(const char* format, int32_t v) {
  char text[64];
  std::snprintf(text, sizeof(text), format, v);
  return text;
}

std::string Format(const char* format, const std::string& v) {
  char text[96];
  std::snprintf(text, sizeof(text), format, v.c_str());
  return text;
}

}  // namespace

void CGameFrame::ShowMatchPlayerDetail(const uint8_t* record, size_t length) {
  if (!record) return;
  MatchPlayerDetail d;
  std::memcpy(d.data(), record, std::min(length, d.bytes.size()));
  detailUserId_ = d.UserId();
  detailCharacterId_ = d.CharacterId();
  engine::TextEntity* c = EnsurePlayerDetail(true);
  if (!c) return;
  DrawBack(this, c);
  DrawFigure(this, c, d.CharacterId());
  DrawName(c, 190, 45, d.Name());
  Put(c, 155, 70, kTextColour, "段位");
  engine::ImageRef grade;
  GetImageRef(&grade, kGradeImage, d.Word(68));
  c->DrawImage(&grade, 205, 65, -1, -1, 0, 1.0);
  Put(c, 155, 100, kTextColour, "段位分");
  char score[48];
  std::snprintf(score, sizeof(score), "%d/%d", d.Word(72), d.Word(76));
  Put(c, 205, 100, kTextColour, score);
  Put(c, 155, 130, kTextColour, "赢");
  Put(c, 205, 130, kTextColour, Format("%d", d.Word(80)));
  Put(c, 155, 150, kTextColour, "输");
  Put(c, 205, 150, kTextColour, Format("%d", d.Word(84)));
  Put(c, 155, 170, kTextColour, "和");
  Put(c, 205, 170, kTextColour, Format("%d", d.Word(88)));
  Put(c, 155, 190, kTextColour, "胜率");
  Put(c, 205, 190, kTextColour, PlayerWinRate(d.Word(80), d.Word(84), d.Word(88)));
  Put(c, 155, 220, kTextColour, "本场");
  char match[96];
  std::snprintf(match, sizeof(match), "<c=%d>%d胜<c=%d>%d负<c=%d>%d平", 255, d.Word(116), 65280,
                d.Word(120), 1892862, d.Word(124));
  Put(c, 205, 220, kTextColour, match);
  c->Refresh();
}

void CGameFrame::ShowRoomPlayerDetail(const nbx::hall::UserRecord& r) {
  detailUserId_ = r.UserId();
  detailCharacterId_ = r.Avatar();
  engine::TextEntity* c = EnsurePlayerDetail(false);
  if (!c) return;
  GameApp* app = GetApp();
  DrawBack(this, c);
  DrawName(c, 195, 46, r.Name());
  char wealth[64] = {};
  GetWealthTitle(r.Silver(), wealth, sizeof(wealth));
  const std::string silver = Format("   银 子 ： %d 两", r.Silver());
  const std::string title = Format("财富等级 ： %s", std::string(wealth));
  const std::string score = Format("   积 分 ： %d", r.Score());
  const std::string level = Format("   级 别 ： %s", r.LevelName());
  const bool silverRoom = app && app->IsDepositRoom();
  const std::string* head[4] = {&score, &level, &silver, &title};
  if (silverRoom) {
    head[0] = &silver;
    head[1] = &title;
    head[2] = &score;
    head[3] = &level;
  }
  const int x = 145;
  for (int i = 0; i < 4; ++i)
    Put(c, x, 70 + 18 * i, i < 2 ? kRoomHeadColour : kTextColour, *head[i]);
  const RoomDetailFigures figures = RoomDetailFiguresOf(r);
  Put(c, x, 142, kTextColour, Format("   经 验 ： %d", figures.experience));
  Put(c, x, 160, kTextColour,
      Format("断 线 率 ： %s",
             PlayerDisconnectRate(figures.disconnects, r.Wins() + r.Losses() + r.Draws())));
  Put(c, x, 178, kTextColour, Format("   网 速 ： %d", figures.speed));
  Put(c, x, 196, kTextColour, Format("   赢 局 ： %d", r.Wins()));
  Put(c, x, 214, kTextColour, Format("   输 局 ： %d", r.Losses()));
  Put(c, x, 232, kTextColour, Format("   和 局 ： %d", r.Draws()));
  Put(c, x, 250, kTextColour,
      Format("   胜 率 ： %s", PlayerWinRate(r.Wins(), r.Losses(), r.Draws())));
  DrawFigure(this, c, r.Avatar());
  c->Refresh();
}

void CGameFrame::ShowPlayerDetail(int32_t userId, int /*x*/, int /*y*/) {
  GameApp* app = GetApp();
  if (!app) return;
  if (app->IsRandomTableRoom() && !app->IsLookOn() && userId != app->GetUserId()) return;
  if (app->IsMatch()) {
    const nbx::hall::StartupPlayerRecord* s = app->FindStartupPlayer(userId);
    if (!s) {
      detailUserId_ = -1;
      detailCharacterId_ = -1;
      if (playerDetail_) {
        playerDetail_->Hide();
        playerDetail_->Refresh();
      }
      return;
    }
    const MatchPlayerDetail d = MatchPlayerDetailFrom(*s);
    ShowMatchPlayerDetail(d.data(), d.bytes.size());
    return;
  }
  RequestPlayerDetail(userId, 1);
}

void CGameFrame::RequestPlayerDetail(int32_t userId, int hideFirst) {
  GameApp* app = GetApp();
  if (!app) return;
  if (app->IsStandalone()) {
    if (const nbx::hall::UserRecord* r = app->FindUser(userId)) {
      ShowRoomPlayerDetail(*r);
      int x = 0, y = 0;
      CursorInClient(&x, &y);
      PlacePlayerDetailAt(userId, x, y);
    }
    return;
  }
  if (hideFirst && playerDetail_) {
    playerDetail_->Hide();
    playerDetail_->Refresh();
  }
  const uint32_t window = GetCore() ? GetCore()->GetWindowId() : 0;
  app->PostHallCommand(nbx::hall::kMsgPlayerDetailRequest, window, static_cast<uint32_t>(userId));
}

void CGameFrame::CursorInClient(int* x, int* y) {
  int sx = 0, sy = 0;
  plat::GetCursorScreenPos(sx, sy);
  *x = sx;
  *y = sy;
  if (plat::Window* w = engine::GetMainWindow()) {
    const plat::Rect r = w->ScreenRect();
    *x -= r.left;
    *y -= r.top;
  }
}

void CGameFrame::OnPlayerDetailAnswer(const nbx::hall::UserRecord& record) {
  const bool shownForHim =
      playerDetail_ && playerDetail_->IsVisible() && detailUserId_ == record.UserId();
  ShowRoomPlayerDetail(record);
  if (shownForHim) return;
  int x = 0, y = 0;
  CursorInClient(&x, &y);
  PlacePlayerDetailAt(record.UserId(), x, y);
}

void CGameFrame::RefreshShownPlayerDetail() {
  if (!playerDetail_ || !playerDetail_->IsVisible() || detailUserId_ < 0) return;
  RequestPlayerDetail(detailUserId_, 0);
}

void CGameFrame::HidePlayerDetail(int32_t userId) {
  if (!playerDetail_ || userId != detailUserId_) return;
  CancelActionsOf(playerDetail_->GetId());
  EngineEvent hide;
  engine::MakeEvent(&hide, playerDetail_->GetId(), kHideCode, 0, 0);
  FadeTo(playerDetail_, -kFadeStep, 0.0, 0, &hide);
}

void CGameFrame::PlacePlayerDetailAt(int32_t /*userId*/, int x, int y) {
  auto* popup = playerDetail_;
  if (!popup) return;
  const Rect view = GetRootRect();
  const double cx = view.left + view.Width() / 2.0, cy = view.top + view.Height() / 2.0;
  const double w = popup->GetWidth(), h = popup->GetHeight();
  engine::ImageRef board;
  GetImageRef(&board, kSmallBoardImage, 0);
  const int m = board.height;
  double px = x > cx ? x - w / 2 : x + w / 2;
  double py = y > cy ? y - h / 2 : y + h / 2;
  py = std::min(py, view.top + view.Height() - h / 2 - m);
  py = std::max(py, view.top + h / 2 + m);
  px = std::max(px, view.left + w / 2 + m);
  popup->SetZ(kDetailZ);
  popup->Show();
  popup->SetOpacity(1.0);
  popup->MoveTo(static_cast<int>(px), static_cast<int>(py));
  popup->Refresh();
}

void CGameFrame::PlacePlayerDetailBesideUserList(int32_t /*userId*/, int pinned) {
  auto* popup = playerDetail_;
  if (!popup) return;
  detailPinned_ = pinned;
  const Rect view = GetRootRect();
  const double w = popup->GetWidth(), h = popup->GetHeight();
  popup->SetZ(kDetailZ);
  popup->Show();
  popup->SetOpacity(1.0);
  double y = view.top + view.Height() / 3.0;
  if (engine::Entity* list = FindObjectByName(kUserListName)) {
    y = std::min(list->GetTop() + h / 2, view.top + view.Height() - h / 2);
  }
  popup->MoveTo(view.right - w / 2, y);
  popup->Refresh();
}

void CGameFrame::OnMatchPlayerDetail(const uint8_t* data, size_t length) {
  if (!data) return;
  MatchPlayerDetail d;
  std::memcpy(d.data(), data, std::min(length, d.bytes.size()));
  ShowMatchPlayerDetail(d.data(), d.bytes.size());
  PlacePlayerDetailBesideUserList(d.UserId(), 1);
}

void CGameFrame::OnPlayerDetailCommand(const EngineEvent* ev) {
  switch (ev->code) {
    case kCmdDetailShow: {
      const auto* at = reinterpret_cast<const engine::InputState*>(ev->lparam);
      ShowPlayerDetail(static_cast<int32_t>(ev->wparam), at ? at->pointerX : 0,
                       at ? at->pointerY : 0);
      return;
    }
    case kCmdDetailHideForBoard: {
      const auto* at = reinterpret_cast<const engine::InputState*>(ev->lparam);
      if (at && playerDetail_ && at->hoveredId == playerDetail_->GetId()) return;
      HidePlayerDetail(static_cast<int32_t>(ev->wparam));
      return;
    }
    case kCmdDetailEnter:
      if (detailPinned_ || !playerDetail_) return;
      CancelActionsOf(playerDetail_->GetId());
      FadeTo(playerDetail_, kFadeStep, 1.0, 0, nullptr);
      return;
    case kCmdDetailLeave: {
      if (detailPinned_ || !playerDetail_) return;
      const auto* at = reinterpret_cast<const engine::InputState*>(ev->lparam);
      if (at && playerDetail_->HitTest(at->pointerX, at->pointerY) != 0) return;
      HidePlayerDetail(detailUserId_);
      return;
    }
    case kCmdDetailClose:
      detailPinned_ = 0;
      if (playerDetail_) {
        playerDetail_->Hide();
        playerDetail_->Refresh();
      }
      return;
    default:
      return;
  }
}
