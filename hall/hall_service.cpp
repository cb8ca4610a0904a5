/*
 * Serves the clients of a local hall: what arrives at the hall window is put in the received list,
 * matched to a seat or user, and answered with copy-data. Handlers read and change seat state
 * under mutex_, then release it before they journal or call Queue. Queue puts jobs in a list with
 * its own mutex, which one sender thread empties in order of due time. That thread runs from
 * construction, but nothing can be sent until Start has opened the endpoint and made the window.
 * The launcher uses the same seat state to build command lines, record processes and pick up room
 * switches.
 */
#include "hall/hall_service.h"

#include <algorithm>
#include <chrono>

#include "hall/command_line.h"
#include "hall/startup_builder.h"
#include "net/hall_cipher.h"
#include "platform/url.h"

namespace hall {

using namespace nbx::hall;
namespace link = plat::link;

namespace {

// Uses the steady clock, so that a change of the system time cannot move the due times of queued
// jobs. Only differences between two values mean anything.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr int kSendTimeoutMs = 5000;
constexpr int kRetryMs = 1000;

// The longest result, "0x" with eight digits and the NUL, takes 11 of the 16 bytes. For example,
// 1024 gives "0x400".
std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

}  // namespace

// With no journal given, journal_ points at the member nullJournal_, which is never opened and so
// drops its lines. journal_ is therefore never null and needs no check before use.
HallService::HallService(HallConfig config, HallOptions options, Journal* journal)
    : config_(std::move(config)),
      options_(std::move(options)),
      journal_(journal ? journal : &nullJournal_) {
  // A missing key becomes an empty vector, which Start refuses by its length.
  key_ = config_.HallKey().value_or(std::vector<uint8_t>());
  for (const auto& s : config_.seats) {
    SeatState state;
    state.seat = s;
    seats_.push_back(state);
  }
  // The thread starts last, because SenderLoop uses the job list, its mutex and stopping_ at once.
  sender_ = std::thread([this] { SenderLoop(); });
}

// The order matters: the sender uses endpoint_, so it is joined before the window and the endpoint
// go. Jobs still queued are dropped, and the join lasts as long as a send already in progress.
HallService::~HallService() {
  {
    // Setting the flag under the mutex keeps the sender from missing the wake-up between its test
    // of stopping_ and its wait.
    std::lock_guard lock(jobsMutex_);
    stopping_ = true;
  }
  jobsCv_.notify_all();
  sender_.join();
  Destroy();
  endpoint_.reset();
}

bool HallService::Start(std::string* error) {
  if (key_.size() != 16) {
    if (error) *error = "the hall key is not 16 bytes";
    return false;
  }
  endpoint_ = link::Endpoint::Open(options_.linkDir, error);
  if (!endpoint_) return false;
  link::WindowHandlers h;
  // kMsgHallForward, kMsgChangeClothing and kMsgBecomeMember have no case of their own in OnPost:
  // they are recorded and journalled by its default branch.
  h.allowedCodes = {kMsgTableClientReady, kMsgMatchClientReady, kMsgHallForward,
                    kMsgPlayerDetailRequest, kMsgSignRequest, kMsgChangeClothing,
                    kMsgBecomeMember, link::kCopyData};
  h.onPost = [this](const link::PostedMessage& m) { OnPost(m); };
  h.onCopyData = [this](const link::CopyData& c) { return OnCopyData(c); };
  window_ = endpoint_->CreateWindow(std::move(h));
  if (window_ == 0) {
    if (error) *error = "cannot make the hall window";
    return false;
  }
  // Registering the class is what keeps a second hall out of the same link folder. On failure the
  // new window is taken down again and window_ returns to 0, so that Destroy has nothing left to
  // do.
  if (!endpoint_->RegisterClass(window_, kHallWindowClass)) {
    if (error) *error = "another hall is running in " + options_.linkDir;
    endpoint_->DestroyWindow(window_);
    window_ = 0;
    return false;
  }
  journal_->Write("hall-start", {{"window", std::to_string(window_)}, {"dir", options_.linkDir}});
  return true;
}

// May be called more than once: window_ is 0 after the first call, so the destructor can follow an
// earlier Destroy. The endpoint stays open, but SenderLoop sends nothing more without a window.
void HallService::Destroy() {
  if (endpoint_ && window_) {
    endpoint_->DestroyWindow(window_);
    journal_->Write("hall-window-destroyed");
  }
  window_ = 0;
}

std::optional<std::string> HallService::CommandLine(size_t seat, std::string* error,
                                                    std::optional<int32_t> roomKey) const {
  std::lock_guard lock(mutex_);
  if (seat >= seats_.size()) return std::nullopt;
  // The line carries the hall window, so Start has to come first; before it the window is 0.
  ClientCommandLine line = CommandLineForSeat(config_, seats_[seat].seat, window_);
  if (roomKey) line.roomListKey = *roomKey;
  // The flag depends on the stored secret, so SetSeatSecret must be called before the command line
  // is built.
  if (seats_[seat].secret != 0) line.roomConfigs |= nbx::hall::kRoomConfigOwnRecord;
  return line.Build(error);
}

std::vector<SeatState> HallService::Seats() const {
  std::lock_guard lock(mutex_);
  return seats_;
}

// A new process makes what was known of the former client stale. Clearing the window and leave
// kind lets the seat be matched and counted at its table again, and clearing startupSent lets the
// launcher time this launch. The secret stays, as it was set for this very launch.
void HallService::SetSeatPid(size_t seat, int pid) {
  std::lock_guard lock(mutex_);
  if (seat < seats_.size()) {
    seats_[seat].pid = pid;
    seats_[seat].clientWindow = 0;
    seats_[seat].startupSent = false;
    seats_[seat].leaveKind = 0;
  }
}

void HallService::SetSeatSecret(size_t seat, int32_t secret) {
  std::lock_guard lock(mutex_);
  if (seat < seats_.size()) seats_[seat].secret = secret;
}

// Reading and clearing happen under one lock, so one request restarts the seat once.
std::optional<int32_t> HallService::TakeSwitch(size_t seat) {
  std::lock_guard lock(mutex_);
  if (seat >= seats_.size()) return std::nullopt;
  auto s = seats_[seat].switchTo;
  seats_[seat].switchTo.reset();
  return s;
}

// Without a text only the answering is turned off, and the stored text stays. A negative delay
// counts as 0.
void HallService::SetSignAnswer(std::optional<std::string> text, int delayMs) {
  std::lock_guard lock(mutex_);
  options_.answerSign = text.has_value();
  if (text) config_.signText = *text;
  config_.signDelayMs = std::max(0, delayMs);
}

void HallService::SetAnswerStartup(bool answer) {
  std::lock_guard lock(mutex_);
  options_.answerStartup = answer;
}

// received_ and taken_ grow together under the lock, because WaitFor uses one index for both.
void HallService::Record(ReceivedMessage m) {
  {
    std::lock_guard lock(mutex_);
    received_.push_back(std::move(m));
    taken_.push_back(false);
  }
  receivedCv_.notify_all();
}

std::vector<ReceivedMessage> HallService::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::optional<ReceivedMessage> HallService::WaitFor(uint32_t code, int timeoutMs, uint32_t kind) {
  std::unique_lock lock(mutex_);
  std::optional<ReceivedMessage> found;
  // The predicate is tested before the first wait, so a message that came earlier is found at
  // once. It scans from the oldest entry and marks its hit as taken: two waits for the same code
  // get the first and then the second such message. After a time-out the result is empty.
  receivedCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    for (size_t i = 0; i < received_.size(); ++i) {
      const auto& r = received_[i];
      if (taken_[i] || r.code != code || (code == link::kCopyData && r.kind != kind)) continue;
      taken_[i] = true;
      found = r;
      return true;
    }
    return false;
  });
  return found;
}

