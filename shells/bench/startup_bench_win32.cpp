// runstub's start-up to the engine's DLLWinMain, with the engine in the last place of the
// search (the program-files folder), against starting a program that does nothing. Prints the
// mean time of each and their ratio.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string WinPath(const char* unixPath) {
  std::string path = unixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path.size() > 1 && path[1] == ':' ? path : "Z:" + path;
}

void MakeFolder(const std::string& path) {
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  }
  CreateDirectoryA(path.c_str(), nullptr);
}

// Mean seconds of one start and end of the program with the argument.
double MeanRun(const std::string& program, const char* argument, int runs) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (int i = 0; i < runs; ++i) {
    std::string line = "\"" + program + "\" " + argument;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      std::fprintf(stderr, "cannot start %s (%lu)\n", program.c_str(), GetLastError());
      return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (code != 0) {
      std::fprintf(stderr, "%s ended with %lu\n", program.c_str(), code);
      return -1;
    }
  }
  QueryPerformanceCounter(&end);
  return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart) / runs;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string root = std::string(temp) + "runstub_startup_bench";
  std::string programFiles = root + "\\pf";
  std::string engineFolder = programFiles + "\\Kelvaro\\Shared\\Dravik Run-Time\\8.6";
  std::string shellFolder = root + "\\app";
  MakeFolder(engineFolder);
  MakeFolder(shellFolder);
  CopyFileA(WinPath(DKRT86_FILE).c_str(), (engineFolder + "\\dkrt.dll").c_str(), FALSE);
  std::string runstub = shellFolder + "\\runstub.exe";
  CopyFileA(WinPath(RUNSTUB_FILE).c_str(), runstub.c_str(), FALSE);
  SetEnvironmentVariableA("ProgramFiles", programFiles.c_str());

  MeanRun(runstub, "0", 2);  // warm the file cache and the prefix
  double minimal = MeanRun(WinPath(MINIMAL_FILE), "0", runs);
  double shell = MeanRun(runstub, "0", runs);
  if (minimal <= 0 || shell <= 0) return 1;
  std::printf("runs %d: minimal program %.1f ms, runstub to DLLWinMain %.1f ms, ratio %.2f\n", runs,
              minimal * 1e3, shell * 1e3, shell / minimal);
  return 0;
}
