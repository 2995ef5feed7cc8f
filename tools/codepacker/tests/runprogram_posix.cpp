// Running a child process with fork and exec, its standard error read through a pipe.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "runprogram.h"

namespace {

using Clock = std::chrono::steady_clock;

// A file-size limit of 0 is none; a watchdog of 0 seconds waits for ever.
ProgramRun RunChild(const std::vector<std::string>& args, uint64_t fileSizeLimit, int watchdogSeconds) {
  // exitCode starts at -1, so a run whose pipe, fork or wait fails, or which ends by a signal,
  // reports -1.
  ProgramRun run;
  std::vector<char*> argv;
  // execv takes non-const pointers; the strings stay alive in args until exec replaces the child.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    // In the child, standard error becomes the pipe's write end; both original ends are then
    // closed.
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    if (fileSizeLimit > 0) {
      // Past the limit the write fails with EFBIG, once the signal that would end the
      // program is ignored; both survive exec.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      // Exit code 126 means the limit could not be set; 127 below means execv failed.
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent drops its write end so that read returns 0 once the child closes standard error.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return run;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(watchdogSeconds);
  // With no watchdog the deadline is ignored, so expired() stays false.
  auto expired = [&] { return watchdogSeconds > 0 && Clock::now() >= deadline; };
  char buffer[4096];
  while (!expired()) {
    pollfd ready{fds[0], POLLIN, 0};
    // A 100 ms poll lets the loop recheck the deadline; without a watchdog it blocks until data or
    // end of file.
    const int n = poll(&ready, 1, watchdogSeconds > 0 ? 100 : -1);
    if (n < 0 && errno != EINTR) break;
    if (n <= 0) continue;
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    run.errorText.append(buffer, static_cast<size_t>(got));
  }
  close(fds[0]);
  int status = 0;
  pid_t ended = 0;
  // WNOHANG keeps the loop able to kill the child at the deadline; without a watchdog waitpid
  // blocks.
  while ((ended = waitpid(pid, &status, watchdogSeconds > 0 ? WNOHANG : 0)) == 0) {
    if (expired()) {
      kill(pid, SIGKILL);
      run.timedOut = true;
      ended = waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == pid && !run.timedOut && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& args) { return RunChild(args, 0, 0); }

bool CanLimitFileSize() { return true; }

ProgramRun RunProgramWithFileSizeLimit(const std::vector<std::string>& args, uint64_t bytes, int watchdogSeconds) {
  return RunChild(args, bytes, watchdogSeconds);
}

std::string ProgramPath(const std::string& builtProgram) { return builtProgram; }

std::string ProgramFileName(const std::string& nativeName) {
  // For example "/tmp/a" becomes "Z:\tmp\a".
  std::string name = "Z:" + nativeName;
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

std::string TypedFileName(const std::string& nativeName) { return nativeName; }
