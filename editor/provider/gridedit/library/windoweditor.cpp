// Installs the Qt editor when the plug-in is loaded.
#include "gridedit/editorseam.h"

namespace {

struct InstallWindowEditor {
  InstallWindowEditor() { dk::gridedit::SetEditor(&dk::gridedit::WindowEditor()); }
};

const InstallWindowEditor gInstall;

}  // namespace
