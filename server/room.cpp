#include "server/room.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "net/nbx_message.h"
#include "net/user_directory.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "server/chat.h"
#include "server/game_bodies.h"
#include "server/leave_penalty.h"
#include "server/lookers.h"
#include "server/persist.h"
#include "server/play_reading.h"
#include "server/room_requests.h"
#include "table/autoplay.h"
#include "table/call_rob.h"
#include "table/landlord_table.h"

namespace server {

namespace {

constexpr int kChairs = 3;
constexpr int32_t kRoomOptSilver = 0x4;
constexpr int32_t kRoomOptNoLeaveInHand = 0x4000;
constexpr int32_t kRobotMoney = 1000;
constexpr int32_t kRobotScore = 100;

class ServerUser : public TableUser {
 public:
  int IsActive() const override { return active; }
};

// The text of a name slot: at most size - 1 bytes and a terminating zero.
void PutText(std::vector<uint8_t>& b, size_t offset, const std::string& text, size_t size) {
  if (offset + size > b.size() || size == 0) return;
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(b.data() + offset, text.data(), n);
  b[offset + n] = 0;
}

std::vector<uint8_t> WordsToBytes(const int32_t* w, size_t words) {
  std::vector<uint8_t> out(4 * words);
  for (size_t i = 0; i < words; ++i) NbxStore32(out.data() + 4 * i, static_cast<uint32_t>(w[i]));
  return out;
}

}  // namespace

// One table of the room: the table model, who sits where, and the hand's clocks.
class RoomTable {
 public:
  RoomTable(Room& room, Server& server, int number)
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

  // The room id is also the key of every per-room table setting.
  static CardTableSetup Setup(int32_t roomId, int number) {
    CardTableSetup s = CardTableSetup::Landlord();
    s.roomId = roomId;
    s.tableNumber = number;
    return s;
  }

  LandlordTable& Model() { return t_; }
  int HandsPlayed() const { return hands_.load(); }
  int Number() const { return number_; }

  struct Seat {
    uint32_t session = 0;  // 0: a robot, an offline player or nobody
    int32_t user = 0;
    bool robot = false;
    bool offline = false;
    std::string name;
    int32_t sex = 0, avatar = 0, silver = 0, score = 0, level = 0;
    bool Taken() const { return user != 0; }
  };

  bool InHand() const { return phase_ != Phase::kWaiting; }

  // ---- requests

