// Windows paths are already in the system's form.
#include "osdep/systempath.h"

namespace kv::hbq::osdep {

bool SystemPathOf(const WString& windowsPath, String* systemPath) {
  *systemPath = String(windowsPath);
  return true;
}

WString WindowsPathOf(const String& systemPath) { return WString(systemPath); }

}  // namespace kv::hbq::osdep
