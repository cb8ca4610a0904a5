// Seating, the records a table sends about its seats, and its pushes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "net/game_records.h"
#include "net/nbx_message.h"
#include "server/room.h"
#include "server/room_table.h"

namespace server {

using namespace roomtable;
namespace rec = nbx::rec;

namespace roomtable {

// Cuts the text so that the closing zero always fits: in a field of 8 bytes a name of 10 letters
// keeps 7, and the eighth byte is the zero. A field that would run past the buffer is left
// untouched.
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

}  // namespace roomtable

// The table must accept the user before the seat is recorded, so a false return leaves seats_ as
// it was. Binding the session and telling the others is left to the caller.
bool RoomTable::Sit(int c, const Seat& seat) {
  auto u = std::make_unique<ServerUser>();
  u->userId = seat.user;
  u->chair = c;
  u->kind = seat.robot ? kUserKindRobot : 0;
  u->score = seat.score;
  u->deposit = seat.silver;
  u->level = seat.level;
  if (t_.AddUser(std::move(u)) < 0) return false;
  const int32_t options = t_.ChairOptions(c);
  // In a silver room every chair plays for its silver (a match plays for its scores alone).
  const bool silver = (room_.roomOptions_ & kRoomOptSilver) && !match_.active;
  // The option is cleared as well as set, so a chair that played for silver earlier does not keep
  // it in a match.
  t_.SetChairOptions(c, silver ? (options | kChairOptDeposit) : (options & ~kChairOptDeposit));
  seats_[c] = seat;
  return true;
}

// An empty chair is left alone. The user and the robot mark are read before the seat is wiped, as
// the later steps still need them.
void RoomTable::RemoveSeat(int c, bool tell) {
  if (!seats_[c].Taken()) return;
  const int32_t user = seats_[c].user;
  const bool human = !seats_[c].robot;
  // Silver a player carries away comes back with it to the room's tables; a match's seat
  // carries none of the player's silver, so it leaves the player's own as it was.
  if (human && !match_.active) room_.accounts_.Of(user).carried = seats_[c].silver;
  t_.RemoveUser(user, 1);
  // Wiped before ReleaseIfGone, since Holds would still report the user here until then, and
  // before the push, so the leaver's session is not among those told.
  seats_[c] = Seat{};
  if (human) room_.ReleaseIfGone(user);
  if (tell)
    PushAll(kPushPlayerLeft, Words(rec::left::kBytes)
                                 .Set(rec::left::kUser, user)
                                 .Set(rec::left::kChair, c)
                                 .Set(rec::left::kTable, number_)
                                 .Bytes());
}

RoomTable::Seat RoomTable::RobotSeat(int c) {
  Seat robot;
  robot.robot = true;
  // Gives each chair of each table its own id: table numbers are spaced kChairs apart, so the
  // first chair of one table follows directly on the last chair of the table before.
  robot.user = cfg_.robotIdBase + number_ * kChairs + c;
  robot.name = t_.RobotName(c);
  robot.silver = kRobotMoney;
  robot.score = kRobotScore;
  return robot;
}

// Seats a ready robot on each empty chair and pushes nothing about it. A chair the table refuses
// stays empty.
void RoomTable::FillRobots() {
  if (!cfg_.robots) return;
  for (int c = 0; c < kChairs; ++c) {
    if (seats_[c].Taken()) continue;
    Seat robot = RobotSeat(c);
    if (!Sit(c, robot)) continue;
    t_.MarkChairReady(c);
  }
}

// Runs after someone has left between hands, and only while a person is still seated, so robots
// are not left playing among themselves.
void RoomTable::RefillLeftChairs() {
  if (!cfg_.robots || InHand() || !AnyHuman()) return;
  std::array<bool, kChairs> empty;
  // Noted before the refill to tell the new robots from those already seated; only the new ones
  // are marked ready and announced below.
  for (int c = 0; c < kChairs; ++c) empty[c] = !seats_[c].Taken();
  FillRobotsAfterHand();
  for (int c = 0; c < kChairs; ++c) {
    // With a start already scheduled, the new robots are not marked ready here.
    if (!empty[c] || !seats_[c].robot || startAtMs_ >= 0) continue;
    t_.MarkChairReady(c);
    PushAll(kPushReady, ReadyBody(c));
  }
  MaybeStart();
}

// A player who is offline still counts, so their table keeps its robots.
bool RoomTable::AnyHuman() const {
  for (const Seat& s : seats_)
    if (s.Taken() && !s.robot) return true;
  return false;
}

void RoomTable::DropRobotsIfAlone() {
  if (AnyHuman()) return;
  for (int c = 0; c < kChairs; ++c)
    if (seats_[c].robot) RemoveSeat(c, false);
}

// The seat keeps its user and silver; only the session goes, and the table plays the chair from
// now on. The session is zeroed before the push, so the notice goes to the others alone.
void RoomTable::GoOffline(int c, bool tell) {
  Seat& seat = seats_[c];
  seat.session = 0;
  seat.offline = true;
  t_.SetChairStatusFlags(c, t_.ChairStatusFlags(c) | kChairAutoPlay);
  if (tell) PushAll(kPushOffline, Words(4).Set(rec::kUserOnly, seat.user).Bytes());
  // If the hand was waiting for this very chair, its turn is armed anew now that the chair plays
  // automatically.
  if (InHand() && t_.CurrentChair() == c) ArmTurn(0);
}

// Ties a new session to the chair its user still holds. During a hand the reply carries the
// chair's view so play can go on, and between hands just the table info.
void RoomTable::Rejoin(Session& s, const Request& r, int c) {
  Seat& seat = seats_[c];
  seat.session = s.Id();
  seat.offline = false;
  s.binding = {seat.user, number_, c, 0};
  if (InHand()) {
    const auto view = cfg_.randomTables ? PlayersAndView(c) : ChairView(c, 0);
    s.Reply(r, kReplyChairView, view.data(), view.size());
    if (t_.CurrentChair() == c) ArmTurn(0);
  } else {
    const auto info = TableInfo();
    s.Reply(r, kReplyTableInfo, info.data(), info.size());
  }
}

std::vector<uint8_t> RoomTable::UserRecord(int c) const {
  const Seat& s = seats_[c];
  namespace u = rec::user;
  Words w(u::kBytes);
  w.Set(u::kUser, s.user).Set(u::kTable, number_).Set(u::kChair, c);
  w.Set(u::kSex, s.sex).Set(u::kAvatar, s.avatar);
  w.Set(u::kSilver, s.silver).Set(u::kLevel, s.level).Set(u::kScore, s.score);
  // The name goes in as raw bytes over the word record, cut to fit its field.
  PutText(w.Bytes(), u::kNameByte, s.name, u::kNameBytes);
  return w.Bytes();
}

std::vector<uint8_t> RoomTable::ReadyBody(int c) const {
  return Words(rec::seat::kBytes)
      .Set(rec::seat::kUser, seats_[c].user)
      .Set(rec::seat::kRoom, cfg_.roomId)
      .Set(rec::seat::kTable, number_)
      .Set(rec::seat::kChair, c)
      .Bytes();
}

// Lays out the body as a head, one user record for each taken chair, and the hand as this chair
// sees it.
std::vector<uint8_t> RoomTable::TablePlayersBody(int chair) {
  namespace tp = rec::tablePlayers;
  Words head(tp::kHeadBytes);
  int n = 0;
  for (int o = 0; o < kChairs; ++o) {
    if (!seats_[o].Taken()) continue;
    // Ids are packed without gaps, so the slot is not the chair number: with chair 0 empty and
    // chair 1 taken, the user of chair 1 goes into slot 0. The records below follow the same
    // order.
    head.Set(tp::kUsers + static_cast<size_t>(n), seats_[o].user);
    ++n;
  }
  head.Set(tp::kTable, number_).Set(tp::kCount, n);
  std::vector<uint8_t> body = head.Bytes();
  for (int o = 0; o < kChairs; ++o) {
    if (!seats_[o].Taken()) continue;
    const auto record = UserRecord(o);
    body.insert(body.end(), record.begin(), record.end());
  }
  const auto view = ChairView(chair, 0);
  body.insert(body.end(), view.begin(), view.end());
  return body;
}

// The head names the viewer and is followed by the records and the view. The number of records
// varies, so a reader needs kCount to find where the view begins.
std::vector<uint8_t> RoomTable::PlayersAndView(int chair) {
  namespace pv = rec::playersView;
  Words head(pv::kHeadBytes);
  int n = 0;
  for (const Seat& o : seats_) n += o.Taken() ? 1 : 0;
  head.Set(pv::kUser, seats_[chair].user).Set(pv::kRoom, cfg_.roomId).Set(pv::kCount, n);
  head.Set(pv::kTable, number_).Set(pv::kChair, chair);
  std::vector<uint8_t> body = head.Bytes();
  for (int o = 0; o < kChairs; ++o) {
    if (!seats_[o].Taken()) continue;
    const auto record = UserRecord(o);
    body.insert(body.end(), record.begin(), record.end());
  }
  const auto view = ChairView(chair, 0);
  body.insert(body.end(), view.begin(), view.end());
  return body;
}

std::vector<uint8_t> RoomTable::TableInfo() {
  std::vector<int32_t> info(rec::kTableInfoBytes / 4, 0);
  t_.BuildTableInfo(info.data(), rec::kTableInfoBytes);
  return WordsToBytes(info.data(), info.size());
}

std::vector<uint8_t> RoomTable::GameMessageEcho(int c, int32_t inner) const {
  namespace m = rec::gameMsg;
  return Words(rec::seatMsg::kBytes)
      .Set(m::kRoom, cfg_.roomId)
      .Set(m::kUser, seats_[c].user)
      .Set(m::kInner, inner)
      .Set(m::kLength, 4)
      .Set(rec::seatMsg::kChair, c)
      .Bytes();
}

void RoomTable::Push(Session& s, uint32_t id, const std::vector<uint8_t>& body) {
  s.Push(id, body.data(), body.size());
}

// Reaches players and watchers alike, leaving out the session given as except. Sessions are looked
// up by id on each push, so one that has gone is passed over.
void RoomTable::PushAll(uint32_t id, const std::vector<uint8_t>& body, uint32_t except) {
  for (const Seat& seat : seats_) {
    // Session 0 marks a robot, an offline player or an empty chair, none of which can receive a
    // push.
    if (seat.session == 0 || seat.session == except) continue;
    if (Session* s = srv_.FindSession(seat.session)) s->Push(id, body.data(), body.size());
  }
  for (const Looker& l : lookers_.All()) {
    if (l.session == except) continue;
    if (Session* s = srv_.FindSession(l.session)) s->Push(id, body.data(), body.size());
  }
}

}  // namespace server
