// One table of the room: the table model, who sits where, and the hand's clocks. The room owns
// its tables and routes each request to the table of its session; the table checks every move
// against its own state and takes the chair from the session's accepted entry, never from a body.
// Its sources follow its sections: the requests and the clock (room_table.cpp), silver between
// hands and the table change (room_table_money.cpp), lookers-on, chat and the table view
// (room_table_peers.cpp), seating, records and pushes (room_table_seats.cpp), the hand
// (room_table_hand.cpp).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "server/game_bodies.h"
#include "server/lookers.h"
#include "server/server.h"
#include "table/autoplay.h"
#include "table/call_rob.h"
#include "table/landlord_table.h"

namespace server {

class Room;

class RoomTable {
 public:
  static constexpr int kChairs = 3;
  RoomTable(Room& room, Server& server, int number);

  // The room id is also the key of every per-room table setting.
  static CardTableSetup Setup(int32_t roomId, int number);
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

  void Enter(Session& s, const Request& r, const EnterBody& e);
  void Start(Session& s);
  void Bid(Session& s, const Request& r, const BidBody& b);
  void CallRob(Session& s, const Request& r, const CallRobBody& b);
  void Throw(Session& s, const Request& r, const ThrowBody& b);
  void Pass(Session& s, const Request& r) { Answer(s, r, DoPass(s.binding.chair), Phase::kPlay); }
  void GameMessage(Session& s, const Request& r, const GameMessageBody& g);
  void CheckHand(Session& s, const Request& r);
  void Leave(Session& s, const Request& r);
  void SessionClosed(Session& s);

  // The server stops: a running hand ends cancelled, with no change for anybody.
  void CancelForStop();

  // ---- the clock

  void Tick(int64_t now);
  int SeatOf(const Session& s) const;

  // The chair where the user plays here (offline included); -1 when none.
  int ChairOfUser(int32_t user) const;
  // The players (not robots) seated here.
  int Humans() const;

  // ---- silver between hands and moving to another table

  int32_t CarriedSilver(const Session& s) const;

  // Moves silver into (delta > 0) or out of the session's chair between hands and tells the
  // table; 0, or the reply that refuses it.
  uint32_t MoveSilver(Session& s, int32_t delta, int32_t kind, bool whileReady);

  // A chair a player moving here may take (free or held by a robot); -1 when none.
  int FreeChair() const;

  // The session's player leaves for another table: the others here are told.
  Seat TakeOut(Session& s);

  // The player that left another table sits on chair c here; it learns the players by
  // kPushTableChanged.
  void SeatMoved(Session& s, const Request& r, Seat seat, int c);

  // ---- lookers-on, chat and the table view (the session is a player or a looker-on here)

  bool IsLooker(const Session& s) { return lookers_.BySession(s.Id()) != nullptr; }
  // Whether the user sits at this table (a robot never counts) or watches it.
  bool Holds(int32_t user);
  void EnterLooker(Session& s, const Request& r, const EnterBody& e);
  void RemoveLooker(Session& s);
  std::vector<uint8_t> ChairView(int chair, int lookerOn);

  // kReqTableState: the table as the asker may see it.
  void SendTableState(Session& s, const Request& r);
  void Chat(Session& s, const ChatBody& c);

  // kReqCallPlayer: the called user, when it is at this table, is told who calls it.
  void Call(Session& s, const CallBody& c);

  // kReqAskCardView: a looker-on asks the player it watches to see the hand.
  void AskCardView(Session& s);

  // kReqCardViewAnswer: the player's answer goes to the looker-on that watches it; an allowed view
  // of a running hand shows the looker-on the cards the player holds now.
  void AnswerCardView(Session& s, const CardViewAnswerBody& a);

  // ---- a table of the match (room_table_match.cpp): the match seats it for a round, its hands
  // start by themselves, its seats stay for the round whoever drops, and the match reads each
  // finished hand's score changes from it

  struct MatchSeat {
    int32_t user = 0;
    std::string name;
    bool robot = false;
    uint32_t session = 0;  // 0: the server plays the chair
  };
  struct MatchHand {
    std::array<int32_t, kChairs> scoreChange{};
  };
  bool ForMatch() const { return match_.active; }
  // Seats a round's players by chair for `hands` hands, the first dealt after `delayMs`. A
  // chair without a player gets a stand-in robot.
  void SeatMatch(const std::array<MatchSeat, kChairs>& seats, int hands, int delayMs);
  // Empties the table after its round (no pushes: the match tells its players where they go).
  void ClearMatch();
  // The server plays the player's chair from now on (it gave up, or its connection went).
  void MatchDetach(int32_t user);
  // The player's connection is back: it takes its chair now, or at the next deal when a hand
  // runs (the hand it missed goes on without it).
  void MatchAttach(Session& s, int32_t user);
  // The hands finished since the last call, oldest first.
  std::vector<MatchHand> TakeMatchHands();

