/*
 * Turns client requests and clock ticks into calls on the match engine, and the engine's events
 * into replies and pushes. Requests reach the handlers registered in the constructor; log-in comes
 * first, because it binds the user to the session and fills sessions_, which later ownership
 * checks and pushes look up. Tick advances the engine, then feeds it the hands finished at real
 * tables. Events from ticks, finished hands and give-ups go through Dispatch, which seats a new
 * round before telling clients about it. The body builders read the engine's current state and
 * write fixed offsets into zero-filled buffers.
 */
#include "server/match_room.h"

#include <algorithm>
#include <cstdio>

#include "net/hall_records.h"
#include "net/nbx_message.h"
#include "net/user_directory.h"
#include "server/room.h"

namespace server {

namespace mb = match_body;
using nbx::hall::StartupPlayerRecord;
using nbx::hall::TableHead;

namespace {

// A body of fixed size written field by field.
struct Writer {
  // Starts as zeros, so a field that is not written goes out as 0 and a text shorter than its
  // field is already terminated.
  std::vector<uint8_t> bytes;
  explicit Writer(size_t n) : bytes(n, 0) {}
  void Word(size_t offset, int32_t v) {
    // A word that would cross the end is dropped silently, so the buffer must be sized for the
    // last offset used.
    if (offset + 4 <= bytes.size()) NbxStore32(bytes.data() + offset, static_cast<uint32_t>(v));
  }
  // A NUL-terminated text cut to the field (on a GBK character boundary).
  void Text(size_t offset, size_t size, const std::string& text) {
    if (offset + size > bytes.size() || size == 0) return;
    size_t n = 0;
    while (n < text.size()) {
      // A byte from 0x81 up leads a two-byte character, and both bytes are kept or dropped
      // together. With size 4 and two ASCII letters before such a character, n is 2 and 2 + 2
      // exceeds 3, so just the letters are copied and the NUL stays.
      size_t step = static_cast<uint8_t>(text[n]) >= 0x81 ? 2 : 1;
      if (n + step > size - 1 || n + step > text.size()) break;
      n += step;
    }
    std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(n), bytes.begin() + offset);
  }
};

// A body too short for the word reads as 0. Log-in refuses users of 0 or below, so a missing user
// cannot pass for a real one.
int32_t ReadWord(const std::vector<uint8_t>& b, size_t offset) {
  return offset + 4 <= b.size() ? static_cast<int32_t>(NbxLoad32(b.data() + offset)) : 0;
}

// Entry states of the ranking (read by the match list) and the result's own state.
int32_t StateOf(const MatchPlayer& p) {
  // Being still in is tested first, so this state also goes out for players in the middle of a
  // running match, not just at its end.
  if (p.In()) return mb::kResultFinished;
  return p.gaveUp ? mb::kResultGaveUp : mb::kResultEliminated;
}

}  // namespace

// The handlers capture this, so the room has to stay at its address and alive for as long as the
// server may call them.
MatchRoom::MatchRoom(Server& server, MatchSettings settings)
    : server_(server), engine_(std::move(settings)) {
  server_.Handle(kReqMatchLogon, [this](Session& s, const Request& r) { Logon(s, r); });
  server_.Handle(kReqMatchSignUp, [this](Session& s, const Request& r) { SignUp(s, r); });
  server_.Handle(kReqMatchGiveUp, [this](Session& s, const Request& r) { GiveUp(s, r); });
  server_.Handle(kReqMatchReady, [this](Session& s, const Request& r) { Ready(s, r); });
  server_.Handle(kReqMatchState, [this](Session& s, const Request& r) { State(s, r); });
  server_.AlsoOnTick([this](int64_t now) { Tick(now); });
  server_.AlsoOnSessionClosed([this](Session& s) { Closed(s); });
}

// Delegates first so that the handlers and the engine exist, then adds the tables. The count is
// for the full field, the most a round can need: 6 players at three chairs take 2 tables. The
// engine is switched to table hands here because that is allowed only before the start.
MatchRoom::MatchRoom(Server& server, MatchSettings settings, Room& room)
    : MatchRoom(server, std::move(settings)) {
  room_ = &room;
  firstTable_ = room.AddMatchTables(engine_.Settings().players / RoomTable::kChairs);
  engine_.PlayHandsAtTables();
}

