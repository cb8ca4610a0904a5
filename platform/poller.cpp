#include "platform/poller.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace plat {

SocketPoller::SocketPoller(Socket& socket, Sink sink, uint32_t events)
    : socket_(socket), sink_(std::move(sink)), events_(events) {}

SocketPoller::~SocketPoller() {
  Stop();
}

SocketPoller::Sink SocketPoller::PostTo(WindowId window, uint32_t code, uintptr_t w) {
  return [window, code, w](const SocketNotice& notice) {
    Post(window, code, w, static_cast<intptr_t>(notice.Word()));
  };
}

bool SocketPoller::Start() {
  if (thread_.joinable()) return true;
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) return false;
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
    // A socket that is neither connected nor connecting has nothing to tell until Connect.
    connected_ = socket_.IsConnected();
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

void SocketPoller::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (thread_.joinable()) {
    Wake();
    thread_.join();
  }
  if (wakeFd_ >= 0) {
    ::close(wakeFd_);
    wakeFd_ = -1;
  }
}

void SocketPoller::Wake() {
  if (wakeFd_ < 0) return;
  const uint64_t one = 1;
  ssize_t r = ::write(wakeFd_, &one, sizeof one);
  (void)r;  // a full counter still wakes the thread
}

NetError SocketPoller::Connect(const Endpoint& peer) {
  NetError e;
  {
    std::lock_guard lock(mutex_);
    e = socket_.StartConnect(peer);
    if (e == NetError::None || e == NetError::InProgress) {
      // Either way the thread sees the socket writable and tells the outcome.
      connecting_ = true;
      parked_ = false;
    }
  }
  Wake();
  return e;
}

ptrdiff_t SocketPoller::Receive(void* data, size_t size, NetError* error) {
  ptrdiff_t n = socket_.Receive(data, size, error);
  {
    std::lock_guard lock(mutex_);
    readArmed_ = true;
    parked_ = false;
  }
  Wake();
  return n;
}

ptrdiff_t SocketPoller::Send(const void* data, size_t size, NetError* error) {
  NetError e = NetError::None;
  ptrdiff_t n = socket_.Send(data, size, &e);
  if (error) *error = e;
  if ((n < 0 && e == NetError::WouldBlock) || (n >= 0 && static_cast<size_t>(n) < size)) {
    {
      std::lock_guard lock(mutex_);
      writeArmed_ = true;
      parked_ = false;
    }
    Wake();
  }
  return n;
}

void SocketPoller::Tell(const SocketNotice& notice) {
  if ((notice.event & events_) && sink_) sink_(notice);
}

void SocketPoller::Run() {
  std::vector<SocketNotice> notices;
  for (;;) {
    short wanted = 0;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      if (!finished_ && !parked_) {
        if (connecting_) {
          wanted = POLLOUT;
        } else if (connected_) {
          if (readArmed_) wanted |= POLLIN;
          if (writeArmed_) wanted |= POLLOUT;
        }
      }
    }
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {wanted ? socket_.Fd() : -1, wanted, 0}};
    int r = ::poll(fds, 2, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      return;  // the descriptors are gone: nothing more can be watched
    }
    if (fds[0].revents & POLLIN) {
      uint64_t count;
      ssize_t got = ::read(wakeFd_, &count, sizeof count);
      (void)got;
    }
    const short ready = fds[1].revents;
    if (ready == 0) continue;

    notices.clear();
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      bool handled = false;
      if (connecting_) {
        // Writable, or an error or hang-up: the connect is decided.
        const NetError e = socket_.ConnectResult();
        connecting_ = false;
        if (e == NetError::None) {
          connected_ = true;
          notices.push_back({kSocketConnect, NetError::None});
          writeArmed_ = false;
          notices.push_back({kSocketWrite, NetError::None});
        } else {
          finished_ = true;
          notices.push_back({kSocketConnect, e});
        }
        handled = true;
      } else {
        if ((ready & (POLLIN | POLLERR | POLLHUP)) && readArmed_) {
          // A peek tells waiting bytes from an orderly close and from a failed connection.
          char byte;
          ssize_t n = ::recv(socket_.Fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
          if (n > 0) {
            readArmed_ = false;
            notices.push_back({kSocketRead, NetError::None});
            handled = true;
          } else if (n == 0) {
            finished_ = true;
            notices.push_back({kSocketClose, NetError::None});
            handled = true;
          } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            finished_ = true;
            notices.push_back({kSocketClose, NetErrorFromErrno(errno)});
            handled = true;
          }
        }
        if (!finished_ && (ready & POLLOUT) && writeArmed_) {
          writeArmed_ = false;
          notices.push_back({kSocketWrite, NetError::None});
          handled = true;
        }
      }
      // A hang-up or error that no armed notice can report yet would wake poll at once again
      // and again: the socket is left alone until the owner's next Receive or Send.
      if (!handled && (ready & (POLLERR | POLLHUP | POLLNVAL))) parked_ = true;
    }
    for (const SocketNotice& n : notices) Tell(n);
  }
}

}  // namespace plat
