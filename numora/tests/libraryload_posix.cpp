// Libraries through the dynamic loader.
#include <dlfcn.h>

#include "libraryload.h"

namespace numora::testing {

void* LoadLibraryAt(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }

void* LibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

}  // namespace numora::testing
