// The first-call resolver of the forwarders: loads the search-service library and finds entries.
#include "delay_load.h"

#include <new>
#include <string>

#include "module_state.h"

// The image base of the module that holds this code; the descriptor's addresses count from it.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace seekrelay {
namespace {

template <typename T>
T* fromImageOffset(RVA offset) {
  return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(&__ImageBase) + offset);
}

// Full-path loads: the library's dependencies are looked for in its own folder, then in the
// application's folder, the system folder and the folders the host added; never in the current
// directory, which is neither changed nor searched.
constexpr DWORD kLoadFromFolderFlags =
    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
// The bare name: the application's folder, the system folder and the folders the host added.
constexpr DWORD kLoadByNameFlags = LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;

// Owns one reference to a loaded library.
class LibraryReference {
 public:
  explicit LibraryReference(HMODULE module) : module_(module) {}
  ~LibraryReference() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  LibraryReference(const LibraryReference&) = delete;
  LibraryReference& operator=(const LibraryReference&) = delete;

  HMODULE get() const { return module_; }
  // Hands the reference over to a holder that keeps it for the life of the process.
  HMODULE release() {
    HMODULE module = module_;
    module_ = nullptr;
    return module;
  }

 private:
  HMODULE module_;
};

struct LoadAttempt {
  HMODULE module;
  DWORD lastError;
};

HMODULE loadFromFolder(const std::string& folder, const char* libraryName) {
  // The registry folders end with a backslash; the doubled separator that results is accepted.
  const std::string path = folder + "\\" + libraryName;
  return LoadLibraryExA(path.c_str(), nullptr, kLoadFromFolderFlags);
}

// Beside the proxy, then in each search folder, then by bare name.
LoadAttempt tryFolders(const char* libraryName) {
  if (!ownFolder.empty()) {
    if (HMODULE module = loadFromFolder(ownFolder, libraryName)) return {module, ERROR_SUCCESS};
  }
  for (const std::string& folder : searchFolders) {
    if (HMODULE module = loadFromFolder(folder, libraryName)) return {module, ERROR_SUCCESS};
  }
  HMODULE module = LoadLibraryExA(libraryName, nullptr, kLoadByNameFlags);
  return {module, module != nullptr ? ERROR_SUCCESS : GetLastError()};
}

// The forwarders that lead here carry no unwind information, so no C++ exception may leave.
LoadAttempt loadLibrary(const char* libraryName) noexcept {
  try {
    return tryFolders(libraryName);
  } catch (const std::bad_alloc&) {
    return {nullptr, ERROR_NOT_ENOUGH_MEMORY};
  }
}

void callPostDelayLoad(HMODULE module) {
  using PostDelayLoad = void (*)();
  if (FARPROC entry = GetProcAddress(module, "kvPostDelayLoad"))
    reinterpret_cast<PostDelayLoad>(reinterpret_cast<void (*)()>(entry))();
}

// Loads the library and publishes it in the module-handle cell. Two threads may both load it:
// the first handle stored wins and the other thread drops its own reference, so the cell owns
// exactly one. Null when the library is found nowhere, with the error in lastError.
HMODULE loadAndPublish(HMODULE* moduleCell, const char* libraryName, DWORD& lastError) {
  const LoadAttempt attempt = loadLibrary(libraryName);
  if (attempt.module == nullptr) {
    lastError = attempt.lastError;
    return nullptr;
  }
  LibraryReference loaded(attempt.module);
  callPostDelayLoad(loaded.get());
  auto* const cell = reinterpret_cast<void* volatile*>(moduleCell);
  void* const stored = InterlockedCompareExchangePointer(cell, loaded.get(), nullptr);
  if (stored != nullptr) return static_cast<HMODULE>(stored);
  return loaded.release();
}

// Raises a delay-load structured exception and returns the entry address that a handler which
// continued execution left in the record. The callers hold nothing that needs destroying at this
// point, since a handler may also unwind past them.
FARPROC raiseDelayLoadFault(DWORD code, DelayLoadInfo& info) {
  const ULONG_PTR argument = reinterpret_cast<ULONG_PTR>(&info);
  RaiseException(code, 0, 1, &argument);
  return info.pfnCur;
}

}  // namespace
}  // namespace seekrelay

extern "C" FARPROC delayLoadHelper(const ImgDelayDescr* descriptor, FARPROC* entryCell) noexcept {
  using namespace seekrelay;
  DelayLoadInfo info = {};
  info.cb = sizeof(info);
  info.pidd = descriptor;
  info.ppfn = entryCell;
  if ((descriptor->grAttrs & dlattrRva) == 0) {
    raiseDelayLoadFault(kDelayLoadInvalidDescriptor, info);
    return nullptr;
  }

  const char* const libraryName = fromImageOffset<const char>(descriptor->rvaDLLName);
  auto* const moduleCell = fromImageOffset<HMODULE>(descriptor->rvaHmod);
  auto* const importTable = fromImageOffset<FARPROC>(descriptor->rvaIAT);
  auto* const nameTable = fromImageOffset<const IMAGE_THUNK_DATA32>(descriptor->rvaINT);
  const IMAGE_THUNK_DATA32& nameEntry = nameTable[entryCell - importTable];

  info.szDll = libraryName;
  info.dlp.fImportByName = !IMAGE_SNAP_BY_ORDINAL32(nameEntry.u1.Ordinal);
  if (info.dlp.fImportByName) {
    info.dlp.szProcName =
        fromImageOffset<const IMAGE_IMPORT_BY_NAME>(nameEntry.u1.AddressOfData)->Name;
  } else {
    info.dlp.dwOrdinal = IMAGE_ORDINAL32(nameEntry.u1.Ordinal);
  }

  HMODULE module = __atomic_load_n(moduleCell, __ATOMIC_ACQUIRE);
  if (module == nullptr) {
    module = loadAndPublish(moduleCell, libraryName, info.dwLastError);
    if (module == nullptr) {
      // The cell is left alone, so a later call looks for the library again.
      return raiseDelayLoadFault(kDelayLoadModuleNotFound, info);
    }
  }
  info.hmodCur = module;

  // The descriptor's time stamp is 0: no address is bound in advance, every entry is looked up.
  FARPROC entry = GetProcAddress(
      module, info.dlp.fImportByName ? info.dlp.szProcName : MAKEINTRESOURCEA(info.dlp.dwOrdinal));
  if (entry == nullptr) {
    info.dwLastError = GetLastError();
    entry = raiseDelayLoadFault(kDelayLoadEntryNotFound, info);
  }
  // Whichever thread resolves the cell stores the same address; a null from a handler is not
  // stored, so the next call resolves again.
  if (entry != nullptr) __atomic_store_n(entryCell, entry, __ATOMIC_RELEASE);
  return entry;
}
