// Settings of the local game server (qdzv-server.ini), read with the profile-file rules: a
// missing file or key gives the default, a bad value a safe default and an error line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/game_keys.h"
#include "table/game_table.h"

namespace server {

// The start arguments the server uses unless [Game] says otherwise: no deposit minimum, no fee,
// scores from INT_MIN + 1 up, no hand limits, three ready players.
StartGameArgs DefaultGameArgs();

struct ServerConfig {
  // [Server]
  std::string listen = "127.0.0.1";
  int port = 31353;  // 0: any free port, printed as "LISTEN <port>"
  int versionMajor = 14;
  int versionMinor = 0;
  std::string keyTablePath;  // empty: the built-in table
  std::string key2Hex;       // 32 hex digits overriding entry 2 only
  bool sendCrc = true;
  bool encryptOut = true;
  int maxConnections = 32;
  int maxMessageBytes = 16384;
  int idleCloseSeconds = 180;
  int greetingSeconds = 10;
  std::string journalPath;
  int journalMaxBytes = 16 << 20;  // the journal rolls over at this size; 0: no cap
  // What every request must carry, as the game client sends it: a CRC on each frame and the AES
  // layer on each message. Tests that write frames by hand may turn them off.
  bool requireCrc = true;
  bool requireAes = true;
  // Decoded requests one session may send in a second (0: no limit). The client sends a few a
  // second at most while it plays; beyond the budget the session is told and closed.
  int maxRequestsPerSecond = 100;
  // Connections one peer address may hold at once (loopback included).
  int maxConnectionsPerAddress = 16;
  // The last slots of maxConnections: a connection that gets one must enter a table within
  // reserveSeconds, so that silent connections cannot keep players out.
  int reservedSlots = 4;
  int reserveSeconds = 30;
  // A frame once begun must be whole within this time.
  int frameSeconds = 10;
  // Distinct user ids the room holds accounts for at once; an entry beyond it is refused.
  int maxAccounts = 20000;
  // [Room]
  int roomId = 1025;
  int tables = 1;
  int auctionKind = 0;  // 0 points; 1 call and rob (the word written into every deal)
  bool robots = true;   // robots fill the empty chairs once a human sits
  int robotIdBase = 900001;
  int robotDelayMs = 800;  // think time of robots and of offline chairs
  bool autoStart = false;  // start when three chairs are seated, without a start request
  int autoStartDelayMs = 3000;
  int resultPauseMs = 3000;
  int standoffAfter = 3;   // consecutive all-pass deals that end in a standoff
  int turnGraceMs = 3000;  // the server's deadline beyond the table's own turn time-out
  int dealAnimMs = 800;
  int redealDelayMs = 500;
  int razzRevealMs = 3000;
  int maxHands = 0;  // 0: unlimited
  // Random tables: a player that enters is seated at a table the server chooses, whatever table
  // and chair its entry names (lookers-on still name theirs).
  bool randomTables = false;
  // Chat pacing per session: the least gap between two lines (the client keeps 2000 ms itself;
  // the default leaves room for network jitter) and the most lines in any minute.
  int chatGapMs = 1500;
  int chatLinesPerMinute = 20;
  // A player that leaves during a hand: kLeaveEnd charges it and ends the hand for everybody,
  // kLeaveRobot leaves its chair to the server's play and charges it the hand's result.
  enum LeaveInHand { kLeaveEnd = 0, kLeaveRobot = 1 };
  LeaveInHand leaveInHand = kLeaveEnd;
  // Room option bits besides the platform file's [Room] Options (the room uses both): 0x4
  // silver room, 0x4000 leaving a running hand refused.
  int32_t roomOptions = 0;
  // [Game]: the start arguments of every hand, and the room-information words the table reads.
  StartGameArgs game = DefaultGameArgs();
  int32_t roomInfo1 = 0, roomInfo30 = 0, roomInfo31 = 0, roomInfo34 = 0;
  // Fixed decks, one line of 54 card indices per deal; empty: the table's own shuffle.
  std::string decksPath;
  // Write changed silver and score back to the user directory at the end of every hand.
  bool persist = false;
  // [Random]
  int seed = 0;  // 0: the table's own seeding; N: hand k deals from N + k
  // The user directory (local-platform.ini); empty: every user id is accepted under its number.
  std::string usersPath;

  // The key table with entry 2 overridden by key2Hex.
  nbx::GameKeyTable keys = nbx::DefaultGameKeyTable();
};

// Reads the decks file: one deck per non-empty line, 54 distinct card indices 0..53 separated
// by spaces or commas. A bad line is skipped with an error; a missing file gives no decks.
std::vector<std::array<int32_t, 54>> LoadDecks(const std::string& path,
                                               std::vector<std::string>* errors);
// The same for the text of such a file.
std::vector<std::array<int32_t, 54>> ParseDecks(std::string_view text,
                                                std::vector<std::string>* errors);

// Reads the file; errors (bad values, an unreadable key table) are appended to *errors.
ServerConfig LoadServerConfig(const std::string& path, std::vector<std::string>* errors);

}  // namespace server
