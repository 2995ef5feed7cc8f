// What Gridedit's provider and item UIs need of the editor: a window opened on project items,
// the busy test, the project registry, change notices and the host programs run for an item.
// The provider side is COM only; the editor (Qt window and editor core) implements this seam
// and installs it, so the provider builds and is tested without a GUI toolkit.
//
// Threads: every operation is called on a host thread. An implementation reaches the editor's
// objects only by posting to the Qt GUI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "com/unknown.h"
#include "modelsink.h"
#include "projectwindow/dkproject.h"

namespace pz {
struct IpzProvider3;
}

namespace dk::gridedit {

using dk::com::IUnknown;
using dk::project::IdkProjectItem;
using dk::project::IdkProjectItemChange;

// The flag of an editor request: true when its owner is ready for a further request. The
// provider or item UI that owns it clears it before asking for a window; the editor sets it
// again once the request's items have been added, or the request was dropped.
using ReadyFlag = std::atomic<bool>;

// The host programs that an item command runs for a project library.
enum class ItemProgram {
  kCanModifyLibrary,      // "GDE Can Modify Library.vi"
  kCreateVariables,       // "GDE Create N Variables.vi"
  kCreateBoundVariables,  // "GDE Create Bound Variables.vi"
  kExportVariables,       // "GDE Export.vi"
  kImportVariables,       // "GDE Import.vi"
};

class EditorSeam {
 public:
  virtual ~EditorSeam() = default;

  // Opens a new editor window and has it add the variables at or under each item.
  // - provider: the provider whose site leads to the host's services (the Loomhost request).
  // - requester: handed to the host's GetLoomhost: the provider object for the batch
  //   command, null for an item UI.
  // - items: one reference each, which passes to the editor in every case: released after the
  //   items were added, when the request is dropped, or at once when no window is made.
  // - ready, owner: when a window is made, the editor takes a reference on owner (the
  //   provider or item UI holding *ready), sets *ready to true once the items are added or the
  //   request is dropped with its window, and then releases owner.
  // Answers true when a window was made and the request handed to it; false, with *ready
  // untouched and owner not referenced, when no window can be had (no Loomhost, editor busy).
  virtual bool openEditor(pz::IpzProvider3* provider, IUnknown* requester,
                          std::vector<IdkProjectItem*> items, ReadyFlag* ready,
                          IUnknown* owner) = 0;

  // Deferred events pending or being carried out, or a thread switch under way.
  virtual bool isBusy() = 0;
  // The host offers the feature pack "Logging" or "Real-Time Features".
  virtual bool hasLoggingOrRealTime() = 0;

  // A project was attached to the provider (one registration per attach), or detached (the
  // provider's last registration goes and the open editors drop the rows of the project whose
  // project item is given; null when the project answers no item).
  virtual void addProvider(ProjectProvider* provider) = 0;
  virtual void removeProject(ProjectProvider* provider, IdkProjectItem* projectItem) = 0;

  // A project's item changes as its observer receives them: changed items, deleted items and
  // change records. Returns once the editor has applied them, except while activation moves
  // to the Qt GUI thread.
  virtual void itemsChanged(std::uint32_t itemCount, IdkProjectItem** items,
                            std::uint32_t deletedCount, IdkProjectItem** deleted,
                            std::uint32_t changeCount, IdkProjectItemChange** changes) = 0;

  // Runs the program for the project item (never null) and answers its boolean; false when
  // it cannot be run.
  virtual bool runItemProgram(ItemProgram program, IdkProjectItem* item) = 0;
};

// The seam in use. Without an installed editor it answers as a plug-in without one: no
// window (items released), never busy, no feature packs, no program run.
EditorSeam& Editor();
// Installs an editor (null restores the answer without one); the caller keeps it alive while
// installed.
void SetEditor(EditorSeam* editor);

// The Qt editor's implementation, defined by the window library (dkeditorui); the Gridedit
// library is built with it when that library is part of the build, and installs it while the
// library loads, so it must not make Qt objects before its first use.
EditorSeam& WindowEditor();

}  // namespace dk::gridedit
