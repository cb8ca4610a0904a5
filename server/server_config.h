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

  // The key table with entry 2 overridden by key2Hex.
  nbx::GameKeyTable keys = nbx::DefaultGameKeyTable();
};

// Reads the file; errors (bad values, an unreadable key table) are appended to *errors.
ServerConfig LoadServerConfig(const std::string& path, std::vector<std::string>* errors);

}  // namespace server
