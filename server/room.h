// The room of the local game server: its landlord tables, the players and robots seated at
// them, and the requests that drive a hand (enter, start, bid, play, pass, trustee, leave). Each
// table runs its hands on the table model; the server checks every move against the table's own
// state and takes the chair of every move from the session's accepted entry, never from a body.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "server/chat.h"
#include "server/game_bodies.h"
#include "server/room_requests.h"
#include "server/server.h"

class LandlordTable;

namespace server {

class RoomTable;
struct EnterBody;

class Room {
 public:
  // Installs the room's request handlers, its tick and its session-close hook on the server.
  explicit Room(Server& server);
  ~Room();
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  // Decks dealt in order, one per hand (and per redeal) across the room; after the last one the
  // table's own shuffle takes over.
  void SetDecks(std::vector<std::array<int32_t, 54>> decks);

  // For tests and the benchmark: the table model (loop thread only, or while the loop is
  // stopped) and the count of finished hands (any thread).
  LandlordTable& Table(int i);
  int HandsPlayed(int i) const;
  int TableCount() const { return static_cast<int>(tables_.size()); }
  // The users whose accounts the room holds (loop thread only, or while the loop is stopped).
  size_t AccountCount() const { return accounts_.Count(); }

  // A match's tables: `n` more tables after the room's own (whose entry never reaches them),
  // seated by the match. The index of the first; the tables by index (loop thread only).
  int AddMatchTables(int n);
  RoomTable& TableAt(int i) { return *tables_[static_cast<size_t>(i)]; }

 private:
  friend class RoomTable;
  // The table where the session plays, or also where it looks on; null when none.
  RoomTable* FindTable(const Session& s, bool lookersToo);
  RoomTable* TableOf(const Session& s) { return FindTable(s, false); }
  RoomTable* PeerTableOf(const Session& s) { return FindTable(s, true); }
  bool NextDeck(std::array<int32_t, 54>& out);
  // Whether the entry may go on: the seat secret the user file gives the user (when it gives
  // one) is the one the entry carries, and the user's account can be held.
  bool Admits(Session& s, const Request& r, const EnterBody& e);
  // The user is no longer at any table, as player or looker-on: its account may go.
  void ReleaseIfGone(int32_t user);

  // The room's requests (the routing table is in the constructor). Entering and leaving:
  void Enter(Session& s, const Request& r);
  void CheckHand(Session& s, const Request& r);
  // Random tables: the table and chair the server gives an entering player; false when no
  // table has a chair to spare.
  bool ChooseRandomSeat(EnterBody& e);
  void Leave(Session& s, const Request& r);
  void QuitNotice(Session& s, const Request& r);
  void Chat(RoomTable* t, Session& s, const Request& r);
  // The silver range a chair may carry, and the table change.
  void StartChecked(RoomTable* t, Session& s, const Request& r);
  bool CheckSilverRange(RoomTable& t, Session& s, const Request& r);
  void ChangeTable(RoomTable& from, Session& s, const Request& r);
  // The safe box.
  void SafeBoxOpen(Session& s, const Request& r);
  void SafeBoxChallenge(RoomTable& t, Session& s, const Request& r);
  void SafeBoxTake(RoomTable& t, Session& s, const Request& r, const SafeBoxMoveBody& m);
  void SafeBoxSave(RoomTable& t, Session& s, const Request& r, const SafeBoxMoveBody& m);
  // With [Server] Persist: the chair's silver and the safe box (and the day's grants) written
  // back to the user directory after they moved.
  void PersistMoney(RoomTable& t, Session& s, bool grants);
  // Deposit sections.
  void Sections(RoomTable* t, Session& s, const Request& r);
  void SelectSection(RoomTable* t, Session& s, const Request& r);
  // The welfare grant.
  void WelfareConfig(Session& s, const Request& r);
  void WelfareInfo(RoomTable* t, Session& s, const Request& r);
  void WelfareClaim(RoomTable* t, Session& s, const Request& r);

  static constexpr int32_t kWelfareGrantValue = 1;  // the grant's id in the configuration
  static constexpr int64_t kTableChangeGapMs = 4000;

  Server& server_;
  std::vector<std::unique_ptr<RoomTable>> tables_;
  std::vector<std::array<int32_t, 54>> decks_;
  size_t nextDeck_ = 0;
  int32_t roomOptions_ = 0;  // the configured bits and the platform file's [Room] Options
  RoomMoneySettings money_;
  RoomAccounts accounts_;
  std::mt19937 challenges_{std::random_device{}()};
  std::map<int32_t, int64_t> lastTableChange_;  // by user id
  std::map<uint32_t, ChatPace> chatPace_;       // by session id
};

}  // namespace server
