// Descriptors watched by a thread's loop: socket pollers and the listener registered on the
// loop of the thread that starts them, against peers on 127.0.0.1. Every wait is bounded.
#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/listener.h"
#include "platform/loop.h"
#include "platform/poller.h"
#include "platform/sync.h"

namespace plat {
namespace {

using namespace std::chrono_literals;

// A connected pair on 127.0.0.1: `ours` is watched, `peer` is the other end.
struct Pair {
  Socket ours;
  Socket peer;
};

Pair ConnectedPair() {
  Pair p;
  Socket server = Socket::OpenTcp();
  EXPECT_EQ(server.Bind({kLoopback, 0}), NetError::None);
  EXPECT_EQ(server.Listen(4), NetError::None);
  Endpoint local;
  server.LocalEndpoint(local);
  p.ours = Socket::OpenTcp();
  EXPECT_EQ(p.ours.ConnectWithTimeout(local, 2000), NetError::None);
  pollfd w{server.Fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&w, 1, 2000), 1);
  p.peer = server.Accept();
  EXPECT_TRUE(p.peer.Valid());
  return p;
}

void PeerSend(Pair& p, const std::string& bytes) {
  ASSERT_EQ(p.peer.Send(bytes.data(), bytes.size()), static_cast<ptrdiff_t>(bytes.size()));
}

// Waits until the watched end has bytes (or the peer's end) to read, so that one look of the
// loop finds them.
bool ReadableSoon(const Socket& s) {
  pollfd w{s.Fd(), POLLIN, 0};
  return ::poll(&w, 1, 2000) == 1;
}

std::string DrainAll(SocketPoller& poller) {
  std::string got;
  char buf[256];
  for (;;) {
    ptrdiff_t n = poller.Receive(buf, sizeof buf);
    if (n <= 0) return got;
    got.append(buf, static_cast<size_t>(n));
  }
}

// Runs the calling thread's loop until `done` holds or two seconds pass.
template <typename Pred>
bool PumpUntil(Pred done) {
  const auto until = std::chrono::steady_clock::now() + 2s;
  while (!done() && std::chrono::steady_clock::now() < until) WaitAndDispatch(10);
  return done();
}

int ThreadCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

constexpr uint32_t kReadOnly = kSocketRead | kSocketClose;

TEST(LoopWatch, NothingIsToldAfterStopEvenWhenItWasAlreadyPending) {
  // Both sockets are readable when the loop looks; the first notice stops the other poller
  // and its own (destroying itself inside its sink). Neither may hear anything more.
  Pair a = ConnectedPair(), b = ConnectedPair();
  std::vector<char> heard;
  std::unique_ptr<SocketPoller> pa, pb;
  auto sinkFor = [&](char name) {
    return [&, name](const SocketNotice&) {
      heard.push_back(name);
      pa.reset();
      pb.reset();
    };
  };
  pa = std::make_unique<SocketPoller>(a.ours, sinkFor('a'), kReadOnly);
  pb = std::make_unique<SocketPoller>(b.ours, sinkFor('b'), kReadOnly);
  ASSERT_TRUE(pa->Start());
  ASSERT_TRUE(pb->Start());
  PeerSend(a, "x");
  PeerSend(b, "y");
  ASSERT_TRUE(ReadableSoon(a.ours));
  ASSERT_TRUE(ReadableSoon(b.ours));
  DispatchReady();
  EXPECT_EQ(heard.size(), 1u);
  PeerSend(a, "more");
  ::shutdown(b.peer.Fd(), SHUT_RDWR);
  for (int i = 0; i < 5; ++i) WaitAndDispatch(10);
  EXPECT_EQ(heard.size(), 1u);

  // A poller stopped from outside its sink with a notice pending hears nothing either.
  Pair c = ConnectedPair();
  int told = 0;
  SocketPoller pc(c.ours, [&](const SocketNotice&) { ++told; }, kReadOnly);
  ASSERT_TRUE(pc.Start());
  PeerSend(c, "z");
  ASSERT_TRUE(ReadableSoon(c.ours));
  pc.Stop();
  for (int i = 0; i < 5; ++i) WaitAndDispatch(10);
  EXPECT_EQ(told, 0);
}

TEST(LoopWatch, DataUnreadAtThePeersEndComesFirstThenTheClose) {
  struct Case {
    const char* name;
    bool fullClose;  // close(), or only shutdown of the peer's writing side
  };
  for (const Case& k : {Case{"close", true}, Case{"shutdown", false}}) {
    SCOPED_TRACE(k.name);
    Pair p = ConnectedPair();
    std::vector<SocketNotice> notices;
    SocketPoller poller(p.ours, [&](const SocketNotice& n) { notices.push_back(n); }, kReadOnly);
    ASSERT_TRUE(poller.Start());
    PeerSend(p, "last words");
    if (k.fullClose)
      p.peer.Close();
    else
      p.peer.ShutdownWrite();
    ASSERT_TRUE(ReadableSoon(p.ours));
    for (int i = 0; i < 5; ++i) WaitAndDispatch(10);
    ASSERT_EQ(notices, (std::vector<SocketNotice>{{kSocketRead, NetError::None}}));
    EXPECT_EQ(DrainAll(poller), "last words");
    ASSERT_TRUE(PumpUntil([&] { return notices.size() == 2; }));
    EXPECT_EQ(notices[1], (SocketNotice{kSocketClose, NetError::None}));
    for (int i = 0; i < 5; ++i) WaitAndDispatch(10);
    EXPECT_EQ(notices.size(), 2u);  // the close is the last notice
  }
}

TEST(LoopWatch, BytesThatComeWhileReadingIsSuspendedAreToldOnResume) {
  Pair p = ConnectedPair();
  std::vector<SocketNotice> notices;
  SocketPoller poller(p.ours, [&](const SocketNotice& n) { notices.push_back(n); });
  ASSERT_TRUE(poller.Start());
  // The first look tells the room to write of a connected socket; nothing else is pending.
  for (int i = 0; i < 3; ++i) WaitAndDispatch(10);
  notices.clear();

  // Nested suspensions: bytes are not told until the last one is resumed.
  poller.SuspendReading();
  poller.SuspendReading();
  PeerSend(p, "while away");
  ASSERT_TRUE(ReadableSoon(p.ours));
  for (int i = 0; i < 5; ++i) WaitAndDispatch(10);
  poller.ResumeReading();
  for (int i = 0; i < 5; ++i) WaitAndDispatch(10);
  EXPECT_TRUE(notices.empty());
  poller.ResumeReading();
  ASSERT_TRUE(PumpUntil([&] { return !notices.empty(); }));
  EXPECT_EQ(notices, (std::vector<SocketNotice>{{kSocketRead, NetError::None}}));
  EXPECT_EQ(DrainAll(poller), "while away");

  // Bytes read by another reader while suspended leave nothing to tell; the watch goes on for
  // later bytes, and a resume more than the suspensions changes nothing.
  notices.clear();
  poller.SuspendReading();
  PeerSend(p, "taken");
  ASSERT_TRUE(ReadableSoon(p.ours));
  char buf[16];
  EXPECT_EQ(p.ours.Receive(buf, sizeof buf), 5);
  poller.ResumeReading();
  poller.ResumeReading();
  for (int i = 0; i < 5; ++i) WaitAndDispatch(10);
  EXPECT_TRUE(notices.empty());
  PeerSend(p, "later");
  ASSERT_TRUE(PumpUntil([&] { return !notices.empty(); }));
  EXPECT_EQ(DrainAll(poller), "later");

  // The peer's orderly end waits for the resume too: the reader that finds it hands back.
  notices.clear();
  poller.SuspendReading();
  p.peer.Close();
  ASSERT_TRUE(ReadableSoon(p.ours));
  for (int i = 0; i < 5; ++i) WaitAndDispatch(10);
  EXPECT_TRUE(notices.empty());
  poller.ResumeReading();
  ASSERT_TRUE(PumpUntil([&] { return !notices.empty(); }));
  EXPECT_EQ(notices, (std::vector<SocketNotice>{{kSocketClose, NetError::None}}));
}

TEST(LoopWatch, ManySocketsOnOneLoopLeaveTheTimersOnTimeAndStartNoThread) {
  ManualClock clock;
  ScopedClock scoped(clock);
  constexpr int kSockets = 100;  // more than the loop takes from one look
  constexpr int kRounds = 5;
  const int threadsBefore = ThreadCount();
  std::vector<Pair> pairs(kSockets);
  std::vector<std::unique_ptr<SocketPoller>> pollers;
  int reads = 0;
  for (Pair& p : pairs) {
    p = ConnectedPair();
    pollers.push_back(std::make_unique<SocketPoller>(
        p.ours, [&reads](const SocketNotice& n) { reads += n.event == kSocketRead; }, kReadOnly));
    ASSERT_TRUE(pollers.back()->Start());
  }
  EXPECT_EQ(ThreadCount(), threadsBefore);

  int ticks = 0;
  const WindowId win = MakeWindow([&](Message& m) -> intptr_t {
    ticks += m.code == kMsgTimer;
    return 0;
  });
  ASSERT_TRUE(StartTimer(win, 1, 10));
  for (int round = 1; round <= kRounds; ++round) {
    for (Pair& p : pairs) PeerSend(p, "r");
    for (Pair& p : pairs) ASSERT_TRUE(ReadableSoon(p.ours));
    clock.Advance(10);
    // Every socket is ready and the timer is due: the first dispatch ticks it, however many
    // sockets it serves, and the rest of the sockets follow at the next.
    DispatchReady();
    EXPECT_EQ(ticks, round) << "round " << round;
    DispatchReady();
    EXPECT_EQ(reads, kSockets) << "round " << round;
    reads = 0;
    for (auto& poller : pollers) EXPECT_EQ(DrainAll(*poller), "r");
  }
  RemoveWindow(win);
}

TEST(LoopWatch, PostsFromOtherThreadsWakeALoopThatSleepsOnItsSockets) {
  // The loop thread owns a watched socket and sleeps in its wait; posts from other threads and
  // the socket's bytes both reach it, each on the loop's own thread.
  constexpr int kSenders = 3;
  constexpr int kEach = 200;
  Pair p = ConnectedPair();
  std::atomic<WindowId> win{0};
  std::atomic<int> posted{0};
  std::atomic<bool> noticeOnLoopThread{false};
  Event ready{true};
  Thread loop;
  ASSERT_TRUE(loop.Start([&] {
    const ThreadId self = CurrentThreadId();
    SocketPoller poller(
        p.ours,
        [&](const SocketNotice& n) {
          if (n.event == kSocketRead) noticeOnLoopThread = CurrentThreadId() == self;
        },
        kReadOnly);
    if (!poller.Start()) return;
    win = MakeWindow([&](Message& m) -> intptr_t {
      if (m.code == kMsgUser && ++posted == kSenders * kEach) PostQuit(0);
      return 0;
    });
    ready.Set();
    RunLoop();
    RemoveWindow(win);
  }));
  ASSERT_TRUE(ready.Wait(2000));
  std::vector<std::unique_ptr<Thread>> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.push_back(std::make_unique<Thread>());
    senders.back()->Start([&] {
      for (int i = 0; i < kEach; ++i) {
        Post(win, kMsgUser);
        if (i % 50 == 0) SleepMs(2);  // let the loop fall asleep between bursts
      }
    });
  }
  PeerSend(p, "ping");
  for (auto& t : senders) t->Join();
  // A loop that missed a wake-up would sleep for ever: the quit is given a bounded wait.
  for (int i = 0; i < 200 && posted < kSenders * kEach; ++i) SleepMs(10);
  EXPECT_EQ(posted.load(), kSenders * kEach);
  if (posted < kSenders * kEach) PostToThread(loop.Id(), kMsgQuit);
  loop.Join();
  EXPECT_TRUE(noticeOnLoopThread.load());
}

