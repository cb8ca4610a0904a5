// IPv4 TCP sockets in non-blocking mode, name resolution and a connect with a time-out. A
// Socket owns its descriptor: moving it hands the descriptor over, so exactly one object closes
// it. Sends never raise SIGPIPE; a peer that went away shows as an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

namespace plat {

enum class NetError : uint16_t {
  None = 0,
  WouldBlock,    // nothing could move now; try again on the next notice
  InProgress,    // a connect is under way
  Refused,       // nobody listens on the peer's port
  TimedOut,      // the connect did not finish in time
  Reset,         // the peer reset the connection
  Unreachable,   // no route to the peer
  NotConnected,  // the socket has no peer (yet)
  AddressInUse,  // bind: the port is taken
  BadAddress,    // a host name that does not resolve, or a bad address
  Closed,        // the socket is not open
  Other,         // anything else the system reports
};

// The error of an errno value.
NetError NetErrorFromErrno(int err);
const char* NetErrorName(NetError error);

// An IPv4 address and port, both in host byte order.
struct Endpoint {
  uint32_t address = 0;
  uint16_t port = 0;
  friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

constexpr uint32_t kLoopback = 0x7F000001;  // 127.0.0.1

// An empty host gives the any-address; a dotted address is taken as it is; otherwise the name
// is looked up and its first IPv4 address taken. False for a name that does not resolve.
bool ResolveIPv4(std::string_view host, uint32_t& address);
std::string FormatIPv4(uint32_t address);

class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}  // takes ownership
  ~Socket() { Close(); }
  Socket(Socket&& other) noexcept : fd_(other.Release()) {}
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // A new non-blocking IPv4 stream socket; an invalid one, with the reason, on failure.
  static Socket OpenTcp(NetError* error = nullptr);

  bool Valid() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // Gives the descriptor up without closing it.
  int Release();
  void Close();

  // Starts a connect: None when it finished at once, InProgress while it runs, else the error.
  NetError StartConnect(const Endpoint& peer);
  // The outcome of a connect that was in progress (the pending socket error).
  NetError ConnectResult() const;
  // Connects and waits at most `timeoutMs` for the connection. TimedOut when it did not come.
  NetError ConnectWithTimeout(const Endpoint& peer, int timeoutMs);

  NetError Bind(const Endpoint& local);
  NetError Listen(int backlog);
  // A waiting connection (non-blocking too); invalid with WouldBlock when none waits.
  Socket Accept(NetError* error = nullptr, Endpoint* peer = nullptr);

  // Bytes moved (0 from Receive means the peer closed), or -1 with the reason in `error`.
  ptrdiff_t Send(const void* data, size_t size, NetError* error = nullptr);
  ptrdiff_t Receive(void* data, size_t size, NetError* error = nullptr);

  bool LocalEndpoint(Endpoint& out) const;
  bool PeerEndpoint(Endpoint& out) const;
  // Whether the socket has a peer.
  bool IsConnected() const;

  bool SetNoDelay(bool on);
  bool SetSendBufferSize(int bytes);
  bool SetReceiveBufferSize(int bytes);
  bool ShutdownWrite();

 private:
  int fd_ = -1;
};

// Looks, without waiting, which of the sockets have something to read (bytes, or the peer's
// close): readable[i] is set for sockets[i]. Returns how many do; -1 when the look failed.
int ReadableNow(const std::vector<const Socket*>& sockets, std::vector<bool>& readable);

}  // namespace plat
