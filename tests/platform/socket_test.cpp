// Sockets and the socket poller against a peer on 127.0.0.1 written with plain system calls.
// Every wait is bounded; no address other than 127.0.0.1 is ever contacted.
#include "platform/socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "platform/poller.h"

namespace plat {
namespace {

using namespace std::chrono_literals;

// A listening socket of the test's own on 127.0.0.1 and an ephemeral port.
class RawListener {
 public:
  explicit RawListener(int backlog = 8) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    EXPECT_EQ(::listen(fd_, backlog), 0);
    socklen_t len = sizeof sa;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
  }
  ~RawListener() { ::close(fd_); }
  uint16_t Port() const { return port_; }
  // The next connection, waiting at most two seconds; -1 when none came.
  int Accept() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 2000) != 1) return -1;
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// Collects the poller's notices. The poller is watched by the test thread's loop, so waiting
// for a notice runs that loop.
class NoticeLog {
 public:
  SocketPoller::Sink Sink() {
    return [this](const SocketNotice& n) { notices_.push_back(n); };
  }
  // The next notice within two seconds; event 0 when none came.
  SocketNotice Next(std::chrono::milliseconds within = 2000ms) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (notices_.empty() && std::chrono::steady_clock::now() < until) WaitAndDispatch(10);
    if (notices_.empty()) return {};
    SocketNotice n = notices_.front();
    notices_.pop_front();
    return n;
  }
  // True when nothing arrives for a short while (the poller must stay quiet).
  bool Quiet() { return Next(100ms).event == 0; }
  size_t Pending() const { return notices_.size(); }

 private:
  std::deque<SocketNotice> notices_;
};

Endpoint Loopback(uint16_t port) {
  return {kLoopback, port};
}

// A free port on 127.0.0.1 that nobody listens on.
uint16_t ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  socklen_t len = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  ::close(fd);
  return ntohs(sa.sin_port);
}

void RawSend(int fd, const std::string& bytes) {
  ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(bytes.size()));
}

// A connected client socket with its poller and the peer's end.
struct Connection {
  RawListener listener;
  Socket client;
  NoticeLog log;
  std::unique_ptr<SocketPoller> poller;
  int peer = -1;

  void Open() {
    client = Socket::OpenTcp();
    ASSERT_TRUE(client.Valid());
    ASSERT_EQ(client.ConnectWithTimeout(Loopback(listener.Port()), 2000), NetError::None);
    peer = listener.Accept();
    ASSERT_GE(peer, 0);
    poller = std::make_unique<SocketPoller>(client, log.Sink());
    ASSERT_TRUE(poller->Start());
    // A connected socket is writable from the start.
    ASSERT_EQ(log.Next(), (SocketNotice{kSocketWrite, NetError::None}));
  }
  ~Connection() {
    if (poller) poller->Stop();
    if (peer >= 0) ::close(peer);
  }
};

TEST(Socket, ResolvesWithoutAskingTheNetwork) {
  uint32_t a = 1;
  EXPECT_TRUE(ResolveIPv4("", a));
  EXPECT_EQ(a, 0u);
  EXPECT_TRUE(ResolveIPv4("127.0.0.1", a));
  EXPECT_EQ(a, kLoopback);
  EXPECT_TRUE(ResolveIPv4("localhost", a));  // from the hosts file
  EXPECT_EQ(a, kLoopback);
  EXPECT_EQ(FormatIPv4(kLoopback), "127.0.0.1");
}

TEST(Socket, ConnectRefusedByAClosedLoopbackPort) {
  const uint16_t port = ClosedPort();
  Socket s = Socket::OpenTcp();
  EXPECT_EQ(s.ConnectWithTimeout(Loopback(port), 2000), NetError::Refused);

  // The same through the poller: the outcome comes as the connect notice, and nothing after.
  Socket t = Socket::OpenTcp();
  NoticeLog log;
  SocketPoller poller(t, log.Sink());
  ASSERT_TRUE(poller.Start());
  EXPECT_TRUE(log.Quiet());  // not connected: nothing to tell
  const NetError started = poller.Connect(Loopback(port));
  if (started == NetError::InProgress || started == NetError::None) {
    EXPECT_EQ(log.Next(), (SocketNotice{kSocketConnect, NetError::Refused}));
  } else {
    EXPECT_EQ(started, NetError::Refused);
  }
  EXPECT_TRUE(log.Quiet());
}

