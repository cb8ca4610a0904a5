#include "net/nbx_socket.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/clock.h"

namespace {

std::atomic<uint32_t> g_connectionToken{0};

// Counts one running send for the length of a call.
class ActiveSend {
 public:
  explicit ActiveSend(std::atomic<int>& count) : count_(count) { count_.fetch_add(1); }
  ~ActiveSend() { count_.fetch_sub(1); }

 private:
  std::atomic<int>& count_;
};

// Tries of the ready ping while the worker has no queue yet, and the pause between them.
constexpr int kReadyPingTries = 2500;
constexpr uint32_t kReadyPingStepMs = 2;
// How long Create waits for the worker to answer the ready ping.
constexpr uint32_t kReadyWaitMs = 5000;
// How long a blocked send waits for the socket to take bytes again.
constexpr uint32_t kWritableWaitMs = 1000;

// Set while a caller drains the socket for its own reply: what it stores or breaks there needs
// no wake-up of itself.
thread_local bool t_readingOwnReply = false;

// Moves the reply to request `id` out of the context, or tells that the connection was lost
// (under the context's reply lock): 1 reply taken, 0 lost, -1 neither yet.
int TakeOutcome(NbxPeerContext& context, uint32_t id, NbxMessage* reply) {
  if (context.storedReply && context.storedId == id) {
    if (reply) *reply = std::move(*context.storedReply);
    context.storedReply.reset();
    context.waitingId = 0;
    return 1;
  }
  if (context.lost) {
    context.waitingId = 0;
    return 0;
  }
  return -1;
}

// Resumes the worker's reading when the request's own reading ends, however it ends.
class ReadingHandOver {
 public:
  explicit ReadingHandOver(plat::SocketPoller* poller) : poller_(poller) {
    if (poller_) poller_->SuspendReading();
  }
  ~ReadingHandOver() { Release(); }
  ReadingHandOver(const ReadingHandOver&) = delete;
  ReadingHandOver& operator=(const ReadingHandOver&) = delete;
  bool Active() const { return poller_ != nullptr; }
  void Release() {
    if (poller_) poller_->ResumeReading();
    poller_ = nullptr;
  }

 private:
  plat::SocketPoller* poller_;
};

}  // namespace

std::string NbxReplyText(const NbxMessage& message) {
  if (!message.data || message.length == 0) return {};
  const char* p = reinterpret_cast<const char*>(message.data.get());
  return std::string(p, strnlen(p, message.length));
}

const char* NbxRequestFailure(int timedOut, int connectionLost, uint32_t* replyId) {
  if (timedOut) {
    *replyId = kNbxReplyTimedOut;
    return "请求处理超时。";
  }
  if (connectionLost) {
    *replyId = kNbxReplyNotConnected;
    return "与服务器连接断开。";
  }
  return "请求发送失败。";
}

uint32_t NextConnectionToken() {
  uint32_t token;
  do {
    token = g_connectionToken.fetch_add(1) + 1;
  } while (token == 0);
  return token;
}

std::string MakePeerKey(const char* host, int port) {
  return std::string(host ? host : "") + ":" + std::to_string(port);
}

int ResolveAddress(const char* host, int port, plat::Endpoint* out) {
  uint32_t address = 0;
  if (!plat::ResolveIPv4(host ? host : "", address)) return 0;
  out->address = address;
  out->port = static_cast<uint16_t>(port);
  return 1;
}

// --- peer context ---------------------------------------------------------------------------

NbxPeerContext::NbxPeerContext(NbxSocket& o, int maxChunk)
    : owner(o), reassembler(*this), reader(*this, maxChunk) {}

void NbxPeerContext::DeliverPush(const uint8_t* message, size_t n) {
  owner.DeliverPush(message, n, *this);
}

void NbxPeerContext::DeliverReply(const uint8_t* message, size_t n) {
  owner.DeliverReply(message, n, *this);
}

int32_t NbxPeerContext::RouteSocket() {
  return owner.GetSocket();
}

uint32_t NbxPeerContext::RouteToken() {
  return owner.GetToken();
}

int NbxPeerContext::DispatchFrame(const uint8_t* frame, uint32_t n) {
  return owner.DispatchFrame(frame, n, *this);
}

