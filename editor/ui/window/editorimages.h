// The editor's built-in images (":/NetVar.png", ":/Undo.png", ":/Redo.png", ":/Copy.png",
// ":/Paste.png", ":/Find.png"), compiled into the library.
#pragma once

namespace dk::gridedit::ui {

// Registers the images with Qt's resource system; safe to call more than once.
void LoadEditorImages();

}  // namespace dk::gridedit::ui