// Until SeatTables has run for the engine's current round, the room's tables still hold the
// previous seating. Comparing seatedRound_ with the round keeps a caller from getting a table
// where the user no longer sits.
RoomTable* MatchRoom::TableOfUser(int32_t user) const {
  const MatchPlayer* p = engine_.Find(user);
  if (room_ == nullptr || p == nullptr || p->table < 0 || seatedRound_ != engine_.Round() ||
      engine_.Phase() != MatchPhase::kRunning)
    return nullptr;
  return &room_->TableAt(RoomTableOf(p->table));
}

// Runs on every Dispatch, even one without events, so it must be cheap to repeat. seatedRound_
// makes it act once per round and clear the tables once after the end.
void MatchRoom::SeatTables() {
  if (room_ == nullptr) return;
  const int tables = engine_.Settings().players / RoomTable::kChairs;
  if (engine_.Phase() == MatchPhase::kOver) {
    if (seatedRound_ != 0)
      for (int t = 0; t < tables; ++t) room_->TableAt(RoomTableOf(t)).ClearMatch();
    seatedRound_ = 0;
    return;
  }
  if (engine_.Phase() != MatchPhase::kRunning || seatedRound_ == engine_.Round()) return;
  seatedRound_ = engine_.Round();
  for (int t = 0; t < tables; ++t) {
    RoomTable& table = room_->TableAt(RoomTableOf(t));
    // A later round may fill fewer tables than the first. With 2 tables added and 1 in use, index
    // 1 is cleared so that its former players do not stay seated.
    if (t >= engine_.Tables()) {
      table.ClearMatch();
      continue;
    }
    std::array<RoomTable::MatchSeat, RoomTable::kChairs> seats;
    for (const MatchPlayer* p : engine_.TablePlayers(t)) {
      if (p->chair < 0 || p->chair >= RoomTable::kChairs) continue;
      auto& seat = seats[static_cast<size_t>(p->chair)];
      seat.user = p->user;
      seat.name = p->name;
      seat.robot = p->robot;
      // A player who gave up is played by the server.
      Session* s = p->robot || !p->In() ? nullptr : SessionOf(p->user);
      // Session id 0 marks a chair without a client: a robot, a player who gave up, or one who is
      // not connected now.
      seat.session = s ? s->Id() : 0;
    }
    table.SeatMatch(seats, engine_.Settings().handsPerRound, engine_.Settings().tableDelayMs);
  }
}

// A session that is closed but still listed counts as absent, so callers need not check again
// before pushing.
Session* MatchRoom::SessionOf(int32_t user) const {
  auto it = sessions_.find(user);
  if (it == sessions_.end()) return nullptr;
  Session* s = server_.FindSession(it->second);
  return s && !s->Closed() ? s : nullptr;
}

// The id comparison matters after a second log-in: the older connection still carries the user in
// its binding, but sessions_ points at the newer one, so requests from the older are refused. The
// test for user 0 keeps out sessions that have not logged in.
bool MatchRoom::Owns(const Session& s, const std::vector<uint8_t>& body, size_t used) const {
  if (body.size() < used || s.binding.user == 0) return false;
  auto it = sessions_.find(s.binding.user);
  return ReadWord(body, 0) == s.binding.user && it != sessions_.end() && it->second == s.Id();
}

// Tries the name held by the match, then the user directory if one is configured, then the number
// as text, so there is always something to show.
std::string MatchRoom::NameOf(int32_t user) const {
  if (const MatchPlayer* p = engine_.Find(user); p && !p->name.empty()) return p->name;
  const std::string& path = server_.Config().usersPath;
  if (!path.empty())
    if (auto u = nbx::LoadDirectoryUser(path, user)) return u->name;
  return std::to_string(user);
}

