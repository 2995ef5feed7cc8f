// Loading a library by its build path and finding its exports, as the host does.
#pragma once

namespace numora::testing {

// None on failure. Build paths are Unix paths, under Wine too.
void* LoadLibraryAt(const char* path);
void* LibrarySymbol(void* library, const char* name);

}  // namespace numora::testing
