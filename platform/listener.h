// A listening TCP socket whose accepted connections are handed to a loop window: a thread of
// its own waits for connections and posts each one as a message whose payload owns the new
// socket (a message that cannot be delivered closes it).
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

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
  // Posts {code, w, 0} with a SocketPayload to `window` for every accepted connection.
  bool Start(WindowId window, uint32_t code, uintptr_t w = 0);
  // Ends and joins the accept thread; the listening socket stays open until destruction.
  void Stop();

 private:
  void Run(WindowId window, uint32_t code, uintptr_t w);
  Socket socket_;
  int wakeFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace plat
