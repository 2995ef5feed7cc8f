// Running a child process with CreateProcess, its standard error read through a pipe; under
// Wine, a run with a file-size limit is started from the Unix side, where the limit is set.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "runprogram.h"

namespace {

// Wine's own entries: a Unix program run and waited for (its exit status is the result), and
// the Unix name of a Windows file name (freed from the process heap).
using UnixSpawn = LONG(WINAPI*)(char* const* argv, int wait);
using UnixFileName = char*(CDECL*)(const WCHAR* name);

UnixSpawn WineUnixSpawn() {
  return reinterpret_cast<UnixSpawn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "__wine_unix_spawnvp")));
}

UnixFileName WineUnixFileName() {
  return reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
}

// The C run time writes text-mode line ends.
std::string WithoutCarriageReturns(const std::string& in) {
  std::string text;
  for (size_t i = 0; i < in.size(); ++i)
    if (!(in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n')) text += in[i];
  return text;
}

// One argument quoted as the C run time splits command lines.
std::string Quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') out.append(backslashes * 2 + 1, '\\');
    else out.append(backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

}  // namespace

std::string ProgramFileName(const std::string& nativeName);

ProgramRun RunProgram(const std::vector<std::string>& args) {
  ProgramRun run;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  std::string line;
  for (const std::string& a : args) line += (line.empty() ? "" : " ") + Quoted(a);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(args[0].c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &process);
  CloseHandle(writeEnd);
  if (started) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) run.errorText.append(buffer, n);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    run.exitCode = static_cast<int>(code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(readEnd);
  run.errorText = WithoutCarriageReturns(run.errorText);
  return run;
}

bool CanLimitFileSize() { return WineUnixSpawn() && WineUnixFileName(); }

ProgramRun RunProgramWithFileSizeLimit(const std::vector<std::string>& args, uint64_t bytes, int watchdogSeconds) {
  ProgramRun run;
  const UnixSpawn spawn = WineUnixSpawn();
  const UnixFileName unixFileName = WineUnixFileName();
  char folder[MAX_PATH];
  char errorFile[MAX_PATH];
  if (!spawn || !unixFileName || !GetTempPathA(MAX_PATH, folder) || !GetTempFileNameA(folder, "cpk", 0, errorFile))
    return run;
  WCHAR wideName[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, errorFile, -1, wideName, MAX_PATH);
  char* unixErrorFile = unixFileName(wideName);
  if (!unixErrorFile) {
    DeleteFileA(errorFile);
    return run;
  }
  // The shell ignores the signal that would end the program at the limit (ignored signals
  // stay ignored across exec), prlimit sets the limit, and timeout is the watchdog, which
  // kills what a TERM did not end; the shell reports either end of the watchdog as 124. The
  // wine it starts joins this prefix's running server, which the limit does not reach.
  const std::string script =
      "b=$1 s=$2 e=$3; shift 3; trap '' XFSZ; "
      "prlimit --fsize=\"$b\" -- timeout -k 5 \"$s\" wine \"$@\" 2>\"$e\"; "
      "r=$?; case $r in 124|137) exit 124;; esac; exit $r";
  std::vector<std::string> words = {"/bin/sh", "-c", script, "sh", std::to_string(bytes),
                                    std::to_string(watchdogSeconds), unixErrorFile};
  HeapFree(GetProcessHeap(), 0, unixErrorFile);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const LONG status = spawn(argv.data(), 1);
  run.timedOut = status == 124;
  if (!run.timedOut) run.exitCode = static_cast<int>(status);
  std::ifstream in(errorFile, std::ios::binary);
  run.errorText = WithoutCarriageReturns(std::string(std::istreambuf_iterator<char>(in), {}));
  in.close();
  DeleteFileA(errorFile);
  return run;
}

std::string ProgramPath(const std::string& builtProgram) { return ProgramFileName(builtProgram); }

std::string ProgramFileName(const std::string& nativeName) {
  if (nativeName.empty() || nativeName[0] != '/') return nativeName;
  std::string name = "Z:" + nativeName;
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

std::string TypedFileName(const std::string& nativeName) { return ProgramFileName(nativeName); }
