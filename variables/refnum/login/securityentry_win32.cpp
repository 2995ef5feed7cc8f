// The security client's entry under its stdcall-decorated name.
#include "login/securityentry.h"

namespace kv::dkhbq::login {

const char* SecurityEntryName() { return "_GetInterface@4"; }

}  // namespace kv::dkhbq::login
