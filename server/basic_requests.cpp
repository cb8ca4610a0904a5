#include "server/basic_requests.h"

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
        kReqChat, kReqMatchState, kReqMatchReady, kReqMatchPlayer, kReqMatchSignUp, kReqMatchGiveUp,
        kReqLottery214102, kReqLottery214104, kReqTaskReward})
    server.Handle(id, [](Session&, const Request&) {});
}

}  // namespace server
