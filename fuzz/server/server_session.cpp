// The session input of the local server, end to end: a sandbox room (one table, robots, a clock
// that moves only when the input says so) on 127.0.0.1, one client connection that has sent its
// greeting, and the input as what follows it. The input is a list of records:
//   u32 request id, u8 flags, u16 body length, body (all little-endian)
// flags bit 0 asks for a reply, bit 1 moves the clock on by 4 s first, bit 7 sends the body
// bytes as they are instead of as a framed, enciphered request (so the frame reader, the
// reassembly and the decoder see raw bytes too). The server must neither crash nor stop
// answering: after the input one more request is sent, and its reply or the server's close of
// the connection ends the run.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "server/basic_requests.h"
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
  std::thread loop;

  bool Start() {
    server::ServerConfig config;
    config.port = 0;
    config.robotDelayMs = 0;
    config.dealAnimMs = 0;
    config.maxConnections = 4;
    srv = std::make_unique<server::Server>(config);
    if (!srv->Open()) return false;
    server::InstallBasicRequests(*srv);
    room = std::make_unique<server::Room>(*srv);
    std::array<int32_t, 54> deck;
    for (int i = 0; i < 54; ++i) deck[i] = i;
    room->SetDecks({deck});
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
  servertest::TestClient client;
  if (!client.Connect(box.srv->Port())) return 0;
  size_t at = 0;
  bool raw = false;
  for (size_t records = 0; records < kMaxRecords && at + 7 <= size; ++records) {
    const uint32_t id = static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
                        static_cast<uint32_t>(data[at + 2]) << 16 |
                        static_cast<uint32_t>(data[at + 3]) << 24;
    const uint8_t flags = data[at + 4];
    const size_t len = std::min<size_t>(data[at + 5] | data[at + 6] << 8, size - at - 7);
    const std::vector<uint8_t> body(data + at + 7, data + at + 7 + len);
    at += 7 + len;
    if (flags & 0x2) box.clock.Advance(4000);
    if (flags & 0x80) {
      raw = true;
      if (!client.SendRaw(body.data(), body.size())) break;
      continue;
    }
    // A request that gets no reply, or a closed connection, ends the input.
    if (!client.Request(id, body, (flags & 0x1) != 0, kReplyWaitMs)) break;
  }
  // The server still answers, or it closed the connection on purpose. (After raw bytes a frame
  // may still be waiting for its rest, which would swallow the check.)
  if (!raw && !client.Request(201001, {}, true, 3000) && !client.WaitClosed(100)) __builtin_trap();
  return 0;
}
