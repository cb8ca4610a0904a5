/*
 * Drives one accepted loopback connection through ordered stages on the thread that Start
 * launches: an optional proxy exchange, an optional first send, the greeting, then request frames.
 * The early stages read through inbox_, which keeps bytes that arrive ahead of their stage; the
 * remainder passes to parser_ once, and later reads go there directly. HandleFrame joins fragments
 * into requests, records them under mutex_ for the waiting test, and runs the handler on the peer
 * thread. Outgoing bytes pass through SendBytes under sendMutex_.
 */
#include "tests/net/peer/test_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace nbxpeer {

namespace {

// Every wait of the peer ends within this time.
constexpr int kPhaseMs = 10000;
constexpr int kPollMs = 20;

}  // namespace

TestPeer::TestPeer(const uint8_t key[16]) {
  std::memcpy(key_, key, 16);
}

// The join comes before the closes, so the peer thread can no longer be using a descriptor when it
// is closed.
TestPeer::~TestPeer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  int fd = fd_.exchange(-1);
  if (fd >= 0) ::close(fd);
  if (listenFd_ >= 0) ::close(listenFd_);
}

bool TestPeer::Start() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return false;
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The port stays 0, so the kernel picks a free one, which getsockname then reads back.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
  if (::listen(listenFd_, 4) != 0) return false;
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Run(); });
  return true;
}

// n is the total wanted in inbox_, not an addition to it. A read may bring more than n, and the
// surplus stays for the next stage. False on stop, timeout, end of stream or a receive error.
bool TestPeer::Fill(size_t n) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPhaseMs);
  while (inbox_.size() < n) {
    if (stop_ || std::chrono::steady_clock::now() > deadline) return false;
    pollfd p{fd_.load(), POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    uint8_t buf[4096];
    ssize_t got = ::recv(p.fd, buf, sizeof buf, 0);
    if (got <= 0) return false;
    inbox_.insert(inbox_.end(), buf, buf + got);
  }
  return true;
}

bool TestPeer::ReadUntil(uint8_t stop, size_t max) {
  for (size_t i = 0;; ++i) {
    if (i >= max || !Fill(i + 1)) return false;
    if (inbox_[i] == stop) return true;
  }
}

