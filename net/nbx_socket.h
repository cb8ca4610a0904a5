// NbxSocket: one TCP connection that carries requests with replies and pushed messages.
//
// Each connection owns a worker thread with a hidden loop window. The worker's own loop watches
// the socket (no thread of its own) and tells the worker, on its thread, when bytes wait, when
// the socket can take bytes again and when the peer went away; the worker reads until the
// socket would block, cuts the stream into frames,
// reassembles and decodes messages, and posts every pushed message to the notify targets as
// WM_NET_MESSAGE. Requests are sent on the caller's thread, which then waits for the reply to
// that very request, a time-out, the connection's end or Close. While it waits, the caller
// reads the socket itself (the worker's loop stops watching for bytes meanwhile), so that a
// reply reaches it without a second thread in between; pushes read on the way are posted just
// as the worker posts them.
//
// WM_NET_MESSAGE carries an NbxNetMessage payload (route block and message, both owned by the
// payload, so whoever ends up holding the message frees them); w is the message id and l the
// connection token. A receiver drops what a closed or older connection posted: IsCurrent.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "net/nbx_buffer.h"
#include "net/nbx_codec.h"
#include "net/nbx_frame.h"
#include "net/nbx_message.h"
#include "platform/loop.h"
#include "platform/poller.h"
#include "platform/socket.h"
#include "platform/sync.h"

// A message from a connection to its notify targets.
constexpr uint32_t WM_NET_MESSAGE = 0x7E9;
// The worker window's socket notice (l: the poller's notice word). The worker's poller hands its
// notices to the worker directly; the window still takes them as messages.
constexpr uint32_t WM_NBX_SOCKET = 0x2B11;
// The ready ping to the worker thread.
constexpr uint32_t WM_NBX_READY = 0x2B12;

// Local reply codes of the request path, and the reply whose data is an error text.
enum : uint32_t {
  kNbxReplyTimedOut = 1030,
  kNbxReplyNotConnected = 1031,
  kNbxReplyErrorText = 60031,
};

// The two blocks that travel with WM_NET_MESSAGE.
struct NbxNetMessage {
  std::unique_ptr<NbxRouteBlock> route;
  std::unique_ptr<NbxMessage> message;
};
using NbxNetPayload = plat::ValuePayload<NbxNetMessage>;

// The text of a reply that carries one: its data up to the first zero byte, never past the
// message's length.
std::string NbxReplyText(const NbxMessage& message);

// The reply code and text of a request that SendRequest failed: kNbxReplyTimedOut and
// "请求处理超时。" when its wait ran out, kNbxReplyNotConnected and "与服务器连接断开。" when the
// connection was lost, otherwise "请求发送失败。" with *replyId left as it was.
const char* NbxRequestFailure(int timedOut, int connectionLost, uint32_t* replyId);

// Process-wide connection tokens, counted from 1.
uint32_t NextConnectionToken();
// The key of a peer context: "host:port" (an empty host when none is given).
std::string MakePeerKey(const char* host, int port);
// Resolves a host (dotted address or name; empty: the any-address). Returns 1 or 0.
int ResolveAddress(const char* host, int port, plat::Endpoint* out);

class NbxSocket;

// The state of one peer of a connection: its frame reader and reassembler, its numbering of
// messages and fragments, the reply stored for the waiting request, and its event.
class NbxPeerContext final : public NbxReassembler::Sink, public NbxFrameHandler {
 public:
  NbxPeerContext(NbxSocket& owner, int maxChunk);

  void DeliverPush(const uint8_t* message, size_t n) override;
  void DeliverReply(const uint8_t* message, size_t n) override;
  int32_t RouteSocket() override;
  uint32_t RouteToken() override;
  int DispatchFrame(const uint8_t* frame, uint32_t n) override;

  NbxSocket& owner;
  std::atomic<int> cancelCount{0};
  plat::Event event{true};  // a reply was stored, the peer went away, or (mode 1) first data

  // Guarded by replyLock: the request whose reply is accepted (0: none) and that reply.
  std::mutex replyLock;
  uint32_t waitingId = 0;
  std::unique_ptr<NbxMessage> storedReply;
  uint32_t storedId = 0;
  bool lost = false;  // the connection ended or broke

  NbxReassembler reassembler;
  NbxFrameReader reader;
  NbxFrameWriter writer;
  std::atomic<uint32_t> lastSentId{0};  // the newest message id sent
};

