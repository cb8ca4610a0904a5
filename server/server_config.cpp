/*
 * Turns the settings file into a ServerConfig and the decks file into lists of card indices.
 * Loading does not fail as a whole: a rejected value is replaced, a message is added to the
 * caller's error list, and reading goes on. Most keys pass their field's current value as the
 * default, so the initializers in ServerConfig decide what an absent key means. Checks that
 * involve two settings run after both are read, and the key override runs after the key table is
 * loaded.
 */
#include "server/server_config.h"

#include <algorithm>
#include <cstdint>

#include "platform/fs.h"
#include "platform/ini.h"

namespace server {
namespace {

// The -1 for a character that is no hex digit lets Key2Hex be checked in full before two digits
// are combined into a byte.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// ServerConfig::game starts from this, and LoadServerConfig offers those values as the defaults of
// the [Game] keys, so an absent key leaves what is set here.
StartGameArgs DefaultGameArgs() {
  StartGameArgs a;
  a.minimumScore = INT32_MIN + 1;
  a.minimumReadyPlayers = 3;
  return a;
}

std::vector<std::array<int32_t, 54>> ParseDecks(std::string_view text,
                                                std::vector<std::string>* errors) {
  std::vector<std::array<int32_t, 54>> decks;
  size_t lineNo = 0, pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // The last line may lack a newline; it then runs to the end of the text.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Blank lines are counted too, so the number in an error matches what an editor shows.
    ++lineNo;
    std::vector<int64_t> values;
    bool bad = false;
    size_t i = 0;
    while (i < line.size() && !bad) {
      const char ch = line[i];
      // Accepting the carriage return as a separator lets files with CRLF line ends parse. Several
      // separators in a row add no value.
      if (ch == ' ' || ch == ',' || ch == '\t' || ch == '\r') {
        ++i;
      } else if (ch >= '0' && ch <= '9') {
        int64_t v = 0;
        // Stopping once v reaches 1000 prevents overflow on a long run of digits. "12345" is read
        // as 1234 and then 5, and 1234 is out of range, so the line is still rejected.
        while (i < line.size() && line[i] >= '0' && line[i] <= '9' && v < 1000)
          v = v * 10 + (line[i++] - '0');
        values.push_back(v);
        // The 55th value ends the scan, so an overlong line does not fill the vector.
        bad = values.size() > 54;
      } else {
        // A minus sign ends up here as well, so negative numbers are never parsed.
        bad = true;
      }
    }
    // A line holding only separators is blank too. One that starts with some other character has
    // no values either, but bad is set, so it is reported and not silently skipped.
    if (values.empty() && !bad) continue;  // a blank line
    std::array<int32_t, 54> deck = {};
    std::array<bool, 54> seen = {};
    // This must precede the loop: a short line sets bad, which keeps values[k] from being read
    // past its end.
    bad = bad || values.size() != 54;
    for (size_t k = 0; !bad && k < 54; ++k) {
      // The range is tested before the value indexes seen. 54 distinct values within 0..53
      // necessarily include every card once.
      if (values[k] < 0 || values[k] >= 54 || seen[static_cast<size_t>(values[k])]) {
        bad = true;
      } else {
        seen[static_cast<size_t>(values[k])] = true;
        deck[k] = static_cast<int32_t>(values[k]);
      }
    }
    if (bad) {
      if (errors)
        errors->push_back("decks file line " + std::to_string(lineNo) +
                          " is not 54 distinct cards 0..53; skipped");
      continue;
    }
    decks.push_back(deck);
  }
  return decks;
}

std::vector<std::array<int32_t, 54>> LoadDecks(const std::string& path,
                                               std::vector<std::string>* errors) {
  std::string text;
  constexpr size_t kMaxDecksBytes = 4u << 20;
  // Any status but kOk gives an empty list and one error. The limit passed to the reader is
  // 4194304 bytes.
  if (plat::ReadFileBytes(path, text, kMaxDecksBytes) != plat::FileStatus::kOk) {
    if (errors) errors->push_back("decks file " + path + " cannot be read; no fixed decks");
    return {};
  }
  return ParseDecks(text, errors);
}

ServerConfig LoadServerConfig(const std::string& path, std::vector<std::string>* errors) {
  // The caller may pass null for errors; the values are then corrected without a message.
  auto err = [&](std::string e) {
    if (errors) errors->push_back(std::move(e));
  };
  auto str = [&](const char* s, const char* k, const std::string& d) {
    return plat::GetIniString(s, k, d, path);
  };
  auto num = [&](const char* s, const char* k, int d) { return plat::GetIniInt(s, k, d, path); };
  // A value out of range falls back to the default, not to the nearest limit: Port 70000 gives
  // 31353, not 65535.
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
  // Switches are read as numbers, and any value but 0 turns them on.
  c.sendCrc = num("Server", "SendCrc", 1) != 0;
  c.encryptOut = num("Server", "EncryptOut", 1) != 0;
  c.maxConnections = bounded("Server", "MaxConnections", c.maxConnections, 1, 1024);
  c.maxMessageBytes = bounded("Server", "MaxMessageBytes", c.maxMessageBytes, 512, 1 << 20);
  c.idleCloseSeconds = bounded("Server", "IdleCloseSeconds", c.idleCloseSeconds, 1, 86400);
  c.journalPath = str("Server", "Journal", "");
  c.journalMaxBytes = bounded("Server", "JournalMaxBytes", c.journalMaxBytes, 0, INT32_MAX);
  // Zero is left alone because it means no cap, while 1 to 4095 are raised: 100 becomes 4096.
  if (c.journalMaxBytes > 0 && c.journalMaxBytes < 4096) {
    err("[Server] JournalMaxBytes below 4096; 4096 is used");
    c.journalMaxBytes = 4096;
  }
  c.requireCrc = num("Server", "RequireCrc", 1) != 0;
  c.requireAes = num("Server", "RequireAes", 1) != 0;
  c.maxRequestsPerSecond =
      bounded("Server", "MaxRequestsPerSecond", c.maxRequestsPerSecond, 0, 1000000);
  c.maxConnectionsPerAddress =
      bounded("Server", "MaxConnectionsPerAddress", c.maxConnectionsPerAddress, 1, 1024);
  c.reservedSlots = bounded("Server", "ReservedSlots", c.reservedSlots, 0, 1023);
  // At least one slot must stay unreserved. With MaxConnections set to 4 and the default of 4
  // reserved slots, none are reserved; with 5, one ordinary slot remains.
  if (c.reservedSlots >= c.maxConnections) {
    err("[Server] ReservedSlots not below MaxConnections; none are reserved");
    c.reservedSlots = 0;
  }
  c.reserveSeconds = bounded("Server", "ReserveSeconds", c.reserveSeconds, 1, 3600);
  c.frameSeconds = bounded("Server", "FrameSeconds", c.frameSeconds, 1, 3600);
  c.maxAccounts = bounded("Server", "MaxAccounts", c.maxAccounts, 1, 10000000);
  c.roomId = num("Room", "Id", c.roomId);
  c.tables = bounded("Room", "Tables", c.tables, 1, 100);
  c.auctionKind = bounded("Room", "AuctionKind", c.auctionKind, 0, 1);
  c.robots = num("Room", "Robots", 1) != 0;
  // The upper limit leaves 1000 ids above the base before a 32-bit id would overflow.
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
  c.randomTables = num("Room", "RandomTables", 0) != 0;
  c.chatGapMs = bounded("Room", "ChatGapMs", c.chatGapMs, 0, 60000);
  c.chatLinesPerMinute = bounded("Room", "ChatLinesPerMinute", c.chatLinesPerMinute, 1, 1000);
  c.seed = num("Random", "Seed", 0);
  c.decksPath = str("Random", "Decks", "");
  c.usersPath = str("Server", "Users", "");
  c.persist = num("Server", "Persist", 0) != 0;
  {
    std::string leave = str("Room", "LeaveInHand", "end");
    // Only the letters A to Z are folded, whatever the locale, so "Robot" and "ROBOT" both match.
    std::transform(leave.begin(), leave.end(), leave.begin(), [](char ch) {
      return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
    });
    if (leave == "robot") {
      c.leaveInHand = ServerConfig::kLeaveRobot;
    } else if (leave != "end") {
      // leaveInHand is not touched here and keeps its initial kLeaveEnd.
      err("[Room] LeaveInHand is neither end nor robot; end is used");
    }
  }
  StartGameArgs& g = c.game;
  struct GameKey {
    const char* key;
    int32_t* value;
  };
  // Each row ties a key to a field of c.game through a pointer, so a further integer argument
  // needs just one more row.
  const GameKey gameKeys[] = {
      {"DepositMultiplier", &g.depositMultiplier},
      {"MinimumDeposit", &g.minimumDeposit},
      {"FeeRate", &g.feeRate},
      {"LossLimit", &g.lossLimit},
      {"LossPercentage", &g.lossPercentage},
      {"BigWinThreshold", &g.bigWinThreshold},
      {"FeeMode", &g.feeMode},
      {"FixedFee", &g.fixedFee},
      {"DepositCap", &g.depositCap},
      {"TimeLimit", &g.timeLimit},
      {"BaseScoreRequest", &g.baseScoreRequest},
      {"MinimumScore", &g.minimumScore},
      {"MaximumScore", &g.maximumScore},
      {"MaximumHandsPerUser", &g.maximumHandsPerUser},
      {"MaximumHands", &g.maximumHands},
      {"MinimumReadyPlayers", &g.minimumReadyPlayers},
      {"PercentageFee", &g.percentageFee},
      {"PercentageThreshold", &g.percentageThreshold},
  };
  for (const GameKey& k : gameKeys) *k.value = num("Game", k.key, *k.value);
  // The loop above takes any integer, so the fields with a fixed range are checked afterwards.
  if (g.feeMode < 0 || g.feeMode > 9) {
    err("[Game] FeeMode out of range; 0 is used");
    g.feeMode = 0;
  }
  if (g.minimumReadyPlayers < 0 || g.minimumReadyPlayers > 3) {
    err("[Game] MinimumReadyPlayers out of range; 3 is used");
    g.minimumReadyPlayers = 3;
  }
  c.roomInfo1 = num("Game", "RoomInfo1", 0);
  c.roomInfo30 = num("Game", "RoomInfo30", 0);
  c.roomInfo31 = num("Game", "RoomInfo31", 0);
  c.roomInfo34 = num("Game", "RoomInfo34", 0);

  std::string keyError;
  // Loading fills the whole table, so it must come before the Key2Hex override, which would
  // otherwise be overwritten. After a failure the table is assigned afresh, so the override below
  // has a complete table to work on.
  if (!nbx::LoadGameKeyTable(c.keyTablePath, c.keys, &keyError)) {
    err(keyError + "; the built-in key table is used");
    c.keys = nbx::DefaultGameKeyTable();
  }
  if (!c.key2Hex.empty()) {
    // The length test also protects the loop below, which reads up to index 31.
    bool ok = c.key2Hex.size() == 32 &&
              std::all_of(c.key2Hex.begin(), c.key2Hex.end(), [](char ch) { return Hex(ch) >= 0; });
    if (!ok) {
      err("[Server] Key2Hex is not 32 hex digits; ignored");
    } else {
      // The entry index times the entry size gives the byte offset, and only the 16 bytes from
      // there change. Each byte takes two digits, the high one first: "a7" gives 10 * 16 + 7 =
      // 167.
      uint8_t* key = c.keys.data() + nbx::kGameChannelKeyEntry * nbx::kGameKeyEntrySize;
      for (int i = 0; i < 16; ++i)
        key[i] = static_cast<uint8_t>(Hex(c.key2Hex[2 * i]) * 16 + Hex(c.key2Hex[2 * i + 1]));
    }
  }
  return c;
}

}  // namespace server
