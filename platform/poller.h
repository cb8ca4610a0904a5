// A watcher for one socket that tells its owner, from a thread of its own, what the socket is
// ready for, the way an asynchronous-select socket does:
//   kSocketConnect  a connect started through the poller finished (error: why it failed)
//   kSocketRead     bytes are waiting; told again only after the owner's next Receive
//   kSocketWrite    the socket can take bytes: once after the connect (or at the start for a
//                   connected socket), then after a Send that was short or would block
//   kSocketClose    the peer closed (error None: an orderly FIN, after the last bytes were
//                   read) or the connection failed (error Reset and the like); the last notice
// The owner sends and receives through the poller so that it re-enables these notices.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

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
  // Called on the poller's thread, one notice at a time.
  using Sink = std::function<void(const SocketNotice&)>;

  // Watches `socket` (which must outlive the poller and stay open while it runs) for the given
  // events and tells `sink`.
  SocketPoller(Socket& socket, Sink sink,
               uint32_t events = kSocketRead | kSocketWrite | kSocketConnect | kSocketClose);
  ~SocketPoller();
  SocketPoller(const SocketPoller&) = delete;
  SocketPoller& operator=(const SocketPoller&) = delete;

  // A sink that posts each notice to a loop window as {code, w, l = SocketNotice::Word()}; a
  // notice for a window that is gone is dropped.
  static Sink PostTo(WindowId window, uint32_t code, uintptr_t w = 0);

  // Starts the thread; false when it cannot (no wake-up descriptor).
  bool Start();
  // Ends and joins the thread. No notice is told after Stop returns (notices already posted to
  // a window stay in its queue). Safe to call twice; never from inside the sink.
  void Stop();

  // Starts a connect whose outcome comes as kSocketConnect (None and InProgress as results mean
  // the notice will follow; any other result is the failure itself and no notice comes).
  NetError Connect(const Endpoint& peer);
  // The socket's operations, re-enabling the notices they concern.
  ptrdiff_t Receive(void* data, size_t size, NetError* error = nullptr);
  ptrdiff_t Send(const void* data, size_t size, NetError* error = nullptr);

 private:
  void Run();
  void Wake();
  void Tell(const SocketNotice& notice);

  Socket& socket_;
  Sink sink_;
  uint32_t events_;
  int wakeFd_ = -1;
  std::thread thread_;

  std::mutex mutex_;  // guards the state below
  bool stopping_ = false;
  bool readArmed_ = true;
  bool writeArmed_ = true;
  bool connecting_ = false;
  bool connected_ = false;
  bool parked_ = false;    // an error or hang-up waits for the owner's next Receive or Send
  bool finished_ = false;  // the close notice was told: nothing more is watched
};

}  // namespace plat