// A seat counts from its ready message, which sets clientWindow, until its leave record, which
// sets leaveKind. Match seats are left out.
std::vector<uint32_t> HallService::ClientsAtTable(int32_t table, uint32_t except) const {
  std::vector<uint32_t> out;
  for (const auto& s : seats_)
    if (!s.seat.match && s.seat.table == table && s.clientWindow != 0 &&
        s.clientWindow != except && s.leaveKind == 0)
      out.push_back(s.clientWindow);
  return out;
}

// Tries the surest sign first: the known window, then the process, then the table. A pid of 0
// means no process is known and matches nothing. A negative table turns the last search off.
std::optional<size_t> HallService::SeatForWindow(uint32_t window, int32_t table) {
  int pid = endpoint_ ? endpoint_->WindowProcess(window) : 0;
  for (size_t i = 0; i < seats_.size(); ++i)
    if (seats_[i].clientWindow == window && window != 0) return i;
  for (size_t i = 0; i < seats_.size(); ++i)
    if (pid != 0 && seats_[i].pid == pid) return i;
  // A client the hall did not start (it relaunched itself): the seat of that table whose
  // client is not known to be running.
  for (size_t i = 0; i < seats_.size(); ++i)
    if (table >= 0 && !seats_[i].seat.match && seats_[i].seat.table == table &&
        seats_[i].clientWindow == 0)
      return i;
  return std::nullopt;
}

