// Lookers-on, chat and the table view: requests of a session that plays or looks on here.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "net/game_records.h"
#include "net/nbx_message.h"
#include "net/user_directory.h"
#include "server/chat.h"
#include "server/room.h"
#include "server/room_table.h"

namespace server {

using namespace roomtable;
namespace rec = nbx::rec;

// A watcher is registered twice, as a user of the table with lookerOn set and as an entry in
// lookers_; RemoveLooker undoes both. Once accepted, the session gets the table info, one enter
// push for each taken chair, and then either the ready chairs or the running hand.
void RoomTable::EnterLooker(Session& s, const Request& r, const EnterBody& e) {
  for (const Seat& seat : seats_) {
    if (seat.user == e.user) {  // a player of the table does not also watch it
      s.Reply(r, kReplyExists);
      return;
    }
  }
  if (lookers_.ByUser(e.user) != nullptr) {
    s.Reply(r, kReplyExists);
    return;
  }
  if (lookers_.Full()) {
    s.Reply(r, kReplyFailed);
    return;
  }
  // The user must exist in the directory when one is configured; with an empty path this check is
  // skipped.
  if (!cfg_.usersPath.empty() && !nbx::LoadDirectoryUser(cfg_.usersPath, e.user)) {
    s.Reply(r, kReplyAuthFailed);
    return;
  }
  auto u = std::make_unique<ServerUser>();
  u->userId = e.user;
  u->chair = e.chair;
  u->lookerOn = 1;
  // The table is asked before lookers_ and the binding are touched, so a refusal leaves nothing to
  // undo.
  if (t_.AddUser(std::move(u)) < 0) {
    s.Reply(r, kReplyExists);
    return;
  }
  lookers_.Add(s.Id(), e.user, e.chair);
  s.binding = {e.user, number_, e.chair, 1};
  const auto info = TableInfo();
  s.Reply(r, kReplyTableInfo, info.data(), info.size());
  for (int o = 0; o < kChairs; ++o)
    if (seats_[o].Taken()) Push(s, kPushPlayerEnter, UserRecord(o));
  if (!InHand()) {
    for (int o = 0; o < kChairs; ++o) {
      if (seats_[o].Taken() && (t_.ChairStatusFlags(o) & kChairReady))
        Push(s, kPushReady, ReadyBody(o));
    }
    return;
  }
  // Watching a running hand: the table as a looker-on may see it.
  Push(s, kPushGameData, ChairView(e.chair, 1));
}

// Does nothing for a session that is not watching here. The entry is removed before the push, so
// the leaver does not get the notice of its own leaving.
void RoomTable::RemoveLooker(Session& s) {
  const Looker* l = lookers_.BySession(s.Id());
  if (l == nullptr) return;
  // Copied out first, since l points at the entry that Remove takes away.
  const int32_t user = l->user;
  lookers_.Remove(user);
  t_.RemoveLooker(user, 1);
  s.binding = {};
  PushAll(kPushLookerLeft, LookerLeftPush(user));
  room_.ReleaseIfGone(user);
}

// An offline player still holds the chair, while a robot's seat does not count for its id.
bool RoomTable::Holds(int32_t user) {
  for (const Seat& seat : seats_)
    if (seat.user == user && !seat.robot) return true;
  return lookers_.ByUser(user) != nullptr;
}

// The view is built as 32-bit words and then turned into bytes. With lookerOn at 1 it is built for
// a watcher of the chair, not for its player.
std::vector<uint8_t> RoomTable::ChairView(int chair, int lookerOn) {
  std::vector<int32_t> view(kGameDataBytes / 4, 0);
  t_.BuildChairView(view.data(), kGameDataBytes, chair, lookerOn);
  // The client reads the hand's auction style from this word (the table puts its crazy mode
  // there), so a restore or a table-state reply names the style as the deal did.
  view[rec::deal::kAuctionKind] = cfg_.auctionKind;
  return WordsToBytes(view.data(), view.size());
}

void RoomTable::SendTableState(Session& s, const Request& r) {
  const bool looker = IsLooker(s);
  // At random tables a player also gets the records of those seated; a watcher gets the bare view
  // at any table.
  const auto view = cfg_.randomTables && !looker ? PlayersAndView(s.binding.chair)
                                                 : ChairView(s.binding.chair, looker ? 1 : 0);
  s.Reply(r, kReplyOk, view.data(), view.size());
}

// What is sent is the text as RelayedChatText returns it, and nothing goes out if that is empty.
// The sender is not excepted, so the line comes back to them too.
void RoomTable::Chat(Session& s, const ChatBody& c) {
  const std::string text = RelayedChatText(c.text.data(), c.text.size());
  if (!text.empty()) PushAll(kPushChat, ChatPushBody(s.binding.user, text));
}

// The called user may sit or watch here. If neither holds, or the session can no longer be found,
// the call is dropped without an answer to the caller.
void RoomTable::Call(Session& s, const CallBody& c) {
  uint32_t to = 0;
  int chair = -1;
  for (int o = 0; o < kChairs; ++o) {
    if (seats_[o].session != 0 && seats_[o].user == c.called) {
      to = seats_[o].session;
      chair = o;
    }
  }
  // A watcher's entry takes precedence over a seat found above, though EnterLooker refuses to let
  // a seated user watch as well.
  if (const Looker* l = lookers_.ByUser(c.called)) {
    to = l->session;
    chair = l->chair;
  }
  Session* target = to != 0 ? srv_.FindSession(to) : nullptr;
  if (target == nullptr) return;
  Push(*target, kPushCall,
       Words(rec::call::kBytes)
           .Set(rec::call::kCaller, s.binding.user)
           .Set(rec::call::kRoom, cfg_.roomId)
           .Set(rec::call::kTable, number_)
           .Set(rec::call::kCallerChair, s.binding.chair)
           .Set(rec::call::kCalled, c.called)
           .Set(rec::call::kCalledChair, chair)
           .Bytes());
}

// First half of showing cards: the wish goes to the player whose chair is being watched, who
// replies through AnswerCardView. Nothing is sent between hands, or when that chair has no session
// because it is a robot's or its player is offline.
void RoomTable::AskCardView(Session& s) {
  const Looker* l = lookers_.BySession(s.Id());
  if (l == nullptr || !InHand()) return;
  Session* player =
      seats_[l->chair].session != 0 ? srv_.FindSession(seats_[l->chair].session) : nullptr;
  if (player == nullptr) return;
  Push(*player, kPushCardViewRequest, CardViewRequestPush(l->user, cfg_.roomId, number_, l->chair));
}

// The answer counts only if the asker is watching the answering player's own chair. The asker is
// told yes or no in either case; the cards follow only for a yes during a hand.
void RoomTable::AnswerCardView(Session& s, const CardViewAnswerBody& a) {
  const int c = SeatOf(s);
  Looker* l = lookers_.ByUser(a.asker);
  if (c < 0 || l == nullptr || l->chair != c) return;
  Session* looker = srv_.FindSession(l->session);
  if (looker == nullptr) return;
  Push(*looker, kPushCardViewAnswer,
       CardViewAnswerPush(seats_[c].user, cfg_.roomId, number_, c, l->user, a.allow));
  // Each answer replaces the one before, so a later no withdraws an earlier yes, and a yes given
  // between hands does not carry into the next one.
  l->cardsShown = a.allow != 0 && InHand();
  if (!l->cardsShown) return;
  int32_t hand[20];
  const int n = t_.GetHandCards(c, hand, 20);
  Push(*looker, kPushCardsShown, CardsShownPush(seats_[c].user, c, hand, n));
}

}  // namespace server
