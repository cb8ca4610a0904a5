// CProxySocket: an asynchronous TCP socket that reaches its peer directly or through a SOCKS4,
// SOCKS4A, SOCKS5 or HTTP CONNECT proxy. Its notifications (connect, receive, send, accept,
// close) run on the thread that created it, from that thread's loop; the proxy handshake runs
// inside them, and the owner learns of the open tunnel from OnSend(0), as after a direct
// connect. CBlockingProxySocket makes one blocking call of it with a time-out; the connected
// socket is then handed over whole with DetachSocket.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "net/proxy_handshake.h"
#include "platform/loop.h"
#include "platform/poller.h"
#include "platform/socket.h"
#include "platform/sync.h"

// The loop message that carries the poller's notices to the socket's window.
constexpr uint32_t kProxySocketNotice = 0x2B21;

class CProxySocket {
 public:
  CProxySocket() = default;
  virtual ~CProxySocket();
  CProxySocket(const CProxySocket&) = delete;
  CProxySocket& operator=(const CProxySocket&) = delete;

  // Opens a non-blocking socket bound to any local port, watched on the calling thread.
  virtual bool Create();
  // Forgets the handshake and closes the socket.
  virtual void Close();
  // While a handshake runs both fail with WouldBlock; otherwise the plain operations. Both
  // clear the error field.
  virtual ptrdiff_t Send(const void* data, size_t n, plat::NetError* error = nullptr);
  virtual ptrdiff_t Receive(void* data, size_t n, plat::NetError* error = nullptr);

  void SetProxy(int type);
  void SetProxy(int type, const std::string& proxyHost, int proxyPort);
  void SetProxy(int type, const std::string& proxyHost, int proxyPort, const std::string& user,
                const std::string& password);

  // Starts a connect to host:port (through the proxy when one is set). 1 when it finished at
  // once, 0 with LastError() InProgress while it runs, 0 with another error on failure.
  virtual int Connect(const std::string& host, int port);
  virtual int ConnectSockAddr(const plat::Endpoint& target);
  // Starts a proxy BIND for a connection expected from `peer`.
  virtual int ConnectForBind(const plat::Endpoint& peer);
  virtual int Listen();
  // With a proxy, the target takes over this socket (its handshake ended); without, a
  // connection waiting on this listening socket.
  virtual int AcceptThroughProxy(CProxySocket& target);

  // Hands the socket over; this object no longer watches or closes it.
  plat::Socket DetachSocket();
  int GetSocket() const { return socket_.Fd(); }
  int GetProxyError() const { return error_; }
  plat::NetError LastError() const { return lastError_; }
  int GetProxyType() const { return type_; }
  int Step() const { return handshake_ ? handshake_->Step() : 0; }
  int Operation() const { return operation_; }

 protected:
  // Notifications; code 0 means success.
  virtual void OnConnect(int code);
  virtual void OnReceive(int code);
  virtual void OnSend(int code) { (void)code; }
  virtual void OnAccept(int code) { (void)code; }
  virtual void OnClose(int code);
  virtual void OnProxyError(int operation) = 0;
  virtual void OnProxyBound(uint32_t address, uint16_t port) = 0;

 private:
  void Watch();
  void Unwatch();
  void OnNotice(uint32_t word);
  int ConnectToProxy(int operation);
  void FailHandshake(int error);
  void EndHandshake();
  void HandleResult(ProxyHandshake::Result result);
  bool SendWhole(const std::vector<uint8_t>& bytes);

  plat::Socket socket_;
  std::unique_ptr<plat::SocketPoller> poller_;
  plat::WindowId window_ = 0;
  std::shared_ptr<std::atomic<CProxySocket*>> alive_;
  uint32_t generation_ = 0;
  plat::NetError lastError_ = plat::NetError::None;

  std::string targetHost_;
  uint32_t targetAddress_ = 0;
  uint16_t targetPort_ = 0;
  int operation_ = kProxyOpNone;
  int error_ = kProxyErrorNone;
  int type_ = kProxyNone;
  std::string proxyHost_;
  int proxyPort_ = 0;
  std::string user_;
  std::string password_;
  bool authenticate_ = false;
  std::unique_ptr<ProxyHandshake> handshake_;
};

class CBlockingProxySocket : public CProxySocket {
 public:
  // Connects to the target through the given proxy and waits, pumping the calling thread's
  // loop, until the tunnel is open (1), a step fails, a quit message comes, or the time runs
  // out (0; the socket is closed). The whole handshake runs against one deadline. With SOCKS5
  // and HTTP a non-null user (an empty one included) turns the credentials on.
  int ConnectWithTimeout(const std::string& targetHost, int targetPort, int type,
                         const std::string& proxyHost, int proxyPort, const char* user,
                         const char* password, int timeoutSec);

 protected:
  void OnSend(int code) override;
  void OnConnect(int code) override;
  void OnProxyError(int operation) override;
  void OnProxyBound(uint32_t, uint16_t) override {}

 private:
  plat::Event event_{false};
  int sendCount_ = 0;
  bool failed_ = false;
};