  void Enter(Session& s, const Request& r, const EnterBody& e) {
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
    std::vector<int32_t> info(1096 / 4, 0);
    t_.BuildTableInfo(info.data(), 1096);
    auto bytes = WordsToBytes(info.data(), info.size());
    s.Reply(r, kReplyTableInfo, bytes.data(), bytes.size());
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

  void Start(Session& s) {
    const int c = s.binding.chair;
    if (InHand() || !seats_[c].Taken() || seats_[c].session != s.Id()) return;
    if (t_.ChairStatusFlags(c) & kChairReady) return;
    t_.MarkChairReady(c);
    PushAll(kPushReady, ReadyBody(c));
    MaybeStart();
  }

  void Bid(Session& s, const Request& r, const BidBody& b) {
    const int c = s.binding.chair;
    Answer(s, r, DoBid(c, b.giveUp, b.points), Phase::kAuction);
  }

  void CallRob(Session& s, const Request& r, const CallRobBody& b) {
    const int c = s.binding.chair;
    Answer(s, r, DoCallRob(c, static_cast<callrob::Move>(b.move)), Phase::kAuction);
  }

  void Throw(Session& s, const Request& r, const ThrowBody& b) {
    const int c = s.binding.chair;
    Answer(s, r, DoThrow(c, b.cards.data(), b.count, b.claimedType), Phase::kPlay);
  }

  void Pass(Session& s, const Request& r) { Answer(s, r, DoPass(s.binding.chair), Phase::kPlay); }

  void GameMessage(Session& s, const Request& r, const GameMessageBody& g) {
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

  void CheckHand(Session& s, const Request& r) {
    s.Reply(r, InHand() && SeatOf(s) >= 0 ? kReplyHandRunning : kReplyOk);
  }

  void Leave(Session& s, const Request& r) {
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

  void SessionClosed(Session& s) {
    if (IsLooker(s)) {
      RemoveLooker(s);
      return;
    }
    const int c = SeatOf(s);
    if (c < 0) return;
    if (InHand()) {
      GoOffline(c, /*tell=*/true);
    } else {
      RemoveSeat(c, /*tell=*/true);
      DropRobotsIfAlone();
      RefillLeftChairs();
    }
  }

  // The server stops: a running hand ends cancelled, with no change for anybody.
  void CancelForStop() {
    if (!InHand()) return;
    Note(t_.CurrentChair(), kPushResult, "hand cancelled: the server stops");
    EndOfHand(t_.CurrentChair(), /*cancelled=*/1);
  }

  // ---- the clock

  void Tick(int64_t now) {
    if (startAtMs_ >= 0 && now >= startAtMs_) {
      startAtMs_ = -1;
      ReadyRobots();
      MaybeStart();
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

  int SeatOf(const Session& s) const {
    for (int c = 0; c < kChairs; ++c)
      if (seats_[c].session != 0 && seats_[c].session == s.Id()) return c;
    return -1;
  }

  // ---- silver between hands and moving to another table

  int32_t CarriedSilver(const Session& s) const {
    const int c = SeatOf(s);
    return c >= 0 ? seats_[c].silver : 0;
  }

  // Moves silver into (delta > 0) or out of the session's chair between hands and tells the
  // table; 0, or the reply that refuses it.
  uint32_t MoveSilver(Session& s, int32_t delta, int32_t kind, bool whileReady) {
    const int c = SeatOf(s);
    if (c < 0) return kReplyBadParameter;
    if (InHand()) return kReplyPlayingNoTransfer;
    if (!whileReady && (t_.ChairStatusFlags(c) & kChairReady)) return kReplyReadyNoTransfer;
    Seat& seat = seats_[c];
    const int64_t after = int64_t{seat.silver} + delta;
    if (after < 0 || after > INT32_MAX) return kReplyNotEnough;
    seat.silver = static_cast<int32_t>(after);
    if (TableUser* u = t_.SeatUser(c)) u->deposit = seat.silver;
    const int32_t amount = delta < 0 ? -delta : delta;
    PushAll(kPushSilver, SilverNoticeBody(seat.user, c, kind, amount, seat.silver));
    return 0;
  }

  // A chair a player moving here may take (free or held by a robot); -1 when none.
  int FreeChair() const {
    if (InHand()) return -1;
    for (int c = 0; c < kChairs; ++c)
      if (!seats_[c].Taken() || seats_[c].robot) return c;
    return -1;
  }

  // The session's player leaves for another table: the others here are told.
  Seat TakeOut(Session& s) {
    const int c = SeatOf(s);
    Seat seat = seats_[c];
    s.binding = {};
    RemoveSeat(c, /*tell=*/true);
    DropRobotsIfAlone();
    RefillLeftChairs();
    return seat;
  }

  // The player that left another table sits on chair c here; it learns the players by 211700.
  void SeatMoved(Session& s, const Request& r, Seat seat, int c) {
    if (seats_[c].robot) RemoveSeat(c, /*tell=*/true);
    seat.session = s.Id();
    seat.offline = false;
    if (!Sit(c, seat)) {
      s.Reply(r, kReplyFailed);
      return;
    }
    s.binding = {seat.user, number_, c, 0};
    FillRobots();
    s.Reply(r, kReplyOk);
    int n = 0;
    for (const Seat& o : seats_) n += o.Taken() ? 1 : 0;
    Words head(68);
    head.Set(0, seat.user).Set(1, cfg_.roomId).Set(2, number_).Set(3, c).Set(4, n);
    std::vector<uint8_t> body = head.Bytes();
    for (int o = 0; o < kChairs; ++o) {
      if (!seats_[o].Taken()) continue;
      const auto rec = UserRecord(o);
      body.insert(body.end(), rec.begin(), rec.end());
    }
    Push(s, kPushTableChanged, body);
    for (int o = 0; o < kChairs; ++o) {
      if (seats_[o].Taken() && (t_.ChairStatusFlags(o) & kChairReady))
        Push(s, kPushReady, ReadyBody(o));
    }
    PushAll(kPushPlayerEnter, UserRecord(c), s.Id());
    MaybeStart();
  }

  // ---- lookers-on, chat and the table view (the session is a player or a looker-on here)

  bool IsLooker(const Session& s) { return lookers_.BySession(s.Id()) != nullptr; }

  void EnterLooker(Session& s, const Request& r, const EnterBody& e) {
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
    if (!cfg_.usersPath.empty() && !nbx::LoadDirectoryUser(cfg_.usersPath, e.user)) {
      s.Reply(r, kReplyAuthFailed);
      return;
    }
    auto u = std::make_unique<ServerUser>();
    u->userId = e.user;
    u->chair = e.chair;
    u->lookerOn = 1;
    if (t_.AddUser(std::move(u)) < 0) {
      s.Reply(r, kReplyExists);
      return;
    }
    lookers_.Add(s.Id(), e.user, e.chair);
    s.binding = {e.user, number_, e.chair, 1};
    std::vector<int32_t> info(1096 / 4, 0);
    t_.BuildTableInfo(info.data(), 1096);
    auto bytes = WordsToBytes(info.data(), info.size());
    s.Reply(r, kReplyTableInfo, bytes.data(), bytes.size());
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

  void RemoveLooker(Session& s) {
    const Looker* l = lookers_.BySession(s.Id());
    if (l == nullptr) return;
    const int32_t user = l->user;
    lookers_.Remove(user);
    t_.RemoveLooker(user, 1);
    s.binding = {};
    PushAll(kPushLookerLeft, LookerLeftPush(user));
  }

  std::vector<uint8_t> ChairView(int chair, int lookerOn) {
    std::vector<int32_t> view(kGameDataBytes / 4, 0);
    t_.BuildChairView(view.data(), kGameDataBytes, chair, lookerOn);
    return WordsToBytes(view.data(), view.size());
  }

  // 201140: the table as the asker may see it.
  void SendTableState(Session& s, const Request& r) {
    const auto view = ChairView(s.binding.chair, IsLooker(s) ? 1 : 0);
    s.Reply(r, kReplyOk, view.data(), view.size());
  }

  void Chat(Session& s, const ChatBody& c) {
    const std::string text = RelayedChatText(c.text.data(), c.text.size());
    if (!text.empty()) PushAll(kPushChat, ChatPushBody(s.binding.user, text));
  }

  // 201200: the called user, when it is at this table, is told who calls it.
  void Call(Session& s, const CallBody& c) {
    uint32_t to = 0;
    int chair = -1;
    for (int o = 0; o < kChairs; ++o) {
      if (seats_[o].session != 0 && seats_[o].user == c.called) {
        to = seats_[o].session;
        chair = o;
      }
    }
    if (const Looker* l = lookers_.ByUser(c.called)) {
      to = l->session;
      chair = l->chair;
    }
    Session* target = to != 0 ? srv_.FindSession(to) : nullptr;
    if (target == nullptr) return;
    Push(*target, kPushCall,
         Words(40)
             .Set(0, s.binding.user)
             .Set(1, cfg_.roomId)
             .Set(2, number_)
             .Set(3, s.binding.chair)
             .Set(4, c.called)
             .Set(5, chair)
             .Bytes());
  }

  // 229550: a looker-on asks the player it watches to see the hand.
  void AskCardView(Session& s) {
    const Looker* l = lookers_.BySession(s.Id());
    if (l == nullptr || !InHand()) return;
    Session* player =
        seats_[l->chair].session != 0 ? srv_.FindSession(seats_[l->chair].session) : nullptr;
    if (player == nullptr) return;
    Push(*player, kPushCardViewRequest,
         CardViewRequestPush(l->user, cfg_.roomId, number_, l->chair));
  }

  // 229560: the player's answer goes to the looker-on that watches it; an allowed view of a
  // running hand shows the looker-on the cards the player holds now.
  void AnswerCardView(Session& s, const CardViewAnswerBody& a) {
    const int c = SeatOf(s);
    Looker* l = lookers_.ByUser(a.asker);
    if (c < 0 || l == nullptr || l->chair != c) return;
    Session* looker = srv_.FindSession(l->session);
    if (looker == nullptr) return;
    Push(*looker, kPushCardViewAnswer,
         CardViewAnswerPush(seats_[c].user, cfg_.roomId, number_, c, l->user, a.allow));
    l->cardsShown = a.allow != 0 && InHand();
    if (!l->cardsShown) return;
    int32_t hand[20];
    const int n = t_.GetHandCards(c, hand, 20);
    Push(*looker, kPushCardsShown, CardsShownPush(seats_[c].user, c, hand, n));
  }

 private:
  enum class Phase { kWaiting, kAuction, kPlay };

  // ---- seating

  bool Sit(int c, const Seat& seat) {
    auto u = std::make_unique<ServerUser>();
    u->userId = seat.user;
    u->chair = c;
    u->kind = seat.robot ? kUserKindRobot : 0;
    u->score = seat.score;
    u->deposit = seat.silver;
    u->level = seat.level;
    if (t_.AddUser(std::move(u)) < 0) return false;
    // In a silver room every chair plays for its silver.
    const int32_t options = t_.ChairOptions(c);
    t_.SetChairOptions(c, (room_.roomOptions_ & kRoomOptSilver) ? (options | kChairOptDeposit)
                                                                : (options & ~kChairOptDeposit));
    seats_[c] = seat;
    return true;
  }

  void RemoveSeat(int c, bool tell) {
    if (!seats_[c].Taken()) return;
    const int32_t user = seats_[c].user;
    if (!seats_[c].robot) room_.accounts_.Of(user).carried = seats_[c].silver;
    t_.RemoveUser(user, 1);
    seats_[c] = Seat{};
    if (tell) PushAll(kPushPlayerLeft, Words(36).Set(0, user).Set(1, c).Set(7, number_).Bytes());
  }

  // The robot that sits in chair c of this table.
  Seat RobotSeat(int c) {
    Seat robot;
    robot.robot = true;
    robot.user = cfg_.robotIdBase + number_ * kChairs + c;
    robot.name = t_.RobotName(c);
    robot.silver = kRobotMoney;
    robot.score = kRobotScore;
    return robot;
  }

  void FillRobots() {
    if (!cfg_.robots) return;
    for (int c = 0; c < kChairs; ++c) {
      if (seats_[c].Taken()) continue;
      Seat robot = RobotSeat(c);
      if (!Sit(c, robot)) continue;
      t_.MarkChairReady(c);
    }
  }

  // A chair left between hands while a player stays goes to a robot, so that the table can
  // start again without waiting for somebody to come. Outside a result pause the robot is ready
  // at once (in the pause it gets ready with the others).
  void RefillLeftChairs() {
    if (!cfg_.robots || InHand() || !AnyHuman()) return;
    std::array<bool, kChairs> empty;
    for (int c = 0; c < kChairs; ++c) empty[c] = !seats_[c].Taken();
    FillRobotsAfterHand();
    for (int c = 0; c < kChairs; ++c) {
      if (!empty[c] || !seats_[c].robot || startAtMs_ >= 0) continue;
      t_.MarkChairReady(c);
      PushAll(kPushReady, ReadyBody(c));
    }
    MaybeStart();
  }

  bool AnyHuman() const {
    for (const Seat& s : seats_)
      if (s.Taken() && !s.robot) return true;
    return false;
  }

  void DropRobotsIfAlone() {
    if (AnyHuman()) return;
    for (int c = 0; c < kChairs; ++c)
      if (seats_[c].robot) RemoveSeat(c, false);
  }

  void GoOffline(int c, bool tell) {
    Seat& seat = seats_[c];
    seat.session = 0;
    seat.offline = true;
    t_.SetChairStatusFlags(c, t_.ChairStatusFlags(c) | kChairAutoPlay);
    if (tell) PushAll(kPushOffline, Words(4).Set(0, seat.user).Bytes());
    if (InHand() && t_.CurrentChair() == c) ArmTurn(0);
  }

  void Rejoin(Session& s, const Request& r, int c) {
    Seat& seat = seats_[c];
    seat.session = s.Id();
    seat.offline = false;
    s.binding = {seat.user, number_, c, 0};
    if (InHand()) {
      std::vector<int32_t> view(kGameDataBytes / 4, 0);
      t_.BuildChairView(view.data(), kGameDataBytes, c, 0);
      auto bytes = WordsToBytes(view.data(), view.size());
      s.Reply(r, kReplyChairView, bytes.data(), bytes.size());
      if (t_.CurrentChair() == c) ArmTurn(0);
    } else {
      std::vector<int32_t> info(1096 / 4, 0);
      t_.BuildTableInfo(info.data(), 1096);
      auto bytes = WordsToBytes(info.data(), info.size());
      s.Reply(r, kReplyTableInfo, bytes.data(), bytes.size());
    }
  }

  // ---- records

  std::vector<uint8_t> UserRecord(int c) const {
    const Seat& s = seats_[c];
    Words w(136);
    w.Set(0, s.user).Set(3, number_).Set(4, c).Set(5, s.sex).Set(8, s.avatar);
    w.Set(21, s.silver).Set(22, s.level).Set(23, s.score);
    PutText(w.Bytes(), 36, s.name, 32);
    return w.Bytes();
  }

  std::vector<uint8_t> ReadyBody(int c) const {
    return Words(32).Set(0, seats_[c].user).Set(1, cfg_.roomId).Set(2, number_).Set(3, c).Bytes();
  }

  std::vector<uint8_t> GameMessageEcho(int c, int32_t inner) const {
    return Words(24)
        .Set(0, cfg_.roomId)
        .Set(1, seats_[c].user)
        .Set(2, inner)
        .Set(4, 4)
        .Set(5, c)
        .Bytes();
  }

  // ---- pushes

  void Push(Session& s, uint32_t id, const std::vector<uint8_t>& body) {
    s.Push(id, body.data(), body.size());
  }

  void PushAll(uint32_t id, const std::vector<uint8_t>& body, uint32_t except = 0) {
    for (const Seat& seat : seats_) {
      if (seat.session == 0 || seat.session == except) continue;
      if (Session* s = srv_.FindSession(seat.session)) s->Push(id, body.data(), body.size());
    }
    for (const Looker& l : lookers_.All()) {
      if (l.session == except) continue;
      if (Session* s = srv_.FindSession(l.session)) s->Push(id, body.data(), body.size());
    }
  }

  // ---- the hand

  void ReadyRobots() {
    for (int c = 0; c < kChairs; ++c) {
      if (!seats_[c].robot || (t_.ChairStatusFlags(c) & kChairReady)) continue;
      t_.MarkChairReady(c);
      PushAll(kPushReady, ReadyBody(c));
    }
  }

  void MaybeStart() {
    if (InHand() || startAtMs_ >= 0 || !AnyHuman()) return;
    if (cfg_.maxHands > 0 && hands_ >= cfg_.maxHands) return;
    bool allReady = true;
    for (int c = 0; c < kChairs; ++c) {
      if (!seats_[c].Taken()) return;
      if (!(t_.ChairStatusFlags(c) & kChairReady)) allReady = false;
    }
    if (!allReady) {
      // A room without a start button starts by itself once the table is full.
      if (cfg_.autoStart && autoStartAtMs_ < 0)
        autoStartAtMs_ = srv_.EventMs() + cfg_.autoStartDelayMs;
      return;
    }
    autoStartAtMs_ = -1;
    StartHand(false, -1);
  }

  // The automatic start: every seated chair is made ready, then the hand starts.
  void AutoStartNow() {
    autoStartAtMs_ = -1;
    if (InHand()) return;
    for (int c = 0; c < kChairs; ++c)
      if (!seats_[c].Taken()) return;
    for (int c = 0; c < kChairs; ++c) {
      if (t_.ChairStatusFlags(c) & kChairReady) continue;
      t_.MarkChairReady(c);
      PushAll(kPushReady, ReadyBody(c));
    }
    MaybeStart();
  }

  void StartHand(bool redeal, int decliner) {
    if (redeal) {
      // A redeal stays the same hand, in the table's count and in every player's hand limit.
      t_.SetHandNumber(t_.HandNumber() - 1);
      for (int c = 0; c < kChairs; ++c) {
        TableUser* u = t_.SeatUser(c);
        if (u != nullptr && u->handsCounter > 0) --u->handsCounter;
      }
    }
    if (cfg_.seed != 0) t_.SetShuffleSeed(static_cast<uint32_t>(cfg_.seed + dealsDone_ + 1));
    std::array<int32_t, 54> deck;
    if (room_.NextDeck(deck)) t_.SetNextDeck(deck.data(), 54);
    ++dealsDone_;
    int out = -1;
    const int started = t_.StartGame(&out, cfg_.game);
    if (started != kStartOk) {
      t_.Reset(0);
      t_.SetStatus(kStatusWaiting);
      StartRefused(started, out);
      return;
    }
    phase_ = Phase::kAuction;
    // The table's reset before a redeal cleared the chair marks: an offline chair keeps its own.
    for (int c = 0; c < kChairs; ++c) {
      if (seats_[c].offline) t_.SetChairStatusFlags(c, t_.ChairStatusFlags(c) | kChairAutoPlay);
    }
    if (cfg_.auctionKind == 1) rob_.Start(t_.CurrentChair());
    // The deal leaves the auction running and no play allowed yet.
    if ((t_.Status() & kStatusCardPlay) != 0) t_.RemoveStatus(kStatusCardPlay);
    auto dealTo = [&](uint32_t session, int c, int lookerOn) {
      Session* s = srv_.FindSession(session);
      if (s == nullptr) return;
      std::array<int32_t, kGameHeaderBytes / 4> deal = {};
      t_.BuildDealData(deal.data(), kGameHeaderBytes, c, lookerOn);
      if (lookerOn) ClearDealCards(deal.data(), deal.size());
      deal[44] = redeal ? 1 : 0;
      deal[45] = redeal ? decliner : 0;
      deal[47] = cfg_.auctionKind;
      auto bytes = WordsToBytes(deal.data(), deal.size());
      s->Push(kPushDeal, bytes.data(), bytes.size());
    };
    Note(t_.CurrentChair(), kPushDeal, redeal ? "redeal: first turn" : "deal: first turn",
         {t_.CurrentChair()});
    for (int c = 0; c < kChairs; ++c)
      if (seats_[c].session != 0) dealTo(seats_[c].session, c, 0);
    // A new deal ends every looker-on's view of the last one.
    lookers_.EndHand();
    for (const Looker& l : lookers_.All()) dealTo(l.session, l.chair, 1);
    ArmTurn(cfg_.dealAnimMs + (redeal ? cfg_.redealDelayMs : 0));
  }

  // Starts the server's clock for the current chair's turn.
  void ArmTurn(int allowanceMs) {
    const int64_t now = srv_.EventMs();
    const int c = t_.CurrentChair();
    turnStartMs_ = now;
    allowanceMs_ = allowanceMs;
    actAtMs_ = -1;
    deadlineMs_ = -1;
    if (!InHand() || c < 0 || c >= kChairs) return;
    if (seats_[c].robot || seats_[c].offline || seats_[c].session == 0)
      actAtMs_ = now + allowanceMs + cfg_.robotDelayMs;
    deadlineMs_ = now + allowanceMs + (t_.ThrowWait() + 2) * 1000LL + cfg_.turnGraceMs;
  }

  void TrusteeAfterTimeOut(int c) {
    if (c < 0 || c >= kChairs || seats_[c].session == 0) return;
    const int32_t flags = t_.ChairStatusFlags(c);
    if (flags & kChairTrustee) return;
    t_.SetChairStatusFlags(c, flags | kChairTrustee);
    PushAll(kPushGameMessage, GameMessageEcho(c, kInnerTrusteeOn));
  }

  autoplay::Turn TurnOf(int c, int32_t* hand) {
    autoplay::Turn turn;
    turn.handCount = t_.GetHandCards(c, hand, 20);
    turn.hand = hand;
    const TableState* ts = t_.GetTableData();
    turn.lastChair = ts->lastChair;
    if (ts->lastChair >= 0) turn.last = ts->lastPlay;
    turn.ownChair = c;
    turn.landlord = t_.Banker();
    if (t_.RazzMode()) turn.razz = {1, t_.RazzRank()};
    return turn;
  }

  // The server's move for the current chair: a robot's choice or the time-out rule.
  void ActFor(int c, bool robot) {
    if (!InHand() || c != t_.CurrentChair()) return;
    int32_t hand[20];
    if (phase_ == Phase::kAuction && cfg_.auctionKind == 1) {
      const int n = t_.GetHandCards(c, hand, 20);
      const int level = robot ? autoplay::RobotBid(hand, n, 0) : 0;
      const bool rob = rob_.InRobPhase();
      const callrob::Move m = rob ? (level >= 3 ? callrob::Move::kRob : callrob::Move::kNoRob)
                                  : (level >= 2 ? callrob::Move::kCall : callrob::Move::kNoCall);
      if (!DoCallRob(c, m)) DoCallRob(c, rob ? callrob::Move::kNoRob : callrob::Move::kNoCall);
      return;
    }
    if (phase_ == Phase::kAuction) {
      const int n = t_.GetHandCards(c, hand, 20);
      const int points = robot ? autoplay::RobotBid(hand, n, t_.RunningBid()) : 0;
      if (!DoBid(c, points == 0, points)) DoBid(c, 1, 0);
      return;
    }
    autoplay::Turn turn = TurnOf(c, hand);
    int32_t cards[20];
    const int k = robot ? autoplay::RobotPlay(turn, cards) : autoplay::TimeOutPlay(turn, cards);
    if (k > 0 && DoThrow(c, cards, k, 0)) return;
    if (DoPass(c)) return;
    // A lead the table did not take as chosen: the lowest single always reads.
    int32_t lowest = hand[0];
    for (int i = 1; i < turn.handCount; ++i)
      if (CardRank(hand[i]) < CardRank(lowest)) lowest = hand[i];
    DoThrow(c, &lowest, 1, 0);
  }

  bool DoBid(int c, int giveUp, int points) {
    if (phase_ != Phase::kAuction || c != t_.CurrentChair() || cfg_.auctionKind != 0) return false;
    if ((t_.Status() & kStatusAuction) == 0) return false;
    if (!giveUp && (points < 1 || points > 3 || points <= t_.RunningBid())) return false;
    BidRequest req;
    req.w[BidRequest::kChair] = c;
    req.w[BidRequest::kGiveUp] = giveUp;
    req.w[BidRequest::kPoints] = giveUp ? 0 : points;
    int finished = 0;
    if (!t_.OnBid(req, &finished)) return false;
    if (!finished) {
      PushAll(kPushBid, Words(16).Set(1, c).Set(2, giveUp).Set(3, giveUp ? 0 : points).Bytes());
      Note(c, kPushBid, "bid: give-up, points", {giveUp, giveUp ? 0 : points});
      ArmTurn(0);
      return true;
    }
    bool allGaveUp = true;
    for (int i = 0; i < t_.BidCount(); ++i)
      if (!t_.Bid(i).gaveUp) allGaveUp = false;
    if (allGaveUp) {
      AllPassed(c);
      return true;
    }
    t_.OnLandlordSet();
    phase_ = Phase::kPlay;
    allPassRun_ = 0;
    Words w(148);
    w.Set(0, t_.Banker()).Set(1, t_.RunningBid());
    for (int i = 0; i < 3; ++i) w.Set(2 + i, t_.BottomCard(i));
    w.Set(34, c).Set(35, giveUp).Set(36, giveUp ? 0 : points);
    PushAll(kPushLandlord, w.Bytes());
    Note(t_.Banker(), kPushLandlord, "landlord: bid", {t_.RunningBid()});
    ArmTurn(t_.RazzMode() ? cfg_.razzRevealMs : 0);
    return true;
  }

  bool DoCallRob(int c, callrob::Move move) {
    if (phase_ != Phase::kAuction || cfg_.auctionKind != 1 || c != t_.CurrentChair()) return false;
    if ((t_.Status() & kStatusAuction) == 0 || !rob_.Apply(c, move)) return false;
    const int flag = static_cast<int>(move);
    if (rob_.AllDeclined()) {
      AllPassed(c);
      return true;
    }
    if (!rob_.Finished()) {
      t_.SetTurn(rob_.Current(), t_.ThrowWait());
      Words w(28);
      w.Set(1, c).Set(2, rob_.Current()).Set(3 + static_cast<size_t>(flag), 1);
      PushAll(kPushCallRob, w.Bytes());
      Note(c, kPushCallRob, "call or rob: move", {flag});
      ArmTurn(0);
      return true;
    }
    // The multiple is the hand's running bid, so the settlement's unit uses it.
    t_.SetRunningBid(rob_.Multiple());
    t_.SetBanker(rob_.Landlord());
    t_.OnLandlordSet();
    phase_ = Phase::kPlay;
    allPassRun_ = 0;
    Words w(156);
    w.Set(0, t_.Banker()).Set(1, rob_.Multiple());
    for (int i = 0; i < 3; ++i) w.Set(2 + static_cast<size_t>(i), t_.BottomCard(i));
    w.Set(34, c).Set(35 + static_cast<size_t>(flag), 1);
    PushAll(kPushCallRobEnd, w.Bytes());
    Note(t_.Banker(), kPushCallRobEnd, "landlord: multiple", {rob_.Multiple()});
    ArmTurn(t_.RazzMode() ? cfg_.razzRevealMs : 0);
    return true;
  }

  void AllPassed(int decliner) {
    ++allPassRun_;
    if (allPassRun_ < cfg_.standoffAfter) {
      t_.Reset(0);
      for (int c = 0; c < kChairs; ++c) t_.MarkChairReady(c);
      phase_ = Phase::kWaiting;
      StartHand(true, decliner);
      return;
    }
    allPassRun_ = 0;
    EndOfHand(decliner, /*cancelled=*/1);
  }

  bool DoThrow(int c, const int32_t* cards, int n, int32_t claimedType) {
    if (phase_ != Phase::kPlay || c != t_.CurrentChair() || n < 1 || n > 20) return false;
    ThrowRequest req;
    req.w[0] = seats_[c].user;
    req.w[1] = cfg_.roomId;
    req.w[2] = number_;
    req.w[ThrowRequest::kChair] = c;
    req.w[ThrowRequest::kCount] = n;
    for (int i = 0; i < n; ++i) req.Cards()[i] = cards[i];
    // The claimed type narrows the reading when the cards can be read so; otherwise every type
    // is tried. Nothing else the client claimed about the play is kept.
    // In a wildcard hand the substitution words come from the server's own reading, which is
    // the one the table's check then accepts and stores.
    bool accepted = false;
    if (claimedType != 0 && (claimedType & kLandlordTypesMask) == claimedType &&
        (claimedType & (claimedType - 1)) == 0) {
      ThrowRequest narrow = req;
      narrow.w[ThrowRequest::kType] = claimedType;
      FillRazzSubstitution(t_, narrow);
      if (t_.CheckThrow(narrow)) {
        req = narrow;
        accepted = true;
      }
    }
    if (!accepted) {
      req.w[ThrowRequest::kType] = kLandlordTypesMask;
      FillRazzSubstitution(t_, req);
      if (!t_.CheckThrow(req)) return false;
    }
    t_.ApplyThrow(req);
    PlayResult result;
    const int over = t_.AfterThrow(result);
    const CardTypeRecord play = req.Play();
    const int k = std::clamp(play.cardCount, 0, 20);
    Words w(64 + 4 * static_cast<size_t>(k));
    w.Set(0, seats_[c].user).Set(1, cfg_.roomId).Set(2, number_).Set(3, c);
    w.Set(5, over ? c : result.w[PlayResult::kWord5]).Set(7, t_.ThrowWait());
    for (int i = 0; i < 4; ++i) w.Set(8 + i, req.w[ThrowRequest::kRazz + i]);
    w.Set(12, play.type).Set(13, play.beatsMask).Set(14, play.strength).Set(15, k);
    for (int i = 0; i < k; ++i) w.Set(16 + static_cast<size_t>(i), play.cards[i]);
    PushAll(kPushThrow, w.Bytes());
    if (srv_.Journaling()) {
      std::string cardsText = "play: type " + std::to_string(play.type) + ", cards";
      for (int i = 0; i < k; ++i) cardsText += " " + std::to_string(play.cards[i]);
      Note(c, kPushThrow, cardsText);
    }
    if (over) {
      EndOfHand(c, 0);
    } else {
      ArmTurn(0);
    }
    return true;
  }

  bool DoPass(int c) {
    if (phase_ != Phase::kPlay || c != t_.CurrentChair()) return false;
    PassRequest req;
    req.w[PassRequest::kChair] = c;
    if (t_.GetTableData()->lastChair == -1 || !t_.CheckPass(req)) return false;
    t_.OnPass(req);
    PlayResult result;
    t_.AfterPass(result);
    const int newRound = result.w[PlayResult::kWord5];
    const int standing =
        newRound ? result.w[PlayResult::kRoundWinner] : t_.GetTableData()->lastChair;
    Words w(56);
    w.Set(0, seats_[c].user).Set(1, cfg_.roomId).Set(2, c).Set(3, number_);
    w.Set(4, result.w[PlayResult::kNext]).Set(5, newRound).Set(6, standing).Set(8, t_.ThrowWait());
    PushAll(kPushPass, w.Bytes());
    Note(c, kPushPass, "pass: new round", {newRound});
    ArmTurn(0);
    return true;
  }

  void EndOfHand(int winner, int cancelled) {
    HandResult result;
    t_.EndHand(result, 0, winner, cancelled, NamesMap{});
    // The landlord words: what each chair still held, the bottom cards and the names.
    for (int c = 0; c < kChairs; ++c) {
      std::fill(result.at(hr::kHands + 20 * c), result.at(hr::kHands + 20 * c) + 20, -1);
      result[hr::kHandCounts + c] = t_.GetHandCards(c, result.at(hr::kHands + 20 * c), 20);
    }
    for (int i = 0; i < 3; ++i) result[hr::kBottom + i] = t_.BottomCard(i);
    std::vector<uint8_t> names(96, 0);
    for (int c = 0; c < kChairs; ++c)
      PutText(names, 32 * static_cast<size_t>(c), seats_[c].name, 32);
    std::memcpy(result.at(hr::kCopiedArea), names.data(), names.size());
    if (cancelled) {
      result[hr::kCancelled] = 1;
      result[hr::kCancelWinner] = winner;
    }
    auto bytes = WordsToBytes(result.w.data(), kLandlordHandResultBytes / 4);
    // Counted before the result goes out: whoever has seen the result sees the count too.
    if (!cancelled) ++hands_;
    PushAll(kPushResult, bytes);
    Note(winner, kPushResult, "result: cancelled, score changes, silver changes",
         {cancelled, result[hr::kScoreChanges], result[hr::kScoreChanges + 1],
          result[hr::kScoreChanges + 2], result[hr::kDepositChanges],
          result[hr::kDepositChanges + 1], result[hr::kDepositChanges + 2]});
    // Money and score the table settled stay with the seats for the next hand.
    for (int c = 0; c < kChairs; ++c) KeepSettled(c);
    t_.Reset(0);
    t_.SetStatus(kStatusWaiting);
    phase_ = Phase::kWaiting;
    actAtMs_ = deadlineMs_ = turnStartMs_ = -1;
    for (int c = 0; c < kChairs; ++c) {
      if (seats_[c].offline) RemoveSeat(c, /*tell=*/true);
    }
    DropRobotsIfAlone();
    if (cfg_.robots) FillRobotsAfterHand();
    startAtMs_ = srv_.EventMs() + cfg_.resultPauseMs;
  }

  // The answer to a move; a refusal goes to the journal with its reason.
  void Answer(Session& s, const Request& r, bool done, Phase wanted) {
    if (!done && srv_.Journaling()) {
      const int c = s.binding.chair;
      const char* why = !InHand()                ? "no hand runs"
                        : phase_ != wanted       ? "not this phase of the hand"
                        : c != t_.CurrentChair() ? "not this chair's turn"
                                                 : "the table refused the move";
      srv_.RecordEvent(s.binding.user, c, r.id, std::string("refused: ") + why);
    }
    s.Reply(r, done ? kReplyOk : kReplyFailed);
  }

  // A hand's event in the journal, with the numbers that say what happened.
  void Note(int c, uint32_t id, const std::string& what, std::initializer_list<int32_t> v = {}) {
    if (!srv_.Journaling()) return;
    std::string note = what;
    for (int32_t x : v) note += " " + std::to_string(x);
    srv_.RecordEvent(c >= 0 && c < kChairs ? seats_[c].user : 0, c, id, note);
  }

  // The seat takes the score and silver the table settled; with Persist on, a player's changed
  // values are written back to the user directory.
  void KeepSettled(int c) {
    TableUser* u = t_.SeatUser(c);
    if (u == nullptr) return;
    Seat& seat = seats_[c];
    const bool changed = seat.score != u->score || seat.silver != u->deposit;
    seat.score = u->score;
    seat.silver = u->deposit;
    if (changed && cfg_.persist && !seat.robot &&
        !PersistUser(cfg_.usersPath, seat.user, seat.silver, seat.score))
      std::fprintf(stderr, "qdzv-server: user %d not written back to %s\n", seat.user,
                   cfg_.usersPath.c_str());
  }

  // A player left the running hand: it pays, the others are told that the hand is over, and
  // the hand ends with no result for anybody else.
  void EndForLeaver(int c) {
    const int32_t user = seats_[c].user;
    const LeavePenalty p = ChargeLeaver(t_, c);
    KeepSettled(c);
    seats_[c].session = 0;
    PushAll(kPushForcedLeave, ForcedLeaveBody(user, c, p));
    Note(c, kPushForcedLeave, "left during the hand: score, silver", {p.score, p.silver});
    CancelHand();
    RemoveSeat(c, /*tell=*/false);
    DropRobotsIfAlone();
  }

  // Ends the running hand without a result: the table goes back to waiting.
  void CancelHand() {
    for (int c = 0; c < kChairs; ++c) KeepSettled(c);
    t_.Reset(0);
    t_.SetStatus(kStatusWaiting);
    phase_ = Phase::kWaiting;
    actAtMs_ = deadlineMs_ = turnStartMs_ = -1;
    allPassRun_ = 0;
    for (int c = 0; c < kChairs; ++c) {
      if (seats_[c].offline) RemoveSeat(c, /*tell=*/true);
    }
  }

  // A start the table refused: the players learn why (the quit boxes of the client).
  void StartRefused(int code, int chair) {
    const int32_t user = chair >= 0 && chair < kChairs ? seats_[chair].user : 0;
    switch (code) {
      case kStartDepositLow:
        PushAll(kPushSilverShort, Words(4).Set(0, user).Bytes());
        break;
      case kStartScoreLow:
        PushAll(kPushScoreShort, Words(4).Set(0, user).Bytes());
        break;
      case kStartScoreHigh:
        PushAll(kPushScoreOver, Words(4).Set(0, user).Bytes());
        break;
      case kStartTooManyHandsForUser:
        PushAll(kPushUserHandsLimit,
                Words(16).Set(0, user).Set(3, cfg_.game.maximumHandsPerUser).Bytes());
        break;
      case kStartTooManyHands:
        PushAll(kPushTableHandsLimit, Words(12).Set(2, cfg_.game.maximumHands).Bytes());
        break;
      default:  // a chair without a player: wait for one
        break;
    }
  }

  void FillRobotsAfterHand() {
    if (!AnyHuman()) return;
    for (int c = 0; c < kChairs; ++c) {
      if (seats_[c].Taken()) continue;
      Seat robot = RobotSeat(c);
      if (Sit(c, robot)) PushAll(kPushPlayerEnter, UserRecord(c));
    }
  }

  Room& room_;
  Server& srv_;
  const ServerConfig& cfg_;
  int number_;
  LandlordTable t_;
  std::array<Seat, kChairs> seats_;
  Lookers lookers_;
  Phase phase_ = Phase::kWaiting;
  int64_t actAtMs_ = -1;
  int64_t deadlineMs_ = -1;
  int64_t turnStartMs_ = -1;
  int allowanceMs_ = 0;
  int64_t startAtMs_ = -1;
  int64_t autoStartAtMs_ = -1;  // when AutoStart makes a full table ready
  int64_t nextStallCheckMs_ = 0;
  int allPassRun_ = 0;
  callrob::CallRobAuction rob_;
  std::atomic<int> hands_{0};  // read by tests from their own thread
  int dealsDone_ = 0;
};

Room::Room(Server& server)
    : server_(server),
      money_(LoadRoomMoneySettings(server.Config().usersPath)),
      accounts_(server.Config().usersPath) {
  const ServerConfig& cfg = server.Config();
  roomOptions_ = cfg.roomOptions;
  if (!cfg.usersPath.empty()) roomOptions_ |= plat::GetIniInt("Room", "Options", 0, cfg.usersPath);
  for (int i = 0; i < cfg.tables; ++i)
    tables_.push_back(std::make_unique<RoomTable>(*this, server, i));
  if (!cfg.decksPath.empty()) {
    std::vector<std::string> errors;
    decks_ = LoadDecks(cfg.decksPath, &errors);
    for (const std::string& e : errors) std::fprintf(stderr, "qdzv-server: %s\n", e.c_str());
  }

  server.Handle(kReqEnterGame, [this](Session& s, const Request& r) {
    auto e = ParseEnter(r.body.data(), r.body.size());
    const ServerConfig& c = server_.Config();
    if (!e || e->room != c.roomId || e->table < 0 || e->table >= c.tables || e->chair < 0 ||
        e->chair >= kChairs || e->user <= 0 || (s.binding.user != 0 && s.binding.user != e->user)) {
      s.Reply(r, kReplyBadParameter);
      return;
    }
    if (s.binding.user != 0) {  // one seat per session
      s.Reply(r, kReplyExists);
      return;
    }
    tables_[static_cast<size_t>(e->table)]->Enter(s, r, *e);
    // A player of a sectioned room learns the sections and its own.
    if (money_.sections > 0 && TableOf(s) != nullptr) {
      const auto body = SectionsBody(money_, accounts_.Of(s.binding.user).section);
      s.Push(kPushSections, body.data(), body.size());
    }
  });
  // The table requests: only from a seated session; the chair is the session's own.
  auto seated = [this](auto body) {
    return [this, body](Session& s, const Request& r) {
      RoomTable* t = TableOf(s);
      if (t == nullptr) {
        s.Reply(r, kReplyBadParameter);
        return;
      }
      body(*t, s, r);
    };
  };
  server.Handle(kReqStart, seated([](RoomTable& t, Session& s, const Request&) { t.Start(s); }));
  // A seated request whose body must parse first; a malformed body is answered 1011.
  auto parsed = [&seated](auto parse, auto act) {
    return seated([parse, act](RoomTable& t, Session& s, const Request& r) {
      auto b = parse(r.body.data(), r.body.size());
      if (!b) {
        s.Reply(r, kReplyBadParameter);
        return;
      }
      act(t, s, r, *b);
    });
  };
  server.Handle(kReqBid, parsed(ParseBid, [](RoomTable& t, Session& s, const Request& r,
                                             const BidBody& b) { t.Bid(s, r, b); }));
  server.Handle(kReqCallRob,
                parsed(ParseCallRob, [](RoomTable& t, Session& s, const Request& r,
                                        const CallRobBody& b) { t.CallRob(s, r, b); }));
  server.Handle(kReqThrow, parsed(ParseThrow, [](RoomTable& t, Session& s, const Request& r,
                                                 const ThrowBody& b) { t.Throw(s, r, b); }));
  server.Handle(kReqPass, seated([](RoomTable& t, Session& s, const Request& r) {
                  if (!ParsePass(r.body.data(), r.body.size())) {
                    s.Reply(r, kReplyBadParameter);
                    return;
                  }
                  t.Pass(s, r);
                }));
  server.Handle(kReqGameMessage,
                parsed(ParseGameMessage, [](RoomTable& t, Session& s, const Request& r,
                                            const auto& g) { t.GameMessage(s, r, g); }));
  server.Handle(kReqCheckHandRunning, [this](Session& s, const Request& r) {
    RoomTable* t = TableOf(s);
    if (t == nullptr) {
      s.Reply(r, kReplyOk);
      return;
    }
    t->CheckHand(s, r);
  });
  server.Handle(kReqLeaveGame, [this](Session& s, const Request& r) {
    RoomTable* t = PeerTableOf(s);
    if (t != nullptr && t->IsLooker(s)) {
      s.Reply(r, kReplyOk);
      t->RemoveLooker(s);
      return;
    }
    if (t == nullptr) {
      s.Reply(r, kReplyOk);
      return;
    }
    t->Leave(s, r);
  });
  server.Handle(kReqWelfareInfo,
                [](Session& s, const Request& r) { s.Reply(r, kReplyUnsupported); });
  InstallMoneyRequests(seated);
  // The client's quit notice: its own user leaves as if its connection dropped. A notice naming
  // another user is ignored: no session speaks for another.
  server.Handle(kReqQuitNotice, [this](Session& s, const Request& r) {
    RoomTable* t = PeerTableOf(s);
    if (t == nullptr || r.body.size() != 96 ||
        static_cast<int32_t>(NbxLoad32(r.body.data())) != s.binding.user)
      return;
    t->SessionClosed(s);
    s.binding = {};
  });
  server.OnSessionClosed([this](Session& s) {
    if (RoomTable* t = PeerTableOf(s)) t->SessionClosed(s);
  });
  // Requests of players and lookers-on alike.
  auto atTable = [this](auto body) {
    return [this, body](Session& s, const Request& r) {
      RoomTable* t = PeerTableOf(s);
      if (t == nullptr) {
        s.Reply(r, kReplyBadParameter);
        return;
      }
      body(*t, s, r);
    };
  };
  server.Handle(kReqTableState, atTable([](RoomTable& t, Session& s, const Request& r) {
                  if (!ParseSeatPart(r.body.data(), r.body.size())) {
                    s.Reply(r, kReplyBadParameter);
                    return;
                  }
                  t.SendTableState(s, r);
                }));
  server.Handle(kReqChat2, atTable([](RoomTable& t, Session& s, const Request& r) {
                  if (auto c = ParseChat(r.body.data(), r.body.size())) t.Chat(s, *c);
                  s.Reply(r, kReplyOk);
                }));
  server.Handle(kReqCallPlayer, atTable([](RoomTable& t, Session& s, const Request& r) {
                  if (auto c = ParseCall(r.body.data(), r.body.size())) t.Call(s, *c);
                  s.Reply(r, kReplyOk);
                }));
  server.Handle(kReqAskCardView, atTable([](RoomTable& t, Session& s, const Request& r) {
                  if (ParseSeatPart(r.body.data(), r.body.size())) t.AskCardView(s);
                  s.Reply(r, kReplyOk);
                }));
  server.Handle(kReqCardViewAnswer, seated([](RoomTable& t, Session& s, const Request& r) {
                  if (auto a = ParseCardViewAnswer(r.body.data(), r.body.size()))
                    t.AnswerCardView(s, *a);
                  s.Reply(r, kReplyOk);
                }));
  // A server that stops cancels the running hands: nobody wins or loses by the stop.
  server.OnStopping([this] {
    for (auto& t : tables_) t->CancelForStop();
  });
  server.OnTick([this](int64_t now) {
    for (auto& t : tables_) t->Tick(now);
  });
}

Room::~Room() = default;

template <typename Seated>
void Room::InstallMoneyRequests(Seated seated) {
  Server& server = server_;
  // The start request of rooms whose start waits for an answer: the silver the chair carries is
  // checked against the room's range first; 201302 is the same check without a start.
  server.Handle(kReqStartChecked, seated([this](RoomTable& t, Session& s, const Request& r) {
                  if (CheckSilverRange(t, s, r)) t.Start(s);
                }));
  server.Handle(kReqCheckSilverRange, seated([this](RoomTable& t, Session& s, const Request& r) {
                  CheckSilverRange(t, s, r);
                }));
  server.Handle(kReqChangeTable, seated([this](RoomTable& t, Session& s, const Request& r) {
                  ChangeTable(t, s, r);
                }));
  // The safe box: its balance, the password challenge, and moving silver in and out.
  server.Handle(kReqSafeBoxOpen, [this](Session& s, const Request& r) {
    Words w(32);
    if (TableOf(s) != nullptr) w.Set(1, accounts_.Of(s.binding.user).safeBox);
    s.Reply(r, kReplyOk, w.data(), w.size());
  });
  server.Handle(kReqSafeBoxChallenge, seated([this](RoomTable&, Session& s, const Request& r) {
                  if (!ParseSafeBoxQuery(r.body.data(), r.body.size())) {
                    s.Reply(r, kReplyBadParameter);
                    return;
                  }
                  RoomAccounts::Account& a = accounts_.Of(s.binding.user);
                  if (a.password.empty()) {
                    s.Reply(r, kReplyNoPassword);
                    return;
                  }
                  a.challenge = static_cast<int32_t>(challenges_() % 100000000u);
                  auto body = Words(24).Set(1, a.challenge).Bytes();
                  s.Reply(r, kReplyOk, body.data(), body.size());
                }));
  server.Handle(
      kReqSafeBoxTake, seated([this](RoomTable& t, Session& s, const Request& r) {
        auto m = ParseSafeBoxMove(r.body.data(), r.body.size());
        if (!m) {
          s.Reply(r, kReplyBadParameter);
          return;
        }
        RoomAccounts::Account& a = accounts_.Of(s.binding.user);
        // A challenge answers one take, right or wrong.
        const int32_t challenge = a.challenge;
        a.challenge = -1;
        if (a.locked || (!a.password.empty() &&
                         (challenge < 0 || m->answer != KeyPadAnswer(a.password, challenge)))) {
          s.Reply(r, kReplyBadParameter);
          return;
        }
        if (m->amount > a.safeBox) {
          s.Reply(r, kReplyNotEnough);
          return;
        }
        const int64_t after = int64_t{t.CarriedSilver(s)} + m->amount;
        if (money_.maxSilver > 0 && after > money_.maxSilver) {
          auto body = Words(4).Set(0, money_.maxSilver).Bytes();
          s.Reply(r, kReplyAboveRoomMax, body.data(), body.size());
          return;
        }
        if (const uint32_t code = t.MoveSilver(s, m->amount, kSilverTaken, false)) {
          s.Reply(r, code);
          return;
        }
        a.safeBox -= m->amount;
        s.Reply(r, kReplyOk);
      }));
  server.Handle(kReqSafeBoxSave, seated([this](RoomTable& t, Session& s, const Request& r) {
                  auto m = ParseSafeBoxMove(r.body.data(), r.body.size());
                  if (!m) {
                    s.Reply(r, kReplyBadParameter);
                    return;
                  }
                  RoomAccounts::Account& a = accounts_.Of(s.binding.user);
                  const int32_t carried = t.CarriedSilver(s);
                  if (m->amount > carried || a.safeBox > INT32_MAX - m->amount) {
                    s.Reply(r, kReplyNotEnough);
                    return;
                  }
                  if (money_.minSilver > 0 && carried - m->amount < money_.minSilver) {
                    auto body = Words(4).Set(0, money_.minSilver).Bytes();
                    s.Reply(r, kReplyBelowRoomMin, body.data(), body.size());
                    return;
                  }
                  if (const uint32_t code = t.MoveSilver(s, -m->amount, kSilverSaved, false)) {
                    s.Reply(r, code);
                    return;
                  }
                  a.safeBox += m->amount;
                  s.Reply(r, kReplyOk);
                }));
  // Deposit sections: the table of them, and moving into one between hands.
  server.Handle(kReqSections, seated([this](RoomTable&, Session& s, const Request& r) {
                  if (money_.sections == 0) {
                    s.Reply(r, kReplyUnsupported);
                    return;
                  }
                  s.Reply(r, kReplyOk);
                  const auto body = SectionsBody(money_, accounts_.Of(s.binding.user).section);
                  s.Push(kPushSections, body.data(), body.size());
                }));
  server.Handle(kReqSelectSection, seated([this](RoomTable& t, Session& s, const Request& r) {
                  if (money_.sections == 0) {
                    s.Reply(r, kReplyUnsupported);
                    return;
                  }
                  auto b = ParseSection(r.body.data(), r.body.size());
                  if (!b) {
                    s.Reply(r, kReplyBadParameter);
                    return;
                  }
                  s.Reply(r, kReplyOk);
                  int32_t code = kSectionMoved;
                  if (t.InHand()) {
                    code = kSectionInHand;
                  } else if (b->section < 0 || b->section > money_.sections ||
                             t.CarriedSilver(s) < money_.SectionMin(b->section)) {
                    code = kSectionChanged;  // the client's table was not the server's
                  } else {
                    accounts_.Of(s.binding.user).section = b->section;
                  }
                  const auto body = SectionResultBody(b->section, code);
                  s.Push(kPushSectionResult, body.data(), body.size());
                }));
  // The welfare grant: its configuration, the grants left today, and the claim.
  server.Handle(kReqWelfareConfig, [this](Session& s, const Request& r) {
    Words w(124);
    if (money_.WelfareOn()) {
      w.Set(1, kWelfareGrantValue)
          .Set(19, money_.welfareLimit)
          .Set(20, money_.welfareThreshold)
          .Set(21, money_.welfareAmount);
    } else {
      w.Set(1, -1).Set(18, 2);  // no grant in this room
    }
    s.Reply(r, kReplyOk, w.data(), w.size());
  });
  server.Handle(kReqWelfareInfo, seated([this](RoomTable&, Session& s, const Request& r) {
                  if (!money_.WelfareOn()) {
                    s.Reply(r, kReplyUnsupported);
                    return;
                  }
                  if (!ParseWelfareInfo(r.body.data(), r.body.size())) {
                    s.Reply(r, kReplyBadParameter);
                    return;
                  }
                  const int32_t left = accounts_.GrantsLeft(s.binding.user, money_);
                  auto body = Words(144).Set(1, left > 0 ? 1 : 0).Set(2, left).Bytes();
                  s.Reply(r, kReplyOk, body.data(), body.size());
                }));
  for (uint32_t id : {kReqWelfareClaim, kReqWelfareClaim2}) {
    server.Handle(
        id, seated([this](RoomTable& t, Session& s, const Request& r) {
          if (!money_.WelfareOn()) {
            s.Reply(r, kReplyUnsupported);
            return;
          }
          auto c = ParseWelfareClaim(r.body.data(), r.body.size());
          if (!c) {
            s.Reply(r, kReplyBadParameter);
            return;
          }
          const int32_t user = s.binding.user;
          const int64_t total = int64_t{t.CarriedSilver(s)} + accounts_.Of(user).safeBox;
          if (c->value != kWelfareGrantValue || accounts_.GrantsLeft(user, money_) == 0 ||
              total >= money_.welfareThreshold) {
            s.Reply(r, kReplyFailed);
            return;
          }
          if (const uint32_t code = t.MoveSilver(s, money_.welfareAmount, kSilverGranted, true)) {
            s.Reply(r, code);
            return;
          }
          accounts_.CountGrant(user);
          auto body = Words(4).Set(0, money_.welfareAmount).Bytes();
          s.Reply(r, kReplyOk, body.data(), body.size());
        }));
  }
}

bool Room::CheckSilverRange(RoomTable& t, Session& s, const Request& r) {
  if (!ParseSeatPart(r.body.data(), r.body.size())) {
    s.Reply(r, kReplyBadParameter);
    return false;
  }
  const int32_t carried = t.CarriedSilver(s);
  // In a deposit section the section's minimum is the bound.
  RoomMoneySettings range = money_;
  range.minSilver =
      std::max(range.minSilver, range.SectionMin(accounts_.Of(s.binding.user).section));
  const uint32_t code = SilverRangeReply(range, carried);
  if (code != kReplyOk) {
    auto body = SilverRangeBody(range, s.binding.user, server_.Config().roomId, carried);
    s.Reply(r, code, body.data(), body.size());
    return false;
  }
  s.Reply(r, kReplyOk);
  return true;
}

void Room::ChangeTable(RoomTable& from, Session& s, const Request& r) {
  if (!ParseSeatPart(r.body.data(), r.body.size())) {
    s.Reply(r, kReplyBadParameter);
    return;
  }
  // The client waits 4 s between changes itself; faster ones are refused.
  const int64_t now = server_.EventMs();
  auto last = lastTableChange_.find(s.binding.user);
  if (last != lastTableChange_.end() && now - last->second < kTableChangeGapMs) {
    s.Reply(r, kReplyChangeTooSoon);
    return;
  }
  if (from.InHand()) {
    s.Reply(r, kReplyFailed);
    return;
  }
  const int n = static_cast<int>(tables_.size());
  RoomTable* to = nullptr;
  int chair = -1;
  for (int k = 1; k < n && to == nullptr; ++k) {
    RoomTable* t = tables_[static_cast<size_t>((from.Number() + k) % n)].get();
    chair = t->FreeChair();
    if (chair >= 0) to = t;
  }
  lastTableChange_[s.binding.user] = now;
  // With no other table to go to the player stays where it is; the client then only shows its
  // start button again.
  if (to == nullptr) {
    s.Reply(r, kReplyOk);
    return;
  }
  to->SeatMoved(s, r, from.TakeOut(s), chair);
}

RoomTable* Room::PeerTableOf(const Session& s) {
  const int i = s.binding.table;
  if (s.binding.user == 0 || i < 0 || i >= static_cast<int>(tables_.size())) return nullptr;
  RoomTable* t = tables_[static_cast<size_t>(i)].get();
  return t->SeatOf(s) >= 0 || t->IsLooker(s) ? t : nullptr;
}

RoomTable* Room::TableOf(const Session& s) {
  const int i = s.binding.table;
  if (s.binding.user == 0 || i < 0 || i >= static_cast<int>(tables_.size())) return nullptr;
  RoomTable* t = tables_[static_cast<size_t>(i)].get();
  return t->SeatOf(s) >= 0 ? t : nullptr;
}

void Room::SetDecks(std::vector<std::array<int32_t, 54>> decks) {
  decks_ = std::move(decks);
  nextDeck_ = 0;
}

bool Room::NextDeck(std::array<int32_t, 54>& out) {
  if (nextDeck_ >= decks_.size()) return false;
  out = decks_[nextDeck_++];
  return true;
}

LandlordTable& Room::Table(int i) {
  return tables_[static_cast<size_t>(i)]->Model();
}

int Room::HandsPlayed(int i) const {
  return tables_[static_cast<size_t>(i)]->HandsPlayed();
}

}  // namespace server
