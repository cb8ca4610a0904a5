// The proxy handshakes as a byte-driven machine without a socket: SOCKS4, SOCKS4A, SOCKS5 (with
// or without user and password) and HTTP/1.1 CONNECT, for a connect or a bind. It says how many
// bytes the current step still expects, takes them, and tells what comes next: a request to
// send, the tunnel open, a bound address, or a failure with its ProxyError code. Every reply is
// read within the length its step allows; the HTTP reply is bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ProxyType.
enum : int {
  kProxyNone = 0,
  kProxySocks4 = 1,
  kProxySocks4A = 2,
  kProxySocks5 = 3,
  kProxyHttp = 4,
};

// ProxyError.
enum : int {
  kProxyErrorNone = 0,
  kProxyErrorConnect = 1,        // the connection to the proxy could not be started
  kProxyErrorProtocol = 2,       // a request not sent whole, a failed receive, a refused reply
  kProxyErrorVersion = 3,        // SOCKS5 method reply of another version, or no method
  kProxyErrorMethod = 4,         // SOCKS5 method other than none and user-and-password
  kProxyErrorAuth = 5,           // SOCKS5 user and password refused
  kProxyErrorNoCredentials = 6,  // SOCKS5 asks for credentials but none are set
  kProxyErrorResolve = 7,        // SOCKS4 and a target name that does not resolve
};

// Operation of a handshake.
enum : int { kProxyOpNone = 0, kProxyOpConnect = 1, kProxyOpBind = 2 };

// The longest HTTP reply head read before the handshake gives up.
constexpr size_t kProxyHttpReplyLimit = 8192;

class ProxyHandshake {
 public:
  enum Result { kMore, kSend, kConnected, kBound, kAccepted, kFailed };

  // targetAddress in host byte order; 0 when only targetHost is known.
  ProxyHandshake(int type, int operation, std::string targetHost, uint32_t targetAddress,
                 uint16_t targetPort, bool authenticate, std::string user, std::string password);

  // The first request; empty for a type without a handshake.
  std::vector<uint8_t> Start();
  // Bytes the current step still expects; 0 when the handshake ended.
  size_t Wanted() const;
  // Takes at most Wanted() bytes (more are refused as a protocol error).
  Result Feed(const uint8_t* data, size_t n);
  // The request to send after kSend.
  std::vector<uint8_t> TakeOutput() { return std::move(output_); }

  int Step() const { return step_; }
  int Error() const { return error_; }
  bool Ended() const { return ended_; }
  // After kBound: the address (host byte order; 0 when the proxy gave none) and port.
  uint32_t BoundAddress() const { return boundAddress_; }
  uint16_t BoundPort() const { return boundPort_; }

  // The requests, exposed for tests and for the socket.
  std::vector<uint8_t> Socks4Request() const;
  std::vector<uint8_t> Socks5Greeting() const;
  std::vector<uint8_t> Socks5Credentials() const;
  std::vector<uint8_t> Socks5Request() const;
  std::string HttpRequest() const;

 private:
  Result Fail(int error);
  Result Finish(Result result);
  void Expect(size_t total);
  Result OnSocks4();
  Result OnSocks5();
  Result OnHttp(uint8_t byte);

  int type_;
  int operation_;
  std::string targetHost_;
  uint32_t targetAddress_;
  uint16_t targetPort_;
  bool authenticate_;
  std::string user_;
  std::string password_;

  int step_ = 0;
  int error_ = kProxyErrorNone;
  bool ended_ = false;
  std::vector<uint8_t> reply_;  // bytes of the current step
  size_t expected_ = 0;         // bytes the current step needs in all
  std::string httpText_;
  std::vector<uint8_t> output_;
  uint32_t boundAddress_ = 0;
  uint16_t boundPort_ = 0;
};
