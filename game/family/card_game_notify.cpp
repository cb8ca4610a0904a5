/*
 * Checks each incoming notification's body, hands it to the card game's handler or the
 * framework's, and then offers it to the replay recorder. The handlers keep little themselves:
 * they look up the current view and game-info store through the application on every call and pass
 * the body on. Where both are involved, the store is updated before the view. With no application,
 * or with objects of another type, the lookups give null and the handler skips that step.
 */
#include "game/family/card_game_notify.h"

#include "framework/body_reader.h"
#include "framework/game_app.h"
#include "game/family/card_game_app.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/notify_bodies.h"
#include "net/game_ids.h"
#include "net/nbx_log.h"

using namespace nbx::ids;
namespace nb = notify_bodies;

namespace {

// The table status after the points auction: the auction bit gone, the play bits set.
constexpr int32_t kStatusAuctionOver = 0x101;

}  // namespace

CGameNotify::DispatchResult CCardGameNotify::Dispatch(uint32_t id, const uint8_t* data,
                                                      uint32_t length) {
  // Null data counts as an empty body, so the checks and handlers below never see a length without
  // bytes behind it.
  if (data == nullptr) length = 0;
  if (!AcceptBody(id, data, length)) return kMalformedBody;
  DispatchResult result = kHandled;
  // An id handled here does not reach the framework's Dispatch; the others take their result from
  // it.
  if (!HandleOwn(id, data, length)) result = CGameNotify::Dispatch(id, data, length);
  // Recording comes after handling and leaves out bodies that either the check above or the
  // framework found malformed.
  if (result != kMalformedBody) FeedReplay(id, data, length);
  return result;
}

// True means the id belongs to this class, not that something happened: a handler that found no
// view or dropped the request still returns true, and Dispatch reports kHandled.
bool CCardGameNotify::HandleOwn(uint32_t id, const uint8_t* data, uint32_t length) {
  switch (id) {
    case kPushReady: OnPlayerStarted(data, length); return true;
    case kPushOffline: OnPlayerOffline(data, length); return true;
    case kPushTableStatus: OnTableStatus(); return true;
    case kPushBid: OnAuction(data, length); return true;
    case kPushLandlord: OnAuctionFinished(data, length); return true;
    case kPushThrow: OnCardsThrown(data, length); return true;
    case kPushPass: OnPass(data, length); return true;
    case kPushGameMessage: OnTableMessage(data, length); return true;
    case kPushCardViewRequest: OnAskCardView(data, length); return true;
    case kPushCardViewAnswer: OnCardViewAnswer(data, length); return true;
    case kPushCardsShown: OnCardsShown(data, length); return true;
    default: return false;
  }
}

void CCardGameNotify::FeedReplay(uint32_t id, const uint8_t* data, uint32_t length) {
  GameApp* app = GetApp();
  // A hand being replayed is not recorded again. CCardGameApp answers 0 to HasRoomExtFlag20000, so
  // nothing is recorded unless a derived application overrides it.
  if (app == nullptr || app->IsReplayMode() || !app->HasRoomExtFlag20000()) return;
  if (CCardGameView* view = GetView()) view->RecordNotify(id, data, length);
}

void CCardGameNotify::AfterDispatch(uint32_t id, const uint8_t* data, uint32_t length) {
  CGameNotify::AfterDispatch(id, data, length);
  // Set after the base call, so this value is the one that stays. Other ids reset it to 0, which
  // keeps the inner id of an earlier table message from being attributed to them.
  lastInnerId_ = id == kPushGameMessage ? static_cast<uint32_t>(nb::ReadInnerId(BodyView(data, length))) : 0;
}

bool CCardGameNotify::AcceptBody(uint32_t id, const uint8_t* data, uint32_t length) const {
  const nb::BodyCheck check = nb::CheckNotifyBody(id, data, length);
  // An id the checker does not know is let through, because the framework's Dispatch may still
  // handle it. Other refusals are logged and end the dispatch.
  if (check.ok() || check.refusal == nb::Refusal::kUnknownId) return true;
  NbxLogPrintf("%s", nb::DescribeRefusal(id, length, check).c_str());
  return false;
}

