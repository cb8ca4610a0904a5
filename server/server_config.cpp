#include "server/server_config.h"

#include <algorithm>
#include <cstdint>

#include "platform/ini.h"

namespace server {
namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ServerConfig LoadServerConfig(const std::string& path, std::vector<std::string>* errors) {
  auto err = [&](std::string e) {
    if (errors) errors->push_back(std::move(e));
  };
  auto str = [&](const char* s, const char* k, const std::string& d) {
    return plat::GetIniString(s, k, d, path);
  };
  auto num = [&](const char* s, const char* k, int d) { return plat::GetIniInt(s, k, d, path); };
  auto bounded = [&](const char* s, const char* k, int d, int lo, int hi) {
    int v = num(s, k, d);
    if (v < lo || v > hi) {
      err(std::string("[") + s + "] " + k + " out of range; " + std::to_string(d) + " is used");
      return d;
    }
    return v;
  };

  ServerConfig c;
  c.listen = str("Server", "Listen", c.listen);
  c.port = bounded("Server", "Port", c.port, 0, 65535);
  c.versionMajor = num("Server", "VersionMajor", c.versionMajor);
  c.versionMinor = num("Server", "VersionMinor", c.versionMinor);
  c.keyTablePath = str("Server", "KeyTable", "");
  c.key2Hex = str("Server", "Key2Hex", "");
  c.sendCrc = num("Server", "SendCrc", 1) != 0;
  c.encryptOut = num("Server", "EncryptOut", 1) != 0;
  c.maxConnections = bounded("Server", "MaxConnections", c.maxConnections, 1, 1024);
  c.maxMessageBytes = bounded("Server", "MaxMessageBytes", c.maxMessageBytes, 512, 1 << 20);
  c.idleCloseSeconds = bounded("Server", "IdleCloseSeconds", c.idleCloseSeconds, 1, 86400);
  c.journalPath = str("Server", "Journal", "");
  c.roomId = num("Room", "Id", c.roomId);
  c.tables = bounded("Room", "Tables", c.tables, 1, 100);
  c.auctionKind = bounded("Room", "AuctionKind", c.auctionKind, 0, 1);
  c.robots = num("Room", "Robots", 1) != 0;
  c.robotIdBase = bounded("Room", "RobotIdBase", c.robotIdBase, 1, INT32_MAX - 1000);
  c.robotDelayMs = bounded("Room", "RobotDelayMs", c.robotDelayMs, 0, 60000);
  c.autoStart = num("Room", "AutoStart", 0) != 0;
  c.autoStartDelayMs = bounded("Room", "AutoStartDelayMs", c.autoStartDelayMs, 0, 600000);
  c.resultPauseMs = bounded("Room", "ResultPauseMs", c.resultPauseMs, 0, 600000);
  c.standoffAfter = bounded("Room", "StandoffAfter", c.standoffAfter, 1, 100);
  c.turnGraceMs = bounded("Room", "TurnGraceMs", c.turnGraceMs, 0, 600000);
  c.dealAnimMs = bounded("Room", "DealAnimMs", c.dealAnimMs, 0, 60000);
  c.redealDelayMs = bounded("Room", "RedealDelayMs", c.redealDelayMs, 0, 60000);
  c.razzRevealMs = bounded("Room", "RazzRevealMs", c.razzRevealMs, 0, 60000);
  c.maxHands = bounded("Room", "MaxHands", c.maxHands, 0, INT32_MAX);
  c.seed = num("Random", "Seed", 0);
  c.usersPath = str("Server", "Users", "");

  std::string keyError;
  if (!nbx::LoadGameKeyTable(c.keyTablePath, c.keys, &keyError)) {
    err(keyError + "; the built-in key table is used");
    c.keys = nbx::DefaultGameKeyTable();
  }
  if (!c.key2Hex.empty()) {
    bool ok = c.key2Hex.size() == 32 &&
              std::all_of(c.key2Hex.begin(), c.key2Hex.end(), [](char ch) { return Hex(ch) >= 0; });
    if (!ok) {
      err("[Server] Key2Hex is not 32 hex digits; ignored");
    } else {
      uint8_t* key = c.keys.data() + nbx::kGameChannelKeyEntry * nbx::kGameKeyEntrySize;
      for (int i = 0; i < 16; ++i)
        key[i] = static_cast<uint8_t>(Hex(c.key2Hex[2 * i]) * 16 + Hex(c.key2Hex[2 * i + 1]));
    }
  }
  return c;
}

}  // namespace server