bool TestPeer::SendBytes(const uint8_t* data, size_t n, bool byteByByte) {
  // Held for the whole buffer, so two senders cannot interleave their bytes even when send takes
  // only a part.
  std::lock_guard lock(sendMutex_);
  int fd = fd_.load();
  if (fd < 0) return false;
  size_t step = byteByByte ? 1 : n;
  for (size_t at = 0; at < n;) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; SIGPIPE would end
    // the test process.
    ssize_t sent = ::send(fd, data + at, std::min(step, n - at), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    at += static_cast<size_t>(sent);
    if (byteByByte) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Reads each request of the proxy protocol whole and answers it with the next scripted reply.
bool TestPeer::RunProxy() {
  // Moves the first n bytes of inbox_ into the record. Fill must have confirmed them first. The
  // lock covers only the record, since inbox_ belongs to the peer thread.
  auto take = [&](size_t n) {
    Bytes got(inbox_.begin(), inbox_.begin() + n);
    inbox_.erase(inbox_.begin(), inbox_.begin() + n);
    std::lock_guard lock(mutex_);
    proxyRequests_.push_back(got);
    return got;
  };
  size_t next = 0;
  auto answer = [&]() -> bool {
    if (next >= proxy_.replies.size()) return false;
    const Bytes& r = proxy_.replies[next++];
    return SendBytes(r.data(), r.size(), proxy_.byteByByte);
  };
  if (proxy_.type == 1 || proxy_.type == 2) {
    if (!Fill(8) || !ReadUntil(0, 8 + 256)) return false;
    size_t end = 8;
    while (inbox_[end] != 0) ++end;
    ++end;
    // 0.0.0.x with x != 0: a host name follows the user id.
    if (inbox_[4] == 0 && inbox_[5] == 0 && inbox_[6] == 0 && inbox_[7] != 0) {
      for (size_t i = end;; ++i) {
        if (i > end + 256 || !Fill(i + 1)) return false;
        if (inbox_[i] == 0) {
          end = i + 1;
          break;
        }
      }
    }
    take(end);
    // One request gets one reply here; a script with replies left over fails the exchange.
    return answer() && next == proxy_.replies.size();
  }
  if (proxy_.type == 3) {
    if (!Fill(2) || !Fill(2 + size_t{inbox_[1]})) return false;
    take(2 + size_t{inbox_[1]});
    if (proxy_.replies.empty()) return false;
    // The scripted reply decides what to read next: method 2 means a name and password come first,
    // {5, 0} leads straight to the request, and other replies end the exchange as failed.
    const Bytes method = proxy_.replies[0];
    if (!answer()) return false;
    if (method.size() == 2 && method[1] == 2) {
      if (!Fill(2)) return false;
      // Each length is read only once its byte has arrived. With a 4-byte name and a 3-byte
      // password, plen sits at index 6 and the request takes 10 bytes.
      size_t ulen = inbox_[1];
      if (!Fill(3 + ulen)) return false;
      size_t plen = inbox_[2 + ulen];
      if (!Fill(3 + ulen + plen)) return false;
      take(3 + ulen + plen);
      if (!answer()) return false;
    } else if (method.size() != 2 || method[0] != 5 || method[1] != 0) {
      return false;
    }
    if (!Fill(5)) return false;
    // Type 1 is a 4-byte address, type 4 a 16-byte one, and otherwise a name follows its length
    // byte. A 4-letter name gives addr 5, so the request is 4 + 5 + 2 = 11 bytes.
    size_t addr = inbox_[3] == 1 ? 4 : inbox_[3] == 4 ? 16 : 1 + size_t{inbox_[4]};
    if (!Fill(4 + addr + 2)) return false;
    take(4 + addr + 2);
    if (!answer()) return false;
    // Remaining replies go out without a further request, as a bind needs for its second reply.
    while (next < proxy_.replies.size()) {
      if (!answer()) return false;
    }
    return true;
  }
  if (proxy_.type == 4) {
    for (size_t i = 3;; ++i) {
      if (i > 8192 || !Fill(i + 1)) return false;
      if (std::memcmp(&inbox_[i - 3], "\r\n\r\n", 4) == 0) {
        take(i + 1);
        break;
      }
    }
    return answer() && next == proxy_.replies.size();
  }
  return false;
}

void TestPeer::Run() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPhaseMs);
  int fd = -1;
  while (fd < 0 && !stop_ && std::chrono::steady_clock::now() < deadline) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) > 0) fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  }
  // Without a client connected_ and gone_ stay false, so waits on them run out their time.
  if (fd < 0) return;
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (receiveBuffer_ > 0)
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer_, sizeof receiveBuffer_);
  // Set before connected_, so a test woken by WaitConnected can send at once.
  fd_ = fd;
  {
    std::lock_guard lock(mutex_);
    connected_ = true;
  }
  cv_.notify_all();

  bool ok = true;
  if (proxy_.type != 0) {
    // With thenNbx false even a good exchange leaves ok false, and the loop below merely holds the
    // connection.
    ok = RunProxy() && proxy_.thenNbx;
    if (proxy_.closeAfter) Fin();
  }
  if (ok && !hello_.empty()) ok = SendBytes(hello_.data(), hello_.size(), false);
  if (ok && expectGreeting_) {
    // A length word, then n bytes. The 4096 limit is checked before waiting for them, so an absurd
    // length fails at once.
    ok = Fill(4);
    uint32_t n = ok ? Get32(inbox_.data()) : 0;
    ok = ok && n <= 4096 && Fill(4 + size_t{n});
    if (ok) {
      std::lock_guard lock(mutex_);
      greeting_.assign(inbox_.begin() + 4, inbox_.begin() + 4 + n);
      greetingSeen_ = true;
      inbox_.erase(inbox_.begin(), inbox_.begin() + 4 + n);
    }
    cv_.notify_all();
  }
  if (ok) {
    // Frames may have arrived in the same read as the greeting; without this step they would be
    // lost.
    parser_.Feed(inbox_.data(), inbox_.size());
    inbox_.clear();
    ParsedFrame frame;
    while (parser_.Next(frame)) HandleFrame(frame);
  }
  // Frames until the client goes, the peer is told to stop, or the connection fails.
  while (!stop_) {
    // Tested first, so a reset also works while the connection is held or reading is stopped.
    if (resetRequested_) {
      CloseWithReset();
      break;
    }
    if (!ok) {
      // Hold the connection open without reading until the end (failed handshakes).
      pollfd p{fd_.load(), POLLRDHUP, 0};
      if (p.fd < 0 || (::poll(&p, 1, kPollMs) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))))
        break;
      continue;
    }
    // Unread data fills the kernel's receive buffer until TCP holds the client back.
    if (stopReading_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
      continue;
    }
    pollfd p{fd_.load(), POLLIN, 0};
    if (p.fd < 0) break;
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    uint8_t buf[8192];
    ssize_t got = ::recv(p.fd, buf, sizeof buf, 0);
    if (got <= 0) break;
    parser_.Feed(buf, static_cast<size_t>(got));
    ParsedFrame frame;
    while (parser_.Next(frame)) HandleFrame(frame);
  }
  {
    std::lock_guard lock(mutex_);
    gone_ = true;
  }
  cv_.notify_all();
}

