// Threads and their synchronisation: a re-entrant mutex, events with manual or automatic
// reset, a wait on either of two events, a counting semaphore, and threads that are always
// joined (a thread is never killed: its body must return).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

// Waits take milliseconds; this one means no limit.
inline constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

// A mutex the owning thread may lock again; each lock needs its unlock. Works with
// std::lock_guard and std::unique_lock.
using RecursiveMutex = std::recursive_mutex;

class Event {
 public:
  // manualReset: a set event stays set until Reset and releases every waiter; otherwise it
  // releases one waiter and resets itself.
  explicit Event(bool manualReset, bool initiallySet = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // True when the event was set within the time (an automatic event is then reset again).
  bool Wait(uint32_t timeoutMs = kWaitForever);
  bool IsSet() const;

 private:
  friend int WaitEither(Event& first, Event& second, uint32_t timeoutMs);
  friend void SleepMs(uint32_t ms);
  friend bool SlicedWait(uint32_t timeoutMs, const std::function<bool(uint32_t ms)>& waitPiece);
  struct Waiter;
  bool TryTakeLocked();
  // The waits themselves, without the blocked-wait hook.
  bool WaitPlain(uint32_t timeoutMs);
  static int WaitPair(Event& first, Event& second, uint32_t timeoutMs);

  const bool manual_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool set_;
  std::vector<Waiter*> waiters_;
};

// Waits until one of the two events is set: 0 for `first`, 1 for `second` (the first wins when
// both are set), -1 when the time ran out. Only the event returned is consumed.
int WaitEither(Event& first, Event& second, uint32_t timeoutMs = kWaitForever);

class Semaphore {
 public:
  Semaphore(int initial, int maximum);
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;
  // Adds `count`; false (and nothing added) when the count would pass the maximum.
  bool Release(int count = 1);
  // Takes one; false when none came within the time.
  bool Wait(uint32_t timeoutMs = kWaitForever);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int count_;
  const int maximum_;
};

// Our own thread ids: small numbers, never 0, given to a thread when it first asks or when a
// Thread starts it. Message queues are addressed by them.
using ThreadId = uint32_t;
ThreadId CurrentThreadId();

// A thread that is joined, at the latest by the destructor.
class Thread {
 public:
  Thread() = default;
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the body on a new thread; false when one is still running or it cannot start.
  bool Start(std::function<void()> body);
  // Waits for the body to return. True at once when nothing runs.
  bool Join(uint32_t timeoutMs = kWaitForever);
  bool Running() const;
  // The started thread's id (known as soon as Start returns); 0 before the first Start.
  ThreadId Id() const { return id_; }

 private:
  struct State;
  std::thread thread_;
  std::shared_ptr<State> state_;
  ThreadId id_ = 0;
};

// Sleeps the calling thread (real time).
void SleepMs(uint32_t ms);

// A blocked-wait hook keeps a thread responsive while it waits: with one installed, the
// thread's Event::Wait, WaitEither, SleepMs and Thread::Join wait in slices of at most sliceMs
// on their object and on `wake`, and between slices call `between` on the waiting thread (its
// argument says whether `wake` was set). The wait's result and its time limit are unchanged;
// `between` never runs inside itself.
struct BlockedWaitHook {
  Event* wake = nullptr;  // optional; an automatic event is best (each Set wakes one slice)
  std::function<void(bool woken)> between;
  uint32_t sliceMs = 50;
};
// Installs the calling thread's hook (an empty `between` removes it).
void SetBlockedWaitHook(BlockedWaitHook hook);
void ClearBlockedWaitHook();
// Whether the calling thread is inside a wait that runs its hook (between slices included).
bool InBlockedWait();

// A wait on something that is not an Event (a socket, a pipe), done by the caller in pieces:
// waitPiece(ms) waits at most ms and returns true once the object is ready. With the calling
// thread's hook the pieces are at most its slice and the hook runs between them; without one
// the whole time is one piece. True when the object became ready within timeoutMs.
bool SlicedWait(uint32_t timeoutMs, const std::function<bool(uint32_t ms)>& waitPiece);

}  // namespace plat
