// A watcher for one socket that tells its owner what the socket is ready for, the way an
// asynchronous-select socket does. The socket is watched by the loop of the thread that calls
// Start (loop.h: one epoll set per thread, no thread of its own), and the notices are told on
// that thread, from its loop:
//   kSocketConnect  a connect started through the poller finished (error: why it failed)
//   kSocketRead     bytes are waiting; told again only after the owner's next Receive
//   kSocketWrite    the socket can take bytes: once after the connect (or at the start for a
//                   connected socket), then after a Send that was short or would block
//   kSocketClose    the peer closed (error None: an orderly FIN, after the last bytes were
//                   read) or the connection failed (error Reset and the like); the last notice
// The owner sends and receives through the poller so that it re-enables these notices; it may
// do so from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/loop.h"
#include "platform/socket.h"

namespace plat {

enum : uint32_t {
  kSocketRead = 0x01,
  kSocketWrite = 0x02,
  kSocketConnect = 0x10,
  kSocketClose = 0x20,
};

struct SocketNotice {
  uint32_t event = 0;
  NetError error = NetError::None;
  // The notice as one message word: the event in the low 16 bits, the error in the high 16.
  uint32_t Word() const { return event | (static_cast<uint32_t>(error) << 16); }
  friend bool operator==(const SocketNotice&, const SocketNotice&) = default;
};

inline uint32_t SocketNoticeEvent(uint32_t word) {
  return word & 0xFFFF;
}
inline NetError SocketNoticeError(uint32_t word) {
  return static_cast<NetError>(word >> 16);
}

class SocketPoller {
 public:
  // Called on the loop thread of the poller, one notice at a time.
  using Sink = std::function<void(const SocketNotice&)>;

  // Watches `socket` (which must outlive the poller and stay open while it runs) for the given
  // events and tells `sink`.
  SocketPoller(Socket& socket, Sink sink,
               uint32_t events = kSocketRead | kSocketWrite | kSocketConnect | kSocketClose);
  ~SocketPoller();
  SocketPoller(const SocketPoller&) = delete;
  SocketPoller& operator=(const SocketPoller&) = delete;

  // A sink that hands each notice to a loop window as {code, w, l = SocketNotice::Word()}:
  // sent straight to its handler when the window is the loop thread's own (nothing waits in a
  // queue, so nothing is told after Stop), posted otherwise; a window that is gone hears
  // nothing.
  static Sink PostTo(WindowId window, uint32_t code, uintptr_t w = 0);

  // Registers the socket with the calling thread's loop; false when it cannot (that loop has
  // no epoll set).
  bool Start();
  // Ends the watch. No notice is told after Stop returns. Safe to call twice, from any thread,
  // and from inside the sink (the poller may even be destroyed there).
  void Stop();

  // Starts a connect whose outcome comes as kSocketConnect (None and InProgress as results mean
  // the notice will follow; any other result is the failure itself and no notice comes).
  NetError Connect(const Endpoint& peer);
  // The socket's operations, re-enabling the notices they concern.
  ptrdiff_t Receive(void* data, size_t size, NetError* error = nullptr);
  ptrdiff_t Send(const void* data, size_t size, NetError* error = nullptr);

  // While reading is suspended (calls nest) the loop watches neither for bytes nor for the
  // peer's orderly end, so that another thread can wait on the socket and read it without the
  // loop's thread waking too; failures and room to write are still told. Resuming has the loop
  // look at the socket again, so bytes and an end that came meanwhile are told as usual. Any
  // thread.
  void SuspendReading();
  void ResumeReading();

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace plat