TEST(LoopWatch, StopFromAnotherThreadWaitsForTheRunningSink) {
  Pair p = ConnectedPair();
  std::atomic<bool> inSink{false};
  std::atomic<bool> stopReturned{false};
  std::atomic<bool> sinkSawStopReturn{false};
  SocketPoller* shared = nullptr;
  Event started{true};
  Thread loop;
  ASSERT_TRUE(loop.Start([&] {
    SocketPoller poller(
        p.ours,
        [&](const SocketNotice&) {
          inSink = true;
          SleepMs(50);
          sinkSawStopReturn = stopReturned.load();
          inSink = false;
        },
        kReadOnly);
    if (!poller.Start()) return;
    shared = &poller;
    started.Set();
    for (int i = 0; i < 300 && !stopReturned; ++i) WaitAndDispatch(10);
  }));
  ASSERT_TRUE(started.Wait(2000));
  PeerSend(p, "x");
  for (int i = 0; i < 200 && !inSink; ++i) SleepMs(1);
  ASSERT_TRUE(inSink.load());
  shared->Stop();
  stopReturned = true;
  EXPECT_FALSE(inSink.load());
  loop.Join();
  EXPECT_FALSE(sinkSawStopReturn.load());
}

TEST(LoopWatch, ALoopThatEndsWithSocketsStillRegisteredLeavesThemSafeToUse) {
  Pair p = ConnectedPair();
  auto poller = std::make_unique<SocketPoller>(p.ours, [](const SocketNotice&) {});
  auto watch = std::make_unique<DescriptorWatch>();
  Thread t;
  ASSERT_TRUE(t.Start([&] {
    if (!poller->Start()) return;
    watch->Open(p.ours.Fd(), kWatchIn, [](uint32_t) {});
    DispatchReady();
    // The thread ends here, its loop with it, while both are registered.
  }));
  t.Join();
  EXPECT_FALSE(watch->IsOpen());
  EXPECT_FALSE(watch->SetInterest(kWatchOut));
  PeerSend(p, "late");
  ASSERT_TRUE(ReadableSoon(p.ours));
  char buf[8];
  EXPECT_EQ(poller->Receive(buf, sizeof buf), 4);
  EXPECT_EQ(poller->Send("ok", 2), 2);
  poller->Stop();
  poller.reset();
  watch.reset();
}

