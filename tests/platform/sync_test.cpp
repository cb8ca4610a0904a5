/*
 * Checks the blocking primitives: events, a wait on two events, a counting semaphore, a
 * restartable thread and a recursive mutex. The later tests install a hook for the calling thread
 * that cuts its waits into slices and runs a callback between them, then check that results and
 * time limits stay the same. Slice counts are compared with lower bounds below the ideal number,
 * which leaves room for a slow scheduler.
 */
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace plat {
namespace {

TEST(SyncEvent, ManualStaysSetAutoReleasesOneWaiter) {
  // The first constructor argument selects manual reset, the second the initial state, which is
  // unset by default.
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
  // Adds 1 only when the wait succeeds, so a waiter that times out after two seconds shows up as a
  // missing count.
  auto waiter = [&] { released += gate.Wait(2000) ? 1 : 0; };
  a.Start(waiter);
  b.Start(waiter);
  // Neither waiter need be blocked yet: an automatic event stays set until one wait consumes it.
  gate.Set();
  for (int i = 0; i < 400 && released.load() == 0; ++i) SleepMs(5);
  EXPECT_EQ(released.load(), 1);
  // A count of 1 shows that the first Set has been consumed, so this one is left for the other
  // waiter.
  gate.Set();
  a.Join();
  b.Join();
  EXPECT_EQ(released.load(), 2);
}

TEST(SyncEvent, WaitEitherReportsWhichAndConsumesOnlyThatOne) {
  struct Case {
    const char* name;
    bool firstSet, secondSet, firstManual;
    // The index of the event that ended the wait, 0 or 1, or -1 for a time-out.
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
    // The constructor takes the reset mode before the state, the reverse of the field order in
    // Case.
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
  // The wait above consumed writable, so only quit can end this one, which has no time limit.
  EXPECT_EQ(WaitEither(quit, writable), 0);
  q.Join();
}

TEST(SyncSemaphore, CountsUpToItsMaximum) {
  // Starts at 1 with a maximum of 2. The count then goes 1, 0, 2; both refused releases leave it
  // at 2, so exactly two more waits succeed.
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
  // Holds the thread inside its function, so that the checks before go.Set() meet a thread that is
  // certainly alive.
  Event go(true);
  // A plain variable is enough: the thread writes it and the test reads it only after Join.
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
  // Three restarts and the scoped thread below add up to 4.
  std::atomic<int> ran{0};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(t.Start([&] { ++ran; }));
    ids.insert(t.Id());
    t.Join();
  }
  EXPECT_EQ(ids.size(), 4u);
  {
    // Never joined by hand, so the final count is right only if the destructor waits for the
    // function to end.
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
  // Starts as true so that false can only come from try_lock having run and failed on the other
  // thread.
  bool otherGotIt = true;
  Thread t;
  t.Start([&] { otherGotIt = m.try_lock(); });
  t.Join();
  EXPECT_FALSE(otherGotIt);
}

}  // namespace
}  // namespace plat

namespace {

// A hook that counts its calls and the wake-ups it saw.
struct CountingHook {
  // Automatic reset, so one Set is reported to the callback as one wake-up.
  plat::Event wake{false};
  std::atomic<int> slices{0};
  std::atomic<int> woken{0};
  void Install(uint32_t sliceMs = 10) {
    plat::BlockedWaitHook h;
    h.wake = &wake;
    h.sliceMs = sliceMs;
    // The callback keeps this and the hook keeps a pointer to wake, so the object must stay in
    // place while installed.
    h.between = [this](bool w) {
      ++slices;
      if (w) ++woken;
      EXPECT_TRUE(plat::InBlockedWait());
      // A wait inside the hook runs plainly (no nested hook).
      plat::SleepMs(1);
    };
    plat::SetBlockedWaitHook(std::move(h));
  }
  // Runs before the members are destroyed, so no wait can reach a dead event. Some tests clear the
  // hook earlier, so clearing twice has to work.
  ~CountingHook() { plat::ClearBlockedWaitHook(); }
};

}  // namespace

TEST(SyncBlockedWait, WaitsInSlicesAndKeepsResultsAndLimits) {
  CountingHook hook;
  hook.Install(10);
  plat::Event ev(false);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ev.Wait(60));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start).count();
  // Slightly under the 60 ms asked for, to allow for clock rounding.
  EXPECT_GE(ms, 55);
  EXPECT_GE(hook.slices.load(), 3);

  // A set from another thread ends the wait with true; the wake event is seen between slices.
  std::thread setter([&] {
    // Set well before ev, which leaves about 30 ms of slices in which the wake-up can be noticed.
    hook.wake.Set();
    plat::SleepMs(30);
    ev.Set();
  });
  EXPECT_TRUE(ev.Wait(5000));
  setter.join();
  EXPECT_GE(hook.woken.load(), 1);

  plat::Event a(false), b(true, true);
  EXPECT_EQ(plat::WaitEither(a, b, 1000), 1);
  int before = hook.slices.load();
  // Sleeping counts as a blocked wait too: 35 ms in slices of 10 passes through the callback at
  // least twice.
  plat::SleepMs(35);
  EXPECT_GE(hook.slices.load(), before + 2);

  plat::Thread t;
  ASSERT_TRUE(t.Start([] { plat::SleepMs(40); }));
  before = hook.slices.load();
  // Join is sliced in the same way while the thread sleeps for 40 ms.
  EXPECT_TRUE(t.Join());
  EXPECT_GE(hook.slices.load(), before + 1);
  EXPECT_FALSE(plat::InBlockedWait());
}

TEST(SyncBlockedWait, OtherThreadsAndRemovedHooksWaitPlainly) {
  CountingHook hook;
  hook.Install(5);
  std::thread other([] {
    plat::Event ev(false);
    EXPECT_FALSE(ev.Wait(20));  // this thread has no hook
  });
  other.join();
  EXPECT_EQ(hook.slices.load(), 0);
  plat::ClearBlockedWaitHook();
  plat::Event ev(false);
  EXPECT_FALSE(ev.Wait(20));
  EXPECT_EQ(hook.slices.load(), 0);
}

TEST(SyncBlockedWait, SlicedWaitRunsTheHookBetweenPieces) {
  CountingHook hook;
  hook.Install(10);
  int pieces = 0;
  // The function gets the length of each piece and returns true to end the wait. With 45 ms and
  // slices of 10, no piece may exceed 10 ms.
  EXPECT_FALSE(plat::SlicedWait(45, [&](uint32_t ms) {
    ++pieces;
    EXPECT_LE(ms, 10u);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return false;
  }));
  EXPECT_GE(pieces, 4);
  EXPECT_GE(hook.slices.load(), 3);
  int n = 0;
  // Ends on the third call, long before the limit.
  EXPECT_TRUE(plat::SlicedWait(1000, [&](uint32_t) { return ++n == 3; }));
  plat::ClearBlockedWaitHook();
  pieces = 0;
  // With no hook the whole 20 ms is handed over in one piece, and a false result is not followed
  // by another try.
  EXPECT_FALSE(plat::SlicedWait(20, [&](uint32_t ms) {
    ++pieces;
    EXPECT_EQ(ms, 20u);
    return false;
  }));
  EXPECT_EQ(pieces, 1);
}
