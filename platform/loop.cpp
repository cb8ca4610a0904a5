#include "platform/loop.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/clock.h"

namespace plat {
namespace {

struct TimerRec {
  WindowId window;
  uint32_t id;
  uint32_t period;
  uint64_t due;
};

struct Queue {
  explicit Queue(ThreadId t) : owner(t) {}
  const ThreadId owner;
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<Message> posted;
  // Touched by the owning thread only.
  std::vector<TimerRec> timers;
  std::shared_ptr<ThreadHandler> threadHandler;
};

struct WindowRec {
  ThreadId owner;
  std::shared_ptr<WindowHandler> handler;
  bool removing = false;
  WindowId parent = 0;
};

// Every queue and window of the process. Lock order: the registry, then a queue.
struct Registry {
  std::mutex mutex;
  std::unordered_map<ThreadId, std::shared_ptr<Queue>> queues;
  std::unordered_map<WindowId, WindowRec> windows;
  WindowId nextWindow = 1;
};

Registry& Reg() {
  // Never destroyed: threads may still end (and unregister) while the process exits.
  static Registry* registry = new Registry;
  return *registry;
}

// The calling thread's queue; made on first use, removed with its windows when the thread ends.
struct QueueHolder {
  std::shared_ptr<Queue> queue;
  ~QueueHolder() {
    if (!queue) return;
    std::deque<Message> pending;
    std::vector<std::shared_ptr<WindowHandler>> handlers;
    {
      Registry& reg = Reg();
      std::lock_guard<std::mutex> lock(reg.mutex);
      reg.queues.erase(queue->owner);
      for (auto it = reg.windows.begin(); it != reg.windows.end();) {
        if (it->second.owner == queue->owner) {
          handlers.push_back(std::move(it->second.handler));
          it = reg.windows.erase(it);
        } else {
          ++it;
        }
      }
      std::lock_guard<std::mutex> ql(queue->mutex);
      pending.swap(queue->posted);
    }
    // The payloads still queued and the handlers are freed here, outside the locks.
  }
};

thread_local QueueHolder t_holder;

Queue& OwnQueue() {
  if (!t_holder.queue) {
    ThreadId id = CurrentThreadId();
    auto q = std::make_shared<Queue>(id);
    Registry& reg = Reg();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.queues[id] = q;
    t_holder.queue = std::move(q);
  }
  return *t_holder.queue;
}

// The handler of a window of the calling thread, or null.
std::shared_ptr<WindowHandler> OwnHandler(WindowId window) {
  Registry& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  auto it = reg.windows.find(window);
  if (it == reg.windows.end() || it->second.owner != CurrentThreadId()) return nullptr;
  return it->second.handler;
}

bool PushTo(Queue& q, Message& msg) {
  {
    std::lock_guard<std::mutex> ql(q.mutex);
    q.posted.push_back(std::move(msg));
  }
  q.cv.notify_one();
  return true;
}

void Deliver(Queue& q, Message& msg) {
  if (msg.window == 0) {
    std::shared_ptr<ThreadHandler> h = q.threadHandler;
    if (h && *h) (*h)(msg);
    return;
  }
  std::shared_ptr<WindowHandler> h = OwnHandler(msg.window);
  if (h && *h) (*h)(msg);
  // A message for a window that is gone is dropped; its payload goes with it.
}

enum class Took { kNothing, kMessage, kQuit };

Took TakePosted(Queue& q, Message& out) {
  std::lock_guard<std::mutex> ql(q.mutex);
  if (q.posted.empty()) return Took::kNothing;
  out = std::move(q.posted.front());
  q.posted.pop_front();
  return out.code == kMsgQuit ? Took::kQuit : Took::kMessage;
}

bool HasPosted(Queue& q) {
  std::lock_guard<std::mutex> ql(q.mutex);
  return !q.posted.empty();
}

// Delivers the tick of the due timer that has waited longest; false when none is due. The next
// tick is one period from now, whatever was missed.
bool FireDueTimer(Queue& q) {
  if (q.timers.empty()) return false;
  uint64_t now = NowMs();
  TimerRec* best = nullptr;
  for (TimerRec& t : q.timers) {
    if (t.due <= now && (!best || t.due < best->due)) best = &t;
  }
  if (!best) return false;
  best->due = now + best->period;
  Message tick(kMsgTimer, best->id);
  tick.window = best->window;
  Deliver(q, tick);
  return true;
}

// Milliseconds until the next timer is due (0 when one is due), or nullopt without timers.
std::optional<uint64_t> TimeToNextTimer(Queue& q) {
  if (q.timers.empty()) return std::nullopt;
  uint64_t now = NowMs();
  uint64_t next = UINT64_MAX;
  for (const TimerRec& t : q.timers) next = std::min(next, t.due);
  return next <= now ? 0 : next - now;
}

// Sleeps until something is posted or `ms` passed (nullopt: no limit).
void WaitForPost(Queue& q, std::optional<uint64_t> ms) {
  std::unique_lock<std::mutex> ql(q.mutex);
  if (!ms) {
    q.cv.wait(ql, [&] { return !q.posted.empty(); });
  } else if (*ms > 0) {
    q.cv.wait_for(ql, std::chrono::milliseconds(*ms), [&] { return !q.posted.empty(); });
  }
}

}  // namespace

void EnsureThreadQueue() {
  OwnQueue();
}

bool ThreadHasQueue(ThreadId thread) {
  Registry& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  return reg.queues.count(thread) != 0;
}

WindowId MakeWindow(WindowHandler handler) {
  OwnQueue();
  Registry& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  WindowId id;
  do {
    id = reg.nextWindow++;
  } while (id == 0 || reg.windows.count(id));
  reg.windows[id] = {CurrentThreadId(), std::make_shared<WindowHandler>(std::move(handler))};
  return id;
}

bool RemoveWindow(WindowId window) {
  Registry& reg = Reg();
  std::shared_ptr<WindowHandler> handler;
  {
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.windows.find(window);
    if (it == reg.windows.end() || it->second.owner != CurrentThreadId()) return false;
    if (it->second.removing) return true;  // asked again from its own kMsgDestroy
    it->second.removing = true;
    handler = it->second.handler;
  }
  // The handler sees kMsgDestroy while the window still exists.
  Message destroy(kMsgDestroy);
  destroy.window = window;
  if (*handler) (*handler)(destroy);

  Queue& q = OwnQueue();
  std::deque<Message> dropped;
  {
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.windows.erase(window);
    std::lock_guard<std::mutex> ql(q.mutex);
    auto keep = std::stable_partition(q.posted.begin(), q.posted.end(),
                                      [&](const Message& m) { return m.window != window; });
    std::move(keep, q.posted.end(), std::back_inserter(dropped));
    q.posted.erase(keep, q.posted.end());
  }
  std::erase_if(q.timers, [&](const TimerRec& t) { return t.window == window; });
  return true;  // `dropped` frees the payloads of the messages it never got
}

bool WindowExists(WindowId window) {
  Registry& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  return reg.windows.count(window) != 0;
}

ThreadId WindowThread(WindowId window) {
  Registry& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  auto it = reg.windows.find(window);
  return it == reg.windows.end() ? 0 : it->second.owner;
}

bool SetWindowParent(WindowId window, WindowId parent) {
  Registry& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  auto it = reg.windows.find(window);
  if (it == reg.windows.end()) return false;
  it->second.parent = parent;
  return true;
}

WindowId WindowParent(WindowId window) {
  Registry& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  auto it = reg.windows.find(window);
  return it == reg.windows.end() ? 0 : it->second.parent;
}

intptr_t DefaultHandler(Message& msg) {
  if (msg.code == kMsgClose && msg.window != 0) RemoveWindow(msg.window);
  return 0;
}

bool Post(WindowId window, Message& msg) {
  Registry& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  auto w = reg.windows.find(window);
  if (w == reg.windows.end()) return false;
  auto q = reg.queues.find(w->second.owner);
  if (q == reg.queues.end()) return false;
  msg.window = window;
  return PushTo(*q->second, msg);
}

bool Post(WindowId window, uint32_t code, uintptr_t w, intptr_t l) {
  Message msg(code, w, l);
  return Post(window, msg);
}

bool PostToThread(ThreadId thread, Message& msg) {
  Registry& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  auto q = reg.queues.find(thread);
  if (q == reg.queues.end()) return false;
  msg.window = 0;
  return PushTo(*q->second, msg);
}

bool PostToThread(ThreadId thread, uint32_t code, uintptr_t w, intptr_t l) {
  Message msg(code, w, l);
  return PostToThread(thread, msg);
}

std::optional<intptr_t> Send(WindowId window, Message& msg) {
  std::shared_ptr<WindowHandler> h = OwnHandler(window);
  if (!h) return std::nullopt;
  msg.window = window;
  return *h ? (*h)(msg) : 0;
}

std::optional<intptr_t> Send(WindowId window, uint32_t code, uintptr_t w, intptr_t l) {
  Message msg(code, w, l);
  return Send(window, msg);
}

void SetThreadHandler(ThreadHandler handler) {
  OwnQueue().threadHandler = std::make_shared<ThreadHandler>(std::move(handler));
}

bool StartTimer(WindowId window, uint32_t timerId, uint32_t periodMs) {
  if (!OwnHandler(window)) return false;
  Queue& q = OwnQueue();
  uint32_t period = std::max<uint32_t>(periodMs, 1);
  uint64_t due = NowMs() + period;
  for (TimerRec& t : q.timers) {
    if (t.window == window && t.id == timerId) {
      t.period = period;
      t.due = due;
      return true;
    }
  }
  q.timers.push_back({window, timerId, period, due});
  return true;
}

bool StopTimer(WindowId window, uint32_t timerId) {
  Queue& q = OwnQueue();
  return std::erase_if(q.timers, [&](const TimerRec& t) {
           return t.window == window && t.id == timerId;
         }) != 0;
}

void PostQuit(int exitCode) {
  Message quit(kMsgQuit, static_cast<uintptr_t>(static_cast<intptr_t>(exitCode)));
  PushTo(OwnQueue(), quit);
}

int RunLoop() {
  Queue& q = OwnQueue();
  for (;;) {
    Message msg;
    Took took = TakePosted(q, msg);
    if (took == Took::kQuit) return static_cast<int>(static_cast<intptr_t>(msg.w));
    if (took == Took::kMessage) {
      Deliver(q, msg);
      continue;
    }
    if (FireDueTimer(q)) continue;
    WaitForPost(q, TimeToNextTimer(q));
  }
}

int DispatchReady(std::optional<int>* quitCode) {
  Queue& q = OwnQueue();
  size_t budget;
  {
    std::lock_guard<std::mutex> ql(q.mutex);
    budget = q.posted.size();
  }
  int handled = 0;
  for (; budget > 0; --budget) {
    Message msg;
    Took took = TakePosted(q, msg);
    if (took == Took::kNothing) break;
    if (took == Took::kQuit) {
      if (quitCode) *quitCode = static_cast<int>(static_cast<intptr_t>(msg.w));
      return handled;
    }
    Deliver(q, msg);
    ++handled;
  }
  // Each due timer ticks at most once per call, and only while no posted message waits.
  size_t timers = q.timers.size();
  for (size_t i = 0; i < timers && !HasPosted(q); ++i) {
    if (!FireDueTimer(q)) break;
    ++handled;
  }
  return handled;
}

int WaitAndDispatch(uint32_t timeoutMs, std::optional<int>* quitCode) {
  Queue& q = OwnQueue();
  if (!HasPosted(q)) {
    std::optional<uint64_t> wait = timeoutMs;
    if (auto next = TimeToNextTimer(q)) wait = std::min<uint64_t>(*wait, *next);
    WaitForPost(q, wait);
  }
  return DispatchReady(quitCode);
}

}  // namespace plat
