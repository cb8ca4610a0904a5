// One client connection of the local server: the greeting check, the frames in (checked, cut
// and joined into requests), the request decoding, and the replies and pushes out. A session
// lives on the server's loop thread; its socket's notices arrive there as loop messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
  // A notice from the poller.
  void OnNotice(uint32_t word, int64_t nowMs);
  // Closes sessions that sent no greeting in time or nothing at all for too long.
  void CheckIdle(int64_t nowMs);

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
  void ReadAll();
  void Consume(const uint8_t* data, size_t n);

  uint32_t id_;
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
  int64_t lastInMs_;
  std::vector<uint8_t> out_;  // bytes the socket did not take yet
  std::vector<uint32_t>* flushList_ = nullptr;
  bool closed_ = false;
  std::string closeReason_;
  int64_t nowMs_ = 0;
  SentHook sent_;
};

}  // namespace server
