// What the server's fuzz targets share: a sandbox server on 127.0.0.1 with a table room (and,
// when a target adds one, a match room), on a manual clock that moves only when the input says
// so, its loop on a thread of its own; and the input's records:
//   u32 request id, u8 flags, u16 body length, body (all little-endian)
// where a body longer than what is left of the input is cut to what is left.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "server/basic_requests.h"
#include "server/match_room.h"
#include "server/room.h"
#include "server/server.h"

namespace fuzzserver {

constexpr size_t kMaxRecords = 64;
constexpr int kReplyWaitMs = 500;

struct Sandbox {
  plat::ManualClock clock;
  plat::ScopedClock scoped{clock};
  std::unique_ptr<server::Server> srv;
  std::unique_ptr<server::Room> room;
  std::unique_ptr<server::MatchRoom> match;
  std::thread loop;

  // Opens the server on a port of its own (at most four connections) with the basic requests
  // and the room, lets `setUp` add to them before the loop runs, and starts the loop.
  bool Start(server::ServerConfig config, const std::function<void(Sandbox&)>& setUp = {}) {
    config.port = 0;
    config.maxConnections = 4;
    srv = std::make_unique<server::Server>(config);
    if (!srv->Open()) return false;
    server::InstallBasicRequests(*srv);
    room = std::make_unique<server::Room>(*srv);
    if (setUp) setUp(*this);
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

struct Record {
  uint32_t id = 0;
  uint8_t flags = 0;
  std::vector<uint8_t> body;
};

// The record at *at, which moves past it; false when fewer than a record's seven header bytes
// are left.
inline bool NextRecord(const uint8_t* data, size_t size, size_t* at, Record* out) {
  const size_t a = *at;
  if (a + 7 > size) return false;
  out->id = static_cast<uint32_t>(data[a]) | static_cast<uint32_t>(data[a + 1]) << 8 |
            static_cast<uint32_t>(data[a + 2]) << 16 | static_cast<uint32_t>(data[a + 3]) << 24;
  out->flags = data[a + 4];
  const size_t len = std::min<size_t>(data[a + 5] | data[a + 6] << 8, size - a - 7);
  out->body.assign(data + a + 7, data + a + 7 + len);
  *at = a + 7 + len;
  return true;
}

}  // namespace fuzzserver