void TestPeer::HandleFrame(const ParsedFrame& frame) {
  const FrameFields& f = frame.fields;
  if (!frame.crcGood || !frame.lengthGood || f.kind != 1 || f.index == 0) {
    ++badFrames_;
    return;
  }
  // Index 1 starts afresh and drops an unfinished request without counting it as bad.
  if (f.index == 1) {
    assembly_.clear();
    assemblyId_ = f.messageId;
    assemblyIndex_ = 0;
    assemblyCrc_ = true;
  }
  // After fragments 1 and 2 only 3 with the same id fits. A repeated 2 or an early 4 is counted
  // and ignored, and 3 is still accepted afterwards.
  if (f.messageId != assemblyId_ || f.index != assemblyIndex_ + 1) {
    ++badFrames_;
    return;
  }
  assemblyIndex_ = f.index;
  // crcGood is also true without a CRC, so the flag needs its own test.
  assemblyCrc_ = assemblyCrc_ && f.crcFlag == 1;
  assembly_.insert(assembly_.end(), frame.fragment.begin(), frame.fragment.end());
  if (!f.last) return;
  PeerRequest request;
  request.messageId = f.messageId;
  request.replyWanted = f.replyWanted != 0;
  request.fragments = static_cast<int>(f.index);
  request.crcOnEvery = assemblyCrc_;
  if (!DecodeWire(assembly_.data(), assembly_.size(), key_, request.message)) {
    ++badFrames_;
    return;
  }
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  cv_.notify_all();
  // mutex_ is free again, so the handler may call Requests or Reply. No further frames are read
  // until it returns.
  if (handler_) handler_(*this, request);
}

