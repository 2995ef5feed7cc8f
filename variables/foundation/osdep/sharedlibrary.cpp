// SharedLibrary: loading, copying and freeing one module reference, and its symbols.
#include "osdep/sharedlibrary.h"

#include <utility>

#include "exceptions/oserror.h"
#include "osdep/paths.h"

namespace kv::hbq::osdep {
namespace {

// These are the text and code raised when a symbol is asked for while no module is held.
constexpr char kNotLoadedText[] = "library not loaded";
constexpr std::int32_t kNotLoadedError = 9999;

}  // namespace

// Only the last element is checked for a dot. "C:\a.b\lib" becomes "C:\a.b\lib.dll", while
// "C:\dir\" has an empty last element and is returned unchanged.
WString AddDllExtension(const WString& path) {
  WString name = GetFileNamePart(path);
  if (name.empty() || name.find(u'.') != WString::npos) return path;
  WString result(path);
  result.append(u".dll");
  return result;
}

SharedLibrary::SharedLibrary()
    : handle_(nullptr), ownsHandle_(true), alteredSearchPath_(false) {}

SharedLibrary::SharedLibrary(const char* path, bool ownsHandle, bool alteredSearchPath)
    : handle_(nullptr),
      ownsHandle_(ownsHandle),
      alteredSearchPath_(alteredSearchPath),
      narrowPath_(path) {
  // The narrow path is loaded as given, with no ".dll" added. path_ stays empty, so Path() returns
  // empty for such a library.
  LoadFrom(narrowPath_);
}

SharedLibrary::SharedLibrary(const WString& path, bool ownsHandle, bool alteredSearchPath)
    : path_(AddDllExtension(path)),
      handle_(nullptr),
      ownsHandle_(ownsHandle),
      alteredSearchPath_(alteredSearchPath) {
  Load();
}

// The copy loads the module again instead of sharing the handle, so each object frees only its own
// reference. A copy of an unloaded library stays unloaded.
SharedLibrary::SharedLibrary(const SharedLibrary& other)
    : path_(other.path_),
      handle_(nullptr),
      ownsHandle_(other.ownsHandle_),
      alteredSearchPath_(other.alteredSearchPath_),
      narrowPath_(other.narrowPath_) {
  if (!other.handle_) return;
  // An empty path_ marks a library built from a narrow path.
  LoadFrom(path_.empty() ? narrowPath_ : path_);
}

SharedLibrary& SharedLibrary::operator=(const SharedLibrary& other) {
  // Copy-and-swap: the old handle moves into copy and is freed when copy is destroyed.
  SharedLibrary copy(other);
  Swap(copy);
  return *this;
}

SharedLibrary::~SharedLibrary() {
  // With ownsHandle_ false, the module stays loaded after the object is gone.
  if (handle_ && ownsHandle_) ReleaseModule(handle_);
}

void SharedLibrary::Load() { LoadFrom(path_); }

void SharedLibrary::LoadFrom(const WString& path) {
  // An empty path leaves handle_ as it was. A failed load leaves it null and raises nothing.
  if (path.empty()) return;
  std::int32_t error = 0;
  handle_ = LoadModule(path, alteredSearchPath_, &error);
}

void* SharedLibrary::GetProcAddress(const char* symbol, bool noThrow) const {
  if (!handle_) {
    if (noThrow) return nullptr;
    KV_THROW(WinError(kNotLoadedText, kNotLoadedError));
  }
  std::int32_t error = 0;
  void* address = FindSymbolOrError(handle_, symbol, &error);
  // The system's error is raised only when noThrow is false; with noThrow a missing symbol just
  // gives null.
  if (!address && !noThrow) KV_THROW(WinError(error));
  return address;
}

void* SharedLibrary::GetProcAddress(const WString& symbol, bool noThrow) const {
  // The wide symbol is narrowed before the lookup.
  return GetProcAddress(String(symbol).c_str(), noThrow);
}

void SharedLibrary::Swap(SharedLibrary& other) noexcept {
  path_.swap(other.path_);
  std::swap(handle_, other.handle_);
  // ownsHandle_ is swapped along with handle_, so ownership moves with the module it refers to.
  std::swap(ownsHandle_, other.ownsHandle_);
  std::swap(alteredSearchPath_, other.alteredSearchPath_);
  narrowPath_.swap(other.narrowPath_);
}

}  // namespace kv::hbq::osdep
