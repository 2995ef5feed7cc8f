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
// The address of an exported symbol, or nullptr.
void* FindSymbol(ModuleHandle module, const char* name);
// The full path of a loaded module (nullptr: the main program), however long; false when
// the system cannot tell.
bool ModuleFileName(ModuleHandle module, WString* path);
// The module that holds the given address, or nullptr.
ModuleHandle ModuleOfAddress(const void* address);

// The name under which the system looks for a library given in Windows form.
String PlatformLibraryName(const char* name);

}  // namespace kv::hbq::osdep