bool TestPeer::SendReply(uint32_t messageId, const PeerMessage& message,
                         const SendOptions& options) {
  Bytes wire = EncodeWire(message, key_, options.aes, options.zlib);
  std::vector<Bytes> pieces = CutPieces(wire, options.maxChunk);
  Bytes out;
  {
    // Guards the two counters. The block must end before SendRaw, which locks the same
    // non-recursive mutex.
    std::lock_guard lock(sendMutex_);
    const uint32_t kind = messageId == 0 ? 1 : 2;
    if (messageId == 0) messageId = ++pushCounter_;
    if (options.idOverride) messageId = options.idOverride;
    for (size_t i = 0; i < pieces.size(); ++i) {
      FrameFields f;
      f.kind = kind;
      f.serial = ++serial_;
      f.messageId = messageId;
      f.index = static_cast<uint32_t>(i + 1);
      f.last = i + 1 == pieces.size() ? 1 : 0;
      // The serial is already used up, so a dropped fragment leaves a gap there too.
      if (f.index == options.dropIndex) continue;
      Bytes frame = BuildFrame(f, pieces[i], options.crc);
      if (i == 0 && options.badCrc) frame[16] ^= 0x5A;
      if (i == 0 && options.lengthSkew) {
        // A negative skew works through unsigned wrap-around: N 100 with skew -4 becomes 96. The
        // CRC is not computed again.
        uint32_t n = Get32(frame.data()) + static_cast<uint32_t>(options.lengthSkew);
        Bytes word;
        Put32(word, n);
        std::copy(word.begin(), word.end(), frame.begin());
      }
      out.insert(out.end(), frame.begin(), frame.end());
      if (f.index == options.repeatIndex) out.insert(out.end(), frame.begin(), frame.end());
    }
  }
  return SendRaw(out);
}

bool TestPeer::Reply(const PeerRequest& request, uint32_t replyId, const Bytes& data,
                     const SendOptions& options) {
  PeerMessage m;
  m.header[1] = replyId;
  m.data = data;
  return SendReply(request.messageId, m, options);
}

bool TestPeer::Push(uint32_t notifyId, const Bytes& data, const SendOptions& options) {
  PeerMessage m;
  m.header[1] = notifyId;
  m.data = data;
  return SendReply(0, m, options);
}

bool TestPeer::SendRaw(const Bytes& bytes) {
  return SendBytes(bytes.data(), bytes.size(), false);
}

// Closes only the sending half, after any send in progress; Run can still read what the client
// sends.
void TestPeer::Fin() {
  std::lock_guard lock(sendMutex_);
  int fd = fd_.load();
  if (fd >= 0) ::shutdown(fd, SHUT_WR);
}

// Call this from a thread other than the peer's: gone_ is set by Run, so a handler calling it
// would wait out the full time limit.
void TestPeer::Reset() {
  // The peer thread closes the descriptor itself, so that it never reads one reused meanwhile.
  resetRequested_ = true;
  std::unique_lock lock(mutex_);
  cv_.wait_for(lock, std::chrono::milliseconds(kPhaseMs), [&] { return gone_; });
}

void TestPeer::CloseWithReset() {
  std::lock_guard lock(sendMutex_);
  // Swapped under sendMutex_, so no send is using the descriptor, and later senders find -1.
  int fd = fd_.exchange(-1);
  if (fd < 0) return;
  linger l{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  ::close(fd);
}

// The flag stays set, so a late call returns at once, even after the connection has ended.
bool TestPeer::WaitConnected(int ms) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return connected_; });
}

bool TestPeer::WaitGreeting(int ms) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return greetingSeen_; });
}

// Counts all requests since the start, not those since the last call.
bool TestPeer::WaitRequests(size_t n, int ms) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return requests_.size() >= n; });
}

bool TestPeer::WaitPeerGone(int ms) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return gone_; });
}

std::vector<PeerRequest> TestPeer::Requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

Bytes TestPeer::Greeting() {
  std::lock_guard lock(mutex_);
  return greeting_;
}

bool TestPeer::GreetingSeen() {
  std::lock_guard lock(mutex_);
  return greetingSeen_;
}

std::vector<Bytes> TestPeer::ProxyRequests() {
  std::lock_guard lock(mutex_);
  return proxyRequests_;
}

}  // namespace nbxpeer