TEST(Socket, ConnectTimesOutWhenTheAcceptQueueIsFull) {
  // A listener that never accepts: once its queue is full, the kernel drops further SYNs and
  // a connect can only run into its time-out.
  RawListener listener(0);
  std::vector<Socket> queued;
  bool timedOut = false;
  for (int i = 0; i < 16 && !timedOut; ++i) {
    Socket s = Socket::OpenTcp();
    NetError e = s.ConnectWithTimeout(Loopback(listener.Port()), 300);
    if (e == NetError::TimedOut) {
      timedOut = true;
    } else {
      ASSERT_EQ(e, NetError::None);
      queued.push_back(std::move(s));
    }
  }
  EXPECT_TRUE(timedOut);
}

TEST(Socket, AsyncConnectTellsConnectThenWrite) {
  RawListener listener;
  Socket s = Socket::OpenTcp();
  NoticeLog log;
  SocketPoller poller(s, log.Sink());
  ASSERT_TRUE(poller.Start());
  const NetError e = poller.Connect(Loopback(listener.Port()));
  EXPECT_TRUE(e == NetError::InProgress || e == NetError::None);
  EXPECT_EQ(log.Next(), (SocketNotice{kSocketConnect, NetError::None}));
  EXPECT_EQ(log.Next(), (SocketNotice{kSocketWrite, NetError::None}));
  EXPECT_TRUE(log.Quiet());
  int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  ::close(peer);
}

