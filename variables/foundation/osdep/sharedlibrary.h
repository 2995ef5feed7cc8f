// SharedLibrary: a loaded library that holds its own reference to the module.
#pragma once

#include "coretypes/stringbase.h"
#include "osdep/modules.h"

namespace kv::hbq::osdep {

class SharedLibrary {
 public:
  // No path, no module; owns what it may later hold.
  SharedLibrary();
  // Loads at once; the path is kept only so that copies can load the same module. A failed
  // load leaves no module and raises nothing; an empty path loads nothing.
  explicit SharedLibrary(const char* path, bool ownsHandle = true, bool alteredSearchPath = false);
  // ".dll" is added to a last element without an extension; loads at once with Load.
  explicit SharedLibrary(const WString& path, bool ownsHandle = true,
                         bool alteredSearchPath = false);
  // A copy of a loaded library loads the same path again and owns that reference.
  SharedLibrary(const SharedLibrary& other);
  SharedLibrary& operator=(const SharedLibrary& other);
  virtual ~SharedLibrary();

  // Loads the kept path (nothing for an empty one). A bare name is never looked for in the
  // current folder.
  void Load();
  bool IsLoaded() const { return handle_ != nullptr; }
  ModuleHandle GetHandle() const { return handle_; }
  const WString& Path() const { return path_; }

  // The symbol's address. Without a module: none with noThrow, else WinError "library not
  // loaded" (9999); a missing symbol: none with noThrow, else WinError with the system's error.
  void* GetProcAddress(const char* symbol, bool noThrow = false) const;
  void* GetProcAddress(const WString& symbol, bool noThrow = false) const;

  void Swap(SharedLibrary& other) noexcept;

 private:
  void LoadFrom(const WString& path);

  WString path_;
  ModuleHandle handle_;
  bool ownsHandle_;
  bool alteredSearchPath_;
  // The path of a library built from a narrow path, widened; the copies load it again.
  WString narrowPath_;
};

// ".dll" appended when the last element is not empty and has no "."; else the path unchanged.
WString AddDllExtension(const WString& path);

}  // namespace kv::hbq::osdep
