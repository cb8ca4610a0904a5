/*
 * Turns the landlord game's notifications into writes to the game-info store and calls on the
 * landlord view. Dispatch picks a handler by id, has AcceptBody check the body and only then runs
 * the handler, so the handlers read their bodies without measuring them again. Store, view and
 * application are looked up anew for every notification, and a handler leaves out the step whose
 * object is not there. Where a handler both fills the store and has the view show the result, the
 * store comes first, because the view reads from it.
 */
#include "game/landlord/landlord_notify.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/body_reader.h"
#include "framework/game_app.h"
#include "framework/game_frame_wnd.h"
#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_view.h"
#include "game/landlord/notify_bodies.h"
#include "net/game_ids.h"
#include "panels/sys_info_box.h"
#include "panels/system_bar.h"
#include "platform/window.h"

using namespace nbx::ids;
namespace nb = notify_bodies;

namespace {

// Game-data word 15 at the end of an auction: the auction bit goes, the play bit comes.
constexpr int32_t kStatusAuction = 0x10;
// Not the bit that CLandlordGameInfo::IsPlaying tests: that one is 0x1, so setting 0x100 alone
// does not make IsPlaying return 1.
constexpr int32_t kStatusPlay = 0x100;

// Gives null for a null app as well as for another kind of application, so callers test only the
// result.
CLandlordApp* LandlordApp(GameApp* app) { return dynamic_cast<CLandlordApp*>(app); }

void RaiseMainWindow(GameApp& app) {
  CGameFrameWnd* frame = app.GetFrameWnd();
  if (plat::Window* window = frame ? frame->GetWindow() : nullptr) window->Raise();
}

// Builds the text of the closing box. A forced exit also names the losses: a silverChange of -200
// and a scoreChange of -5 read as 200 and 5.
std::string PlayerLeftText(GameApp& app, const nb::PlayerLeftBody& left) {
  // The name is another player's: no font tag of it may reach the box.
  const std::string name = EscapeOutsideText(app.GetChairDisplayName(left.chair));
  // snprintf stops at 511 bytes and always ends the string, so a very long name shortens the
  // message instead of running past the buffer.
  char text[512];
  if (left.forced == 0) {
    std::snprintf(text, sizeof text, "%s 已经离开，游戏结束。", name.c_str());
  } else {
    // The changes are losses (negative); shown as what was taken. Widened so that the most
    // negative word turns positive too.
    std::snprintf(text, sizeof text, "%s 已经强行退出，游戏结束。(扣除%lld两,%lld分)", name.c_str(),
                  -static_cast<long long>(left.silverChange),
                  -static_cast<long long>(left.scoreChange));
  }
  return text;
}

}  // namespace

CGameNotify::DispatchResult CLandlordNotify::Dispatch(uint32_t id, const uint8_t* data,
                                                      uint32_t length) {
  // A null body counts as an empty one, so the check below never measures a length that has no
  // bytes behind it.
  if (data == nullptr) length = 0;
  // The switch only chooses the handler. Calling it in one place below means that no case can skip
  // AcceptBody; a new id with a body needs just its case line.
  void (CLandlordNotify::*handler)(const uint8_t*, uint32_t) = nullptr;
  switch (id) {
    case kPushDeal: handler = &CLandlordNotify::OnGameStart; break;
    case kPushResult: handler = &CLandlordNotify::OnGameResult; break;
    case kPushGameData: handler = &CLandlordNotify::OnGameData; break;
    case kPushLandlord: handler = &CLandlordNotify::OnAuctionFinished; break;
    case kPushThrow: handler = &CLandlordNotify::OnThrow; break;
    case kPushWelfareBroadcast: handler = &CLandlordNotify::OnWelfareBroadcast; break;
    case kPushChargeUrl: handler = &CLandlordNotify::OnChargeUrl; break;
    case kPushSections: handler = &CLandlordNotify::OnDepositSections; break;
    case kPushSectionResult: handler = &CLandlordNotify::OnDepositSectionResult; break;
    case kPushSectionUpdate: handler = &CLandlordNotify::OnDepositSectionUpdate; break;
    case kPushCallRob: handler = &CLandlordNotify::OnRobAuction; break;
    case kPushCallRobEnd: handler = &CLandlordNotify::OnRobAuctionFinished; break;
    // This notification is handled without its body, so it returns before the body check.
    case kPushNoMatchFound:
      OnNoMatchFound();
      return kHandled;
    default:
      // Player-left and chat have no case here: their overrides run when the base classes call the
      // virtual handlers.
      return CCardGameNotify::Dispatch(id, data, length);
  }
  // A refused body ends here, before the store or the view has changed.
  if (!AcceptBody(id, data, length)) return kMalformedBody;
  (this->*handler)(data, length);
  return kHandled;
}

// Null when there is no view or it is not the landlord one; every caller tests for that.
CLandlordView* CLandlordNotify::GetLandlordView() const {
  return dynamic_cast<CLandlordView*>(GetView());
}

// ---- Handlers: each runs with a body that passed AcceptBody ----

void CLandlordNotify::OnGameStart(const uint8_t* data, uint32_t length) {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  app->SetBusy();
  // StartHand also zeroes the previous hand result and the started flags, so the view below begins
  // from the new hand alone.
  if (CLandlordGameInfo* store = GetStore()) store->StartHand(data, length);
  if (CLandlordView* view = GetLandlordView()) view->OnGameStart();
}

