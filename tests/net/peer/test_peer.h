// A scripted Nbx server on 127.0.0.1 for tests: it accepts one connection, can first act as a
// SOCKS4, SOCKS4A, SOCKS5 or HTTP CONNECT proxy, checks the greeting, reads request frames,
// hands each whole request to a script, and sends replies and pushes with chosen faults.
// Everything runs on one thread of its own with bounded waits; sends may come from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/net/peer/peer_codec.h"

namespace nbxpeer {

// How one message goes out.
struct SendOptions {
  bool crc = true;
  bool aes = true;
  bool zlib = false;
  size_t maxChunk = 4000;
  // Faults.
  bool badCrc = false;       // the first frame's CRC is wrong
  int lengthSkew = 0;        // added to N of the first frame (L stays)
  uint32_t dropIndex = 0;    // this fragment index is not sent
  uint32_t repeatIndex = 0;  // this fragment index is sent twice
  uint32_t idOverride = 0;   // a reply frame carrying this message id instead
};

struct PeerRequest {
  uint32_t messageId = 0;
  bool replyWanted = false;
  int fragments = 0;
  bool crcOnEvery = true;  // every fragment carried a correct CRC
  PeerMessage message;
};

// Proxy front end run before the Nbx traffic.
struct ProxyScript {
  int type = 0;                // 1 SOCKS4, 2 SOCKS4A, 3 SOCKS5, 4 HTTP CONNECT
  std::vector<Bytes> replies;  // sent in turn, one after each request the client makes
  bool byteByByte = true;      // each reply goes out one byte at a time
  bool thenNbx = true;         // after the last reply the connection carries Nbx frames
  bool closeAfter = false;     // after the last reply the peer closes its side
};

class TestPeer {
 public:
  using Handler = std::function<void(TestPeer&, const PeerRequest&)>;

  explicit TestPeer(const uint8_t key[16]);
  ~TestPeer();
  TestPeer(const TestPeer&) = delete;
  TestPeer& operator=(const TestPeer&) = delete;

  // Set before Start.
  void OnRequest(Handler handler) { handler_ = std::move(handler); }
  void ExpectGreeting(bool expect) { expectGreeting_ = expect; }
  void SendFirst(Bytes hello) { hello_ = std::move(hello); }
  void SetProxy(ProxyScript script) { proxy_ = std::move(script); }
  // A small receive buffer on the accepted connection (for a peer that stops reading).
  void SetReceiveBuffer(int bytes) { receiveBuffer_ = bytes; }

  bool Start();
  uint16_t Port() const { return port_; }

  // A reply (kind 2) to the request, by default with its message id.
  bool Reply(const PeerRequest& request, uint32_t replyId, const Bytes& data,
             const SendOptions& options = {});
  bool SendReply(uint32_t messageId, const PeerMessage& message, const SendOptions& options = {});
  // A pushed message (kind 1) with the peer's own message counter.
  bool Push(uint32_t notifyId, const Bytes& data, const SendOptions& options = {});
  bool SendRaw(const Bytes& bytes);
  // Orderly close, and reset (SO_LINGER 0; returns once the connection is gone).
  void Fin();
  void Reset();
  void StopReading() { stopReading_ = true; }

  bool WaitConnected(int ms);
  // Waits until the client's greeting has been read whole.
  bool WaitGreeting(int ms);
  bool WaitRequests(size_t n, int ms);
  // True once the client closed its side (or the connection failed).
  bool WaitPeerGone(int ms);
  std::vector<PeerRequest> Requests();
  Bytes Greeting();
  bool GreetingSeen();
  std::vector<Bytes> ProxyRequests();
  // Client frames that failed a check: CRC, length, kind or order.
  int BadFrames() const { return badFrames_; }

 private:
  void Run();
  bool Fill(size_t n);
  bool RunProxy();
  bool ReadUntil(uint8_t stop, size_t max);
  bool SendBytes(const uint8_t* data, size_t n, bool byteByByte);
  void HandleFrame(const ParsedFrame& frame);
  void CloseWithReset();

  uint8_t key_[16];
  Handler handler_;
  bool expectGreeting_ = true;
  Bytes hello_;
  ProxyScript proxy_;
  int receiveBuffer_ = 0;

  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<int> fd_{-1};
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> stopReading_{false};
  std::atomic<bool> resetRequested_{false};
  std::mutex sendMutex_;
  uint32_t serial_ = 0;
  uint32_t pushCounter_ = 0;

  Bytes inbox_;  // bytes read and not yet used (peer thread)
  FrameParser parser_;
  Bytes assembly_;  // fragments of the request being read
  uint32_t assemblyId_ = 0;
  uint32_t assemblyIndex_ = 0;
  bool assemblyCrc_ = true;
  std::atomic<int> badFrames_{0};

  std::mutex mutex_;
  std::condition_variable cv_;
  bool connected_ = false;
  bool gone_ = false;
  bool greetingSeen_ = false;
  Bytes greeting_;
  std::vector<PeerRequest> requests_;
  std::vector<Bytes> proxyRequests_;
};

}  // namespace nbxpeer
