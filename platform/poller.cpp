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
  bool finished = false;  // the close notice was told: nothing more is watched
  int readSuspended = 0;  // SuspendReading calls not yet resumed

  // What the loop waits for in the current state (under the mutex). A connected socket is
  // watched edge-triggered, so that arming and disarming the read notice costs no change of
  // the wait: a change that comes while its notice is disarmed is dropped, and re-arming after
  // anything but an empty read (which guarantees another change will come) has the loop look
  // at the socket again. Room to write is watched only while its notice is armed: a socket
  // that can take bytes would otherwise wake the loop at every look.
  void Rearm(bool recheck) {
    uint32_t interest = 0;
    if (!finished) {
      if (connecting) {
        interest = kWatchOut | kWatchFailures;
      } else if (connected) {
        interest = kWatchFailures | kWatchEdge;
        if (readSuspended == 0) interest |= kWatchIn;
        if (writeArmed) interest |= kWatchOut;
      }
    }
    watch.SetInterest(interest);
    if (recheck && interest != 0) watch.Recheck();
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
    if (c.stopped || c.finished) return;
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
    } else if (c.connected) {
      const uint32_t ending = kWatchPeerEnd | kWatchError | kWatchHangUp;
      if ((ready & (kWatchIn | ending)) && c.readArmed) {
        if (!(ready & ending)) {
          // Readable with no end or error in sight: bytes are waiting.
          c.readArmed = false;
          notices[count++] = {kSocketRead, NetError::None};
        } else {
          // A peek tells waiting bytes from an orderly close and from a failed connection.
          char byte;
          ssize_t n = ::recv(c.socket.Fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
          if (n > 0) {
            c.readArmed = false;
            notices[count++] = {kSocketRead, NetError::None};
          } else if (n == 0) {
            c.finished = true;
            notices[count++] = {kSocketClose, NetError::None};
          } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            c.finished = true;
            notices[count++] = {kSocketClose, NetErrorFromErrno(errno)};
          }
        }
      }
      if (!c.finished && (ready & kWatchOut) && c.writeArmed) {
        c.writeArmed = false;
        notices[count++] = {kSocketWrite, NetError::None};
      }
    }
    // An error or hang-up that no armed notice can report yet is told again once the owner's
    // next Receive re-arms the read and finds no empty socket.
    c.Rearm(false);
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
  if (ok) c.Rearm(false);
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
    c.finished = false;
    c.Rearm(false);
  }
  return e;
}

ptrdiff_t SocketPoller::Receive(void* data, size_t size, NetError* error) {
  Core& c = *core_;
  // The read and the re-arm are one step for the loop's handler: bytes that come after an
  // empty read are a change the loop hears of, and they find the notice armed.
  std::lock_guard lock(c.mutex);
  NetError e = NetError::None;
  ptrdiff_t n = c.socket.Receive(data, size, &e);
  if (error) *error = e;
  c.readArmed = true;
  c.Rearm(!(n < 0 && e == NetError::WouldBlock));
  return n;
}

void SocketPoller::SuspendReading() {
  Core& c = *core_;
  std::lock_guard lock(c.mutex);
  if (c.readSuspended++ == 0) c.Rearm(false);
}

void SocketPoller::ResumeReading() {
  Core& c = *core_;
  std::lock_guard lock(c.mutex);
  if (c.readSuspended == 0) return;
  // The change of the wait makes the loop test the socket again: bytes that came while it did
  // not watch are told now.
  if (--c.readSuspended == 0) c.Rearm(false);
}

ptrdiff_t SocketPoller::Send(const void* data, size_t size, NetError* error) {
  Core& c = *core_;
  NetError e = NetError::None;
  ptrdiff_t n = c.socket.Send(data, size, &e);
  if (error) *error = e;
  if ((n < 0 && e == NetError::WouldBlock) || (n >= 0 && static_cast<size_t>(n) < size)) {
    std::lock_guard lock(c.mutex);
    c.writeArmed = true;
    c.Rearm(true);  // the room may have come back before the notice was armed
  }
  return n;
}

}  // namespace plat
