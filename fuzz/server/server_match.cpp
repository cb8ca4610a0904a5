// The match's requests end to end: a sandbox server with a table room and a three-player match
// whose hands are played at the room's tables (robots, a clock that moves only when the input
// says so) on 127.0.0.1, one client connection, and the input as what it sends. The input is a
// list of records:
//   u32 request id, u8 flags, u16 body length, body (all little-endian)
// flags bit 0 asks for a reply, bit 1 moves the clock on by 4 s first, bit 2 by 30 s (a silent
// chair's turn runs out), bit 3 drops the connection and opens a new one first. The server must
// neither crash nor stop answering: after the input one more request is sent on a connection of
// its own, and its reply ends the run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "server/basic_requests.h"
#include "server/match_room.h"
#include "server/room.h"
#include "server/server.h"
#include "tests/server/test_client.h"

namespace {

constexpr size_t kMaxRecords = 64;
constexpr int kReplyWaitMs = 500;

struct Sandbox {
  plat::ManualClock clock;
  plat::ScopedClock scoped{clock};
  std::unique_ptr<server::Server> srv;
  std::unique_ptr<server::Room> room;
  std::unique_ptr<server::MatchRoom> match;
  std::thread loop;

  bool Start() {
    server::ServerConfig config;
    config.port = 0;
    config.robotDelayMs = 0;
    config.dealAnimMs = 0;
    config.turnGraceMs = 0;
    config.seed = 5;
    config.maxConnections = 4;
    srv = std::make_unique<server::Server>(config);
    if (!srv->Open()) return false;
    server::InstallBasicRequests(*srv);
    room = std::make_unique<server::Room>(*srv);
    server::MatchSettings m;
    m.enabled = true;
    m.players = 3;
    m.rounds = 1;
    m.handsPerRound = 2;
    m.signUpSeconds = 2;
    m.signUpAtLogon = true;
    m.tableDelayMs = 0;
    m.rewardSilver = {300, 100};
    match = std::make_unique<server::MatchRoom>(*srv, m, *room);
    loop = std::thread([this] { srv->Run(); });
    return srv->WaitRunning(3000);
  }
  ~Sandbox() {
    if (loop.joinable()) {
      srv->Stop();
      loop.join();
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Sandbox box;
  if (!box.Start()) return 0;
  auto client = std::make_unique<servertest::TestClient>();
  if (!client->Connect(box.srv->Port())) return 0;
  size_t at = 0;
  for (size_t records = 0; records < kMaxRecords && at + 7 <= size; ++records) {
    const uint32_t id = static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
                        static_cast<uint32_t>(data[at + 2]) << 16 |
                        static_cast<uint32_t>(data[at + 3]) << 24;
    const uint8_t flags = data[at + 4];
    const size_t len = std::min<size_t>(data[at + 5] | data[at + 6] << 8, size - at - 7);
    const std::vector<uint8_t> body(data + at + 7, data + at + 7 + len);
    at += 7 + len;
    if (flags & 0x2) box.clock.Advance(4000);
    if (flags & 0x4) box.clock.Advance(30000);
    if (flags & 0x8) {
      client = std::make_unique<servertest::TestClient>();
      if (!client->Connect(box.srv->Port())) break;
    }
    // A request that gets no reply, or a closed connection, ends the input.
    if (!client->Request(id, body, (flags & 0x1) != 0, kReplyWaitMs)) break;
  }
  servertest::TestClient check;
  if (!check.Connect(box.srv->Port()) || !check.Request(201001, {}, true, 3000)) __builtin_trap();
  return 0;
}
