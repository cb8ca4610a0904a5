// The three programs as a person runs them, headless, measured from outside through their
// journals and /proc:
//   start   the hall's start to the client's announcement to the hall (its frame window shown)
//           and to its entry at the table, beside starting and stopping qdzv-server alone;
//           bar: under 1 s
//   idle    the client's CPU time over 30 s seated at a table where nothing moves (no hand, no
//           clock, the start button shown); bar: under 2 % of one core; and over the same 30 s
//           the full-frame repaints and the rectangles the client's window presented, from the
//           counts its window keeps in a file (plat::kPresentCountsFileVar); bar: no full frame.
//           The same again at a table whose waiting picture loops (a small moving picture).
//   hand    the CPU time of the client and of the server over one hand played by robots at full
//           speed (the client's turns go by the server's time-out)
//   memory  the client's peak resident size after that hand; bar: under 150 MB
// A bar missed is printed as such; the program fails only when a run does not happen at all.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/window.h"
#include "qdzv_test_paths.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

size_t CountLines(const std::string& path, const std::vector<std::string>& parts) {
  std::istringstream in(ReadAll(path));
  size_t n = 0;
  for (std::string line; std::getline(in, line);) {
    bool all = true;
    for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
    n += all ? 1 : 0;
  }
  return n;
}

