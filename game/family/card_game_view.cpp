#include "game/family/card_game_view.h"

#include <cstring>

#include "game/family/card_game_app.h"
#include "game/family/card_view_hands.h"
#include "game/family/card_view_rules.h"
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
  static const CardTypeRecord kEmpty = {};
  TableState* state = GetTableState();
  return state != nullptr ? state->lastPlay : kEmpty;
}

void CCardGameView::CancelAutoPass() {
  if (autoPassAction_ != 0) CancelAction(autoPassAction_);
  autoPassAction_ = 0;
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

std::string CCardGameView::RoundNumberText(int n) {
  static const char* const kDigits[] = {"零", "一", "二", "三", "四", "五",
                                        "六", "七", "八", "九", "十"};
  if (n >= 0 && n <= 10) return kDigits[n];
  if (n >= 11 && n <= 19) return std::string("十") + kDigits[n - 10];
  if (n == 20) return "二十";
  return "N";
}

// ---- Operations still to be filled in: safe empty bodies.
void CCardGameView::OnCreate() {}
int CCardGameView::HandleEvent(const engine::EngineEvent* ev) { return CGameViewBase::HandleEvent(ev); }
void CCardGameView::Layout() {}
void CCardGameView::OnStartupDone() {}
void CCardGameView::OnArrangeTable() {}
void CCardGameView::OnResetTable() {}
void CCardGameView::OnHandEnd() {}
void CCardGameView::OnBankerDecided() {}
void CCardGameView::RequestRoomAction() { CGameViewBase::RequestRoomAction(); }
void CCardGameView::OnUserRecordUpdated(const uint8_t*, size_t) {}
void CCardGameView::RecordNotify(uint32_t, const uint8_t*, size_t) {}
void CCardGameView::RecordTableNotify(uint32_t, const uint8_t*, size_t) {}
void CCardGameView::RecordMatchNotify(uint32_t, const uint8_t*, size_t) {}
void CCardGameView::RefreshOwnBoard() {}
void CCardGameView::OnWaitSolo() {}
void CCardGameView::OnMatchWaitPhase2() {}
void CCardGameView::OnMatchWaitPhase3() {}
void CCardGameView::OnPlayerEnter(const nbx::hall::UserRecord*) {}
void CCardGameView::OnPlayerLeave(const nbx::hall::UserRecord*) {}
void CCardGameView::OnRefreshBoards() {}
void CCardGameView::OnRefreshSeats() {}
int CCardGameView::OnCardEvent(const engine::EngineEvent*) { return 0; }
int CCardGameView::OnButton(const engine::EngineEvent*) { return 1; }
void CCardGameView::OnPassCommand() {}
void CCardGameView::CreatePlayerBoards(int) {}
void CCardGameView::CreateCardSprites() {}
void CCardGameView::SubscribeMouseInput() {}
void CCardGameView::CreateButtons() {}
void CCardGameView::CreateClock() {}
void CCardGameView::CreateBackground() {}
engine::Button* CCardGameView::CreateButton(const char*, uint32_t, const char*, bool, uint32_t, uint32_t) { return nullptr; }
void CCardGameView::AttachToolTip(engine::Entity*, const char*) {}
void CCardGameView::OnStart() {}
void CCardGameView::ThrowSelected() {}
void CCardGameView::Pass() {}
void CCardGameView::Hint() {}
void CCardGameView::SelectHintCards() {}
int CCardGameView::NextHint() { return 0; }
void CCardGameView::OnClockTick() {}
void CCardGameView::ToggleTrustee() {}
void CCardGameView::SetTrustee(int on) { trusteeOn_ = on; }
void CCardGameView::ApplySoundSetting() {}
void CCardGameView::CheckResult() {}
void CCardGameView::AskCardView() {}
void CCardGameView::AnswerCardView(int32_t, int32_t) {}
void CCardGameView::ChangeTable() {}
void CCardGameView::SelectSingles(uint32_t) {}
void CCardGameView::SelectPairs(uint32_t) {}
void CCardGameView::SelectTriples(uint32_t) {}
void CCardGameView::SelectBombs(uint32_t) {}
void CCardGameView::SortByCount() {}
void CCardGameView::SortBySuit() {}
void CCardGameView::SortByRank() {}
void CCardGameView::OnPlayerStarted(int) {}
void CCardGameView::OnGameStart() {}
void CCardGameView::OnPlayerOffline(int32_t) {}
void CCardGameView::OnCardViewAnswer(const uint8_t*, size_t) {}
void CCardGameView::OnCardViewRequest(const uint8_t*, size_t) {}
void CCardGameView::OnTableMessage(const uint8_t*, size_t) {}
void CCardGameView::OnSeatMessage(int32_t, const uint8_t*, size_t) {}
void CCardGameView::OnCardTableMessage(int32_t, const uint8_t*, size_t) {}
void CCardGameView::OnCardsThrown(const uint8_t*, size_t) {}
void CCardGameView::OnPass(const uint8_t*, size_t) {}
void CCardGameView::OnCardsShown(const uint8_t*, size_t) {}
void CCardGameView::OnAuction(const uint8_t*, size_t) {}
void CCardGameView::OnAuctionFinished(const uint8_t*, size_t) {}
int CCardGameView::SendGameRequest(int32_t, int32_t, const void*, int) { return 10100; }
void CCardGameView::ShowTrusteeOnLine(int) {}
void CCardGameView::ShowTrusteeOffLine(int) {}
void CCardGameView::ResetHand() {}
void CCardGameView::ShowStartButton() {}
void CCardGameView::OnDealOver() {}
void CCardGameView::ResumeAfterHand() {}
void CCardGameView::OnResultConfirm() {}
void CCardGameView::OnNextHand() {}
void CCardGameView::ShowMatchRanks() {}
void CCardGameView::RefreshOwnNamePlate() {}
void CCardGameView::PlayWaitSoloAnimation() {}
void CCardGameView::StopWaitSoloAnimation() {}
void CCardGameView::PlaceWaitSoloAnimation() {}
void CCardGameView::OnTableStatus() {}
void CCardGameView::PlayThrowSound(int32_t, int) {}
void CCardGameView::ShowPassText(int, int32_t, int32_t) {}
void CCardGameView::LayoutSeatCards(int) {}
void CCardGameView::PlaceCardCount(int, int) {}
void CCardGameView::SortSeatByRank(int) {}
void CCardGameView::SortSeatCards(int) {}
void CCardGameView::ApplyDragSelection() {}
void CCardGameView::LowerRaisedCards() {}
void CCardGameView::PickTimeOutCards() {}
int CCardGameView::RaiseGroupOfSize(int) { return 0; }
int CCardGameView::RaiseCardsOfValue(int) { return 0; }
void CCardGameView::StartClock() {}
void CCardGameView::StopClock() {}
void CCardGameView::UpdateButtons(int) {}
void CCardGameView::ShowPlayButtons() {}
void CCardGameView::HidePlayButtons() {}
void CCardGameView::OnTimeOut() {}
void CCardGameView::ShowInfoBox() {}
void CCardGameView::ShowMatchInfoBox() {}
void CCardGameView::OnTrusteeTick() {}
void CCardGameView::RaiseCards(const int32_t*, int) {}
void CCardGameView::RaiseValueGroups(int) {}
int CCardGameView::SelectCardsOfType(const int32_t*, int, int32_t, int) { return 0; }
int CCardGameView::SelectOwnCardsOfType(int32_t, int) { return 0; }
void CCardGameView::ClearThrownCards(int) {}
int CCardGameView::CompleteSelection() { return 0; }
void CCardGameView::UpdatePlayButton() {}
void CCardGameView::ShowPassPrompt() {}
int CCardGameView::FindSmallestPlay(const int32_t*, int, int32_t*, int, const CardTypeRecord*, CardTypeRecord*, int32_t, int) { return 0; }
int CCardGameView::FindLongestPlay(const int32_t*, int, int32_t*, int, const CardTypeRecord*, CardTypeRecord*, int32_t, int) { return 0; }
void CCardGameView::SetSeatCards(int, int32_t*, int) {}
int CCardGameView::ThrowCards(const int32_t*, int) { return 10100; }
void CCardGameView::SendBid(int, int) {}
CCardSprite* CCardGameView::FindSpriteByCard(int) { return nullptr; }
CCardSprite* CCardGameView::FindSeatSprite(int, int) { return nullptr; }
CCardSprite* CCardGameView::FindSeatSpriteAt(int, int) { return nullptr; }
int CCardGameView::HasShownCards() { return 0; }
int CCardGameView::CountSeatCards(int, int) { return 0; }
int CCardGameView::IsPartnerChair(int) { return 0; }
int CCardGameView::GetRaisedCards(int32_t*, int) { return 0; }
int CCardGameView::GetCardsInGroupsOf(int32_t*, int, int) { return 0; }
int CCardGameView::GetOwnCards(int32_t*, int) { return 0; }
int CCardGameView::CountOwnValues(int* counts, int n) {
  for (int i = 0; i < n; ++i) counts[i] = 0;
  return 0;
}
int CCardGameView::CountDistinctValues(const int32_t* cards, int n) { return cardview::CountDistinctValues(cards, n); }
int CCardGameView::SortCardsByRank(int32_t* cards, int n) { return cardview::SortCardsByRank(cards, n, LevelValue()); }
int CCardGameView::CountRaisedCards() { return 0; }
void CCardGameView::SelectCardImages(int, int) {}
int CCardGameView::ViewToSeat(int pos) { return cardview::ViewToSeat(OwnChair(), pos, ChairCount()); }
int CCardGameView::SeatToView(int chair) { return cardview::SeatToView(OwnChair(), chair, ChairCount()); }
int CCardGameView::NextViewPos(int pos) { return SeatToView(GetNextChair(ViewToSeat(pos))); }
int CCardGameView::PrevViewPos(int pos) { return SeatToView(GetPrevChair(ViewToSeat(pos))); }
int CCardGameView::GetNextChair(int chair) { return cardview::NextChair(chair, ChairCount()); }
int CCardGameView::GetPrevChair(int chair) { return cardview::PrevChair(chair, ChairCount()); }
void CCardGameView::PlaceStartButton() {}
int CCardGameView::IsSeatFigureShown(int) { return 0; }
void CCardGameView::SetActiveSeat(int, int) {}
