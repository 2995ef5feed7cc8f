// Windows side: the module that holds this function is pinned, so FreeLibrary never unloads it.
#include <windows.h>

#include "modulepin.h"

namespace dk::gridedit::ui {

bool PinEditorModule() {
  static const bool pinned = [] {
    HMODULE module = nullptr;
    return GetModuleHandleExW(
               GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
               reinterpret_cast<LPCWSTR>(&PinEditorModule), &module) != FALSE;
  }();
  return pinned;
}

}  // namespace dk::gridedit::ui