// Searches like SeatForWindow but among match seats only, with the user in place of the table as
// the last resort.
std::optional<size_t> HallService::MatchSeatForWindow(uint32_t window, int32_t user) {
  int pid = endpoint_ ? endpoint_->WindowProcess(window) : 0;
  for (size_t i = 0; i < seats_.size(); ++i)
    if (seats_[i].seat.match && window != 0 && seats_[i].clientWindow == window) return i;
  for (size_t i = 0; i < seats_.size(); ++i)
    if (seats_[i].seat.match && pid != 0 && seats_[i].pid == pid) return i;
  // A match client the hall did not start: the match seat of the user it names.
  for (size_t i = 0; i < seats_.size(); ++i)
    if (seats_[i].seat.match && seats_[i].seat.user == user && seats_[i].clientWindow == 0)
      return i;
  return std::nullopt;
}

void HallService::OnPost(const link::PostedMessage& m) {
  // Must come before the lock below: Record takes mutex_ itself, and locking it twice on one
  // thread would hang.
  Record({false, m.code, m.wParam, m.lParam, 0, m.source, {}});
  std::unique_lock lock(mutex_);
  switch (m.code) {
    case kMsgTableClientReady: {
      // Here lParam carries the table, which decides only when neither window nor process finds
      // the seat.
      auto seat = SeatForWindow(m.wParam, static_cast<int32_t>(m.lParam));
      if (!seat) {
        lock.unlock();
        journal_->Write("ready-unknown-client", {{"window", std::to_string(m.wParam)}});
        return;
      }
      SeatState& s = seats_[*seat];
      if (s.seat.match) {
        // The client of a match seat runs as a table client: its program ini lacks the match
        // switch. It gets no start-up data and closes on its own.
        lock.unlock();
        journal_->Write("match-seat-sent-table-ready", {{"seat", std::to_string(*seat)},
                                                        {"window", std::to_string(m.wParam)}});
        return;
      }
      // Stored even when start-up answers are off, so that CloseClients and later requests still
      // find this client.
      s.clientWindow = m.wParam;
      if (!options_.answerStartup) return;
      StartupDataBuilder builder(config_);
      auto data = builder.Build(s.seat, s.secret);
      // Set once the data could be built, before it is sent. The launcher's start-up time-out
      // therefore does not tell whether the data was delivered.
      s.startupSent = data.has_value();
      // A looker-on who arrives is announced to the clients already at that table.
      std::optional<UserRecord> looker;
      std::vector<uint32_t> others;
      if (data && s.seat.lookOn) {
        looker = builder.UserRecordFor(s.seat);
        // Collected under the lock, without the newcomer's own window; the sends follow after the
        // unlock.
        others = ClientsAtTable(s.seat.table, m.wParam);
      }
      lock.unlock();
      if (!data) {
        journal_->Write("startup-unbuildable", {{"seat", std::to_string(*seat)}});
        return;
      }
      journal_->Write("ready",
                      {{"seat", std::to_string(*seat)}, {"window", std::to_string(m.wParam)}});
      // One retry, so at most two attempts.
      Queue(m.wParam, kStartupData, data->Encode(), true, 0, 1);
      if (looker) {
        for (uint32_t w : others)
          Queue(w, kLookerEnter,
                std::vector<uint8_t>(looker->data(), looker->data() + looker->size()), true, 0, 2);
      }
      return;
    }
    case kMsgPlayerDetailRequest: {
      bool answer = options_.answerDetail;
      lock.unlock();
      if (!answer) return;
      auto r = StartupDataBuilder(config_).UserRecordOf(static_cast<int32_t>(m.lParam));
      // A user outside the loaded configuration is looked up in the platform file. The record is
      // built from a copy of the configuration, so config_ stays unchanged and the file is read
      // again at the next such request.
      if (!r && !config_.iniPath.empty()) {
        if (auto u = LoadUserConfig(config_.iniPath, static_cast<int32_t>(m.lParam))) {
          HallConfig one = config_;
          one.users[u->id] = *u;
          r = StartupDataBuilder(one).UserRecordOf(u->id);
        }
      }
      // A user found in neither place gets no answer.
      if (r)
        Queue(m.wParam, kPlayerDetail, std::vector<uint8_t>(r->data(), r->data() + r->size()), true,
              0, 2);
      return;
    }
    case kMsgSignRequest: {
      // This request names no table, so -1 rules out the search by table. A window that matches no
      // seat is still answered, with user 0.
      auto seat = SeatForWindow(m.wParam, -1);
      int32_t uid = seat ? seats_[*seat].seat.user : 0;
      if (!options_.answerSign) return;
      SignAnswer a;
      a.SetUserId(uid);
      a.SetSign(config_.signText);
      // The request's lParam goes back unchanged as the token.
      a.SetToken(m.lParam);
      int delay = config_.signDelayMs;
      lock.unlock();
      Queue(m.wParam, kSignAnswer, std::vector<uint8_t>(a.data(), a.data() + a.size()), true, delay,
            2);
      return;
    }
    case kMsgMatchClientReady: {
      // Here lParam carries the user, not the table.
      auto seat = MatchSeatForWindow(m.wParam, static_cast<int32_t>(m.lParam));
      if (!seat) {
        lock.unlock();
        journal_->Write("match-ready-unknown-client", {{"window", std::to_string(m.wParam)},
                                                       {"user", std::to_string(m.lParam)}});
        return;
      }
      SeatState& s = seats_[*seat];
      s.clientWindow = m.wParam;
      if (!options_.answerStartup) return;
      auto data = StartupDataBuilder(config_).BuildMatch(s.seat);
      s.startupSent = data.has_value();
      lock.unlock();
      if (!data) {
        journal_->Write("startup-unbuildable", {{"seat", std::to_string(*seat)}});
        return;
      }
      journal_->Write("match-ready", {{"seat", std::to_string(*seat)},
                                      {"window", std::to_string(m.wParam)},
                                      {"user", std::to_string(m.lParam)}});
      Queue(m.wParam, kStartupData, data->Encode(), true, 0, 1);
      return;
    }
    default:
      lock.unlock();
      journal_->Write("post", {{"code", Hex(m.code)},
                               {"w", std::to_string(m.wParam)},
                               {"l", std::to_string(m.lParam)}});
      return;
  }
}

