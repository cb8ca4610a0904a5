/*
 * Blocking primitives built on mutexes and condition variables, where a wait takes one of two
 * routes. Without a hook on the calling thread, or with a zero timeout, it blocks once; with one,
 * it loops over short slices against a fixed deadline and runs the hook between them. Waiting on
 * two events registers a stack-allocated waiter with both, which Set marks and wakes. Thread
 * signals an event when its body returns, so a timed join is an ordinary event wait and runs the
 * hook as well.
 */
#include "platform/sync.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

namespace plat {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Waits compute this once and then wait until that point, so spurious wake-ups and time spent in
// the hook do not extend the limit. Callers handle kWaitForever themselves before relying on the
// result.
SteadyClock::time_point DeadlineAfter(uint32_t timeoutMs) {
  return SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
}

std::atomic<ThreadId> g_nextThreadId{1};
// Zero means no id has been given yet, which is why the counter starts at 1.
thread_local ThreadId t_threadId = 0;

thread_local std::unique_ptr<BlockedWaitHook> t_hook;
thread_local bool t_inHook = false;
// A depth rather than a flag, because a waitPiece callback may itself wait on an event with the
// hook active; leaving that inner wait must not end the outer one.
thread_local int t_blockedDepth = 0;

// The hook of the calling thread when a wait should run it now.
BlockedWaitHook* ActiveHook() { return (t_hook && !t_inHook) ? t_hook.get() : nullptr; }

void RunBetween(BlockedWaitHook& hook, bool woken) {
  // While this is set ActiveHook returns null, so a wait made from inside `between` blocks plainly
  // and does not recurse into the hook.
  t_inHook = true;
  hook.between(woken);
  t_inHook = false;
}

// Milliseconds left before the deadline (kWaitForever for none), at most `slice`.
uint32_t NextSlice(bool forever, SteadyClock::time_point deadline, uint32_t slice) {
  if (forever) return slice;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  // The cast truncates, so less than a whole millisecond counts as expired. With 120 ms to wait, a
  // slice of 50 and an instant hook, the slices are about 50, 50 and 20, then 0 ends the loop.
  if (left.count() <= 0) return 0;
  return static_cast<uint32_t>(std::min<int64_t>(left.count(), slice));
}

struct BlockedScope {
  BlockedScope() { ++t_blockedDepth; }
  ~BlockedScope() { --t_blockedDepth; }
};

}  // namespace

void SetBlockedWaitHook(BlockedWaitHook hook) {
  t_hook.reset();
  if (hook.between) {
    // The wait loops read a slice of 0 as an expired deadline, so a zero here would make even an
    // endless wait return at once.
    if (hook.sliceMs == 0) hook.sliceMs = 1;
    t_hook = std::make_unique<BlockedWaitHook>(std::move(hook));
  }
}

void ClearBlockedWaitHook() { SetBlockedWaitHook({}); }

bool InBlockedWait() { return t_blockedDepth > 0; }

// A wait on two events registers one of these with both; a Set wakes it.
struct Event::Waiter {
  std::mutex mutex;
  std::condition_variable cv;
  bool woken = false;
};

Event::Event(bool manualReset, bool initiallySet) : manual_(manualReset), set_(initiallySet) {}

Event::~Event() = default;

// Sets are not counted: two in a row on an automatic event release one waiter. Every registered
// pair waiter is woken, but the event is taken under mutex_, so for an automatic event one wins
// and the others go back to sleep until their own deadline.
void Event::Set() {
  std::vector<Waiter*> waiters;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    waiters = waiters_;
    // Waking the waiters under our lock keeps them registered (and alive) meanwhile. Each is
    // notified after its own lock is released, so that it does not wake only to wait for it.
    for (Waiter* w : waiters) {
      {
        std::lock_guard<std::mutex> wl(w->mutex);
        w->woken = true;
      }
      w->cv.notify_all();
    }
  }
  if (manual_) {
    cv_.notify_all();
  } else {
    cv_.notify_one();
  }
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = false;
}

