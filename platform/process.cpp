/*
 * Spawns child programs with posix_spawn and follows each one through a ChildProcess handle.
 * StartProgram builds the arguments, environment and file actions, then wraps the new pid together
 * with a pidfd when the kernel offers one. Running, Wait, Terminate and Kill all go through Reap,
 * which alone calls waitpid and keeps the result in status_. Once status_ is set the pid is
 * neither waited for nor signalled again, because the kernel may give the number to another
 * process. No lock guards status_, so threads sharing a handle must take turns.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <map>
#include <thread>

extern char** environ;

namespace plat {

struct ProcessAccess {
  static std::unique_ptr<ChildProcess> Make(int pid, int pidfd) {
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, pidfd));
  }
};

namespace {

// On -1 the handle still works: Wait then sleeps in short steps instead of polling the descriptor.
int OpenPidFd(int pid) {
#ifdef SYS_pidfd_open
  long fd = syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#endif
  (void)pid;
  return -1;
}

// exit(3) gives {exited true, code 3}; death by SIGKILL gives {exited false, code 9}.
ExitStatus FromWaitStatus(int st) {
  ExitStatus s;
  if (WIFEXITED(st)) {
    s.exited = true;
    s.code = WEXITSTATUS(st);
  } else if (WIFSIGNALED(st)) {
    s.code = WTERMSIG(st);
  }
  return s;
}

}  // namespace

ChildProcess::~ChildProcess() {
  // WNOHANG keeps the destructor from blocking on a child that still runs.
  if (!status_) Reap(WNOHANG);
  if (pidfd_ >= 0) close(pidfd_);
}

bool ChildProcess::Reap(int flags) {
  if (status_) return true;
  int st = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &st, flags);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) {
    status_ = FromWaitStatus(st);
    return true;
  }
  // Counts as ended with exited false and code 0, so Clean() is false and later calls stop asking.
  if (r < 0 && errno == ECHILD) {
    // Reaped elsewhere (a SIGCHLD handler set to ignore): its status is lost.
    status_ = ExitStatus{};
    return true;
  }
  return false;
}

bool ChildProcess::Running() {
  return !Reap(WNOHANG);
}

std::optional<ExitStatus> ChildProcess::Wait(int timeoutMs) {
  if (Reap(WNOHANG)) return status_;
  if (timeoutMs == 0) return std::nullopt;
  if (timeoutMs < 0) {
    Reap(0);
    return status_;
  }
  // The steady clock keeps the limit right when the system time is changed.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) break;
    // A pidfd turns readable when the child ends. The result of poll is not needed: after a signal
    // or an early wake, Reap decides and the loop waits for the time left.
    if (pidfd_ >= 0) {
      pollfd p{pidfd_, POLLIN, 0};
      poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 5)));
    }
    if (Reap(WNOHANG)) return status_;
  }
  return std::nullopt;
}

bool ChildProcess::Terminate() {
  // Running comes first: a child it has not collected keeps its pid even as a zombie, so the
  // signal cannot reach a stranger.
  return Running() && kill(pid_, SIGTERM) == 0;
}

bool ChildProcess::Kill() {
  return Running() && kill(pid_, SIGKILL) == 0;
}

std::unique_ptr<ChildProcess> StartProgram(const std::string& program,
                                           const std::vector<std::string>& args,
                                           const SpawnOptions& options, int* error) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // Our environment with the additions replacing variables of the same name.
  std::map<std::string, std::string> vars;
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) vars[std::string(*e, eq - *e)] = eq + 1;
  }
  for (const auto& [k, v] : options.env) vars[k] = v;
  std::vector<std::string> envStrings;
  // The pointers in envp are taken only after this vector is complete, since growth would move the
  // strings.
  envStrings.reserve(vars.size());
  for (const auto& [k, v] : vars) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
  if (!options.workingDir.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.workingDir.c_str());
#endif
  // Opened in the child, after the change of folder: a relative path names a file there.
  if (!options.stdoutPath.empty())
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal handling and an empty signal mask.
  sigset_t all, none;
  // Ignored signals and the signal mask survive exec, so without these sets the child would
  // inherit ours. The flags below make both take effect.
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself instead of setting errno.
  if (rc != 0) {
    if (error) *error = rc;
    return nullptr;
  }
  if (error) *error = 0;
  return ProcessAccess::Make(pid, OpenPidFd(pid));
}

std::string SelfExecutablePath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  // readlink writes no terminator, so the length comes from n.
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace plat
