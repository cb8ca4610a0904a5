#include "platform/loop.h"
#include "platform/loop_redirect.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/clock.h"

namespace plat {
namespace {
struct Queue;
}

namespace detail {

// A watch's shared state: the loop's map holds it while the watch is open, the DescriptorWatch
// holds it, and the loop holds it while the handler runs. A queue's lock and a watch's lock are
// never held together.
struct WatchState {
  std::mutex mutex;
  std::condition_variable idle;  // the handler returned
  std::shared_ptr<Queue> queue;  // keeps the epoll set open while the watch lives
  ThreadId owner = 0;
  uint64_t id = 0;
  int fd = -1;
  uint32_t interest = 0;
  uint32_t applied = 0;  // the epoll events now in the set
  bool inSet = false;
  bool closed = false;
  bool telling = false;
  DescriptorWatch::Handler handler;  // never reset while the state lives: it may be running
};

}  // namespace detail

namespace {

using detail::WatchState;

struct TimerRec {
  WindowId window;
  uint32_t id;
  uint32_t period;
  uint64_t due;
};

struct Queue {
  explicit Queue(ThreadId t) : owner(t) {
    epollFd = epoll_create1(EPOLL_CLOEXEC);
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = 0;  // watch ids start at 1
    if (epollFd < 0 || wakeFd < 0 || epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &ev) != 0) {
      // Without an epoll set the queue still works: it sleeps on its condition variable, and
      // descriptors cannot be watched.
      if (epollFd >= 0) ::close(epollFd);
      if (wakeFd >= 0) ::close(wakeFd);
      epollFd = wakeFd = -1;
    }
  }
  ~Queue() {
    if (epollFd >= 0) ::close(epollFd);
    if (wakeFd >= 0) ::close(wakeFd);
  }
  const ThreadId owner;
  int epollFd = -1;
  int wakeFd = -1;
  std::mutex mutex;
  std::condition_variable cv;  // the sleep of a queue without an epoll set
  std::deque<Message> posted;
  bool sleeping = false;  // the owner waits: a post from elsewhere must wake it
  // Open watches by id (under mutex).
  std::unordered_map<uint64_t, std::shared_ptr<WatchState>> watches;
  uint64_t nextWatch = 1;
  // Thread-message codes that go straight to a window (under the registry's lock).
  std::vector<std::pair<uint32_t, WindowId>> redirects;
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
    std::unordered_map<uint64_t, std::shared_ptr<WatchState>> watches;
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
      watches.swap(queue->watches);
    }
    // The watches still open end with their loop: nothing more is told. Their owners may close
    // them later from any thread; the epoll set stays open until the last of them is gone.
    for (auto& [id, w] : watches) {
      std::lock_guard<std::mutex> wl(w->mutex);
      w->closed = true;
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
  bool wake;
  {
    std::lock_guard<std::mutex> ql(q.mutex);
    q.posted.push_back(std::move(msg));
    wake = q.sleeping;
    q.sleeping = false;  // one wake-up is enough
  }
  if (wake) {
    if (q.wakeFd >= 0) {
      const uint64_t one = 1;
      (void)!::write(q.wakeFd, &one, sizeof one);  // a full counter still wakes the loop
    } else {
      q.cv.notify_one();
    }
  }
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

// Runs a watch's handler for what epoll reported; false when the watch was closed meanwhile.
bool FireWatch(const std::shared_ptr<WatchState>& w, uint32_t events) {
  uint32_t ready = 0;
  if (events & (EPOLLIN | EPOLLRDHUP)) ready |= kWatchIn;
  if (events & EPOLLRDHUP) ready |= kWatchPeerEnd;
  if (events & EPOLLOUT) ready |= kWatchOut;
  if (events & EPOLLERR) ready |= kWatchError;
  if (events & EPOLLHUP) ready |= kWatchHangUp;
  {
    std::lock_guard<std::mutex> wl(w->mutex);
    if (w->closed || !w->inSet) return false;
    w->telling = true;
  }
  if (w->handler) w->handler(ready);
  {
    std::lock_guard<std::mutex> wl(w->mutex);
    w->telling = false;
  }
  w->idle.notify_all();
  return true;
}

// Waits up to `ms` (nullopt: no limit; 0: not at all) for a post or a watched descriptor, and
// runs the handlers of the descriptors that are ready. A post already waiting means no wait.
// Returns the number of handlers run.
int PollDescriptors(Queue& q, std::optional<uint64_t> ms) {
  int timeout = !ms ? -1 : static_cast<int>(std::min<uint64_t>(*ms, INT_MAX));
  {
    std::unique_lock<std::mutex> ql(q.mutex);
    if (!q.posted.empty()) timeout = 0;
    if (q.epollFd < 0) {
      if (timeout == 0) return 0;
      q.sleeping = true;
      auto posted = [&] { return !q.posted.empty(); };
      if (timeout < 0)
        q.cv.wait(ql, posted);
      else
        q.cv.wait_for(ql, std::chrono::milliseconds(timeout), posted);
      q.sleeping = false;
      return 0;
    }
    if (timeout == 0 && q.watches.empty()) return 0;  // nothing that a look could find
    q.sleeping = timeout != 0;
  }
  epoll_event events[64];
  int n = epoll_wait(q.epollFd, events, 64, timeout);
  if (timeout != 0) {
    std::lock_guard<std::mutex> ql(q.mutex);
    q.sleeping = false;
  }
  int handled = 0;
  for (int i = 0; i < n; ++i) {
    const uint64_t id = events[i].data.u64;
    if (id == 0) {
      uint64_t count;
      (void)!::read(q.wakeFd, &count, sizeof count);
      continue;
    }
    // A handler may have closed this watch (or any other) since epoll_wait returned: each one
    // is looked up again, and a closed one hears nothing more.
    std::shared_ptr<WatchState> w;
    {
      std::lock_guard<std::mutex> ql(q.mutex);
      auto it = q.watches.find(id);
      if (it != q.watches.end()) w = it->second;
    }
    if (w && FireWatch(w, events[i].events)) ++handled;
  }
  return handled;
}

// Dispatches the posted messages queued now, then the ready descriptors, then the due timers.
int DispatchQueue(Queue& q, std::optional<int>* quitCode, bool lookAtDescriptors) {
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
  if (lookAtDescriptors) handled += PollDescriptors(q, 0);
  // Each due timer ticks at most once per call, and only while no posted message waits.
  size_t timers = q.timers.size();
  for (size_t i = 0; i < timers && !HasPosted(q); ++i) {
    if (!FireDueTimer(q)) break;
    ++handled;
  }
  return handled;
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

namespace {

// The queue of a redirection's window for a thread message (under the registry's lock), or
// null when the code is not redirected or its window is gone.
Queue* RedirectedQueue(Registry& reg, const Queue& q, uint32_t code, WindowId* window) {
  for (const auto& [c, w] : q.redirects) {
    if (c != code) continue;
    auto win = reg.windows.find(w);
    if (win == reg.windows.end()) return nullptr;
    auto target = reg.queues.find(win->second.owner);
    if (target == reg.queues.end()) return nullptr;
    *window = w;
    return target->second.get();
  }
  return nullptr;
}

}  // namespace

bool PostToThread(ThreadId thread, Message& msg) {
  Registry& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  auto q = reg.queues.find(thread);
  if (q == reg.queues.end()) return false;
  WindowId window = 0;
  if (!q->second->redirects.empty()) {
    if (Queue* target = RedirectedQueue(reg, *q->second, msg.code, &window)) {
      msg.window = window;
      return PushTo(*target, msg);
    }
  }
  msg.window = 0;
  return PushTo(*q->second, msg);
}

void RedirectThreadMessages(uint32_t code, WindowId window) {
  Queue& own = OwnQueue();
  Registry& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  std::erase_if(own.redirects, [&](const auto& r) { return r.first == code; });
  if (window == 0) return;
  own.redirects.emplace_back(code, window);
  WindowId target = 0;
  Queue* to = RedirectedQueue(reg, own, code, &target);
  if (!to) return;
  // No post can come in between (they need the registry's lock): what waits here keeps its
  // place ahead of what is posted from now on.
  std::deque<Message> moving;
  {
    std::lock_guard<std::mutex> ql(own.mutex);
    auto keep = std::stable_partition(own.posted.begin(), own.posted.end(), [&](const Message& m) {
      return m.window != 0 || m.code != code;
    });
    std::move(keep, own.posted.end(), std::back_inserter(moving));
    own.posted.erase(keep, own.posted.end());
  }
  for (Message& m : moving) {
    m.window = target;
    PushTo(*to, m);
  }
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
    std::optional<int> quit;
    DispatchQueue(q, &quit, false);
    if (quit) return *quit;
    // Sleeps only when no message waits and no timer is due.
    PollDescriptors(q, HasPosted(q) ? std::optional<uint64_t>(0) : TimeToNextTimer(q));
  }
}

int DispatchReady(std::optional<int>* quitCode) {
  return DispatchQueue(OwnQueue(), quitCode, true);
}

int WaitAndDispatch(uint32_t timeoutMs, std::optional<int>* quitCode) {
  Queue& q = OwnQueue();
  int handled = 0;
  bool looked = false;
  if (!HasPosted(q)) {
    std::optional<uint64_t> wait = timeoutMs;
    if (auto next = TimeToNextTimer(q)) wait = std::min<uint64_t>(*wait, *next);
    handled = PollDescriptors(q, wait);
    looked = true;
  }
  return handled + DispatchQueue(q, quitCode, !looked);
}

// --- descriptor watches ----------------------------------------------------------------------

namespace {

uint32_t EpollEvents(uint32_t interest) {
  uint32_t e = 0;
  if (interest & kWatchIn) e |= EPOLLIN | EPOLLRDHUP;
  if (interest & kWatchOut) e |= EPOLLOUT;
  if (interest & kWatchEdge) e |= EPOLLET;
  return e;
}

// Brings the epoll set in line with the watch's interest (under the watch's lock).
bool ApplyInterest(WatchState& w) {
  const int epollFd = w.queue->epollFd;
  const bool want = w.interest != 0;
  const uint32_t events = EpollEvents(w.interest);
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = w.id;
  if (want && !w.inSet) {
    if (epoll_ctl(epollFd, EPOLL_CTL_ADD, w.fd, &ev) != 0) return false;
    w.inSet = true;
  } else if (want && events != w.applied) {
    if (epoll_ctl(epollFd, EPOLL_CTL_MOD, w.fd, &ev) != 0) return false;
  } else if (!want && w.inSet) {
    epoll_ctl(epollFd, EPOLL_CTL_DEL, w.fd, nullptr);
    w.inSet = false;
  }
  w.applied = events;
  return true;
}

}  // namespace

bool DescriptorWatch::Open(int fd, uint32_t interest, Handler handler) {
  Close();
  if (fd < 0) return false;
  Queue& q = OwnQueue();
  if (q.epollFd < 0) return false;
  auto w = std::make_shared<WatchState>();
  w->queue = t_holder.queue;
  w->owner = q.owner;
  w->fd = fd;
  w->interest = interest;
  w->handler = std::move(handler);
  {
    std::lock_guard<std::mutex> ql(q.mutex);
    w->id = q.nextWatch++;
    q.watches[w->id] = w;
  }
  bool ok;
  {
    std::lock_guard<std::mutex> wl(w->mutex);
    ok = ApplyInterest(*w);
  }
  state_ = std::move(w);
  if (!ok) Close();
  return ok;
}

bool DescriptorWatch::SetInterest(uint32_t interest) {
  std::shared_ptr<WatchState> w = state_;
  if (!w) return false;
  std::lock_guard<std::mutex> wl(w->mutex);
  if (w->closed) return false;
  w->interest = interest;
  return ApplyInterest(*w);
}

bool DescriptorWatch::Recheck() {
  std::shared_ptr<WatchState> w = state_;
  if (!w) return false;
  std::lock_guard<std::mutex> wl(w->mutex);
  if (w->closed || !w->inSet) return false;
  // A modification makes epoll test the descriptor again and report what is ready now.
  epoll_event ev{};
  ev.events = w->applied;
  ev.data.u64 = w->id;
  return epoll_ctl(w->queue->epollFd, EPOLL_CTL_MOD, w->fd, &ev) == 0;
}

void DescriptorWatch::Close() {
  std::shared_ptr<WatchState> w = std::move(state_);
  if (!w) return;
  {
    std::unique_lock<std::mutex> wl(w->mutex);
    if (!w->closed) {
      w->closed = true;
      if (w->inSet) epoll_ctl(w->queue->epollFd, EPOLL_CTL_DEL, w->fd, nullptr);
      w->inSet = false;
    }
    // A handler running on the loop's thread finishes before Close returns elsewhere; on that
    // thread itself, a running handler is the caller.
    if (w->owner != CurrentThreadId()) w->idle.wait(wl, [&] { return !w->telling; });
  }
  std::lock_guard<std::mutex> ql(w->queue->mutex);
  w->queue->watches.erase(w->id);
}

bool DescriptorWatch::IsOpen() const {
  std::shared_ptr<WatchState> w = state_;
  if (!w) return false;
  std::lock_guard<std::mutex> wl(w->mutex);
  return !w->closed;
}

}  // namespace plat
