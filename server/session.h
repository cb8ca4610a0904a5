// One client connection of the local server: the greeting check, the frames in (checked, cut
// and joined into requests), the request decoding, and the replies and pushes out. A session
// lives on the server's loop thread; that loop watches its socket, and the notices are handed to
// the server's window there.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/game_ids.h"
#include "net/nbx_frame.h"
#include "net/nbx_message.h"
#include "platform/poller.h"
#include "platform/socket.h"
#include "server/server_config.h"

namespace server {

// A decoded request.
struct Request {
  uint32_t id = 0;         // the request id (message header word 1)
  uint32_t messageId = 0;  // the frame's message id, echoed by the reply
  bool replyWanted = false;
  std::vector<uint8_t> body;
};

class Session : private NbxFrameHandler, private NbxReassembler::Sink {
 public:
  // Called for every decoded request, on the loop thread.
  using RequestHandler = std::function<void(Session&, const Request&)>;

  Session(uint32_t id, plat::Socket socket, const ServerConfig& config, RequestHandler handler,
          int64_t nowMs);
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Starts the poller: its notices go to `window` as {code, id, notice word}.
  bool Start(plat::WindowId window, uint32_t code);
  // A session that has used its share of a loop turn hands its id to `queue` and stops; the
  // owner calls OnResume when the session's turn comes again.
  void OnYield(std::function<void(uint32_t)> queue) { yield_ = std::move(queue); }
  // A notice from the poller.
  void OnNotice(uint32_t word, int64_t nowMs);
  // The session's next turn.
  void OnResume(int64_t nowMs);
  bool WaitsForTurn() const { return yielded_; }
  const plat::Socket& Socket() const { return socket_; }
  // Closes sessions that sent no greeting in time, no whole request for too long, left a frame
  // unfinished for too long, or hold a reserved slot without having entered a table in time.
  void CheckIdle(int64_t nowMs);
  // The session took one of the reserved slots: it must enter a table (bind a user) by untilMs.
  void HoldReserve(int64_t untilMs) { reserveUntilMs_ = untilMs; }
  bool InReserve() const { return reserveUntilMs_ >= 0; }
  // A logged-in match client sends nothing while it waits for the start or its next table (it
  // has no keep-alive): its room counts the wait as activity.
  void KeepOpen(int64_t nowMs) { lastInMs_ = std::max(lastInMs_, nowMs); }

  // Frames one session's bytes may complete in one loop turn before it yields.
  static constexpr int kFramesPerTurn = 2;

  // The reply to a request that asked for one (a request that did not is never answered).
  bool Reply(const Request& request, uint32_t replyId, const void* data = nullptr, size_t n = 0);
  // Whether a reply to this request has gone out (or was tried on a closed session).
  bool Answered(const Request& request) const {
    return closed_ || (answeredAny_ && answeredId_ == request.messageId);
  }
  // A pushed notification: its own message id from the session's counter.
  bool Push(uint32_t notifyId, const void* data = nullptr, size_t n = 0);
  // Replies and pushes are queued and go out together when the server flushes the session,
  // once the loop message that made them is handled (one write for a request's reply and every
  // push it caused). A session whose queue goes from empty to not empty adds its id to the
  // list, when one is set.
  void SetFlushList(std::vector<uint32_t>* list) { flushList_ = list; }
  // Writes what the socket takes of the queue; the rest waits for the socket's write notice.
  // False when the session is closed or the write failed (which closes it).
  bool Flush();

  // Called after every reply and push queued to go out: the direction ("reply" or "push"), the
  // request or notification id, the reply id (replies only) and the body bytes.
  using SentHook = std::function<void(const char* dir, uint32_t id, int64_t code, size_t n)>;
  void OnSent(SentHook hook) { sent_ = std::move(hook); }

  void Close(const std::string& why);
  bool Closed() const { return closed_; }
  const std::string& CloseReason() const { return closeReason_; }
  uint32_t Id() const { return id_; }
  // The peer's IPv4 address (0 when it could not be read).
  void SetPeerAddress(uint32_t address) { peerAddress_ = address; }
  uint32_t PeerAddress() const { return peerAddress_; }

  // The seat this session's accepted enter request bound it to; user 0 before.
  struct Binding {
    int32_t user = 0;
    int32_t table = -1;
    int32_t chair = -1;
    int32_t lookOn = 0;
  };
  Binding binding;

 private:
  int DispatchFrame(const uint8_t* frame, uint32_t n) override;
  void DeliverPush(const uint8_t* message, size_t n) override;
  void DeliverReply(const uint8_t*, size_t) override {}
  bool Send(uint32_t kind, uint32_t messageId, uint32_t id, const void* data, size_t n);
  bool SendOut();
  // Reads and handles bytes until the socket is drained or the turn's share is used.
  void ReadTurn(int frameBudget);
  // Hands the next frame (or what there is of it) in the inbox to the reader; true when a
  // frame was completed and another may follow.
  bool FeedNext(int* frames);
  void Yield();
  // Counts a decoded request against the budget of the current second; false when it is over.
  bool CountRequest();

  uint32_t id_;
  uint32_t peerAddress_ = 0;
  uint32_t answeredId_ = 0;  // message id of the last request replied to
  bool answeredAny_ = false;
  plat::Socket socket_;
  const ServerConfig& config_;
  RequestHandler handler_;
  std::unique_ptr<plat::SocketPoller> poller_;
  NbxFrameReader reader_;
  NbxReassembler reassembler_;
  NbxFrameWriter writer_;
  std::vector<uint8_t> greeting_;
  bool greeted_ = false;
  int64_t openedMs_;
  int64_t lastInMs_;  // when the last whole request (or the greeting) came
  // Bytes read but not handled yet, from inboxPos_ on; a turn reads more only when no whole
  // frame is left in it, so it holds at most one read and one frame's start.
  std::vector<uint8_t> inbox_;
  size_t inboxPos_ = 0;
  size_t frameLeft_ = 0;         // bytes of the current frame still to hand to the reader
  int64_t frameStartMs_ = -1;    // when the unfinished frame began; -1: none
  int64_t reserveUntilMs_ = -1;  // -1: an ordinary slot
  std::function<void(uint32_t)> yield_;
  bool yielded_ = false;      // waiting in the owner's queue for its next turn
  int64_t rateSecondMs_ = 0;  // start of the second the budget counts
  int rateCount_ = 0;
  std::vector<uint8_t> out_;  // bytes the socket did not take yet
  std::vector<uint32_t>* flushList_ = nullptr;
  bool closed_ = false;
  std::string closeReason_;
  int64_t nowMs_ = 0;
  SentHook sent_;
};

}  // namespace server
