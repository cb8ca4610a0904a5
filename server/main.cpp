// qdzv-server: the local game server.
//   qdzv-server [--config FILE] [--port N]
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "platform/fs.h"
#include "server/basic_requests.h"
#include "server/match_room.h"
#include "server/room.h"
#include "server/server.h"

// Exits with 2 for a bad command line and 1 when the server cannot open; otherwise the code is
// what Run returned.
int main(int argc, char** argv) {
  std::string configPath = plat::GetExeDirectory() + "qdzv-server.ini";
  // -1 means no port was given, which leaves 0 usable as an explicit value.
  int port = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--config" && i + 1 < argc) {
      configPath = argv[++i];
    } else if (a == "--port" && i + 1 < argc) {
      char* end = nullptr;
      long p = std::strtol(argv[++i], &end, 10);
      // A non-zero *end means characters were left over, so "80x" is refused.
      if (*end != 0 || p < 0 || p > 65535) {
        std::fprintf(stderr, "qdzv-server: bad port %s\n", argv[i]);
        return 2;
      }
      port = static_cast<int>(p);
    } else {
      // An option given last without its value ends here too.
      std::fprintf(stderr, "usage: qdzv-server [--config FILE] [--port N]\n");
      return 2;
    }
  }
  // SIGINT and SIGTERM are taken by a thread that stops the loop.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Blocking must come before the loop thread starts, because threads inherit the mask. A blocked
  // signal stays pending until sigtimedwait below takes it.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::vector<std::string> errors;
  server::ServerConfig config = server::LoadServerConfig(configPath, &errors);
  for (const auto& e : errors) std::fprintf(stderr, "qdzv-server: %s\n", e.c_str());
  // The command line wins over the configuration file.
  if (port >= 0) config.port = port;

  server::Server srv(config);
  std::string error;
  if (!srv.Open(&error)) {
    std::fprintf(stderr, "qdzv-server: %s\n", error.c_str());
    return 1;
  }
  server::InstallBasicRequests(srv);
  server::Room room(srv);
  // [Match] Enabled=1: a local elimination match beside the room's tables.
  std::vector<std::string> matchErrors;
  server::MatchSettings match = server::LoadMatchSettings(configPath, &matchErrors);
  for (const auto& e : matchErrors) std::fprintf(stderr, "qdzv-server: %s\n", e.c_str());
  std::unique_ptr<server::MatchRoom> matchRoom;
  // Its hands are played at tables of the room, after the room's own.
  if (match.enabled) matchRoom = std::make_unique<server::MatchRoom>(srv, std::move(match), room);
  std::printf("LISTEN %u\n", srv.Port());
  // The flush lets a process reading this through a pipe see the line at once.
  std::fflush(stdout);

  std::atomic<bool> done{false};
  int code = 0;
  // The thread writes code before it sets done, and main reads code after the join, so a plain int
  // is enough.
  std::thread loop([&] {
    code = srv.Run();
    done = true;
  });
  // Waking every 100 ms lets the wait notice that Run ended without a signal.
  timespec tick{0, 100 * 1000 * 1000};
  while (!done) {
    int sig = sigtimedwait(&stopSignals, nullptr, &tick);
    // Stop does not leave this loop; it goes on until Run has returned.
    if (sig == SIGINT || sig == SIGTERM) srv.Stop();
  }
  loop.join();
  return code;
}
