// A blocking client for the server's tests: connects to 127.0.0.1, greets, sends requests as the
// game client frames them, and collects replies and pushes.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/game_keys.h"
#include "net/nbx_codec.h"
#include "net/nbx_frame.h"
#include "platform/socket.h"

namespace servertest {

struct Answer {
  uint32_t id = 0;
  std::vector<uint8_t> body;
};

class TestClient : private NbxReassembler::Sink, private NbxFrameHandler {
 public:
  // Changes one outgoing frame of a request (its index from 0) before it is sent: tests of
  // malformed frames.
  using FrameEdit = std::function<void(std::vector<uint8_t>& frame, int index)>;

  explicit TestClient(const uint8_t* key = nullptr) : reassembler_(*this), reader_(*this) {
    const nbx::GameKeyTable& t = nbx::DefaultGameKeyTable();
    std::memcpy(key_, key ? key : nbx::GameKey(t, nbx::kGameChannelKeyEntry), 16);
  }

  bool Connect(uint16_t port, bool greet = true) {
    plat::NetError e;
    socket_ = plat::Socket::OpenTcp(&e);
    if (socket_.ConnectWithTimeout({plat::kLoopback, port}, 3000) != plat::NetError::None)
      return false;
    // Small requests go out at once, not held back until the last one is acknowledged.
    socket_.SetNoDelay(true);
    if (!greet) return true;
    const char text[] = "Hello! Game Channel.";
    uint8_t g[4 + sizeof text];
    NbxStore32(g, sizeof text);
    std::memcpy(g + 4, text, sizeof text);
    return SendRaw(g, sizeof g);
  }

  bool SendRaw(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (n > 0 && std::chrono::steady_clock::now() < deadline) {
      plat::NetError e;
      ptrdiff_t sent = socket_.Send(p, n, &e);
      if (sent > 0) {
        p += sent;
        n -= static_cast<size_t>(sent);
      } else if (sent < 0 && e != plat::NetError::WouldBlock) {
        return false;
      } else {
        pollfd f{socket_.Fd(), POLLOUT, 0};
        poll(&f, 1, 50);
      }
    }
    return n == 0;
  }

  // The frames of a request as Send writes them; from now on its reply, if one is wanted, is
  // the one awaited. Empty when the message does not encode.
  std::vector<uint8_t> Frames(uint32_t id, const std::vector<uint8_t>& body,
                              bool replyWanted = true, uint32_t frameKind = kNbxFramePush,
                              const FrameEdit& edit = {}) {
    NbxMessage m;
    m.header[1] = id;
    if (!body.empty()) SetMessageData(&m, body.data(), body.size());
    NbxBuffer chunks;
    std::vector<uint8_t> frames;
    int index = 0;
    if (!EncodeMessage(m, key_, 128, sendAes ? uint32_t{kNbxCodecAes} : 0u, 0, kNbxMaxChunk,
                       chunks))
      return frames;
    uint32_t messageId = writer_.NextMessageId();
    if (replyWanted) reassembler_.ExpectReply(messageId);
    writer_.WriteFrames(chunks.GetData(), chunks.GetSize(), messageId, replyWanted, sendCrc,
                        frameKind,
                        [&](const uint8_t* f, size_t n) {
                          std::vector<uint8_t> frame(f, f + n);
                          if (edit) edit(frame, index++);
                          frames.insert(frames.end(), frame.begin(), frame.end());
                          return true;
                        });
    return frames;
  }

  // How requests are written: as the game client does, a CRC on every frame and the AES layer
  // on every message; tests of the server's requirements turn them off.
  bool sendCrc = true;
  bool sendAes = true;

  // Sends a request and returns at once; false when it could not be encoded or sent. The
  // reply, if one is wanted, is collected by Pump or a wait.
  bool Send(uint32_t id, const std::vector<uint8_t>& body, bool replyWanted = true,
            uint32_t frameKind = kNbxFramePush, const FrameEdit& edit = {}) {
    std::vector<uint8_t> frames = Frames(id, body, replyWanted, frameKind, edit);
    return !frames.empty() && SendRaw(frames.data(), frames.size());
  }

