// Settings of the local game server (qdzv-server.ini), read with the profile-file rules: a
// missing file or key gives the default, a bad value a safe default and an error line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/game_keys.h"

namespace server {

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
  // [Random]
  int seed = 0;  // 0: the table's own seeding; N: hand k deals from N + k
  // The user directory (local-platform.ini); empty: every user id is accepted under its number.
  std::string usersPath;

  // The key table with entry 2 overridden by key2Hex.
  nbx::GameKeyTable keys = nbx::DefaultGameKeyTable();
};

// Reads the file; errors (bad values, an unreadable key table) are appended to *errors.
ServerConfig LoadServerConfig(const std::string& path, std::vector<std::string>* errors);

}  // namespace server
