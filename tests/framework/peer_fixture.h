// A connected test application: TestApp with its own CGameConnect, talking to a scripted
// TestPeer on 127.0.0.1 that answers each request id as the test says.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/game_connect.h"
#include "net/game_ids.h"
#include "net/game_keys.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "tests/framework/test_app.h"
#include "tests/net/peer/test_peer.h"

namespace fwtest {

using namespace nbx::ids;

using nbxpeer::Bytes;

// Words of an answer record, little-endian.
inline Bytes Words(std::initializer_list<int32_t> words) {
  Bytes b;
  for (int32_t w : words) nbxpeer::Put32(b, static_cast<uint32_t>(w));
  return b;
}

inline int32_t BodyWord(const Bytes& body, size_t offset) {
  if (offset + 4 > body.size()) return 0;
  return static_cast<int32_t>(uint32_t{body[offset]} | uint32_t{body[offset + 1]} << 8 |
                              uint32_t{body[offset + 2]} << 16 | uint32_t{body[offset + 3]} << 24);
}

inline std::string BodyText(const Bytes& body, size_t offset, size_t size) {
  std::string s;
  for (size_t i = offset; i < offset + size && i < body.size() && body[i] != 0; ++i)
    s.push_back(static_cast<char>(body[i]));
  return s;
}

class ConnectedApp : public TestApp {
 public:
  CGameConnect* GetConnect() override { return &connect; }
  // With recordWindow set, closing the main window and starting the keep-alive are counted
  // instead of done (tests without a frame window).
  void CloseMainWindow() override {
    if (recordWindow) ++closes;
    else TestApp::CloseMainWindow();
  }
  void StartKeepAlive() override {
    if (recordWindow) ++keepAlives;
    else TestApp::StartKeepAlive();
  }
  engine::Entity* GetSubSystem() const override {
    return sideBars ? sideBars : TestApp::GetSubSystem();
  }
  CGameConnect connect;
  bool recordWindow = false;
  int closes = 0;
  int keepAlives = 0;
  engine::Entity* sideBars = nullptr;    // the test's side bars, when it has them
};

// One scripted answer: the reply id and its data; a delay (on the injected clock) before it.
struct Answer {
  Answer() = default;
  Answer(uint32_t replyId, Bytes replyData = {}, uint64_t advanceMs = 0, bool noReply = false)
      : id(replyId), data(std::move(replyData)), clockAdvanceMs(advanceMs), silent(noReply) {}
  uint32_t id = 0;
  Bytes data;
  uint64_t clockAdvanceMs = 0;
  bool silent = false;  // no reply at all
  std::function<void()> beforeReply;  // runs on the peer's thread before the reply
};

class PeerTest : public ::testing::Test {
 protected:
  PeerTest() : peer(nbx::GameKey(nbx::DefaultGameKeyTable(), nbx::kGameChannelKeyEntry)) {}

  void SetUp() override {
    plat::EnsureThreadQueue();
    peer.OnRequest([this](nbxpeer::TestPeer& p, const nbxpeer::PeerRequest& r) {
      Answer a;
      {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = answers.find(r.message.Id());
        if (it == answers.end() || !r.replyWanted) return;
        a = it->second;
      }
      if (a.silent) return;
      if (a.beforeReply) a.beforeReply();
      if (a.clockAdvanceMs) clock.Advance(a.clockAdvanceMs);
      p.Reply(r, a.id, a.data);
    });
    ASSERT_TRUE(peer.Start());
  }

  void TearDown() override {
    app.connect.Close();
    plat::DispatchReady();  // frees the pushes posted to this thread
  }

  void Script(uint32_t id, Answer a) {
    std::lock_guard<std::mutex> lock(mutex);
    answers[id] = std::move(a);
  }
  void Script(uint32_t id, uint32_t replyId, Bytes data = {}) { Script(id, Answer{replyId, data}); }

  // Seats the own user (id 42, chair 1 at table 7 of room 300) and connects.
  bool Connect() {
    app.CommandLine().userId = 42;
    app.CommandLine().gameId = 5;
    app.CommandLine().displayName = "三人牌局";
    app.Room().SetRoomId(300);
    app.SetTableNo(7);
    app.SetChairNo(1);
    app.Seat(42, 1, "自己").SetSilver(9000);
    app.connect.InitCipher();
    app.connect.SetNotifyThread(plat::CurrentThreadId());
    int proxyFailed = 0;
    int ok = app.connect.Connect("", "127.0.0.1", peer.Port(), &proxyFailed);
    return ok == 1 && proxyFailed == 0;
  }

  // The body of the last request of that id the peer saw.
  std::optional<Bytes> LastBody(uint32_t id) {
    if (!peer.WaitRequests(1, 2000)) return std::nullopt;
    std::optional<Bytes> found;
    for (int tries = 0; tries < 200 && !found; ++tries) {
      for (const auto& r : peer.Requests())
        if (r.message.Id() == id) found = r.message.data;
      if (!found) plat::SleepMs(10);
    }
    return found;
  }

  ScratchFolders folders;
  plat::ManualClock clock;
  plat::ScopedClock scoped{clock};
  ConnectedApp app;
  nbxpeer::TestPeer peer;
  std::mutex mutex;
  std::map<uint32_t, Answer> answers;
};

}  // namespace fwtest
