// The match's requests end to end: a sandbox server with a table room and a three-player match
// whose hands are played at the room's tables (robots, a clock that moves only when the input
// says so) on 127.0.0.1, one client connection, and the input as what it sends. The input is a
// list of records:
//   u32 request id, u8 flags, u16 body length, body (all little-endian)
// flags bit 0 asks for a reply, bit 1 moves the clock on by 4 s first, bit 2 by 30 s (a silent
// chair's turn runs out), bit 3 drops the connection and opens a new one first. The server must
// neither crash nor stop answering: after the input one more request is sent on a connection of
// its own, and its reply ends the run.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/server/server_sandbox.h"
#include "tests/server/test_client.h"

namespace {

// A three-player match of one round, its hands at the room's tables.
void AddMatch(fuzzserver::Sandbox& box) {
  server::MatchSettings m;
  m.enabled = true;
  m.players = 3;
  m.rounds = 1;
  m.handsPerRound = 2;
  m.signUpSeconds = 2;
  m.signUpAtLogon = true;
  m.tableDelayMs = 0;
  m.rewardSilver = {300, 100};
  box.match = std::make_unique<server::MatchRoom>(*box.srv, m, *box.room);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzserver::Sandbox box;
  server::ServerConfig config;
  config.robotDelayMs = 0;
  config.dealAnimMs = 0;
  config.turnGraceMs = 0;
  config.seed = 5;
  if (!box.Start(config, AddMatch)) return 0;
  auto client = std::make_unique<servertest::TestClient>();
  if (!client->Connect(box.srv->Port())) return 0;
  size_t at = 0;
  fuzzserver::Record record;
  for (size_t records = 0;
       records < fuzzserver::kMaxRecords && fuzzserver::NextRecord(data, size, &at, &record);
       ++records) {
    const uint32_t id = record.id;
    const uint8_t flags = record.flags;
    const std::vector<uint8_t>& body = record.body;
    if (flags & 0x2) box.clock.Advance(4000);
    if (flags & 0x4) box.clock.Advance(30000);
    if (flags & 0x8) {
      client = std::make_unique<servertest::TestClient>();
      if (!client->Connect(box.srv->Port())) break;
    }
    // A request that gets no reply, or a closed connection, ends the input.
    if (!client->Request(id, body, (flags & 0x1) != 0, fuzzserver::kReplyWaitMs)) break;
  }
  servertest::TestClient check;
  if (!check.Connect(box.srv->Port()) || !check.Request(201001, {}, true, 3000)) __builtin_trap();
  return 0;
}
