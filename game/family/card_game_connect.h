// CCardGameConnect: the card-game family's connection. It adds the game's own requests to the
// framework's connection: the table message 229510 that carries a game request to every client
// of the table, the card-view ask, throws, passes and bids, and the report of a notification
// that failed. Request ids above kGameRequestIdFloor are the game's; they wait at most
// kGameRequestTimeoutSec for their answer, and one of them that fails while its answer was
// wanted leaves a line in the daily log.
//
// Results: operations that return a reply code give kReplyRequestFailed (10100) when no usable
// answer arrived; the others return the send-and-wait result (1 or 0). A failure is reported as
// one whatever the flag the request went with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/game_connect.h"

class CCardGameConnect : public CGameConnect {
 public:
  static constexpr uint32_t kGameRequestIdFloor = 220000;
  static constexpr int kGameRequestTimeoutSec = 5;
  // A throw record holds at most one full hand.
  static constexpr int32_t kMaxThrowCards = 20;
  static constexpr size_t kFailureReportBytes = 128;

  CCardGameConnect();
  ~CCardGameConnect() override;

  using CGameConnect::SendRequest;
  // The framework's send-and-wait; a failed game request sent with `replyWanted` is logged.
  int SendRequest(std::string& errorText, uint32_t id, uint32_t& length, const void* data,
                  uint32_t& replyId, std::unique_ptr<uint8_t[]>& replyData,
                  int replyWanted) override;
  int GetRequestTimeout(uint32_t id) override;
  // 201162: the failed notification (id, inner id of a table message, length), the tick and
  // the notification handler's last dispatch record.
  int ReportNotifyFailure(uint32_t notifyId, const uint8_t* data, uint32_t length) override;

  // 229550: a looker-on asks the watched player to see the cards.
  virtual int SendAskCardView();
  // 221080: the record's 64-byte head and as many cards as its word 15 counts. A count outside
  // 0-20 or a record shorter than it claims is refused here: nothing is sent and 10100 returns.
  virtual int SendThrow(std::string& errorText, const uint8_t* record, size_t length);
  // 223000: the record's first 56 bytes (zeroes where the record is shorter).
  virtual int SendPass(std::string& errorText, const uint8_t* record, size_t length);
  // 221070: 1 when the server answers 10, else 0.
  virtual int SendBid(int32_t giveUp, int32_t points);

  // 229510 with the game head and the data, with the caller's reply flag. The reply code; 10
  // when no answer was asked for and the request went out; 10100 when it failed.
  int SendGameRequest(uint32_t gameRequestId, uint32_t length, const void* data, int replyWanted);
  // 229510 waiting for the answer. On success `code` and `length` are the answer's and its
  // body is returned (null when it had none); on failure code 10100, length 0, null.
  std::unique_ptr<uint8_t[]> SendGameRequestWithReply(uint32_t gameRequestId, uint32_t& code,
                                                      uint32_t& length, const void* data);

 protected:
  // Sends a body and returns the reply code, or 10100 when no usable answer arrived.
  uint32_t AskCode(std::string& errorText, uint32_t id, const std::vector<uint8_t>& body);
};
