// Shortcut (.lnk) files resolved through the shell's link object under COM.
#undef DK_UNIT
#define DK_UNIT "FileMgr"

#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cstring>

#include "diagnostics/debugstream.h"
#include "files/osfiles.h"

namespace dk::osfiles {

namespace {

// name is read as the shortcut and overwritten with its target; initialiseCom tells the resolving
// thread to set up, and later tear down, its own apartment.
struct ResolveJob {
  char* name;
  bool initialiseCom;
};

// The code is written in hex, with no prefix, after the text.
void ReportHex(const char* text, HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "%lx", static_cast<unsigned long>(hr));
  DK_DEBUG(kDbgSevError) << text << code;
}

// Resolves on a thread whose COM apartment is set up (or, with initialiseCom, sets it up).
int32 ResolveInApartment(ResolveJob& job) {
  if (job.initialiseCom) {
    const HRESULT hr = ::CoInitialize(nullptr);
    if (FAILED(hr)) {
      ReportHex("Failed to initialize COM in ResolveInApartment. Error Code: ", hr);
      return 0;
    }
  }
  int32 result = 0;
  IShellLinkA* link = nullptr;
  HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  reinterpret_cast<void**>(&link));
  if (FAILED(hr)) {
    ReportHex("Failed to retrieve IShellLink interface. Windows may not be properly installed. Error Code: ", hr);
  } else {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      WCHAR wide[MAX_PATH];
      char target[MAX_PATH] = {};
      // The name goes through the ANSI code page into at most MAX_PATH wide characters; an empty
      // target counts as unresolved, like any failed step.
      if (::MultiByteToWideChar(CP_ACP, 0, job.name, -1, wide, MAX_PATH) > 0 &&
          SUCCEEDED(file->Load(wide, STGM_READ)) && SUCCEEDED(link->Resolve(nullptr, 17)) &&
          SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, 0)) && target[0] != '\0') {
        // The target, terminator included, is written over the caller's name.
        std::memcpy(job.name, target, std::strlen(target) + 1);
        result = 1;
      }
      file->Release();
    }
    link->Release();
  }
  // Balances the CoInitialize above, made only when this thread set up its own apartment.
  if (job.initialiseCom) ::CoUninitialize();
  return result;
}

DWORD WINAPI ResolveThread(void* parameter) {
  // The thread's exit code carries the 0 or 1 result back.
  return static_cast<DWORD>(ResolveInApartment(*static_cast<ResolveJob*>(parameter)));
}

}  // namespace

int32 ResolveShortcutFile(char* name) {
  // S_OK means this call set COM up and S_FALSE that it already was; both count as an
  // initialisation that the CoUninitialize below balances.
  const HRESULT hr = ::CoInitialize(nullptr);
  if (hr == S_OK || hr == S_FALSE) {
    if (hr == S_OK) DK_DEBUG(kDbgSevWarn) << "Win32ResolveShortCut called from thread that wasn't CoInitialized().";
    ResolveJob job{name, false};
    const int32 result = ResolveInApartment(job);
    ::CoUninitialize();
    return result;
  }
  if (hr == RPC_E_CHANGED_MODE) {
    // The thread lives in the multithreaded apartment: resolve on a thread of our own.
    ResolveJob job{name, true};
    HANDLE thread = ::CreateThread(nullptr, 0, &ResolveThread, &job, 0, nullptr);
    if (!thread) {
      DK_DEBUG(kDbgSevError) << "Failed to create ResolveInApartment thread. Error Code: "
                             << static_cast<uint32>(::GetLastError());
      return 0;
    }
    ::WaitForSingleObject(thread, INFINITE);
    DWORD exitCode = 0;
    const BOOL ok = ::GetExitCodeThread(thread, &exitCode);
    // Read before CloseHandle, which could overwrite the thread's last error.
    const DWORD error = ::GetLastError();
    ::CloseHandle(thread);
    if (!ok) {
      DK_DEBUG(kDbgSevError) << "ResolveInApartment thread terminated abnormally. Error Code: "
                             << static_cast<uint32>(error);
      return 0;
    }
    return static_cast<int32>(exitCode);
  }
  ReportHex("CoInitialize failed. Error Code: ", hr);
  return 0;
}

}  // namespace dk::osfiles
