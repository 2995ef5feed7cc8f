// Loading the security client library: its folder from the registry, the library with its own
// module reference, and the interface its entry hands out for a version.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "coretypes/refcounted.h"
#include "coretypes/stringbase.h"
#include "exceptions/exceptions.h"
#include "osdep/paths.h"
#include "osdep/sharedlibrary.h"

namespace kv::dkhbq::login {

using kv::hbq::WString;

// A loaded library and one reference to an interface of it. The interface is released before
// the module is freed.
template <class I>
class LibraryInterface {
 public:
  LibraryInterface() = default;
  LibraryInterface(std::unique_ptr<kv::hbq::osdep::SharedLibrary> library, I* object)
      : library_(std::move(library)), interface_(object) {}
  LibraryInterface(const LibraryInterface&) = delete;
  LibraryInterface& operator=(const LibraryInterface&) = delete;
  LibraryInterface(LibraryInterface&& other) noexcept { Swap(other); }
  LibraryInterface& operator=(LibraryInterface&& other) noexcept {
    LibraryInterface taken(std::move(other));
    Swap(taken);
    return *this;
  }
  ~LibraryInterface() { Reset(); }

  I* Get() const { return interface_; }
  const kv::hbq::osdep::SharedLibrary* Library() const { return library_.get(); }
  I* operator->() const { return interface_; }
  explicit operator bool() const { return interface_ != nullptr; }

  void Reset() {
    if (interface_) std::exchange(interface_, nullptr)->Release();
    library_.reset();
  }
  // Gives up the interface and the module without releasing either: at the end of the process
  // the module may be gone already, and the system frees what is left.
  void Abandon() {
    interface_ = nullptr;
    (void)library_.release();
  }
  void Swap(LibraryInterface& other) noexcept {
    library_.swap(other.library_);
    std::swap(interface_, other.interface_);
  }

 private:
  std::unique_ptr<kv::hbq::osdep::SharedLibrary> library_;
  I* interface_ = nullptr;
};

// "installDir" of the maker's "Security\1.0" key; when that cannot be read, the maker's shared
// folder joined with "Security" (whose own failure passes on).
WString GetSecurityInstallDir();

// Loads the library at path (".dll" added to a name without extension) and asks its entry for
// the object of version. WinError when the library or the entry is missing; WrongLibraryVersion
// when the entry gives no object (an entry that raises WrongLibraryVersion gives none; one that
// raises another foundation exception raises a plain Exception). *library keeps the module.
kv::hbq::IRefCounted* LoadSharedLibraryObject(const WString& path, std::int32_t version,
                                              std::unique_ptr<kv::hbq::osdep::SharedLibrary>* library);

// The library at path and its interface I of version; an object that does not convert to I
// is released and raises WrongLibraryVersion.
template <class I>
void LoadSharedLibrary(const WString& path, std::int32_t version, LibraryInterface<I>& out) {
  std::unique_ptr<kv::hbq::osdep::SharedLibrary> library;
  kv::hbq::IRefCounted* object = LoadSharedLibraryObject(path, version, &library);
  I* converted = dynamic_cast<I*>(object);
  if (!converted) {
    object->Release();
    throw kv::hbq::exception::ThrownFrom(kv::hbq::exception::WrongLibraryVersion(),
                                         "LoadSharedLibrary", 208);
  }
  out = LibraryInterface<I>(std::move(library), converted);
}

// Whether a load from the security folder failed in a way that lets the name be tried alone.
bool IsLoadFailure(const kv::hbq::exception::Exception& failure);

// A bare name is loaded from the security folder first. When that load fails (the library or
// its entry missing, or no security folder on this system), and for an absolute path, the name
// is loaded as given, which the system searches. Other failures pass on.
template <class I>
void LoadSecurityLibrary(const WString& name, std::int32_t version, LibraryInterface<I>& out) {
  if (!kv::hbq::osdep::IsAbsolutePath(name)) {
    try {
      LoadSharedLibrary(kv::hbq::osdep::JoinPath(GetSecurityInstallDir(), name), version, out);
      return;
    } catch (const kv::hbq::exception::Exception& failure) {
      if (!IsLoadFailure(failure)) throw;
    }
  }
  LoadSharedLibrary(name, version, out);
}

}  // namespace kv::dkhbq::login
