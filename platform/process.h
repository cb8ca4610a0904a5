// Starting other programs: an argument list handed to posix_spawn (never a shell), the
// environment passed through with optional additions, and a handle to watch, wait for and stop
// the child. Arguments are passed as bytes: a GBK argument stays GBK.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat {

struct ExitStatus {
  bool exited = false;  // ended through exit(); otherwise through a signal
  int code = 0;         // exit code, or the signal number
  bool Clean() const { return exited && code == 0; }
};

class ChildProcess {
 public:
  ~ChildProcess();  // reaps the child if it has ended; never kills it
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int Pid() const { return pid_; }
  // True while the child has not ended.
  bool Running();
  // Waits at most timeoutMs (negative: without limit) for the child to end.
  std::optional<ExitStatus> Wait(int timeoutMs);
  // The status once ended, without waiting.
  std::optional<ExitStatus> Status() { return Wait(0); }
  // SIGTERM and SIGKILL; only to our own child, and only while it has not been reaped.
  bool Terminate();
  bool Kill();

 private:
  friend struct ProcessAccess;
  explicit ChildProcess(int pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
  bool Reap(int flags);
  int pid_;
  int pidfd_;
  std::optional<ExitStatus> status_;
};

struct SpawnOptions {
  // Variables set in the child's environment on top of ours.
  std::vector<std::pair<std::string, std::string>> env;
  // The child's working folder; empty keeps ours.
  std::string workingDir;
  // A file (Linux path) that becomes the child's standard output, created or truncated with
  // mode 0600; empty keeps ours. A file that cannot be opened fails the start.
  std::string stdoutPath;
};

// Starts `program` with argv = {program, args...}. On failure returns nullptr and sets *error to
// the errno value (ENOENT for a missing program).
std::unique_ptr<ChildProcess> StartProgram(const std::string& program,
                                           const std::vector<std::string>& args,
                                           const SpawnOptions& options = {}, int* error = nullptr);

// The path of the running program (for a relaunch).
std::string SelfExecutablePath();

}  // namespace plat
