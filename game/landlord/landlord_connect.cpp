/*
 * Each request fills a fixed-layout byte body, sends it and turns the reply into a result for the
 * caller. Most bodies come from SeatBody, with the request's own words written in afterwards. Ask
 * fills a GameAnswer that is read as soon as it returns, while the click report goes through Tell
 * and takes no answer. The two auction moves share AnswerCode and hand back a reply code instead
 * of a success flag.
 */
#include "game/landlord/landlord_connect.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/game_app.h"
#include "framework/game_utils.h"
#include "net/game_ids.h"
#include "net/game_records.h"

using namespace nbx::ids;
namespace rec = nbx::rec;

namespace {

void CopyIntoBlock(const GameDataBlock& block, const uint8_t* data, size_t length) {
  if (block.data == nullptr || data == nullptr) return;
  // The shorter side limits the copy: a 100-byte answer for an 80-byte block loses its last 20
  // bytes, and a shorter answer leaves the rest of the block as it was.
  std::memcpy(block.data, data, std::min(length, block.capacity));
}

}  // namespace

CLandlordConnect::CLandlordConnect() = default;

CLandlordConnect::~CLandlordConnect() = default;

int CLandlordConnect::RequestTableState() {
  std::vector<uint8_t> body = SeatBody(rec::seat::kBytes);
  PutWord(body, 16, 1);
  std::string ignored;
  GameAnswer answer;
  if (!Ask(ignored, kReqTableState, body, &answer)) return 0;
  if (answer.id != kReplyOk || !answer.HasData()) return 0;
  GameApp* app = GetApp();
  if (app == nullptr) return 0;
  // The game data block and the seated word must be set before OnMatchWaitPhase2 runs, so the wait
  // phase comes last.
  CopyIntoBlock(app->GetGameDataBlock2(), answer.Bytes(), answer.length);
  app->SetWord280(app->IsLookOn() ? 0 : 1);
  StoreEnterAnswer2(answer.Bytes(), answer.length);
  app->OnMatchWaitPhase2(answer.Bytes(), answer.length);
  return 1;
}

int CLandlordConnect::RequestWelfareInfo(std::string& errorText, int32_t value, int32_t third,
                                         uint8_t result[kWelfareResultBytes]) {
  // Starts as zeroes: without an application the user, room and seat fields stay 0 and the request
  // still goes out. The word at byte 116 is not written and stays 0 too.
  std::vector<uint8_t> body(rec::kWelfareInfoBytes, 0);
  if (GameApp* app = GetApp()) {
    PutWord(body, 0, app->GetUserId());
    PutText(body, 4, 32, app->GetUserName(app->GetUserId()));
    PutWord(body, 36, app->GetRoomId());
    PutWord(body, 40, app->GetTableNo());
    PutWord(body, 44, app->GetChairNo());
  }
  PutText(body, 48, 64, GetUniqueID());
  PutWord(body, 112, third);
  PutWord(body, 120, value);
  errorText.clear();
  GameAnswer answer;
  if (!Ask(errorText, kReqWelfareInfo, body, &answer)) return 0;
  if (answer.id != kReplyOk || !answer.HasData() || result == nullptr) return 0;
  std::vector<uint8_t> copy = answer.Padded(kWelfareResultBytes);
  std::memcpy(result, copy.data(), kWelfareResultBytes);
  return 1;
}

int CLandlordConnect::ReportRepeatedClicks(int32_t count) {
  std::vector<uint8_t> body = SeatBody(20);
  PutWord(body, 16, count);
  return Tell(kReqRepeatedClicks, body);
}

int CLandlordConnect::SelectDepositSection(int32_t section) {
  std::vector<uint8_t> body = SeatBody(rec::sectionReq::kBytes);
  // kSection counts 32-bit words and PutWord takes a byte offset, hence the factor 4.
  PutWord(body, 4 * rec::sectionReq::kSection, section);
  std::string ignored;
  GameAnswer answer;
  return Ask(ignored, kReqSelectSection, body, &answer);
}

int CLandlordConnect::RequestDepositSections() {
  std::string ignored;
  GameAnswer answer;
  return Ask(ignored, kReqSections, SeatBody(rec::seat::kBytes), &answer);
}

namespace {

// The answer's code, and the connection's text for a code other than 10.
uint32_t AnswerCode(CLandlordConnect& c, std::string& errorText, int ok, const GameAnswer& a) {
  // A refusal may come back as a failed send that still carries the server's code.
  uint32_t code = a.id != 0 ? a.id : kReplyRequestFailed;
  // A failed send must not pass as accepted: code 10 becomes kReplyRequestFailed, while a refusal
  // code stays as it came.
  if (!ok && code == kReplyOk) code = kReplyRequestFailed;
  if (code != kReplyOk && errorText.empty()) c.GetReplyText(errorText, code);
  return code;
}

}  // namespace

int CLandlordConnect::SendBidMove(std::string& errorText, int32_t giveUp, int32_t points) {
  std::vector<uint8_t> body = SeatBody(rec::bidReq::kBytes);
  PutWord(body, 4 * rec::bidReq::kGiveUp, giveUp);
  PutWord(body, 4 * rec::bidReq::kPoints, points);
  // AnswerCode looks up a text only while errorText is empty, so a leftover text would hide the
  // new refusal.
  errorText.clear();
  GameAnswer answer;
  // Preset so that an Ask that leaves the answer unfilled is reported as a failed request.
  answer.id = kReplyRequestFailed;
  const int ok = Ask(errorText, kReqBid, body, &answer);
  return static_cast<int>(AnswerCode(*this, errorText, ok, answer));
}

int CLandlordConnect::SendCallRobMove(std::string& errorText, int32_t noCall, int32_t call,
                                      int32_t noRob, int32_t rob) {
  std::vector<uint8_t> body = SeatBody(rec::callRobReq::kBytes);
  const int32_t flags[4] = {noCall, call, noRob, rob};
  // The flags take four consecutive words from kFlags on, so rob (i = 3) lies 12 bytes behind
  // noCall.
  for (size_t i = 0; i < 4; ++i) PutWord(body, 4 * (rec::callRobReq::kFlags + i), flags[i]);
  errorText.clear();
  GameAnswer answer;
  answer.id = kReplyRequestFailed;
  const int ok = Ask(errorText, kReqCallRob, body, &answer);
  return static_cast<int>(AnswerCode(*this, errorText, ok, answer));
}
