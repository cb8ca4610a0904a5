// The message loop: one queue per thread, windows named by 32-bit ids with a handler each,
// posting to a window or a thread from any thread, synchronous sends on the window's own
// thread, per-window timers and quit.
//
// A message is {code, w, l} plus an optional owned payload. Whoever holds the message last frees
// the payload: the handler may take it; otherwise the loop frees it after the handler returns,
// and a queue frees what is still pending when its thread ends or its window is gone. A post
// that fails leaves the message, payload included, with the sender.
//
// Timers behave like desktop timers: a due timer produces a tick only when its thread has no
// posted message waiting, there is never more than one tick per timer pending, and a thread
// that was blocked for several periods gets one tick, not one per period missed. Timer times
// come from the installed clock (clock.h), so tests drive them with a ManualClock.
//
// A thread's loop also watches descriptors: it waits on one epoll set that holds its queue's
// wake-up descriptor and every descriptor registered on that thread (DescriptorWatch), with the
// next timer's deadline as the wait's time-out. A ready descriptor's handler runs on the
// thread from its loop, between posted messages like any dispatched message; descriptors are
// looked at once per batch of posted messages, so neither starves the other. No thread is
// started for this.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sync.h"

namespace plat {

// Codes the loop itself gives meaning to. Other codes travel as they are.
enum : uint32_t {
  kMsgNull = 0x0000,
  kMsgDestroy = 0x0002,  // sent to a window's handler while it is being removed
  kMsgClose = 0x0010,    // a request to close; DefaultHandler removes the window
  kMsgQuit = 0x0012,     // dequeued: the loop of that thread ends with exit code w
  kMsgTimer = 0x0113,    // w = timer id
  kMsgUser = 0x0400,     // first code for a program's own window messages
  kMsgApp = 0x8000,      // first code for a program's own application messages
};

// Base of owned payloads.
struct Payload {
  virtual ~Payload() = default;
};

// A payload holding one value of any type.
template <typename T>
struct ValuePayload : Payload {
  template <typename... Args>
  explicit ValuePayload(Args&&... args) : value(std::forward<Args>(args)...) {}
  T value;
};

// A block of bytes (texts, records).
using BytesPayload = ValuePayload<std::vector<uint8_t>>;

template <typename T, typename... Args>
std::unique_ptr<Payload> MakePayload(Args&&... args) {
  return std::make_unique<ValuePayload<T>>(std::forward<Args>(args)...);
}

using WindowId = uint32_t;

struct Message {
  Message() = default;
  Message(uint32_t c, uintptr_t wp = 0, intptr_t lp = 0, std::unique_ptr<Payload> p = nullptr)
      : code(c), w(wp), l(lp), payload(std::move(p)) {}
  Message(Message&&) = default;
  Message& operator=(Message&&) = default;

  uint32_t code = kMsgNull;
  uintptr_t w = 0;
  intptr_t l = 0;
  std::unique_ptr<Payload> payload;
  WindowId window = 0;  // the target; 0 for a thread message (set by the loop)

