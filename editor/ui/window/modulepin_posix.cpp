// POSIX side: the shared object is opened once more with RTLD_NODELETE, which keeps it mapped
// whatever its other users do.
#include <dlfcn.h>

#include "modulepin.h"

namespace dk::gridedit::ui {

bool PinEditorModule() {
  static const bool pinned = [] {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&PinEditorModule), &info) || !info.dli_fname) {
      return false;
    }
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
  }();
  return pinned;
}

}  // namespace dk::gridedit::ui
