// The server's limits under abuse: one flooding connection shares the loop with everyone else,
// a session that sends too many requests is told and closed, slots cannot be hoarded by silent
// or trickling connections, and the journal stays within its cap.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "rules_fixture.h"
#include "server/journal.h"
#include "server_fixture.h"

using namespace nbx::ids;

namespace {

using servertest::Answer;
using servertest::Body;
using servertest::EnterBody;
using servertest::TestClient;

class Limits : public rulestest::RulesFixture {
 protected:
  // A connection that greets, sees its version check answered (so the server surely holds it
  // as greeted, however busy the machine) and then sends nothing.
  std::unique_ptr<TestClient> Silent() {
    auto c = std::make_unique<TestClient>();
    EXPECT_TRUE(c->Connect(server_->Port()));
    EXPECT_TRUE(c->Request(kReqVersionCheck, {}).has_value());
    return c;
  }
  // Lets the loop see what came (one real tick or three).
  static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(80)); }
  // The keep-alive as the client sends it: no reply wanted.
  static std::vector<uint8_t> KeepAlive() { return Body(16, {{0, 5001}}); }
};

// Writes keep-alives on a connection of its own as fast as the server takes them, until
// stopped (at most 20 s).
class Flooder {
 public:
  explicit Flooder(uint16_t port) {
    EXPECT_TRUE(c_.Connect(port));
    for (int i = 0; i < 1000; ++i) {
      auto f = c_.Frames(kReqKeepAlive, Body(16, {{0, 7000}}), false);
      bytes_.insert(bytes_.end(), f.begin(), f.end());
    }
    thread_ = std::thread([this] { Run(); });
  }
  ~Flooder() {
    stop_ = true;
    thread_.join();
  }
  size_t Sent() const { return sent_.load(); }

 private:
  void Run() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!stop_ && std::chrono::steady_clock::now() < end) {
      size_t at = 0;
      while (!stop_ && at < bytes_.size()) {
        // Raw sends: the client's own SendRaw gives up after 3 s of a full socket.
        const ptrdiff_t n = ::send(c_.Fd(), bytes_.data() + at, bytes_.size() - at, MSG_NOSIGNAL);
        if (n > 0) {
          at += static_cast<size_t>(n);
          sent_ += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
          pollfd f{c_.Fd(), POLLOUT, 0};
          poll(&f, 1, 20);
        } else {
          return;  // closed by the server
        }
      }
    }
  }

  TestClient c_;
  std::vector<uint8_t> bytes_;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> sent_{0};
  std::thread thread_;
};

// While one connection floods (the budget of requests per second off, so that it is not closed),
// another client's requests are answered at once, a new connection is taken in, and the
// seated player's hand goes on: the robots' moves and the turn clock reach it during the flood.
TEST_F(Limits, AFloodingConnectionDoesNotStallTheOthers) {
  robotDelayMs_ = 1000;
  server::ServerConfig cfg;
  cfg.maxRequestsPerSecond = 0;
  cfg.seed = 5;
  Start(cfg);
  TestClient player;
  ASSERT_TRUE(player.Connect(server_->Port()));
  ASSERT_EQ(player.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyTableInfo);
  player.Request(kReqStart, Body(32, {{0, 5001}, {1, servertest::kRoom}}), false);

  Flooder flood(server_->Port());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the flood is under way
  ASSERT_GT(flood.Sent(), 0u);

  TestClient probe;
  ASSERT_TRUE(probe.Connect(server_->Port()));
  int64_t slowestMs = 0;
  for (int i = 0; i < 10; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    auto a = probe.Request(kReqVersionCheck, {}, true, 2000);
    ASSERT_TRUE(a.has_value()) << "probe " << i << " not answered during the flood";
    EXPECT_EQ(a->id, kReplyOk);
    slowestMs = std::max<int64_t>(slowestMs, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - t0)
                                                 .count());
  }
  // Before, the answer waited for the flood to stop (seconds). The bar is loose on purpose:
  // the sanitizer build on a busy machine; the benchmark holds the real figure.
  EXPECT_LT(slowestMs, 500) << "slowest answer during the flood";

  // The hand runs on the manual clock: the robots think and the player's own turn times out,
  // and every move is pushed to the player while the flood goes on.
  int pushes = 0;
  for (int step = 0; step < 40 && pushes < 12; ++step) {
    clock_.Advance(2000);
    while (player.WaitPush(60)) ++pushes;
  }
  EXPECT_GE(pushes, 12) << "pushes to the seated player during the flood";
  EXPECT_GT(flood.Sent(), 100000u);
}

