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
  // With a resume already queued the session waits for its turn like everyone else.
  if ((event & plat::kSocketRead) && !yielded_) ReadTurn(kFramesPerTurn);
  if (!closed_ && (event & plat::kSocketWrite)) Flush();
  if (!closed_ && (event & plat::kSocketClose)) {
    // What came before the close is still handled, up to a bound: a peer that floods and
    // hangs up gets no more than a few turns' worth.
    ReadTurn(kFramesPerTurn * 32);
    Close(plat::SocketNoticeError(word) == plat::NetError::None ? "peer closed"
                                                                : "connection failed");
  }
}

void Session::OnResume(int64_t nowMs) {
  yielded_ = false;
  if (closed_) return;
  nowMs_ = nowMs;
  ReadTurn(kFramesPerTurn);
}

void Session::Yield() {
  if (yielded_ || closed_) return;
  if (!yield_) {
    // Nobody to queue it: the rest is read at the next notice.
    return;
  }
  yielded_ = true;
  yield_(id_);
}

void Session::CheckIdle(int64_t nowMs) {
  if (closed_) return;
  if (InReserve() && binding.user != 0) reserveUntilMs_ = -1;  // it entered: the slot is its own
  if (!greeted_ && nowMs - openedMs_ > config_.greetingSeconds * 1000LL)
    Close("no greeting");
  else if (nowMs - lastInMs_ > config_.idleCloseSeconds * 1000LL)
    Close("idle");
  else if (frameStartMs_ >= 0 && nowMs - frameStartMs_ > config_.frameSeconds * 1000LL)
    Close("frame not finished in time");
  else if (InReserve() && binding.user == 0 && nowMs > reserveUntilMs_)
    Close("reserved slot not used to enter a table");
}

void Session::ReadTurn(int frameBudget) {
  uint8_t buf[16384];
  int frames = 0;
  size_t readBytes = 0;
  // A read that fills the buffer is likely followed by more: it is read from the socket itself.
  // The read after a short one goes through the poller, which then watches for the next bytes
  // (one change of the loop's wait per drain, not one per read).
  bool direct = true;
  while (!closed_) {
    while (frames < frameBudget && FeedNext(&frames)) {
    }
    if (closed_) return;
    // The turn's share is used: the others and the timers come first, then the rest.
    if (frames >= frameBudget || readBytes >= sizeof buf) {
      Yield();
      return;
    }
    plat::NetError e = plat::NetError::None;
    ptrdiff_t n =
        direct ? socket_.Receive(buf, sizeof buf, &e) : poller_->Receive(buf, sizeof buf, &e);
    if (n > 0) {
      readBytes += static_cast<size_t>(n);
      direct = static_cast<size_t>(n) == sizeof buf;
      if (inboxPos_ > 0) {
        inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<ptrdiff_t>(inboxPos_));
        inboxPos_ = 0;
      }
      inbox_.insert(inbox_.end(), buf, buf + n);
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

bool Session::FeedNext(int* frames) {
  const size_t avail = inbox_.size() - inboxPos_;
  if (avail == 0 || closed_) return false;
  const uint8_t* p = inbox_.data() + inboxPos_;
  if (!greeted_) {
    size_t take = std::min(avail, kGreetingSize - greeting_.size());
    greeting_.insert(greeting_.end(), p, p + take);
    inboxPos_ += take;
    if (greeting_.size() < kGreetingSize) return false;
    if (NbxLoad32(greeting_.data()) != sizeof kGreetingText ||
        std::memcmp(greeting_.data() + 4, kGreetingText, sizeof kGreetingText) != 0) {
      Close("bad greeting");
      return false;
    }
    greeted_ = true;
    lastInMs_ = nowMs_;
    return true;
  }
  if (frameStartMs_ < 0) frameStartMs_ = nowMs_;
  if (frameLeft_ == 0) {
    // The frame's length word decides where it ends; the reader checks it.
    if (avail < 4) return false;
    frameLeft_ = static_cast<size_t>(NbxLoad32(p)) + 4;
  }
  const size_t take = std::min(avail, frameLeft_);
  inboxPos_ += take;
  frameLeft_ -= take;
  if (!reader_.Feed(p, take)) {
    Close("bad frame");
    return false;
  }
  if (frameLeft_ > 0) return false;
  frameStartMs_ = -1;
  ++*frames;
  return !closed_;
}

bool Session::CountRequest() {
  if (config_.maxRequestsPerSecond <= 0) return true;
  if (nowMs_ - rateSecondMs_ >= 1000 || nowMs_ < rateSecondMs_) {
    rateSecondMs_ = nowMs_;
    rateCount_ = 0;
  }
  return ++rateCount_ <= config_.maxRequestsPerSecond;
}

int Session::DispatchFrame(const uint8_t* frame, uint32_t n) {
  if (closed_) return 1;
  NbxFrameHeader h = ReadFrameHeader(frame);
  // A client only ever sends requests (kind 1) with a message id.
  if (h.kind != kNbxFramePush || h.messageId == 0) return 0;
  if (config_.requireCrc && h.crcFlag != 1) {
    Close("frame without CRC");
    return 0;
  }
  return reassembler_.DispatchFrame(frame, n);
}

void Session::DeliverPush(const uint8_t* message, size_t n) {
  if (closed_) return;
  if (config_.requireAes) {
    // The outer layer's header opens the first chunk piece: [u32 piece length][flags ...]. The
    // client's first piece is always longer than the header.
    const size_t at = kNbxRouteBlockSize;
    if (n < at + 4 + kNbxLayerHeaderSize || NbxLoad32(message + at) < kNbxLayerHeaderSize ||
        (NbxLoad32(message + at + 4) & kNbxCodecAes) == 0) {
      Close("request without the AES layer");
      return;
    }
  }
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
  if (!CountRequest()) {
    // Told once, then closed: the rest of what it sent is not read.
    static const char kText[] = "请求过于频繁，连接已断开。";
    std::vector<uint8_t> body(8 + sizeof kText, 0);
    std::memcpy(body.data() + 8, kText, sizeof kText);
    Push(nbx::ids::kPushServerQuitText, body.data(), body.size());
    Close("too many requests");
    return;
  }
  lastInMs_ = nowMs_;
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
