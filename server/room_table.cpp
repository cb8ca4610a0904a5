// The table's requests and its clock.
#include "server/room_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "net/game_records.h"
#include "net/nbx_message.h"
#include "net/user_directory.h"
#include "server/room.h"

namespace server {

using namespace roomtable;
namespace rec = nbx::rec;

RoomTable::RoomTable(Room& room, Server& server, int number)
    : room_(room),
      srv_(server),
      cfg_(server.Config()),
      number_(number),
      t_(Setup(server.Config().roomId, number)) {
  int32_t info[GameTable::kRoomInfoWords] = {};
  info[1] = cfg_.roomInfo1;
  info[30] = cfg_.roomInfo30;
  info[31] = cfg_.roomInfo31;
  info[34] = cfg_.roomInfo34;
  t_.Init(info);
}

CardTableSetup RoomTable::Setup(int32_t roomId, int number) {
  CardTableSetup s = CardTableSetup::Landlord();
  s.roomId = roomId;
  s.tableNumber = number;
  return s;
}

void RoomTable::Enter(Session& s, const Request& r, const EnterBody& e) {
  if (e.lookOn != 0) {
    EnterLooker(s, r, e);
    return;
  }
  const int c = e.chair;
  Seat& seat = seats_[c];
  if (seat.Taken() && seat.user == e.user && !seat.robot) {
    if (seat.session != 0) {
      s.Reply(r, kReplyExists);
      return;
    }
    Rejoin(s, r, c);
    return;
  }
  if (InHand()) {
    s.Reply(r, kReplyEnterWait);
    return;
  }
  if (seat.Taken() && !seat.robot) {
    s.Reply(r, kReplyExists);
    return;
  }
  for (const Seat& other : seats_) {
    if (other.user == e.user) {  // seated on another chair of this table
      s.Reply(r, kReplyExists);
      return;
    }
  }
  Seat human;
  human.session = s.Id();
  human.user = e.user;
  if (!cfg_.usersPath.empty()) {
    auto u = nbx::LoadDirectoryUser(cfg_.usersPath, e.user);
    if (!u) {
      s.Reply(r, kReplyAuthFailed);
      return;
    }
    human.name = u->name;
    human.sex = u->sex;
    human.avatar = u->avatar;
    human.silver = u->silver;
    human.score = u->score;
    human.level = u->level;
  } else {
    human.name = std::to_string(e.user);
  }
  // Silver the user carried when it last left a table of this room comes back with it.
  if (auto carried = room_.accounts_.Of(e.user).carried) human.silver = *carried;
  if (seat.robot) RemoveSeat(c, /*tell=*/true);
  if (!Sit(c, human)) {
    s.Reply(r, kReplyFailed);
    return;
  }
  s.binding = {e.user, number_, c, 0};
  FillRobots();
  const auto info = TableInfo();
  s.Reply(r, kReplyTableInfo, info.data(), info.size());
  // At a random table the player learns where the server seated it and with whom.
  if (cfg_.randomTables) Push(s, kPushTablePlayers, TablePlayersBody(c));
  for (int o = 0; o < kChairs; ++o) {
    if (o != c && seats_[o].Taken()) Push(s, kPushPlayerEnter, UserRecord(o));
  }
  for (int o = 0; o < kChairs; ++o) {
    if (seats_[o].Taken() && (t_.ChairStatusFlags(o) & kChairReady))
      Push(s, kPushReady, ReadyBody(o));
  }
  PushAll(kPushPlayerEnter, UserRecord(c), s.Id());
  MaybeStart();
}

void RoomTable::Start(Session& s) {
  const int c = s.binding.chair;
  if (InHand() || !seats_[c].Taken() || seats_[c].session != s.Id()) return;
  if (t_.ChairStatusFlags(c) & kChairReady) return;
  t_.MarkChairReady(c);
  PushAll(kPushReady, ReadyBody(c));
  MaybeStart();
}

void RoomTable::Bid(Session& s, const Request& r, const BidBody& b) {
  const int c = s.binding.chair;
  Answer(s, r, DoBid(c, b.giveUp, b.points), Phase::kAuction);
}

void RoomTable::CallRob(Session& s, const Request& r, const CallRobBody& b) {
  const int c = s.binding.chair;
  Answer(s, r, DoCallRob(c, static_cast<callrob::Move>(b.move)), Phase::kAuction);
}

void RoomTable::Throw(Session& s, const Request& r, const ThrowBody& b) {
  const int c = s.binding.chair;
  Answer(s, r, DoThrow(c, b.cards.data(), b.count, b.claimedType), Phase::kPlay);
}

void RoomTable::GameMessage(Session& s, const Request& r, const GameMessageBody& g) {
  const int c = s.binding.chair;
  switch (g.innerId) {
    case kInnerTrusteeOn:
    case kInnerTrusteeOff: {
      const bool on = g.innerId == kInnerTrusteeOn;
      const int32_t flags = t_.ChairStatusFlags(c);
      t_.SetChairStatusFlags(c, on ? (flags | kChairTrustee) : (flags & ~kChairTrustee));
      const auto body = GameMessageEcho(c, g.innerId);
      if (r.replyWanted) {
        s.Reply(r, kReplyOk, body.data(), body.size());
        PushAll(kPushGameMessage, body, s.Id());
      } else {
        PushAll(kPushGameMessage, body);
      }
      return;
    }
    case kInnerBack: {
      t_.SetChairStatusFlags(c, t_.ChairStatusFlags(c) & ~kChairAutoPlay);
      s.Reply(r, kReplyOk);
      PushAll(kPushGameMessage, GameMessageEcho(c, kInnerComeBack));
      return;
    }
    case kInnerTimeOutHint: {
      s.Reply(r, kReplyOk);
      const int64_t now = srv_.EventMs();
      // A hint counts only once the turn is past its wait by the server's own clock.
      if (InHand() && turnStartMs_ >= 0 &&
          now >= turnStartMs_ + allowanceMs_ + (t_.ThrowWait() + 1) * 1000LL) {
        // The chair's time ran out: the same move and trustee mark as at the deadline.
        const int current = t_.CurrentChair();
        ActFor(current, /*robot=*/false);
        if (InHand()) TrusteeAfterTimeOut(current);
      }
      return;
    }
    default:
      s.Reply(r, kReplyOk);
      return;
  }
}

void RoomTable::CheckHand(Session& s, const Request& r) {
  s.Reply(r, InHand() && SeatOf(s) >= 0 ? kReplyHandRunning : kReplyOk);
}

void RoomTable::Leave(Session& s, const Request& r) {
  const int c = SeatOf(s);
  if (c < 0) {
    s.Reply(r, kReplyOk);
    return;
  }
  if (InHand() && (room_.roomOptions_ & kRoomOptNoLeaveInHand)) {
    s.Reply(r, kReplyLeaveRefused);
    return;
  }
  s.Reply(r, kReplyOk);
  s.binding = {};
  if (match_.active) {  // the chair stays the player's for the round
    GoOffline(c, /*tell=*/true);
    return;
  }
  if (InHand() && cfg_.leaveInHand == ServerConfig::kLeaveEnd) {
    EndForLeaver(c);
    return;
  }
  if (InHand()) {
    // The chair plays on by the server's hand until the hand ends.
    GoOffline(c, /*tell=*/true);
    return;
  }
  RemoveSeat(c, /*tell=*/true);
  DropRobotsIfAlone();
  RefillLeftChairs();
}

void RoomTable::SessionClosed(Session& s) {
  if (IsLooker(s)) {
    RemoveLooker(s);
    return;
  }
  const int c = SeatOf(s);
  if (c < 0) return;
  if (InHand() || match_.active) {
    GoOffline(c, /*tell=*/true);
  } else {
    RemoveSeat(c, /*tell=*/true);
    DropRobotsIfAlone();
    RefillLeftChairs();
  }
}

void RoomTable::CancelForStop() {
  if (!InHand()) return;
  Note(t_.CurrentChair(), kPushResult, "hand cancelled: the server stops");
  EndOfHand(t_.CurrentChair(), /*cancelled=*/1);
}

void RoomTable::Tick(int64_t now) {
  if (startAtMs_ >= 0 && now >= startAtMs_) {
    startAtMs_ = -1;
    if (match_.active) {
      AutoStartNow();  // a match's hands start by themselves
    } else {
      ReadyRobots();
      MaybeStart();
    }
  }
  if (autoStartAtMs_ >= 0 && now >= autoStartAtMs_) AutoStartNow();
  // The watchdog: a turn that outlived twice its time-out means the server's own clocks
  // failed; the hand is cancelled rather than left hanging.
  if (InHand() && now >= nextStallCheckMs_) {
    nextStallCheckMs_ = now + 1000;
    if (t_.TableStalled()) {
      std::fprintf(stderr, "qdzv-server: table %d stalled at chair %d; hand cancelled\n", number_,
                   t_.CurrentChair());
      EndOfHand(t_.CurrentChair(), /*cancelled=*/1);
      return;
    }
  }
  // Several server moves may fall due in one tick (robots without think time); a bounded
  // number per tick keeps the loop responsive.
  for (int i = 0; i < 8 && InHand(); ++i) {
    const int c = t_.CurrentChair();
    if (actAtMs_ >= 0 && now >= actAtMs_) {
      ActFor(c, seats_[c].robot);
    } else if (deadlineMs_ >= 0 && now >= deadlineMs_) {
      ActFor(c, false);
      if (InHand()) TrusteeAfterTimeOut(c);
    } else {
      break;
    }
  }
}

int RoomTable::ChairOfUser(int32_t user) const {
  for (int c = 0; c < kChairs; ++c)
    if (seats_[c].Taken() && !seats_[c].robot && seats_[c].user == user) return c;
  return -1;
}

int RoomTable::Humans() const {
  int n = 0;
  for (const Seat& s : seats_) n += s.Taken() && !s.robot ? 1 : 0;
  return n;
}

int RoomTable::SeatOf(const Session& s) const {
  for (int c = 0; c < kChairs; ++c)
    if (seats_[c].session != 0 && seats_[c].session == s.Id()) return c;
  return -1;
}

}  // namespace server