class NbxSocket {
 public:
  // The socket does not own the key. maxChunk is the chunk limit of sent messages (1..4000).
  NbxSocket(const uint8_t* key, int keyBits, uint32_t cryptFlags, uint32_t zipFlags, int crcFlag,
            int maxChunk);
  virtual ~NbxSocket();
  NbxSocket(const NbxSocket&) = delete;
  NbxSocket& operator=(const NbxSocket&) = delete;

  // Connects to host:port within connectTimeoutSec, then runs the connection. mode 0: the
  // greeting [n][bytes] goes out first; otherwise the server must send something within
  // waitMs (those bytes are dropped). Returns 1 or 0 (everything undone).
  virtual int Connect(const char* host, int port, int connectTimeoutSec,
                      plat::WindowId notifyWindow, plat::ThreadId notifyThread, int mode,
                      const void* greeting, int greetingLength, uint32_t waitMs);
  // Ends the connection: wakes every wait, joins the worker, lets running sends finish, then
  // closes the socket and frees the contexts. The token becomes 0. The object can connect again.
  virtual void Close();
  // Runs the connection over a socket that is already connected (through a proxy); the socket
  // is handed over and closed by this object from now on.
  virtual int Attach(plat::Socket socket, plat::WindowId notifyWindow, plat::ThreadId notifyThread,
                     int mode, const void* greeting, int greetingLength, uint32_t waitMs,
                     const char* host, int port, int connectTimeoutSec);
  // Sends one message; with route.replyWanted waits up to waitMs for the reply to it, which
  // goes to *reply. Crypt and zip flags 0 take the socket's own. Returns 1 or 0. On 0,
  // *timedOut is 1 when the wait ran out or Close ended it, and *connectionLost (when given)
  // is 1 when the peer closed, the connection failed or a send broke it during the call.
  virtual int SendRequest(const NbxRouteBlock& route, const NbxMessage& message, NbxMessage* reply,
                          int* timedOut, uint32_t waitMs, uint32_t cryptFlags, uint32_t zipFlags,
                          int crcFlag, const char* host, int port, int* connectionLost = nullptr);

  virtual int GetSocket() const;
  virtual uint32_t GetToken() const { return token_.load(); }
  virtual uint32_t SetToken(uint32_t token) { return token_.exchange(token); }
  // Whether the socket has a peer and the connection has neither ended nor broken.
  virtual bool IsConnected() const;
  virtual int SetCipherKey(const uint8_t* key, int keyBits, uint32_t cryptFlags, uint32_t zipFlags);

  // Whether a message came from this connection as it is now (not from a closed one).
  bool IsCurrent(const NbxRouteBlock& route) const {
    return route.token != 0 && route.token == GetToken();
  }
  uint64_t TotalBytes() const { return totalBytes_.load(); }
  uint32_t ReadCount() const { return readCount_.load(); }

 protected:
  friend class NbxPeerContext;

  virtual int Create(plat::Socket socket, plat::WindowId notifyWindow, plat::ThreadId notifyThread,
                     int mode, const void* greeting, int greetingLength, uint32_t waitMs,
                     const char* host, int port, int connectTimeoutSec, bool alreadyConnected);

  // Peer contexts, under the socket lock.
  virtual void CancelContexts();
  virtual void ClearContexts();
  virtual int AddContext(const char* host, int port);
  virtual std::shared_ptr<NbxPeerContext> FindContext(const char* host, int port, std::string* key);
  virtual std::shared_ptr<NbxPeerContext> FirstContext(std::string* key);
  virtual void SetContext(const char* host, int port, std::shared_ptr<NbxPeerContext> context);

  virtual plat::Socket CreateSocket();
  virtual int ConnectSocket(const char* host, int port, int timeoutSec, bool alreadyConnected);
  virtual int BindSocket(const char* host, int port);
  virtual bool CreateNotifyWindow();
  virtual int WaitThreadReady(plat::ThreadId thread);
  virtual void ThreadMain();

