/*
 * Checks the message loop: windows and threads receive messages through per-thread queues, and a
 * handler runs on the thread that made the window. Messages may own a payload, and much of the
 * testing follows that ownership through delivery, failed posts, removed windows and ended
 * threads. Counted tallies living payloads, and the fixture demands zero after each test. Timer
 * rules are checked on a manual clock that the test advances itself, with one last test on real
 * time. Tests involving several threads use events, joins or polling to fix the order of steps.
 */
#include "platform/loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <vector>

#include "platform/clock.h"
#include "platform/loop_redirect.h"

namespace plat {
namespace {

// A payload that counts its live instances: a leak leaves the count above zero, and a double
// free shows up under the address sanitizer.
struct Counted : Payload {
  explicit Counted(int v) : value(v) { ++alive; }
  ~Counted() override { --alive; }
  int value;
  // Atomic because payloads are made on one thread and may be freed on another.
  static inline std::atomic<int> alive{0};
};

Message WithCounted(uint32_t code, int v) {
  return Message(code, 0, 0, std::make_unique<Counted>(v));
}

class LoopTest : public ::testing::Test {
 protected:
  // Runs once the test body's locals are gone, so messages and kept payloads they owned have been
  // freed and anything still counted was leaked.
  void TearDown() override { EXPECT_EQ(Counted::alive.load(), 0); }
};

TEST_F(LoopTest, PostsFromManyThreadsKeepEachSendersOrder) {
  constexpr int kSenders = 4;
  constexpr int kEach = 500;
  // Filled by the handler, which runs on this thread inside RunLoop; the senders never touch it,
  // so it needs no lock.
  std::map<uintptr_t, std::vector<intptr_t>> seen;
  int done = 0;
  WindowId win = MakeWindow([&](Message& m) -> intptr_t {
    if (m.code == kMsgUser) seen[m.w].push_back(m.l);
    // Each sender posts its marker after its 500 values, so with order kept per sender, the fourth
    // marker means that all 2000 values have been handled. The 7 must come back from RunLoop.
    if (m.code == kMsgUser + 1 && ++done == kSenders) PostQuit(7);
    return 0;
  });
  std::vector<std::unique_ptr<Thread>> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.push_back(std::make_unique<Thread>());
    senders.back()->Start([win, s] {
      // The sender's number travels in w and the running index in l, which lets the handler sort
      // the mixed stream back into one list per sender.
      for (int i = 0; i < kEach; ++i) Post(win, kMsgUser, static_cast<uintptr_t>(s), i);
      Post(win, kMsgUser + 1);
    });
  }
  EXPECT_EQ(RunLoop(), 7);
  for (auto& t : senders) t->Join();
  ASSERT_EQ(seen.size(), static_cast<size_t>(kSenders));
  for (auto& [sender, values] : seen) {
    ASSERT_EQ(values.size(), static_cast<size_t>(kEach)) << sender;
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(values[i], i) << sender;
  }
  RemoveWindow(win);
}

TEST_F(LoopTest, FailedPostLeavesThePayloadWithTheSender) {
  WindowId gone = MakeWindow([](Message&) -> intptr_t { return 0; });
  RemoveWindow(gone);
  ThreadId ended = 0;
  WindowId endedWindow = 0;
  {
    Thread t;
    t.Start([&] {
      endedWindow = MakeWindow([](Message&) -> intptr_t { return 0; });
      ended = CurrentThreadId();
    });
    // After the join both ids belong to a thread that has ended, which is the state two of the
    // rows below need.
    t.Join();
  }
  Thread noQueue;
  Event release(true);
  // This thread is alive but never makes a window or asks for a queue, so a post to it has nowhere
  // to go. It is held until the cases have run.
  noQueue.Start([&] { release.Wait(); });

  struct Case {
    const char* name;
    std::function<bool(Message&)> post;
  };
  const Case cases[] = {
      {"window never made", [](Message& m) { return Post(0xDEADBEEF, m); }},
      {"window removed", [&](Message& m) { return Post(gone, m); }},
      {"window of an ended thread", [&](Message& m) { return Post(endedWindow, m); }},
      {"thread ended", [&](Message& m) { return PostToThread(ended, m); }},
      {"thread without a queue", [&](Message& m) { return PostToThread(noQueue.Id(), m); }},
  };
  for (const Case& c : cases) {
    Message m = WithCounted(kMsgUser, 5);
    EXPECT_FALSE(c.post(m)) << c.name;
    // A true result moves the payload out of the message, so on failure it must still be here,
    // unchanged, for the sender to reuse or free.
    ASSERT_NE(m.payload, nullptr) << c.name;
    EXPECT_EQ(static_cast<Counted*>(m.payload.get())->value, 5) << c.name;
  }
  release.Set();
  noQueue.Join();
  EXPECT_FALSE(WindowExists(endedWindow));
}

TEST_F(LoopTest, RedirectedThreadMessagesReachTheWindowInOrderWithoutTheThread) {
  constexpr uint32_t kNet = kMsgApp + 1, kName = kMsgApp + 2;
  // Changed by the window's handler on the main thread alone, unlike atThread, which the forwarder
  // counts and is therefore atomic.
  std::vector<intptr_t> atWindow;
  WindowId window = MakeWindow([&](Message& m) -> intptr_t {
    if (m.code == kNet) atWindow.push_back(static_cast<Counted*>(m.payload.get())->value);
    return 0;
  });
  // A forwarding thread that names the window when told; what still comes to it is counted.
  Event named(true), release(true), finish(true);
  std::atomic<int> atThread{0};
  Thread forwarder;
  forwarder.Start([&] {
    SetThreadHandler([&](Message& m) {
      if (m.code == kNet) ++atThread;
      if (m.code != kName) return;
      // Holding the handler here lets values 1 to 3 pile up in the forwarder's queue. The redirect
      // then has to move messages already waiting as well as those posted later, and 4 and 5 must
      // not overtake them.
      release.Wait(2000);  // the first messages of the code queue up behind this one
      RedirectThreadMessages(kNet, static_cast<WindowId>(m.w));
      named.Set();
    });
    // The 800 rounds of at most 5 ms cap the thread's life at about 4 seconds, in case finish is
    // never set.
    for (int i = 0; i < 800 && !finish.IsSet(); ++i) WaitAndDispatch(5);
    // finish may be set just after the last wait returned, with value 6 still queued; this final
    // pass handles it before the thread ends.
    DispatchReady();
  });
  // A post to a thread without a queue fails, so wait up to about 2 seconds for the forwarder to
  // have one.
  for (int i = 0; i < 2000 && !ThreadHasQueue(forwarder.Id()); ++i) SleepMs(1);
  ASSERT_TRUE(ThreadHasQueue(forwarder.Id()));
  auto post = [&](int v) {
    Message m = WithCounted(kNet, v);
    return PostToThread(forwarder.Id(), m);
  };
  ASSERT_TRUE(PostToThread(forwarder.Id(), kName, window));
  for (int v = 1; v <= 3; ++v) ASSERT_TRUE(post(v));
  release.Set();
  ASSERT_TRUE(named.Wait(2000));
  for (int v = 4; v <= 5; ++v) ASSERT_TRUE(post(v));
  // The window belongs to this thread, so the redirected messages are delivered here, by its own
  // dispatching, within about a second.
  for (int i = 0; i < 100 && atWindow.size() < 5; ++i) WaitAndDispatch(10);
  EXPECT_EQ(atWindow, (std::vector<intptr_t>{1, 2, 3, 4, 5}));  // those that waited first
  EXPECT_EQ(atThread.load(), 0);

  // With the window gone they come to the thread again, whose queue frees them.
  RemoveWindow(window);
  ASSERT_TRUE(post(6));
  finish.Set();
  forwarder.Join();
  EXPECT_EQ(atThread.load(), 1);
}

TEST_F(LoopTest, PayloadIsFreedByWhoeverHoldsItLast) {
  std::unique_ptr<Payload> kept;
  WindowId win = MakeWindow([&](Message& m) -> intptr_t {
    if (m.code == kMsgUser + 1) kept = std::move(m.payload);  // the handler keeps it
    return 0;
  });
  Message left = WithCounted(kMsgUser, 1);
  Message taken = WithCounted(kMsgUser + 1, 2);
  ASSERT_TRUE(Post(win, left));
  ASSERT_TRUE(Post(win, taken));
  // A successful post takes the payload out of the sender's message; both now live in the queue,
  // hence the count of 2.
  EXPECT_EQ(left.payload, nullptr);
  EXPECT_EQ(Counted::alive.load(), 2);
  EXPECT_EQ(DispatchReady(), 2);
  EXPECT_EQ(Counted::alive.load(), 1);  // the loop freed the one left in the message
  ASSERT_NE(kept, nullptr);
  kept.reset();

  // Still queued when the window goes: freed with it, never delivered.
  int delivered = 0;
  WindowId other = MakeWindow([&](Message& m) -> intptr_t {
    delivered += m.code == kMsgUser;
    return 0;
  });
  Message pending = WithCounted(kMsgUser, 3);
  ASSERT_TRUE(Post(other, pending));
  RemoveWindow(other);
  EXPECT_EQ(Counted::alive.load(), 0);
  // The message left the queue together with its window, so there is nothing to dispatch.
  EXPECT_EQ(DispatchReady(), 0);
  EXPECT_EQ(delivered, 0);

  // Still queued when the thread ends: freed by the ending thread.
  Event made(true);
  Event finish(true);
  WindowId remote = 0;
  Thread t;
  t.Start([&] {
    remote = MakeWindow([](Message&) -> intptr_t { return 0; });
    made.Set();
    // The thread never dispatches, so the message posted meanwhile is still queued when it ends.
    // The fixture's final count shows whether it was freed.
    finish.Wait();
  });
  made.Wait();
  Message orphan = WithCounted(kMsgUser, 4);
  ASSERT_TRUE(Post(remote, orphan));
  finish.Set();
  t.Join();
  RemoveWindow(win);
}

TEST_F(LoopTest, TypedPayloadValues) {
  Message m(kMsgUser, 0, 0, MakePayload<std::string>("文本"));
  // Asking for the wrong type gives null instead of a misread value, and the take below likewise
  // returns nothing and leaves the payload in place.
  EXPECT_EQ(m.PayloadValue<int>(), nullptr);
  ASSERT_NE(m.PayloadValue<std::string>(), nullptr);
  EXPECT_FALSE(m.TakePayloadValue<int>().has_value());
  EXPECT_NE(m.payload, nullptr);  // a wrong type takes nothing
  EXPECT_EQ(m.TakePayloadValue<std::string>(), "文本");
  EXPECT_EQ(m.payload, nullptr);
}

TEST_F(LoopTest, SendRunsAtOnceOnTheOwningThreadOnly) {
  std::vector<uint32_t> order;
  WindowId win = MakeWindow([&](Message& m) -> intptr_t {
    order.push_back(m.code);
    return static_cast<intptr_t>(m.w) * 2;
  });
  ASSERT_TRUE(Post(win, kMsgUser, 1));
  // Runs the handler inside the call and returns its result, 21 * 2 = 42, although the earlier
  // post is still waiting.
  EXPECT_EQ(Send(win, kMsgUser + 1, 21), 42);
  EXPECT_EQ(order, (std::vector<uint32_t>{kMsgUser + 1}));  // ahead of the posted one
  Message withPayload = WithCounted(kMsgUser + 2, 0);
  EXPECT_EQ(Send(win, withPayload), 0);
  EXPECT_NE(withPayload.payload, nullptr);  // a send leaves the message with the caller
  withPayload.payload.reset();

  // Starts with a value so that the empty result checked below must have come from the refused
  // Send.
  std::optional<intptr_t> fromOther = 1;
  Thread t;
  t.Start([&] { fromOther = Send(win, kMsgUser + 3); });
  t.Join();
  EXPECT_FALSE(fromOther.has_value());
  EXPECT_FALSE(Send(0xDEADBEEF, kMsgUser).has_value());
  DispatchReady();
  // The code sent from the other thread is absent: that Send failed without running the handler,
  // and the posted message came last.
  EXPECT_EQ(order, (std::vector<uint32_t>{kMsgUser + 1, kMsgUser + 2, kMsgUser}));
  RemoveWindow(win);
}

TEST_F(LoopTest, CloseMayBeRefused) {
  bool allowClose = false;
  std::vector<uint32_t> seen;
  WindowId win = MakeWindow([&](Message& m) -> intptr_t {
    seen.push_back(m.code);
    if (m.code == kMsgClose && !allowClose) return 0;  // refused: the window stays
    // The default handling of a close removes the window, and the handler then sees kMsgDestroy as
    // its last message.
    return DefaultHandler(m);
  });
  ASSERT_TRUE(Post(win, kMsgClose));
  DispatchReady();
  EXPECT_TRUE(WindowExists(win));
  allowClose = true;
  ASSERT_TRUE(Post(win, kMsgClose));
  ASSERT_TRUE(Post(win, kMsgUser));  // queued behind the close: never delivered
  DispatchReady();
  EXPECT_FALSE(WindowExists(win));
  // The first close was refused, the second accepted and followed by the destroy; kMsgUser, queued
  // behind it, is gone.
  EXPECT_EQ(seen, (std::vector<uint32_t>{kMsgClose, kMsgClose, kMsgDestroy}));
  EXPECT_FALSE(Post(win, kMsgUser));
  EXPECT_FALSE(RemoveWindow(win));
}

TEST_F(LoopTest, WindowParentIsARecordUntilTheChildGoes) {
  WindowId parent = MakeWindow(DefaultHandler);
  WindowId child = MakeWindow(DefaultHandler);
  EXPECT_EQ(WindowParent(child), 0u);
  EXPECT_TRUE(SetWindowParent(child, parent));
  EXPECT_EQ(WindowParent(child), parent);
  ASSERT_TRUE(RemoveWindow(parent));
  EXPECT_TRUE(WindowExists(child));  // a child outlives its parent
  // The parent's id stays on record even though that window no longer exists, so a caller cannot
  // take a non-zero parent as proof of a living one.
  EXPECT_EQ(WindowParent(child), parent);
  ASSERT_TRUE(RemoveWindow(child));
  EXPECT_EQ(WindowParent(child), 0u);
  EXPECT_FALSE(SetWindowParent(child, parent));
}

TEST_F(LoopTest, QuitEndsTheLoopOfTheThreadItIsPostedTo) {
  std::vector<uintptr_t> handled;
  Event ready(true);
  ThreadId worker = 0;
  int exitCode = -1;
  Thread t;
  t.Start([&] {
    SetThreadHandler([&](Message& m) { handled.push_back(m.w); });
    worker = CurrentThreadId();
    // The queue must exist before ready is set, since the main thread posts right after that and a
    // post to a thread without a queue fails.
    EnsureThreadQueue();
    ready.Set();
    exitCode = RunLoop();
  });
  ready.Wait();
  EXPECT_TRUE(ThreadHasQueue(worker));
  ASSERT_TRUE(PostToThread(worker, kMsgApp, 1));
  ASSERT_TRUE(PostToThread(worker, kMsgApp, 2));
  // The message's w becomes the loop's exit code, so 3 is expected from RunLoop. Both earlier
  // posts are handled first.
  Message quit(kMsgQuit, 3);
  ASSERT_TRUE(PostToThread(worker, quit));
  t.Join();
  EXPECT_EQ(exitCode, 3);
  EXPECT_EQ(handled, (std::vector<uintptr_t>{1, 2}));
  EXPECT_FALSE(ThreadHasQueue(worker));

  // On the own thread: what was queued before the quit runs first; what follows stays queued.
  int count = 0;
  WindowId win = MakeWindow([&](Message&) -> intptr_t { return ++count; });
  Post(win, kMsgUser);
  PostQuit(-5);
  Post(win, kMsgUser);
  std::optional<int> code;
  // One message stood before the quit, so one is dispatched and the code -5 is handed out. The
  // post behind the quit is left for the next call, which returns 1 again.
  EXPECT_EQ(DispatchReady(&code), 1);
  EXPECT_EQ(code, -5);
  EXPECT_EQ(DispatchReady(), 1);
  EXPECT_EQ(count, 2);
  RemoveWindow(win);
}

TEST_F(LoopTest, TimersCoalesceAndNeverCatchUp) {
  ManualClock clock;
  ScopedClock scoped(clock);
  std::vector<uintptr_t> ticks;
  WindowId win = MakeWindow([&](Message& m) -> intptr_t {
    if (m.code == kMsgTimer) ticks.push_back(m.w);
    return 0;
  });
  ASSERT_TRUE(StartTimer(win, 19840323, 5));
  ASSERT_TRUE(StartTimer(win, 2, 100));

  struct Step {
    uint64_t advance;
    std::vector<uintptr_t> expected;
  };
  // With start at 0, the 5 ms timer ticks at 5. At 506 both are overdue, one since 10 and the
  // other since 100, and each ticks once. The next are then due at 511 and 606, which the last two
  // rows reach; at 606 the short timer, due since 516, goes first.
  const Step steps[] = {
      {4, {}},
      {1, {19840323}},
      {1, {}},
      {500, {19840323, 2}},  // a long block: one tick each, the longer-waiting first
      {4, {}},               // the next ticks count from the late one, nothing is made up
      {1, {19840323}},
      {95, {19840323, 2}},
  };
  for (const Step& s : steps) {
    clock.Advance(s.advance);
    ticks.clear();
    DispatchReady();
    EXPECT_EQ(ticks, s.expected) << "after +" << s.advance;
  }

  // Posted messages go first; the due tick waits for an empty queue.
  std::vector<uint32_t> codes;
  WindowId other = MakeWindow([&](Message& m) -> intptr_t {
    codes.push_back(m.code);
    // Posting from inside the handler shows that one DispatchReady stops at what was queued when
    // it began: the new message waits for the second call, and the due tick waits behind it.
    if (m.code == kMsgUser) Post(m.window, kMsgUser + 1);
    return 0;
  });
  ASSERT_TRUE(StartTimer(other, 9, 10));
  clock.Advance(10);
  Post(other, kMsgUser);
  DispatchReady();
  EXPECT_EQ(codes, (std::vector<uint32_t>{kMsgUser}));
  DispatchReady();
  EXPECT_EQ(codes, (std::vector<uint32_t>{kMsgUser, kMsgUser + 1, kMsgTimer}));

  // Restarting replaces the period and counts from now; a stopped timer stays silent.
  ASSERT_TRUE(StartTimer(win, 2, 300));
  EXPECT_TRUE(StopTimer(win, 19840323));
  EXPECT_FALSE(StopTimer(win, 19840323));
  clock.Advance(299);
  ticks.clear();
  DispatchReady();
  EXPECT_TRUE(ticks.empty());
  clock.Advance(1);
  DispatchReady();
  EXPECT_EQ(ticks, (std::vector<uintptr_t>{2}));

  // Timers belong to their window and thread.
  bool fromOther = true;
  Thread t;
  // Starting a timer from a thread that does not own the window is refused.
  t.Start([&] { fromOther = StartTimer(win, 3, 10); });
  t.Join();
  EXPECT_FALSE(fromOther);
  RemoveWindow(win);
  EXPECT_FALSE(StartTimer(win, 2, 10));
  clock.Advance(1000);
  codes.clear();
  ticks.clear();
  DispatchReady();
  EXPECT_TRUE(ticks.empty());  // the removed window's timers went with it
  // 1000 ms cover a hundred periods of the 10 ms timer, yet a single tick arrives.
  EXPECT_EQ(codes, (std::vector<uint32_t>{kMsgTimer}));
  RemoveWindow(other);
}

TEST_F(LoopTest, RunLoopWakesForPostsAndRealTimeTimers) {
  int ticks = 0;
  WindowId win = MakeWindow([&](Message& m) -> intptr_t {
    if (m.code == kMsgTimer && ++ticks == 3) PostQuit(0);
    return 0;
  });
  ASSERT_TRUE(StartTimer(win, 1, 2));
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(ticks, 3);
  // Otherwise its ticks would be counted by the waits below, which expect just the one post.
  StopTimer(win, 1);

  Thread t;
  t.Start([win] {
    // The pause makes it likely that the main thread is already waiting, so that the post has to
    // wake it.
    SleepMs(5);
    Message m = WithCounted(kMsgUser, 9);
    Post(win, m);
  });
  int got = 0;
  // Returns the number of messages dispatched, 0 if the wait ran out. The loop gives the post
  // about 10 seconds before the check fails.
  for (int i = 0; i < 200 && got == 0; ++i) got = WaitAndDispatch(50);
  EXPECT_EQ(got, 1);
  t.Join();
  EXPECT_EQ(WaitAndDispatch(1), 0);
  RemoveWindow(win);
}

}  // namespace
}  // namespace plat
