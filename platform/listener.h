// A listening TCP socket whose accepted connections are handed to a loop window. The socket is
// watched by the loop of the thread that calls Start (loop.h), which accepts what is waiting
// whenever the socket is readable and posts each connection as a message whose payload owns the
// new socket (a message that cannot be delivered closes it).
#pragma once

#include <cstdint>

#include "platform/loop.h"
#include "platform/socket.h"

namespace plat {

using SocketPayload = ValuePayload<Socket>;

class Listener {
 public:
  Listener() = default;
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Binds and listens; port 0 takes any free port (see LocalPort).
  NetError Open(const Endpoint& local, int backlog = 16);
  uint16_t LocalPort() const;
  // Posts {code, w, 0} with a SocketPayload to `window` for every accepted connection, from the
  // calling thread's loop. False when the socket is not open, the listener already runs, or
  // the loop cannot watch it.
  bool Start(WindowId window, uint32_t code, uintptr_t w = 0);
  // Ends the watch (from any thread); the listening socket stays open until destruction.
  void Stop();

 private:
  void AcceptWaiting(WindowId window, uint32_t code, uintptr_t w);
  Socket socket_;
  DescriptorWatch watch_;
};

}  // namespace plat
