// Gridedit's provider: its ids and item classes, the editor's command texts, the batch entry
// "Edit Variables..." for a selection of shared variables and libraries, and the projects it
// is attached to, each watched by an observer that forwards item changes to the editor.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "gridedit/editorseam.h"
#include "modelsink.h"
#include "projectsinterface.h"
#include "projectwindow/dkproject.h"
#include "provider/cmdtable.h"
#include "provider/itemclass.h"
#include "provider/provider.h"

namespace dk::gridedit {

using dk::com::HRESULT;
using dk::com::MakeGuid;
using dk::project::IdkProject;
using dk::project::IdkProjectItemObserver;
using dk::project::IdkProjectProvider;
using pz::GUID;

// The shared-variable item class is the project adapter's kSharedVariableClass.
inline constexpr GUID kProviderId = MakeGuid("{09B3C222-B1C1-452C-A71B-1E3CF589623D}");
inline constexpr GUID kGenericClass = MakeGuid("{8DF12EF0-9B63-4346-99D9-34B3172FFFBA}");
inline constexpr GUID kProjectLibraryClass = MakeGuid("{ABC740D6-F254-4BBC-5675-8858F35B820E}");
inline constexpr GUID kBatchEditCommand = MakeGuid("{7533D5D9-7564-4392-BA8A-C3F1434C9D5B}");

// Ids of the command texts in the provider's string table.
enum CommandText : std::uint32_t {
  kEditVariablesText = 0,
  kCreateVariablesText = 1,
  kCreateBoundVariablesText = 2,
  kExportVariablesText = 3,
  kImportVariablesText = 4,
};

// Field mask of the batch entry: text, state, kind and status text.
inline constexpr std::uint32_t kBatchEntryMask =
    pz::kMenuText | pz::kMenuState | pz::kMenuKind | pz::kMenuStatusText;

class Gridedit : public pz::CpzProvider, public IdkProjectProvider, public ProjectProvider {
 public:
  static const pz::InterfaceMapEntry* interfaceMap();

  Gridedit() = default;
  // Detaches every project still attached, so that the editor keeps no pointer to a freed
  // provider.
  ~Gridedit() override;
  // The final release: besides the framework's part, the projects still attached are detached
  // before the teardown begins, so that the editor never asks a provider that is partly torn
  // down.
  void finalRelease();

  // Provider hooks.
  void fillStringTable() override;
  HRESULT createItemUI(const pz::CKVIM* moniker, IUnknown* outer, IUnknown** out) override;
  HRESULT createSecondaryItemUI(const pz::CKVIM* moniker, IUnknown* primary, std::uint32_t index,
                                IUnknown* outer, IUnknown** out) override;
  HRESULT itemClasses(std::vector<GUID>& classes) override;
  GUID* providerGuid(GUID* out) override;
  HRESULT buildBatchPopupMenu(std::uint32_t flags, IUnknown* target, pz::IEnumKVIM* selection,
                              int* added) override;
  HRESULT executeBatch(pz::CpzCommandId command, pz::IEnumKVIM* selection) override;
  HRESULT queryBatchStatus(pz::CpzCommandStatus* status, pz::IEnumKVIM* selection) override;

  // IdkProjectProvider
  HRESULT DK_STDCALL AttachProject(IdkProject* project) override;
  HRESULT DK_STDCALL AttachProject2(IdkProject* project) override { return AttachProject(project); }
  HRESULT DK_STDCALL Reserved5(std::uint32_t) override { return pz::S_OK; }
  HRESULT DK_STDCALL DetachProject(IdkProject* project) override;
  HRESULT DK_STDCALL Reserved7(std::uint32_t) override { return pz::S_OK; }
  HRESULT DK_STDCALL Reserved8(std::uint32_t, std::uint32_t) override { return pz::S_OK; }

  // ProjectProvider: the site the provider keeps, for the project services.
  dk::com::CkvComPtr<IUnknown> hostSite() override;

  // Batch command handlers.
  void editVariables(pz::IEnumKVIM* selection);
  void editVariablesStatus(pz::CpzCommandStatus* status, pz::IEnumKVIM* selection);

  bool ready() const { return ready_.load(); }
  // The number of projects attached and not yet detached.
  std::size_t attachedProjects() const;

  static pz::ItemClassRegistry<Gridedit>& itemClassTable();
  static const pz::CommandTable<pz::PraxoBatchCmdEntry<Gridedit>>& batchTable();

 private:
  // One attach: the project (counted) and the cookie of its observer.
  struct Attachment {
    pz::CkvComPtr<IdkProject> project;
    std::uint32_t cookie;
  };
  // Unregisters the attachment's observer and leaves the editor's list of providers; the
  // editors drop the project's rows.
  void detach(Attachment& attachment);
  // Detaches every attachment, last first. Only while no other reference exists.
  void detachAll();

  ReadyFlag ready_{true};
  mutable std::mutex attachLock_;
  std::vector<Attachment> attachments_;
};

// The observer of one attached project: forwards its item changes to the editor.
class GDEObserver : public IdkProjectItemObserver, public virtual pz::CKVComObjectRoot {
 public:
  static const pz::InterfaceMapEntry* interfaceMap();

  HRESULT DK_STDCALL ItemsChanged(std::uint32_t itemCount, IdkProjectItem** items,
                                  std::uint32_t deletedCount, IdkProjectItem** deleted,
                                  std::uint32_t changeCount, IdkProjectItemChange** changes) override;
};

// The exported factory: newInstance makes a further provider, otherwise the default one.
HRESULT pzGetProvider(std::int32_t newInstance, void** out);

}  // namespace dk::gridedit
