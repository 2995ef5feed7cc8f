// Tagbind's load: the tag-configuration library first, then the property table.
#include "library/tagbindload.h"

#include <exception>
#include <memory>
#include <utility>

#include "binding/tagbindhost.h"
#include "login/orbelsessionhelper.h"
#include "notifications/diagramevents.h"
#include "properties/propertytable.h"
#include "references/taggerlibrary.h"
#include "references/tagrefnum.h"

namespace kv::dkhbq::refnum {
namespace {

// Owned here and destroyed by UnloadTagbind alone, never by a static destructor: the process's
// exit handlers and the library's destructor run in either order, and only the first end of
// the library destroys them.
TaggerLibrary* gTaggerLibrary = nullptr;
PropertyTable* gPropertyTable = nullptr;
bool gEnded = false;

}  // namespace

bool LoadTagbind() {
  try {
    auto library = std::make_unique<TaggerLibrary>(TaggerLibraryPath());
    auto table = std::make_unique<PropertyTable>();
    BuildPropertyTable(*table);
    gTaggerLibrary = library.release();
    gPropertyTable = table.release();
    InstallTaggerLibrary(gTaggerLibrary);
    InstallPropertyTable(gPropertyTable);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void UnloadTagbind(bool processEnding) {
  if (gEnded) return;
  gEnded = true;
  // The value-change managers go before the login service whose session they share.
  TheDiagramEvents().DisableAll(processEnding);
  if (processEnding) {
    login::OrbelSessionHelper::AbandonInstance();
  } else {
    // Nothing of the library runs after an unload: the registry and the service's lock, kept
    // for late callers at the process's end, go too.
    EndDiagramEvents();
    login::OrbelSessionHelper::EndAtUnload();
  }
  InstallPropertyTable(nullptr);
  InstallTaggerLibrary(nullptr);
  delete std::exchange(gPropertyTable, nullptr);
  delete std::exchange(gTaggerLibrary, nullptr);
}

}  // namespace kv::dkhbq::refnum

// The host module that Tagbind binds its host functions from.
extern "C" void SetDKRTModule(void* module) { kv::hbq::dk::tagbind::gBinding.SetModule(module); }
