// The security client's entry under its plain name.
#include "login/securityentry.h"

namespace kv::dkhbq::login {

const char* SecurityEntryName() { return "GetInterface"; }

}  // namespace kv::dkhbq::login
