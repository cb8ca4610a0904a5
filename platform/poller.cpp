#include "platform/poller.h"

#include <sys/socket.h>

#include <cerrno>
#include <vector>

namespace plat {

// The poller's state, shared with the watch's handler, which keeps it alive while it runs: a
// sink may destroy the poller, and the handler then stops before touching the socket again.
struct SocketPoller::Core {
  Core(Socket& s, Sink k, uint32_t e) : socket(s), sink(std::move(k)), events(e) {}

  Socket& socket;
  const Sink sink;
  const uint32_t events;
  std::atomic<bool> stopped{false};
  DescriptorWatch watch;

  std::mutex mutex;  // guards the state below and the watch's interest
  bool readArmed = true;
  bool writeArmed = true;
  bool connecting = false;
  bool connected = false;
  bool parked = false;    // an error or hang-up waits for the owner's next Receive or Send
  bool finished = false;  // the close notice was told: nothing more is watched

  // What the loop waits for in the current state (under the mutex). A parked or finished socket
  // is out of the wait altogether, so that a hang-up no armed notice can report yet does not
  // wake the loop again and again.
  void Rearm() {
    uint32_t interest = 0;
    if (!finished && !parked) {
      if (connecting) {
        interest = kWatchOut | kWatchFailures;
      } else if (connected) {
        interest = kWatchFailures;
        if (readArmed) interest |= kWatchIn;
        if (writeArmed) interest |= kWatchOut;
      }
    }
    watch.SetInterest(interest);
  }

  void Tell(const SocketNotice& notice) {
    if ((notice.event & events) && sink) sink(notice);
  }

  static void OnReady(const std::shared_ptr<Core>& self, uint32_t ready);
};

void SocketPoller::Core::OnReady(const std::shared_ptr<Core>& self, uint32_t ready) {
  Core& c = *self;
  SocketNotice notices[2];
  int count = 0;
  {
    std::lock_guard lock(c.mutex);
    if (c.stopped) return;
    bool handled = false;
    if (c.connecting) {
      // Writable, or an error or hang-up: the connect is decided.
      const NetError e = c.socket.ConnectResult();
      c.connecting = false;
      if (e == NetError::None) {
        c.connected = true;
        notices[count++] = {kSocketConnect, NetError::None};
        c.writeArmed = false;
        notices[count++] = {kSocketWrite, NetError::None};
      } else {
        c.finished = true;
        notices[count++] = {kSocketConnect, e};
      }
      handled = true;
    } else {
      if ((ready & (kWatchIn | kWatchError | kWatchHangUp)) && c.readArmed) {
        // A peek tells waiting bytes from an orderly close and from a failed connection.
        char byte;
        ssize_t n = ::recv(c.socket.Fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
          c.readArmed = false;
          notices[count++] = {kSocketRead, NetError::None};
          handled = true;
        } else if (n == 0) {
          c.finished = true;
          notices[count++] = {kSocketClose, NetError::None};
          handled = true;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
          c.finished = true;
          notices[count++] = {kSocketClose, NetErrorFromErrno(errno)};
          handled = true;
        }
      }
      if (!c.finished && (ready & kWatchOut) && c.writeArmed) {
        c.writeArmed = false;
        notices[count++] = {kSocketWrite, NetError::None};
        handled = true;
      }
    }
    if (!handled && (ready & (kWatchError | kWatchHangUp))) c.parked = true;
    c.Rearm();
  }
  for (int i = 0; i < count && !c.stopped; ++i) c.Tell(notices[i]);
}

SocketPoller::SocketPoller(Socket& socket, Sink sink, uint32_t events)
    : core_(std::make_shared<Core>(socket, std::move(sink), events)) {}

SocketPoller::~SocketPoller() {
  Stop();
}

SocketPoller::Sink SocketPoller::PostTo(WindowId window, uint32_t code, uintptr_t w) {
  return [window, code, w](const SocketNotice& notice) {
    Message msg(code, w, static_cast<intptr_t>(notice.Word()));
    if (!plat::Send(window, msg)) plat::Post(window, msg);
  };
}

bool SocketPoller::Start() {
  Core& c = *core_;
  if (c.watch.IsOpen()) return true;
  std::weak_ptr<Core> weak = core_;
  std::lock_guard lock(c.mutex);
  c.stopped = false;
  // A socket that is neither connected nor connecting has nothing to tell until Connect.
  c.connected = c.socket.IsConnected();
  // The handler holds the core only weakly: the core owns the watch, and with it the handler.
  const bool ok = c.watch.Open(c.socket.Fd(), 0, [weak](uint32_t ready) {
    if (std::shared_ptr<Core> self = weak.lock()) Core::OnReady(self, ready);
  });
  if (ok) c.Rearm();
  return ok;
}

void SocketPoller::Stop() {
  core_->stopped = true;
  core_->watch.Close();
}

NetError SocketPoller::Connect(const Endpoint& peer) {
  Core& c = *core_;
  std::lock_guard lock(c.mutex);
  NetError e = c.socket.StartConnect(peer);
  if (e == NetError::None || e == NetError::InProgress) {
    // Either way the loop sees the socket writable and tells the outcome.
    c.connecting = true;
    c.parked = false;
    c.Rearm();
  }
  return e;
}

ptrdiff_t SocketPoller::Receive(void* data, size_t size, NetError* error) {
  Core& c = *core_;
  ptrdiff_t n = c.socket.Receive(data, size, error);
  std::lock_guard lock(c.mutex);
  c.readArmed = true;
  c.parked = false;
  c.Rearm();
  return n;
}

ptrdiff_t SocketPoller::Send(const void* data, size_t size, NetError* error) {
  Core& c = *core_;
  NetError e = NetError::None;
  ptrdiff_t n = c.socket.Send(data, size, &e);
  if (error) *error = e;
  if ((n < 0 && e == NetError::WouldBlock) || (n >= 0 && static_cast<size_t>(n) < size)) {
    std::lock_guard lock(c.mutex);
    c.writeArmed = true;
    c.parked = false;
    c.Rearm();
  }
  return n;
}

}  // namespace plat
