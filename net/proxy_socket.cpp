/*
 * Runs a ProxyHandshake over a polled TCP socket whose events arrive as window messages. Create
 * opens and watches the socket, and a connect call then starts the TCP connection to the proxy and
 * records operation_. OnConnect sends the first request, OnReceive feeds the replies, and
 * HandleResult sends the next request or reports the outcome through the On... callbacks. While
 * operation_ is set, the public Send and Receive answer WouldBlock, so user data cannot mix with
 * the handshake. CBlockingProxySocket turns this into one call by dispatching messages until
 * success, failure or timeout.
 */
#include "net/proxy_socket.h"

#include <algorithm>

#include "platform/clock.h"

CProxySocket::~CProxySocket() {
  Unwatch();
  // The window handler shares ownership of this pointer, so it can still read it after the object
  // is gone; null makes it ignore a notice that is still queued.
  if (alive_) alive_->store(nullptr);
  // Only the creating thread can remove the window; elsewhere its handler is left harmless.
  if (window_) plat::RemoveWindow(window_);
}

void CProxySocket::SetProxy(int type) {
  type_ = type;
  // Turns credentials off but leaves the stored host, port, user and password in place.
  authenticate_ = false;
}

void CProxySocket::SetProxy(int type, const std::string& proxyHost, int proxyPort) {
  type_ = type;
  proxyHost_ = proxyHost;
  proxyPort_ = proxyPort;
  authenticate_ = false;
}

void CProxySocket::SetProxy(int type, const std::string& proxyHost, int proxyPort,
                            const std::string& user, const std::string& password) {
  // Has to come first, because this overload clears authenticate_, which is set again below.
  SetProxy(type, proxyHost, proxyPort);
  user_ = user;
  password_ = password;
  authenticate_ = true;
}

// The window is made once and reused for later sockets, while the poller is made anew for the
// current socket and stamps its notices with the present generation_.
void CProxySocket::Watch() {
  if (!window_) {
    alive_ = std::make_shared<std::atomic<CProxySocket*>>(this);
    auto alive = alive_;
    window_ = plat::MakeWindow([alive](plat::Message& msg) -> intptr_t {
      if (msg.code != kProxySocketNotice) return plat::DefaultHandler(msg);
      CProxySocket* self = alive->load();
      // Notices of an earlier socket of this object are stale.
      if (self && msg.w == self->generation_) self->OnNotice(static_cast<uint32_t>(msg.l));
      return 0;
    });
  }
  poller_ = std::make_unique<plat::SocketPoller>(
      socket_, plat::SocketPoller::PostTo(window_, kProxySocketNotice, generation_));
  // A null poller_ is the sign of failure that Create tests, and the other methods take it as no
  // watched socket.
  if (!poller_->Start()) poller_.reset();
}

void CProxySocket::Unwatch() {
  if (poller_) {
    poller_->Stop();
    poller_.reset();
  }
  // Makes notices already in the queue stale: those posted under generation 3 no longer match once
  // this is 4, even if a new socket is being watched by then.
  ++generation_;
}

bool CProxySocket::Create() {
  Close();
  plat::NetError error = plat::NetError::None;
  socket_ = plat::Socket::OpenTcp(&error);
  if (!socket_.Valid() || socket_.Bind(plat::Endpoint{}) != plat::NetError::None) {
    // An invalid socket means that opening failed and error tells why; a valid one means that Bind
    // failed.
    lastError_ = socket_.Valid() ? plat::NetError::Other : error;
    socket_.Close();
    return false;
  }
  Watch();
  if (!poller_) {
    socket_.Close();
    return false;
  }
  return true;
}

// Stops the poller before the descriptor is closed. error_ and the proxy settings survive, which
// FailHandshake depends on. handshake_ is gone afterwards, so code that called this must not use
// it.
void CProxySocket::Close() {
  handshake_.reset();
  operation_ = kProxyOpNone;
  Unwatch();
  socket_.Close();
}

// Same teardown as Close, but the open socket passes to the caller, unwatched.
plat::Socket CProxySocket::DetachSocket() {
  handshake_.reset();
  operation_ = kProxyOpNone;
  Unwatch();
  return std::move(socket_);
}

