// The stand-in tag-configuration library loaded once for the test program, installed as the
// library's own, with its test API, and the property table installed beside it.
#pragma once

#include "kvtagdk_testing.h"
#include "osdep/modules.h"
#include "references/taggerlibrary.h"

namespace kv::dkhbq::refnum::testing {

struct Standin {
  Standin();
  template <typename F>
  F* Api(const char* name) const {
    return reinterpret_cast<F*>(kv::hbq::osdep::FindSymbol(module, name));
  }
  kv::hbq::osdep::ModuleHandle module;
  TaggerLibrary library;
};

// Loaded, installed and reset on first use.
Standin& TheStandin();

// The path of a loaded module in the system's own form.
WString PathOf(kv::hbq::osdep::ModuleHandle module);

#define KVTAGDK_API(name) (::kv::dkhbq::refnum::testing::TheStandin().Api<decltype(name)>(#name))

}  // namespace kv::dkhbq::refnum::testing