void MatchRoom::Logon(Session& s, const Request& r) {
  const int32_t user = ReadWord(r.body, 0);
  if (r.body.size() < mb::kLogonUsed || user <= 0) {
    s.Reply(r, kReplyBadParameter);
    return;
  }
  // A session logs in once; another user's log-in on it is refused.
  if (s.binding.user != 0 && s.binding.user != user) {
    s.Reply(r, kReplyAuthFailed);
    return;
  }
  // The user comes back on a new connection: the old one is closed.
  if (Session* old = SessionOf(user); old && old != &s) old->Close("logged in again");
  s.binding.user = user;
  s.binding.table = -1;
  s.binding.chair = 0;
  sessions_[user] = s.Id();
  const int64_t now = server_.EventMs();
  // Must come before Countdown, which reads the time to the start: the first log-in is what sets
  // that clock going.
  engine_.Announce(now);
  const MatchPlayer* p = engine_.Find(user);
  switch (engine_.Phase()) {
    case MatchPhase::kSignUp: {
      // The flag and the lookup are tested before SignUp, which changes the match. Signing up
      // ahead of Countdown lets the answer's count include this user. p points into the engine's
      // player list, so it is not used again after this call.
      const bool signUp = engine_.Settings().signUpAtLogon && p == nullptr &&
                          engine_.SignUp(user, NameOf(user), now);
      auto body = Countdown(user, now);
      s.Reply(r, kReplyMatchCountdown, body.data(), body.size());
      server_.RecordEvent(user, -1, kReplyMatchCountdown, "match log-in: sign-up open");
      if (signUp) {
        s.Push(kPushSignUpOk);
        server_.RecordEvent(user, -1, kPushSignUpOk, "signed up at log-in");
        PushSignUpCount();
      }
      return;
    }
    case MatchPhase::kRunning:
      if (p && p->In()) {
        // Back in a running match: the countdown answer at the running state, then the
        // current table and the ranking.
        auto body = Countdown(user, now);
        s.Reply(r, kReplyMatchCountdown, body.data(), body.size());
        // The table learns of the new session before the table data goes out. Without real tables
        // the pointer is null and this step is skipped.
        if (RoomTable* t = TableOfUser(user)) t->MatchAttach(s, user);
        auto table = TableData(user);
        s.Push(kPushMatchTable, table.data(), table.size());
        auto ranking = Ranking();
        s.Push(kPushMatchRanking, ranking.data(), ranking.size());
        server_.RecordEvent(user, p->chair, kReplyMatchCountdown, "match log-in: back in");
      } else if (p) {
        s.Reply(r, kReplyMatch210531);  // washed out
        server_.RecordEvent(user, -1, kReplyMatch210531, "match log-in: washed out");
      } else {
        s.Reply(r, kReplyMatch210533);  // started without the user
        server_.RecordEvent(user, -1, kReplyMatch210533, "match log-in: already started");
      }
      return;
    case MatchPhase::kOver:
      s.Reply(r, kReplyMatch210534);
      server_.RecordEvent(user, -1, kReplyMatch210534, "match log-in: match over");
      return;
  }
}

void MatchRoom::SignUp(Session& s, const Request& r) {
  // This reply only acknowledges the request. Whether the sign-up worked is told by the push that
  // follows.
  if (r.replyWanted) s.Reply(r, kReplyOk);
  if (!Owns(s, r.body, mb::kSignUpUsed)) {
    auto board = Board("报名失败:请先登入比赛。");
    s.Push(kPushSignUpFailed, board.data(), board.size());
    server_.RecordEvent(s.binding.user, -1, kPushSignUpFailed, "sign-up refused: not its user");
    return;
  }
  const int32_t user = s.binding.user;
  if (!engine_.SignUp(user, NameOf(user), server_.EventMs())) {
    // The engine answers just false, so the reason is worked out again here. The phase has to be
    // tested first, since a signed-up user is also found once the match runs; what remains after
    // both tests is a full field.
    const char* why = engine_.Phase() != MatchPhase::kSignUp ? "报名失败:比赛已经开始。"
                      : engine_.Find(user)                  ? "您已经报名了。"
                                                            : "报名失败:人数已满。";
    auto board = Board(why);
    s.Push(kPushSignUpFailed, board.data(), board.size());
    server_.RecordEvent(user, -1, kPushSignUpFailed, "sign-up refused");
    return;
  }
  s.Push(kPushSignUpOk);
  server_.RecordEvent(user, -1, kPushSignUpOk, "signed up");
  PushSignUpCount();
}