TEST(LoopWatch, ListenerAcceptsOnTheLoopThatStartedIt) {
  Listener listener;
  ASSERT_EQ(listener.Open({kLoopback, 0}), NetError::None);
  std::vector<Socket> accepted;
  const WindowId win = MakeWindow([&](Message& m) -> intptr_t {
    if (m.code == kMsgUser + 5) {
      if (auto s = m.TakePayloadValue<Socket>()) accepted.push_back(std::move(*s));
    }
    return 0;
  });
  const int threadsBefore = ThreadCount();
  ASSERT_TRUE(listener.Start(win, kMsgUser + 5));
  EXPECT_FALSE(listener.Start(win, kMsgUser + 5));  // one watch at a time
  EXPECT_EQ(ThreadCount(), threadsBefore);
  std::vector<Socket> clients(3);
  for (Socket& c : clients) {
    c = Socket::OpenTcp();
    ASSERT_EQ(c.ConnectWithTimeout({kLoopback, listener.LocalPort()}, 2000), NetError::None);
  }
  EXPECT_TRUE(PumpUntil([&] { return accepted.size() == clients.size(); }));
  for (const Socket& s : accepted) EXPECT_TRUE(s.IsConnected());

  // Stopped, it accepts nothing more; the socket stays open and can be started again.
  listener.Stop();
  Socket late = Socket::OpenTcp();
  ASSERT_EQ(late.ConnectWithTimeout({kLoopback, listener.LocalPort()}, 2000), NetError::None);
  for (int i = 0; i < 5; ++i) WaitAndDispatch(10);
  EXPECT_EQ(accepted.size(), clients.size());
  ASSERT_TRUE(listener.Start(win, kMsgUser + 5));
  EXPECT_TRUE(PumpUntil([&] { return accepted.size() == clients.size() + 1; }));
  listener.Stop();
  RemoveWindow(win);
}

