#include "server/session.h"

#include <cstring>

#include "net/nbx_codec.h"

namespace server {
namespace {

// The client's greeting: the length 21, then "Hello! Game Channel." and its NUL.
constexpr char kGreetingText[] = "Hello! Game Channel.";
constexpr size_t kGreetingSize = 4 + sizeof kGreetingText;
// A peer that leaves this much unread is not reading: the session ends.
constexpr size_t kMaxPendingOut = 4u << 20;

}  // namespace

Session::Session(uint32_t id, plat::Socket socket, const ServerConfig& config,
                 RequestHandler handler, int64_t nowMs)
    : id_(id),
      socket_(std::move(socket)),
      config_(config),
      handler_(std::move(handler)),
      reader_(*this, kNbxMaxChunk),
      reassembler_(*this, static_cast<size_t>(config.maxMessageBytes)),
      openedMs_(nowMs),
      lastInMs_(nowMs) {
  socket_.SetNoDelay(true);
}

Session::~Session() {
  if (poller_) poller_->Stop();
}

bool Session::Start(plat::WindowId window, uint32_t code) {
  poller_ =
      std::make_unique<plat::SocketPoller>(socket_, plat::SocketPoller::PostTo(window, code, id_));
  return poller_->Start();
}

void Session::OnNotice(uint32_t word, int64_t nowMs) {
  if (closed_) return;
  nowMs_ = nowMs;
  uint32_t event = plat::SocketNoticeEvent(word);
  if (event & plat::kSocketRead) ReadAll();
  if (!closed_ && (event & plat::kSocketWrite)) Flush();
  if (!closed_ && (event & plat::kSocketClose)) {
    ReadAll();  // what came before the close is still handled
    Close(plat::SocketNoticeError(word) == plat::NetError::None ? "peer closed"
                                                                : "connection failed");
  }
}

void Session::CheckIdle(int64_t nowMs) {
  if (closed_) return;
  if (!greeted_ && nowMs - openedMs_ > config_.greetingSeconds * 1000LL)
    Close("no greeting");
  else if (nowMs - lastInMs_ > config_.idleCloseSeconds * 1000LL)
    Close("idle");
}

void Session::ReadAll() {
  uint8_t buf[16384];
  // A read that fills the buffer is likely followed by more: it is read from the socket itself.
  // The read after a short one goes through the poller, which then watches for the next bytes
  // (one wake-up of the poller's thread per drain, not one per read).
  bool direct = true;
  while (!closed_) {
    plat::NetError e = plat::NetError::None;
    ptrdiff_t n =
        direct ? socket_.Receive(buf, sizeof buf, &e) : poller_->Receive(buf, sizeof buf, &e);
    if (n > 0) {
      lastInMs_ = nowMs_;
      direct = static_cast<size_t>(n) == sizeof buf;
      Consume(buf, static_cast<size_t>(n));
      continue;
    }
    if (direct && n < 0 && e == plat::NetError::WouldBlock) {
      direct = false;  // empty already: the poller's read re-arms the notice
      continue;
    }
    if (n == 0) {
      Close("peer closed");
    } else if (e != plat::NetError::WouldBlock) {
      Close("read failed");
    }
    return;
  }
}

void Session::Consume(const uint8_t* data, size_t n) {
  if (!greeted_) {
    size_t take = std::min(n, kGreetingSize - greeting_.size());
    greeting_.insert(greeting_.end(), data, data + take);
    data += take;
    n -= take;
    if (greeting_.size() < kGreetingSize) return;
    if (NbxLoad32(greeting_.data()) != sizeof kGreetingText ||
        std::memcmp(greeting_.data() + 4, kGreetingText, sizeof kGreetingText) != 0) {
      Close("bad greeting");
      return;
    }
    greeted_ = true;
  }
  if (n > 0 && !reader_.Feed(data, n)) {
    Close("bad frame");
  }
}

int Session::DispatchFrame(const uint8_t* frame, uint32_t n) {
  if (closed_) return 1;
  NbxFrameHeader h = ReadFrameHeader(frame);
  // A client only ever sends requests (kind 1) with a message id.
  if (h.kind != kNbxFramePush || h.messageId == 0) return 0;
  return reassembler_.DispatchFrame(frame, n);
}

void Session::DeliverPush(const uint8_t* message, size_t n) {
  std::unique_ptr<NbxRouteBlock> route;
  std::unique_ptr<NbxMessage> msg;
  const uint8_t* key = nbx::GameKey(config_.keys, nbx::kGameChannelKeyEntry);
  if (!DecodeMessage(message, n, &route, &msg, key, 128, kNbxCodecAes, 0, kNbxMaxChunk,
                     static_cast<size_t>(config_.maxMessageBytes))) {
    Close("request did not decode");
    return;
  }
  Request r;
  r.id = msg->Id();
  r.messageId = route->messageId;
  r.replyWanted = route->replyWanted == 1;
  if (msg->length > 0 && msg->data) r.body.assign(msg->data.get(), msg->data.get() + msg->length);
  if (handler_) handler_(*this, r);
}

bool Session::Reply(const Request& request, uint32_t replyId, const void* data, size_t n) {
  if (!request.replyWanted) return false;
  answeredId_ = request.messageId;
  answeredAny_ = true;
  const bool sent = Send(kNbxFrameReply, request.messageId, replyId, data, n);
  if (sent && sent_) sent_("reply", request.id, replyId, n);
  return sent;
}

bool Session::Push(uint32_t notifyId, const void* data, size_t n) {
  const bool sent = Send(kNbxFramePush, writer_.NextMessageId(), notifyId, data, n);
  if (sent && sent_) sent_("push", notifyId, -1, n);
  return sent;
}

bool Session::Send(uint32_t kind, uint32_t messageId, uint32_t id, const void* data, size_t n) {
  if (closed_) return false;
  NbxMessage msg;
  msg.header[1] = id;
  if (n > 0 && !SetMessageData(&msg, data, n)) return false;
  NbxBuffer chunks;
  const uint8_t* key = nbx::GameKey(config_.keys, nbx::kGameChannelKeyEntry);
  uint32_t crypt = config_.encryptOut ? uint32_t{kNbxCodecAes} : 0u;
  if (!EncodeMessage(msg, key, 128, crypt, 0, kNbxMaxChunk, chunks)) return false;
  const bool wasEmpty = out_.empty();
  int frames =
      writer_.WriteFrames(chunks.GetData(), chunks.GetSize(), messageId, false, config_.sendCrc,
                          kind, [this](const uint8_t* frame, size_t size) {
                            out_.insert(out_.end(), frame, frame + size);
                            return out_.size() <= kMaxPendingOut;
                          });
  if (frames <= 0) {
    Close(out_.size() > kMaxPendingOut ? "peer does not read" : "message did not encode");
    return false;
  }
  if (!flushList_) return Flush();
  if (wasEmpty) flushList_->push_back(id_);
  return true;
}

bool Session::SendOut() {
  size_t done = 0;
  bool ok = true;
  while (done < out_.size()) {
    plat::NetError e = plat::NetError::None;
    ptrdiff_t sent = poller_->Send(out_.data() + done, out_.size() - done, &e);
    if (sent > 0) {
      done += static_cast<size_t>(sent);
      continue;
    }
    ok = sent < 0 && e == plat::NetError::WouldBlock;  // then the write notice resumes
    break;
  }
  out_.erase(out_.begin(), out_.begin() + static_cast<ptrdiff_t>(done));
  return ok;
}

bool Session::Flush() {
  if (closed_) return false;
  if (out_.empty() || SendOut()) return true;
  Close("write failed");
  return false;
}

void Session::Close(const std::string& why) {
  if (closed_) return;
  // What was queued before the close still goes out, as far as the socket takes it at once.
  if (poller_ && !out_.empty()) SendOut();
  closed_ = true;
  closeReason_ = why;
  if (poller_) poller_->Stop();
  socket_.Close();
}

}  // namespace server