// The caller must hold mutex_, which makes the test and the automatic reset one step.
bool Event::TryTakeLocked() {
  if (!set_) return false;
  if (!manual_) set_ = false;
  return true;
}

bool Event::Wait(uint32_t timeoutMs) {
  BlockedWaitHook* hook = ActiveHook();
  if (hook == nullptr || timeoutMs == 0) return WaitPlain(timeoutMs);
  BlockedScope scope;
  const bool forever = timeoutMs == kWaitForever;
  const auto deadline = DeadlineAfter(forever ? 0 : timeoutMs);
  for (;;) {
    uint32_t slice = NextSlice(forever, deadline, hook->sliceMs);
    // Out of time: one last poll, so an event set during the final hook call still counts.
    if (slice == 0) return WaitPlain(0);
    bool woken = false;
    // When this event is itself the wake event, a plain wait is used and a Set counts as the
    // result, not as a wake-up for the hook.
    if (hook->wake != nullptr && hook->wake != this) {
      int r = WaitPair(*this, *hook->wake, slice);
      if (r == 0) return true;
      woken = r == 1;
    } else if (WaitPlain(slice)) {
      return true;
    }
    RunBetween(*hook, woken);
  }
}

bool Event::WaitPlain(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (timeoutMs == kWaitForever) {
    cv_.wait(lock, [this] { return set_; });
  } else if (!cv_.wait_until(lock, DeadlineAfter(timeoutMs), [this] { return set_; })) {
    return false;
  }
  TryTakeLocked();
  return true;
}

bool Event::IsSet() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return set_;
}

int WaitEither(Event& first, Event& second, uint32_t timeoutMs) {
  BlockedWaitHook* hook = ActiveHook();
  if (hook == nullptr || timeoutMs == 0) return Event::WaitPair(first, second, timeoutMs);
  BlockedScope scope;
  const bool forever = timeoutMs == kWaitForever;
  const auto deadline = DeadlineAfter(forever ? 0 : timeoutMs);
  for (;;) {
    uint32_t slice = NextSlice(forever, deadline, hook->sliceMs);
    if (slice == 0) return Event::WaitPair(first, second, 0);
    int r = Event::WaitPair(first, second, slice);
    if (r >= 0) return r;
    // The slice was spent on the two events, so wake is only polled here, which also resets it if
    // automatic.
    bool woken = hook->wake != nullptr && hook->wake->WaitPlain(0);
    RunBetween(*hook, woken);
  }
}

int Event::WaitPair(Event& first, Event& second, uint32_t timeoutMs) {
  Event::Waiter waiter;
  Event* events[2] = {&first, &second};
  for (Event* e : events) {
    std::lock_guard<std::mutex> lock(e->mutex_);
    e->waiters_.push_back(&waiter);
  }
  const auto deadline = DeadlineAfter(timeoutMs == kWaitForever ? 0 : timeoutMs);
  int result = -1;
  for (;;) {
    {
      std::lock_guard<std::mutex> wl(waiter.mutex);
      waiter.woken = false;
    }
    // Any Set from here on marks the waiter, so checking and then sleeping loses no wake-up.
    for (int i = 0; i < 2 && result < 0; ++i) {
      std::lock_guard<std::mutex> lock(events[i]->mutex_);
      if (events[i]->TryTakeLocked()) result = i;
    }
    if (result >= 0) break;
    // No event mutex is held here. Set locks the event first and the waiter second, so taking an
    // event mutex while holding this one could deadlock.
    std::unique_lock<std::mutex> wl(waiter.mutex);
    if (timeoutMs == kWaitForever) {
      waiter.cv.wait(wl, [&] { return waiter.woken; });
    } else if (!waiter.cv.wait_until(wl, deadline, [&] { return waiter.woken; })) {
      break;
    }
  }
  if (result < 0) {
    // One last look: a Set that raced with the time-out still counts.
    for (int i = 0; i < 2 && result < 0; ++i) {
      std::lock_guard<std::mutex> lock(events[i]->mutex_);
      if (events[i]->TryTakeLocked()) result = i;
    }
  }
  // The waiter lives on this stack frame, so it must leave both lists before returning. Set marks
  // waiters under the same event mutex, so none can still be using it after the erase.
  for (Event* e : events) {
    std::lock_guard<std::mutex> lock(e->mutex_);
    auto& list = e->waiters_;
    list.erase(std::remove(list.begin(), list.end(), &waiter), list.end());
  }
  return result;
}