ptrdiff_t CProxySocket::Send(const void* data, size_t n, plat::NetError* error) {
  error_ = kProxyErrorNone;
  // The handshake itself goes through poller_ directly and is not held up by this test. error_ has
  // been cleared even when the call is refused.
  if (operation_ != kProxyOpNone) {
    if (error) *error = plat::NetError::WouldBlock;
    return -1;
  }
  if (poller_) return poller_->Send(data, n, error);
  return socket_.Send(data, n, error);
}

ptrdiff_t CProxySocket::Receive(void* data, size_t n, plat::NetError* error) {
  error_ = kProxyErrorNone;
  if (operation_ != kProxyOpNone) {
    if (error) *error = plat::NetError::WouldBlock;
    return -1;
  }
  if (poller_) return poller_->Receive(data, n, error);
  return socket_.Receive(data, n, error);
}

// Returns 1 just for a direct connection made at once. Through a proxy the result is 0 with
// lastError_ InProgress, and the outcome arrives later by callback.
int CProxySocket::Connect(const std::string& host, int port) {
  error_ = kProxyErrorNone;
  uint32_t address = 0;
  const bool resolved = plat::ResolveIPv4(host, address);
  if (type_ == kProxyNone) {
    if (!resolved) {
      lastError_ = plat::NetError::BadAddress;
      return 0;
    }
    return ConnectSockAddr({address, static_cast<uint16_t>(port)});
  }
  if (resolved) {
    int r = ConnectSockAddr({address, static_cast<uint16_t>(port)});
    // ConnectSockAddr has cleared the name. It is put back so that an HTTP request names the host,
    // while the SOCKS requests keep using the address. This is in time because the request is
    // built later, in OnConnect.
    if (r || lastError_ == plat::NetError::InProgress) targetHost_ = host;
    return r;
  }
  if (type_ == kProxySocks4) {
    // SOCKS4 carries only an address.
    error_ = kProxyErrorResolve;
    lastError_ = plat::NetError::BadAddress;
    return 0;
  }
  // SOCKS4A, SOCKS5 and HTTP let the proxy resolve the name.
  targetHost_ = host;
  // Zero makes the request builders send the name instead of an address.
  targetAddress_ = 0;
  targetPort_ = static_cast<uint16_t>(port);
  return ConnectToProxy(kProxyOpConnect);
}

int CProxySocket::ConnectSockAddr(const plat::Endpoint& target) {
  error_ = kProxyErrorNone;
  if (!poller_) {
    lastError_ = plat::NetError::Closed;
    return 0;
  }
  if (type_ == kProxyNone) {
    lastError_ = poller_->Connect(target);
    return lastError_ == plat::NetError::None ? 1 : 0;
  }
  // An old name must go, or an HTTP request would prefer it to this address.
  targetHost_.clear();
  targetAddress_ = target.address;
  targetPort_ = target.port;
  return ConnectToProxy(kProxyOpConnect);
}

int CProxySocket::ConnectForBind(const plat::Endpoint& peer) {
  error_ = kProxyErrorNone;
  targetHost_.clear();
  targetAddress_ = peer.address;
  // The request names the expected peer by address alone and carries port 0.
  targetPort_ = 0;
  return ConnectToProxy(kProxyOpBind);
}

int CProxySocket::ConnectToProxy(int operation) {
  uint32_t proxyAddress = 0;
  if (!poller_ || !plat::ResolveIPv4(proxyHost_, proxyAddress)) {
    error_ = kProxyErrorConnect;
    lastError_ = poller_ ? plat::NetError::BadAddress : plat::NetError::Closed;
    return 0;
  }
  // A connection still in progress is as good as a finished one here, since OnConnect continues
  // from the notice in both cases.
  lastError_ = poller_->Connect({proxyAddress, static_cast<uint16_t>(proxyPort_)});
  if (lastError_ != plat::NetError::None && lastError_ != plat::NetError::InProgress) {
    error_ = kProxyErrorConnect;
    return 0;
  }
  // The handshake starts once the connection to the proxy is made.
  lastError_ = plat::NetError::InProgress;
  operation_ = operation;
  // OnConnect creates a handshake only when there is none, so one left from before would block the
  // new request.
  handshake_.reset();
  return 0;
}

int CProxySocket::Listen() {
  return socket_.Listen(5) == plat::NetError::None ? 1 : 0;
}