TEST(LoopWatch, WatchesAskForWhatTheyWantAndCloseFromTheirOwnHandler) {
  Pair p = ConnectedPair();
  std::vector<uint32_t> told;
  DescriptorWatch watch;
  // Writable at once; an interest of 0 takes the socket out of the wait.
  ASSERT_TRUE(watch.Open(p.ours.Fd(), kWatchOut, [&](uint32_t ready) {
    told.push_back(ready);
    if (ready & kWatchIn) watch.Close();
  }));
  DispatchReady();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0] & kWatchOut, kWatchOut);
  ASSERT_TRUE(watch.SetInterest(0));
  for (int i = 0; i < 3; ++i) WaitAndDispatch(5);
  EXPECT_EQ(told.size(), 1u);
  ASSERT_TRUE(watch.SetInterest(kWatchIn));
  PeerSend(p, "q");
  ASSERT_TRUE(ReadableSoon(p.ours));
  DispatchReady();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1], kWatchIn);
  EXPECT_FALSE(watch.IsOpen());  // closed from inside its handler
  for (int i = 0; i < 3; ++i) WaitAndDispatch(5);
  EXPECT_EQ(told.size(), 2u);
  EXPECT_FALSE(watch.Open(-1, kWatchIn, [](uint32_t) {}));
}

}  // namespace
}  // namespace plat
