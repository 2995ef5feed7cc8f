// The shared library's set-up. The loader cannot refuse a library from its constructor, so a
// failed set-up is told on the standard error stream and leaves nothing installed: every
// export then answers InitializationFailure.
#include <cstdio>

#include "library/tagbindload.h"

namespace {

__attribute__((constructor)) void LoadLibraryState() {
  if (!kv::dkhbq::refnum::LoadTagbind()) {
    std::fputs("Tagbind: the tag-configuration library kvtagdk could not be loaded\n", stderr);
  }
}

// A shared object's destructor cannot tell an unload from the end of the process; both
// release what Tagbind holds.
__attribute__((destructor)) void UnloadLibraryState() { kv::dkhbq::refnum::UnloadTagbind(false); }

}  // namespace
