// The fatal stop on Windows: a task-modal error box, then ExitProcess.
#include <windows.h>

#include "binding/hostbinding.h"

namespace kv::hbq::dk::detail {

void SystemFatalShow(const char* text, const char* caption, std::uint32_t style) {
  MessageBoxA(nullptr, text, caption, style);
}

void SystemFatalEnd(std::int32_t exitCode) { ExitProcess(static_cast<UINT>(exitCode)); }

}  // namespace kv::hbq::dk::detail