// With a proxy there is no new socket to accept: the connection to the proxy becomes the
// connection to the peer and moves to target. target must be a different object, since its own
// socket is closed before the move.
int CProxySocket::AcceptThroughProxy(CProxySocket& target) {
  if (type_ != kProxyNone) {
    // The proxy's second reply said that the expected peer is connected to this socket.
    target.Close();
    // The poller works on the socket about to move, so it stops first; target then starts one that
    // posts to its own window.
    Unwatch();
    target.socket_ = std::move(socket_);
    target.Watch();
    return 1;
  }
  plat::NetError error = plat::NetError::None;
  plat::Socket accepted = socket_.Accept(&error);
  if (!accepted.Valid()) {
    lastError_ = error;
    return 0;
  }
  target.Close();
  target.socket_ = std::move(accepted);
  target.Watch();
  return 1;
}

// One word may carry several events. Read comes before close, so a final reply that arrives
// together with the close is used before OnClose fails the handshake. A handler may end the
// operation; OnReceive and OnClose then return at once.
void CProxySocket::OnNotice(uint32_t word) {
  const uint32_t event = plat::SocketNoticeEvent(word);
  const int code = static_cast<int>(plat::SocketNoticeError(word));
  if (event & plat::kSocketConnect) OnConnect(code);
  if (event & plat::kSocketRead) OnReceive(code);
  if (event & plat::kSocketWrite) OnSend(code);
  if (event & plat::kSocketClose) OnClose(code);
}

bool CProxySocket::SendWhole(const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  while (sent < bytes.size() && poller_) {
    plat::NetError error = plat::NetError::None;
    ptrdiff_t r = poller_->Send(bytes.data() + sent, bytes.size() - sent, &error);
    // A full send buffer counts as failure too, as the unsent rest is not kept for a later notice.
    if (r <= 0) return false;
    sent += static_cast<size_t>(r);
  }
  return sent == bytes.size();
}

void CProxySocket::FailHandshake(int error) {
  error_ = error;
  // Saved because Close resets it. OnProxyError comes last, when the socket is closed and
  // GetProxyError already gives the code.
  const int operation = operation_;
  Close();
  OnProxyError(operation);
}

// Leaves the socket open and watched. Clearing operation_ is what opens Send and Receive to the
// user.
void CProxySocket::EndHandshake() {
  handshake_.reset();
  operation_ = kProxyOpNone;
}

void CProxySocket::OnConnect(int code) {
  error_ = kProxyErrorNone;
  // The operation ends here without OnProxyError; a derived class learns of the failure from code.
  if (code != 0) {
    EndHandshake();
    return;
  }
  // A direct connection needs no handshake, and a repeated notice must not send the first request
  // twice.
  if (operation_ == kProxyOpNone || handshake_) return;
  handshake_ = std::make_unique<ProxyHandshake>(type_, operation_, targetHost_, targetAddress_,
                                                targetPort_, authenticate_, user_, password_);
  std::vector<uint8_t> request = handshake_->Start();
  if (!request.empty() && !SendWhole(request)) FailHandshake(kProxyErrorProtocol);
}

void CProxySocket::OnReceive(int) {
  if (operation_ == kProxyOpNone) return;
  if (!handshake_ || handshake_->Step() == 0) {
    // Bytes before any request was sent.
    FailHandshake(kProxyErrorProtocol);
    return;
  }
  uint8_t buffer[512];
  // Tested again after each result, because HandleResult may have ended the handshake and
  // destroyed it.
  while (handshake_ && operation_ != kProxyOpNone) {
    // Asking for no more than the step wants leaves the first bytes of the tunnel in the socket.
    const size_t wanted = std::min(handshake_->Wanted(), sizeof buffer);
    if (wanted == 0) return;
    plat::NetError error = plat::NetError::None;
    ptrdiff_t got = poller_->Receive(buffer, wanted, &error);
    if (got < 0 && error == plat::NetError::WouldBlock) return;  // the rest comes later
    if (got <= 0) {
      // A failed receive, or the proxy closed before its reply was complete.
      const bool credentials = type_ == kProxySocks5 && handshake_->Step() == 2;
      FailHandshake(credentials ? kProxyErrorAuth : kProxyErrorProtocol);
      return;
    }
    HandleResult(handshake_->Feed(buffer, static_cast<size_t>(got)));
  }
}