// A session beyond its budget of requests per second is told (kPushServerQuitText with a text) and
// closed, with one journal line for it; a client within the budget, second after second, is served.
TEST_F(Limits, RequestsBeyondTheBudgetCloseTheSessionWithOneLine) {
  server::ServerConfig cfg;
  cfg.maxRequestsPerSecond = 50;
  cfg.journalPath = PathIn("journal.jsonl");
  Start(cfg);

  TestClient steady;
  ASSERT_TRUE(steady.Connect(server_->Port()));
  for (int second = 0; second < 3; ++second) {
    for (int i = 0; i < 49; ++i) steady.Send(kReqKeepAlive, KeepAlive(), false);
    ASSERT_TRUE(steady.Request(kReqVersionCheck, {}).has_value()) << "second " << second;
    Advance(1000);
  }

  TestClient flood;
  ASSERT_TRUE(flood.Connect(server_->Port()));
  for (int i = 0; i < 400; ++i) flood.Send(kReqKeepAlive, KeepAlive(), false);
  auto told = flood.WaitPush();
  ASSERT_TRUE(told.has_value());
  EXPECT_EQ(told->id, kPushServerQuitText);
  ASSERT_GT(told->body.size(), 9u);
  EXPECT_NE(told->body[8], 0) << "the notice carries a text at offset 8";
  EXPECT_TRUE(flood.WaitClosed());
  EXPECT_TRUE(steady.Request(kReqVersionCheck, {}).has_value())
      << "the steady client is still served";

  StopServer();
  std::ifstream f(PathIn("journal.jsonl"));
  int closedLines = 0, floodRequests = 0;
  for (std::string line; std::getline(f, line);) {
    if (line.find("closed: too many requests") != std::string::npos) ++closedLines;
    if (line.find("\"conn\":2,") != std::string::npos &&
        line.find("\"dir\":\"req\"") != std::string::npos)
      ++floodRequests;
  }
  EXPECT_EQ(closedLines, 1);
  EXPECT_LE(floodRequests, 50) << "requests beyond the budget are not journalled";
}

// Connections that greet and stay silent fill the ordinary slots; the reserved ones go only to
// a connection that enters a table in time, so a new player is still served.
TEST_F(Limits, SilentConnectionsCannotKeepAPlayerOut) {
  server::ServerConfig cfg;
  cfg.maxConnections = 32;
  cfg.reservedSlots = 4;
  cfg.reserveSeconds = 30;
  cfg.maxConnectionsPerAddress = 64;  // every test connection comes from 127.0.0.1
  Start(cfg);
  std::vector<std::unique_ptr<TestClient>> hoard;
  for (int i = 0; i < 32; ++i) hoard.push_back(Silent());
  Settle();
  TestClient late;  // every slot is taken: closed at once
  ASSERT_TRUE(late.Connect(server_->Port()));
  EXPECT_TRUE(late.WaitClosed(2000));

  // The four in the reserved slots entered no table: they go once their time is up.
  Advance(31000);
  Advance(1000);
  int open = 0;
  for (auto& c : hoard) open += c->WaitClosed(20) ? 0 : 1;
  EXPECT_EQ(open, 28);

  TestClient player;
  ASSERT_TRUE(player.Connect(server_->Port()));
  auto a = player.Request(kReqEnterGame, EnterBody(5001, 0));
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->id, server::kReplyTableInfo);
  // Having entered, the player keeps its slot past the reserve's time.
  Advance(31000);
  Advance(1000);
  EXPECT_FALSE(player.WaitClosed(50));
  EXPECT_TRUE(player.Request(kReqVersionCheck, {}).has_value());
}

// Bytes alone do not keep a connection: the idle clock counts whole requests, and a frame once
// begun must be whole in time. A client that sends a request now and then stays.
TEST_F(Limits, TricklingBytesDoNotHoldASlot) {
  server::ServerConfig cfg;
  cfg.idleCloseSeconds = 10;
  cfg.frameSeconds = 5;
  Start(cfg);
  TestClient fragments, byteByByte, alive;
  ASSERT_TRUE(fragments.Connect(server_->Port()));
  ASSERT_TRUE(byteByByte.Connect(server_->Port()));
  ASSERT_TRUE(alive.Connect(server_->Port()));
  // `fragments` sends whole frames, the first two fragments of a long message over and over
  // (each first fragment starts the message again), so no request is ever whole; `byteByByte`
  // sends one frame a byte a second.
  const auto parts = fragments.Frames(777, std::vector<uint8_t>(9000, 7), false);
  const size_t first = NbxLoad32(parts.data()) + 4;
  const size_t second = NbxLoad32(parts.data() + first) + 4;
  const auto frame = byteByByte.Frames(kReqKeepAlive, KeepAlive(), false);
  for (int s = 0; s < 12; ++s) {
    if (s % 2 == 0)
      fragments.SendRaw(parts.data(), first);
    else
      fragments.SendRaw(parts.data() + first, second);
    byteByByte.SendRaw(frame.data() + s, 1);
    if (s % 3 == 0) alive.Send(kReqKeepAlive, KeepAlive(), false);
    Advance(1000);
  }
  EXPECT_TRUE(byteByByte.WaitClosed(1000)) << "a frame begun must end within FrameSeconds";
  EXPECT_TRUE(fragments.WaitClosed(1000)) << "fragments are no whole request";
  EXPECT_FALSE(alive.WaitClosed(50));
  EXPECT_TRUE(alive.Request(kReqVersionCheck, {}).has_value());
}

