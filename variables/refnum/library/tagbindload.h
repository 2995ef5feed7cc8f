// Tagbind's set-up when the library is loaded and its end when it is unloaded.
#pragma once

namespace kv::dkhbq::refnum {

// Loads the tag-configuration library, then builds the property table, and installs both.
// False, with nothing installed, when the library or one of its entries is missing.
bool LoadTagbind();
// At the end of the process (processEnding) other modules may be gone already: what Tagbind
// holds of them is left to the system instead of being released into them. Only the first
// call ends anything: a library has two ends (its destructor and the end of the process) that
// run in an order the platform chooses.
void UnloadTagbind(bool processEnding);

}  // namespace kv::dkhbq::refnum
