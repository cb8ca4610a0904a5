/*
 * Packs the card game's requests into little byte bodies of 32-bit words, sends them through the
 * framework's connection and reduces the outcome to a reply code or a 1/0 result. Throws, passes
 * and bids go through AskCode, which waits for the server's answer code. Table messages share one
 * body builder and go through SendRequest, where a failed game request is also logged. Bodies are
 * built from the application's current room and user, so they reflect the state at the moment of
 * sending.
 */
#include "game/family/card_game_connect.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/game_app.h"
#include "net/game_ids.h"
#include "net/game_records.h"
#include "net/nbx_log.h"
#include "platform/clock.h"

using namespace nbx::ids;
namespace rec = nbx::rec;

namespace {

int32_t LoadWord(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

CCardGameConnect::CCardGameConnect() = default;

CCardGameConnect::~CCardGameConnect() = default;

int CCardGameConnect::SendRequest(std::string& errorText, uint32_t id, uint32_t& length,
                                  const void* data, uint32_t& replyId,
                                  std::unique_ptr<uint8_t[]>& replyData, int replyWanted) {
  const int ok =
      CGameConnect::SendRequest(errorText, id, length, data, replyId, replyData, replyWanted);
  // Logs only when an answer was wanted. The floor itself is excluded: id 220000 still counts as
  // the framework's, 220001 as the game's.
  if (ok == 0 && replyWanted != 0 && id > kGameRequestIdFloor)
    NbxLogPrintf("ProcoessRequest Faild,ReQuestid:%ld,nResponse:%ld", static_cast<long>(id),
                 static_cast<long>(replyId));
  return ok;
}

int CCardGameConnect::GetRequestTimeout(uint32_t id) {
  // Uses the same strict comparison as the logging in SendRequest, so both agree on which ids are
  // the game's.
  return id > kGameRequestIdFloor ? kGameRequestTimeoutSec : CGameConnect::GetRequestTimeout(id);
}

int CCardGameConnect::ReportNotifyFailure(uint32_t notifyId, const uint8_t* data,
                                          uint32_t length) {
  // Starts as zeroes: without an application the first 20 bytes stay 0, and so does everything
  // after byte 51, the last one written below.
  std::vector<uint8_t> b(kFailureReportBytes, 0);
  if (GameApp* app = GetApp()) {
    PutWord(b, 0, app->GetUserId());
    PutWord(b, 4, app->GetRoomId());
    PutWord(b, 8, app->GetTableNo());
    PutWord(b, 12, app->GetTableNo());
    PutWord(b, 16, app->IsLookOn());
  }
  const size_t innerByte = 4 * rec::gameMsg::kInner;
  int32_t inner = 0;
  // The inner id is read only when the body reaches past that word. A shorter table message, or
  // another notification, reports 0.
  if (notifyId == kPushGameMessage && data != nullptr && length >= innerByte + 4)
    inner = LoadWord(data + innerByte);
  PutWord(b, 20, static_cast<int32_t>(notifyId));
  PutWord(b, 24, inner);
  PutWord(b, 28, static_cast<int32_t>(length));
  PutWord(b, 32, static_cast<int32_t>(plat::TickCount()));
  const LastDispatchRecord& last = GetLastDispatch();
  PutWord(b, 36, static_cast<int32_t>(last.id));
  PutWord(b, 40, static_cast<int32_t>(last.innerId));
  PutWord(b, 44, static_cast<int32_t>(last.length));
  PutWord(b, 48, static_cast<int32_t>(last.tick));
  return Tell(kReqNotifyFailure, b);
}

int CCardGameConnect::SendAskCardView() { return Tell(kReqAskCardView, SeatBody(rec::seat::kBytes)); }

uint32_t CCardGameConnect::AskCode(std::string& errorText, uint32_t id,
                                   const std::vector<uint8_t>& body) {
  GameAnswer answer;
  // Preset to the failure code, so an answer that leaves the id untouched cannot pass for a
  // success.
  answer.id = kReplyRequestFailed;
  if (!Ask(errorText, id, body, &answer)) return kReplyRequestFailed;
  return answer.id;
}

int CCardGameConnect::SendThrow(std::string& errorText, const uint8_t* record, size_t length) {
  errorText.clear();
  const size_t head = rec::throwReq::kHeadBytes;
  // The head must be complete before its count word can be read.
  if (record == nullptr || length < head) return kReplyRequestFailed;
  const int32_t count = LoadWord(record + 4 * rec::throwReq::kCount);
  // Checked before the size is computed, because a negative count cast to size_t would become
  // huge.
  if (count < 0 || count > kMaxThrowCards) return kReplyRequestFailed;
  const size_t size = head + 4 * static_cast<size_t>(count);
  // With the 64-byte head, a count of 5 needs 64 + 4 * 5 = 84 bytes. A shorter record is refused;
  // in a longer one the bytes after the fifth card are not sent.
  if (length < size) return kReplyRequestFailed;
  std::vector<uint8_t> body(record, record + size);
  return static_cast<int>(AskCode(errorText, kReqThrow, body));
}

int CCardGameConnect::SendPass(std::string& errorText, const uint8_t* record, size_t length) {
  errorText.clear();
  std::vector<uint8_t> body(rec::kPassBytes, 0);
  // The copy is bounded by both sizes: a short record keeps its zero tail, a long one is cut, and
  // a null one sends zeroes only.
  if (record != nullptr) std::memcpy(body.data(), record, std::min(length, body.size()));
  return static_cast<int>(AskCode(errorText, kReqPass, body));
}

int CCardGameConnect::SendBid(int32_t giveUp, int32_t points) {
  std::vector<uint8_t> body = SeatBody(rec::bidReq::kBytes);
  PutWord(body, 4 * rec::bidReq::kGiveUp, giveUp);
  PutWord(body, 4 * rec::bidReq::kPoints, points);
  std::string ignored;
  // A refusal by the server and a failed send both give 0; the caller cannot tell them apart, as
  // the error text is dropped here.
  return AskCode(ignored, kReqBid, body) == kReplyOk ? 1 : 0;
}

namespace {

// The 229510 body: room, user, the game request id, 0, the data length, then the data.
std::vector<uint8_t> GameMessageBody(const GameApp* app, uint32_t gameRequestId, uint32_t length,
                                     const void* data) {
  std::vector<uint8_t> b(rec::gameMsg::kHeadBytes + length, 0);
  if (app != nullptr) {
    PutWord(b, 4 * rec::gameMsg::kRoom, app->GetRoomId());
    PutWord(b, 4 * rec::gameMsg::kUser, app->GetUserId());
  }
  PutWord(b, 4 * rec::gameMsg::kInner, static_cast<int32_t>(gameRequestId));
  PutWord(b, 4 * rec::gameMsg::kLength, static_cast<int32_t>(length));
  // Skipped for length 0, where callers may pass null data.
  if (length > 0) std::memcpy(b.data() + rec::gameMsg::kHeadBytes, data, length);
  return b;
}

}  // namespace

int CCardGameConnect::SendGameRequest(uint32_t gameRequestId, uint32_t length, const void* data,
                                      int replyWanted) {
  // Null data is accepted only with length 0; otherwise the body builder would copy from null.
  if (length > 0 && data == nullptr) return kReplyRequestFailed;
  std::vector<uint8_t> body = GameMessageBody(GetApp(), gameRequestId, length, data);
  std::string ignored;
  uint32_t size = static_cast<uint32_t>(body.size());
  uint32_t code = kReplyRequestFailed;
  std::unique_ptr<uint8_t[]> reply;
  if (!SendRequest(ignored, kReqGameMessage, size, body.data(), code, reply, replyWanted))
    return kReplyRequestFailed;
  // Without a wanted reply the code variable holds no answer, so a completed send is reported as
  // kReplyOk.
  return replyWanted != 0 ? static_cast<int>(code) : static_cast<int>(kReplyOk);
}

std::unique_ptr<uint8_t[]> CCardGameConnect::SendGameRequestWithReply(uint32_t gameRequestId,
                                                                      uint32_t& code,
                                                                      uint32_t& length,
                                                                      const void* data) {
  // Set first, so that both early returns below already carry the failure code.
  code = kReplyRequestFailed;
  if (length > 0 && data == nullptr) {
    length = 0;
    return nullptr;
  }
  std::vector<uint8_t> body = GameMessageBody(GetApp(), gameRequestId, length, data);
  std::string ignored;
  // Goes in as the size of the request body and comes back as the size of the reply, which is why
  // the caller's length is kept apart from it.
  uint32_t size = static_cast<uint32_t>(body.size());
  uint32_t replyId = kReplyRequestFailed;
  std::unique_ptr<uint8_t[]> reply;
  if (!SendRequest(ignored, kReqGameMessage, size, body.data(), replyId, reply, 1)) {
    length = 0;
    return nullptr;
  }
  code = replyId;
  // On entry length counted the caller's data; from here it counts the reply, and is 0 when the
  // answer had no body.
  length = reply ? size : 0;
  return reply;
}
