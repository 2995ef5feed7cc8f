// Tagbind's set-up when the library is loaded and its end when it is unloaded.
#pragma once

namespace kv::dkhbq::refnum {

// Loads the tag-configuration library, then builds the property table, and installs both.
// False, with nothing installed, when the library or one of its entries is missing.
bool LoadTagbind();
void UnloadTagbind();

}  // namespace kv::dkhbq::refnum
