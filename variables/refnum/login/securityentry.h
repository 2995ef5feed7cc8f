// The name under which the security client exports its entry.
#pragma once

#include "thinauth.h"

namespace kv::dkhbq::login {

// "_GetInterface@4" on Windows (stdcall, decorated), "GetInterface" elsewhere.
const char* SecurityEntryName();

}  // namespace kv::dkhbq::login