// Returns 1 for an accepted record and 0 for a refused one. Leave records are decoded as they
// come, while URL and room-switch records are deciphered first.
uint32_t HallService::OnCopyData(const link::CopyData& c) {
  // Recorded before any check, so refused records appear in the list too.
  Record({true, link::kCopyData, c.wParam, 0, c.kind, c.source,
          std::vector<uint8_t>(c.data, c.data + c.size)});
  auto reject = [&](const char* why) {
    journal_->Write("copydata-refused", {{"kind", std::to_string(c.kind)}, {"why", why}});
    return 0u;
  };
  switch (c.kind) {
    case kLeave:
    case kLeaveAfterBreak: {
      auto r = DecodeRecord<LeaveRecord>(c.data, c.size);
      if (!r) return reject("short leave record");
      // A record may leave its window 0; otherwise it must match wParam or the source. With wParam
      // 5 and source 7, a record naming 7 passes and one naming 9 is refused.
      if (r->ClientWindow() != 0 && r->ClientWindow() != c.wParam && r->ClientWindow() != c.source)
        return reject("leave record names another window");
      // The other clients at the table hear that a player left.
      std::vector<uint32_t> others;
      {
        std::lock_guard lock(mutex_);
        bool player = false;
        for (auto& s : seats_)
          if (s.seat.user == r->UserId()) {
            // Marked before ClientsAtTable runs, which skips seats that have left.
            s.leaveKind = c.kind;
            player = !s.seat.lookOn;
          }
        // A looker-on's leaving is not announced. The source is the window to leave out, or wParam
        // when the source is 0.
        if (player) others = ClientsAtTable(r->Table(), c.source ? c.source : c.wParam);
      }
      for (uint32_t w : others) {
        PlayerLeftRecord left;
        left.Set(window_, r->UserId(), r->Table(), r->Chair());
        Queue(w, kPlayerLeft, std::vector<uint8_t>(left.data(), left.data() + left.size()), true, 0,
              2);
      }
      journal_->Write("leave", {{"kind", std::to_string(c.kind)},
                                {"user", std::to_string(r->UserId())},
                                {"table", std::to_string(r->Table())},
                                {"chair", std::to_string(r->Chair())}});
      return 1;
    }
    case kUrl: {
      auto plain = HallDecipher(key_, c.data, c.size);
      if (!plain) return reject("URL record is not whole cipher blocks");
      auto r = DecodeRecord<UrlRecord>(plain->data(), plain->size());
      if (!r) return reject("short URL record");
      auto url = r->Url();
      if (!url) return reject("URL text without its NUL");
      // A URL that is not opened is still accepted and journalled, with "opened" 0.
      bool open = config_.openUrls && plat::IsOpenableUrl(*url);
      journal_->Write("url", {{"url", *url}, {"opened", open ? "1" : "0"}});
      if (open) plat::OpenUrl(*url);
      return 1;
    }
    case kRoomSwitch: {
      auto plain = HallDecipher(key_, c.data, c.size);
      if (!plain) return reject("room-switch record is not whole cipher blocks");
      auto r = DecodeRecord<RoomSwitchRecord>(plain->data(), plain->size());
      if (!r) return reject("short room-switch record");
      int32_t key = r->TargetKey();
      bool known = std::any_of(config_.roomList.begin(), config_.roomList.end(),
                               [&](const RoomListEntryConfig& e) { return e.key == key; });
      if (!known) key = config_.room.roomListKey;  // an unknown room: the same room again
      {
        std::lock_guard lock(mutex_);
        // Only notes the wish: Launcher::Poll takes it once the client process has ended.
        for (auto& s : seats_)
          if (s.seat.user == r->UserId()) s.switchTo = key;
      }
      journal_->Write("room-switch", {{"user", std::to_string(r->UserId())},
                                      {"target", std::to_string(r->TargetKey())},
                                      {"key", std::to_string(key)}});
      return 1;
    }
    default:
      return reject("unexpected kind");
  }
}

