/*
 * Connections, session notices and timers all reach one loop thread as messages, so the session
 * map and the lists beside it need no lock. OnMessage reads the clock once, lets HandleMessage
 * act, runs whatever timer work is due and then flushes the output that was queued meanwhile. An
 * accepted socket passes Admit before it becomes a session, and its requests come back through
 * OnRequest to the handler registered for their id. Open comes before Run, and Stop may be called
 * from another thread.
 */
#include "server/server.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"

namespace server {
namespace {

enum : uint32_t {
  kMsgAccepted = plat::kMsgApp + 1,
  kMsgSessionNotice = plat::kMsgApp + 2,
  kMsgSessionResume = plat::kMsgApp + 3,
};
constexpr uint32_t kSweepTimer = 1;
constexpr uint32_t kTickTimer = 2;

}  // namespace

Server::Server(ServerConfig config) : config_(std::move(config)) {}

// Sessions hold callbacks into this object and a pointer to toFlush_, which is declared after
// sessions_ and so would be destroyed first. Clearing the map here ends them while those members
// still exist.
Server::~Server() {
  listener_.Stop();
  sessions_.clear();
}

bool Server::Open(std::string* error) {
  uint32_t address = 0;
  if (!plat::ResolveIPv4(config_.listen, address)) {
    if (error) *error = "cannot resolve the listen address " + config_.listen;
    return false;
  }
  plat::NetError e = listener_.Open({address, static_cast<uint16_t>(config_.port)});
  if (e != plat::NetError::None) {
    if (error)
      *error = "cannot listen on " + config_.listen + ":" + std::to_string(config_.port) + ": " +
               plat::NetErrorName(e);
    return false;
  }
  if (!config_.journalPath.empty()) {
    std::string journalError;
    // The server runs without a journal it cannot write; the reason goes to stderr.
    if (!journal_.Open(config_.journalPath, &journalError, config_.journalMaxBytes))
      std::fprintf(stderr, "qdzv-server: %s\n", journalError.c_str());
  }
  return true;
}

// With a null session the connection, user and chair keep the defaults of JournalLine, as for a
// refused connection that never got an id.
void Server::Record(const Session* s, const char* dir, uint32_t id, int64_t len, int64_t code,
                    std::string note) {
  if (!journal_.IsOpen()) return;
  JournalLine l;
  l.t = static_cast<int64_t>(plat::NowMs());
  if (s) {
    l.conn = s->Id();
    l.uid = s->binding.user;
    l.chair = s->binding.chair;
  }
  l.dir = dir;
  l.id = id;
  l.len = len;
  l.code = code;
  l.note = std::move(note);
  journal_.Write(l);
}

void Server::RecordEvent(int32_t uid, int32_t chair, uint32_t id, std::string note) {
  if (!journal_.IsOpen()) return;
  JournalLine l;
  l.t = static_cast<int64_t>(plat::NowMs());
  l.uid = uid;
  l.chair = chair;
  l.id = id;
  l.note = std::move(note);
  journal_.Write(l);
}

int Server::Run() {
  plat::EnsureThreadQueue();
  // Stop sets stopAsked_ and then reads thread_, while Run stores thread_ and then reads
  // stopAsked_. Whichever comes first, at least one side posts the quit message; swapping either
  // pair could lose a stop.
  thread_ = plat::CurrentThreadId();
  window_ = plat::MakeWindow([this](plat::Message& m) { return OnMessage(m); });
  listener_.Start(window_, kMsgAccepted);
  // Starting both marks at the present keeps the first message from finding a tick and a sweep
  // overdue since time zero.
  lastTickMs_ = lastSweepMs_ = static_cast<int64_t>(plat::NowMs());
  plat::StartTimer(window_, kSweepTimer, kSweepMs);
  plat::StartTimer(window_, kTickTimer, kTickMs);
  running_.Set();
  // A stop that came before the thread was known (a SIGTERM right after the port opened) would
  // otherwise be lost.
  if (stopAsked_.load()) plat::PostToThread(thread_.load(), plat::kMsgQuit, 0);
  int code = plat::RunLoop();
  stopAsked_ = false;
  listener_.Stop();
  // No message is being handled any more, so the clock is read again for a stopping hook that asks
  // EventMs.
  eventMs_ = static_cast<int64_t>(plat::NowMs());
  if (onStopping_) onStopping_();
  // This path skips onClosed_; the stopping hook above is the place for a room's last work on its
  // sessions.
  for (auto& [id, s] : sessions_) s->Close("server stopped");
  sessions_.clear();
  plat::RemoveWindow(window_);
  window_ = 0;
  running_.Reset();
  return code;
}

void Server::Stop() {
  stopAsked_ = true;
  plat::ThreadId t = thread_.load();
  if (t != 0) plat::PostToThread(t, plat::kMsgQuit, 0);
}

bool Server::WaitRunning(uint32_t timeoutMs) {
  return running_.Wait(timeoutMs);
}

intptr_t Server::OnMessage(plat::Message& m) {
  eventMs_ = static_cast<int64_t>(plat::NowMs());
  intptr_t result = HandleMessage(m);
  RunDueTimers();
  FlushSessions();
  return result;
}

void Server::RunDueTimers() {
  // The loop's timers tick only while no message waits, which a busy connection can keep true
  // for as long as it likes; so the clock is looked at after every message as well.
  if (eventMs_ - lastTickMs_ >= static_cast<int64_t>(kTickMs) || eventMs_ < lastTickMs_) {
    // The mark moves to the present, not by one period, so a 65 ms gap gives one tick and not
    // three. The test for a clock that went back matters too: with a mark of 5000 and a clock at
    // 1000, ticks would otherwise pause for 4020 ms.
    lastTickMs_ = eventMs_;
    if (onTick_) onTick_(eventMs_);
  }
  if (eventMs_ - lastSweepMs_ >= static_cast<int64_t>(kSweepMs) || eventMs_ < lastSweepMs_) {
    lastSweepMs_ = eventMs_;
    Sweep();
  }
}

// The journal line, the hook and Forget all read the session, so the erase must come last. Callers
// pass an id because the session may already be gone.
void Server::EndIfClosed(uint32_t id) {
  auto it = sessions_.find(id);
  if (it == sessions_.end() || !it->second->Closed()) return;
  Record(it->second.get(), "event", 0, -1, -1, "closed: " + it->second->CloseReason());
  if (onClosed_) onClosed_(*it->second);
  Forget(*it->second);
  sessions_.erase(it);
}

void Server::QueueTurn(uint32_t id) {
  turns_.push_back(id);
  // At most one resume message is pending. If posting fails the flag stays false, and the next
  // call tries again.
  if (!turnPosted_) turnPosted_ = plat::Post(window_, kMsgSessionResume);
}

void Server::NextTurn() {
  // Cleared before OnResume, which may queue the session again and post by itself; the last line
  // then sees the flag and does not post twice. With 4, 7 and 9 waiting and 4 gone, this turn
  // drops 4, serves 7 and leaves 9 to the next message.
  turnPosted_ = false;
  while (!turns_.empty()) {
    const uint32_t id = turns_.front();
    turns_.pop_front();
    auto it = sessions_.find(id);
    if (it == sessions_.end()) continue;  // ended meanwhile
    it->second->OnResume(eventMs_);
    EndIfClosed(id);
    break;
  }
  if (!turns_.empty() && !turnPosted_) turnPosted_ = plat::Post(window_, kMsgSessionResume);
}

// An entry is erased when its count reaches zero, so the map does not grow with every address ever
// seen.
void Server::Forget(const Session& s) {
  auto it = perAddress_.find(s.PeerAddress());
  if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
}

// Peers whose endpoint cannot be read share the count of address 0. The session count excludes the
// newcomer: with 32 slots and 4 reserved, 28 existing sessions make the next one a reserved one.
bool Server::Admit(const plat::Socket& socket, uint32_t* address, bool* reserve,
                   std::string* why) const {
  plat::Endpoint peer;
  *address = socket.PeerEndpoint(peer) ? peer.address : 0;
  *reserve = false;
  if (sessions_.size() >= static_cast<size_t>(config_.maxConnections)) {
    *why = "every slot is taken";
    return false;
  }
  auto it = perAddress_.find(*address);
  if (it != perAddress_.end() && it->second >= config_.maxConnectionsPerAddress) {
    *why = "the address holds its limit of connections";
    return false;
  }
  *reserve = sessions_.size() >=
             static_cast<size_t>(config_.maxConnections - std::max(0, config_.reservedSlots));
  return true;
}

void Server::FlushSessions() {
  // A session may be queued more than once (its queue emptied and filled again); the later
  // entries find nothing to write.
  for (uint32_t id : toFlush_) {
    auto it = sessions_.find(id);
    if (it != sessions_.end()) it->second->Flush();
  }
  toFlush_.clear();
}

intptr_t Server::HandleMessage(plat::Message& m) {
  switch (m.code) {
    case kMsgAccepted: {
      auto socket = m.TakePayloadValue<plat::Socket>();
      if (!socket) return 0;
      uint32_t address = 0;
      bool reserve = false;
      std::string why;
      if (!Admit(*socket, &address, &reserve, &why)) {
        Record(nullptr, "event", 0, -1, -1, "refused a connection: " + why);
        return 0;  // the socket closes here
      }
      uint32_t id = nextSession_++;
      auto s = std::make_unique<Session>(
          id, std::move(*socket), config_,
          [this](Session& session, const Request& r) { OnRequest(session, r); }, eventMs_);
      s->SetPeerAddress(address);
      if (reserve) s->HoldReserve(eventMs_ + config_.reserveSeconds * 1000LL);
      s->OnYield([this](uint32_t sessionId) { QueueTurn(sessionId); });
      // Nothing has been counted or stored yet, so a failed start needs no undoing; the session is
      // destroyed on return.
      if (!s->Start(window_, kMsgSessionNotice)) return 0;
      if (journal_.IsOpen()) {
        // The raw pointer stays valid when s moves into the map, since only the ownership moves.
        Session* session = s.get();
        session->OnSent([this, session](const char* dir, uint32_t sentId, int64_t code, size_t n) {
          Record(session, dir, sentId, static_cast<int64_t>(n), code);
        });
        Record(session, "event", 0, -1, -1, "connected");
      }
      s->SetFlushList(&toFlush_);
      ++perAddress_[address];
      sessions_[id] = std::move(s);
      return 0;
    }
    case kMsgSessionNotice: {
      const uint32_t id = static_cast<uint32_t>(m.w);
      auto it = sessions_.find(id);
      // A notice can still be waiting in the queue when its session has ended.
      if (it == sessions_.end()) return 0;
      it->second->OnNotice(static_cast<uint32_t>(m.l), eventMs_);
      EndIfClosed(id);
      return 0;
    }
    case kMsgSessionResume:
      NextTurn();
      return 0;
    case plat::kMsgTimer:
      return 0;  // RunDueTimers, after every message, does what is due
    default:
      return plat::DefaultHandler(m);
  }
}

// Besides idle sessions this collects those closed outside their own notice or turn. It repeats
// the steps of EndIfClosed because the loop needs the iterator that erase returns.
void Server::Sweep() {
  const int64_t now = eventMs_;
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    it->second->CheckIdle(now);
    if (it->second->Closed()) {
      Record(it->second.get(), "event", 0, -1, -1, "closed: " + it->second->CloseReason());
      if (onClosed_) onClosed_(*it->second);
      Forget(*it->second);
      it = sessions_.erase(it);
    } else {
      ++it;
    }
  }
}

// A session that has closed but awaits removal counts as gone, so callers do not push to it.
Session* Server::FindSession(uint32_t id) const {
  auto it = sessions_.find(id);
  return it == sessions_.end() || it->second->Closed() ? nullptr : it->second.get();
}

void Server::OnRequest(Session& s, const Request& r) {
  Record(&s, "req", r.id, static_cast<int64_t>(r.body.size()), -1,
         r.replyWanted ? std::string() : std::string("no reply wanted"));
  auto it = handlers_.find(r.id);
  if (it != handlers_.end()) {
    it->second(s, r);
    // A client blocks on every request it flagged for an answer, so one that its handler took
    // without answering (a notice, say) is acknowledged here rather than left waiting.
    if (r.replyWanted && !s.Answered(r)) s.Reply(r, kReplyOk);
  } else {
    // Unknown ids: the answer for an unsupported request when one is awaited, else nothing.
    s.Reply(r, kReplyUnsupported);
  }
  // lastTickMs_ is left alone, so the regular tick may follow within the same message and the hook
  // can see the same time twice.
  if (onTick_) onTick_(eventMs_);
}

}  // namespace server