void MatchRoom::GiveUp(Session& s, const Request& r) {
  if (r.replyWanted) s.Reply(r, kReplyOk);
  const int32_t user = s.binding.user;
  if (!Owns(s, r.body, mb::kSignUpUsed)) {
    auto board = Board("退赛失败:请先登入比赛。");
    s.Push(kPushWithdrawFailed, board.data(), board.size());
    server_.RecordEvent(user, -1, kPushWithdrawFailed, "give-up refused: not its user");
    return;
  }
  // The same request means two things: before the start it takes back the sign-up, which frees the
  // place and yields no events; afterwards it ends the player's match.
  if (engine_.Phase() == MatchPhase::kSignUp) {
    if (!engine_.Withdraw(user)) {
      auto board = Board("退赛失败:您还没有报名。");
      s.Push(kPushWithdrawFailed, board.data(), board.size());
      server_.RecordEvent(user, -1, kPushWithdrawFailed, "withdrawal refused");
      return;
    }
    s.Push(kPushWithdrawn);
    server_.RecordEvent(user, -1, kPushWithdrawn, "withdrawn");
    PushSignUpCount();
    return;
  }
  std::vector<MatchEvent> events;
  if (!engine_.GiveUp(user, &events)) {
    auto board = Board("退赛失败:您不在比赛中。");
    s.Push(kPushWithdrawFailed, board.data(), board.size());
    server_.RecordEvent(user, -1, kPushWithdrawFailed, "give-up refused");
    return;
  }
  server_.RecordEvent(user, -1, kReqMatchGiveUp, "gave up");
  // Done before Dispatch, which may clear or reseat the tables. If the give-up ended the match,
  // TableOfUser returns null and SeatTables clears the table instead.
  if (RoomTable* t = TableOfUser(user)) t->MatchDetach(user);
  Dispatch(events);
}

// Changes nothing in the match: the start follows the engine's countdown and does not wait for
// clients to be ready.
void MatchRoom::Ready(Session& s, const Request& r) {
  if (r.replyWanted) s.Reply(r, kReplyOk);
  server_.RecordEvent(s.binding.user, -1, kReqMatchReady, "ready after the begin");
}

void MatchRoom::State(Session& s, const Request& r) {
  // The client asks while it waits for its next table; the table and ranking pushes come on
  // their own, so the answer says nothing more.
  if (r.replyWanted) s.Reply(r, kReplyOk);
  server_.RecordEvent(s.binding.user, -1, kReqMatchState, "state asked");
}

void MatchRoom::Tick(int64_t now) {
  for (const auto& [user, sid] : sessions_)
    if (Session* s = server_.FindSession(sid)) s->KeepOpen(now);
  // The engine's own clock goes first, so a start that falls due has its tables seated before
  // their hands are collected below.
  Dispatch(engine_.Tick(now));
  // The hands the match's tables finished since the last tick.
  for (int t = 0; room_ != nullptr && t < engine_.Tables(); ++t) {
    for (const RoomTable::MatchHand& h : room_->TableAt(RoomTableOf(t)).TakeMatchHands()) {
      const int round = engine_.Round();
      Dispatch(engine_.HandPlayed(t, h.scoreChange, now));
      // HandPlayed may end the round, and Dispatch then reseats the tables at once. Hands left in
      // this list belong to the old round; reported after a move from round 1 to 2, they would
      // count towards round 2.
      if (engine_.Round() != round || engine_.Phase() != MatchPhase::kRunning) break;
    }
  }
}

// Only the session currently listed for the user is removed, so the late close of a replaced
// connection has no effect. The engine is not told, so a sign-up made earlier stays in force.
void MatchRoom::Closed(Session& s) {
  auto it = sessions_.find(s.binding.user);
  if (it != sessions_.end() && it->second == s.Id()) {
    sessions_.erase(it);
    // The match goes on; the server plays the player's chair until it logs in again.
    server_.RecordEvent(s.binding.user, -1, kLocalPeerClosed, "match client left");
  }
}

