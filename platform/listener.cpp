#include "platform/listener.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

Listener::~Listener() {
  Stop();
  if (wakeFd_ >= 0) close(wakeFd_);
}

NetError Listener::Open(const Endpoint& local, int backlog) {
  NetError e = NetError::None;
  socket_ = Socket::OpenTcp(&e);
  if (!socket_.Valid()) return e;
  if ((e = socket_.Bind(local)) != NetError::None) return e;
  return socket_.Listen(backlog);
}

uint16_t Listener::LocalPort() const {
  Endpoint ep;
  return socket_.LocalEndpoint(ep) ? ep.port : 0;
}

bool Listener::Start(WindowId window, uint32_t code, uintptr_t w) {
  if (!socket_.Valid() || thread_.joinable()) return false;
  if (wakeFd_ < 0) wakeFd_ = eventfd(0, EFD_CLOEXEC);
  if (wakeFd_ < 0) return false;
  stopping_ = false;
  thread_ = std::thread([this, window, code, w] { Run(window, code, w); });
  return true;
}

void Listener::Stop() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  uint64_t one = 1;
  (void)!write(wakeFd_, &one, sizeof one);
  thread_.join();
  uint64_t drain;
  (void)!read(wakeFd_, &drain, sizeof drain);
}

void Listener::Run(WindowId window, uint32_t code, uintptr_t w) {
  while (!stopping_) {
    pollfd fds[2] = {{socket_.Fd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    int r = poll(fds, 2, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents & POLLIN) return;
    if (!(fds[0].revents & POLLIN)) continue;
    for (;;) {
      NetError e = NetError::None;
      Socket s = socket_.Accept(&e);
      if (!s.Valid()) break;
      Message m(code, w, 0, std::make_unique<SocketPayload>(std::move(s)));
      // A window that is gone: the message keeps the payload and closes the socket with it.
      Post(window, m);
    }
  }
}

}  // namespace plat