void CProxySocket::HandleResult(ProxyHandshake::Result result) {
  switch (result) {
    case ProxyHandshake::kMore:
      return;
    case ProxyHandshake::kSend:
      if (!SendWhole(handshake_->TakeOutput())) FailHandshake(kProxyErrorProtocol);
      return;
    case ProxyHandshake::kConnected:
      // Done before the callback, so that an OnSend override can send at once instead of getting
      // WouldBlock.
      EndHandshake();
      OnSend(0);
      return;
    case ProxyHandshake::kBound: {
      uint32_t address = handshake_->BoundAddress();
      // Zero stands for a reply without a usable IPv4 address, or one of 0.0.0.0.
      if (address == 0) {
        // The proxy listens on its own address.
        plat::Endpoint proxy;
        if (!socket_.PeerEndpoint(proxy)) {
          FailHandshake(kProxyErrorProtocol);
          return;
        }
        address = proxy.address;
      }
      // The operation stays active and the handshake is kept, since the second reply with the
      // peer's arrival is still to come.
      OnProxyBound(address, handshake_->BoundPort());
      return;
    }
    case ProxyHandshake::kAccepted:
      EndHandshake();
      OnAccept(0);
      return;
    case ProxyHandshake::kFailed:
      // The code is copied out before FailHandshake destroys the handshake that holds it.
      FailHandshake(handshake_->Error());
      return;
  }
}

void CProxySocket::OnClose(int) {
  // Outside an operation the close is left to derived classes.
  if (operation_ != kProxyOpNone) FailHandshake(kProxyErrorProtocol);
}

// --- blocking -------------------------------------------------------------------------------

int CBlockingProxySocket::ConnectWithTimeout(const std::string& targetHost, int targetPort,
                                             int type, const std::string& proxyHost, int proxyPort,
                                             const char* user, const char* password,
                                             int timeoutSec) {
  switch (type) {
    case kProxyNone:
      SetProxy(kProxyNone);
      break;
    case kProxySocks4:
    case kProxySocks4A:
      SetProxy(type, proxyHost, proxyPort);
      break;
    case kProxySocks5:
    case kProxyHttp:
      // A null user means no credentials, while a null password with a user counts as an empty
      // one.
      if (user)
        SetProxy(type, proxyHost, proxyPort, user, password ? password : "");
      else
        SetProxy(type, proxyHost, proxyPort);
      break;
    default:
      return 0;
  }
  if (!Create()) return 0;
  // Reset before Connect, so that an earlier use of the object cannot decide this one.
  event_.Reset();
  sendCount_ = 0;
  failed_ = false;
  // The return value is not used, as 0 also stands for a connection under way; the two error
  // values tell the cases apart.
  Connect(targetHost, targetPort);
  if (GetProxyError() != kProxyErrorNone) failed_ = true;
  if (!failed_ && LastError() != plat::NetError::None && LastError() != plat::NetError::InProgress)
    failed_ = true;

  // A negative timeout counts as 0, which still checks the event once before giving up.
  const uint64_t deadline = plat::NowMs() + static_cast<uint64_t>(std::max(timeoutSec, 0)) * 1000;
  for (;;) {
    // Comes before the event test because failures set the event as well; the other way round, a
    // failed connection would return 1.
    if (failed_) break;
    if (event_.Wait(0)) return 1;
    const uint64_t now = plat::NowMs();
    if (now >= deadline) break;
    std::optional<int> quit;
    // Socket notices are handled on this thread while it waits, so the loop has to keep
    // dispatching. The wait is cut into slices of at most 50 ms: with 120 ms left it waits 50,
    // with 30 left it waits 30.
    plat::WaitAndDispatch(static_cast<uint32_t>(std::min<uint64_t>(deadline - now, 50)), &quit);
    // A quit message ends the wait; it is not passed on.
    if (quit) break;
  }
  // Failure, timeout and quit end here with the socket closed; success returned earlier and left
  // it open.
  Close();
  return 0;
}

void CBlockingProxySocket::OnSend(int code) {
  CProxySocket::OnSend(code);
  // The first notice tells that the TCP connection is made, the second that the proxy opened
  // the tunnel; a direct connection has no second one.
  ++sendCount_;
  if (sendCount_ >= (GetProxyType() == kProxyNone ? 1 : 2)) event_.Set();
}

void CBlockingProxySocket::OnConnect(int code) {
  CProxySocket::OnConnect(code);
  // The base class does not call OnProxyError for a failed TCP connection, so the wait is ended
  // here.
  if (code != 0) {
    failed_ = true;
    event_.Set();
  }
}

// Runs inside FailHandshake, after the socket is closed, so it just records the result for the
// waiting loop.
void CBlockingProxySocket::OnProxyError(int) {
  failed_ = true;
  event_.Set();
}