void MatchRoom::Dispatch(const std::vector<MatchEvent>& events) {
  // Comes before the pushes, so that a client told of its table finds it already seated.
  SeatTables();
  for (const MatchEvent& e : events) {
    // User 0 stands for everybody and has neither session nor player. A player without a live
    // session still gets its event recorded, just not pushed. Bodies are built from the engine as
    // it is after the whole batch, not as it was when the event arose.
    Session* s = e.user ? SessionOf(e.user) : nullptr;
    const MatchPlayer* p = e.user ? engine_.Find(e.user) : nullptr;
    switch (e.kind) {
      case MatchEvent::kBegin: {
        Writer w(mb::kBeginSize);
        w.Word(0, engine_.Settings().matchId);
        w.Word(4, engine_.Settings().players);
        w.Word(8, engine_.Settings().rounds);
        w.Word(12, engine_.Settings().handsPerRound);
        if (s) s->Push(kPushMatchBegin, w.bytes.data(), w.bytes.size());
        server_.RecordEvent(e.user, -1, kPushMatchBegin, "match begins");
        break;
      }
      case MatchEvent::kTable: {
        if (s) {
          if (room_ == nullptr) {  // a real table binds its players itself
            s->binding.table = p ? p->table : -1;
            s->binding.chair = p ? p->chair : 0;
          }
          auto body = TableData(e.user);
          s->Push(kPushMatchTable, body.data(), body.size());
        }
        server_.RecordEvent(e.user, p ? p->chair : -1, kPushMatchTable,
                            "round " + std::to_string(engine_.Round()) + " table " +
                                std::to_string(p ? p->table : -1));
        break;
      }
      case MatchEvent::kRanking: {
        // Goes to everyone logged in here, including users who are not in the match or are already
        // out.
        PushAll(kPushMatchRanking, Ranking());
        server_.RecordEvent(0, -1, kPushMatchRanking,
                            "round " + std::to_string(engine_.Round()) + " hand " +
                                std::to_string(engine_.HandsPlayed()));
        break;
      }
      case MatchEvent::kPromoted: {
        Writer w(mb::kPromotionSize);
        w.Word(16, 0);  // a chat notice, not a picture
        w.Word(20, 0);  // no table still plays
        w.Word(24, engine_.Promoted());
        char text[96];
        std::snprintf(text, sizeof text, "恭喜您晋级第%d轮!", engine_.Round());
        // The field has 160 - 28 = 132 bytes, more than the 96-byte buffer, so the notice is not
        // cut here.
        w.Text(28, mb::kPromotionSize - 28, text);
        if (s) s->Push(kPushPromotionInfo, w.bytes.data(), w.bytes.size());
        server_.RecordEvent(e.user, -1, kPushPromotionInfo, "promoted");
        break;
      }
      case MatchEvent::kEliminated:
      case MatchEvent::kFinished: {
        if (s) {
          // Both endings send the same two bodies, in this order; the state word inside the result
          // tells finishing, elimination and giving up apart.
          auto over = Over(e.user);
          s->Push(kPushMatchOver, over.data(), over.size());
          auto result = Result(e.user);
          s->Push(kPushMatchResult, result.data(), result.size());
        }
        server_.RecordEvent(e.user, -1, kPushMatchResult,
                            std::string(e.kind == MatchEvent::kFinished ? "finished" : "out") +
                                " rank " + std::to_string(p ? p->finalRank : 0));
        break;
      }
    }
  }
}

void MatchRoom::PushAll(uint32_t id, const std::vector<uint8_t>& body) {
  for (const auto& [user, sid] : sessions_)
    if (Session* s = server_.FindSession(sid); s && !s->Closed()) s->Push(id, body.data(), body.size());
}

void MatchRoom::PushSignUpCount() {
  // The extra 4 bytes make room for the count: a word at offset 8 ends at byte 12, and Word would
  // drop it from an 8-byte body.
  Writer w(mb::kSignUpCountSize + 4);
  w.Word(0, engine_.Settings().matchId);
  w.Word(8, engine_.SignedUp());
  PushAll(kPushSignUpCount, w.bytes);
}

std::vector<uint8_t> MatchRoom::Countdown(int32_t user, int64_t now) const {
  Writer w(mb::kCountdownSize);
  StartupPlayerRecord own;
  own.SetUserId(user);
  own.SetName(NameOf(user));
  if (const MatchPlayer* p = engine_.Find(user)) {
    own.SetMatchScore(p->score);
    // Before the start no hand has been played, so the rank goes out as 0 instead of a place in
    // sign-up order.
    own.SetRank(engine_.Phase() == MatchPhase::kSignUp ? 0 : engine_.RankOf(user));
  }
  std::copy(own.data(), own.data() + mb::kCountdownPlayer, w.bytes.begin());
  const size_t status = mb::kCountdownPlayer;
  w.Word(status + 0, engine_.Settings().matchId);
  int32_t state = engine_.Phase() == MatchPhase::kSignUp    ? mb::kStateSignUp
                  : engine_.Phase() == MatchPhase::kRunning ? mb::kStateRunning
                                                            : mb::kStateOver;
  w.Word(status + 8, state);
  const int64_t ms = engine_.MsToStart(now);
  // A negative time means the countdown has not begun, and the full sign-up time is shown.
  // Otherwise milliseconds are rounded up: 1500 gives 2 and 1 gives 1, so 0 appears only once the
  // start is due.
  const int64_t seconds = ms < 0 ? int64_t{engine_.Settings().signUpSeconds} : (ms + 999) / 1000;
  w.Word(status + 32, static_cast<int32_t>(seconds));
  w.Word(status + 44, engine_.SignedUp());
  return w.bytes;
}