// The look without waiting: only the socket with bytes, or with its peer gone, is readable.
TEST(Socket, ReadableNowTellsWhichSocketsHaveSomethingToRead) {
  RawListener listener;
  Socket a = Socket::OpenTcp(), b = Socket::OpenTcp();
  ASSERT_EQ(a.ConnectWithTimeout(Loopback(listener.Port()), 2000), NetError::None);
  const int peerA = listener.Accept();
  ASSERT_EQ(b.ConnectWithTimeout(Loopback(listener.Port()), 2000), NetError::None);
  const int peerB = listener.Accept();
  ASSERT_GE(peerA, 0);
  ASSERT_GE(peerB, 0);
  std::vector<bool> readable;
  EXPECT_EQ(ReadableNow({&a, &b}, readable), 0);
  EXPECT_EQ(readable, (std::vector<bool>{false, false}));
  ASSERT_EQ(::send(peerB, "x", 1, 0), 1);
  ::close(peerA);
  for (int i = 0; i < 100 && ReadableNow({&a, &b}, readable) < 2; ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(readable, (std::vector<bool>{true, true}));
  ::close(peerB);
}

TEST(SocketPoller, ReadableOnceUntilTheOwnerReceives) {
  Connection c;
  ASSERT_NO_FATAL_FAILURE(c.Open());
  RawSend(c.peer, "abc");
  EXPECT_EQ(c.log.Next(), (SocketNotice{kSocketRead, NetError::None}));
  RawSend(c.peer, "de");
  EXPECT_TRUE(c.log.Quiet());  // no second notice before a Receive

  std::string got;
  char buf[16];
  for (int i = 0; i < 50 && got.size() < 5; ++i) {
    NetError e;
    ptrdiff_t n = c.poller->Receive(buf, sizeof buf, &e);
    if (n > 0) got.append(buf, static_cast<size_t>(n));
    if (n < 0 && got.size() < 5) {
      // The second part may still be on its way: take the notice it brings.
      ASSERT_EQ(e, NetError::WouldBlock);
      ASSERT_EQ(c.log.Next().event, kSocketRead);
    }
  }
  EXPECT_EQ(got, "abcde");
  NetError e;
  EXPECT_EQ(c.poller->Receive(buf, sizeof buf, &e), -1);
  EXPECT_EQ(e, NetError::WouldBlock);
  EXPECT_TRUE(c.log.Quiet());
  RawSend(c.peer, "f");
  EXPECT_EQ(c.log.Next(), (SocketNotice{kSocketRead, NetError::None}));
}

TEST(SocketPoller, WritableAfterAFullSendBuffer) {
  Connection c;
  ASSERT_NO_FATAL_FAILURE(c.Open());
  c.client.SetSendBufferSize(4096);
  int small = 4096;
  setsockopt(c.peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);

  // Fill both buffers: the peer does not read yet.
  std::vector<char> chunk(16384, 'x');
  size_t sent = 0;
  bool blocked = false;
  for (int i = 0; i < 4096 && !blocked; ++i) {
    NetError e;
    ptrdiff_t n = c.poller->Send(chunk.data(), chunk.size(), &e);
    if (n < 0) {
      ASSERT_EQ(e, NetError::WouldBlock);
      blocked = true;
    } else {
      sent += static_cast<size_t>(n);
      if (static_cast<size_t>(n) < chunk.size()) blocked = true;  // a short write
    }
  }
  ASSERT_TRUE(blocked);
  EXPECT_TRUE(c.log.Quiet());

  // The peer drains everything; room comes back and the owner hears of it once.
  size_t drained = 0;
  std::vector<char> sink(65536);
  for (int i = 0; i < 10000 && drained < sent; ++i) {
    pollfd p{c.peer, POLLIN, 0};
    if (::poll(&p, 1, 2000) != 1) break;
    ssize_t n = ::recv(c.peer, sink.data(), sink.size(), 0);
    if (n <= 0) break;
    drained += static_cast<size_t>(n);
  }
  EXPECT_EQ(drained, sent);
  EXPECT_EQ(c.log.Next(), (SocketNotice{kSocketWrite, NetError::None}));
  EXPECT_TRUE(c.log.Quiet());
}

TEST(SocketPoller, OrderlyCloseAfterTheLastBytes) {
  Connection c;
  ASSERT_NO_FATAL_FAILURE(c.Open());
  RawSend(c.peer, "xy");
  ::shutdown(c.peer, SHUT_WR);
  EXPECT_EQ(c.log.Next(), (SocketNotice{kSocketRead, NetError::None}));
  char buf[8];
  std::string got;
  for (int i = 0; i < 10 && got.size() < 2; ++i) {
    ptrdiff_t n = c.poller->Receive(buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, "xy");
  EXPECT_EQ(c.log.Next(), (SocketNotice{kSocketClose, NetError::None}));
  EXPECT_TRUE(c.log.Quiet());  // the close is the last notice
}

TEST(SocketPoller, ResetIsAnError) {
  Connection c;
  ASSERT_NO_FATAL_FAILURE(c.Open());
  linger hard{1, 0};  // closing with a zero linger time sends a reset
  setsockopt(c.peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  ::close(c.peer);
  c.peer = -1;
  EXPECT_EQ(c.log.Next(), (SocketNotice{kSocketClose, NetError::Reset}));
  EXPECT_TRUE(c.log.Quiet());
  char buf[4];
  NetError e;
  EXPECT_LE(c.poller->Receive(buf, sizeof buf, &e), 0);
}

TEST(SocketPoller, PostsNoticesToALoopWindow) {
  RawListener listener;
  Socket client = Socket::OpenTcp();
  ASSERT_EQ(client.ConnectWithTimeout(Loopback(listener.Port()), 2000), NetError::None);
  int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  std::vector<std::pair<uintptr_t, uint32_t>> got;
  const WindowId target = MakeWindow([&](Message& m) -> intptr_t {
    if (m.code == 0x2B11) got.push_back({m.w, static_cast<uint32_t>(m.l)});
    return 0;
  });
  SocketPoller poller(client, SocketPoller::PostTo(target, 0x2B11, 7));
  ASSERT_TRUE(poller.Start());
  for (int i = 0; i < 200 && got.empty(); ++i) WaitAndDispatch(10);
  RawSend(peer, "z");
  for (int i = 0; i < 200 && got.size() < 2; ++i) WaitAndDispatch(10);
  EXPECT_EQ(got,
            (std::vector<std::pair<uintptr_t, uint32_t>>{{7, kSocketWrite}, {7, kSocketRead}}));
  poller.Stop();
  RemoveWindow(target);
  ::close(peer);
}

TEST(SocketPoller, NoticeWordCarriesEventAndError) {
  const SocketNotice n{kSocketClose, NetError::Reset};
  EXPECT_EQ(SocketNoticeEvent(n.Word()), kSocketClose);
  EXPECT_EQ(SocketNoticeError(n.Word()), NetError::Reset);
}

}  // namespace
}  // namespace plat