  // The payload's value when it is a ValuePayload<T>, else null.
  template <typename T>
  T* PayloadValue() const {
    auto* p = dynamic_cast<ValuePayload<T>*>(payload.get());
    return p ? &p->value : nullptr;
  }
  // Takes the payload's value out (the message no longer holds it); nullopt when the payload
  // is not a ValuePayload<T>.
  template <typename T>
  std::optional<T> TakePayloadValue() {
    auto* p = dynamic_cast<ValuePayload<T>*>(payload.get());
    if (!p) return std::nullopt;
    std::optional<T> out(std::move(p->value));
    payload.reset();
    return out;
  }
};

// A window's handler; its result is what Send returns.
using WindowHandler = std::function<intptr_t(Message&)>;
// The handler of a thread's own messages (posted with PostToThread).
using ThreadHandler = std::function<void(Message&)>;

// Gives the calling thread its queue (every function below that needs one does it too); from
// then on PostToThread to this thread succeeds.
void EnsureThreadQueue();
// Whether the thread has a queue now.
bool ThreadHasQueue(ThreadId thread);

// Makes a window owned by the calling thread; its messages are handled on this thread.
WindowId MakeWindow(WindowHandler handler);
// Removes a window of the calling thread: its handler gets kMsgDestroy, its timers stop, and
// messages still queued for it are freed. False for an unknown window or another thread's.
bool RemoveWindow(WindowId window);
bool WindowExists(WindowId window);
// The thread that owns the window, 0 when there is none.
ThreadId WindowThread(WindowId window);
// A window's parent: the window that hears about its child's work (0: none). Only a record; the
// parent's removal does not remove its children. SetWindowParent fails for an unknown window.
bool SetWindowParent(WindowId window, WindowId parent);
WindowId WindowParent(WindowId window);

// What a handler returns for messages it does not handle itself: kMsgClose removes the window,
// everything else gives 0.
intptr_t DefaultHandler(Message& msg);

// Queues the message for the window. On success the message's payload has moved into the
// queue; on failure (no such window) the message is untouched.
bool Post(WindowId window, Message& msg);
bool Post(WindowId window, uint32_t code, uintptr_t w = 0, intptr_t l = 0);
// Queues a thread message; fails while the thread has no queue.
bool PostToThread(ThreadId thread, Message& msg);
bool PostToThread(ThreadId thread, uint32_t code, uintptr_t w = 0, intptr_t l = 0);
// Runs the window's handler now and returns its result. Only on the window's own thread: for
// another thread's window, or no window, the result is nullopt and nothing runs. The message
// stays with the caller, whatever the handler left in it.
std::optional<intptr_t> Send(WindowId window, Message& msg);
std::optional<intptr_t> Send(WindowId window, uint32_t code, uintptr_t w = 0, intptr_t l = 0);

// Sets the calling thread's handler for thread messages; without one they are dropped.
void SetThreadHandler(ThreadHandler handler);

// Starts or restarts a timer of a window of the calling thread: kMsgTimer with w = timerId
// every periodMs (at least 1). Restarting with the same id replaces the old period and starts
// counting again. False for a window that is not the calling thread's.
bool StartTimer(WindowId window, uint32_t timerId, uint32_t periodMs);
bool StopTimer(WindowId window, uint32_t timerId);

// Queues kMsgQuit with the exit code on the calling thread's queue (after what is queued).
void PostQuit(int exitCode);

// Runs the calling thread's loop until a kMsgQuit is dequeued; returns its exit code.
int RunLoop();

// Dispatches what is ready now (the messages queued when the call began, the watched
// descriptors that are ready and the timers due) without waiting. Returns the number of messages handled; sets *quitCode and stops when a
// kMsgQuit is dequeued.
int DispatchReady(std::optional<int>* quitCode = nullptr);

// Waits up to timeoutMs (real time) for a message, a ready descriptor or a due timer, then
// dispatches like DispatchReady.
int WaitAndDispatch(uint32_t timeoutMs, std::optional<int>* quitCode = nullptr);

// What a DescriptorWatch waits for, and what its handler is told.
enum : uint32_t {
  kWatchIn = 0x01,        // bytes to read, a connection to accept, or the peer's end
  kWatchOut = 0x02,       // room to write
  kWatchFailures = 0x04,  // interest only: stay watched for errors and hang-ups alone
  kWatchEdge = 0x20,      // interest only: tell each change once (edge-triggered), not while
                          // the state lasts; Recheck tells the present state again
  kWatchError = 0x08,     // told: the descriptor has an error pending
  kWatchHangUp = 0x10,    // told: the connection is shut down both ways
  kWatchPeerEnd = 0x40,   // told with kWatchIn: the peer shut its writing side
};

namespace detail {
struct WatchState;
}

// One descriptor watched by the loop of the thread that opened the watch. The handler runs on
// that thread, from its loop, while the descriptor is ready for what the interest names;
// errors and hang-ups are told whenever the interest is not 0 (an interest of 0 takes the
// descriptor out of the wait until the interest changes). The descriptor must stay open while
// it is watched.
class DescriptorWatch {
 public:
  using Handler = std::function<void(uint32_t ready)>;

  DescriptorWatch() = default;
  ~DescriptorWatch() { Close(); }
  DescriptorWatch(const DescriptorWatch&) = delete;
  DescriptorWatch& operator=(const DescriptorWatch&) = delete;

  // Watches `fd` on the calling thread's loop (an open watch is closed first). False when the
  // loop has no epoll set or the descriptor cannot be watched.
  bool Open(int fd, uint32_t interest, Handler handler);
  // Changes what the loop waits for; from any thread. False when the watch is closed or its
  // thread's loop is gone.
  bool SetInterest(uint32_t interest);
  // Makes the loop look at the descriptor's present state again, so that an edge-triggered
  // watch hears of readiness that began while nobody wanted it; from any thread.
  bool Recheck();
  // Ends the watch. No handler call starts after Close returns; called from another thread, it
  // also waits for a call that is running. Safe from inside the handler, and twice.
  void Close();
  bool IsOpen() const;

 private:
  std::shared_ptr<detail::WatchState> state_;
};

}  // namespace plat
