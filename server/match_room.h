// The server's match room: the match log-in of match clients, sign-up and withdrawal, the give-up,
// and the pushes of a running match (its begin, each round's table, the ranking after each
// hand, promotion, the result and the end). The match itself is a MatchEngine on the server's
// clock; the room only speaks for it. Given the server's table room, the match plays real hands
// at tables of that room (after the room's own), and each hand's score changes are the match's
// scores; without one, every hand's outcome comes from the match's seed. A table room's requests
// are not handled here, and a server without a match room answers the match requests as
// unsupported.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "server/match_engine.h"
#include "server/room_table.h"
#include "server/server.h"

namespace server {

// The bodies of the match, field by field, little-endian, at their exact sizes.
namespace match_body {
constexpr size_t kLogonUsed = 72;  // of the 176-byte log-in record
constexpr size_t kSignUpUsed = 12;  // of the 56-byte sign-up and give-up bodies
constexpr size_t kCountdownPlayer = 260;
constexpr size_t kStatusWords = 17;
constexpr size_t kCountdownSize = kCountdownPlayer + 4 * kStatusWords;  // 328
constexpr size_t kRankingHeader = 24;
constexpr size_t kRankingEntry = 64;
constexpr size_t kMaxRankingEntries = 100;
constexpr size_t kResultSize = 224;
constexpr size_t kOverSize = 40;
constexpr size_t kBeginSize = 16;
constexpr size_t kPromotionSize = 160;
constexpr size_t kSignUpCountSize = 8;
constexpr size_t kBoardTextSize = 64;
// Match status words of the countdown answer.
constexpr int32_t kStateSignUp = 100;
constexpr int32_t kStateRunning = 500;
constexpr int32_t kStateOver = 600;
// The own state in the result: still in at the end, out after a round, given up.
constexpr int32_t kResultFinished = 0;
constexpr int32_t kResultEliminated = -1;
constexpr int32_t kResultGaveUp = -2;
}  // namespace match_body

class Room;

class MatchRoom {
 public:
  MatchRoom(Server& server, MatchSettings settings);
  // Hands at real tables: the match adds its tables to `room`, which must outlive it.
  MatchRoom(Server& server, MatchSettings settings, Room& room);
  MatchRoom(const MatchRoom&) = delete;
  MatchRoom& operator=(const MatchRoom&) = delete;

  // The match (loop thread only, or while the loop is stopped).
  const MatchEngine& Engine() const { return engine_; }

 private:
  void Logon(Session& s, const Request& r);
  void SignUp(Session& s, const Request& r);
  void GiveUp(Session& s, const Request& r);
  void Ready(Session& s, const Request& r);
  void State(Session& s, const Request& r);
  void Tick(int64_t now);
  void Closed(Session& s);
  void Dispatch(const std::vector<MatchEvent>& events);
  // Hands at real tables: a new round's players take their tables, and the tables are emptied
  // when the match is over.
  void SeatTables();
  // The room's index of a match table, and the match table of the user's current seat (null
  // when none or without real tables).
  int RoomTableOf(int table) const { return firstTable_ + table; }
  RoomTable* TableOfUser(int32_t user) const;

  // The user's live session, or null.
  Session* SessionOf(int32_t user) const;
  // A body's user must be the session's own logged-in user.
  bool Owns(const Session& s, const std::vector<uint8_t>& body, size_t used) const;
  std::string NameOf(int32_t user) const;

  std::vector<uint8_t> Countdown(int32_t user, int64_t now) const;
  std::vector<uint8_t> Ranking() const;
  std::vector<uint8_t> TableData(int32_t user) const;
  std::vector<uint8_t> Result(int32_t user) const;
  std::vector<uint8_t> Over(int32_t user) const;
  std::vector<uint8_t> Board(const std::string& text) const;
  void PushAll(uint32_t id, const std::vector<uint8_t>& body);
  void PushSignUpCount();

  Server& server_;
  Room* room_ = nullptr;
  int firstTable_ = 0;
  int seatedRound_ = 0;  // the round whose players sit at the tables; 0: none
  MatchEngine engine_;
  std::map<int32_t, uint32_t> sessions_;  // logged-in user to session id
};

}  // namespace server
