// Keeps the library that holds the editor loaded for the rest of the process once the editor
// has started: its windows, events and singletons live on the Qt thread, which never ends, and
// would be left pointing into unloaded code if the host unloaded the plug-in.
#pragma once

namespace dk::gridedit::ui {

// Pins the module that contains this code; later calls do nothing. False when the system
// refused (the module then stays as loaded as the host keeps it).
bool PinEditorModule();

}  // namespace dk::gridedit::ui