// Enciphers on the calling thread, so the job holds the finished bytes and a retry sends the same
// ones.
void HallService::Queue(uint32_t target, uint32_t kind, std::vector<uint8_t> bytes, bool encipher,
                        int delayMs, int retries) {
  if (encipher) {
    // Padding comes first because the cipher takes whole blocks.
    bytes = PadToBlocks(std::move(bytes));
    if (!HallEncipher(key_, bytes)) {
      journal_->Write("encipher-failed", {{"kind", std::to_string(kind)}});
      return;
    }
  }
  {
    std::lock_guard lock(jobsMutex_);
    // With the clock at 10000 and a delay of 300, the job is due at 10300.
    jobs_.push_back({NowMs() + std::max(0, delayMs), target, kind, std::move(bytes), retries});
  }
  // The sender may be sleeping towards a later job, so it has to look again.
  jobsCv_.notify_all();
}

// Goes past the queue, so it can overtake jobs already waiting there. A failed encipherment or a
// missing endpoint gives a default result.
link::SendResult HallService::SendNow(uint32_t target, uint32_t kind, std::vector<uint8_t> bytes,
                                      bool encipher, int timeoutMs) {
  if (encipher) {
    bytes = PadToBlocks(std::move(bytes));
    if (!HallEncipher(key_, bytes)) return {};
  }
  if (!endpoint_) return {};
  return endpoint_->SendCopyData(target, window_, kind, bytes, timeoutMs, window_);
}