  // Sends a request; with replyWanted, waits for its reply.
  std::optional<Answer> Request(uint32_t id, const std::vector<uint8_t>& body,
                                bool replyWanted = true, int timeoutMs = 3000,
                                uint32_t frameKind = kNbxFramePush, const FrameEdit& edit = {}) {
    if (!Send(id, body, replyWanted, frameKind, edit)) return std::nullopt;
    if (!replyWanted) return Answer{};
    if (!WaitUntil([&] { return !replies_.empty(); }, timeoutMs)) return std::nullopt;
    Answer a = std::move(replies_.front());
    replies_.pop_front();
    return a;
  }

  std::optional<Answer> WaitPush(int timeoutMs = 3000) {
    if (!WaitUntil([&] { return !pushes_.empty(); }, timeoutMs)) return std::nullopt;
    Answer a = std::move(pushes_.front());
    pushes_.pop_front();
    return a;
  }

  // Reads whatever has arrived, without waiting (for clients that drive several connections
  // from one poll). False once the connection is closed.
  bool Pump() {
    while (!closed_) {
      uint8_t buf[8192];
      plat::NetError e;
      ptrdiff_t n = socket_.Receive(buf, sizeof buf, &e);
      if (n > 0) {
        reader_.Feed(buf, static_cast<size_t>(n));
        continue;
      }
      if (n == 0 || e != plat::NetError::WouldBlock) closed_ = true;
      break;
    }
    return !closed_;
  }
  // The oldest reply or push collected so far, without waiting.
  std::optional<Answer> TakeReply() { return Take(replies_); }
  std::optional<Answer> TakePush() { return Take(pushes_); }
  int Fd() const { return socket_.Fd(); }

  // Drops the connection, as a client that goes away does.
  void Close() { socket_.Close(); }

  // True when the server closed the connection within the time.
  bool WaitClosed(int timeoutMs = 3000) {
    WaitUntil([&] { return closed_; }, timeoutMs);
    return closed_;
  }
  size_t PendingReplies() const { return replies_.size(); }
  // Reply frames that came while no request of this client waited for them, or for another
  // request than the one waiting. The reassembler drops them quietly; the game client's
  // connection would fail on them.
  size_t StrayReplies() const { return strayReplies_; }

 private:
  static std::optional<Answer> Take(std::deque<Answer>& from) {
    if (from.empty()) return std::nullopt;
    Answer a = std::move(from.front());
    from.pop_front();
    return a;
  }
  template <typename Pred>
  bool WaitUntil(Pred done, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (closed_) return false;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) return false;
      pollfd f{socket_.Fd(), POLLIN, 0};
      if (poll(&f, 1, static_cast<int>(left)) <= 0) continue;
      uint8_t buf[8192];
      plat::NetError e;
      ptrdiff_t n = socket_.Receive(buf, sizeof buf, &e);
      if (n == 0 || (n < 0 && e != plat::NetError::WouldBlock)) {
        closed_ = true;
        return done();
      }
      if (n > 0) reader_.Feed(buf, static_cast<size_t>(n));
    }
    return true;
  }
  int DispatchFrame(const uint8_t* frame, uint32_t n) override {
    const NbxFrameHeader h = ReadFrameHeader(frame);
    if (h.kind == kNbxFrameReply) {
      uint32_t expected = 0;
      reassembler_.GetExpectedReply(&expected, nullptr);
      if (expected == 0 || h.messageId != expected) ++strayReplies_;
    }
    return reassembler_.DispatchFrame(frame, n);
  }
  void Deliver(const uint8_t* message, size_t n, std::deque<Answer>& into) {
    std::unique_ptr<NbxRouteBlock> route;
    std::unique_ptr<NbxMessage> msg;
    if (!DecodeMessage(message, n, &route, &msg, key_, 128, kNbxCodecAes, 0, kNbxMaxChunk)) return;
    Answer a;
    a.id = msg->Id();
    if (msg->length) a.body.assign(msg->data.get(), msg->data.get() + msg->length);
    into.push_back(std::move(a));
  }
  void DeliverPush(const uint8_t* m, size_t n) override { Deliver(m, n, pushes_); }
  void DeliverReply(const uint8_t* m, size_t n) override { Deliver(m, n, replies_); }

  uint8_t key_[16];
  plat::Socket socket_;
  NbxReassembler reassembler_;
  NbxFrameReader reader_;
  NbxFrameWriter writer_;
  std::deque<Answer> replies_, pushes_;
  bool closed_ = false;
  size_t strayReplies_ = 0;
};

}  // namespace servertest
