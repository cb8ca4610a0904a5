// A fake transport under the game connection: it takes the place of the socket's send-and-wait,
// records every request (id, body, reply flag, wait budget) and answers from a script: a reply
// with a code and a body, a time-out that moves the manual clock by the wait budget, a send that
// fails, or a connection lost during the call. A request sent without a wanted reply gets none.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "net/game_ids.h"
#include "net/nbx_message.h"
#include "platform/clock.h"

namespace gametest {

struct SentRequest {
  uint32_t id = 0;
  std::vector<uint8_t> body;
  int replyWanted = 0;
  uint32_t waitMs = 0;
};

struct Outcome {
  enum Kind { kReply, kTimeOut, kSendFailure, kConnectionLost };
  static Outcome Reply(uint32_t code, std::vector<uint8_t> body = {}) {
    return {kReply, code, std::move(body)};
  }
  static Outcome Text(const std::string& text) {
    return {kReply, nbx::ids::kReplyErrorText, std::vector<uint8_t>(text.begin(), text.end())};
  }
  static Outcome TimeOut() { return {kTimeOut, 0, {}}; }
  static Outcome SendFailure() { return {kSendFailure, 0, {}}; }
  static Outcome ConnectionLost() { return {kConnectionLost, 0, {}}; }
  Kind kind = kReply;
  uint32_t code = nbx::ids::kReplyOk;
  std::vector<uint8_t> body;
};

template <class Connect>
class FakeTransport : public Connect {
 public:
  using Connect::SendRequest;

  explicit FakeTransport(plat::ManualClock* clock = nullptr) : clock_(clock) {}

  bool IsConnected() const override { return connected; }

  int SendRequest(const NbxRouteBlock& route, const NbxMessage& message, NbxMessage* reply,
                  int* timedOut, uint32_t waitMs, uint32_t /*cryptFlags*/, uint32_t /*zipFlags*/,
                  int /*crcFlag*/, const char* /*host*/, int /*port*/,
                  int* connectionLost) override {
    SentRequest r;
    r.id = message.Id();
    if (message.data) r.body.assign(message.data.get(), message.data.get() + message.length);
    r.replyWanted = static_cast<int>(route.replyWanted);
    r.waitMs = waitMs;
    sent.push_back(std::move(r));
    Outcome o;
    if (!script.empty()) {
      o = std::move(script.front());
      script.pop_front();
    }
    switch (o.kind) {
      case Outcome::kSendFailure:
        return 0;
      case Outcome::kConnectionLost:
        if (connectionLost) *connectionLost = 1;
        return 0;
      case Outcome::kTimeOut:
        if (!route.replyWanted) return 1;
        if (clock_) clock_->Advance(waitMs);
        if (timedOut) *timedOut = 1;
        return 0;
      case Outcome::kReply:
        if (!route.replyWanted) return 1;
        if (reply) {
          reply->header[1] = o.code;
          SetMessageData(reply, o.body.empty() ? nullptr : o.body.data(), o.body.size());
        }
        return 1;
    }
    return 0;
  }

  const SentRequest& Last() const {
    static const SentRequest kNone;
    return sent.empty() ? kNone : sent.back();
  }

  bool connected = true;
  std::vector<SentRequest> sent;
  std::deque<Outcome> script;

 private:
  plat::ManualClock* clock_;
};

}  // namespace gametest
