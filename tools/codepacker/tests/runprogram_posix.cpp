// Running a child process with fork and exec, its standard error read through a pipe.
#include <sys/wait.h>
#include <unistd.h>

#include "runprogram.h"

ProgramRun RunProgram(const std::vector<std::string>& args) {
  ProgramRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) run.errorText.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

std::string ProgramPath(const std::string& builtProgram) { return builtProgram; }

std::string ProgramFileName(const std::string& nativeName) {
  std::string name = "Z:" + nativeName;
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}
