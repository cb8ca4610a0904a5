/*
 * Runs an elimination match from sign-up through rounds of three-player tables to final ranks and
 * rewards. Tick moves it by the clock: it begins the match when the countdown ends and, unless
 * handsAtTables_ is set, plays simulated hands as they fall due. With handsAtTables_ set,
 * HandPlayed brings in results from outside instead. Either way EndRound cuts the field and
 * reseats it, or finishes the match. Ranks are computed from players_ on demand, and what happened
 * is handed to the caller as events.
 */
#include "server/match_engine.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ini.h"

namespace server {

namespace {

// One 64-bit mix step: every hand's outcome is a function of the seed and where it is played.
uint64_t Mix(uint64_t x) {
  // The addition matters for an input of 0, which the shifts and multiplications below would leave
  // at 0. Unsigned arithmetic wraps, so the result is the same on every platform.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

constexpr int kChairs = 3;

}  // namespace

// Reads the settings without failing: a value out of range is reported through errors, which may
// be null, and replaced by its default.
MatchSettings LoadMatchSettings(const std::string& path, std::vector<std::string>* errors) {
  auto err = [&](std::string text) {
    if (errors) errors->push_back("[Match] " + std::move(text));
  };
  auto num = [&](const char* key, int def) { return plat::GetIniInt("Match", key, def, path); };
  MatchSettings m;
  m.enabled = num("Enabled", 0) != 0;
  m.matchId = num("MatchId", m.matchId);
  m.name = plat::GetIniString("Match", "Name", "", path);
  // Rounds=12 adds "[Match] Rounds is outside 1..10" and keeps the default number of rounds.
  auto ranged = [&](const char* key, int def, int low, int high) {
    int v = num(key, def);
    if (v < low || v > high) {
      err(std::string(key) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
      return def;
    }
    return v;
  };
  m.players = ranged("Players", m.players, 3, 99);
  // Each table seats three, so a field of 10 is reported and becomes 6.
  if (m.players % kChairs != 0) {
    err("Players is not a multiple of 3");
    m.players = 6;
  }
  m.rounds = ranged("Rounds", m.rounds, 1, 10);
  m.handsPerRound = ranged("HandsPerRound", m.handsPerRound, 1, 20);
  m.handMs = ranged("HandMs", m.handMs, 100, 600000);
  m.signUpSeconds = ranged("SignUpSeconds", m.signUpSeconds, 0, 86400);
  m.signUpAtLogon = num("SignUpAtLogon", 0) != 0;
  m.basePoints = ranged("BasePoints", m.basePoints, 1, 100000);
  m.seed = static_cast<uint32_t>(num("Seed", 1));
  m.robotIdBase = ranged("RobotIdBase", m.robotIdBase, 1, 2000000000);
  m.tableDelayMs = ranged("TableDelayMs", m.tableDelayMs, 0, 600000);
  // RewardSilver=500,200,100: by final rank from 1.
  std::string rewards = plat::GetIniString("Match", "RewardSilver", "", path);
  size_t at = 0;
  while (at < rewards.size() && m.rewardSilver.size() < 100) {
    size_t comma = rewards.find(',', at);
    std::string item = rewards.substr(at, comma == std::string::npos ? std::string::npos
                                                                     : comma - at);
    // An empty or non-numeric item counts as 0 and still holds its rank: "500,,100" pays nothing
    // to rank 2. Negative amounts become 0 as well.
    m.rewardSilver.push_back(std::max(0, std::atoi(item.c_str())));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return m;
}

MatchEngine::MatchEngine(MatchSettings settings) : settings_(std::move(settings)) {}

// -1 means that no countdown is running; a start time already passed gives 0.
int64_t MatchEngine::MsToStart(int64_t now) const {
  if (startAt_ < 0) return -1;
  return std::max<int64_t>(0, startAt_ - now);
}

int MatchEngine::SignedUp() const {
  return static_cast<int>(std::count_if(players_.begin(), players_.end(),
                                        [](const MatchPlayer& p) { return !p.robot; }));
}

bool MatchEngine::SignUp(int32_t user, const std::string& name, int64_t now) {
  // A full field, a user already in it or a match already begun refuses the sign-up.
  if (phase_ != MatchPhase::kSignUp || user <= 0 || Find(user) != nullptr ||
      static_cast<int>(players_.size()) >= settings_.players)
    return false;
  MatchPlayer p;
  p.user = user;
  p.name = name;
  // The order of arrival is the last tie-break in Before, so it has to be unique.
  p.order = static_cast<int>(players_.size());
  players_.push_back(p);
  Announce(now);
  return true;
}

void MatchEngine::Announce(int64_t now) {
  // A countdown already running is left alone, so later sign-ups do not push the start back.
  if (phase_ == MatchPhase::kSignUp && startAt_ < 0)
    startAt_ = now + int64_t{settings_.signUpSeconds} * 1000;
}

bool MatchEngine::Withdraw(int32_t user) {
  if (phase_ != MatchPhase::kSignUp) return false;
  auto it = std::find_if(players_.begin(), players_.end(),
                         [&](const MatchPlayer& p) { return p.user == user; });
  if (it == players_.end()) return false;
  players_.erase(it);
  // Without renumbering, orders 0,1,2 would become 0,2 after the middle player withdraws, and the
  // next sign-up would get 2 again.
  for (size_t i = 0; i < players_.size(); ++i) players_[i].order = static_cast<int>(i);
  return true;
}

bool MatchEngine::GiveUp(int32_t user, std::vector<MatchEvent>* events) {
  MatchPlayer* p = FindMutable(user);
  if (phase_ != MatchPhase::kRunning || p == nullptr || !p->In()) return false;
  // The marks must be set before RankOf, which compares outRound and gaveUp. The rank found here
  // is final, since Finish fills in only ranks that are still 0. Table and chair stay as they are
  // until the next seating.
  p->outRound = round_;
  p->gaveUp = true;
  p->finalRank = RankOf(user);
  p->reward = RewardFor(p->finalRank);
  if (events) {
    events->push_back({MatchEvent::kEliminated, user});
    events->push_back({MatchEvent::kRanking, 0});
  }
  return true;
}

std::vector<MatchEvent> MatchEngine::Tick(int64_t now) {
  std::vector<MatchEvent> out;
  // When the time comes and nobody is signed up, the countdown starts again, so robots do not play
  // a match alone.
  if (phase_ == MatchPhase::kSignUp && startAt_ >= 0 && now >= startAt_) {
    if (SignedUp() > 0)
      Begin(now, out);
    else
      startAt_ = now + int64_t{settings_.signUpSeconds} * 1000;
  }
  // Hands fall due one after the other; a long jump of the clock plays every one of them.
  for (int guard = 0; !handsAtTables_ && phase_ == MatchPhase::kRunning && guard < 10000;
       ++guard) {
    // Due times count from the round's start, not from the last tick, so late ticks do not add up.
    // With handMs 1000 and a start at 5000, the hands fall due at 6000, 7000 and so on.
    int64_t due = roundStart_ + int64_t{settings_.handMs} * (hand_ + 1);
    if (now < due) break;
    for (int t = 0; t < tables_; ++t) PlayHand(t);
    // All tables play the same hand number, which feeds the random mix, so it moves on after the
    // last of them.
    ++hand_;
    out.push_back({MatchEvent::kRanking, 0});
    // The next round starts at the due time rather than at now, which lets one late tick catch up
    // across rounds.
    if (hand_ >= settings_.handsPerRound) EndRound(due, out);
  }
  return out;
}

// Takes a real table's result. It is ignored outside a running match, for an unknown table, or
// when that table has already played its hands for the round.
std::vector<MatchEvent> MatchEngine::HandPlayed(int table, const std::array<int32_t, 3>& change,
                                                int64_t now) {
  std::vector<MatchEvent> out;
  if (!handsAtTables_ || phase_ != MatchPhase::kRunning || table < 0 || table >= tables_ ||
      tableHands_[static_cast<size_t>(table)] >= settings_.handsPerRound)
    return out;
  for (auto& p : players_)
    if (p.In() && p.table == table && p.chair >= 0 && p.chair < kChairs)
      p.score += change[static_cast<size_t>(p.chair)];
  ++tableHands_[static_cast<size_t>(table)];
  // The slowest table sets the pace: counts of 3, 1 and 2 make hand_ 1, and the round ends when
  // every table has reached handsPerRound.
  hand_ = *std::min_element(tableHands_.begin(), tableHands_.end());
  out.push_back({MatchEvent::kRanking, 0});
  if (hand_ >= settings_.handsPerRound) EndRound(now, out);
  return out;
}

int MatchEngine::TableHands(int table) const {
  if (table < 0 || static_cast<size_t>(table) >= tableHands_.size()) return 0;
  return tableHands_[static_cast<size_t>(table)];
}

void MatchEngine::Begin(int64_t now, std::vector<MatchEvent>& out) {
  // Announced before the robots join and before SeatRound, so a player hears of the start before
  // its table.
  for (const auto& p : players_)
    if (!p.robot) out.push_back({MatchEvent::kBegin, p.user});
  // Robots fill the field.
  for (int i = 0; static_cast<int>(players_.size()) < settings_.players; ++i) {
    MatchPlayer r;
    r.user = settings_.robotIdBase + i;
    r.name = "机器人" + std::to_string(i + 1);
    r.robot = true;
    r.order = static_cast<int>(players_.size());
    players_.push_back(r);
  }
  phase_ = MatchPhase::kRunning;
  round_ = 1;
  SeatRound(now, out);
}

void MatchEngine::SeatRound(int64_t now, std::vector<MatchEvent>& out) {
  roundStart_ = now;
  hand_ = 0;
  // Players already out lose their seats too, which keeps them from being found at a new table.
  for (auto& p : players_) p.table = p.chair = -1;
  // In ranking order, one player to each table in turn: the strongest meet the weakest.
  std::vector<MatchPlayer*> in;
  for (const MatchPlayer* p : Ranking())
    if (p->In()) in.push_back(FindMutable(p->user));
  // At least one table is kept, because the seating below divides by tables_.
  tables_ = std::max(1, static_cast<int>(in.size()) / kChairs);
  tableHands_.assign(static_cast<size_t>(tables_), 0);
  for (size_t i = 0; i < in.size(); ++i) {
    // With nine players and three tables, table 0 gets the 1st, 4th and 7th in the ranking, in
    // chairs 0, 1 and 2.
    in[i]->table = static_cast<int>(i) % tables_;
    in[i]->chair = static_cast<int>(i) / tables_;
  }
  for (const MatchPlayer* p : in)
    if (!p->robot) out.push_back({MatchEvent::kTable, p->user});
  out.push_back({MatchEvent::kRanking, 0});
}

void MatchEngine::PlayHand(int table) {
  // Players who gave up keep their chair: the server plays it, and the others' hands go on.
  MatchPlayer* seats[kChairs] = {};
  for (auto& p : players_)
    if (p.table == table && p.chair >= 0 && p.chair < kChairs &&
        (p.In() || (p.gaveUp && p.outRound == round_)))
      seats[p.chair] = &p;
  // Hand, table, round and seed each take their own bits: from 0, 8, 20 and 32. Within the ranges
  // LoadMatchSettings accepts they do not overlap, so each hand has its own input and a seed
  // replays the same match.
  uint64_t r = Mix(uint64_t{settings_.seed} << 32 ^ uint64_t(round_) << 20 ^
                   uint64_t(table) << 8 ^ uint64_t(hand_));
  const int landlord = static_cast<int>(r % kChairs);
  const bool landlordWins = ((r >> 8) & 1) != 0;
  const int32_t points = settings_.basePoints << ((r >> 12) % 3);  // 1, 2 or 4 times
  for (int c = 0; c < kChairs; ++c) {
    MatchPlayer* p = seats[c];
    // A player who gave up holds the chair but its score no longer changes.
    if (p == nullptr || !p->In()) continue;
    int32_t change = c == landlord ? 2 * points : points;
    // The comparison is true for the landlord when it wins and for the other two when it loses.
    // With 200 points a winning landlord gets 400 and the others lose 200 each.
    p->score += (c == landlord) == landlordWins ? change : -change;
  }
}

int MatchEngine::Remaining() const {
  return static_cast<int>(
      std::count_if(players_.begin(), players_.end(), [](const MatchPlayer& p) { return p.In(); }));
}

int MatchEngine::Promoted() const {
  int remaining = Remaining();
  if (round_ >= settings_.rounds) return remaining;
  // Whole tables only: a give-up can leave a field that is not a multiple of three.
  int keep = std::min(remaining, kChairs * (settings_.rounds - round_));
  keep -= keep % kChairs;
  // Rounding down must not empty the match: at least one table goes on, or everyone left if fewer
  // than three remain.
  return std::max(keep, std::min(remaining, kChairs));
}

void MatchEngine::EndRound(int64_t now, std::vector<MatchEvent>& out) {
  // The last round, or a field already down to one table: the match ends.
  if (round_ >= settings_.rounds || Remaining() <= kChairs) return Finish(out);
  // Taken before any player is marked out, since the marks change what Remaining counts.
  const int keep = Promoted();
  // The cut: the first `keep` players still in go on, in ranking order.
  std::vector<int32_t> outUsers, onUsers;
  int kept = 0;
  for (const MatchPlayer* p : Ranking()) {
    if (!p->In()) continue;
    (++kept <= keep ? onUsers : outUsers).push_back(p->user);
  }
  // Everyone cut is marked before anyone is ranked, because a rank depends on the marks of the
  // others too. Cutting six players to three then gives ranks 4, 5 and 6 when no scores are tied.
  for (int32_t u : outUsers) FindMutable(u)->outRound = round_;
  for (int32_t u : outUsers) {
    MatchPlayer* p = FindMutable(u);
    p->finalRank = RankOf(u);
    p->reward = RewardFor(p->finalRank);
    if (!p->robot) out.push_back({MatchEvent::kEliminated, u});
  }
  for (int32_t u : onUsers)
    if (!Find(u)->robot) out.push_back({MatchEvent::kPromoted, u});
  // The round moves on after the cut, whose marks need the number of the round just played.
  ++round_;
  SeatRound(now, out);
}

void MatchEngine::Finish(std::vector<MatchEvent>& out) {
  phase_ = MatchPhase::kOver;
  for (auto& p : players_) {
    // Players cut or gone earlier keep the rank they were given then.
    if (p.finalRank == 0) p.finalRank = RankOf(p.user);
    p.reward = RewardFor(p.finalRank);
  }
  for (const auto& p : players_)
    if (!p.robot && p.outRound == 0) out.push_back({MatchEvent::kFinished, p.user});
    else if (!p.robot && p.outRound == round_ && !p.gaveUp)
      out.push_back({MatchEvent::kEliminated, p.user});
  out.push_back({MatchEvent::kRanking, 0});
}

int32_t MatchEngine::RewardFor(int32_t rank) const {
  // With rewards 500, 200 and 100, rank 3 gets 100 and rank 4 gets 0.
  if (rank < 1 || static_cast<size_t>(rank) > settings_.rewardSilver.size()) return 0;
  return settings_.rewardSilver[static_cast<size_t>(rank - 1)];
}

const MatchPlayer* MatchEngine::Find(int32_t user) const {
  for (const auto& p : players_)
    if (p.user == user) return &p;
  return nullptr;
}

MatchPlayer* MatchEngine::FindMutable(int32_t user) {
  // The cast is sound because this method is not const, so players_ can be changed here.
  return const_cast<MatchPlayer*>(Find(user));
}

// Players still in come first, then those who lasted longer. Within one round a cut player stands
// before one who gave up, and only then do score and sign-up order count.
bool MatchEngine::Before(const MatchPlayer& a, const MatchPlayer& b) const {
  if (a.In() != b.In()) return a.In();
  if (a.outRound != b.outRound) return a.outRound > b.outRound;
  if (a.gaveUp != b.gaveUp) return !a.gaveUp;
  if (a.score != b.score) return a.score > b.score;
  return a.order < b.order;
}

// Compares what Before does except the sign-up order, so players parted by that alone share a
// rank.
bool MatchEngine::SamePlace(const MatchPlayer& a, const MatchPlayer& b) const {
  return a.In() == b.In() && a.outRound == b.outRound && a.gaveUp == b.gaveUp &&
         a.score == b.score;
}

// The pointers lead into players_ and hold until a player is added or removed.
std::vector<const MatchPlayer*> MatchEngine::Ranking() const {
  std::vector<const MatchPlayer*> r;
  for (const auto& p : players_) r.push_back(&p);
  std::stable_sort(r.begin(), r.end(),
                   [this](const MatchPlayer* a, const MatchPlayer* b) { return Before(*a, *b); });
  return r;
}

int32_t MatchEngine::RankOf(int32_t user) const {
  auto r = Ranking();
  int32_t rank = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    // A tie shares the first position and the next rank skips: scores 300, 200, 200, 100 rank 1,
    // 2, 2, 4. An unknown user gets 0.
    if (i == 0 || !SamePlace(*r[i], *r[i - 1])) rank = static_cast<int32_t>(i) + 1;
    if (r[i]->user == user) return rank;
  }
  return 0;
}

std::vector<const MatchPlayer*> MatchEngine::TablePlayers(int table) const {
  std::vector<const MatchPlayer*> seats(kChairs, nullptr);
  for (const auto& p : players_)
    if (p.table == table && p.chair >= 0 && p.chair < kChairs) seats[p.chair] = &p;
  std::vector<const MatchPlayer*> out;
  // Empty chairs are left out, so a position in the result need not be the chair number; use the
  // player's own chair.
  for (const MatchPlayer* p : seats)
    if (p) out.push_back(p);
  return out;
}

}  // namespace server