// Polls every 2 ms, at most timeoutMs.
bool WaitFor(const std::string& path, const std::vector<std::string>& parts, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    if (CountLines(path, parts) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// User plus system CPU time of a process in ms; -1 when it cannot be read.
double CpuMs(int pid) {
  const std::string stat = ReadAll(std::string("/proc/").append(std::to_string(pid)).append("/stat"));
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream in(stat.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  return (utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The peak resident size in MB (VmHWM); -1 when it cannot be read.
double PeakRssMb(int pid) {
  std::istringstream in(ReadAll(std::string("/proc/").append(std::to_string(pid)).append("/status")));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return -1;
}

// The present counts the client's window keeps in `path`; false before it made the file.
bool ReadCounts(const std::string& path, plat::PresentCounts& out) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(&out), sizeof out));
}

void Bar(const char* what, double value, const char* unit, double bar) {
  std::printf("%-44s %10.1f %-3s bar %6.1f %s  %s\n", what, value, unit, bar, unit,
              value < bar ? "ok" : "MISSED");
}

// Ends a child by its pid: SIGTERM, then SIGKILL after graceMs.
void End(plat::ChildProcess* child, int graceMs) {
  if (child == nullptr || !child->Running()) return;
  child->Terminate();
  if (child->Wait(graceMs)) return;
  child->Kill();
  child->Wait(5000);
}

// The pid of the client as the hall journalled it; -1 before.
int ClientPid(const std::string& hallJournal) {
  std::istringstream in(ReadAll(hallJournal));
  for (std::string line; std::getline(in, line);) {
    if (line.find("\"event\":\"client-started\"") == std::string::npos) continue;
    const size_t at = line.find("\"pid\":\"");
    if (at != std::string::npos) return std::atoi(line.c_str() + at + 7);
  }
  return -1;
}

struct Run {
  std::string dir;
  std::unique_ptr<plat::ChildProcess> server, hall;
  std::string port;
  std::string Path(const std::string& rel) const { return dir + "/" + rel; }
  ~Run() {
    End(hall.get(), 20000);
    End(server.get(), 5000);
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

// A run folder with the programs linked in and the server started; nullptr when it failed.
std::unique_ptr<Run> StartServer(const std::string& roomExtra, const std::string& rules) {
  auto run = std::make_unique<Run>();
  std::string pattern = (fs::temp_directory_path() / "qdzv-bench-e2e-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return nullptr;
  run->dir = pattern;
  std::error_code ec;
  for (const char* d : {"prog", "srv", "platform", "link", "config"})
    fs::create_directories(run->Path(d), ec);
  ::chmod(run->Path("link").c_str(), 0700);
  fs::copy_file(QDZV_CLIENT_PROGRAM, run->Path("prog/qdzv"), ec);
  fs::create_directory_symlink(QDZV_DEFAULT_SKINS, run->Path("prog/skins"), ec);
  fs::copy_file(QDZV_SERVER_PROGRAM, run->Path("srv/qdzv-server"), ec);
  WriteAll(run->Path("srv/QdZvSvr.ini"), rules);
  WriteAll(run->Path("srv/qdzv-server.ini"),
           std::string("[Server]\nListen=127.0.0.1\nUsers=") + run->Path("platform/local-platform.ini") +
               "\nJournal=" + run->Path("srv/server.jsonl") + "\n[Room]\nId=1025\nRobots=1\n" +
               roomExtra);
  plat::SpawnOptions o;
  o.workingDir = run->Path("srv");
  o.stdoutPath = run->Path("srv/server.out");
  run->server = plat::StartProgram(run->Path("srv/qdzv-server"),
                                   {"--config", run->Path("srv/qdzv-server.ini"), "--port", "0"},
                                   o);
  if (!run->server || !WaitFor(run->Path("srv/server.out"), {"LISTEN "}, 10000)) return nullptr;
  const std::string out = ReadAll(run->Path("srv/server.out"));
  run->port = std::to_string(std::atoi(out.c_str() + 7));
  return run;
}

// Room configs 2 show the waiting picture, whose frames loop while the table waits; 0x40 shows
// the start button instead, and nothing on the table moves.
constexpr int kConfigsWaitPicture = 2;
constexpr int kConfigsStartButton = 0x40;

std::string PlatformIni(const Run& run, int configs) {
  return std::string("[Hall]\nClientPath=") + run.Path("prog/qdzv") + "\nServerHost=127.0.0.1\nServerPort=" +
         run.port +
         "\nDisplayName=Bench\n[Room]\nId=1025\nName=Local\nConfigs=" + std::to_string(configs) +
         "\n[Seat.0]\nUser=10001\nTable=0\nChair=0\n[User.10001]\nName=Bench\nSilver=10000\n";
}

bool StartHall(Run& run, int configs = kConfigsWaitPicture) {
  WriteAll(run.Path("platform/local-platform.ini"), PlatformIni(run, configs));
  plat::SpawnOptions o;
  o.workingDir = run.Path("platform");
  o.stdoutPath = run.Path("platform/hall.out");
  o.env = {{"XDG_CONFIG_HOME", run.Path("config")},
           {plat::kPresentCountsFileVar, run.Path("prog/present.counts")}};
  run.hall = plat::StartProgram(
      QDZV_HALL_PROGRAM,
      {"--config", run.Path("platform/local-platform.ini"), "--link-dir", run.Path("link"),
       "--client-config-dir", run.Path("config"), "--journal", run.Path("platform/hall.jsonl")},
      o);
  return run.hall != nullptr;
}

struct IdleFigures {
  double cpuPercent = -1;
  double fullPerSecond = -1, rectsPerSecond = -1, pixelsPerSecond = -1;
};

// The client's CPU share and its window's presents over 30 s of a table where nothing happens.
IdleFigures MeasureIdle(const Run& run) {
  IdleFigures f;
  const int pid = ClientPid(run.Path("platform/hall.jsonl"));
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the robots' arrivals settle
  const std::string countsFile = run.Path("prog/present.counts");
  plat::PresentCounts p0, p1;
  const bool counted0 = ReadCounts(countsFile, p0);
  const double c0 = CpuMs(pid);
  std::this_thread::sleep_for(std::chrono::seconds(30));
  const double c1 = CpuMs(pid);
  if (c0 >= 0 && c1 >= 0) f.cpuPercent = (c1 - c0) / 30000.0 * 100.0;
  if (counted0 && ReadCounts(countsFile, p1)) {
    f.fullPerSecond = static_cast<double>(p1.fullFrames - p0.fullFrames) / 30.0;
    f.rectsPerSecond = static_cast<double>(p1.rects - p0.rects) / 30.0;
    f.pixelsPerSecond = static_cast<double>(p1.pixels - p0.pixels) / 30.0;
  }
  return f;
}

void PrintIdle(const char* where, const IdleFigures& f) {
  std::printf("idle, %s:\n", where);
  Bar("  client CPU", f.cpuPercent, "%", 2);
  std::printf("%-44s %10.2f /s  bar %6.1f /s  %s\n", "  full-frame repaints", f.fullPerSecond, 0.0,
              f.fullPerSecond == 0 ? "ok" : "MISSED");
  std::printf("%-44s %10.2f /s  (%.0f pixels/s)\n", "  dirty rectangles presented",
              f.rectsPerSecond, f.pixelsPerSecond);
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::string rules = "[throwwait]\n1025=2\n";

  // The reference: the server alone, started to its LISTEN line and stopped.
  std::vector<double> serverAlone;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = Clock::now();
    auto run = StartServer("", rules);
    if (!run) {
      std::fprintf(stderr, "bench_e2e_programs: the server did not start\n");
      return 1;
    }
    End(run->server.get(), 5000);
    serverAlone.push_back(Ms(Clock::now() - t0));
  }

  // The hall's start to the client's announcement and to its entry; the last two runs stay for
  // the idle figures.
  std::vector<double> ready, entered;
  // The second run waits with the looping picture, the third at a still table.
  IdleFigures idle[2];
  for (int i = 0; i < 3; ++i) {
    auto run = StartServer("", rules);
    if (!run) return 1;
    const auto t0 = Clock::now();
    if (!StartHall(*run, i == 2 ? kConfigsStartButton : kConfigsWaitPicture)) return 1;
    if (!WaitFor(run->Path("platform/hall.jsonl"), {"\"event\":\"ready\""}, 30000)) {
      std::fprintf(stderr, "bench_e2e_programs: the client did not announce itself\n");
      return 1;
    }
    ready.push_back(Ms(Clock::now() - t0));
    if (!WaitFor(run->Path("srv/server.jsonl"), {"\"dir\":\"reply\"", "\"id\":200110"}, 30000)) {
      std::fprintf(stderr, "bench_e2e_programs: the client did not enter its table\n");
      return 1;
    }
    entered.push_back(Ms(Clock::now() - t0));
    if (i >= 1) idle[i - 1] = MeasureIdle(*run);
  }

  // One hand at full speed: no think time, no grace, the hand starting by itself.
  double clientHandCpu = -1, serverHandCpu = -1, peakMb = -1;
  {
    auto run = StartServer(
        "AutoStart=1\nAutoStartDelayMs=0\nMaxHands=1\nRobotDelayMs=0\nTurnGraceMs=0\n"
        "DealAnimMs=0\nResultPauseMs=0\n",
        "[throwwait]\n1025=0\n");
    if (!run || !StartHall(*run)) return 1;
    const std::string journal = run->Path("srv/server.jsonl");
    if (!WaitFor(journal, {"\"note\":\"deal: first turn"}, 30000)) return 1;
    const int pid = ClientPid(run->Path("platform/hall.jsonl"));
    const double client0 = CpuMs(pid), server0 = CpuMs(run->server->Pid());
    if (WaitFor(journal, {"\"note\":\"result: "}, 120000)) {
      clientHandCpu = CpuMs(pid) - client0;
      serverHandCpu = CpuMs(run->server->Pid()) - server0;
      peakMb = PeakRssMb(pid);
    }
  }

  std::printf("%-44s %10.1f ms\n", "qdzv-server alone: start to LISTEN and stop", Median(serverAlone));
  Bar("start: hall start to the client's announcement", Median(ready), "ms", 1000);
  std::printf("%-44s %10.1f ms\n", "start: hall start to the client's entry", Median(entered));
  PrintIdle("a still table (start button)", idle[1]);
  PrintIdle("the waiting picture looping", idle[0]);
  std::printf("%-44s %10.1f ms\n", "hand: client CPU over one robot hand", clientHandCpu);
  std::printf("%-44s %10.1f ms\n", "hand: server CPU over the same hand", serverHandCpu);
  Bar("memory: client peak RSS after one hand", peakMb, "MB", 150);
  return 0;
}