Semaphore::Semaphore(int initial, int maximum)
    : count_(std::clamp(initial, 0, std::max(maximum, 0))), maximum_(std::max(maximum, 0)) {}

bool Semaphore::Release(int count) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Comparing with the room left avoids overflowing the sum. With a maximum of 10 and a count of
    // 8, Release(3) is refused whole because 3 > 2.
    if (count <= 0 || count > maximum_ - count_) return false;
    count_ += count;
  }
  cv_.notify_all();
  return true;
}

bool Semaphore::Wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto ready = [this] { return count_ > 0; };
  if (timeoutMs == kWaitForever) {
    cv_.wait(lock, ready);
  } else if (!cv_.wait_until(lock, DeadlineAfter(timeoutMs), ready)) {
    return false;
  }
  --count_;
  return true;
}

ThreadId CurrentThreadId() {
  if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
  return t_threadId;
}

struct Thread::State {
  // Manual reset, so the end of the body stays visible to Running and to repeated Join calls.
  Event done{true};
};

Thread::~Thread() {
  if (thread_.joinable()) thread_.join();
}

bool Thread::Start(std::function<void()> body) {
  if (thread_.joinable()) {
    if (Running()) return false;
    // The old body has returned, so this waits only for its thread to finish exiting; a joinable
    // std::thread must not be assigned over.
    thread_.join();
  }
  auto state = std::make_shared<State>();
  ThreadId id = g_nextThreadId.fetch_add(1);
  try {
    thread_ = std::thread([state, id, body = std::move(body)] {
      t_threadId = id;
      body();
      state->done.Set();
    });
  } catch (const std::system_error&) {
    // state_ and id_ are assigned only after a successful start, so they keep their earlier values
    // here.
    return false;
  }
  state_ = std::move(state);
  id_ = id;
  return true;
}

bool Thread::Join(uint32_t timeoutMs) {
  if (!thread_.joinable()) return true;
  // The time limit and the hook apply to this wait; the join after it has only the thread's exit
  // left to wait for.
  if (!state_->done.Wait(timeoutMs)) return false;
  thread_.join();
  return true;
}

bool Thread::Running() const {
  return thread_.joinable() && state_ && !state_->done.IsSet();
}

bool SlicedWait(uint32_t timeoutMs, const std::function<bool(uint32_t ms)>& waitPiece) {
  BlockedWaitHook* hook = ActiveHook();
  if (hook == nullptr || timeoutMs == 0) return waitPiece(timeoutMs);
  BlockedScope scope;
  const bool forever = timeoutMs == kWaitForever;
  const auto deadline = DeadlineAfter(forever ? 0 : timeoutMs);
  for (;;) {
    uint32_t slice = NextSlice(forever, deadline, hook->sliceMs);
    if (slice == 0) return waitPiece(0);
    if (waitPiece(slice)) return true;
    bool woken = hook->wake != nullptr && hook->wake->WaitPlain(0);
    RunBetween(*hook, woken);
  }
}

void SleepMs(uint32_t ms) {
  BlockedWaitHook* hook = ActiveHook();
  if (hook == nullptr || ms == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  BlockedScope scope;
  const bool forever = ms == kWaitForever;
  const auto deadline = DeadlineAfter(forever ? 0 : ms);
  for (;;) {
    uint32_t slice = NextSlice(forever, deadline, hook->sliceMs);
    if (slice == 0) return;
    bool woken = false;
    if (hook->wake != nullptr) {
      // A Set ends this slice early but not the sleep, since the loop goes on until the deadline.
      woken = hook->wake->WaitPlain(slice);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(slice));
    }
    RunBetween(*hook, woken);
  }
}

}  // namespace plat
