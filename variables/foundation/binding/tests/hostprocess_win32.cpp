// Loading libraries and running programs for the binding's tests on Windows.
#include <windows.h>

#include "binding/tests/hostprocess.h"

namespace kv::hbq::dk::testing {
namespace {

// Build paths are Unix paths; Wine's drive Z: is the Unix root.
std::string WindowsPath(const char* path) {
  std::string result = path;
  // "/tmp/x/a.dll" becomes "Z:/tmp/x/a.dll" and then "Z:\tmp\x\a.dll"; a relative path only has
  // its separators swapped.
  if (!result.empty() && result[0] == '/') result = "Z:" + result;
  for (char& c : result) {
    if (c == '/') c = '\\';
  }
  return result;
}

}  // namespace

osdep::ModuleHandle LoadLibraryAt(const char* path) {
  // LoadLibraryA answers NULL on failure, which is the "none" the header promises.
  return LoadLibraryA(WindowsPath(path).c_str());
}

void FreeLibraryAt(osdep::ModuleHandle module) {
  if (module) FreeLibrary(static_cast<HMODULE>(module));
}

int RunProgram(const char* path, const std::vector<std::string>& arguments, std::string* output) {
  // bInheritHandle TRUE makes both pipe ends inheritable, so the child can receive the write end.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return -1;
  // Only the write end should reach the child, so the read end is excluded from inheritance.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  std::string program = WindowsPath(path);
  std::string command = "\"" + program + "\"";
  // The child sees one command line with every piece in double quotes, the program name first.
  for (const std::string& argument : arguments) command += " \"" + argument + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  // Both the output and the error stream go to the one write end, matching 2>&1 on POSIX.
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                nullptr, &startup, &process);
  // The parent's copy of the write end must be closed here. While any write end stays open,
  // ReadFile never reaches end of file after the child exits.
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return -1;
  }
  // The loop reads until ReadFile fails or returns 0 bytes, which happens once the child's copy of
  // the write end closes.
  output->clear();
  char buffer[512];
  DWORD n = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) output->append(buffer, n);
  CloseHandle(readEnd);
  // Waiting only after the pipe is drained keeps a child with a full pipe from blocking while the
  // parent waits.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return static_cast<int>(code);
}

}  // namespace kv::hbq::dk::testing
