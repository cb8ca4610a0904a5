#include "server/room.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>

#include "net/game_records.h"
#include "net/key_pad.h"
#include "net/nbx_message.h"
#include "net/user_directory.h"
#include "platform/ini.h"
#include "server/chat.h"
#include "server/game_bodies.h"
#include "server/persist.h"
#include "server/room_requests.h"
#include "server/room_table.h"
#include "table/landlord_table.h"

namespace server {

namespace rec = nbx::rec;

namespace {

// A handler of the routing table: the table the sender's route found (null for a route open to
// any session), the session and the request.
using TableHandler = std::function<void(RoomTable*, Session&, const Request&)>;

// Calls act with the parsed body (nothing more for a parser that only checks); a body that does
// not parse is answered kReplyBadParameter.
template <typename Parse, typename Act>
TableHandler Parsed(Parse parse, Act act) {
  return [parse, act](RoomTable* t, Session& s, const Request& r) {
    auto b = parse(r.body.data(), r.body.size());
    if (!b) {
      s.Reply(r, kReplyBadParameter);
      return;
    }
    if constexpr (std::is_same_v<decltype(b), bool>) {
      std::invoke(act, *t, s, r);
    } else {
      std::invoke(act, *t, s, r, *b);
    }
  };
}

// A notice the client sends without waiting on its outcome: act runs when the body parses, and
// the answer is kReplyOk either way.
template <typename Parse, typename Act>
TableHandler Noticed(Parse parse, Act act) {
  return [parse, act](RoomTable* t, Session& s, const Request& r) {
    auto b = parse(r.body.data(), r.body.size());
    if (b) {
      if constexpr (std::is_same_v<decltype(b), bool>) {
        std::invoke(act, *t, s);
      } else {
        std::invoke(act, *t, s, *b);
      }
    }
    s.Reply(r, kReplyOk);
  };
}

// The requests about silver, sections and table changes, which a match's table refuses.
bool ForSilverOrTables(uint32_t id) {
  switch (id) {
    case kReqStartChecked:
    case kReqCheckSilverRange:
    case kReqChangeTable:
    case kReqSafeBoxChallenge:
    case kReqSafeBoxTake:
    case kReqSafeBoxSave:
    case kReqSections:
    case kReqSelectSection:
    case kReqWelfareInfo:
    case kReqWelfareClaim:
    case kReqWelfareClaim2:
      return true;
    default:
      return false;
  }
}

// A route whose handler finds its table itself (or needs none).
template <typename Act>
TableHandler Unrouted(Act act) {
  return [act](RoomTable*, Session& s, const Request& r) { act(s, r); };
}

}  // namespace

Room::Room(Server& server)
    : server_(server),
      money_(LoadRoomMoneySettings(server.Config().usersPath)),
      accounts_(server.Config().usersPath, static_cast<size_t>(server.Config().maxAccounts),
                server.Config().persist) {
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

  // Who may send a request: any session, the player of a table (the chair is the session's
  // own), or a player or looker-on of a table. A session the route does not find at a table is
  // answered kReplyBadParameter.
  enum class From { kAnyone, kPlayer, kPlayerOrLooker };
  struct Route {
    uint32_t id;
    From from;
    TableHandler handle;
  };
  using T = RoomTable;
  auto bound = [this](auto member) { return std::bind_front(member, this); };
  const Route routes[] = {
      // Entering and leaving.
      {kReqEnterGame, From::kAnyone, Unrouted(bound(&Room::Enter))},
      {kReqCheckHandRunning, From::kAnyone, Unrouted(bound(&Room::CheckHand))},
      {kReqLeaveGame, From::kAnyone, Unrouted(bound(&Room::Leave))},
      {kReqQuitNotice, From::kAnyone, Unrouted(bound(&Room::QuitNotice))},
      // The hand.
      {kReqStart, From::kPlayer, [](T* t, Session& s, const Request&) { t->Start(s); }},
      {kReqBid, From::kPlayer, Parsed(ParseBid, &T::Bid)},
      {kReqCallRob, From::kPlayer, Parsed(ParseCallRob, &T::CallRob)},
      {kReqThrow, From::kPlayer, Parsed(ParseThrow, &T::Throw)},
      {kReqPass, From::kPlayer, Parsed(ParsePass, &T::Pass)},
      {kReqGameMessage, From::kPlayer, Parsed(ParseGameMessage, &T::GameMessage)},
      // The table view, chat and the lookers-on.
      {kReqTableState, From::kPlayerOrLooker, Parsed(ParseSeatPart, &T::SendTableState)},
      {kReqChat2, From::kPlayerOrLooker, bound(&Room::Chat)},
      {kReqCallPlayer, From::kPlayerOrLooker, Noticed(ParseCall, &T::Call)},
      {kReqAskCardView, From::kPlayerOrLooker, Noticed(ParseSeatPart, &T::AskCardView)},
      {kReqCardViewAnswer, From::kPlayer, Noticed(ParseCardViewAnswer, &T::AnswerCardView)},
      // The silver range and the table change. The start of rooms whose start waits for an
      // answer checks the silver the chair carries against the room's range first;
      // kReqCheckSilverRange is the same check without a start.
      {kReqStartChecked, From::kPlayer, bound(&Room::StartChecked)},
      {kReqCheckSilverRange, From::kPlayer,
       [this](T* t, Session& s, const Request& r) { CheckSilverRange(*t, s, r); }},
      {kReqChangeTable, From::kPlayer,
       [this](T* t, Session& s, const Request& r) { ChangeTable(*t, s, r); }},
      // The safe box: its balance, the password challenge, and moving silver in and out.
      {kReqSafeBoxOpen, From::kAnyone, Unrouted(bound(&Room::SafeBoxOpen))},
      {kReqSafeBoxChallenge, From::kPlayer,
       Parsed(ParseSafeBoxQuery, bound(&Room::SafeBoxChallenge))},
      {kReqSafeBoxTake, From::kPlayer, Parsed(ParseSafeBoxMove, bound(&Room::SafeBoxTake))},
      {kReqSafeBoxSave, From::kPlayer, Parsed(ParseSafeBoxMove, bound(&Room::SafeBoxSave))},
      // Deposit sections: the table of them, and moving into one between hands.
      {kReqSections, From::kPlayer, bound(&Room::Sections)},
      {kReqSelectSection, From::kPlayer, bound(&Room::SelectSection)},
      // The welfare grant: its configuration, the grants left today, and the claim.
      {kReqWelfareConfig, From::kAnyone, Unrouted(bound(&Room::WelfareConfig))},
      {kReqWelfareInfo, From::kPlayer, bound(&Room::WelfareInfo)},
      {kReqWelfareClaim, From::kPlayer, bound(&Room::WelfareClaim)},
      {kReqWelfareClaim2, From::kPlayer, bound(&Room::WelfareClaim)},
  };
  for (const Route& route : routes) {
    server.Handle(route.id, [this, route](Session& s, const Request& r) {
      RoomTable* t = nullptr;
      if (route.from != From::kAnyone) {
        t = route.from == From::kPlayer ? TableOf(s) : PeerTableOf(s);
        if (t == nullptr) {
          s.Reply(r, kReplyBadParameter);
          return;
        }
        // A match's table plays for its scores: its players move no silver and change no table.
        if (t->ForMatch() && ForSilverOrTables(route.id)) {
          s.Reply(r, kReplyFailed);
          return;
        }
      }
      route.handle(t, s, r);
    });
  }

  server.OnSessionClosed([this](Session& s) {
    chatPace_.erase(s.Id());
    if (RoomTable* t = PeerTableOf(s)) t->SessionClosed(s);
  });
  // A server that stops cancels the running hands: nobody wins or loses by the stop.
  server.OnStopping([this] {
    for (auto& t : tables_) t->CancelForStop();
  });
  server.OnTick([this](int64_t now) {
    for (auto& t : tables_) t->Tick(now);
  });
}

Room::~Room() = default;

// ---- entering and leaving

void Room::Enter(Session& s, const Request& r) {
  auto e = ParseEnter(r.body.data(), r.body.size());
  const ServerConfig& c = server_.Config();
  if (!e || e->room != c.roomId || e->table < 0 || e->table >= c.tables || e->chair < 0 ||
      e->chair >= RoomTable::kChairs || e->user <= 0 ||
      (s.binding.user != 0 && s.binding.user != e->user)) {
    s.Reply(r, kReplyBadParameter);
    return;
  }
  if (s.binding.user != 0) {  // one seat per session
    s.Reply(r, kReplyExists);
    return;
  }
  EnterBody entry = *e;
  if (c.randomTables && entry.lookOn == 0 && !ChooseRandomSeat(entry)) {
    s.Reply(r, kReplyEnterWait);  // every table plays a hand or is full
    return;
  }
  if (!Admits(s, r, entry)) return;
  tables_[static_cast<size_t>(entry.table)]->Enter(s, r, entry);
  if (s.binding.user == 0) ReleaseIfGone(entry.user);  // refused: nothing of it stays
  // A player of a sectioned room learns the sections and its own.
  if (money_.sections > 0 && TableOf(s) != nullptr) {
    const auto body = SectionsBody(money_, accounts_.Of(s.binding.user).section);
    s.Push(kPushSections, body.data(), body.size());
  }
}

bool Room::Admits(Session& s, const Request& r, const EnterBody& e) {
  const ServerConfig& c = server_.Config();
  // The hall writes a new secret for every launch of a client; reading it at each entry finds
  // the current one.
  const int32_t secret = nbx::LoadSeatSecret(c.usersPath, e.user);
  if (secret != 0 && e.seatSecret != secret) {
    s.Reply(r, kReplyAuthFailed);
    server_.RecordEvent(e.user, e.chair, kReqEnterGame, "refused: no seat secret or a wrong one");
    return false;
  }
  if (!accounts_.CanHold(e.user)) {
    static const char kText[] = "服务器的用户已满，请稍后再试。";
    s.Reply(r, kReplyErrorText, kText, sizeof kText);
    server_.RecordEvent(e.user, e.chair, kReqEnterGame,
                        "refused: the room holds its limit of users");
    return false;
  }
  return true;
}

void Room::ReleaseIfGone(int32_t user) {
  for (const auto& t : tables_)
    if (t->Holds(user)) return;
  accounts_.Release(user);
  auto last = lastTableChange_.find(user);
  if (last != lastTableChange_.end() && server_.EventMs() - last->second >= kTableChangeGapMs)
    lastTableChange_.erase(last);
}

bool Room::ChooseRandomSeat(EnterBody& e) {
  // A player that dropped during a hand comes back to its own chair. The match's tables, after
  // the room's own, are never chosen.
  const auto own = tables_.begin() + server_.Config().tables;
  for (auto it = tables_.begin(); it != own; ++it) {
    const auto& t = *it;
    const int c = t->ChairOfUser(e.user);
    if (c >= 0) {
      e.table = t->Number();
      e.chair = c;
      return true;
    }
  }
  // Otherwise the waiting table with the most players and a chair to spare, so that players
  // meet; the lowest number among equals.
  int best = -1, bestChair = -1, bestHumans = -1;
  for (auto it = tables_.begin(); it != own; ++it) {
    const auto& t = *it;
    const int chair = t->FreeChair();
    if (chair < 0 || t->Humans() <= bestHumans) continue;
    best = t->Number();
    bestChair = chair;
    bestHumans = t->Humans();
  }
  if (best < 0) return false;
  e.table = best;
  e.chair = bestChair;
  return true;
}

void Room::CheckHand(Session& s, const Request& r) {
  RoomTable* t = TableOf(s);
  if (t == nullptr) {
    s.Reply(r, kReplyOk);
    return;
  }
  t->CheckHand(s, r);
}

void Room::Leave(Session& s, const Request& r) {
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
}

// The client's quit notice: its own user leaves as if its connection dropped. A notice naming
// another user is ignored: no session speaks for another.
void Room::QuitNotice(Session& s, const Request& r) {
  RoomTable* t = PeerTableOf(s);
  if (t == nullptr || r.body.size() != rec::leaveReq::kBytes ||
      static_cast<int32_t>(NbxLoad32(r.body.data() + 4 * rec::leaveReq::kUser)) != s.binding.user)
    return;
  t->SessionClosed(s);
  s.binding = {};
}

// ---- chat

// A line within the session's pace goes to the table; one beyond it is refused with a system
// line to its sender alone, and the session stays open.
void Room::Chat(RoomTable* t, Session& s, const Request& r) {
  auto c = ParseChat(r.body.data(), r.body.size());
  if (!c || RelayedChatText(c->text.data(), c->text.size()).empty()) {
    s.Reply(r, kReplyOk);  // nothing to relay: no line
    return;
  }
  const ServerConfig& cfg = server_.Config();
  auto pace = chatPace_.try_emplace(s.Id(), cfg.chatGapMs, cfg.chatLinesPerMinute).first;
  const ChatPace::Verdict v = pace->second.Offer(server_.EventMs());
  if (v != ChatPace::kAccepted) {
    s.Reply(r, kReplyFailed);
    const auto notice = SystemNoticeBody(ChatRefusalText(v));
    s.Push(kPushSystemNotice, notice.data(), notice.size());
    return;
  }
  t->Chat(s, *c);
  s.Reply(r, kReplyOk);
}

// ---- the silver range and the table change

void Room::StartChecked(RoomTable* t, Session& s, const Request& r) {
  if (CheckSilverRange(*t, s, r)) t->Start(s);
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
  const int n = server_.Config().tables;  // the room's own tables, not the match's
  RoomTable* to = nullptr;
  int chair = -1;
  for (int k = 1; k < n && to == nullptr; ++k) {
    RoomTable* t = tables_[static_cast<size_t>((from.Number() + k) % n)].get();
    chair = t->FreeChair();
    if (chair >= 0) to = t;
  }
  lastTableChange_[s.binding.user] = now;
  // With no other table to go to the player stays where it is; the client then only shows its
  // start button again. In a sectioned room it waits for a match after choosing a section, and
  // learns that none was found.
  if (to == nullptr) {
    s.Reply(r, kReplyOk);
    if (money_.sections > 0) s.Push(kPushNoMatchFound);
    return;
  }
  to->SeatMoved(s, r, from.TakeOut(s), chair);
}

// ---- the safe box

void Room::SafeBoxOpen(Session& s, const Request& r) {
  Words w(rec::safeBoxOpen::kBytes);
  if (TableOf(s) != nullptr)
    w.Set(rec::safeBoxOpen::kBalance, accounts_.Of(s.binding.user).safeBox);
  s.Reply(r, kReplyOk, w.data(), w.size());
}

void Room::SafeBoxChallenge(RoomTable&, Session& s, const Request& r) {
  RoomAccounts::Account& a = accounts_.Of(s.binding.user);
  if (a.password.empty()) {
    s.Reply(r, kReplyNoPassword);
    return;
  }
  a.challenge = static_cast<int32_t>(challenges_() % 100000000u);
  auto body = Words(rec::safeBoxChallenge::kBytes)
                  .Set(rec::safeBoxChallenge::kChallenge, a.challenge)
                  .Bytes();
  s.Reply(r, kReplyOk, body.data(), body.size());
}

void Room::SafeBoxTake(RoomTable& t, Session& s, const Request& r, const SafeBoxMoveBody& m) {
  RoomAccounts::Account& a = accounts_.Of(s.binding.user);
  // A challenge answers one take, right or wrong.
  const int32_t challenge = a.challenge;
  a.challenge = -1;
  if (a.locked || (!a.password.empty() &&
                   (challenge < 0 || m.answer != nbx::KeyPadAnswer(a.password, challenge)))) {
    s.Reply(r, kReplyBadParameter);
    return;
  }
  if (m.amount > a.safeBox) {
    s.Reply(r, kReplyNotEnough);
    return;
  }
  const int64_t after = int64_t{t.CarriedSilver(s)} + m.amount;
  if (money_.maxSilver > 0 && after > money_.maxSilver) {
    auto body = Words(4).Set(rec::kReplyValue, money_.maxSilver).Bytes();
    s.Reply(r, kReplyAboveRoomMax, body.data(), body.size());
    return;
  }
  if (const uint32_t code = t.MoveSilver(s, m.amount, kSilverTaken, false)) {
    s.Reply(r, code);
    return;
  }
  a.safeBox -= m.amount;
  PersistMoney(t, s, false);
  s.Reply(r, kReplyOk);
}

void Room::SafeBoxSave(RoomTable& t, Session& s, const Request& r, const SafeBoxMoveBody& m) {
  RoomAccounts::Account& a = accounts_.Of(s.binding.user);
  const int32_t carried = t.CarriedSilver(s);
  if (m.amount > carried || a.safeBox > INT32_MAX - m.amount) {
    s.Reply(r, kReplyNotEnough);
    return;
  }
  if (money_.minSilver > 0 && carried - m.amount < money_.minSilver) {
    auto body = Words(4).Set(rec::kReplyValue, money_.minSilver).Bytes();
    s.Reply(r, kReplyBelowRoomMin, body.data(), body.size());
    return;
  }
  if (const uint32_t code = t.MoveSilver(s, -m.amount, kSilverSaved, false)) {
    s.Reply(r, code);
    return;
  }
  a.safeBox += m.amount;
  PersistMoney(t, s, false);
  s.Reply(r, kReplyOk);
}

void Room::PersistMoney(RoomTable& t, Session& s, bool grants) {
  const ServerConfig& cfg = server_.Config();
  if (!cfg.persist) return;
  const int32_t user = s.binding.user;
  const RoomAccounts::Account& a = accounts_.Of(user);
  // The chair's silver and the box change together: one write keeps them adding up.
  PersistedUser values;
  values.silver = t.CarriedSilver(s);
  values.safeBox = a.safeBox;
  if (grants) {
    values.welfareDay = a.grantDay;
    values.welfareGrants = a.grants;
  }
  if (!PersistUser(cfg.usersPath, user, values))
    std::fprintf(stderr, "qdzv-server: user %d not written back to %s\n", user,
                 cfg.usersPath.c_str());
}

// ---- deposit sections

void Room::Sections(RoomTable*, Session& s, const Request& r) {
  if (money_.sections == 0) {
    s.Reply(r, kReplyUnsupported);
    return;
  }
  s.Reply(r, kReplyOk);
  const auto body = SectionsBody(money_, accounts_.Of(s.binding.user).section);
  s.Push(kPushSections, body.data(), body.size());
}

void Room::SelectSection(RoomTable* t, Session& s, const Request& r) {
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
  if (t->InHand()) {
    code = kSectionInHand;
  } else if (b->section < 0 || b->section > money_.sections ||
             t->CarriedSilver(s) < money_.SectionMin(b->section)) {
    code = kSectionChanged;  // the client's table was not the server's
  } else {
    accounts_.Of(s.binding.user).section = b->section;
  }
  const auto body = SectionResultBody(b->section, code);
  s.Push(kPushSectionResult, body.data(), body.size());
}

// ---- the welfare grant

void Room::WelfareConfig(Session& s, const Request& r) {
  namespace wc = rec::welfareConfig;
  Words w(wc::kBytes);
  if (money_.WelfareOn()) {
    w.Set(wc::kValue, kWelfareGrantValue)
        .Set(wc::kDailyLimit, money_.welfareLimit)
        .Set(wc::kThreshold, money_.welfareThreshold)
        .Set(wc::kAmount, money_.welfareAmount);
  } else {
    w.Set(wc::kValue, -1).Set(wc::kNoGrant, 2);  // no grant in this room
  }
  s.Reply(r, kReplyOk, w.data(), w.size());
}

void Room::WelfareInfo(RoomTable*, Session& s, const Request& r) {
  if (!money_.WelfareOn()) {
    s.Reply(r, kReplyUnsupported);
    return;
  }
  if (!ParseWelfareInfo(r.body.data(), r.body.size())) {
    s.Reply(r, kReplyBadParameter);
    return;
  }
  const int32_t left = accounts_.GrantsLeft(s.binding.user, money_);
  namespace wi = rec::welfareInfo;
  auto body = Words(wi::kBytes).Set(wi::kAvailable, left > 0 ? 1 : 0).Set(wi::kLeft, left).Bytes();
  s.Reply(r, kReplyOk, body.data(), body.size());
}

void Room::WelfareClaim(RoomTable* t, Session& s, const Request& r) {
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
  const int64_t total = int64_t{t->CarriedSilver(s)} + accounts_.Of(user).safeBox;
  if (c->value != kWelfareGrantValue || accounts_.GrantsLeft(user, money_) == 0 ||
      total >= money_.welfareThreshold) {
    s.Reply(r, kReplyFailed);
    return;
  }
  if (const uint32_t code = t->MoveSilver(s, money_.welfareAmount, kSilverGranted, true)) {
    s.Reply(r, code);
    return;
  }
  accounts_.CountGrant(user);
  PersistMoney(*t, s, true);
  auto body = Words(4).Set(rec::kReplyValue, money_.welfareAmount).Bytes();
  s.Reply(r, kReplyOk, body.data(), body.size());
}

// ---- the tables

RoomTable* Room::FindTable(const Session& s, bool lookersToo) {
  const int i = s.binding.table;
  if (s.binding.user == 0 || i < 0 || i >= static_cast<int>(tables_.size())) return nullptr;
  RoomTable* t = tables_[static_cast<size_t>(i)].get();
  return t->SeatOf(s) >= 0 || (lookersToo && t->IsLooker(s)) ? t : nullptr;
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

int Room::AddMatchTables(int n) {
  const int first = static_cast<int>(tables_.size());
  for (int i = 0; i < n; ++i)
    tables_.push_back(std::make_unique<RoomTable>(*this, server_, first + i));
  return first;
}

int Room::HandsPlayed(int i) const {
  return tables_[static_cast<size_t>(i)]->HandsPlayed();
}

}  // namespace server
