// The stand-in tag-configuration library for the tests.
#include "references/tests/standin_fixture.h"

#include "binding/tests/engine_fixture.h"
#include "properties/propertytable.h"
#include "references/tagrefnum.h"

namespace kv::dkhbq::refnum::testing {

WString PathOf(kv::hbq::osdep::ModuleHandle module) {
  WString path;
  kv::hbq::osdep::ModuleFileName(module, &path);
  return path;
}

Standin::Standin()
    : module(kv::hbq::dk::testing::LoadLibraryAt(KVTAGDK_FILE)), library(PathOf(module)) {}

Standin& TheStandin() {
  static PropertyTable table = [] {
    PropertyTable built;
    BuildPropertyTable(built);
    return built;
  }();
  static Standin* standin = [] {
    auto* loaded = new Standin;  // kept to the end: references may outlive any test
    InstallTaggerLibrary(&loaded->library);
    InstallPropertyTable(&table);
    return loaded;
  }();
  return *standin;
}

}  // namespace kv::dkhbq::refnum::testing
