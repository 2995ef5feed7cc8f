// Typed names on Windows are already in Windows form.
#include "typedname.h"

std::string PackerWindowsName(const char* typed) { return typed; }