// One peer address holds at most its limit of connections; a slot it gives up is its again.
TEST_F(Limits, OneAddressHoldsAtMostItsLimit) {
  server::ServerConfig cfg;
  cfg.maxConnectionsPerAddress = 3;
  Start(cfg);
  auto a = Silent(), b = Silent(), c = Silent();
  Settle();
  TestClient fourth;
  ASSERT_TRUE(fourth.Connect(server_->Port()));
  EXPECT_TRUE(fourth.WaitClosed(2000));
  b->Close();
  Settle();
  TestClient again;
  ASSERT_TRUE(again.Connect(server_->Port()));
  auto v = again.Request(kReqVersionCheck, {});
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->id, kReplyOk);
}

// The journal rolls over at its cap: the current file and the one before stay near the cap,
// whatever is written.
TEST_F(Limits, JournalRollsOverAtItsCap) {
  const std::string path = PathIn("capped.jsonl");
  server::Journal j;
  ASSERT_TRUE(j.Open(path, nullptr, 4096));
  server::JournalLine l;
  l.note = std::string(100, 'x');
  for (int i = 0; i < 1000; ++i) j.Write(l);
  const auto size = std::filesystem::file_size(path);
  const auto old = std::filesystem::file_size(server::Journal::RolledPath(path));
  EXPECT_LT(size, 4096u);
  EXPECT_GE(old, 4096u);
  EXPECT_LT(old, 4096u + 200u);

  // The same through the server under a flood of requests.
  server::ServerConfig cfg;
  cfg.journalPath = PathIn("server.jsonl");
  cfg.journalMaxBytes = 8192;
  cfg.maxRequestsPerSecond = 0;
  Start(cfg);
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  for (int i = 0; i < 2000; ++i) c.Send(kReqKeepAlive, KeepAlive(), false);
  ASSERT_TRUE(c.Request(kReqVersionCheck, {}).has_value());
  StopServer();
  EXPECT_LT(std::filesystem::file_size(cfg.journalPath), 8192u + 200u);
  EXPECT_LT(std::filesystem::file_size(server::Journal::RolledPath(cfg.journalPath)), 8192u + 200u);
}

// The limits' settings: the defaults, values as written, and safe values for bad ones.
TEST_F(Limits, SettingsAreReadWithSafeDefaults) {
  std::vector<std::string> errors;
  server::ServerConfig d = server::LoadServerConfig(PathIn("missing.ini"), &errors);
  EXPECT_TRUE(d.requireCrc);
  EXPECT_TRUE(d.requireAes);
  EXPECT_EQ(d.maxRequestsPerSecond, 100);
  EXPECT_EQ(d.maxConnectionsPerAddress, 16);
  EXPECT_EQ(d.reservedSlots, 4);
  EXPECT_EQ(d.reserveSeconds, 30);
  EXPECT_EQ(d.frameSeconds, 10);
  EXPECT_EQ(d.journalMaxBytes, 16 << 20);

  WriteFile("limits.ini",
            "[Server]\nRequireCrc=0\nRequireAes=0\nMaxRequestsPerSecond=0\n"
            "MaxConnectionsPerAddress=3\nReservedSlots=2\nReserveSeconds=5\nFrameSeconds=2\n"
            "JournalMaxBytes=0\n");
  errors.clear();
  server::ServerConfig c = server::LoadServerConfig(PathIn("limits.ini"), &errors);
  EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
  EXPECT_FALSE(c.requireCrc);
  EXPECT_FALSE(c.requireAes);
  EXPECT_EQ(c.maxRequestsPerSecond, 0);
  EXPECT_EQ(c.maxConnectionsPerAddress, 3);
  EXPECT_EQ(c.reservedSlots, 2);
  EXPECT_EQ(c.reserveSeconds, 5);
  EXPECT_EQ(c.frameSeconds, 2);
  EXPECT_EQ(c.journalMaxBytes, 0);

  WriteFile("bad.ini",
            "[Server]\nMaxConnections=4\nReservedSlots=4\nMaxConnectionsPerAddress=0\n"
            "JournalMaxBytes=100\nFrameSeconds=0\n");
  errors.clear();
  c = server::LoadServerConfig(PathIn("bad.ini"), &errors);
  EXPECT_EQ(errors.size(), 4u) << testing::PrintToString(errors);
  EXPECT_EQ(c.reservedSlots, 0) << "a reserve as large as every slot";
  EXPECT_EQ(c.maxConnectionsPerAddress, 16);
  EXPECT_EQ(c.journalMaxBytes, 4096);
  EXPECT_EQ(c.frameSeconds, 10);
}

}  // namespace
