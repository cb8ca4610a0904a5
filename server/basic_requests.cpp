#include "server/basic_requests.h"

#include <vector>

#include "net/nbx_message.h"

namespace server {
namespace {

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
  std::vector<uint8_t> version = Words(8, {{0, c.versionMajor}, {1, c.versionMinor}});
  server.Handle(201001,
                [version](Session& s, const Request& r) { ReplyWith(s, r, kReplyOk, version); });
  // Activity configuration: no buttons.
  server.Handle(201308, [](Session& s, const Request& r) {
    ReplyWith(s, r, kReplyOk, std::vector<uint8_t>(1104, 0));
  });
  // Welfare configuration: no grant is available (word 1 = -1, word 18 = 2).
  server.Handle(214010, [](Session& s, const Request& r) {
    ReplyWith(s, r, kReplyOk, Words(124, {{1, -1}, {18, 2}}));
  });
  server.Handle(200040, [](Session& s, const Request& r) {
    ReplyWith(s, r, kReplyOk, std::vector<uint8_t>(32, 0));
  });
  // Keep-alive: the session's idle time is refreshed by its arrival; no reply.
  server.Handle(201020, [](Session&, const Request&) {});
  // Client notices with no answer.
  for (uint32_t id : {201162u, 240007u, 201212u, 201213u, 201180u, 201210u, 201161u, 201221u,
                      201230u, 201231u, 201232u, 214102u, 214104u, 214110u})
    server.Handle(id, [](Session&, const Request&) {});
}

}  // namespace server
