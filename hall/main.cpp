// qdzv-hall: the local hall. It owns the hall window on the hall link, starts one client per
// configured seat, answers the clients, and on SIGTERM or SIGINT asks them to close.
//
//   qdzv-hall [--config FILE] [--client PATH] [--link-dir DIR] [--journal FILE] [--once]
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "hall/hall_config.h"
#include "hall/hall_service.h"
#include "hall/journal.h"
#include "hall/launcher.h"
#include "platform/fs.h"
#include "platform/link.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: qdzv-hall [--config FILE] [--client PATH] [--link-dir DIR] "
               "[--client-config-dir DIR] [--journal FILE] [--once]\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string configPath = plat::GetExeDirectory() + "local-platform.ini";
  std::string clientPath, linkDir, journalPath, clientConfigDir;
  bool once = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (a == "--once") {
      once = true;
    } else if ((a == "--config" && value(configPath)) || (a == "--client" && value(clientPath)) ||
               (a == "--link-dir" && value(linkDir)) || (a == "--journal" && value(journalPath)) ||
               (a == "--client-config-dir" && value(clientConfigDir))) {
    } else {
      Usage();
      return 2;
    }
  }

  // Signals are taken in the main loop below, never by a handler on a random thread.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::vector<std::string> errors;
  hall::HallConfig config = hall::LoadHallConfig(configPath, &errors);
  for (const auto& e : errors)
    std::fprintf(stderr, "qdzv-hall: %s: %s\n", configPath.c_str(), e.c_str());
  if (!clientPath.empty()) config.clientPath = clientPath;
  if (linkDir.empty()) linkDir = plat::link::DefaultLinkDirectory();
  if (config.clientPath.empty()) {
    std::fprintf(stderr, "qdzv-hall: no client program ([Hall] ClientPath or --client)\n");
    return 2;
  }
  if (config.seats.empty()) {
    std::fprintf(stderr, "qdzv-hall: no seats ([Seat.0] User=...) in %s\n", configPath.c_str());
    return 2;
  }

  hall::Journal journal;
  if (!journalPath.empty() && !journal.Open(journalPath))
    std::fprintf(stderr, "qdzv-hall: cannot open the journal %s\n", journalPath.c_str());

  hall::HallOptions options;
  options.linkDir = linkDir;
  hall::HallService service(config, options, &journal);
  std::string error;
  if (!service.Start(&error)) {
    std::fprintf(stderr, "qdzv-hall: %s\n", error.c_str());
    return 1;
  }
  hall::Launcher launcher(service, journal, config.clientPath, linkDir,
                          config.startupTimeoutSeconds);
  // The clients' platform files: the configuration folder (beside the link folder unless given)
  // and the platform folder, which is the folder of the platform config (where Share\ lies).
  if (clientConfigDir.empty()) clientConfigDir = (std::filesystem::path(linkDir) / "config").string();
  std::filesystem::path platformDir = std::filesystem::path(plat::ToLinuxPath(configPath)).parent_path();
  if (platformDir.empty()) platformDir = ".";
  if (hall::WriteClientPlatformFiles(clientConfigDir, platformDir.string(), &error)) {
    launcher.SetClientConfigDir(clientConfigDir);
  } else {
    std::fprintf(stderr, "qdzv-hall: %s\n", error.c_str());
  }
  if (!launcher.StartAll()) std::fprintf(stderr, "qdzv-hall: a seat's client did not start\n");

  timespec tick{0, 100 * 1000 * 1000};
  while (true) {
    int sig = sigtimedwait(&stopSignals, nullptr, &tick);
    if (sig == SIGTERM || sig == SIGINT) {
      journal.Write("stop", {{"signal", std::to_string(sig)}});
      launcher.Stop();
      return 0;
    }
    launcher.Poll();
    if (once && launcher.AllEnded()) return launcher.AllClean() ? 0 : 1;
  }
}
