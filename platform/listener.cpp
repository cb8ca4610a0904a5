/*
 * Binds a listening TCP socket, then accepts on the loop of the thread that called Start; Open has
 * to succeed first.
 */
#include "platform/listener.h"

namespace plat {

Listener::~Listener() {
  // The watch's handler captures this; from another thread, Stop also waits for a running one to
  // return.
  Stop();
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
  if (!socket_.Valid() || watch_.IsOpen()) return false;
  return watch_.Open(socket_.Fd(), kWatchIn,
                     [this, window, code, w](uint32_t) { AcceptWaiting(window, code, w); });
}

void Listener::Stop() {
  watch_.Close();
}

void Listener::AcceptWaiting(WindowId window, uint32_t code, uintptr_t w) {
  for (;;) {
    NetError e = NetError::None;
    Socket s = socket_.Accept(&e);
    // Any failed accept ends the round; without kWatchEdge, epoll reports connections still
    // waiting again.
    if (!s.Valid()) break;
    Message m(code, w, 0, std::make_unique<SocketPayload>(std::move(s)));
    // A window that is gone: the message keeps the payload and closes the socket with it.
    Post(window, m);
  }
}

}  // namespace plat
