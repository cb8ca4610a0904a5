// The local game server: a listener, the client sessions and the request dispatch, all on one
// loop thread. Game logic plugs in as request handlers; the ids nobody handles get the protocol's
// answer for an unsupported request.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/game_ids.h"
#include "platform/listener.h"
#include "platform/loop.h"
#include "platform/sync.h"
#include "server/journal.h"
#include "server/server_config.h"
#include "server/session.h"

namespace server {

// The wire ids of the game connection, by name.
using namespace nbx::ids;

class Server {
 public:
  using Handler = std::function<void(Session&, const Request&)>;

  explicit Server(ServerConfig config);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and listens; false with *error set when the address cannot be had.
  bool Open(std::string* error = nullptr);
  uint16_t Port() const { return listener_.LocalPort(); }

  // Handlers by request id; set before Run.
  void Handle(uint32_t requestId, Handler handler) { handlers_[requestId] = std::move(handler); }
  // The handler set for a request id, empty when none: a new handler may wrap it.
  Handler HandlerOf(uint32_t requestId) const {
    const auto it = handlers_.find(requestId);
    return it == handlers_.end() ? Handler{} : it->second;
  }
  // Called when a session ends (its binding may need a table's attention).
  void OnSessionClosed(std::function<void(Session&)> f) { onClosed_ = std::move(f); }
  // Called on the loop thread once the loop has ended and before the sessions are closed, so
  // that running hands can be ended with a word to their players.
  void OnStopping(std::function<void()> f) { onStopping_ = std::move(f); }

  // Called on the loop thread with the clock's milliseconds: every tick (kTickMs) and right after
  // every request, so that work a request made due runs in the same loop turn, after its reply.
  void OnTick(std::function<void(int64_t)> f) { onTick_ = std::move(f); }
  static constexpr uint32_t kTickMs = 20;
  // A second room on the same server adds its tick and session-close hooks after those set.
  void AlsoOnTick(std::function<void(int64_t)> f) {
    onTick_ = [first = std::move(onTick_), f = std::move(f)](int64_t now) {
      if (first) first(now);
      f(now);
    };
  }
  void AlsoOnSessionClosed(std::function<void(Session&)> f) {
    onClosed_ = [first = std::move(onClosed_), f = std::move(f)](Session& s) {
      if (first) first(s);
      f(s);
    };
  }
  // The clock's milliseconds when the loop began handling its current message. Everything one
  // message causes happens at this one instant, so a timer armed after a push is not moved by
  // a clock that a test advances as soon as it sees the push.
  int64_t EventMs() const { return eventMs_; }
  // Writes a journal line when [Server] Journal names a file (loop thread only); the session,
  // when given, supplies the connection, user and chair.
  void Record(const Session* s, const char* dir, uint32_t id, int64_t len, int64_t code,
              std::string note = {});
  // An event of a table: its user and chair given directly.
  void RecordEvent(int32_t uid, int32_t chair, uint32_t id, std::string note);
  bool Journaling() const { return journal_.IsOpen(); }
  // The session of an id, or null when it is gone (loop thread only).
  Session* FindSession(uint32_t id) const;

  // Runs the loop on the calling thread until Stop. Returns 0.
  int Run();
  // Ends Run from any thread.
  void Stop();
  // Waits until Run has its loop ready (tests start Run on a thread).
  bool WaitRunning(uint32_t timeoutMs);

  // The sessions, for handlers that push to a table (loop thread only).
  const std::map<uint32_t, std::unique_ptr<Session>>& Sessions() const { return sessions_; }
  const ServerConfig& Config() const { return config_; }

 private:
  intptr_t OnMessage(plat::Message& m);
  intptr_t HandleMessage(plat::Message& m);
  void OnRequest(Session& s, const Request& r);
  void Sweep();
  void FlushSessions();
  void RunDueTimers();
  // Whether a new connection gets a slot, and whether it is a reserved one.
  bool Admit(const plat::Socket& socket, uint32_t* address, bool* reserve, std::string* why) const;
  // Ends the session when it closed: the journal line, the room's hook, the slot.
  void EndIfClosed(uint32_t id);
  void Forget(const Session& s);
  // Sessions that used their share of a turn wait here, in order, for their next one. One
  // posted message serves the first of them and is posted again while any wait; the loop looks
  // at its sockets between posted messages, so what other connections send is never behind
  // more than one such turn.
  void QueueTurn(uint32_t id);
  void NextTurn();
  static constexpr uint32_t kSweepMs = 1000;

  ServerConfig config_;
  plat::Listener listener_;
  std::map<uint32_t, Handler> handlers_;
  std::function<void(Session&)> onClosed_;
  std::function<void(int64_t)> onTick_;
  std::function<void()> onStopping_;
  std::map<uint32_t, std::unique_ptr<Session>> sessions_;
  uint32_t nextSession_ = 1;
  std::vector<uint32_t> toFlush_;  // sessions with queued output since the last flush
  std::map<uint32_t, int> perAddress_;  // connections by peer address
  std::deque<uint32_t> turns_;
  bool turnPosted_ = false;
  int64_t eventMs_ = 0;
  int64_t lastTickMs_ = 0;
  int64_t lastSweepMs_ = 0;
  Journal journal_;
  plat::WindowId window_ = 0;
  std::atomic<plat::ThreadId> thread_{0};
  // A stop asked before the loop runs: the loop ends as soon as it starts.
  std::atomic<bool> stopAsked_{false};
  plat::Event running_{true};
};

}  // namespace server
