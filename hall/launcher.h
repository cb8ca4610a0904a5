// Starts one client per seat with the hall's command line, watches them, starts a seat again
// for a room switch, and stops them at the end: asked to close first, killed only when they do
// not (and only our own children).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hall/hall_service.h"
#include "hall/journal.h"
#include "platform/process.h"

namespace hall {

// Writes the files a client reads of its platform: "ptlq.ini" in the configuration folder,
// whose [SYSTEM] ExePath names the hall program in the platform folder (where Share\ lies), and
// the hall's "DaziZado.ini" there with [PROXY] Need=0 (its other lines are kept). Both folders
// are Linux paths and are made when missing. False, with the reason, when a file cannot be
// written.
bool WriteClientPlatformFiles(const std::string& configDir, const std::string& platformDir,
                              std::string* error = nullptr);

class Launcher {
 public:
  Launcher(HallService& hall, Journal& journal, std::string clientPath, std::string linkDir,
           int startupTimeoutSeconds = 60);

  // Starts the seat's client; false (journalled) when its command line cannot be carried or the
  // program cannot start.
  bool StartSeat(size_t seat, std::optional<int32_t> roomKey = std::nullopt);
  // The configuration folder the clients are told of (QDZV_CONFIG_DIR); empty: none.
  void SetClientConfigDir(std::string dir) { configDir_ = std::move(dir); }
  bool StartAll();
  // Reaps ended clients, starts switched seats again, journals start-up time-outs.
  void Poll();
  // Every seat's client has ended (and none is waiting to be started again).
  bool AllEnded() const;
  // Every seat's last client told the hall it leaves normally (kLeave) and exited with 0.
  bool AllClean() const;
  // Asks the clients to close, waits at most closeWaitMs, destroys the hall window, waits at
  // most afterDestroyMs, then kills what is left.
  void Stop(int closeWaitMs = 10000, int afterDestroyMs = 3000);

 private:
  struct Client {
    std::unique_ptr<plat::ChildProcess> process;
    int64_t startedMs = 0;
    bool timeoutReported = false;
    bool ended = false;
    bool clean = false;
  };
  bool WaitAll(int ms);

  HallService& hall_;
  Journal& journal_;
  std::string clientPath_;
  std::string linkDir_;
  std::string configDir_;
  int startupTimeoutSeconds_;
  bool stopping_ = false;
  std::vector<Client> clients_;
};

}  // namespace hall
