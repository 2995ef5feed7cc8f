// The shared library's set-up. The loader cannot refuse a library from its constructor, so a
// failed set-up is told on the standard error stream and leaves nothing installed: every
// export then answers InitializationFailure.
#include <cstdio>

#include "library/tagbindload.h"

namespace {

// At the process's exit the C++ exit handlers run before this library's destructor; at an
// unload (dlclose) they run after it. This object's destructor is one of those handlers,
// registered once the library is set up, and so after those of the libraries it was linked
// with: at the exit it ends Tagbind as the process's end, before they are finished, and the
// destructor later finds nothing left to end; at an unload the destructor ends it first.
struct EndAtExit {
  ~EndAtExit() { kv::dkhbq::refnum::UnloadTagbind(true); }
};

__attribute__((constructor)) void LoadLibraryState() {
  if (!kv::dkhbq::refnum::LoadTagbind()) {
    std::fputs("Tagbind: the tag-configuration library kvtagdk could not be loaded\n", stderr);
  }
  static EndAtExit endAtExit;
}

__attribute__((destructor)) void UnloadLibraryState() { kv::dkhbq::refnum::UnloadTagbind(false); }

}  // namespace
