// The program's recorded name.
#include "services/appname.h"

#include <atomic>

namespace {

std::atomic<const char*> gApplicationName{""};

}  // namespace

// A null name is stored as "", so ApplicationName never returns null.
void SetApplicationName(const char* name) { gApplicationName = name ? name : ""; }

const char* ApplicationName() { return gApplicationName; }