std::vector<uint8_t> MatchRoom::Ranking() const {
  auto order = engine_.Ranking();
  // The header's count and the body size both come from this capped number, so they agree. Six
  // players give 24 + 64 * 6 = 408 bytes.
  const size_t n = std::min(order.size(), mb::kMaxRankingEntries);
  Writer w(mb::kRankingHeader + mb::kRankingEntry * n);
  w.Word(0, engine_.Settings().matchId);
  w.Word(4, static_cast<int32_t>(n));
  w.Word(8, engine_.Promoted());
  w.Word(12, engine_.Remaining());
  w.Word(16, engine_.Round());
  w.Word(20, 0);  // no qualifying order: the entries sort by rank alone
  for (size_t i = 0; i < n; ++i) {
    const MatchPlayer& p = *order[i];
    // Entries follow the header without gaps: the third, i = 2, starts at 24 + 128 = 152. Its name
    // takes the second half of the 64 bytes, at most 31 bytes and a NUL.
    const size_t e = mb::kRankingHeader + mb::kRankingEntry * i;
    w.Word(e + 0, p.user);
    w.Word(e + 4, p.score);
    w.Word(e + 8, p.reward);
    w.Word(e + 12, engine_.RankOf(p.user));
    w.Word(e + 16, StateOf(p));
    w.Word(e + 20, p.In() ? 0 : 1);
    w.Text(e + 32, 32, p.name);
  }
  return w.bytes;
}

std::vector<uint8_t> MatchRoom::TableData(int32_t user) const {
  const MatchPlayer* me = engine_.Find(user);
  auto seats = me ? engine_.TablePlayers(me->table) : std::vector<const MatchPlayer*>{};
  TableHead head;
  head.SetRoomId(server_.Config().roomId);
  head.SetWord1(engine_.Settings().matchId);
  // Clients get the room's numbering when real tables are used: match table 1 with firstTable_ at
  // 4 is sent as 5. A user outside the match gets -1 and no player records.
  head.SetTableNumber(!me ? -1 : room_ ? RoomTableOf(me->table) : me->table);
  head.SetPlayerCount(static_cast<int32_t>(seats.size()));
  head.SetRound(engine_.Round());
  std::vector<uint8_t> out(head.data(), head.data() + head.size());
  // One record per seated player follows the head in chair order, as many as the count set above.
  for (const MatchPlayer* p : seats) {
    StartupPlayerRecord r;
    r.SetUserId(p->user);
    r.SetName(p->name);
    r.SetRank(engine_.RankOf(p->user));
    r.SetMatchScore(p->score);
    // The silver field carries the player's match reward, not a balance.
    r.SetSilver(p->reward);
    out.insert(out.end(), r.data(), r.data() + r.size());
  }
  return out;
}

std::vector<uint8_t> MatchRoom::Result(int32_t user) const {
  Writer w(mb::kResultSize);
  const MatchPlayer* p = engine_.Find(user);
  w.Word(12, user);
  w.Word(16, p ? StateOf(*p) : mb::kResultEliminated);
  // Uses the rank fixed when the player left or the match ended, not RankOf, which follows the
  // current order. A user the match does not know gets rank 0, no reward and the eliminated state.
  w.Word(20, p ? p->finalRank : 0);
  w.Word(32, p ? p->reward : 0);
  return w.bytes;
}

std::vector<uint8_t> MatchRoom::Over(int32_t user) const {
  Writer w(mb::kOverSize);
  const MatchPlayer* p = engine_.Find(user);
  w.Word(0, user);
  w.Word(4, p ? p->finalRank : 0);
  w.Word(8, engine_.Settings().matchId);
  return w.bytes;
}

std::vector<uint8_t> MatchRoom::Board(const std::string& text) const {
  // The text starts after 16 zero bytes and is cut to 63 bytes plus the NUL, for a body of 80.
  Writer w(16 + mb::kBoardTextSize);
  w.Text(16, mb::kBoardTextSize, text);
  return w.bytes;
}

}  // namespace server