  virtual int DispatchFrame(const uint8_t* frame, uint32_t n, NbxPeerContext& context);
  virtual void DeliverPush(const uint8_t* buffer, size_t length, NbxPeerContext& context);
  virtual void DeliverReply(const uint8_t* buffer, size_t length, NbxPeerContext& context);
  virtual void PostError();
  virtual void PostClosed();
  virtual int OnReadable();
  virtual void OnWritable();
  virtual int SendFragments(NbxPeerContext& context, const NbxBuffer& chunks, uint32_t messageId,
                            bool replyWanted, int crcFlag);
  virtual int SendGreeting(const void* data, int n);
  virtual ptrdiff_t RecvFrom(void* buffer, size_t length, plat::NetError* error);
  virtual ptrdiff_t SendTo(const void* buffer, size_t length, plat::NetError* error);
  // Reads until the socket would block, feeding each block to the context's frame reader
  // (unless discarded); *ok becomes 0 when a frame was bad. Returns the bytes read.
  virtual size_t ReceiveAll(NbxPeerContext& context, bool discard, int* ok);
  virtual size_t SendAll(const uint8_t* data, size_t n);
  virtual size_t GetRecvBlockSize() const { return 4096; }
  // A hook for raw received bytes; non-zero means they were consumed and are not framed.
  virtual int OnRawData(NbxPeerContext& context, const uint8_t* data, size_t length);
  virtual int WaitContextEvent(uint32_t waitMs, const char* host, int port);
  virtual int OnFirstData(NbxPeerContext& context);

 private:
  void OnSocketNotice(uint32_t word);
  // Reads what waits on the socket into the first context (under receiveLock_). *ended becomes
  // true when a read found the end of the stream or an error, which the worker then tells.
  int DrainReceived(bool* ended);
  // The wait of a request for its reply while the caller reads the socket itself: 1 reply
  // stored, 0 connection lost, -1 time-out or Close, -2 the reading went back to the worker
  // (the stream ended) with the wait not yet decided.
  int WaitReadingOwnReply(NbxPeerContext& context, uint32_t id, uint64_t deadline,
                          NbxMessage* reply);
  // Wakes a caller that waits on the socket and the wake-up descriptor.
  void WakeOwnReader();
  // Posts a WM_NET_MESSAGE to each notify target, each with its own blocks.
  void PostNet(std::unique_ptr<NbxRouteBlock> route, std::unique_ptr<NbxMessage> message);
  void PostLocal(uint32_t id);
  // The connection can no longer be used: every waiting request wakes up and fails.
  void MarkLost();

  // Settings.
  const uint8_t* key_;
  int keyBits_;
  uint32_t cryptFlags_;
  uint32_t zipFlags_;
  int crcFlag_;
  int maxChunk_;
  int mode_ = 0;
  plat::WindowId notifyWindow_ = 0;
  plat::ThreadId notifyThread_ = 0;

  plat::Socket socket_;
  std::atomic<uint32_t> token_{0};
  plat::Thread worker_;
  plat::Event quitEvent_{true};
  plat::Event writableEvent_{false};
  plat::Event readyEvent_{true};
  std::atomic<bool> setupFailed_{false};
  plat::WindowId window_ = 0;  // the worker's hidden window
  // Made by the worker once its window exists; freed by Close after the worker and the sends.
  std::unique_ptr<plat::SocketPoller> poller_;
  std::atomic<plat::SocketPoller*> activePoller_{nullptr};
  std::atomic<uint64_t> totalBytes_{0};
  std::atomic<uint32_t> readCount_{0};
  std::atomic<bool> peerLost_{false};
  bool awaitingFirstData_ = false;  // mode 1 until the server's first bytes (worker thread)

  // The receive side (the contexts' frame readers, awaitingFirstData_, the read count) is fed
  // by one thread at a time: the worker, or a caller that reads its own reply while it waits.
  std::mutex receiveLock_;
  // Wakes a caller that waits for its reply on the socket itself (an eventfd; -1: none, and
  // callers then wait to be handed their reply by the worker).
  int wakeFd_ = -1;
  std::atomic<int> ownReaders_{0};  // callers in WaitReadingOwnReply
  // Under receiveLock_: the last drain ended on the stream's end, or on an error (which the
  // close notice then reports as an error, whoever read it).
  bool streamEnded_ = false;
  bool receiveFailed_ = false;
  std::atomic<bool> linked_{false};  // the socket has a peer (set by Create, cleared by Close)

  plat::RecursiveMutex socketLock_;
  std::map<std::string, std::shared_ptr<NbxPeerContext>> peers_;
  std::atomic<int> activeSends_{0};
};
