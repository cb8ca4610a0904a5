/*
 * Wraps non-blocking IPv4 TCP sockets and host lookup, turning errno values into NetError.
 * Addresses and ports stay in host byte order and are swapped only on the way to and from
 * sockaddr_in. A Socket owns its descriptor, with -1 for none. A connect begins in StartConnect,
 * usually answers InProgress, and is decided once the socket turns writable, when ConnectResult
 * tells the outcome; ConnectWithTimeout does this wait itself, while SocketPoller leaves it to its
 * loop.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.h"

namespace plat {
namespace {

sockaddr_in ToSockaddr(const Endpoint& e) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(e.port);
  sa.sin_addr.s_addr = htonl(e.address);
  return sa;
}

Endpoint FromSockaddr(const sockaddr_in& sa) {
  return {ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}

void SetError(NetError* out, NetError e) {
  if (out) *out = e;
}

// A closed socket gives false without a system call, which the option setters below rely on.
bool SetIntOption(int fd, int level, int name, int value) {
  return fd >= 0 && setsockopt(fd, level, name, &value, sizeof value) == 0;
}

}  // namespace

NetError NetErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return NetError::None;
    // Where both names have one value, as on Linux, a second case label would not compile, hence
    // the #if.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return NetError::WouldBlock;
    // EALREADY answers a further connect call while the first is still under way.
    case EINPROGRESS:
    case EALREADY:
      return NetError::InProgress;
    case ECONNREFUSED:
      return NetError::Refused;
    case ETIMEDOUT:
      return NetError::TimedOut;
    // EPIPE comes from sending on a connection that is already shut for writing.
    case ECONNRESET:
    case EPIPE:
    case ECONNABORTED:
      return NetError::Reset;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
      return NetError::Unreachable;
    case ENOTCONN:
      return NetError::NotConnected;
    case EADDRINUSE:
      return NetError::AddressInUse;
    case EADDRNOTAVAIL:
    case EAFNOSUPPORT:
    case EINVAL:
      return NetError::BadAddress;
    case EBADF:
    case ENOTSOCK:
      return NetError::Closed;
    default:
      return NetError::Other;
  }
}

const char* NetErrorName(NetError error) {
  switch (error) {
    case NetError::None:
      return "none";
    case NetError::WouldBlock:
      return "would block";
    case NetError::InProgress:
      return "in progress";
    case NetError::Refused:
      return "connection refused";
    case NetError::TimedOut:
      return "timed out";
    case NetError::Reset:
      return "connection reset";
    case NetError::Unreachable:
      return "unreachable";
    case NetError::NotConnected:
      return "not connected";
    case NetError::AddressInUse:
      return "address in use";
    case NetError::BadAddress:
      return "bad address";
    case NetError::Closed:
      return "socket closed";
    case NetError::Other:
      return "socket error";
  }
  // Reached only by a number outside the enum, which a cast such as the one in SocketNoticeError
  // can produce.
  return "socket error";
}

bool ResolveIPv4(std::string_view host, uint32_t& address) {
  if (host.empty()) {
    address = 0;
    return true;
  }
  const std::string name(host);
  in_addr a{};
  // A dotted address is settled here without a lookup; getaddrinfo below may block the calling
  // thread on the network.
  if (inet_pton(AF_INET, name.c_str(), &a) == 1) {
    address = ntohl(a.s_addr);
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Without a socket type the list would repeat each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list) return false;
  bool found = false;
  for (addrinfo* p = list; p; p = p->ai_next) {
    if (p->ai_family == AF_INET && p->ai_addrlen >= sizeof(sockaddr_in)) {
      address = ntohl(reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr.s_addr);
      found = true;
      break;
    }
  }
  freeaddrinfo(list);
  return found;
}

std::string FormatIPv4(uint32_t address) {
  in_addr a{};
  a.s_addr = htonl(address);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

Socket& Socket::operator=(Socket&& other) noexcept {
  // Without this test a self-assignment would close the descriptor it is meant to keep. Release
  // empties other, so just one object closes it.
  if (this != &other) {
    Close();
    fd_ = other.Release();
  }
  return *this;
}

Socket Socket::OpenTcp(NetError* error) {
  // Setting the flags at creation leaves no moment in which a child started by another thread
  // could inherit the descriptor.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SetError(error, NetErrorFromErrno(errno));
    return Socket();
  }
  SetError(error, NetError::None);
  return Socket(fd);
}

// The caller takes over the descriptor and must close it.
int Socket::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void Socket::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    // Without the reset, a second Close could hit another file that has been given the same
    // number.
    fd_ = -1;
  }
}

NetError Socket::StartConnect(const Endpoint& peer) {
  if (fd_ < 0) return NetError::Closed;
  sockaddr_in sa = ToSockaddr(peer);
  int r;
  do {
    r = ::connect(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return NetError::None;
  return NetErrorFromErrno(errno);
}

NetError Socket::ConnectResult() const {
  if (fd_ < 0) return NetError::Closed;
  int err = 0;
  socklen_t len = sizeof err;
  // Reading SO_ERROR also clears it, so a failure can be fetched only once.
  if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return NetErrorFromErrno(errno);
  if (err != 0) return NetErrorFromErrno(err);
  // SO_ERROR is also 0 while a connect is undecided; asking for the peer tells that case from
  // success.
  return IsConnected() ? NetError::None : NetError::NotConnected;
}

NetError Socket::ConnectWithTimeout(const Endpoint& peer, int timeoutMs) {
  NetError e = StartConnect(peer);
  // Anything but InProgress is already the final answer, success included.
  if (e != NetError::InProgress) return e;
  // A real wait on the kernel: measured on the system clock, not on a test's manual clock.
  Clock& clock = SystemClock();
  // A negative timeout counts as 0, so a connect in progress gives TimedOut at once. The socket
  // stays open after a timeout.
  const uint64_t deadline =
      clock.MonotonicMs() + static_cast<uint64_t>(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    const uint64_t now = clock.MonotonicMs();
    if (now >= deadline) return NetError::TimedOut;
    pollfd p{fd_, POLLOUT, 0};
    // The test above keeps this above zero. With a start at 1000, a timeout of 500 and a signal at
    // 1200, the next poll waits 300 ms.
    int r = ::poll(&p, 1, static_cast<int>(deadline - now));
    if (r < 0) {
      if (errno == EINTR) continue;
      return NetErrorFromErrno(errno);
    }
    if (r == 0) return NetError::TimedOut;
    // A failed connect ends the poll too, so waking does not yet mean success.
    return ConnectResult();
  }
}

NetError Socket::Bind(const Endpoint& local) {
  if (fd_ < 0) return NetError::Closed;
  // Lets a server bind its port again while old connections linger in TIME_WAIT.
  SetIntOption(fd_, SOL_SOCKET, SO_REUSEADDR, 1);
  sockaddr_in sa = ToSockaddr(local);
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0)
    return NetErrorFromErrno(errno);
  return NetError::None;
}

NetError Socket::Listen(int backlog) {
  if (fd_ < 0) return NetError::Closed;
  if (::listen(fd_, backlog) != 0) return NetErrorFromErrno(errno);
  return NetError::None;
}

Socket Socket::Accept(NetError* error, Endpoint* peer) {
  if (fd_ < 0) {
    SetError(error, NetError::Closed);
    return Socket();
  }
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  int fd;
  do {
    // On Linux the new socket does not inherit these flags from the listener. With no connection
    // waiting, the error is WouldBlock.
    fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    SetError(error, NetErrorFromErrno(errno));
    return Socket();
  }
  SetError(error, NetError::None);
  if (peer) *peer = FromSockaddr(sa);
  return Socket(fd);
}

ptrdiff_t Socket::Send(const void* data, size_t size, NetError* error) {
  if (fd_ < 0) {
    SetError(error, NetError::Closed);
    return -1;
  }
  ssize_t n;
  do {
    // MSG_NOSIGNAL turns a broken connection into EPIPE, told as Reset, where SIGPIPE would by
    // default end the process. The count may be less than size.
    n = ::send(fd_, data, size, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    SetError(error, NetErrorFromErrno(errno));
    return -1;
  }
  SetError(error, NetError::None);
  return n;
}

ptrdiff_t Socket::Receive(void* data, size_t size, NetError* error) {
  if (fd_ < 0) {
    SetError(error, NetError::Closed);
    return -1;
  }
  ssize_t n;
  do {
    // With a size above zero, a result of 0 means the peer has ended its sending; the error is
    // then None, unlike with -1.
    n = ::recv(fd_, data, size, 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    SetError(error, NetErrorFromErrno(errno));
    return -1;
  }
  SetError(error, NetError::None);
  return n;
}

bool Socket::LocalEndpoint(Endpoint& out) const {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return false;
  out = FromSockaddr(sa);
  return true;
}

bool Socket::PeerEndpoint(Endpoint& out) const {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (fd_ < 0 || getpeername(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return false;
  out = FromSockaddr(sa);
  return true;
}

// getpeername fails until the connection stands, and unlike SO_ERROR it consumes no pending error.
bool Socket::IsConnected() const {
  Endpoint e;
  return PeerEndpoint(e);
}

bool Socket::SetNoDelay(bool on) {
  // On means small writes go out at once instead of being gathered by Nagle's algorithm.
  return SetIntOption(fd_, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0);
}
bool Socket::SetSendBufferSize(int bytes) {
  return SetIntOption(fd_, SOL_SOCKET, SO_SNDBUF, bytes);
}
bool Socket::SetReceiveBufferSize(int bytes) {
  return SetIntOption(fd_, SOL_SOCKET, SO_RCVBUF, bytes);
}
bool Socket::ShutdownWrite() {
  // Only sending ends: the peer reads the end of the stream, and Receive goes on working here.
  return fd_ >= 0 && ::shutdown(fd_, SHUT_WR) == 0;
}

int ReadableNow(const std::vector<const Socket*>& sockets, std::vector<bool>& readable) {
  std::vector<pollfd> fds(sockets.size());
  // poll ignores a negative descriptor, so null and closed sockets read as not readable while the
  // indexes of both vectors stay in step.
  for (size_t i = 0; i < sockets.size(); ++i)
    fds[i] = {sockets[i] ? sockets[i]->Fd() : -1, POLLIN, 0};
  readable.assign(sockets.size(), false);
  // A timeout of 0 only looks and does not wait. On failure the result is -1 and all entries stay
  // false.
  int r = ::poll(fds.data(), fds.size(), 0);
  if (r <= 0) return r;
  // A hang-up or error counts as readable because Receive would then return at once instead of
  // answering WouldBlock.
  for (size_t i = 0; i < fds.size(); ++i)
    readable[i] = (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  return r;
}

}  // namespace plat
