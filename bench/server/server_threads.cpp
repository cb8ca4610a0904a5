// How the local server's threads and descriptors grow with its connections: 32 and then 500
// clients connect, greet and get one version check answered each, and the program counts the
// threads of the process (less the benchmark's own main thread, which only waits) and its
// open descriptors (less the clients' own sockets).
//
// Bar: the same small number of server threads with 32 and with 500 connections.
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "server/basic_requests.h"
#include "server/room.h"
#include "server/server.h"
#include "tests/server/test_client.h"

using namespace nbx::ids;

namespace {

// Entries of a /proc folder, "." and ".." left out.
int CountEntries(const char* folder) {
  DIR* d = opendir(folder);
  if (!d) return -1;
  int n = 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] != '.') ++n;
  }
  closedir(d);
  return n - 1;  // the listing's own descriptor (for /proc/self/fd) or the main thread
}

void BM_ServerThreads(benchmark::State& state) {
  const int connections = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const int fdsBefore = CountEntries("/proc/self/fd");
    server::ServerConfig cfg;
    cfg.port = 0;
    cfg.maxConnections = connections + 4;
    cfg.maxConnectionsPerAddress = connections + 4;
    cfg.reservedSlots = 0;
    cfg.maxRequestsPerSecond = 0;
    server::Server srv(cfg);
    if (!srv.Open()) {
      state.SkipWithError("cannot listen");
      return;
    }
    server::InstallBasicRequests(srv);
    server::Room room(srv);
    std::thread loop([&] { srv.Run(); });
    srv.WaitRunning(3000);

    std::vector<std::unique_ptr<servertest::TestClient>> clients;
    bool ok = true;
    for (int i = 0; i < connections && ok; ++i) {
      auto c = std::make_unique<servertest::TestClient>();
      ok = c->Connect(srv.Port()) && c->Request(kReqVersionCheck, {}, true, 10000).has_value();
      clients.push_back(std::move(c));
    }
    // Every client was answered, so every session is set up and watched by now.
    const int threads = CountEntries("/proc/self/task");
    const int fds = CountEntries("/proc/self/fd") - fdsBefore - connections;
    state.counters["server_threads"] = threads;
    state.counters["server_fds"] = fds;
    std::printf("%d connections: %d server thread(s), %d server descriptors%s\n", connections,
                threads, fds, ok ? "" : " (a client failed)");
    static int threadsAtFirst = -1;
    if (threadsAtFirst < 0) {
      threadsAtFirst = threads;
    } else {
      std::printf("server threads: %d, then %d with %d connections (bar: the same small number)\n",
                  threadsAtFirst, threads, connections);
    }
    if (!ok) state.SkipWithError("a client was not answered");
    clients.clear();
    srv.Stop();
    loop.join();
  }
}
BENCHMARK(BM_ServerThreads)->Arg(32)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
