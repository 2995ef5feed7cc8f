// Loaded modules: the main program, modules already in the process, their symbols and paths.
// Module names are given in Windows form ("dkrt.dll"); on POSIX systems a name "X.dll"
// without a folder means the shared object "libX.so".
#pragma once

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

// The name under which the system looks for a library given in Windows form.
String PlatformLibraryName(const char* name);

}  // namespace kv::hbq::osdep