// Copies a full LandlordGameData whatever the body's length, so data must hold at least that many
// bytes. Call it only with a body that has passed AcceptBody.
void CLandlordNotify::OnGameData(const uint8_t* data, uint32_t /*length*/) {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  CLandlordView* view = GetLandlordView();
  // Runs before the copy, while the store still holds the previous data; the views are brought up
  // to date after it.
  if (view) view->ResetHand();
  if (CLandlordGameInfo* store = GetStore())
    std::memcpy(store->GetGameData(), data, sizeof(LandlordGameData));
  if (auto* bars = dynamic_cast<CSystemBar*>(app->GetSubSystem())) {
    if (app->IsMatch())
      bars->OnMatchGameData();
    else
      bars->OnGameData();
  }
  if (view) view->OnMatchWaitPhase2();
}

void CLandlordNotify::OnGameResult(const uint8_t* data, uint32_t length) {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  if (CLandlordGameInfo* store = GetStore()) store->SetHandResult(data, length);
  CLandlordView* view = GetLandlordView();
  // A standoff is stored like any other result, but it skips the table-data update and takes the
  // view's own standoff path.
  if (nb::IsStandoff(BodyView(data, length))) {
    if (view) view->OnStandoff();
    return;
  }
  // The table data is updated before the view is told, so the result is shown over the new
  // figures.
  app->UpdateTableData(data, length);
  if (view) view->OnGameResult();
}

// Shared by both auction variants, so they leave the store in the same state before their
// different view calls.
void CLandlordNotify::StoreAuctionEnd(const uint8_t* data, uint32_t length) {
  CLandlordGameInfo* store = GetStore();
  if (store == nullptr) return;
  const nb::AuctionEndBody end = nb::ReadAuctionEnd(BodyView(data, length));
  // Changes two bits and keeps the others: a status of 0x11 becomes 0x101, and the 0x1 that
  // IsPlaying reads survives.
  store->SetTableStatus((store->GetTableStatus() & ~kStatusAuction) | kStatusPlay);
  store->SetBankerChair(end.landlord);
  // The landlord also gets the turn, since he opens the play.
  store->SetCurrentChair(end.landlord);
  store->SetBidPoints(end.points);
  GameHeader& head = store->GetGameData()->header;
  // The body's card count sets the loop, so the header's bottom array must have at least that many
  // places.
  for (size_t i = 0; i < end.bottom.size(); ++i) head.bottom[i] = end.bottom[i];
}

// Replaces the card-table layer's handler and does not call it.
void CLandlordNotify::OnAuctionFinished(const uint8_t* data, uint32_t length) {
  StoreAuctionEnd(data, length);
  if (CLandlordView* view = GetLandlordView()) view->OnAuctionFinished(data, length);
}

void CLandlordNotify::OnRobAuction(const uint8_t* data, uint32_t length) {
  if (CLandlordView* view = GetLandlordView()) view->OnRobAuction(data, length);
}

void CLandlordNotify::OnRobAuctionFinished(const uint8_t* data, uint32_t length) {
  StoreAuctionEnd(data, length);
  if (CLandlordView* view = GetLandlordView()) view->OnRobAuctionFinished(data, length);
}

// The view is given the rebuilt fixed-size record, never the raw body, so it can rely on one
// length.
void CLandlordNotify::OnThrow(const uint8_t* data, uint32_t length) {
  const nb::ThrownCardsRecord record = nb::MakeThrownCardsRecord(data, length);
  if (CLandlordView* view = GetLandlordView()) view->OnCardsThrown(record.data(), record.size());
}

// The framework's handling comes first and the box last, because the box ends the game. The flag
// is set before the box, so it already stands when the application starts to quit.
void CLandlordNotify::OnPlayerLeft(const uint8_t* data, uint32_t length) {
  CGameNotify::OnPlayerLeft(data, length);
  GameApp* app = GetApp();
  if (app == nullptr) return;
  if (CLandlordApp* landlord = LandlordApp(app)) landlord->SetPlayerLeftFlag(1);
  RaiseMainWindow(*app);
  const std::string text = PlayerLeftText(*app, nb::ReadPlayerLeft(BodyView(data, length)));
  app->ShowMessageAndQuit(text.c_str(), kPlayerLeftSeconds, kPlayerLeftFlags, kPlayerLeftFace);
}

// The spacer line is dropped before the framework sees it; all other chat goes through unchanged.
void CLandlordNotify::OnChatMessage(const uint8_t* data, uint32_t length) {
  if (nb::IsSpacerChatLine(BodyView(data, length))) return;
  CGameNotify::OnChatMessage(data, length);
}

void CLandlordNotify::OnWelfareBroadcast(const uint8_t* data, uint32_t length) {
  if (CLandlordView* view = GetLandlordView()) view->OnWelfareBroadcast(data, length);
}

void CLandlordNotify::OnChargeUrl(const uint8_t* data, uint32_t length) {
  if (CLandlordApp* landlord = LandlordApp(GetApp()))
    landlord->SetChargeUrl(nb::ReadChargeUrl(BodyView(data, length)).c_str());
}

// The view call carries no body: the view has to get the sections from the store, which is why the
// store is filled first.
void CLandlordNotify::OnDepositSections(const uint8_t* data, uint32_t length) {
  if (CLandlordGameInfo* store = GetStore()) store->SetDepositSections(data, length);
  if (CLandlordView* view = GetLandlordView()) view->OnDepositSections();
}

// The body goes straight to the view; the stored sections are not changed here.
void CLandlordNotify::OnDepositSectionResult(const uint8_t* data, uint32_t length) {
  if (CLandlordView* view = GetLandlordView()) view->OnDepositSectionResult(data, length);
}

void CLandlordNotify::OnDepositSectionUpdate(const uint8_t* data, uint32_t length) {
  if (CLandlordView* view = GetLandlordView()) view->OnDepositSectionUpdate(data, length);
}

void CLandlordNotify::OnNoMatchFound() {
  if (CLandlordView* view = GetLandlordView()) view->OnNoMatchFound();
}
