// What the server's suites share: the bodies of test_bodies.h, and fixtures that run a server on
// a free loopback port on a thread of its own.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/nbx_message.h"
#include "platform/clock.h"
#include "server/basic_requests.h"
#include "server/room.h"
#include "server/server.h"
#include "test_bodies.h"
#include "test_client.h"

namespace servertest {

// Enters on a new connection for a player whose old one has just dropped. The server notices
// the close on its next loop turn and answers "exists" until then: the entry is tried again,
// at most 50 times 20 ms apart. The last answer; none when the connection gave none.
inline std::optional<Answer> EnterAfterDrop(TestClient& c, int32_t user, int32_t chair) {
  std::optional<Answer> view;
  for (int i = 0; i < 50; ++i) {
    view = c.Request(kReqEnterGame, EnterBody(user, chair));
    if (!view || view->id != server::kReplyExists) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return view;
}

// A server on a free loopback port, its loop on a thread of its own; stopped when the test ends.
class LoopServerFixture : public testing::Test {
 protected:
  void TearDown() override { StopServer(); }

  // Opens the server with the basic requests; `setup` adds what the test needs (a room, its own
  // handlers) before the loop starts.
  void StartServer(server::ServerConfig config,
                   const std::function<void(server::Server&)>& setup = {}) {
    config.port = 0;
    server_ = std::make_unique<server::Server>(config);
    std::string error;
    ASSERT_TRUE(server_->Open(&error)) << error;
    server::InstallBasicRequests(*server_);
    if (setup) setup(*server_);
    thread_ = std::thread([this] { server_->Run(); });
    ASSERT_TRUE(server_->WaitRunning(3000));
  }
  // Ends the loop; what it served may then be read from the test thread.
  void StopServer() {
    if (thread_.joinable()) {
      server_->Stop();
      thread_.join();
    }
  }
  uint16_t Port() const { return server_->Port(); }

  std::unique_ptr<server::Server> server_;
  std::thread thread_;
};

// A bare server (no room) with a test request 777 that echoes its body back as push 777 after
// the reply.
class EchoServerFixture : public LoopServerFixture {
 protected:
  void Start(server::ServerConfig config = {}) {
    StartServer(config, [](server::Server& s) {
      s.Handle(777, [](server::Session& session, const server::Request& r) {
        session.Reply(r, server::kReplyOk);
        session.Push(777, r.body.data(), r.body.size());
      });
    });
  }
};

// A server with one room on a manual clock: no deal animation, no pause before a redeal, a one
// second result pause, and the robots' think time of robotDelayMs_.
class RoomServerFixture : public LoopServerFixture {
 protected:
  // Starts afresh (a running server is stopped first); the decks of decks_ are dealt first.
  void StartRoom(server::ServerConfig config) {
    StopServer();
    room_.reset();
    server_.reset();
    config.robotDelayMs = robotDelayMs_;
    config.dealAnimMs = 0;
    config.redealDelayMs = 0;
    config.resultPauseMs = 1000;
    StartServer(config, [this](server::Server& s) {
      room_ = std::make_unique<server::Room>(s);
      if (!decks_.empty()) room_->SetDecks(decks_);
    });
  }
  // Moves the manual clock; the loop sees it at its next wake-up (one tick of real time).
  void Advance(uint64_t ms) {
    clock_.Advance(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * server::Server::kTickMs));
  }
  // The next push of the id, failing on any other id first.
  Answer Expect(TestClient& c, uint32_t id) {
    auto p = c.WaitPush();
    EXPECT_TRUE(p.has_value()) << "no push " << id;
    if (!p) return {};
    EXPECT_EQ(p->id, id);
    return *p;
  }

  int robotDelayMs_ = 0;
  plat::ManualClock clock_;
  plat::ScopedClock scoped_{clock_};
  std::vector<std::array<int32_t, 54>> decks_;
  std::unique_ptr<server::Room> room_;
};

}  // namespace servertest
