#include "server/basic_requests.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "net/game_records.h"
#include "net/nbx_message.h"

namespace server {
namespace {

namespace rec = nbx::rec;

std::vector<uint8_t> Words(size_t bytes, std::initializer_list<std::pair<size_t, int32_t>> set) {
  std::vector<uint8_t> out(bytes, 0);
  for (const auto& [word, value] : set)
    NbxStore32(out.data() + 4 * word, static_cast<uint32_t>(value));
  return out;
}

// A notice-board push: its text from byte 16.
constexpr size_t kBoardText = 16;
constexpr size_t kBoardBytes = kBoardText + 64;

void ReplyWith(Session& s, const Request& r, uint32_t id, const std::vector<uint8_t>& data) {
  s.Reply(r, id, data.data(), data.size());
}

}  // namespace

void InstallBasicRequests(Server& server) {
  const ServerConfig& c = server.Config();
  // Version check: the versions the server accepts.
  std::vector<uint8_t> version =
      Words(rec::version::kBytes,
            {{rec::version::kMajor, c.versionMajor}, {rec::version::kMinor, c.versionMinor}});
  server.Handle(kReqVersionCheck,
                [version](Session& s, const Request& r) { ReplyWith(s, r, kReplyOk, version); });
  // Activity configuration: no buttons.
  server.Handle(kReqActiveConfig, [](Session& s, const Request& r) {
    ReplyWith(s, r, kReplyOk, std::vector<uint8_t>(rec::kActiveConfigBytes, 0));
  });
  // Welfare configuration: no grant is available (word 1 = -1, word 18 = 2).
  server.Handle(kReqWelfareConfig, [](Session& s, const Request& r) {
    ReplyWith(s, r, kReplyOk,
              Words(rec::welfareConfig::kBytes,
                    {{rec::welfareConfig::kValue, -1}, {rec::welfareConfig::kNoGrant, 2}}));
  });
  server.Handle(kReqSafeBoxOpen, [](Session& s, const Request& r) {
    ReplyWith(s, r, kReplyOk, std::vector<uint8_t>(rec::safeBoxOpen::kBytes, 0));
  });
  // Keep-alive: the session's idle time is refreshed by its arrival; no reply.
  server.Handle(kReqKeepAlive, [](Session&, const Request&) {});
  // Client notices with no answer.
  for (uint32_t id :
       {kReqNotifyFailure, kReqRepeatedClicks, kReqQuitRequest, kReqQuitAnswer, kReqValue201180,
        kReqChat, kReqMatchState, kReqMatchReady, kReqMatchPlayer, kReqLottery214102,
        kReqLottery214104, kReqTaskReward})
    server.Handle(id, [](Session&, const Request&) {});
  // Without a match room, a sign-up or give-up is refused in words the client shows (the
  // match room, when there is one, takes these ids over).
  for (auto [id, push] : {std::pair{kReqMatchSignUp, kPushSignUpFailed},
                          std::pair{kReqMatchGiveUp, kPushWithdrawFailed}})
    server.Handle(id, [push = push](Session& s, const Request& r) {
      if (r.replyWanted) s.Reply(r, kReplyUnsupported);
      std::vector<uint8_t> board(kBoardBytes, 0);
      static constexpr char kText[] = "本房间没有比赛。";
      std::copy(kText, kText + sizeof kText - 1, board.begin() + kBoardText);
      s.Push(push, board.data(), board.size());
    });
}

}  // namespace server