bool HallService::PostToClient(uint32_t target, uint32_t code, uint32_t w, uint32_t l) {
  return endpoint_ && endpoint_->Post(target, code, w, l, window_);
}

// Copies the windows under the lock and posts after it. Clients that have announced their leaving
// are asked too, as their window is still stored.
void HallService::CloseClients() {
  std::vector<uint32_t> windows;
  {
    std::lock_guard lock(mutex_);
    for (const auto& s : seats_)
      if (s.clientWindow) windows.push_back(s.clientWindow);
  }
  for (uint32_t w : windows) PostToClient(w, link::kClose);
}

// Holds jobsMutex_ except while waiting, sending and journalling. Jobs go out one at a time, so a
// slow window holds up the others.
void HallService::SenderLoop() {
  std::unique_lock lock(jobsMutex_);
  while (!stopping_) {
    if (jobs_.empty()) {
      jobsCv_.wait(lock);
      continue;
    }
    // Among jobs with the same due time the one nearest the front wins, so they go out in the
    // order they were queued.
    auto next = std::min_element(jobs_.begin(), jobs_.end(),
                                 [](const Job& a, const Job& b) { return a.due < b.due; });
    int64_t wait = next->due - NowMs();
    if (wait > 0) {
      // Any wake-up leads back to the search, since a newer job may now be the earliest.
      jobsCv_.wait_for(lock, std::chrono::milliseconds(wait));
      continue;
    }
    // The job is taken out before the unlock, because a Queue call meanwhile can move the vector's
    // storage and make next invalid.
    Job job = std::move(*next);
    jobs_.erase(next);
    lock.unlock();
    link::SendResult r;
    if (endpoint_ && window_)
      r = endpoint_->SendCopyData(job.target, window_, job.kind, job.bytes, kSendTimeoutMs,
                                  window_);
    journal_->Write("send", {{"kind", std::to_string(job.kind)},
                             {"target", std::to_string(job.target)},
                             {"sent", r.sent ? "1" : "0"}});
    lock.lock();
    // With 2 retries a job gets at most three attempts, each due 1000 ms after the last one
    // failed. Other jobs can go out in between.
    if (!r.sent && job.retries > 0 && !stopping_) {
      job.retries--;
      job.due = NowMs() + kRetryMs;
      jobs_.push_back(std::move(job));
    }
  }
}

}  // namespace hall
