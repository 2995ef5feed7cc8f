// Loaded modules: the main program, modules already in the process, their symbols and paths.
// Module names are given in Windows form ("dkrt.dll"); on POSIX systems a file "X.dll" means
// the shared object "libX.so", and paths are in the form Wine gives them (drive Z: is the
// root folder).
#pragma once

#include <cstdint>

#include "coretypes/stringbase.h"

namespace kv::hbq::osdep {

using ModuleHandle = void*;

// The process's main program.
ModuleHandle MainProgramModule();
// The module of that name when it is already loaded; nothing is ever loaded for this.
ModuleHandle FindLoadedModule(const char* name);
// The address of a symbol the module exports, or nullptr. For the main program only its own
// exports count, not those of the libraries it brought in.
void* FindSymbol(ModuleHandle module, const char* name);
// The full path of a loaded module (nullptr: the main program), however long; false when
// the system cannot tell.
bool ModuleFileName(ModuleHandle module, WString* path);

// Loads a library: a bare name from the system's search path without the current folder; a
// path as given, with the altered search order when asked. Answers none and sets *error to
// the system's error when it cannot.
ModuleHandle LoadModule(const WString& path, bool alteredSearchPath, std::int32_t* error);
// Gives back one reference to a loaded module.
void ReleaseModule(ModuleHandle module);
// The address of a symbol, or none with the system's error in *error.
void* FindSymbolOrError(ModuleHandle module, const char* name, std::int32_t* error);

// The name under which the system looks for a library given in Windows form.
String PlatformLibraryName(const char* name);

}  // namespace kv::hbq::osdep
