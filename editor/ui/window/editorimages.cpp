#include "editorimages.h"

#include <QtGlobal>

// Outside any namespace: the resource's initialiser is a global function.
static void InitEditorImages() { Q_INIT_RESOURCE(editorimages); }

namespace dk::gridedit::ui {

void LoadEditorImages() {
  // A static library's resources are only registered when something asks for them.
  static const bool loaded = (InitEditorImages(), true);
  (void)loaded;
}

}  // namespace dk::gridedit::ui
