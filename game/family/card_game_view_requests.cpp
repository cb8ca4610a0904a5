// The card table's game requests through the table (request 229510), the inner table messages
// of a shown hand, the trustee lines, the family's bid handlers and the replay feed.
#include <cstring>
#include <memory>
#include <string>

#include "framework/game_notify.h"
#include "net/game_ids.h"
#include "game/family/card_game_connect.h"
#include "game/family/card_game_view.h"
#include "game/family/card_view_records.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_game_info.h"
#include "panels/replay_panel.h"

// Returns kNoReply without sending when there is no connection, the length is negative, or a
// positive length comes with null data. A zero length with null data is a valid empty request.
// Without a reply the connection's own result is returned; with one, the reply code, which starts
// as kNoReply.
int CCardGameView::SendGameRequest(int32_t id, int32_t length, const void* data, int withReply) {
  CCardGameConnect* connect = CardConnect();
  if (connect == nullptr || length < 0 || (length > 0 && data == nullptr)) return kNoReply;
  const auto n = static_cast<uint32_t>(length);
  if (withReply == 0) return connect->SendGameRequest(static_cast<uint32_t>(id), n, data, 0);
  uint32_t code = kNoReply;
  uint32_t replyLength = 0;
  std::unique_ptr<uint8_t[]> reply =
      connect->SendGameRequestWithReply(static_cast<uint32_t>(id), code, replyLength, data);
  if (reply != nullptr) {
    // The sender handles its own request as every client of the table does, once.
    GameApp* app = GetApp();
    if (CGameNotify* notify = app != nullptr ? app->GetNotify() : nullptr) {
      // The reply buffer is freed when this function returns, so a handler that needs the bytes
      // later must copy them.
      notify->Dispatch(nbx::ids::kPushGameMessage, reply.get(), replyLength);
    }
  }
  return static_cast<int>(code);
}

void CCardGameView::OnCardTableMessage(int32_t id, const uint8_t* data, size_t length) {
  if (id == kTableMsgCardsShown) OnCardsShown(data, length);
}

void CCardGameView::ShowTrusteeOnLine(int chair) {
  GameApp* app = GetApp();
  // Only a seated player's own chair changes the view's trustee state and writes a chat line. For
  // other chairs, and for onlookers, only the board's mark changes.
  if (app != nullptr && chair == app->GetChairNo() && app->IsLookOn() == 0) {
    SetTrustee(1);
    AppendChat(cardview::TrusteeOnText());
  }
  if (CPlayerBoard* board = BoardOfChair(chair)) board->SetAutoPlay(true);
}

void CCardGameView::ShowTrusteeOffLine(int chair) {
  GameApp* app = GetApp();
  if (app != nullptr && chair == app->GetChairNo() && app->IsLookOn() == 0) {
    trusteeOffTime_ = Now();
    SetTrustee(0);
    AppendChat(cardview::TrusteeOffText());
  }
  if (CPlayerBoard* board = BoardOfChair(chair)) board->SetAutoPlay(false);
}

void CCardGameView::OnAuction(const uint8_t* body, size_t length) {
  // The bidder's chair is the second 32-bit word, bytes 4 to 7, so a shorter body is dropped.
  if (body == nullptr || length < 8) return;
  int32_t bidder;
  std::memcpy(&bidder, body + 4, 4);
  SetActiveSeat(GetNextChair(bidder), TurnSeconds());
}

void CCardGameView::OnAuctionFinished(const uint8_t* /*body*/, size_t /*length*/) {
  CLandlordGameInfo* info = GetGameInfo();
  // The chair comes from the game info, not from the message, so the info must already hold the
  // new current chair. Without an info the turn goes to chair 0.
  SetActiveSeat(info != nullptr ? info->GetCurrentChair() : 0, TurnSeconds());
  ShowPlayButtons();
}

void CCardGameView::RecordNotify(uint32_t id, const uint8_t* body, size_t length) {
  if (replayObject_ == nullptr) return;
  GameApp* app = GetApp();
  if (app != nullptr && app->IsMatch() != 0) {
    RecordMatchNotify(id, body, length);
  } else {
    RecordTableNotify(id, body, length);
  }
}

void CCardGameView::RecordTableNotify(uint32_t id, const uint8_t* body, size_t length) {
  if (replayObject_ == nullptr) return;
  GameApp* app = GetApp();
  const int switchValue = app != nullptr ? app->HasRoomExtFlag20000() : 0;
  const std::string path = cardview::FeedTableRecord(
      *replayObject_, id, body, static_cast<uint32_t>(length), switchValue, [this] { OnBeforeReplaySave(); });
  // A non-empty path means a replay was saved by this record; most importantly, an empty one must
  // not produce a chat line.
  if (!path.empty()) AppendChat(cardview::ReplaySavedLine(path));
}

void CCardGameView::RecordMatchNotify(uint32_t id, const uint8_t* body, size_t length) {
  if (replayObject_ == nullptr) return;
  GameApp* app = GetApp();
  const int switchValue = app != nullptr ? app->HasRoomExtFlag20000() : 0;
  // Unlike the table feed, the match feed announces no saved file in the chat.
  cardview::FeedMatchRecord(*replayObject_, id, body, static_cast<uint32_t>(length), switchValue,
                            [this] { OnBeforeReplaySave(); });
}
