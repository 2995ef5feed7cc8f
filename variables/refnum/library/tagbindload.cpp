// Tagbind's load: the tag-configuration library first, then the property table.
#include "library/tagbindload.h"

#include <exception>
#include <memory>

#include "binding/tagbindhost.h"
#include "login/orbelsessionhelper.h"
#include "notifications/diagramevents.h"
#include "properties/propertytable.h"
#include "references/taggerlibrary.h"
#include "references/tagrefnum.h"

namespace kv::dkhbq::refnum {
namespace {

std::unique_ptr<TaggerLibrary> gTaggerLibrary;
std::unique_ptr<PropertyTable> gPropertyTable;

}  // namespace

bool LoadTagbind() {
  try {
    auto library = std::make_unique<TaggerLibrary>(TaggerLibraryPath());
    auto table = std::make_unique<PropertyTable>();
    BuildPropertyTable(*table);
    gTaggerLibrary = std::move(library);
    gPropertyTable = std::move(table);
    InstallTaggerLibrary(gTaggerLibrary.get());
    InstallPropertyTable(gPropertyTable.get());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void UnloadTagbind(bool processEnding) {
  // The value-change managers go before the login service whose session they share.
  TheDiagramEvents().DisableAll(processEnding);
  if (processEnding) {
    login::OrbelSessionHelper::AbandonInstance();
  } else {
    login::OrbelSessionHelper::ReleaseInstance();
  }
  InstallPropertyTable(nullptr);
  InstallTaggerLibrary(nullptr);
  gPropertyTable.reset();
  gTaggerLibrary.reset();
}

}  // namespace kv::dkhbq::refnum

// The host module that Tagbind binds its host functions from.
extern "C" void SetDKRTModule(void* module) { kv::hbq::dk::tagbind::gBinding.SetModule(module); }