CCardGameView* CCardGameNotify::GetView() const {
  GameApp* app = GetApp();
  // The cast gives null when there is no main game or it is not a card-game view, so every caller
  // tests the result.
  return app ? dynamic_cast<CCardGameView*>(app->GetMainGame()) : nullptr;
}

CLandlordGameInfo* CCardGameNotify::GetStore() const {
  GameApp* app = GetApp();
  return app ? dynamic_cast<CLandlordGameInfo*>(app->GetGameInfo()) : nullptr;
}

// ---- Handlers: each runs with a body that passed AcceptBody ----

void CCardGameNotify::OnPlayerValues(const uint8_t* data, uint32_t length) {
  CGameNotify::OnPlayerValues(data, length);
}

void CCardGameNotify::OnPlayerStarted(const uint8_t* data, uint32_t length) {
  // The store marks the player first, so the view finds the new state when it reacts.
  if (CLandlordGameInfo* store = GetStore()) store->MarkPlayerStarted(data, length);
  if (CCardGameView* view = GetView()) view->OnPlayerStarted(nb::ReadStartedChair(BodyView(data, length)));
}

void CCardGameNotify::OnTableMessage(const uint8_t* data, uint32_t length) {
  if (CCardGameView* view = GetView()) view->OnTableMessage(data, length);
}

void CCardGameNotify::OnPlayerOffline(const uint8_t* data, uint32_t length) {
  if (CCardGameView* view = GetView()) view->OnPlayerOffline(BodyView(data, length).Word(0));
}

void CCardGameNotify::OnAskCardView(const uint8_t* data, uint32_t length) {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  // An application of another type has no such setting, and the request goes on to the next test.
  if (auto* cardApp = dynamic_cast<CCardGameApp*>(app))
    if (cardApp->GetRejectKanPaiAsk() != 0) return;
  // The second refusal depends on the asking user, whose id is read from the body. Either refusal
  // drops the request without telling the view.
  if (app->GetUserField164(nb::ReadAsker(BodyView(data, length))) != 0) return;
  if (CCardGameView* view = GetView()) view->OnCardViewRequest(data, length);
}

void CCardGameNotify::OnCardViewAnswer(const uint8_t* data, uint32_t length) {
  if (CCardGameView* view = GetView()) view->OnCardViewAnswer(data, length);
}

void CCardGameNotify::OnCardsShown(const uint8_t* data, uint32_t length) {
  if (CCardGameView* view = GetView()) view->OnCardsShown(data, length);
}

void CCardGameNotify::OnPass(const uint8_t* data, uint32_t length) {
  if (CCardGameView* view = GetView()) view->OnPass(data, length);
}

void CCardGameNotify::OnCardsThrown(const uint8_t* data, uint32_t length) {
  if (CCardGameView* view = GetView()) view->OnCardsThrown(data, length);
}

void CCardGameNotify::OnAuction(const uint8_t* data, uint32_t length) {
  if (CCardGameView* view = GetView()) view->OnAuction(data, length);
}

void CCardGameNotify::OnAuctionFinished(const uint8_t* data, uint32_t length) {
  // The status changes before the view is called, so a view that reads it while handling the
  // auction's end no longer sees the auction.
  if (CLandlordGameInfo* store = GetStore()) store->SetTableStatus(kStatusAuctionOver);
  if (CCardGameView* view = GetView()) view->OnAuctionFinished(data, length);
}

void CCardGameNotify::OnTableStatus() {
  GameApp* app = GetApp();
  // While the application is busy the push is dropped, not queued: nothing here repeats it later.
  if (app == nullptr || app->GetBusyFlag()) return;
  if (CCardGameView* view = GetView()) view->OnTableStatus();
}