// --- socket ---------------------------------------------------------------------------------

NbxSocket::NbxSocket(const uint8_t* key, int keyBits, uint32_t cryptFlags, uint32_t zipFlags,
                     int crcFlag, int maxChunk)
    : key_(key),
      keyBits_(keyBits),
      cryptFlags_(cryptFlags),
      zipFlags_(zipFlags),
      crcFlag_(crcFlag),
      maxChunk_(maxChunk),
      wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

NbxSocket::~NbxSocket() {
  Close();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

int NbxSocket::GetSocket() const {
  return socket_.Fd();
}

bool NbxSocket::IsConnected() const {
  return socket_.Valid() && !peerLost_.load() && socket_.IsConnected();
}

int NbxSocket::SetCipherKey(const uint8_t* key, int keyBits, uint32_t cryptFlags,
                            uint32_t zipFlags) {
  key_ = key;
  keyBits_ = keyBits;
  cryptFlags_ = cryptFlags;
  zipFlags_ = zipFlags;
  return 1;
}

int NbxSocket::Connect(const char* host, int port, int connectTimeoutSec,
                       plat::WindowId notifyWindow, plat::ThreadId notifyThread, int mode,
                       const void* greeting, int greetingLength, uint32_t waitMs) {
  return Create(CreateSocket(), notifyWindow, notifyThread, mode, greeting, greetingLength, waitMs,
                host, port, connectTimeoutSec, false);
}

int NbxSocket::Attach(plat::Socket socket, plat::WindowId notifyWindow, plat::ThreadId notifyThread,
                      int mode, const void* greeting, int greetingLength, uint32_t waitMs,
                      const char* host, int port, int connectTimeoutSec) {
  return Create(std::move(socket), notifyWindow, notifyThread, mode, greeting, greetingLength,
                waitMs, host, port, connectTimeoutSec, true);
}

plat::Socket NbxSocket::CreateSocket() {
  return plat::Socket::OpenTcp();
}

int NbxSocket::Create(plat::Socket socket, plat::WindowId notifyWindow, plat::ThreadId notifyThread,
                      int mode, const void* greeting, int greetingLength, uint32_t waitMs,
                      const char* host, int port, int connectTimeoutSec, bool alreadyConnected) {
  // A connection still running is ended first: one socket, one worker at a time.
  Close();
  mode_ = mode;
  notifyWindow_ = notifyWindow;
  notifyThread_ = notifyThread;
  quitEvent_.Reset();
  writableEvent_.Reset();
  readyEvent_.Reset();
  setupFailed_ = false;
  peerLost_ = false;
  awaitingFirstData_ = mode != 0;
  streamEnded_ = false;
  receiveFailed_ = false;
  socket_ = std::move(socket);
  SetToken(NextConnectionToken());

  bool ok = socket_.Valid() && ConnectSocket(host, port, connectTimeoutSec, alreadyConnected);
  linked_ = ok;
  // One small request and one reply at a time: no waiting for more bytes to fill a segment.
  if (ok) socket_.SetNoDelay(true);
  ok = ok && AddContext(host, port);
  ok = ok && (mode_ != 0 || SendGreeting(greeting, greetingLength));
  ok = ok && worker_.Start([this] { ThreadMain(); });
  ok = ok && WaitThreadReady(worker_.Id());
  ok = ok && (mode_ == 0 || WaitContextEvent(waitMs, host, port));
  if (!ok) {
    Close();
    return 0;
  }
  return 1;
}

int NbxSocket::ConnectSocket(const char* host, int port, int timeoutSec, bool alreadyConnected) {
  if (alreadyConnected) return 1;
  plat::Endpoint peer;
  if (!ResolveAddress(host, port, &peer)) return 0;
  int timeoutMs = timeoutSec > 0 ? timeoutSec * 1000 : 0;
  return socket_.ConnectWithTimeout(peer, timeoutMs) == plat::NetError::None ? 1 : 0;
}

int NbxSocket::BindSocket(const char* host, int port) {
  plat::Endpoint local;
  if (!ResolveAddress(host, port, &local)) return 0;
  return socket_.Bind(local) == plat::NetError::None ? 1 : 0;
}

bool NbxSocket::CreateNotifyWindow() {
  window_ = plat::MakeWindow([this](plat::Message& msg) -> intptr_t {
    if (msg.code == WM_NBX_SOCKET) {
      OnSocketNotice(static_cast<uint32_t>(msg.l));
      return 0;
    }
    return plat::DefaultHandler(msg);
  });
  return window_ != 0;
}

void NbxSocket::ThreadMain() {
  if (!CreateNotifyWindow()) {
    setupFailed_ = true;
    readyEvent_.Set();
    return;
  }
  plat::SetThreadHandler([this](plat::Message& msg) {
    if (msg.code == WM_NBX_READY) readyEvent_.Set();
  });
  // The socket is watched by this thread's own loop, and each notice is handled right where the
  // loop finds it: a reply is read, decoded and handed to its waiting caller without another
  // thread in between.
  poller_ = std::make_unique<plat::SocketPoller>(
      socket_, [this](const plat::SocketNotice& notice) { OnSocketNotice(notice.Word()); },
      plat::kSocketRead | plat::kSocketWrite | plat::kSocketClose);
  if (!poller_->Start()) {
    setupFailed_ = true;
    readyEvent_.Set();
  } else {
    activePoller_ = poller_.get();
    // Close posts the quit message only once this thread has a queue; a quit that came
    // before it is seen here.
    if (!quitEvent_.IsSet()) plat::RunLoop();
  }
  plat::RemoveWindow(window_);
  window_ = 0;
}

int NbxSocket::WaitThreadReady(plat::ThreadId thread) {
  // The ping can only be queued once the worker has its queue: it is tried again every few
  // milliseconds, for about five seconds at most.
  for (int tries = 0; !plat::PostToThread(thread, WM_NBX_READY); ++tries) {
    if (tries >= kReadyPingTries || quitEvent_.Wait(kReadyPingStepMs)) return 0;
  }
  // The worker answers only after its window and poller are in place.
  if (!readyEvent_.Wait(kReadyWaitMs)) return 0;
  return setupFailed_ ? 0 : 1;
}

int NbxSocket::WaitContextEvent(uint32_t waitMs, const char* host, int port) {
  std::shared_ptr<NbxPeerContext> context = FindContext(host, port, nullptr);
  if (!context) return 0;
  if (!context->event.Wait(waitMs)) return 0;
  context->event.Reset();
  return peerLost_ ? 0 : 1;
}

int NbxSocket::OnFirstData(NbxPeerContext& context) {
  if (mode_ == 0) return 0;
  context.event.Set();
  return 1;
}

void NbxSocket::Close() {
  quitEvent_.Set();
  WakeOwnReader();
  CancelContexts();
  if (worker_.Id() != 0) {
    // Fails only when the worker has no queue (not yet, or no more): it then sees the quit
    // event itself.
    plat::PostToThread(worker_.Id(), plat::kMsgQuit);
    worker_.Join();
  }
  // Sends still running were woken by the quit event; none of them may outlive the socket.
  while (activeSends_.load() > 0) plat::SleepMs(1);
  activePoller_ = nullptr;
  if (poller_) {
    poller_->Stop();
    poller_.reset();
  }
  linked_ = false;
  socket_.Close();
  SetToken(0);
  writableEvent_.Reset();
  readyEvent_.Reset();
  totalBytes_ = 0;
  readCount_ = 0;
  ClearContexts();
}

// --- contexts -------------------------------------------------------------------------------

void NbxSocket::CancelContexts() {
  std::lock_guard lock(socketLock_);
  for (auto& [key, context] : peers_) context->cancelCount.fetch_add(1);
}

void NbxSocket::ClearContexts() {
  std::lock_guard lock(socketLock_);
  peers_.clear();
}

int NbxSocket::AddContext(const char* host, int port) {
  auto context = std::make_shared<NbxPeerContext>(*this, maxChunk_);
  std::lock_guard lock(socketLock_);
  peers_[MakePeerKey(host, port)] = std::move(context);
  return 1;
}

std::shared_ptr<NbxPeerContext> NbxSocket::FindContext(const char* host, int port,
                                                       std::string* key) {
  std::string k = MakePeerKey(host, port);
  std::lock_guard lock(socketLock_);
  auto it = peers_.find(k);
  if (it == peers_.end()) return nullptr;
  if (key) *key = k;
  return it->second;
}

std::shared_ptr<NbxPeerContext> NbxSocket::FirstContext(std::string* key) {
  std::lock_guard lock(socketLock_);
  if (peers_.empty()) return nullptr;
  if (key) *key = peers_.begin()->first;
  return peers_.begin()->second;
}

void NbxSocket::SetContext(const char* host, int port, std::shared_ptr<NbxPeerContext> context) {
  std::lock_guard lock(socketLock_);
  peers_[MakePeerKey(host, port)] = std::move(context);
}

// --- sending --------------------------------------------------------------------------------

ptrdiff_t NbxSocket::SendTo(const void* buffer, size_t length, plat::NetError* error) {
  if (plat::SocketPoller* poller = activePoller_.load()) return poller->Send(buffer, length, error);
  return socket_.Send(buffer, length, error);
}

size_t NbxSocket::SendAll(const uint8_t* data, size_t n) {
  size_t sent = 0;
  while (sent < n) {
    plat::NetError error = plat::NetError::None;
    ptrdiff_t r = SendTo(data + sent, n - sent, &error);
    if (r > 0) {
      sent += static_cast<size_t>(r);
      continue;
    }
    if (r < 0 && error == plat::NetError::WouldBlock) {
      if (plat::WaitEither(quitEvent_, writableEvent_, kWritableWaitMs) == 1) continue;
    }
    break;
  }
  return sent;
}

int NbxSocket::SendGreeting(const void* data, int n) {
  if (!socket_.Valid() || !socket_.IsConnected() || n < 0) return 0;
  std::vector<uint8_t> out(4 + static_cast<size_t>(n));
  NbxStore32(out.data(), static_cast<uint32_t>(n));
  if (n > 0) std::memcpy(out.data() + 4, data, static_cast<size_t>(n));
  return SendAll(out.data(), out.size()) == out.size() ? 1 : 0;
}

int NbxSocket::SendFragments(NbxPeerContext& context, const NbxBuffer& chunks, uint32_t messageId,
                             bool replyWanted, int crcFlag) {
  // The connection's own state, not the socket's: asking the kernel costs a call per request.
  if (context.cancelCount.load() > 0 || !socket_.Valid() || !linked_ || peerLost_) return 0;
  context.lastSentId = messageId;
  if (replyWanted) context.reassembler.ExpectReply(messageId);
  bool anySent = false;
  bool broken = false;
  int frames = context.writer.WriteFrames(chunks.GetData(), chunks.GetSize(), messageId,
                                          replyWanted, crcFlag == 1 || crcFlag_ != 0,
                                          [&](const uint8_t* frame, size_t size) {
                                            size_t sent = SendAll(frame, size);
                                            if (sent > 0) anySent = true;
                                            if (sent != size && anySent) broken = true;
                                            return sent == size;
                                          });
  if (broken) {
    // Part of the message is on the stream: the peer can no longer find the next frame.
    MarkLost();
    PostLocal(kNbxMsgConnectionError);
  }
  return frames > 0 ? 1 : 0;
}

int NbxSocket::SendRequest(const NbxRouteBlock& route, const NbxMessage& message, NbxMessage* reply,
                           int* timedOut, uint32_t waitMs, uint32_t cryptFlags, uint32_t zipFlags,
                           int crcFlag, const char* host, int port, int* connectionLost) {
  ActiveSend active(activeSends_);
  if (timedOut) *timedOut = 0;
  if (connectionLost) *connectionLost = 0;
  std::shared_ptr<NbxPeerContext> context = FindContext(host, port, nullptr);
  if (!context) context = FirstContext(nullptr);
  if (!context || context->cancelCount.load() > 0) return 0;
  if (peerLost_) {
    if (connectionLost) *connectionLost = 1;
    return 0;
  }

  NbxBuffer chunks;
  if (!EncodeMessage(message, key_, keyBits_, cryptFlags ? cryptFlags : cryptFlags_,
                     zipFlags ? zipFlags : zipFlags_, maxChunk_, chunks))
    return 0;

  const bool wantReply = route.replyWanted != 0;
  const uint32_t id = context->writer.NextMessageId();
  {
    // From now on only the reply to this request is stored.
    std::lock_guard lock(context->replyLock);
    context->waitingId = wantReply ? id : 0;
    context->storedReply.reset();
    context->storedId = 0;
    context->event.Reset();
  }
  auto stopWaiting = [&] {
    std::lock_guard lock(context->replyLock);
    context->waitingId = 0;
    context->storedReply.reset();
  };
  // The caller reads its own reply: the worker's loop stops watching for bytes from before the
  // request goes out until the wait is over.
  ReadingHandOver handOver(wantReply && wakeFd_ >= 0 ? activePoller_.load() : nullptr);
  if (!SendFragments(*context, chunks, id, wantReply, crcFlag)) {
    stopWaiting();
    if (connectionLost && peerLost_) *connectionLost = 1;
    return 0;
  }
  if (!wantReply) return 1;

  const uint64_t deadline = plat::NowMs() + waitMs;
  if (handOver.Active()) {
    const int outcome = WaitReadingOwnReply(*context, id, deadline, reply);
    handOver.Release();
    if (outcome == 1) return 1;
    if (outcome == 0) {
      if (connectionLost) *connectionLost = 1;
      return 0;
    }
    // -2: the stream ended and the worker reads again; it tells the end, and the wait below
    // hears of it.
    if (outcome == -1) {
      stopWaiting();
      if (timedOut) *timedOut = 1;
      return 0;
    }
  }
  for (;;) {
    uint64_t now = plat::NowMs();
    uint32_t left = now >= deadline ? 0 : static_cast<uint32_t>(deadline - now);
    if (plat::WaitEither(quitEvent_, context->event, left) != 1) break;
    std::lock_guard lock(context->replyLock);
    const int outcome = TakeOutcome(*context, id, reply);
    if (outcome == 1) return 1;
    if (outcome == 0) {
      if (connectionLost) *connectionLost = 1;
      return 0;
    }
    context->event.Reset();
  }
  stopWaiting();
  if (timedOut) *timedOut = 1;
  return 0;
}

int NbxSocket::WaitReadingOwnReply(NbxPeerContext& context, uint32_t id, uint64_t deadline,
                                   NbxMessage* reply) {
  ownReaders_.fetch_add(1);
  const int fd = socket_.Fd();
  int outcome = -1;
  bool ended = false;
  // Reads what waits (when the socket said so), then looks whether the wait is decided.
  auto decided = [&](bool readable) {
    if (readable) {
      std::lock_guard lock(receiveLock_);
      t_readingOwnReply = true;
      if (!DrainReceived(&ended)) PostError();
      t_readingOwnReply = false;
    }
    {
      std::lock_guard lock(context.replyLock);
      outcome = TakeOutcome(context, id, reply);
    }
    return outcome >= 0 || ended || quitEvent_.IsSet();
  };
  const uint64_t now = plat::NowMs();
  const uint32_t total =
      now >= deadline ? 0 : static_cast<uint32_t>(std::min<uint64_t>(deadline - now, UINT32_MAX));
  // The pieces are real time, as every wait of the platform is; only the request's deadline
  // comes from the installed clock.
  using RealClock = std::chrono::steady_clock;
  plat::SlicedWait(total, [&](uint32_t ms) {
    const RealClock::time_point pieceEnd = RealClock::now() + std::chrono::milliseconds(ms);
    bool readable = false;
    for (;;) {
      if (decided(readable)) return true;
      const RealClock::time_point t = RealClock::now();
      if (t >= pieceEnd) return false;
      // Bytes on the socket, or a wake-up: the worker stored the reply or saw the end, or Close.
      pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(pieceEnd - t).count();
      ::poll(fds, 2, static_cast<int>(std::min<int64_t>(left, INT_MAX)));
      readable = fds[0].revents != 0;
      if (fds[1].revents & POLLIN) {
        uint64_t count;
        (void)!::read(wakeFd_, &count, sizeof count);
      }
    }
  });
  ownReaders_.fetch_sub(1);
  if (outcome >= 0) return outcome;
  return ended && !quitEvent_.IsSet() ? -2 : -1;
}

void NbxSocket::WakeOwnReader() {
  if (wakeFd_ < 0 || t_readingOwnReply || ownReaders_.load() == 0) return;
  const uint64_t one = 1;
  (void)!::write(wakeFd_, &one, sizeof one);
}

// --- receiving (worker thread, or a caller reading its own reply) ---------------------------

void NbxSocket::OnSocketNotice(uint32_t word) {
  const uint32_t event = plat::SocketNoticeEvent(word);
  const plat::NetError error = plat::SocketNoticeError(word);
  // A caller that reads its own reply may be posting what it read: the end is told after it.
  std::lock_guard lock(receiveLock_);
  if (event & plat::kSocketClose) {
    if (error == plat::NetError::None && !receiveFailed_)
      PostClosed();
    else
      PostError();
    return;
  }
  if (error != plat::NetError::None) {
    PostError();
    return;
  }
  if (event & plat::kSocketRead) {
    if (!OnReadable()) PostError();
  }
  if (event & plat::kSocketWrite) OnWritable();
}

void NbxSocket::OnWritable() {
  writableEvent_.Set();
}

int NbxSocket::OnRawData(NbxPeerContext&, const uint8_t*, size_t) {
  return 0;
}

size_t NbxSocket::ReceiveAll(NbxPeerContext& context, bool discard, int* ok) {
  // Each block goes to the frame reader as it comes, so that a long drain never piles up.
  size_t total = 0;
  uint8_t block[4096];
  const size_t size = std::min(GetRecvBlockSize(), sizeof block);
  for (;;) {
    plat::NetError error = plat::NetError::None;
    ptrdiff_t got = RecvFrom(block, size, &error);
    if (got <= 0) {
      if (got == 0 || error != plat::NetError::WouldBlock) streamEnded_ = true;
      if (got < 0 && error != plat::NetError::WouldBlock) receiveFailed_ = true;
      break;
    }
    const size_t n = static_cast<size_t>(got);
    total += n;
    const bool more = n == size || !t_readingOwnReply;
    if (!OnRawData(context, block, n) && !discard && !context.reader.Feed(block, n)) *ok = 0;
    // A caller reading its own reply stops at a short read: what comes later wakes its wait
    // again, or the worker once it reads again. The worker's watch tells only changes, so it
    // reads until the socket is empty.
    if (!more) break;
  }
  return total;
}

ptrdiff_t NbxSocket::RecvFrom(void* buffer, size_t length, plat::NetError* error) {
  // The drain reads the socket itself; only the read that finds it empty goes through the
  // poller, which then watches for the next bytes (one change of the loop's wait per drain).
  // A caller reading its own reply needs no re-arming: the worker's loop looks at the socket
  // again when the caller hands the reading back.
  ptrdiff_t got = socket_.Receive(buffer, length, error);
  if (got > 0 || t_readingOwnReply) return got;
  if (plat::SocketPoller* poller = activePoller_.load())
    return poller->Receive(buffer, length, error);
  return got;
}

int NbxSocket::OnReadable() {
  readCount_.fetch_add(1);
  bool ended = false;
  return DrainReceived(&ended);
}

int NbxSocket::DrainReceived(bool* ended) {
  streamEnded_ = false;
  std::shared_ptr<NbxPeerContext> context = FirstContext(nullptr);
  if (!context) {
    // Nothing to read into: the bytes are drained so that the poller tells the next ones.
    uint8_t sink[4096];
    plat::NetError error = plat::NetError::None;
    ptrdiff_t got;
    while ((got = RecvFrom(sink, sizeof sink, &error)) > 0) {
    }
    *ended = got == 0 || error != plat::NetError::WouldBlock;
    return 1;
  }
  // The first bytes of a connection whose server speaks first are only a sign of life.
  const bool first = awaitingFirstData_;
  int ok = 1;
  const size_t got = ReceiveAll(*context, first, &ok);
  totalBytes_ += got;
  if (first && got > 0) {
    awaitingFirstData_ = false;
    OnFirstData(*context);
  }
  *ended = streamEnded_;
  return ok;
}

int NbxSocket::DispatchFrame(const uint8_t* frame, uint32_t n, NbxPeerContext& context) {
  NbxFrameHeader header = ReadFrameHeader(frame);
  if (header.kind == kNbxFrameReply) {
    // A reply to a request that was already answered or given up, late or repeated: the
    // connection is sound, the bytes are simply not wanted any more.
    uint32_t expected = 0, index = 0;
    context.reassembler.GetExpectedReply(&expected, &index);
    const int32_t id = static_cast<int32_t>(header.messageId);
    const bool old = expected == 0 || id < static_cast<int32_t>(expected);
    if (old && id > 0 && static_cast<uint32_t>(id) <= context.lastSentId.load()) return 1;
  }
  return context.reassembler.DispatchFrame(frame, n);
}

void NbxSocket::DeliverPush(const uint8_t* buffer, size_t length, NbxPeerContext&) {
  std::unique_ptr<NbxRouteBlock> route;
  std::unique_ptr<NbxMessage> message;
  if (!DecodeMessage(buffer, length, &route, &message, key_, keyBits_, cryptFlags_, zipFlags_,
                     maxChunk_))
    return;
  PostNet(std::move(route), std::move(message));
}

void NbxSocket::DeliverReply(const uint8_t* buffer, size_t length, NbxPeerContext& context) {
  std::unique_ptr<NbxRouteBlock> route;
  std::unique_ptr<NbxMessage> message;
  if (!DecodeMessage(buffer, length, &route, &message, key_, keyBits_, cryptFlags_, zipFlags_,
                     maxChunk_))
    return;  // nothing stored: the request runs into its time-out
  {
    std::lock_guard lock(context.replyLock);
    // Only the reply to the request that waits now is kept; a late one is dropped here.
    if (context.waitingId == 0 || route->messageId != context.waitingId) return;
    context.storedReply = std::move(message);
    context.storedId = route->messageId;
  }
  // The caller is woken once the reply lock is free, so that it does not wake only to wait for
  // the lock; it finds the reply under the lock.
  context.event.Set();
  WakeOwnReader();
}

void NbxSocket::PostNet(std::unique_ptr<NbxRouteBlock> route, std::unique_ptr<NbxMessage> message) {
  const uint32_t id = message->Id();
  const uint32_t token = route->token;
  auto post = [&](bool toWindow, std::unique_ptr<NbxRouteBlock> r, std::unique_ptr<NbxMessage> m) {
    plat::Message msg(WM_NET_MESSAGE, id, static_cast<intptr_t>(token),
                      std::make_unique<NbxNetPayload>(NbxNetMessage{std::move(r), std::move(m)}));
    // A failed post leaves the payload in msg, which frees it here.
    if (toWindow)
      plat::Post(notifyWindow_, msg);
    else
      plat::PostToThread(notifyThread_, msg);
  };
  if (notifyWindow_ && notifyThread_) {
    // Each receiver frees what it gets: the window has a copy of its own.
    auto routeCopy = std::make_unique<NbxRouteBlock>(*route);
    auto messageCopy = std::make_unique<NbxMessage>();
    CopyMessage(messageCopy.get(), *message);
    post(true, std::move(routeCopy), std::move(messageCopy));
    post(false, std::move(route), std::move(message));
  } else if (notifyWindow_) {
    post(true, std::move(route), std::move(message));
  } else if (notifyThread_) {
    post(false, std::move(route), std::move(message));
  }
}

void NbxSocket::PostLocal(uint32_t id) {
  if (!notifyWindow_ && !notifyThread_) return;
  auto route = std::make_unique<NbxRouteBlock>();
  route->socket = GetSocket();
  route->token = GetToken();
  auto message = std::make_unique<NbxMessage>();
  message->header[1] = id;
  PostNet(std::move(route), std::move(message));
}

void NbxSocket::MarkLost() {
  peerLost_ = true;
  std::vector<std::shared_ptr<NbxPeerContext>> contexts;
  {
    std::lock_guard lock(socketLock_);
    for (auto& [key, context] : peers_) contexts.push_back(context);
  }
  // The socket lock and a context's reply lock are never held together.
  for (auto& context : contexts) {
    std::lock_guard replyLock(context->replyLock);
    context->lost = true;
    context->event.Set();
  }
  WakeOwnReader();
}

void NbxSocket::PostError() {
  MarkLost();
  PostLocal(kNbxMsgConnectionError);
}

void NbxSocket::PostClosed() {
  MarkLost();
  PostLocal(kNbxMsgConnectionClosed);
}
