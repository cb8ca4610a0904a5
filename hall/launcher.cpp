/*
 * Starts a client process for each seat and follows it to its end. StartSeat stores a new secret,
 * has the hall build the command line, starts the program and gives its pid to the hall. Exits,
 * time-outs and room switches are noticed only inside Poll, so the owner must keep calling it,
 * directly or through Stop. All of this works on one Client entry per seat, under the same index
 * as in the hall.
 */
#include "hall/launcher.h"

#include <chrono>
#include <random>
#include <thread>

#include "net/user_directory.h"

#include "net/hall_ids.h"
#include "platform/fs.h"
#include "platform/ini.h"

namespace hall {
namespace {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A new seat secret: any 32-bit value but 0, which means none.
int32_t NewSeatSecret() {
  std::random_device random;
  // Draws again on 0, since 0 stands for no secret.
  uint32_t v = 0;
  while (v == 0) v = random();
  return static_cast<int32_t>(v);
}

}  // namespace

bool WriteClientPlatformFiles(const std::string& configDir, const std::string& platformDir,
                              std::string* error) {
  const std::string config = plat::FromLinuxPath(configDir + "/");
  const std::string platform = plat::FromLinuxPath(platformDir + "/");
  if (!plat::MakeDirectoryTree(config) || !plat::MakeDirectoryTree(platform)) {
    if (error) *error = "cannot make " + configDir + " or " + platformDir;
    return false;
  }
  // Both folder paths were given their closing slash above, so file names are simply appended.
  if (!plat::WriteIniString("SYSTEM", "ExePath", platform + "qdzv-hall", config + "ptlq.ini")) {
    if (error) *error = "cannot write " + configDir + "/ptlq.ini";
    return false;
  }
  if (!plat::WriteIniString("PROXY", "Need", "0", platform + "DaziZado.ini")) {
    if (error) *error = "cannot write " + platformDir + "/DaziZado.ini";
    return false;
  }
  return true;
}

Launcher::Launcher(HallService& hall, Journal& journal, std::string clientPath, std::string linkDir,
                   int startupTimeoutSeconds)
    : hall_(hall),
      journal_(journal),
      clientPath_(std::move(clientPath)),
      linkDir_(std::move(linkDir)),
      startupTimeoutSeconds_(startupTimeoutSeconds) {
  clients_.resize(hall_.Seats().size());
}

bool Launcher::StartSeat(size_t seat, std::optional<int32_t> roomKey) {
  if (seat >= clients_.size()) return false;
  // Each launch gets a secret of its own, written to the platform file the server reads, so
  // that only this client can take the seat back after a dropped connection.
  const std::string& platformFile = hall_.Config().iniPath;
  const int32_t user = hall_.Seats()[seat].seat.user;
  int32_t secret = 0;
  if (!platformFile.empty()) {
    secret = NewSeatSecret();
    if (!nbx::WriteSeatSecret(platformFile, user, secret)) {
      journal_.Write("seat-secret-not-written",
                     {{"seat", std::to_string(seat)}, {"file", platformFile}});
      // A secret that was not written is not used: the client still starts, but without one.
      secret = 0;
    }
  }
  // Has to come before CommandLine, which sets the own-record flag from this secret. Passing 0
  // also clears the secret of an earlier launch.
  hall_.SetSeatSecret(seat, secret);
  std::string error;
  auto line = hall_.CommandLine(seat, &error, roomKey);
  if (!line) {
    journal_.Write("seat-not-started", {{"seat", std::to_string(seat)}, {"why", error}});
    clients_[seat].ended = true;
    return false;
  }
  plat::SpawnOptions options;
  options.env.push_back({"QDZV_LINK_DIR", linkDir_});
  if (!configDir_.empty()) options.env.push_back({"QDZV_CONFIG_DIR", configDir_});
  int err = 0;
  auto child = plat::StartProgram(clientPath_, {*line}, options, &err);
  if (!child) {
    journal_.Write("seat-not-started",
                   {{"seat", std::to_string(seat)},
                    {"why", "cannot start " + clientPath_ + ": errno " + std::to_string(err)}});
    clients_[seat].ended = true;
    return false;
  }
  hall_.SetSeatPid(seat, child->Pid());
  journal_.Write(
      "client-started",
      {{"seat", std::to_string(seat)}, {"pid", std::to_string(child->Pid())}, {"args", *line}});
  Client& c = clients_[seat];
  c.process = std::move(child);
  c.startedMs = NowMs();
  c.timeoutReported = false;
  c.ended = false;
  c.clean = false;
  return true;
}

bool Launcher::StartAll() {
  bool all = true;
  // StartSeat stands left of the &&, so the remaining seats are started even after one has failed.
  for (size_t i = 0; i < clients_.size(); ++i) all = StartSeat(i) && all;
  return all;
}

void Launcher::Poll() {
  std::vector<SeatState> seats = hall_.Seats();
  for (size_t i = 0; i < clients_.size(); ++i) {
    Client& c = clients_[i];
    if (!c.process || c.ended) continue;
    if (auto st = c.process->Status()) {
      uint32_t leaveKind = i < seats.size() ? seats[i].leaveKind : 0;
      journal_.Write("client-exit",
                     {{"seat", std::to_string(i)},
                      {"status", (st->exited ? "exit " : "signal ") + std::to_string(st->code)},
                      {"leave", std::to_string(leaveKind)}});
      // Set before the restart below: StartSeat clears it on success, and after a failure the seat
      // stays ended.
      c.ended = true;
      // Both signs are needed: a client that exits with 0 after kLeaveAfterBreak, or without a
      // leave record, is not clean.
      c.clean = st->Clean() && leaveKind == nbx::hall::kLeave;
      // The request is taken even during a stop, but then starts nothing.
      if (auto key = hall_.TakeSwitch(i); key && !stopping_) StartSeat(i, *key);
      continue;
    }
    // Reported once per launch, and the client keeps running. With 60 seconds the limit is 60000
    // ms; the LL makes the product 64-bit, so a large setting cannot overflow an int.
    if (!c.timeoutReported && i < seats.size() && !seats[i].startupSent &&
        NowMs() - c.startedMs > startupTimeoutSeconds_ * 1000LL) {
      c.timeoutReported = true;
      journal_.Write("startup-timeout", {{"seat", std::to_string(i)}});
    }
  }
}

// A seat that was never started does not count as ended. With no seats the answer is true.
bool Launcher::AllEnded() const {
  for (const auto& c : clients_)
    if (!c.ended) return false;
  return true;
}

bool Launcher::AllClean() const {
  for (const auto& c : clients_)
    if (!c.clean) return false;
  return true;
}

// Polls at least once, even with ms at 0, and sleeps 20 ms between rounds.
bool Launcher::WaitAll(int ms) {
  int64_t deadline = NowMs() + ms;
  while (true) {
    Poll();
    if (AllEnded()) return true;
    if (NowMs() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void Launcher::Stop(int closeWaitMs, int afterDestroyMs) {
  // A stop is not a room switch: nothing is started again.
  stopping_ = true;
  hall_.CloseClients();
  if (WaitAll(closeWaitMs)) return;
  // Clients that ignored the close request may still end when they see the hall window gone.
  hall_.Destroy();
  if (WaitAll(afterDestroyMs)) return;
  for (size_t i = 0; i < clients_.size(); ++i) {
    Client& c = clients_[i];
    if (c.process && !c.ended && c.process->Kill())
      journal_.Write("client-killed", {{"seat", std::to_string(i)}});
  }
  // Gives the killed clients up to a second to be reaped and their exits journalled.
  WaitAll(1000);
}

}  // namespace hall
