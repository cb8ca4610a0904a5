#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

namespace plat {
namespace {

TEST(SyncEvent, ManualStaysSetAutoReleasesOneWaiter) {
  Event manual(true);
  EXPECT_FALSE(manual.Wait(0));
  EXPECT_FALSE(manual.Wait(10));  // times out
  manual.Set();
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(kWaitForever));
  manual.Reset();
  EXPECT_FALSE(manual.IsSet());

  Event automatic(false, true);
  EXPECT_TRUE(automatic.Wait(0));
  EXPECT_FALSE(automatic.Wait(0));  // consumed by the first wait

  // One Set releases exactly one of several waiters.
  Event gate(false);
  std::atomic<int> released{0};
  Thread a, b;
  auto waiter = [&] { released += gate.Wait(2000) ? 1 : 0; };
  a.Start(waiter);
  b.Start(waiter);
  gate.Set();
  for (int i = 0; i < 400 && released.load() == 0; ++i) SleepMs(5);
  EXPECT_EQ(released.load(), 1);
  gate.Set();
  a.Join();
  b.Join();
  EXPECT_EQ(released.load(), 2);
}

TEST(SyncEvent, WaitEitherReportsWhichAndConsumesOnlyThatOne) {
  struct Case {
    const char* name;
    bool firstSet, secondSet, firstManual;
    int expected;
    bool firstStillSet, secondStillSet;
  };
  const Case cases[] = {
      {"neither: time-out", false, false, false, -1, false, false},
      {"first", true, false, false, 0, false, false},
      {"second", false, true, false, 1, false, false},
      {"both: the first wins, the second stays set", true, true, false, 0, false, true},
      {"manual first stays set", true, false, true, 0, true, false},
  };
  for (const Case& c : cases) {
    Event first(c.firstManual, c.firstSet);
    Event second(false, c.secondSet);
    EXPECT_EQ(WaitEither(first, second, 10), c.expected) << c.name;
    EXPECT_EQ(first.IsSet(), c.firstStillSet) << c.name;
    EXPECT_EQ(second.IsSet(), c.secondStillSet) << c.name;
  }

  // A Set from another thread wakes a waiter blocked on both.
  Event quit(true), writable(false);
  Thread t;
  t.Start([&] {
    SleepMs(10);
    writable.Set();
  });
  EXPECT_EQ(WaitEither(quit, writable, 5000), 1);
  t.Join();
  Thread q;
  q.Start([&] { quit.Set(); });
  EXPECT_EQ(WaitEither(quit, writable), 0);
  q.Join();
}

TEST(SyncSemaphore, CountsUpToItsMaximum) {
  Semaphore s(1, 2);
  EXPECT_TRUE(s.Wait(0));
  EXPECT_FALSE(s.Wait(10));
  EXPECT_TRUE(s.Release(2));
  EXPECT_FALSE(s.Release(1));  // would pass the maximum: nothing added
  EXPECT_FALSE(s.Release(0));
  EXPECT_TRUE(s.Wait(0));
  EXPECT_TRUE(s.Wait(0));
  EXPECT_FALSE(s.Wait(0));

  Thread t;
  t.Start([&] {
    SleepMs(10);
    s.Release();
  });
  EXPECT_TRUE(s.Wait(5000));
  t.Join();
}

TEST(SyncThread, JoinedWithIdsKnownAtStart) {
  Thread t;
  EXPECT_EQ(t.Id(), 0u);
  EXPECT_TRUE(t.Join());  // nothing started
  Event go(true);
  ThreadId inside = 0;
  ASSERT_TRUE(t.Start([&] {
    inside = CurrentThreadId();
    go.Wait();
  }));
  EXPECT_NE(t.Id(), 0u);
  EXPECT_NE(t.Id(), CurrentThreadId());
  EXPECT_TRUE(t.Running());
  EXPECT_FALSE(t.Start([] {}));  // still running
  EXPECT_FALSE(t.Join(10));      // bounded wait: not finished yet
  go.Set();
  EXPECT_TRUE(t.Join());
  EXPECT_EQ(inside, t.Id());
  EXPECT_FALSE(t.Running());

  // Restartable, with a new id each time; the destructor joins.
  std::set<ThreadId> ids{t.Id()};
  std::atomic<int> ran{0};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(t.Start([&] { ++ran; }));
    ids.insert(t.Id());
    t.Join();
  }
  EXPECT_EQ(ids.size(), 4u);
  {
    Thread scoped;
    scoped.Start([&] {
      SleepMs(5);
      ++ran;
    });
  }
  EXPECT_EQ(ran.load(), 4);
}

TEST(SyncMutex, ReentersOnTheOwningThread) {
  RecursiveMutex m;
  std::lock_guard<RecursiveMutex> outer(m);
  std::lock_guard<RecursiveMutex> inner(m);  // the tick lock is taken again inside a tick
  bool otherGotIt = true;
  Thread t;
  t.Start([&] { otherGotIt = m.try_lock(); });
  t.Join();
  EXPECT_FALSE(otherGotIt);
}

}  // namespace
}  // namespace plat
