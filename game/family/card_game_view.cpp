/*
 * Supplies the small helpers the rest of the card table's view builds on. Application, game-info
 * store and connection are looked up afresh on each call and never cached, so a missing
 * application or one of another type yields a neutral value instead of a crash. Last-play reads go
 * through the virtual GetTableState, so a derived view decides what they see. The automatic pass
 * is the one piece of state changed here: a single pending action whose key is kept in
 * autoPassAction_.
 */
#include "game/family/card_game_view.h"

#include <algorithm>
#include <cstring>

#include "framework/game_connect.h"
#include "game/family/card_game_app.h"
#include "game/family/card_game_connect.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_game_info.h"

CCardGameView::CCardGameView() = default;
CCardGameView::~CCardGameView() = default;

GameApp* CCardGameView::GetApp() const { return ::GetApp(); }

CCardGameApp* CCardGameView::GetCardApp() const { return dynamic_cast<CCardGameApp*>(GetApp()); }

CLandlordGameInfo* CCardGameView::GetGameInfo() const {
  GameApp* app = GetApp();
  return app != nullptr ? dynamic_cast<CLandlordGameInfo*>(app->GetGameInfo()) : nullptr;
}

int CCardGameView::OwnChair() const {
  GameApp* app = GetApp();
  return app != nullptr ? app->GetChairNo() : 0;
}

int CCardGameView::ChairCount() const {
  GameApp* app = GetApp();
  return app != nullptr ? app->GetChairCount() : 0;
}

int CCardGameView::LevelValue() const {
  CCardGameApp* app = GetCardApp();
  return app != nullptr ? app->GetLevelValue() : 0;
}

// A looker-on is turned away first, so a matching chair number alone never makes a card
// selectable.
bool CCardGameView::IsOwnSelectable(const CCardSprite* s) const {
  GameApp* app = GetApp();
  if (s == nullptr || app == nullptr || app->IsLookOn() != 0) return false;
  return s->chair == app->GetChairNo() && s->handState == kSpriteInHand && s->viewPos == 0;
}

void CCardGameView::ViewRect(int32_t* l, int32_t* t, int32_t* w, int32_t* h) const {
  engine::Rect r{};
  GetLayoutRect(&r);
  *l = r.left;
  *t = r.top;
  *w = r.right - r.left;
  *h = r.bottom - r.top;
}

void CCardGameView::AppendChat(const std::string& line) const {
  if (GameApp* app = GetApp()) app->AppendChatText(line.c_str());
}

int CCardGameView::LastPlayChair() {
  TableState* state = GetTableState();
  return state != nullptr ? state->lastChair : -1;
}

const CardTypeRecord& CCardGameView::LastPlayRecord() {
  // Static, because the function returns a reference that must outlive the call.
  static const CardTypeRecord kEmpty = {};
  TableState* state = GetTableState();
  return state != nullptr ? state->lastPlay : kEmpty;
}

void CCardGameView::CancelAutoPass() {
  if (autoPassAction_ != 0) CancelAction(autoPassAction_);
  // Zero means nothing is pending; clearing the key keeps a second call from cancelling the same
  // action twice.
  autoPassAction_ = 0;
}

void CCardGameView::ArmAutoPass(uint32_t delayMs) {
  // Without this the earlier action's key would be overwritten and that pass could no longer be
  // cancelled.
  CancelAutoPass();
  engine::EngineEvent pass;
  engine::MakeEvent(&pass, GetId(), kCmdViewAutoPass, 0, 0);
  autoPassAction_ = Wait(delayMs, &pass);
}

void CCardGameView::SetShown(engine::Entity* e, bool show) {
  if (e == nullptr) return;
  if (show) {
    e->Show();
  } else {
    e->Hide();
  }
  e->Refresh();
}

CCardSprite* CCardGameView::GetSprite(int i) const {
  return i >= 0 && i < kMaxSprites ? sprites_[i] : nullptr;
}

CPlayerBoard* CCardGameView::GetBoard(int pos) const {
  return pos >= 0 && pos < kMaxBoards ? boards_[pos] : nullptr;
}

engine::Button* CCardGameView::GetSortButton(int i) const {
  return i >= 0 && i < kSortButtons ? sortButtons_[i] : nullptr;
}

// GetCardCount is virtual; clamping keeps an override's answer within the bounds of sprites_.
int CCardGameView::SpriteCount() const { return std::clamp(GetCardCount(), 0, static_cast<int>(kMaxSprites)); }

// Count, chair and level are read at the call, so take a new pool once any of them may have
// changed.
cardview::SpritePool CCardGameView::Pool() const {
  cardview::SpritePool pool;
  pool.sprites = sprites_;
  pool.count = SpriteCount();
  pool.ownChair = OwnChair();
  pool.level = LevelValue();
  return pool;
}

int CCardGameView::TurnSeconds() const {
  CCardGameApp* app = GetCardApp();
  return app != nullptr ? app->GetTurnSeconds() : CCardGameApp::kDefaultTurnSeconds;
}

int CCardGameView::MatchRankingFlag() const {
  GameApp* app = GetApp();
  if (app == nullptr) return 0;
  int32_t flag;
  // Copies the word at offset 5 * 4 = 20; memcpy needs no alignment of the source.
  std::memcpy(&flag, app->MatchRanking() + kRankingFlagWord * 4, 4);
  return flag;
}

CCardGameConnect* CCardGameView::CardConnect() const {
  GameApp* app = GetApp();
  return app != nullptr ? dynamic_cast<CCardGameConnect*>(app->GetConnect()) : nullptr;
}

std::string CCardGameView::RoundNumberText(int n) {
  static const char* const kDigits[] = {"零", "一", "二", "三", "四", "五",
                                        "六", "七", "八", "九", "十"};
  if (n >= 0 && n <= 10) return kDigits[n];
  // For 15 this joins "十" and kDigits[5] into "十五"; 20 needs its own case, since kDigits[10] would
  // give "十十".
  if (n >= 11 && n <= 19) return std::string("十") + kDigits[n - 10];
  if (n == 20) return "二十";
  return "N";
}