 private:
  enum class Phase { kWaiting, kAuction, kPlay };

  // ---- seating

  bool Sit(int c, const Seat& seat);
  void RemoveSeat(int c, bool tell);

  // The robot that sits in chair c of this table.
  Seat RobotSeat(int c);
  void FillRobots();

  // A chair left between hands while a player stays goes to a robot, so that the table can
  // start again without waiting for somebody to come. Outside a result pause the robot is ready
  // at once (in the pause it gets ready with the others).
  void RefillLeftChairs();
  bool AnyHuman() const;
  void DropRobotsIfAlone();
  void GoOffline(int c, bool tell);
  void Rejoin(Session& s, const Request& r, int c);

  // ---- records

  std::vector<uint8_t> UserRecord(int c) const;
  std::vector<uint8_t> ReadyBody(int c) const;
  // Random tables: the table's players as kPushTablePlayers names them, and the players with
  // the chair's view of the game (the table state and a rejoin's answer of a player).
  std::vector<uint8_t> TablePlayersBody(int chair);
  std::vector<uint8_t> PlayersAndView(int chair);
  // The table information an entering player or looker-on is answered with.
  std::vector<uint8_t> TableInfo();
  std::vector<uint8_t> GameMessageEcho(int c, int32_t inner) const;

  // ---- pushes

  void Push(Session& s, uint32_t id, const std::vector<uint8_t>& body);
  void PushAll(uint32_t id, const std::vector<uint8_t>& body, uint32_t except = 0);

  // ---- the hand

  void ReadyRobots();
  void MaybeStart();

  // The automatic start: every seated chair is made ready, then the hand starts.
  void AutoStartNow();
  void StartHand(bool redeal, int decliner);

  // Starts the server's clock for the current chair's turn.
  void ArmTurn(int allowanceMs);
  void TrusteeAfterTimeOut(int c);
  autoplay::Turn TurnOf(int c, int32_t* hand);

  // The server's move for the current chair: a robot's choice or the time-out rule.
  void ActFor(int c, bool robot);
  bool DoBid(int c, int giveUp, int points);
  bool DoCallRob(int c, callrob::Move move);
  void AllPassed(int decliner);
  bool DoThrow(int c, const int32_t* cards, int n, int32_t claimedType);
  bool DoPass(int c);
  void EndOfHand(int winner, int cancelled);

  // The answer to a move; a refusal goes to the journal with its reason.
  void Answer(Session& s, const Request& r, bool done, Phase wanted);

  // A hand's event in the journal, with the numbers that say what happened.
  void Note(int c, uint32_t id, const std::string& what, std::initializer_list<int32_t> v = {});

  // The seat takes the score and silver the table settled; with Persist on, a player's changed
  // values are written back to the user directory.
  void KeepSettled(int c);

  // A player left the running hand: it pays, the others are told that the hand is over, and
  // the hand ends with no result for anybody else.
  void EndForLeaver(int c);

  // Ends the running hand without a result: the table goes back to waiting.
  void CancelHand();

  // A start the table refused: the players learn why (the quit boxes of the client).
  void StartRefused(int code, int chair);
  void FillRobotsAfterHand();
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

  // The match's part of the table.
  struct MatchPart {
    bool active = false;
    int hands = 0;   // hands of the round
    int played = 0;  // hands of the round finished (or given up as cancelled)
    std::array<uint32_t, kChairs> pending{};  // sessions that take their chair at the next deal
    std::vector<MatchHand> finished;
  };
  MatchPart match_;
  void MatchHandOver(const std::array<int32_t, kChairs>& change);
  void AttachPendingMatchSessions();
};

// What the table's sources share.
namespace roomtable {

// Bits of the room options ([Room] Options).
constexpr int32_t kRoomOptSilver = 0x4;            // every chair plays for its silver
constexpr int32_t kRoomOptNoLeaveInHand = 0x4000;  // a player may not leave a running hand
// What a robot brings to the table.
constexpr int32_t kRobotMoney = 1000;
constexpr int32_t kRobotScore = 100;

// A player or looker-on as the table model keeps it.
class ServerUser : public TableUser {
 public:
  int IsActive() const override { return active; }
};

// Writes the text into a name slot: at most size - 1 bytes and a terminating zero.
void PutText(std::vector<uint8_t>& b, size_t offset, const std::string& text, size_t size);
// Little-endian bytes of a word record.
std::vector<uint8_t> WordsToBytes(const int32_t* w, size_t words);

}  // namespace roomtable

}  // namespace server
